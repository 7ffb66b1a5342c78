// The program's canvas (MVLCanvas) and its selection (MVLSelection) on a real registry, scene and
// canvas: which handles and which border the selection shows for each kind of selection, the busy
// look while the coordinator acquires, the laser pointer's look, and, on a real X server, where
// the handles land on screen.

#include "CanvasFixture.h"
#include "MvSelectionView.h"
#include "PixelWindow.h"
#include "QmlWarnings.h"
#include "TestAppContext.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The registry with the kinds the selection treats differently: lines, plain shapes, flowing
// text and YouTube items. The YouTube stand-in shows its player on request, as the real view
// does when the user starts the video.
const char *const kRegistry = R"QML(
import QtQuick
import Mirvale.Models
import Mirvale.Views

MVLModule {
    component PlainView: Item {
        property QtObject model
        property point frameMargins: Qt.point(0, 0)
        function onApplyFromModel(m) {}
        function onApplyToModel(m) {}
    }
    sceneModel: Component { MVLSceneModel {} }
    pageModel: Component { MVLPageModel {} }
    pageView: Component { MVLPageView {} }
    MVLModuleItem {
        type: MVLModuleItem.TypeLine
        model: Component { MVLLineModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLRectModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component { PlainView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeYoutube
        model: Component { MVLYoutubeModel {} }
        view: Component { PlainView { property bool isPlayerShown: false } }
    }
}
)QML";

const char *const kCanvas = "import Mirvale\nMVLCanvas {}";

// Stands in for the editor the canvas serves: it owns a text editor that a test opens, and it
// writes the application singleton's switches (presentation mode, floating tool).
const char *const kEditor = R"QML(
import QtQuick
import Mirvale

Item {
    property Item textEditor: Item { visible: false }
    function setApp(name, value) { Mirvale[name] = value }
    function style(name) { return MVLStyle[name] }
    Component.onCompleted: Mirvale.editor = this
}
)QML";

const QStringList kHandles = {
    QStringLiteral("cornerTopLeft"),    QStringLiteral("cornerTop"),
    QStringLiteral("cornerTopRight"),   QStringLiteral("cornerLeft"),
    QStringLiteral("cornerRight"),      QStringLiteral("cornerBottomLeft"),
    QStringLiteral("cornerBottom"),     QStringLiteral("cornerBottomRight"),
    QStringLiteral("cornerRotate"),
};
const QStringList kCorners = {
    QStringLiteral("cornerTopLeft"), QStringLiteral("cornerTopRight"),
    QStringLiteral("cornerBottomLeft"), QStringLiteral("cornerBottomRight"),
};
const QStringList kSides = {
    QStringLiteral("cornerTop"), QStringLiteral("cornerLeft"),
    QStringLiteral("cornerRight"), QStringLiteral("cornerBottom"),
};
const QString kRotate = QStringLiteral("cornerRotate");

// Style colours the selection and the canvas are drawn with.
const QColor kMainVisual(0x4a, 0x6e, 0xe4);
const QColor kSelectionColor(QStringLiteral("#a5b7f2"));
const QColor kRed(QStringLiteral("#ff0000"));

