/*
 * Stands in for a real scene coordinator by appending a Call to m_calls for each hook, acquisition
 * and release. Acquisitions and releases then go through answer(), which either runs the confirm
 * at once or parks it in m_pending until answerPending(). The acquiring state is not stored: it is
 * simply whether m_pending holds anything, so the code that fills or empties that list also emits
 * the change signal.
 */
#include "RecordingCoordinator.h"

#include <utility> // for exchange

RecordingCoordinator::RecordingCoordinator(QQuickItem *parent) : MvSceneCoordinator(parent) {}

void RecordingCoordinator::setIsActive(bool on)
{
    if (m_isActive == on)
        return;
    m_isActive = on;
    Q_EMIT isActiveChanged();
}

void RecordingCoordinator::setIsReadOnly(bool on)
{
    if (m_isReadOnly == on)
        return;
    m_isReadOnly = on;
    Q_EMIT isReadOnlyChanged();
}

int RecordingCoordinator::answerPending(bool granted)
{
    // Emptying the list first means isAcquiring() already reads false in the signal and in the
    // confirms. A confirm that asks for another acquisition under Answer::Later joins a fresh list
    // and waits for the next call, instead of changing the one being walked.
    const QList<Confirm> pending = std::exchange(m_pending, {});
    if (!pending.isEmpty())
        Q_EMIT isAcquiringChanged();
    for (const Confirm &confirm : pending) {
        if (confirm)
            confirm(granted);
    }
    // Counts null confirms too: with one real and one null waiting, one is called and 2 is
    // returned.
    return int(pending.size());
}

QStringList RecordingCoordinator::hooks() const
{
    QStringList names;
    for (const Call &call : m_calls)
        names.append(call.hook);
    return names;
}

// The returned reference points into m_calls and holds only until the next append or clear(), so
// callers use it at once to set the fields that have no parameter here.
RecordingCoordinator::Call &RecordingCoordinator::record(const QString &hook,
                                                        const QList<MvItemModel *> &items,
                                                        MvPageModel *page, MvPageModel *from)
{
    Call call;
    call.hook = hook;
    for (MvItemModel *item : items)
        call.items.append(item);
    call.page = page;
    call.from = from;
    m_calls.append(call);
    return m_calls.last();
}

// grantedAtOnce matters only under Answer::Grant, where a request for a null page is still
// refused. Under Answer::Later it is dropped, and the value given to answerPending() decides.
void RecordingCoordinator::answer(bool grantedAtOnce, Confirm confirm)
{
    switch (m_answer) {
    case Answer::Grant:
        if (confirm)
            confirm(grantedAtOnce);
        break;
    case Answer::Refuse:
        if (confirm)
            confirm(false);
        break;
    case Answer::Later:
        m_pending.append(std::move(confirm));
        // Only the step from empty to one changes isAcquiring(); a second waiting request emits
        // nothing. Null confirms are queued as well, so they also count as acquiring.
        if (m_pending.size() == 1)
            Q_EMIT isAcquiringChanged();
        break;
    }
}

void RecordingCoordinator::tryAcquireAll(MvPageModel *page, Confirm confirm)
{
    // Recorded before answering, so calls made from inside the confirm come later in the log.
    // hasConfirm must be read here because the next line moves the confirm away.
    record(QStringLiteral("tryAcquireAll"), {}, page).hasConfirm = bool(confirm);
    answer(page != nullptr, std::move(confirm));
}

void RecordingCoordinator::tryAcquireItems(const QList<MvItemModel *> &items, Confirm confirm)
{
    record(QStringLiteral("tryAcquireItems"), items).hasConfirm = bool(confirm);
    answer(true, std::move(confirm));
}

void RecordingCoordinator::tryReleaseAll(MvPageModel *page, Confirm confirm)
{
    record(QStringLiteral("tryReleaseAll"), {}, page).hasConfirm = bool(confirm);
    answer(page != nullptr, std::move(confirm));
}

void RecordingCoordinator::notifyImportPages(MvPageModel *page, MvPageModel *from, MvPageModel *to)
{
    record(QStringLiteral("notifyImportPages"), {}, page, from).to = to;
}

void RecordingCoordinator::notifyInsertItems(const QList<MvItemModel *> &items)
{
    record(QStringLiteral("notifyInsertItems"), items);
}

void RecordingCoordinator::notifyUpdateItems(const QList<MvItemModel *> &items)
{
    record(QStringLiteral("notifyUpdateItems"), items);
}

void RecordingCoordinator::notifyDeleteItems(const QList<MvItemModel *> &items,
                                             MvPageModel *fromPage)
{
    // The page is passed as record()'s first page, so a test finds it in Call::page, with
    // Call::from left null.
    record(QStringLiteral("notifyDeleteItems"), items, fromPage);
}

void RecordingCoordinator::notifyGroupItems(const GroupMap &groups)
{
    record(QStringLiteral("notifyGroupItems")).groups = groups;
}

void RecordingCoordinator::notifyUngroupItems(const GroupMap &groups)
{
    record(QStringLiteral("notifyUngroupItems")).groups = groups;
}

void RecordingCoordinator::notifyInsertPage(MvPageModel *page, MvPageModel *from)
{
    record(QStringLiteral("notifyInsertPage"), {}, page, from);
}

void RecordingCoordinator::notifyUpdatePage(MvPageModel *page, bool pageIndexChanged)
{
    record(QStringLiteral("notifyUpdatePage"), {}, page).flag = pageIndexChanged;
}

void RecordingCoordinator::notifyDeletePage(MvPageModel *page)
{
    record(QStringLiteral("notifyDeletePage"), {}, page);
}

void RecordingCoordinator::notifyResetPage(MvPageModel *page)
{
    record(QStringLiteral("notifyResetPage"), {}, page);
}

void RecordingCoordinator::notifyResetScene(MvPageModel *newPage)
{
    record(QStringLiteral("notifyResetScene"), {}, newPage);
}

void RecordingCoordinator::notifyResetRoom(MvPageModel *page)
{
    record(QStringLiteral("notifyResetRoom"), {}, page);
}
