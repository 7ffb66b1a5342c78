// Boxes, lines and brush strokes dragged out on a real canvas with the program's registry and
// item views: contact scripts against the committed page items, the stationery tool codes on
// the brush, factories that make no usable view, and the views following their models.

#include "PenCanvas.h"

#include "../CanvasFixture.h"
#include "ContactScript.h"

#include "KelboLineShape.h"
#include "MvCalligraphyModel.h"
#include "MvCalligraphyShape.h"
#include "MvCreateBoxHandler.h"
#include "MvCreateCalligraphyHandler.h"
#include "MvCreateLineHandler.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvOvalModel.h"
#include "MvPageView.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"

#include <QtTest>


namespace {

// Magnitudes under 1e-9 become a plain 0, so a rounding remainder or a negative zero can't turn up
// as "1e-15" or "-0" in the compared text. Six significant digits hide the noise of mapping: the
// tiny box's side, 2 x 10.05 - 20, prints as 0.1.
QString number(double v)
{
    return QString::number(std::abs(v) < 1e-9 ? 0.0 : v, 'g', 6);
}

// No space after the comma: describeItem() separates its fields by spaces, and the table rows must
// match the text exactly.
QString point(const QPointF &p)
{
    return number(p.x()) + QLatin1Char(',') + number(p.y());
}

// One item as a table states it, in page coordinates: "Rect x,y wxh", "Line x,y->x,y",
// "Brush x,y/r x,y/r ...".
QString describeItem(MvItemModel *item)
{
    // A line is told by its two ends, not its box, so a row also pins the direction in which it
    // was drawn.
    if (auto *line = qobject_cast<MvLineModel *>(item))
        return QStringLiteral("Line ") + point(line->startPoint()) + QStringLiteral("->")
            + point(line->endPoint());
    if (auto *brush = qobject_cast<MvCalligraphyModel *>(item)) {
        QStringList parts{QStringLiteral("Brush")};
        const QPolygonF points = brush->points()->polygon();
        // The polygon is in the item's own coordinates, hence mapToPage(). value(i) yields 0 past
        // the end of the list, so a stroke with fewer radiuses than points shows "/0" in the
        // failure text instead of reading out of range.
        for (qsizetype i = 0; i < points.size(); ++i)
            parts << point(item->mapToPage(points[i])) + QLatin1Char('/') + number(brush->radiuses().value(i));
        return parts.join(QLatin1Char(' '));
    }
    // A kind not tested for below keeps the name "Item", which matches no table row and so fails
    // the comparison with its box shown.
    QString kind = QStringLiteral("Item");
    if (qobject_cast<MvRectModel *>(item))
        kind = QStringLiteral("Rect");
    else if (qobject_cast<MvOvalModel *>(item))
        kind = QStringLiteral("Oval");
    else if (qobject_cast<MvRevealerModel *>(item))
        kind = QStringLiteral("Revealer");
    return kind + QLatin1Char(' ') + point(item->position()) + QLatin1Char(' ')
        + number(item->width()) + QLatin1Char('x') + number(item->height());
}

// Items come in the order of the page's list. The expected texts, items[0] in the group test and
// last() in the frame test all depend on that order.
QList<MvItemModel *> creationPageItems(MvPageModel *page)
{
    QList<MvItemModel *> items;
    for (int i = 0; i < page->items()->count(); ++i)
        items << page->items()->at(i);
    return items;
}

// An empty page gives an empty string, which verifyCommitted() takes as "nothing was inserted".
QString describePage(MvPageModel *page)
{
    QStringList parts;
    for (MvItemModel *item : creationPageItems(page))
        parts << describeItem(item);
    return parts.join(QStringLiteral(" | "));
}

// Objects released with deleteLater() are destroyed only once their event is delivered, and a test
// function runs no event loop of its own. Delivering these events here keeps an item that is
// merely awaiting deletion from being counted as still staged. The null receiver means the events
// of all objects.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What every creation leaves behind: the page holds `expected`, inserted by one "Insert items"
// command the coordinator heard of; nothing inserted means no command and nothing staged.
void verifyCommitted(PenCanvas &rig, const QString &expected)
{
    // Must come before the staging layer is looked at. Note that a failing QCOMPARE or QVERIFY in
    // this helper returns from the helper only; the calling test runs on to its next line.
    settle();
    QCOMPARE(describePage(rig.page()), expected);
    QVERIFY(rig.canvas->pageStagingLayer()->childItems().isEmpty());
    if (expected.isEmpty()) {
        QCOMPARE(rig.stack.count(), 0);
        QVERIFY(rig.coordinator.hooks().isEmpty());
    } else {
        // One command however many items the gesture made: the rows with two lines or two strokes
        // also expect a count of 1.
        QCOMPARE(rig.stack.count(), 1);
        QCOMPARE(rig.stack.undoTitle(), QStringLiteral("Insert items"));
        // Tested with contains() and not as the whole list, because a stroke with a separate
        // figure also reports notifyGroupItems.
        QVERIFY(rig.coordinator.hooks().contains(QStringLiteral("notifyInsertItems")));
    }
}

}  // namespace

