#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class MvPageModel;

// Which pages something shown outside the canvas (a thumbnail, a page picker) needs a view of,
// so that the canvas keeps those views however far the pages are from the shown one. Each
// holder holds one page at a time; a holder that is destroyed lets go by itself. There are as
// many holders as pictures of pages on screen, so a lookup visits them all.
class MvPageViewHolds : public QObject
{
    Q_OBJECT

public:
    explicit MvPageViewHolds(QObject *parent = nullptr);

    // `holder` holds `page` from now on, instead of what it held before; a null page lets go.
    void hold(MvPageModel *page, QObject *holder);
    void release(QObject *holder);
    bool isHeld(const MvPageModel *page) const;

Q_SIGNALS:
    // A page may no longer be held.
    void released();

private:
    QHash<QObject *, QPointer<MvPageModel>> m_pages;
};
