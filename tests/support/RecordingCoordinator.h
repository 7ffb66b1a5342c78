#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSceneCoordinator.h"

// A scene coordinator for tests: records every hook and acquisition with its arguments, in call
// order, and answers acquisitions as told: at once (granting or refusing) or later, when the
// test calls answerPending(). Its three states can be set to drive what the canvas and QML show.
class RecordingCoordinator : public MvSceneCoordinator
{
    Q_OBJECT

public:
    // One call as it arrived. Pages are guarded: a page deleted since reads null.
    struct Call
    {
        QString hook;                      // the operation's name, e.g. "notifyInsertItems"
        QList<QPointer<MvItemModel>> items; // items passed (empty for page hooks)
        QPointer<MvPageModel> page;         // first page argument
        QPointer<MvPageModel> from;         // second page argument (from, fromPage, newPage...)
        QPointer<MvPageModel> to;           // third page argument of notifyImportPages
        bool flag = false;                  // pageIndexChanged of notifyUpdatePage
        GroupMap groups;                    // of the group hooks
        bool hasConfirm = false;            // acquisitions: whether a confirm was given
    };

    enum class Answer { Grant, Refuse, Later };

    explicit RecordingCoordinator(QQuickItem *parent = nullptr);

    bool isActive() const override { return m_isActive; }
    bool isAcquiring() const override { return !m_pending.isEmpty(); }
    bool isReadOnly() const override { return m_isReadOnly; }
    void setIsActive(bool on);
    void setIsReadOnly(bool on);

    // How acquisitions and releases are answered from now on (Grant by default).
    void setAnswer(Answer answer) { m_answer = answer; }
    // Calls the confirms waiting under Answer::Later, oldest first; returns how many.
    int answerPending(bool granted);

    using MvSceneCoordinator::tryAcquireAll;
    using MvSceneCoordinator::tryAcquireItems;
    using MvSceneCoordinator::tryReleaseAll;
    void tryAcquireAll(MvPageModel *page, Confirm confirm) override;
    void tryAcquireItems(const QList<MvItemModel *> &items, Confirm confirm) override;
    void tryReleaseAll(MvPageModel *page, Confirm confirm) override;

    void notifyImportPages(MvPageModel *page, MvPageModel *from, MvPageModel *to) override;
    void notifyInsertItems(const QList<MvItemModel *> &items) override;
    void notifyUpdateItems(const QList<MvItemModel *> &items) override;
    void notifyDeleteItems(const QList<MvItemModel *> &items, MvPageModel *fromPage) override;
    void notifyGroupItems(const GroupMap &groups) override;
    void notifyUngroupItems(const GroupMap &groups) override;
    void notifyInsertPage(MvPageModel *page, MvPageModel *from) override;
    void notifyUpdatePage(MvPageModel *page, bool pageIndexChanged) override;
    void notifyDeletePage(MvPageModel *page) override;
    void notifyResetPage(MvPageModel *page) override;
    void notifyResetScene(MvPageModel *newPage) override;
    void notifyResetRoom(MvPageModel *page) override;

    const QList<Call> &calls() const { return m_calls; }
    // The hook names in call order, for compact comparisons.
    QStringList hooks() const;
    void clear() { m_calls.clear(); }

private:
    Call &record(const QString &hook, const QList<MvItemModel *> &items = {},
                 MvPageModel *page = nullptr, MvPageModel *from = nullptr);
    void answer(bool grantedAtOnce, Confirm confirm);

    QList<Call> m_calls;
    QList<Confirm> m_pending;
    Answer m_answer = Answer::Grant;
    bool m_isActive = false;
    bool m_isReadOnly = false;
};
