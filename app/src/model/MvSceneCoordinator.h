#pragma once

#include <QJSValue>
#include <QList>
#include <QMap>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional> // for function
#include <utility>    // for pair

class MvItemModel;
class MvPageModel;

Q_MOC_INCLUDE("MvItemModel.h")
Q_MOC_INCLUDE("MvPageModel.h")

// What the editing canvas tells a collaboration back end and asks of it. Before editing items
// or a page that someone else may be editing, the canvas asks to acquire them and proceeds only
// inside confirm(true); after every change of the document (also on undo and redo) it reports
// the change through one of the notify hooks.
//
// This base is complete and harmless on its own: inactive, never read-only, it grants every
// acquisition before returning and ignores every notification. A back end overrides the
// virtual operations; it may answer later (after a network round trip) but must call each
// confirm exactly once, on the main thread, and keep isAcquiring true meanwhile. Overriding one
// overload hides the others: add `using MvSceneCoordinator::tryAcquireAll;` (and so on).
//
// Main thread only.
class MvSceneCoordinator : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLSceneCoordinator)
    QML_UNCREATABLE("abstract class")
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isAcquiring READ isAcquiring NOTIFY isAcquiringChanged)
    Q_PROPERTY(bool isReadOnly READ isReadOnly NOTIFY isReadOnlyChanged)

public:
    // Called once with whether the acquisition (or release) was granted; may be empty.
    using Confirm = std::function<void(bool)>;
    // Group name -> (the items of the group, the items whose z order the operation changed).
    using GroupMap = QMap<QString, std::pair<QList<MvItemModel *>, QList<MvItemModel *>>>;

    explicit MvSceneCoordinator(QQuickItem *parent = nullptr);
    ~MvSceneCoordinator() override;

    // Whether the coordinator takes part in shared editing.
    virtual bool isActive() const;
    // Whether an acquisition waits for its answer.
    virtual bool isAcquiring() const;
    // Whether the current participant may not edit the scene.
    virtual bool isReadOnly() const;

    // Base: confirm(page != null) at once.
    virtual void tryAcquireAll(MvPageModel *page, Confirm confirm);
    // Base: confirm(true) at once.
    virtual void tryAcquireItems(const QList<MvItemModel *> &items, Confirm confirm);
    // Base: confirm(page != null) at once.
    virtual void tryReleaseAll(MvPageModel *page, Confirm confirm);

    // The hooks; the base ignores them all.
    Q_INVOKABLE virtual void notifyImportPages(MvPageModel *page, MvPageModel *from = nullptr,
                                               MvPageModel *to = nullptr);
    Q_INVOKABLE virtual void notifyInsertItems(const QList<MvItemModel *> &items);
    Q_INVOKABLE virtual void notifyUpdateItems(const QList<MvItemModel *> &items);
    Q_INVOKABLE virtual void notifyDeleteItems(const QList<MvItemModel *> &items,
                                               MvPageModel *fromPage);
    virtual void notifyGroupItems(const GroupMap &groups);
    virtual void notifyUngroupItems(const GroupMap &groups);
    Q_INVOKABLE virtual void notifyInsertPage(MvPageModel *page, MvPageModel *from = nullptr);
    Q_INVOKABLE virtual void notifyUpdatePage(MvPageModel *page, bool pageIndexChanged);
    Q_INVOKABLE virtual void notifyDeletePage(MvPageModel *page);
    Q_INVOKABLE virtual void notifyResetPage(MvPageModel *page);
    Q_INVOKABLE virtual void notifyResetScene(MvPageModel *newPage);
    Q_INVOKABLE virtual void notifyResetRoom(MvPageModel *page);

    // The QML forms: a callable `confirm` is called as confirm(granted); anything else (a
    // number, undefined) counts as no confirm.
    Q_INVOKABLE void tryAcquireAll(MvPageModel *page, const QJSValue &confirm);
    Q_INVOKABLE void tryAcquireAll(MvPageModel *page);
    Q_INVOKABLE void tryAcquireItems(const QList<MvItemModel *> &items, const QJSValue &confirm);
    Q_INVOKABLE void tryAcquireItems(const QList<MvItemModel *> &items);
    Q_INVOKABLE void tryReleaseAll(MvPageModel *page, const QJSValue &confirm);
    Q_INVOKABLE void tryReleaseAll(MvPageModel *page);

Q_SIGNALS:
    void isActiveChanged();
    void isAcquiringChanged();
    void isReadOnlyChanged();

protected:
    // A confirm that calls `function` when it is callable; empty otherwise.
    Confirm confirmFromScript(const QJSValue &function) const;
};