// Each test builds a fresh canvas, so rows share no page, stack or coordinator. The usual path is
// to set the mode, take the handler the canvas made for it, play a contact script straight into
// that handler, and compare both its answers and the page left behind.
class TestCreationHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The canvas shows the page at half size: page coordinates are twice the canvas's.
    void boxes_data()
    {
        // In a script d, m and u are press, move and release, followed by the contact's number and
        // canvas position; f finishes with a commit, F without. The answers hold one letter per
        // contact step, T for taken and F for refused; the finish adds none, so three steps give
        // "TTT".
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("expected");
        const int rect = MvCanvasView::ModeRect;
        // Corners 10,10 and 60,40 on the canvas are 20,20 and 120,80 on the page: a box of 100x60.
        QTest::newRow("drag") << rect << "d1 10,10; m1 60,40; u1 60,40; f" << "TTT"
                              << "Rect 20,20 100x60";
        QTest::newRow("reversed drag") << rect << "d1 60,40; m1 10,10; u1 10,10; f" << "TTT"
                                       << "Rect 20,20 100x60";
        // The press of contact 2 is refused, yet its move is taken and pulls the free corner to
        // 30,80: 20x70 on the canvas, 40x140 on the page. The last release, at 60,40, does not
        // pull the corner back.
        QTest::newRow("second finger moves the same corner")
            << int(MvCanvasView::ModeOval)
            << "d1 10,10; m1 60,40; d2 100,100; m2 30,80; u2 30,80; u1 60,40; f" << "TTFTTT"
            << "Oval 20,20 40x140";
        // Creation applies no minimum: 0.05 canvas units make 0.1 page units, even though the
        // revealer's view has a minSize of 60x60.
        QTest::newRow("tiny box is kept") << int(MvCanvasView::ModeRevealer)
                                          << "d1 10,10; m1 10.05,10.05; u1 10.05,10.05; f"
                                          << "TTT" << "Revealer 20,20 0.1x0.1";
        // Without a move there is no box, although both steps are answered T.
        QTest::newRow("tap makes nothing") << rect << "d1 10,10; u1 10,10; f" << "TT" << "";
        QTest::newRow("no commit") << rect << "d1 10,10; m1 60,40; u1 60,40; F" << "TTT" << "";
        QTest::newRow("move without a press") << rect << "m1 60,40; f" << "F" << "";
    }
    void boxes()
    {
        QFETCH(QString, answers);
        QFETCH(QString, expected);
        QFETCH(int, mode);
        QFETCH(QString, script);
        PenCanvas rig;
        rig.canvas->setMode(mode);
        // The cast also checks that the mode gives the expected kind of handler; the QVERIFY stops
        // the test before a null pointer is dereferenced.
        auto box = std::dynamic_pointer_cast<MvCreateBoxHandler>(rig.canvas->currentHandler());
        QVERIFY(box);
        QCOMPARE(ContactScript::play(*box, script), answers);
        verifyCommitted(rig, expected);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drag") << "d1 10,10; m1 60,40; u1 60,40; f" << "TTT"
                              << "Line 20,20->120,80";
        // Unlike a box, a line exists from the press on, so a tap commits one whose two ends
        // coincide.
        QTest::newRow("zero length is kept") << "d1 10,10; u1 10,10; f" << "TT"
                                             << "Line 20,20->20,20";
        // Contact 2 is refused at its press, move and release, the three F's, while contact 1 goes
        // on undisturbed between them.
        QTest::newRow("second line refused while one is drawn")
            << "d1 10,10; d2 100,100; m2 120,120; m1 60,40; u2 120,120; u1 60,40; f"
            << "TFFTFT" << "Line 20,20->120,80";
        // Once contact 1 is released, another contact may draw before the gesture finishes. Both
        // lines then go in with the single finish.
        QTest::newRow("one after the other")
            << "d1 10,10; m1 60,10; u1 60,10; d2 10,50; m2 60,50; u2 60,50; f" << "TTTTTT"
            << "Line 20,20->120,20 | Line 20,100->120,100";
        QTest::newRow("no commit") << "d1 10,10; m1 60,40; u1 60,40; F" << "TTT" << "";
    }
    void lines()
    {
        QFETCH(QString, answers);
        QFETCH(QString, expected);
        QFETCH(QString, script);
        PenCanvas rig;
        rig.canvas->setMode(MvCanvasView::ModeLine);
        auto line = std::dynamic_pointer_cast<MvCreateLineHandler>(rig.canvas->currentHandler());
        QVERIFY(line);
        QCOMPARE(ContactScript::play(*line, script), answers);
        verifyCommitted(rig, expected);
    }

    // Radiuses are the contact widths given with the points.
    void brush_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("drawingPoint");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("expected");
        // The point at 20.5,10 lies half a canvas unit from the one before. It is answered T but
        // not stored, and its radius 8 goes with it: otherwise the 2 of the last point would slip
        // out of place. The release at the last position adds no point either.
        QTest::newRow("stroke, a close point dropped with its radius")
            << "d1 10,10,4; m1 20,10,6; m1 20.5,10,8; m1 30,10,2; u1 30,10,2; f" << true
            << "TTTTT" << "Brush 20,20/4 40,20/6 60,20/2";
        // Up and to the left: the box grows that way while drawing and fits the stroke after.
        QTest::newRow("stroke towards the top left")
            << "d1 50,50,3; m1 40,45,3; m1 20,30,5; m1 5,5,2; u1 5,5,2; f" << true << "TTTTT"
            << "Brush 100,100/3 80,90/3 40,60/5 10,10/2";
        // A tap gets a second point one page unit to the right and down, with the same radius, so
        // 20,20 is followed by 21,21.
        QTest::newRow("tap makes a dot") << "d1 10,10,5; u1 10,10,5; f" << true << "TT"
                                         << "Brush 20,20/5 21,21/5";
        // The answers are the same as with the option on; only the result differs, with no item
        // and no command.
        QTest::newRow("tap without drawing point") << "d1 10,10,5; u1 10,10,5; f" << false
                                                   << "TT" << "";
        // Moves of the two contacts alternate, and each must reach its own stroke. The strokes are
        // listed in the order of their presses.
        QTest::newRow("two contacts, one command")
            << "d1 10,10,3; d2 10,50,3; m1 30,10,3; m2 30,50,3; u1 30,10,3; u2 30,50,3; f"
            << true << "TTTTTT" << "Brush 20,20/3 60,20/3 | Brush 20,100/3 60,100/3";
        // Contact 2 was never pressed, so its move and release are refused. Contact 1 is never
        // released: the finish commits its stroke all the same.
        QTest::newRow("unknown contact") << "d1 10,10,3; m2 30,30; u2 30,30; m1 30,10,3; f"
                                         << true << "TFFT" << "Brush 20,20/3 60,20/3";
        QTest::newRow("no commit") << "d1 10,10,4; m1 30,10,4; u1 30,10,4; F" << true << "TTT"
                                   << "";
    }
    void brush()
    {
        QFETCH(bool, drawingPoint);
        QFETCH(QString, answers);
        QFETCH(QString, expected);
        QFETCH(QString, script);
        PenCanvas rig;
        rig.canvas->setIsDrawingPointEnabled(drawingPoint);
        rig.canvas->setMode(MvCanvasView::ModeCalligraphy);
        auto brush = std::dynamic_pointer_cast<MvCreateCalligraphyHandler>(rig.canvas->currentHandler());
        QVERIFY(brush);
        QCOMPARE(ContactScript::play(*brush, script), answers);
        verifyCommitted(rig, expected);
        // Each stroke's box is the box of its discs: nothing reserved is left over.
        for (MvItemModel *item : creationPageItems(rig.page())) {
            auto *stroke = qobject_cast<MvCalligraphyModel *>(item);
            QRectF discs;
            for (int i = 0; i < stroke->points()->count(); ++i) {
                // The points are mapped to the page and the radiuses are already in page units, so
                // the disc needs no further scaling.
                const qreal r = stroke->radiuses().value(i);
                const QRectF disc(item->mapToPage(stroke->points()->at(i)) - QPointF(r, r), QSizeF(2 * r, 2 * r));
                discs = i == 0 ? disc : discs.united(disc);
            }
            // For the first row the discs 20,20/4, 40,20/6 and 60,20/2 span x from 16 to 62 and y
            // from 14 to 26, so the item must be at 16,14 and measure 46x12.
            QCOMPARE(QRectF(item->position(), item->size()), discs);
        }
    }

    // The brush acts on a stationery tool's codes as the pen does; the tool's points take the
    // contact width as radius. A separate figure (a compass's needle mark) is its own stroke in
    // the group of the stroke, and the room hears of the group.
    void brushFollowsTheTool_data()
    {
        // The begin columns are what the scripted tool answers to the press, the move columns what
        // it answers to later positions. All are in canvas coordinates, so they double on the page
        // like the contacts.
        QTest::addColumn<int>("beginCode");
        QTest::addColumn<QPolygonF>("beginPoints");
        QTest::addColumn<int>("moveCode");
        QTest::addColumn<QPointF>("moveOffset");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("expected");
        const QString stroke = QStringLiteral("d1 10,10,3; m1 30,10,5; u1 30,10,5; f");
        // The tool puts the press at 10,12 and shifts the move from 30,10 to 30,12, giving 20,24
        // and 60,24. The radiuses 3 and 5 still come from the contacts.
        QTest::newRow("constrained") << int(MvDrawingTool::ResultConstrained)
                                     << QPolygonF{{10, 12}} << int(MvDrawingTool::ResultConstrained)
                                     << QPointF(0, 2) << stroke << "TTT"
                                     << "Brush 20,24/3 60,24/5";
        // The unhandled press starts the stroke at the contact itself. The discarded move is
        // answered T but adds no point, so the stroke ends as a tap's dot, with the later contact
        // width 5 and not the 3 of the press.
        QTest::newRow("move discarded") << int(MvDrawingTool::ResultNotHandled) << QPolygonF()
                                        << int(MvDrawingTool::ResultDiscard) << QPointF() << stroke
                                        << "TTT" << "Brush 20,20/5 21,21/5";
        // A refused press leaves no stroke for the contact, so its move and release are refused
        // too.
        QTest::newRow("press refused") << int(MvDrawingTool::ResultRefused) << QPolygonF()
                                       << int(MvDrawingTool::ResultConstrained) << QPointF()
                                       << stroke << "FFF" << "";
        // The figure 9,10 to 11,10 becomes the first item, 18,20 to 22,20. The stroke itself
        // starts at the contact's own position and follows it to 30,10.
        QTest::newRow("separate figure")
            << int(MvDrawingTool::ResultSeparate) << QPolygonF{{9, 10}, {11, 10}}
            << int(MvDrawingTool::ResultConstrained) << QPointF() << "d1 10,10,2; m1 30,10,2; u1 30,10,2; f"
            << "TTT" << "Brush 18,20/2 22,20/2 | Brush 20,20/2 60,20/2";
    }
    void brushFollowsTheTool()
    {
        QFETCH(int, moveCode);
        QFETCH(QPointF, moveOffset);
        QFETCH(QString, script);
        QFETCH(QString, answers);
        QFETCH(int, beginCode);
        QFETCH(QPolygonF, beginPoints);
        QFETCH(QString, expected);
        PenCanvas rig;
        ScriptedTool tool;
        rig.canvas->setTools({&tool});
        tool.onBegin = {beginCode, beginPoints};
        tool.onMove = {moveCode, QPolygonF{moveOffset}};
        // Makes the single point of onMove an offset from the pointer instead of a fixed position.
        tool.moveFollowsPointer = true;
        rig.canvas->setMode(MvCanvasView::ModeCalligraphy);
        auto brush = std::dynamic_pointer_cast<MvCreateCalligraphyHandler>(rig.canvas->currentHandler());
        QVERIFY(brush);
        QCOMPARE(ContactScript::play(*brush, script), answers);
        // The handler must have let go of the tool by the end of the gesture, also when the tool
        // refused the press.
        QVERIFY(!brush->drawingTool());
        verifyCommitted(rig, expected);

        const QList<MvItemModel *> items = creationPageItems(rig.page());
        const bool separate = beginCode == MvDrawingTool::ResultSeparate;
        if (separate) {
            QCOMPARE(items.size(), 2);
            // Needed beside the comparison below: two ungrouped items would have equal, empty
            // names.
            QVERIFY(!items[0]->groupName().isEmpty());
            QCOMPARE(items[0]->groupName(), items[1]->groupName());
        }
        // Compares instead of merely verifying, so the group hook must appear for the separate
        // figure and must be absent in the other rows.
        QCOMPARE(rig.coordinator.hooks().contains(QStringLiteral("notifyGroupItems")), separate);
    }

    // A registry whose views are not the classes a handler draws into, or a factory that makes
    // nothing: the touch is refused, nothing is staged or inserted, and nothing crashes.
    void noViewRefusesTheTouch_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answers");
        // Line and brush need their view at the press, so that is refused and the contact stays
        // unknown for the steps after it.
        QTest::newRow("line") << int(MvCanvasView::ModeLine) << "FFF";
        QTest::newRow("brush") << int(MvCanvasView::ModeCalligraphy) << "FFF";
        // The box asks for its view at the first move.
        QTest::newRow("box") << int(MvCanvasView::ModeRect) << "TFT";
    }
    void noViewRefusesTheTouch()
    {
        QFETCH(QString, answers);
        QFETCH(int, mode);
        CanvasFixture fixture;  // plain item views for every kind but polylines
        fixture.canvas->setMode(mode);
        std::shared_ptr<MvTouchHandler> handler = fixture.canvas->currentHandler();
        // For the box the canvas's handler is replaced by one whose factory returns null. Line and
        // brush keep the canvas's own handler and meet views of a class they can't draw into.
        if (mode == MvCanvasView::ModeRect)
            handler = std::make_shared<MvCreateBoxHandler>(fixture.canvas, [] { return nullptr; });
        QVERIFY(handler);
        QCOMPARE(ContactScript::play(*handler, "d1 10,10,3; m1 60,40,3; u1 60,40,3; f"),
                 answers);
        settle();
        QVERIFY(fixture.canvas->pageStagingLayer()->childItems().isEmpty());
        QCOMPARE(fixture.page()->items()->count(), 0);
        QCOMPARE(fixture.stack.count(), 0);
    }

    // A committed item's view copies the model's later changes (a room member's edit, an undo)
    // and lays out as its kind asks: the line's frame reaches its tips, the revealer has a
    // minimum size.
    void viewsFollowTheirModels_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("rect corner") << int(MvCanvasView::ModeRect) << "cornerRadius" << QVariant(7.0);
        QTest::newRow("rect fill") << int(MvCanvasView::ModeRect) << "fillColor" << QVariant(QColor("#336699"));
        QTest::newRow("oval width") << int(MvCanvasView::ModeOval) << "lineWidth" << QVariant(9.0);
        QTest::newRow("revealer fill") << int(MvCanvasView::ModeRevealer) << "fillColor" << QVariant(QColor("#808080"));
        QTest::newRow("line end") << int(MvCanvasView::ModeLine) << "endPoint" << QVariant(QPointF(300, 40));
        QTest::newRow("line colour") << int(MvCanvasView::ModeLine) << "lineColor" << QVariant(QColor("#ff0000"));
        QTest::newRow("brush colour") << int(MvCanvasView::ModeCalligraphy) << "lineColor" << QVariant(QColor("#00ff00"));
        // QVariant has no constructor for a QList<qreal>, hence fromValue().
        QTest::newRow("brush radiuses") << int(MvCanvasView::ModeCalligraphy) << "radiuses" << QVariant::fromValue(QList<qreal>{1, 2});
    }
    void viewsFollowTheirModels()
    {
        QFETCH(int, mode);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        PenCanvas rig;
        rig.canvas->setMode(mode);
        ContactScript::play(*rig.canvas->currentHandler(), "d1 10,10,3; m1 60,40,3; u1 60,40,3; f");
        QCOMPARE(rig.page()->items()->count(), 1);
        MvItemModel *item = rig.page()->items()->at(0);
        QQuickItem *view = rig.canvas->pageView()->findItemView(item);
        QVERIFY(view);
        // The view must hold the very item on the page, or the changes below would not reach it.
        QCOMPARE(view->property("model").value<QObject *>(), item);
        // The bytes need a named variable: name points into them, and a temporary would be gone at
        // the end of its statement.
        const QByteArray nameBytes = property.toLatin1();
        const char *name = nameBytes.constData();
        // setProperty() returns false when the class declares no such property, so a misspelt name
        // in the table fails here instead of quietly adding a dynamic property.
        QVERIFY(item->setProperty(name, value));
        QCOMPARE(view->property(name), item->property(name));
        // The comparison with the model alone would also pass if neither side had changed.
        QCOMPARE(view->property(name), value);
    }

    void lineFrameReachesItsTips()
    {
        PenCanvas rig;  // line width 4
        rig.canvas->setMode(MvCanvasView::ModeLine);
        ContactScript::play(*rig.canvas->currentHandler(), "d1 10,10; m1 60,40; u1 60,40; f");
        auto *line = qobject_cast<MvLineModel *>(rig.page()->items()->at(0));
        QVERIFY(line);
        QQuickItem *view = rig.canvas->pageView()->findItemView(line);
        // Without tips the frame reaches half the line width beyond the line, 4 / 2 = 2, and
        // nothing along it.
        QCOMPARE(view->property("frameMargins").toPointF(), QPointF(0, 2));
        line->setEndTip(MvStrokeShapeModel::LineTipArrow);  // max(4 x 4, 10) high
        // The arrow is max(16, 10) = 16 high, and half of that lies on each side.
        QCOMPARE(view->property("frameMargins").toPointF(), QPointF(0, 8));
        line->setStartTip(MvStrokeShapeModel::LineTipCircle);
        line->setEndTip(MvStrokeShapeModel::LineTipBar);  // max(1.8 x 4, 6) and half of it
        // With the arrow gone the margin shrinks again: the bar is max(7.2, 6) = 7.2, half of it
        // 3.6, and the circle at the start asks for no more.
        QCOMPARE(view->property("frameMargins").toPointF(), QPointF(0, 3.6));

        rig.canvas->setMode(MvCanvasView::ModeRevealer);
        // No release here: the finish alone commits the box. The page already holds the line, so
        // the revealer is the last item.
        ContactScript::play(*rig.canvas->currentHandler(), "d1 100,100; m1 160,140; f");
        MvItemModel *revealer = creationPageItems(rig.page()).last();
        QCOMPARE(rig.canvas->pageView()->findItemView(revealer)->property("minSize").toSizeF(),
                 QSizeF(60, 60));
    }
};

#include "MvTestFamily.h"
// The class with Q_OBJECT is defined in this source file, so the moc code has to be included here,
// after the definition; without it the meta-object would be missing at link time.
MV_TEST_MAIN(TestCreationHandlers)
#include "tst_creationhandlers.moc"
