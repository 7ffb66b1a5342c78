#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

class MvItemModel;
class MvModule;
class QQuickItem;
class QQuickWindow;

// Keeps a committed view's arrival on the page out of the frame that shows the last moves of
// its stroke.
//
// A committed view joins the page's content layer at once, so the page's items and views are
// in line right after the release. Drawing that change costs the page: its picture repaints
// the touched area, a layer draws the whole page again. In the frame the release falls into,
// that would hold back the stroke's last moves. So the view joins the layer without joining
// the frame (the window leaves out a child not meant to be visible; the view still reads as
// visible and takes input), and a stand-in, a second view of its item drawn above the page,
// shows it meanwhile. Once a frame holding the stand-in has been drawn, the view joins the
// frame and the stand-in goes, both in the next frame: the stroke never vanishes nor shows
// twice.
//
// While a view is out of the frame, its visible flag is the window's: a view hidden in that
// time (no view is, right after its commit) shows again when it joins the frame.
//
// Without a shown window, or when no stand-in can be made, the view simply stays in the frame.
// A view that leaves its layer or dies takes its stand-in along at once; so does finishAll(),
// which the canvas runs when it leaves the page. A frame that does not come within
// FallbackMs finishes the hand-over all the same.
//
// Main thread, except the window's signals (render thread, main thread blocked or not).
class MvCommitHandover : public QObject
{
    Q_OBJECT

public:
    static constexpr int FallbackMs = 500;

    explicit MvCommitHandover(QObject *parent = nullptr);
    ~MvCommitHandover() override;

    // `view` has just joined the page, bound to `item`: it stays out of the frames, shown by a
    // stand-in made in `standInLayer` (transformed as the page's layers are), until a frame
    // with the stand-in has been drawn.
    void handOver(QQuickItem *view, MvItemModel *item, MvModule *module, QQuickItem *standInLayer);
    // Brings every view handed over into the frame and drops the stand-ins.
    void finishAll();
    // Views still shown by a stand-in.
    qsizetype pendingCount() const { return m_pending.size(); }

private:
    struct Pending
    {
        QPointer<QQuickItem> view;
        QPointer<QQuickItem> standIn;
        quint64 serial = 0;
        QList<QMetaObject::Connection> watches;
    };

    void watchWindow(QQuickWindow *window);
    void frameSynchronized();
    void frameDrawn();
    void finishUpTo(quint64 serial);
    void finishView(QQuickItem *view);
    static void finish(Pending &pending);

    QList<Pending> m_pending;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowWatches;
    QTimer m_fallback;
    quint64 m_serial = 0;
    // Written on the render thread: the last hand-over a synchronised frame holds, and whether a
    // finish for it is on its way to the main thread.
    std::atomic<quint64> m_synced{0};
    std::atomic<quint64> m_finishQueued{0};
};
