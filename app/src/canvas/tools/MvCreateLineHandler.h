#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>  // for the views, which the canvas may delete under a gesture

#include <functional>  // for the view factory

#include "MvCanvasTouchHandler.h"

class KelboLineShape;

// Draws straight lines, one per contact: the press point is the start, the contact's latest
// position the end, both in page coordinates (the line view's parent is the page). At finish the
// lines go to the canvas, which inserts their models in one "Insert items" transaction; without
// commit they are deleted. A line that never moved is committed too, with length 0.
//
// Refusals (answer false): no view factory; a second contact while a line is drawn without
// multiStroke; a factory that makes no view; a move or end of a contact without a line.
class MvCreateLineHandler : public MvCanvasTouchHandler
{
public:
    using ViewFactory = std::function<KelboLineShape *()>;

    MvCreateLineHandler(MvCanvasView *canvas, bool multiStroke, ViewFactory viewFactory);
    ~MvCreateLineHandler() override;

    bool touchBegin(int id, const QPointF &pos, double width, const MvTouchContext &context) override;
    bool touchUpdate(int id, const QPointF &pos, double width, int modifiers) override;
    bool touchEnd(int id, const QPointF &pos, double width, int modifiers) override;
    bool finish(bool commit) override;

    // The line of a contact, or null; for inspection.
    KelboLineShape *line(int id) const;

private:
    ViewFactory m_viewFactory;
    QMap<int, QPointer<KelboLineShape>> m_strokes;
    QList<QPointer<KelboLineShape>> m_finishedViews;
    bool m_multiStroke;
};
