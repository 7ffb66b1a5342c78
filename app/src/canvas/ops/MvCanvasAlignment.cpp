#include "MvCanvasAlignment.h"

#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>

#include <algorithm> // for stable_sort, min, max
#include <cmath>     // for abs

#include "MvCanvasView.h"
#include "MvGeometry.h"
#include "MvGuardedItems.h"
#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvSelectionView.h"
#include "XTransaction.h"

namespace {

// Centres equal within one part in 10^12 (also both zero).
bool sameCentre(double a, double b)
{
    return std::min(std::abs(a), std::abs(b)) >= std::abs(a - b) * 1e12;
}

bool isHorizontal(int rule)
{
    switch (rule) {
    case MvCanvasView::AlignLeft:
    case MvCanvasView::AlignHCenter:
    case MvCanvasView::AlignRight:
    case MvCanvasView::DistHUniform:
        return true;
    default:
        return false;
    }
}

double startOf(const QRectF &frame, bool horizontal)
{
    return horizontal ? frame.x() : frame.y();
}

double sizeOf(const QRectF &frame, bool horizontal)
{
    return horizontal ? frame.width() : frame.height();
}

} // namespace

MvCanvasAlignment::MvCanvasAlignment(MvCanvasView *canvas)
    : m_canvas(canvas)
{
}

void MvCanvasAlignment::collectViews()
{
    m_views.clear();
    QQuickItem *layer = m_canvas->pageContentLayer();
    if (!layer)
        return;
    const QList<QQuickItem *> children = layer->childItems();
    m_views.reserve(children.size());
    for (QQuickItem *child : children) {
        // The first view of a model, as the page view's own lookup finds it.
        if (MvItemModel *model = MvItemModel::modelOfView(child); model && !m_views.contains(model))
            m_views.insert(model, child);
    }
}

QRectF MvCanvasAlignment::frameOf(MvItemModel *model) const
{
    if (QQuickItem *view = m_views.value(model, nullptr))
        return mapRectToParent(view, m_margins.rectOf(view));
    // No view (not shown yet): the item's own rectangle on the page.
    return m_canvas->itemsBoundingRect({model});
}

QList<MvCanvasAlignment::Unit> MvCanvasAlignment::unitsOf(const QList<MvItemModel *> &models) const
{
    // In the order of the models; a group's unit stands where its first member does.
    QList<Unit> units;
    units.reserve(models.size());
    QHash<QString, qsizetype> groups;
    for (MvItemModel *model : models) {
        if (!model)
            continue;
        const QRectF frame = frameOf(model);
        const int z = int(model->z());
        const QString group = model->groupName();
        if (!group.isEmpty()) {
            const auto found = groups.constFind(group);
            if (found != groups.constEnd()) {
                Unit &unit = units[*found];
                unit.models.append(model);
                unit.frame = unit.frame.united(frame);
                unit.z = std::min(unit.z, z);
                continue;
            }
            groups.insert(group, units.size());
        }
        units.append(Unit{{model}, frame, z, units.size()});
    }
    return units;
}

void MvCanvasAlignment::sortByCentre(QList<Unit> &units, bool horizontal)
{
    // The sort compares each unit about log n times: it runs over a flat table of the keys, and
    // the units are moved into their places once at the end.
    struct Key
    {
        double centre;
        int z;
        qsizetype at;
    };
    QList<Key> keys;
    keys.reserve(units.size());
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QPointF centre = units.at(i).frame.center();
        keys.append(Key{horizontal ? centre.x() : centre.y(), units.at(i).z, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (sameCentre(a.centre, b.centre))
            return a.z < b.z;
        return a.centre < b.centre;
    });
    QList<Unit> sorted;
    sorted.reserve(units.size());
    for (const Key &key : std::as_const(keys))
        sorted.append(std::move(units[key.at]));
    units = std::move(sorted);
}

