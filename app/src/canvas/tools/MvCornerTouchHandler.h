#pragma once

#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include "MvCanvasTouchHandler.h"

class MvItemModel;
class MvSelectionView;
class QQuickItem;

// The base of the selection gestures (resize, rotate, move): while one is open the selected
// items change directly, without undo recording, and the selection is `isUpdating`. At finish
// the items' geometry is compared with what was saved at the start; a change is recorded as
// one transaction titled `title` whose done and undo steps write the saved geometry back and
// tell the coordinator. A gesture finished without commit (a pan taking over, the application
// losing focus) is a cancel: the saved geometry is written back, so nothing is ever left moved
// but unrecorded. So is a change that cannot be recorded (no transaction).
//
// A gesture follows the contact that opened it; contacts arriving while it is open are
// refused. A locked or read-only selection opens the gesture without effect, so that its
// finish still ends the update.
class MvCornerTouchHandler : public MvCanvasTouchHandler
{
public:
    struct ModelState
    {
        QPointF position;
        QSizeF size;
        double rotation = 0;
    };
    using StateMap = QMap<MvItemModel *, ModelState>;

    MvCornerTouchHandler(MvCanvasView *canvas, const QString &title, int corner);
    ~MvCornerTouchHandler() override;

    QString title() const { return m_title; }
    int corner() const { return m_corner; }
    bool isActive() const { return m_isActive; }

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool finish(bool commit) override;

    // The geometry of the models now.
    static StateMap statesOf(const QList<MvItemModel *> &models);
    // Same items, and every position, size and rotation fuzzily equal.
    static bool sameStates(const StateMap &a, const StateMap &b);
    // Relative comparison: |a - b| * 1e12 <= min(|a|, |b|).
    static bool fuzzyEqual(double a, double b);

protected:
    MvSelectionView *selection() const { return m_selection; }
    QQuickItem *proxy() const { return m_proxy; }
    int touchId() const { return m_touchId; }
    // The gesture is open and may change the selection (the selection is not locked).
    bool isEffective() const { return m_isActive && m_isEffective && m_selection; }

private:
    struct Saved
    {
        QPointer<MvItemModel> model;
        ModelState state;
    };
    // Writes the states back (position, size with content, rotation) of the models still there.
    static void restore(const QMap<MvItemModel *, Saved> &states);
    static QList<MvItemModel *> livingModels(const QMap<MvItemModel *, Saved> &states);
    void save();
    void record(const QMap<MvItemModel *, Saved> &oldStates,
                const QMap<MvItemModel *, Saved> &newStates);
    void reportChange(const QList<MvItemModel *> &models) const;

    QString m_title;
    QPointer<MvSelectionView> m_selection;
    QMap<MvItemModel *, Saved> m_savedStates;
    QPointer<QQuickItem> m_proxy;
    int m_corner = 0;
    int m_touchId = 0;
    bool m_isActive = false;
    bool m_isEffective = false;
};
