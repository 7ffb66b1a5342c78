/*
 * Supplies the stand-alone behaviour of the coordinator: fixed state, immediate answers and empty
 * hooks. The script overloads end in the virtual overloads that take a Confirm, so a subclass
 * overriding only those also serves calls from QML. A script function is wrapped once, in
 * confirmFromScript, and from then on travels as an ordinary Confirm.
 */
#include "MvSceneCoordinator.h"

#include <QQmlEngine>

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "XQmlCallback.h"

MvSceneCoordinator::MvSceneCoordinator(QQuickItem *parent) : QQuickItem(parent) {}

MvSceneCoordinator::~MvSceneCoordinator() = default;

bool MvSceneCoordinator::isActive() const
{
    return false;
}

bool MvSceneCoordinator::isAcquiring() const
{
    return false;
}

bool MvSceneCoordinator::isReadOnly() const
{
    return false;
}

void MvSceneCoordinator::tryAcquireAll(MvPageModel *page, Confirm confirm)
{
    // Calling an empty std::function throws std::bad_function_call, so callers without a confirm
    // depend on this test.
    if (confirm)
        confirm(page != nullptr);
}

void MvSceneCoordinator::tryAcquireItems(const QList<MvItemModel *> &items, Confirm confirm)
{
    // The items are not looked at, so an empty list is granted too.
    Q_UNUSED(items)
    if (confirm)
        confirm(true);
}

void MvSceneCoordinator::tryReleaseAll(MvPageModel *page, Confirm confirm)
{
    if (confirm)
        confirm(page != nullptr);
}

void MvSceneCoordinator::notifyImportPages(MvPageModel *, MvPageModel *, MvPageModel *) {}

void MvSceneCoordinator::notifyInsertItems(const QList<MvItemModel *> &) {}

void MvSceneCoordinator::notifyUpdateItems(const QList<MvItemModel *> &) {}

void MvSceneCoordinator::notifyDeleteItems(const QList<MvItemModel *> &, MvPageModel *) {}

void MvSceneCoordinator::notifyGroupItems(const GroupMap &) {}

void MvSceneCoordinator::notifyUngroupItems(const GroupMap &) {}

void MvSceneCoordinator::notifyInsertPage(MvPageModel *, MvPageModel *) {}

void MvSceneCoordinator::notifyUpdatePage(MvPageModel *, bool) {}

void MvSceneCoordinator::notifyDeletePage(MvPageModel *) {}

void MvSceneCoordinator::notifyResetPage(MvPageModel *) {}

void MvSceneCoordinator::notifyResetScene(MvPageModel *) {}

void MvSceneCoordinator::notifyResetRoom(MvPageModel *) {}

MvSceneCoordinator::Confirm MvSceneCoordinator::confirmFromScript(const QJSValue &function) const
{
    // The empty result tests false in the `if (confirm)` checks above.
    if (!function.isCallable())
        return {};
    XQmlCallback callback(function, qjsEngine(this));
    // The callback is captured by value because the lambda outlives this call and may run much
    // later.
    return [callback](bool granted) { callback.call({granted}); };
}

void MvSceneCoordinator::tryAcquireAll(MvPageModel *page, const QJSValue &confirm)
{
    tryAcquireAll(page, confirmFromScript(confirm));
}

void MvSceneCoordinator::tryAcquireAll(MvPageModel *page)
{
    // The explicit Confirm() selects the virtual overload; a bare {} would fit the QJSValue
    // overload equally well and be ambiguous.
    tryAcquireAll(page, Confirm());
}

void MvSceneCoordinator::tryAcquireItems(const QList<MvItemModel *> &items, const QJSValue &confirm)
{
    tryAcquireItems(items, confirmFromScript(confirm));
}

void MvSceneCoordinator::tryAcquireItems(const QList<MvItemModel *> &items)
{
    tryAcquireItems(items, Confirm());
}

void MvSceneCoordinator::tryReleaseAll(MvPageModel *page, const QJSValue &confirm)
{
    tryReleaseAll(page, confirmFromScript(confirm));
}

void MvSceneCoordinator::tryReleaseAll(MvPageModel *page)
{
    tryReleaseAll(page, Confirm());
}