// One canvas as the editor makes it, with the stand-in editor registered in the singleton.
class CanvasQml : public CanvasFixture
{
public:
    explicit CanvasQml(const char *canvasQml = kCanvas)
        : CanvasFixture(kRegistry, canvasQml, 1, true)
    {
        QQmlComponent component(&engine);
        component.setData(kEditor, QUrl(QStringLiteral("qrc:/canvasqmltest/editor.qml")));
        editor.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!editor)
            qFatal("[FAIL] editor stand-in: %s", qPrintable(component.errorString()));
        canvas->setMode(MvCanvasView::ModeSelect);
    }

    ~CanvasQml() { setApp("editor", QVariant::fromValue<QObject *>(nullptr)); }

    MvSelectionView *selection() const { return canvas->selection(); }

    QQuickItem *handle(const QString &name) const
    {
        return selection()->findChild<QQuickItem *>(name);
    }

    QQuickItem *border() const
    {
        return selection()->findChild<QQuickItem *>(QStringLiteral("selectionBorder"));
    }

    QStringList shownHandles() const
    {
        QStringList shown;
        for (const QString &name : kHandles) {
            QQuickItem *item = handle(name);
            if (item && item->isVisible())
                shown << name;
        }
        return shown;
    }

    void setApp(const char *name, const QVariant &value)
    {
        if (editor)
            QMetaObject::invokeMethod(editor.get(), "setApp", Q_ARG(QVariant, QString::fromLatin1(name)),
                                      Q_ARG(QVariant, value));
    }

    double style(const char *name) const
    {
        QVariant value;
        QMetaObject::invokeMethod(editor.get(), "style", Q_RETURN_ARG(QVariant, value),
                                  Q_ARG(QVariant, QString::fromLatin1(name)));
        return value.toDouble();
    }

    // (2 x border offset - border width) / 2: how far the handles' centres sit outside the frame.
    double cornerOffset() const
    {
        return (2 * style("selectionBorderOffset") - style("selectionBorderWidth")) / 2;
    }

    void openTextEditor(bool open)
    {
        auto *textEditor = editor->property("textEditor").value<QQuickItem *>();
        textEditor->setVisible(open);
    }

    MvItemModel *add(MvModuleItem::Type type, const QRectF &rect)
    {
        MvItemModel *item = addItem(page(), type, rect);
        canvas->refreshPage(page());
        return item;
    }

    bool select(const QList<MvItemModel *> &items)
    {
        canvas->trySelectItems(items);
        return QTest::qWaitFor([&] { return selection()->count() == items.size(); });
    }

    std::unique_ptr<QQuickItem> editor;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QColor colorOf(QObject *object, const char *name)
{
    return object->property(name).value<QColor>();
}

} // namespace