bool MvCanvasAlignment::align(int rule)
{
    MvSelectionView *selection = m_canvas ? m_canvas->selection() : nullptr;
    if (!m_canvas || !m_canvas->pageModel() || !selection)
        return false;
    const QList<MvItemModel *> models = selection->models();
    if (models.size() < 2)
        return false;

    collectViews();
    QList<Unit> units = unitsOf(models);
    // One unit (a single group) has nothing to align with.
    if (units.size() <= 1)
        return false;

    const bool horizontal = isHorizontal(rule);
    const bool distribute =
        rule == MvCanvasView::DistHUniform || rule == MvCanvasView::DistVUniform;
    if (distribute)
        sortByCentre(units, horizontal);

    double start = 0;
    double end = 0;
    if (distribute) {
        start = startOf(units.first().frame, horizontal);
        end = startOf(units.last().frame, horizontal) + sizeOf(units.last().frame, horizontal);
    } else {
        start = startOf(units.first().frame, horizontal);
        end = start + sizeOf(units.first().frame, horizontal);
        for (const Unit &unit : std::as_const(units)) {
            start = std::min(start, startOf(unit.frame, horizontal));
            end = std::max(end, startOf(unit.frame, horizontal) + sizeOf(unit.frame, horizontal));
        }
    }
    double sizes = 0;
    for (const Unit &unit : std::as_const(units))
        sizes += sizeOf(unit.frame, horizontal);
    const double gap = (end - start - sizes) / double(units.size() - 1);

    // The offset of each unit along the axis; nothing is moved until all are known, so that an
    // alignment that changes nothing leaves no step.
    QList<double> offsets;
    offsets.reserve(units.size());
    double next = start;
    for (const Unit &unit : std::as_const(units)) {
        const double s = startOf(unit.frame, horizontal);
        const double w = sizeOf(unit.frame, horizontal);
        double offset = 0;
        switch (rule) {
        case MvCanvasView::AlignLeft:
        case MvCanvasView::AlignTop:
            offset = start - s;
            break;
        case MvCanvasView::AlignHCenter:
        case MvCanvasView::AlignVCenter:
            offset = (start + end - w) / 2 - s;
            break;
        case MvCanvasView::AlignRight:
        case MvCanvasView::AlignBottom:
            offset = end - s - w;
            break;
        case MvCanvasView::DistHUniform:
        case MvCanvasView::DistVUniform:
            offset = next - s;
            next += w + gap;
            break;
        default:
            break;
        }
        offsets.append(offset);
    }
    if (std::all_of(offsets.cbegin(), offsets.cend(), [](double o) { return o == 0; }))
        return false;

    // The moves are recorded by the transaction open around them; the room hears of the items
    // after the edit and after each undo and redo, once the positions are in place.
    MvPageModel *page = m_canvas->pageModel();
    XTransaction *transaction = page->createTransaction(QStringLiteral("Align selected items"));
    if (!transaction)
        return false;
    // One batch: each item is still its own recorded step, the page hears once. The items are
    // written in the selection's order, not the sorted one: a spread of many items would
    // otherwise visit them in an order unrelated to where they lie in memory.
    QList<qsizetype> sortedAt(units.size());
    for (qsizetype i = 0; i < units.size(); ++i)
        sortedAt[units.at(i).order] = i;
    QList<MvItemModel *> moved;
    QList<QPointF> positions;
    moved.reserve(models.size());
    positions.reserve(models.size());
    for (const qsizetype i : std::as_const(sortedAt)) {
        const QPointF offset = horizontal ? QPointF(offsets[i], 0) : QPointF(0, offsets[i]);
        for (MvItemModel *model : std::as_const(units[i].models)) {
            moved.append(model);
            positions.append(model->position() + offset);
        }
    }
    MvItemModel::setPositions(moved, positions);
    const QPointer<MvCanvasView> canvas(m_canvas);
    const MvGuardedItems guarded(models);
    transaction->refreshDoneUndo(page, [canvas, guarded]() {
        if (canvas && canvas->coordinator())
            canvas->coordinator()->notifyUpdateItems(guarded.living());
    });
    transaction->commit();
    return true;
}
