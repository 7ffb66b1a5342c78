#include "MvSelectionView.h"

#include "XDispatch.h"

MvSelectionView::MvSelectionView(QQuickItem *parent) : QQuickItem(parent) {}
MvSelectionView::~MvSelectionView() = default;

void MvSelectionView::setPageView(MvPageView *) {}
void MvSelectionView::setPosition(const QPointF &) {}
void MvSelectionView::setSize(const QSizeF &) {}
QList<QQuickItem *> MvSelectionView::views() const { return {}; }
void MvSelectionView::setIsInfiniteClone(bool) {}
void MvSelectionView::setIsLocked(bool) {}
void MvSelectionView::setIsUpdating(bool) {}
void MvSelectionView::setTrackingPathProxy(MvPathShape *) {}
bool MvSelectionView::isSelected(QObject *) const { return false; }
bool MvSelectionView::containsModel(MvItemModel *) const { return false; }
void MvSelectionView::selectView(QQuickItem *, bool) {}
void MvSelectionView::selectView(QQuickItem *) {}
void MvSelectionView::selectModel(MvItemModel *, bool) {}
void MvSelectionView::selectModel(MvItemModel *) {}
void MvSelectionView::selectViews(const QList<QQuickItem *> &, bool) {}
void MvSelectionView::selectViews(const QList<QQuickItem *> &) {}
void MvSelectionView::selectModels(const QList<MvItemModel *> &, bool) {}
void MvSelectionView::selectModels(const QList<MvItemModel *> &) {}
void MvSelectionView::deselectView(QQuickItem *) {}
void MvSelectionView::deselectModel(MvItemModel *) {}
void MvSelectionView::deselectViews(const QList<QQuickItem *> &) {}
void MvSelectionView::deselectModels(const QList<MvItemModel *> &) {}
void MvSelectionView::deselectAll() {}
QQuickItem *MvSelectionView::findView(MvItemModel *) const { return nullptr; }
MvItemModel *MvSelectionView::findModel(QQuickItem *) const { return nullptr; }
QQuickItem *MvSelectionView::viewAt(int) const { return nullptr; }
MvItemModel *MvSelectionView::modelAt(int) const { return nullptr; }
void MvSelectionView::beginTrackArea(QQuickItem *, const QPointF &, bool) {}
void MvSelectionView::beginTrackArea(QQuickItem *, const QPointF &) {}
void MvSelectionView::updateTrackArea(QQuickItem *, const QPointF &, bool) {}
void MvSelectionView::updateTrackArea(QQuickItem *, const QPointF &) {}
QList<MvItemModel *> MvSelectionView::endTrackArea() { return {}; }
MvSelectionView::Corner MvSelectionView::findCorner(const QPointF &) const { return CornerNone; }
QQuickItem *MvSelectionView::cornerProxy(Corner) const { return nullptr; }
void MvSelectionView::setCornerProxy(Corner, QQuickItem *) {}
bool MvSelectionView::resizeSelection(const QSizeF &) { return false; }
void MvSelectionView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}