class TestCanvasQml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        installTestAppContext(m_home.path());
    }

    void init() { QmlWarnings::instance().install(); }

    void cleanup()
    {
        // Every flow here runs without a QML warning (a failed binding is a wrong look).
        const QStringList warnings = QmlWarnings::instance().take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The canvas comes dressed: the selection with every handle registered, the three trails,
    // the defaults of the style, and the page look-ups of the native canvas.
    void dressedCanvas()
    {
        CanvasQml c;
        QVERIFY(c.selection());
        QVERIFY(!c.selection()->isVisible());
        for (auto corner : {MvSelectionView::CornerTopLeft, MvSelectionView::CornerTop,
                            MvSelectionView::CornerTopRight, MvSelectionView::CornerLeft,
                            MvSelectionView::CornerRight, MvSelectionView::CornerBottomLeft,
                            MvSelectionView::CornerBottom, MvSelectionView::CornerBottomRight,
                            MvSelectionView::CornerRotate})
            QVERIFY2(c.selection()->cornerProxy(corner), QByteArray::number(int(corner)).constData());
        QVERIFY(c.selection()->trackingPathProxy());
        QCOMPARE(c.selection()->trackingPathProxy()->property("dashPattern").value<QList<qreal>>(),
                 (QList<qreal>{2, 1}));

        QVERIFY(c.canvas->eraser() && !c.canvas->eraser()->isVisible());
        QVERIFY(c.canvas->deathray() && !c.canvas->deathray()->isVisible());
        QVERIFY(c.canvas->laserPointer() && !c.canvas->laserPointer()->isVisible());
        QVERIFY(c.canvas->eraser()->property("endItem").value<QQuickItem *>());
        QVERIFY(c.canvas->laserPointer()->property("endItem").value<QQuickItem *>());
        QCOMPARE(c.canvas->deathray()->property("dashPattern").value<QList<qreal>>(),
                 (QList<qreal>{2, 1}));

        QCOMPARE(c.canvas->defaultBackgroundColor(), QColor(QStringLiteral("#d9d9d9")));
        QCOMPARE(c.canvas->lineColor(), kMainVisual);
        QCOMPARE(c.canvas->lineWidth(), 3.0);
        QCOMPARE(c.canvas->maxScale(), 3.0);
        QVERIFY(c.canvas->minScale() > 0 && c.canvas->minScale() < 1);
        // The pages take the zoom limit the canvas got from the style.
        QCOMPARE(c.page()->maxScale(), 3.0);

        QCOMPARE(c.canvas->indexOfPage(c.page()), 0);
        QVERIFY(c.canvas->findPageView(c.page()));
        c.canvas->refresh();
        QCOMPARE(c.canvas->pageView(), c.canvas->findPageView(c.page()));
    }

    // A canvas declared in the select mode still shows what gets selected: the mode's handler
    // may have been made before the canvas had its selection.
    void selectModeFromTheStart()
    {
        CanvasQml c("import Mirvale\nimport Mirvale.Views\nMVLCanvas { mode: MVLCanvasView.ModeSelect }");
        MvItemModel *rect = c.add(MvModuleItem::TypeRect, QRectF(200, 200, 300, 200));
        QVERIFY(c.select({rect}));
        QTRY_VERIFY(c.selection()->isVisible());
        QVERIFY(c.handle(kRotate)->isVisible());
    }

    void handleVisibility_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("handles");
        QTest::addColumn<bool>("border");

        const QStringList none;
        const QStringList all = kCorners + kSides + QStringList{kRotate};
        QTest::newRow("single line: two end handles")
            << "line" << QStringList{QStringLiteral("cornerLeft"), QStringLiteral("cornerRight")}
            << false;
        QTest::newRow("two items: corners and rotate") << "two" << kCorners + QStringList{kRotate}
                                                       << true;
        QTest::newRow("one free item: all") << "one" << all << true;
        QTest::newRow("fixed aspect ratio: corners and rotate")
            << "fixed" << kCorners + QStringList{kRotate} << true;
        QTest::newRow("flowing text: sides and rotate")
            << "text" << QStringList{QStringLiteral("cornerLeft"), QStringLiteral("cornerRight"), kRotate}
            << true;
        QTest::newRow("infinite clone: no rotate") << "clone" << kCorners + kSides << true;
        QTest::newRow("locked: none") << "locked" << none << true;
        QTest::newRow("read-only: none") << "readonly" << none << true;
        QTest::newRow("not resizable: none") << "fixedsize" << none << true;
        QTest::newRow("text editor open: none, no border") << "editing" << none << false;
        // The YouTube model keeps its aspect ratio and does not turn.
        QTest::newRow("YouTube thumbnail: corners") << "youtube" << kCorners << true;
        QTest::newRow("YouTube playing: none") << "playing" << none << true;
    }

    void handleVisibility()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, handles);
        QFETCH(bool, border);

        CanvasQml c;
        const QRectF box(200, 200, 300, 200);
        QList<MvItemModel *> items;
        if (kind == QLatin1String("line")) {
            items << c.add(MvModuleItem::TypeLine, box);
        } else if (kind == QLatin1String("two")) {
            items << c.add(MvModuleItem::TypeRect, box)
                  << c.add(MvModuleItem::TypeRect, box.translated(400, 300));
        } else if (kind == QLatin1String("text")) {
            items << c.add(MvModuleItem::TypeText, box);
        } else if (kind.startsWith(QLatin1String("youtube")) || kind == QLatin1String("playing")) {
            items << c.add(MvModuleItem::TypeYoutube, box);
        } else {
            items << c.add(MvModuleItem::TypeRect, box);
        }
        MvItemModel *first = items.first();
        if (kind == QLatin1String("fixed"))
            first->setIsFixedAspectRatio(true);
        else if (kind == QLatin1String("clone"))
            first->setIsInfiniteClone(true);
        else if (kind == QLatin1String("locked"))
            first->setIsLocked(true);
        else if (kind == QLatin1String("readonly"))
            first->setIsReadOnly(true);
        else if (kind == QLatin1String("fixedsize"))
            first->setIsResizable(false);

        QVERIFY(c.select(items));
        QTRY_VERIFY(c.selection()->isVisible());
        if (kind == QLatin1String("playing")) {
            QQuickItem *view = c.canvas->findItemView(first);
            QVERIFY(view);
            // Handles shown before the video plays, so the change below is what hides them.
            QVERIFY(c.handle(QStringLiteral("cornerTopLeft"))->isVisible());
            view->setProperty("isPlayerShown", true);
        }
        if (kind == QLatin1String("editing")) {
            QVERIFY(c.border()->isVisible());
            c.openTextEditor(true);
        }

        QCOMPARE(sorted(c.shownHandles()), sorted(handles));
        QCOMPARE(c.border()->isVisible(), border);
        // Not busy: whatever is shown is fully opaque, in the plain selection colour.
        for (const QString &name : handles)
            QCOMPARE(c.handle(name)->opacity(), 1.0);
        QCOMPARE(colorOf(c.border(), "strokeColor"), kSelectionColor);

        if (kind == QLatin1String("editing")) {
            // Closing the editor brings everything back.
            c.openTextEditor(false);
            QCOMPARE(sorted(c.shownHandles()),
                     sorted(kCorners + kSides + QStringList{kRotate}));
            QVERIFY(c.border()->isVisible());
        }
    }

    // Handles sit on the frame: corners and edge middles one offset outside it, the rotate handle
    // below the bottom-right corner; for a single line the end handles sit on its two ends.
    void handlePlaces()
    {
        CanvasQml c;
        MvItemModel *rect = c.add(MvModuleItem::TypeRect, QRectF(200, 200, 300, 200));
        QVERIFY(c.select({rect}));
        MvSelectionView *s = c.selection();
        const double w = s->width();
        const double h = s->height();
        QVERIFY(w > 0 && h > 0);
        const double offset = c.cornerOffset();
        const double corner = c.style("selectionCornerSize");
        const double rotate = c.style("selectionRotateCornerSize");
        QVERIFY(corner > 0 && rotate > corner);
        const struct
        {
            const char *name;
            QPointF centre;
            int cursor;
        } expected[] = {
            {"cornerTopLeft", {-offset, -offset}, Qt::SizeFDiagCursor},
            {"cornerTop", {w / 2, -offset}, Qt::SizeVerCursor},
            {"cornerTopRight", {w + offset, -offset}, Qt::SizeBDiagCursor},
            {"cornerLeft", {-offset, h / 2}, Qt::SizeHorCursor},
            {"cornerRight", {w + offset, h / 2}, Qt::SizeHorCursor},
            {"cornerBottomLeft", {-offset, h + offset}, Qt::SizeBDiagCursor},
            {"cornerBottom", {w / 2, h + offset}, Qt::SizeVerCursor},
            {"cornerBottomRight", {w + offset, h + offset}, Qt::SizeFDiagCursor},
            {"cornerRotate", {w + corner + rotate / 2, h + corner + rotate / 2}, Qt::OpenHandCursor},
        };
        for (const auto &e : expected) {
            QQuickItem *item = c.handle(QString::fromLatin1(e.name));
            QVERIFY2(item, e.name);
            const QPointF centre(item->x() + item->width() / 2, item->y() + item->height() / 2);
            QVERIFY2(qFuzzyCompare(centre.x() + 1, e.centre.x() + 1)
                         && qFuzzyCompare(centre.y() + 1, e.centre.y() + 1),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(QLatin1String(e.name))
                                    .arg(centre.x()).arg(centre.y())));
            QCOMPARE(item->property("cursorShape").toInt(), e.cursor);
            // A running gesture shows the closed hand on every handle.
            item->setState(QStringLiteral("active"));
            QCOMPARE(item->property("cursorShape").toInt(), int(Qt::ClosedHandCursor));
            item->setState(QString());
            QCOMPARE(item->property("cursorShape").toInt(), e.cursor);
        }
        QCOMPARE(c.handle(QStringLiteral("cornerTopLeft"))->width(), corner);
        QCOMPARE(c.handle(kRotate)->width(), rotate);
        // The hit test finds the handles where they are drawn.
        QCOMPARE(s->findCorner(QPointF(w + offset, h + offset)), MvSelectionView::CornerBottomRight);
        QCOMPARE(s->findCorner(QPointF(w + corner + rotate / 2, h + corner + rotate / 2)),
                 MvSelectionView::CornerRotate);

        // A single line: the end handles move onto the line's ends and carry the move cursor.
        MvItemModel *line = c.add(MvModuleItem::TypeLine, QRectF(600, 300, 200, 100));
        QVERIFY(c.select({line}));
        QTRY_VERIFY(s->isSingleLine());
        QQuickItem *left = c.handle(QStringLiteral("cornerLeft"));
        QQuickItem *right = c.handle(QStringLiteral("cornerRight"));
        QCOMPARE(left->x() + left->width() / 2, 0.0);
        QCOMPARE(right->x() + right->width() / 2, s->width());
        QCOMPARE(left->property("cursorShape").toInt(), int(Qt::SizeAllCursor));
    }

    void busyLook_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("rectangle") << int(MvModuleItem::TypeRect);
        // A single line shows its border only while busy.
        QTest::newRow("single line") << int(MvModuleItem::TypeLine);
    }

    // While the coordinator acquires the items, the handles fade out and the border turns red,
    // dashed and running; the answer restores the plain look.
    void busyLook()
    {
        QFETCH(int, type);
        CanvasQml c;
        MvItemModel *item = c.add(MvModuleItem::Type(type), QRectF(200, 200, 300, 200));
        QVERIFY(c.select({item}));
        QTRY_VERIFY(c.selection()->isVisible());
        const QStringList shown = c.shownHandles();
        QVERIFY(!shown.isEmpty());
        QQuickItem *border = c.border();
        QCOMPARE(border->isVisible(), type != MvModuleItem::TypeLine);

        c.coordinator.setAnswer(RecordingCoordinator::Answer::Later);
        bool answered = false;
        c.coordinator.tryAcquireItems({item}, [&](bool) { answered = true; });
        QVERIFY(c.coordinator.isAcquiring());
        QVERIFY(c.selection()->property("isBusy").toBool());

        for (const QString &name : shown)
            QCOMPARE(c.handle(name)->opacity(), 0.0);
        QVERIFY(border->isVisible());
        QCOMPARE(colorOf(border, "strokeColor"), kRed);
        QCOMPARE(border->property("dashPattern").value<QList<qreal>>(), (QList<qreal>{2, 1}));
        // The dashes run: the offset takes several values between 0 and 3 within a few cycles.
        QSet<int> offsets;
        QElapsedTimer clock;
        clock.start();
        while (offsets.size() < 3 && clock.elapsed() < 3000) {
            QTest::qWait(20);
            const double offset = border->property("dashOffset").toDouble();
            QVERIFY2(offset >= 0 && offset <= 3, QByteArray::number(offset).constData());
            offsets.insert(qRound(offset * 10));
        }
        QVERIFY2(offsets.size() >= 3, "the busy border's dashes do not move");

        QCOMPARE(c.coordinator.answerPending(true), 1);
        QVERIFY(answered);
        QTRY_VERIFY(!c.selection()->property("isBusy").toBool());
        for (const QString &name : shown)
            QCOMPARE(c.handle(name)->opacity(), 1.0);
        QCOMPARE(colorOf(border, "strokeColor"), kSelectionColor);
        QVERIFY(border->property("dashPattern").value<QList<qreal>>().isEmpty());
        QCOMPARE(border->isVisible(), type != MvModuleItem::TypeLine);
        // Stopped: the offset stays where it is.
        const double stopped = border->property("dashOffset").toDouble();
        QTest::qWait(200);
        QCOMPARE(border->property("dashOffset").toDouble(), stopped);
    }

    void laserLook_data()
    {
        QTest::addColumn<bool>("presentation");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("usesPen");
        QTest::newRow("normal") << false << false << false;
        QTest::newRow("presentation") << true << false << true;
        QTest::newRow("presentation, floating") << true << true << false;
        QTest::newRow("floating") << false << true << false;
    }

    // In a presentation the laser draws with the current pen (trail at half opacity); otherwise,
    // and in the floating tool, with the style's pointer colours.
    void laserLook()
    {
        QFETCH(bool, presentation);
        QFETCH(bool, floating);
        QFETCH(bool, usesPen);

        CanvasQml c;
        const QColor pen(QStringLiteral("#00a0c6"));
        c.canvas->setLineColor(pen);
        c.canvas->setLineWidth(12);
        c.setApp("isPresentationMode", presentation);
        c.setApp("isFloating", floating);

        MvPathShape *laser = c.canvas->laserPointer();
        auto *head = laser->property("endItem").value<QQuickItem *>();
        QVERIFY(head);
        const double shadow = c.style("pointerShadowWidth");
        QVERIFY(shadow > 0);
        const QColor trail = colorOf(laser, "strokeColor");
        if (usesPen) {
            QCOMPARE(trail.rgb(), pen.rgb());
            QVERIFY(qAbs(trail.alphaF() - 0.5) < 0.01);
            QCOMPARE(laser->property("strokeWidth").toDouble(), 12.0);
            QCOMPARE(colorOf(head, "fillColor"), pen);
            const QColor ring = colorOf(head, "strokeColor");
            QCOMPARE(ring.rgb(), pen.rgb());
            QVERIFY(qAbs(ring.alphaF() - 0.49) < 0.01);
        } else {
            QCOMPARE(trail, QColor(QStringLiteral("#80e02020")));
            QCOMPARE(laser->property("strokeWidth").toDouble(), c.style("pointerTailWidth"));
            QCOMPARE(colorOf(head, "fillColor"), QColor(QStringLiteral("#ff0000")));
            QCOMPARE(colorOf(head, "strokeColor"), QColor(QStringLiteral("#7eff0000")));
        }
        const double trailWidth = laser->property("strokeWidth").toDouble();

        // The ring shows only while the trail is highlighted (a pointer at rest).
        QCOMPARE(head->property("strokeWidth").toDouble(), 0.0);
        QCOMPARE(head->width(), trailWidth);
        laser->setProperty("highlighted", true);
        QCOMPARE(head->property("strokeWidth").toDouble(), shadow);
        QCOMPARE(head->width(), trailWidth + shadow);
        QCOMPARE(head->height(), head->width());

        // The look follows the pen while presenting.
        c.canvas->setLineColor(QColor(QStringLiteral("#85d91e")));
        QCOMPARE(colorOf(laser, "strokeColor").rgb(),
                 usesPen ? QColor(QStringLiteral("#85d91e")).rgb() : trail.rgb());

        c.setApp("isPresentationMode", false);
        c.setApp("isFloating", false);
    }

    // On a real X server: a window with the canvas and two selected items shows the four corner
    // handles and the rotate handle at their places, and no side handles.
    void handlePixels()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (runs as tst_canvasqml_pixels)");
        CanvasQml c;
        c.window.setColor(Qt::white);
        MvItemModel *a = c.add(MvModuleItem::TypeRect, QRectF(300, 300, 400, 300));
        MvItemModel *b = c.add(MvModuleItem::TypeRect, QRectF(900, 500, 300, 200));
        c.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        QVERIFY(c.select({a, b}));
        QTRY_VERIFY(c.selection()->isVisible());

        MvSelectionView *s = c.selection();
        // The frame of both items in window pixels.
        const QRectF frame = s->mapRectToScene(QRectF(0, 0, s->width(), s->height()));
        const double offset = c.cornerOffset();
        const double corner = c.style("selectionCornerSize");
        const double rotate = c.style("selectionRotateCornerSize");
        QVERIFY(corner >= 12 && rotate >= 40);
        QTest::qWait(100);
        const QImage shot = c.window.grabWindow();
        QVERIFY(!shot.isNull());
        const double dpr = shot.devicePixelRatio();
        const auto pixel = [&](const QPointF &at) {
            return shot.pixelColor(QPoint(int(at.x() * dpr), int(at.y() * dpr)));
        };

        QStringList faults;
        const auto expect = [&](const char *what, const QPointF &at, const QColor &want, bool near) {
            const QColor seen = pixel(at);
            if (colourNear(seen, want, 24) != near)
                faults << QStringLiteral("%1 at %2,%3: %4").arg(QLatin1String(what))
                              .arg(at.x()).arg(at.y()).arg(seen.name());
        };
        const QPointF corners[] = {
            frame.topLeft() + QPointF(-offset, -offset),
            frame.topRight() + QPointF(offset, -offset),
            frame.bottomLeft() + QPointF(-offset, offset),
            frame.bottomRight() + QPointF(offset, offset),
        };
        const double quarter = corner / 4;
        for (const QPointF &at : corners) {
            expect("corner handle centre", at, kMainVisual, true);
            // Well inside the square (its corners are rounded), whatever lies below.
            expect("corner handle inside", at + QPointF(quarter, quarter), kMainVisual, true);
            expect("corner handle inside", at - QPointF(quarter, quarter), kMainVisual, true);
            // Past its edge the handle ends.
            expect("beyond the corner handle", at - QPointF(corner, corner) * 0.75, kMainVisual,
                   false);
        }
        // No side handles for two items.
        expect("no top handle", QPointF(frame.center().x(), frame.top() - offset - quarter),
               kMainVisual, false);
        expect("no left handle", QPointF(frame.left() - offset - quarter, frame.center().y()),
               kMainVisual, false);
        // The rotate handle: a white disc whose top-left is one corner size below and right of
        // the frame's bottom-right corner.
        const double r = rotate / 2;
        const QPointF rotateCentre = frame.bottomRight() + QPointF(corner + r, corner + r);
        expect("rotate disc", rotateCentre, Qt::white, true);
        expect("rotate disc rim", rotateCentre + QPointF(-0.8 * r, 0), Qt::white, true);
        // The icon, in its grey, lies inside the disc.
        bool iconSeen = false;
        const int reach = int(r * 0.6);
        for (int dx = -reach; dx <= reach && !iconSeen; ++dx) {
            for (int dy = -reach; dy <= reach && !iconSeen; ++dy)
                iconSeen = colourNear(pixel(rotateCentre + QPointF(dx, dy)), QColor(0x59, 0x59, 0x59), 40);
        }
        if (!iconSeen)
            faults << QStringLiteral("no rotate icon inside the disc");
        // The soft shadow darkens just below-right of the disc, never where the disc is not.
        const QColor shade = pixel(rotateCentre + QPointF(0.75 * r, 0.75 * r));
        const QColor clear = pixel(rotateCentre + QPointF(2 * r, 2 * r));
        if (!(shade.lightness() < clear.lightness() && shade.lightness() > clear.lightness() - 60))
            faults << QStringLiteral("no soft shadow below the rotate disc: %1 against %2")
                          .arg(shade.name(), clear.name());

        if (!faults.isEmpty()) {
            const QString dir = QDir::currentPath();
            shot.save(dir + QStringLiteral("/tst_canvasqml_handles_actual.png"));
            QFAIL(qPrintable(faults.join(QLatin1Char('\n'))
                             + QStringLiteral("\nsaved: %1/tst_canvasqml_handles_actual.png").arg(dir)));
        }
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestCanvasQml)

#include "tst_canvasqml.moc"
