#include "MvCanvasAlignment.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>

#include <algorithm> // for stable_sort, min, max, all_of
#include <cmath>     // for abs
#include <numeric>   // for iota

#include "MvCanvasView.h"
#include "MvGeometry.h"
#include "MvGuardedItems.h"
#include "MvItemModel.h"
#include "MvPageModel.h"
#include "MvPageView.h"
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

QRectF MvCanvasAlignment::frameOf(MvItemModel *model, MvPageView *pageView)
{
    if (QQuickItem *view = pageView ? pageView->findItemView(model) : nullptr)
        return mapRectToParent(view, m_margins.rectOf(view));
    // No view (not shown yet): the item's own rectangle on the page.
    return m_canvas->itemsBoundingRect({model});
}

void MvCanvasAlignment::collect(const QList<MvItemModel *> &models)
{
    m_members.clear();
    m_units.clear();
    m_members.reserve(models.size());
    m_units.reserve(models.size());
    MvPageView *pageView = m_canvas->pageView();
    QHash<QString, qsizetype> groups;
    for (MvItemModel *model : models) {
        if (!model)
            continue;
        const QRectF frame = frameOf(model, pageView);
        const int z = int(model->z());
        const QString group = model->groupName();
        if (!group.isEmpty()) {
            const auto found = groups.constFind(group);
            if (found != groups.constEnd()) {
                Unit &unit = m_units[*found];
                unit.frame = unit.frame.united(frame);
                unit.z = std::min(unit.z, z);
                m_members.append(Member{model, model->position(), *found});
                continue;
            }
            groups.insert(group, m_units.size());
        }
        m_members.append(Member{model, model->position(), m_units.size()});
        m_units.append(Unit{frame, z});
    }
}

QList<qsizetype> MvCanvasAlignment::sortedByCentre(bool horizontal) const
{
    // The sort runs over a flat table of the keys; the units themselves stay in place.
    struct Key
    {
        double centre;
        int z;
        qsizetype at;
    };
    QList<Key> keys;
    keys.reserve(m_units.size());
    for (qsizetype i = 0; i < m_units.size(); ++i) {
        const QPointF centre = m_units.at(i).frame.center();
        keys.append(Key{horizontal ? centre.x() : centre.y(), m_units.at(i).z, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (sameCentre(a.centre, b.centre))
            return a.z < b.z;
        return a.centre < b.centre;
    });
    QList<qsizetype> order;
    order.reserve(keys.size());
    for (const Key &key : std::as_const(keys))
        order.append(key.at);
    return order;
}

bool MvCanvasAlignment::align(int rule)
{
    MvSelectionView *selection = m_canvas ? m_canvas->selection() : nullptr;
    if (!m_canvas || !m_canvas->pageModel() || !selection)
        return false;
    const QList<MvItemModel *> models = selection->models();
    if (models.size() < 2)
        return false;

    collect(models);
    // One unit (a single group) has nothing to align with.
    if (m_units.size() <= 1)
        return false;

    const bool horizontal = isHorizontal(rule);
    const bool distribute =
        rule == MvCanvasView::DistHUniform || rule == MvCanvasView::DistVUniform;
    // The units in the order they are laid out: by centre for a spread, as found otherwise.
    QList<qsizetype> order;
    if (distribute) {
        order = sortedByCentre(horizontal);
    } else {
        order.resize(m_units.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
    }

    const QRectF &first = m_units.at(order.first()).frame;
    const QRectF &last = m_units.at(order.last()).frame;
    double start = startOf(first, horizontal);
    double end = distribute ? startOf(last, horizontal) + sizeOf(last, horizontal)
                            : start + sizeOf(first, horizontal);
    // Summed in the layout order, as the gaps are laid out.
    double sizes = 0;
    for (const qsizetype at : std::as_const(order)) {
        const QRectF &frame = m_units.at(at).frame;
        if (!distribute) {
            start = std::min(start, startOf(frame, horizontal));
            end = std::max(end, startOf(frame, horizontal) + sizeOf(frame, horizontal));
        }
        sizes += sizeOf(frame, horizontal);
    }
    const double gap = (end - start - sizes) / double(m_units.size() - 1);

    // The offset of each unit along the axis; nothing is moved until all are known, so that an
    // alignment that changes nothing leaves no step.
    QList<double> offsets(m_units.size());
    double next = start;
    for (const qsizetype at : std::as_const(order)) {
        const double s = startOf(m_units.at(at).frame, horizontal);
        const double w = sizeOf(m_units.at(at).frame, horizontal);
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
        offsets[at] = offset;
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
    // otherwise visit them in an order unrelated to where they lie in memory. The positions
    // were read with the frames: the models are not visited again before they move.
    QList<MvItemModel *> moved;
    QList<QPointF> positions;
    moved.reserve(m_members.size());
    positions.reserve(m_members.size());
    for (const Member &member : std::as_const(m_members)) {
        const double offset = offsets.at(member.unit);
        moved.append(member.model);
        positions.append(member.position
                         + (horizontal ? QPointF(offset, 0) : QPointF(0, offset)));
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
