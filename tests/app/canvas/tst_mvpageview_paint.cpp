/*
 * Renders a page view in a real window and checks what its background painter produced, partly by
 * reading the scene graph nodes and partly by sampling pixels of the grabbed frame. Most tests
 * prepare the fixture's page, let show() build a ProbePageView and render a first frame, then turn
 * the probe's node tree into a list of draws whose names, counts and bounds they compare. Tests
 * about later changes alter the view or page and call render() again before they look. The last
 * test uses a view made by the module instead and judges it by pixels alone.
 */
#include "PageViewFixture.h"

#include "MvCalligraphyShape.h"
#include "MvPathShape.h"
#include "NanoMaterial.h"

#include <QImage>
#include <QMap>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

// The QML modules are imported as static plugins; this reference keeps the linker from dropping
// them.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// A page view that counts its full paints and keeps the node it handed to the scene graph.
class ProbePageView : public MvPageView
{
public:
    using MvPageView::MvPageView;
    // Atomic because Qt Quick may paint on a render thread while the test reads the count on the
    // GUI thread.
    std::atomic<int> fullPaints{0};
    // Not owned: whatever the last updatePaintNode() returned, so it is null once the view paints
    // nothing.
    QSGNode *root = nullptr;

protected:
    QSGNode *paintBackground(QSGNode *oldNode) override
    {
        ++fullPaints;
        return MvPageView::paintBackground(oldNode);
    }
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override
    {
        root = MvPageView::updatePaintNode(oldNode, data);
        return root;
    }
};

// One draw of the painter: its material and the bounds of its vertices (all nodes sharing it).
struct Draw
{
    QString name;
    // Pointers into the live scene graph, good only until a later paint replaces the nodes. They
    // are also used as identities, to tell whether a paint kept its nodes.
    NanoMaterial *material = nullptr;
    QSGGeometryNode *node = nullptr;
    QRectF bounds;
};

// Lists the draws in paint order, reading only the direct children of root. Each child must be a
// geometry node with a NanoMaterial, since the casts are unchecked. A null root gives an empty
// list.
QList<Draw> draws(QSGNode *root)
{
    QList<Draw> out;
    for (QSGNode *child = root ? root->firstChild() : nullptr; child; child = child->nextSibling()) {
        auto *node = static_cast<QSGGeometryNode *>(child);
        auto *material = static_cast<NanoMaterial *>(node->material());
        const auto *v = static_cast<const float *>(node->geometry()->vertexData());
        QRectF bounds;
        // Vertices are four floats each, with x and y first. The tiny size matters: QRectF's union
        // ignores a rectangle of zero width and height, so bare points would never widen the
        // bounds.
        for (int i = 0; i < node->geometry()->vertexCount(); ++i)
            bounds |= QRectF(v[4 * i], v[4 * i + 1], 1e-9, 1e-9);
        // Neighbouring nodes with the same material belong to one path and are merged, so the list
        // counts paths rather than nodes. The entry keeps the first of those nodes.
        if (out.isEmpty() || out.last().material != material)
            out.append({material->name(), material, node, bounds});
        else
            out.last().bounds |= bounds;
    }
    return out;
}

// Loses the paint order; a test that cares about order must look at the list itself.
QMap<QString, int> countByName(const QList<Draw> &list)
{
    QMap<QString, int> counts;
    for (const Draw &draw : list)
        ++counts[draw.name];
    return counts;
}

// Compares each colour channel on its own and ignores alpha; the tolerance leaves room for
// blending and rounding.
bool near(const QColor &c, const QColor &want, int tolerance = 12)
{
    return qAbs(c.red() - want.red()) <= tolerance && qAbs(c.green() - want.green()) <= tolerance
        && qAbs(c.blue() - want.blue()) <= tolerance;
}

// The visible rectangle of layer scale k in a view as large as the viewport, about its centre.
QRectF centredVisible(double k)
{
    // For k = 0.2 this is 9600 x 5400 with its top-left at (-3840, -2160), so the rectangle can
    // reach far outside the 1920 x 1080 page.
    const QSizeF size(1920 / k, 1080 / k);
    return QRectF(QPointF(960 - size.width() / 2, 540 - size.height() / 2), size);
}

// Qt Test runs init() and cleanup() around every data row, so each row starts with a new page,
// window and view. A slot ending in _data supplies the rows for the slot of the same name.
class TestMvPageViewPaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void styleNodes_data();
    void styleNodes();
    void gridSpacing_data();
    void gridSpacing();
    void colourChangeRestyles_data();
    void colourChangeRestyles();
    void oversizeImageFitsTheViewport();
    void emptyViewDropsItsNode();
    void pageLeavingItsSceneKeepsOnlyItsColour();
    void pageWithBackgroundItemAndStrokes();

private:
    // Shows the probe at `size` over the fixture's page and renders one frame.
    void show(const QSizeF &size);
    QImage render()
    {
        // Without update() the scene graph would see an unchanged item and skip updatePaintNode().
        // grabWindow() then renders before it returns, so root and fullPaints are current
        // afterwards.
        m_view->update();
        return m_window->grabWindow();
    }

    std::unique_ptr<PageViewFixture> m_fixture;
    std::unique_ptr<QQuickWindow> m_window;
    ProbePageView *m_view = nullptr;
};

} // namespace

void TestMvPageViewPaint::init()
{
    m_fixture = std::make_unique<PageViewFixture>();
    m_window = std::make_unique<QQuickWindow>();
    m_window->setColor(Qt::black);
    // Some views are larger than this window. Their tests read nodes, which cover the whole view;
    // tests that sample pixels keep the view at 480 x 270.
    m_window->resize(480, 270);
}

void TestMvPageViewPaint::cleanup()
{
    // The view goes first: it is a child of the window's content item, so destroying the window
    // earlier would delete it and leave m_view dangling. It also still points at the fixture's
    // page. In a test that never calls show() the pointer is null and the delete does nothing.
    delete m_view;
    m_view = nullptr;
    m_window.reset();
    m_fixture.reset();
}

// Whatever the first paint should show must be set on the page before this call, because the first
// frame is rendered here.
void TestMvPageViewPaint::show(const QSizeF &size)
{
    m_view = new ProbePageView(m_window->contentItem());
    m_view->setSize(size);
    m_view->setModel(m_fixture->page);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    render();
}

void TestMvPageViewPaint::styleNodes_data()
{
    QTest::addColumn<MvPageModel::BackgroundStyle>("style");
    QTest::addColumn<int>("lines");  // "bgStyleColor" paths
    QTest::addColumn<int>("spots");  // "bgStyleSpot" paths

    // View 960 x 540 over the whole page: layer scale 0.5, base length 40, grid step 20.
    QTest::newRow("none") << MvPageModel::StyleNone << 0 << 0;
    // Lines are counted over the 1920 x 1080 page: 1920 / 20 = 96 and 1080 / 20 = 54, together
    // 150.
    QTest::newRow("grid: 96 vertical and 54 horizontal") << MvPageModel::StyleGrid << 150 << 0;
    QTest::newRow("horizontal lines") << MvPageModel::StyleHLine << 54 << 0;
    QTest::newRow("vertical lines") << MvPageModel::StyleVLine << 96 << 0;
    QTest::newRow("dots in one path") << MvPageModel::StyleSpot << 0 << 1;
    QTest::newRow("triangles: 56 rows and one path of slants") << MvPageModel::StyleTriangle << 57
                                                               << 0;
    // Uses the base length itself as its step: 1080 / 40 = 27.
    QTest::newRow("wide ruled: every 40") << MvPageModel::StyleWideRuled << 27 << 0;
}

void TestMvPageViewPaint::styleNodes()
{
    QFETCH(MvPageModel::BackgroundStyle, style);
    QFETCH(int, lines);
    QFETCH(int, spots);

    m_fixture->page->setBackgroundStyle(style);
    show(QSizeF(960, 540));
    // value() returns 0 for a name that was not drawn, so absent layers can be compared like the
    // others.
    const QMap<QString, int> counts = countByName(draws(m_view->root));
    QCOMPARE(counts.value(QStringLiteral("bgColor_fill")), 1);
    QCOMPARE(counts.value(QStringLiteral("bgStyleColor_stroke")), lines);
    QCOMPARE(counts.value(QStringLiteral("bgStyleSpot_fill")), spots);
    QCOMPARE(counts.value(QStringLiteral("bgImage_fill")), 0);
    // The page colour has to be drawn first, or it would cover the pattern. The counts above
    // cannot show that.
    QCOMPARE(draws(m_view->root).first().name, QStringLiteral("bgColor_fill"));
}

void TestMvPageViewPaint::gridSpacing_data()
{
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("step");  // page units between lines
    QTest::addColumn<int>("vertical");

    // View width 1920, so the base length is 80 page units.
    QTest::newRow("k 0.2") << 0.2 << 80.0 << 120;
    QTest::newRow("k 0.4") << 0.4 << 40.0 << 120;
    QTest::newRow("k 0.8") << 0.8 << 20.0 << 120;
    QTest::newRow("k 1.5") << 1.5 << 16.0 << 80;
}

void TestMvPageViewPaint::gridSpacing()
{
    QFETCH(double, k);
    QFETCH(double, step);
    QFETCH(int, vertical);

    m_fixture->page->setBackgroundStyle(MvPageModel::StyleVLine);
    m_fixture->page->setVisibleRect(centredVisible(k));
    show(QSizeF(1920, 1080));
    // The layer scale follows from view width over visible width, here 1920 / (1920 / k). The
    // conversions below rely on it being k.
    QCOMPARE(m_view->backgroundLayer()->scale(), k);

    // Skips the page colour, which is the first draw; the rest are the lines from left to right.
    const QList<Draw> lines = draws(m_view->root).mid(1);
    QCOMPARE(lines.size(), vertical);
    const QRectF visible = m_fixture->page->visibleRect();
    QList<float> majors, minors;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Bounds are in view pixels. At k 0.8 the visible left is -240, so a line centred at pixel
        // 16 lies at 16 / 0.8 - 240 = -220, which is -11 steps of 20.
        const double x = lines[i].bounds.center().x() / k + visible.left();  // page units
        QVERIFY2(qAbs(x - std::round(x / step) * step) < 0.01,
                 qPrintable(QStringLiteral("line %1 at %2").arg(i).arg(x)));
        if (i > 0) {
            const double previous = lines[i - 1].bounds.center().x() / k + visible.left();
            // Being on a multiple of the step would still allow gaps or doubled lines; the
            // distance to the previous line rules both out.
            QVERIFY(qAbs(x - previous - step) < 0.01);
        }
        // Lines on multiples of 80 are the major ones: drawn stronger than the others.
        const bool major = qAbs(x - std::round(x / 80) * 80) < 0.01;
        (major ? majors : minors) << lines[i].material->uniforms().innerColor[3];
    }
    // With a step of 80 every line is a major one and minors stays empty, and min_element or
    // max_element on an empty list must not be dereferenced. With a step of 16 every fifth line is
    // major.
    if (!majors.isEmpty() && !minors.isEmpty())
        QVERIFY(*std::min_element(majors.cbegin(), majors.cend())
                > *std::max_element(minors.cbegin(), minors.cend()));
}

void TestMvPageViewPaint::colourChangeRestyles_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<bool>("fade");  // through the page (200 ms fade) or written directly
    QTest::addColumn<int>("fullPaints");

    const QColor white(Qt::white), ivory(250, 250, 235), black(Qt::black), navy(0, 0, 96);
    // A full paint is expected only when the colour crosses between light and dark, with navy
    // counting as dark. Within one side the existing nodes are kept.
    QTest::newRow("light to light") << white << ivory << false << 0;
    QTest::newRow("dark to dark") << black << navy << false << 0;
    QTest::newRow("light to dark") << white << black << false << 1;
    QTest::newRow("dark to light") << navy << white << false << 1;
    QTest::newRow("fade light to light") << white << ivory << true << 0;
    QTest::newRow("fade light to dark: one flip") << white << black << true << 1;
}

void TestMvPageViewPaint::colourChangeRestyles()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(bool, fade);
    QFETCH(int, fullPaints);

    m_fixture->page->setBackgroundColor(from);
    m_fixture->page->setBackgroundStyle(MvPageModel::StyleGrid);
    show(QSizeF(480, 270));
    // Read before the extra render() below, so that frame, in which nothing has changed, must not
    // cause a full paint either.
    const int paints = m_view->fullPaints;
    const QList<Draw> before = draws(m_view->root);
    QVERIFY(near(render().pixelColor(5, 5), from));

    if (fade) {
        m_fixture->page->setBackgroundColor(to);
        QVERIFY(m_view->backgroundColor() != to);  // fading, not jumping
        // Runs the event loop until the fade arrives. The fade passes through many colours, yet
        // may cross from light to dark only once.
        QTRY_COMPARE(m_view->backgroundColor(), to);
    } else {
        // Set on the view, not the page, so no fade comes between.
        m_view->setBackgroundColor(to);
    }
    const QImage image = render();
    QVERIFY2(near(image.pixelColor(5, 5), to), qPrintable(image.pixelColor(5, 5).name()));
    QCOMPARE(m_view->fullPaints - paints, fullPaints);
    if (fullPaints == 0) {
        // Re-styled in place: the very nodes and geometries of the first paint.
        const QList<Draw> after = draws(m_view->root);
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            // The node is compared first because `before` holds pointers from the first paint:
            // only when they match is it known that the old node still exists and can be read.
            QCOMPARE(after[i].node, before[i].node);
            QCOMPARE(after[i].node->geometry(), before[i].node->geometry());
        }
    }
}

void TestMvPageViewPaint::oversizeImageFitsTheViewport()
{
    // Deletes the folder and the image in it when it goes out of scope, so it has to live through
    // the rendering.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QImage wide(3000, 500, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    QVERIFY(wide.save(data.filePath(QStringLiteral("wide.png"))));
    m_fixture->scene.setDataFolder(QUrl::fromLocalFile(data.path()));
    m_fixture->page->setBackgroundImage(QUrl::fromLocalFile(data.filePath("wide.png")));
    show(QSizeF(1920, 1080));

    const QList<Draw> list = draws(m_view->root);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1].name, QStringLiteral("bgImage_fill"));
    // As wide as the viewport, its own height, centred (antialiasing adds half a pixel around).
    const QRectF drawn = list[1].bounds;
    // The width is cut from 3000 to 1920 while the height stays 500, so the top is (1080 - 500) /
    // 2 = 290 and the bottom 790.
    QVERIFY2(qAbs(drawn.left() - 0) <= 1 && qAbs(drawn.right() - 1920) <= 1
                 && qAbs(drawn.top() - 290) <= 1 && qAbs(drawn.bottom() - 790) <= 1,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(drawn.left()).arg(drawn.top())
                            .arg(drawn.right()).arg(drawn.bottom())));
}

void TestMvPageViewPaint::emptyViewDropsItsNode()
{
    m_fixture->page->setBackgroundStyle(MvPageModel::StyleGrid);
    show(QSizeF(480, 270));
    QVERIFY(m_view->root);
    m_view->setWidth(0);
    render();
    // The earlier root was not null, so a null here shows that updatePaintNode() ran again and
    // returned no node.
    QVERIFY(!m_view->root);
}

void TestMvPageViewPaint::pageLeavingItsSceneKeepsOnlyItsColour()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QImage small(20, 20, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    QVERIFY(small.save(data.filePath(QStringLiteral("bg.png"))));
    m_fixture->scene.setDataFolder(QUrl::fromLocalFile(data.path()));
    m_fixture->page->setBackgroundImage(QUrl::fromLocalFile(data.filePath("bg.png")));
    m_fixture->page->setBackgroundStyle(MvPageModel::StyleGrid);
    show(QSizeF(480, 270));
    QVERIFY(countByName(draws(m_view->root)).value(QStringLiteral("bgImage_fill")) == 1);

    // Deleting the page takes it out of the scene while the view still shows it.
    QObject holder;
    QVERIFY(m_fixture->scene.pages()->takeOne(m_fixture->page, &holder));
    m_view->setBackgroundStyle(MvPageModel::StyleSpot);  // forces a full paint
    render();
    const QMap<QString, int> counts = countByName(draws(m_view->root));
    QCOMPARE(counts.value(QStringLiteral("bgColor_fill")), 1);
    // One name in all: the image is gone, and the spot pattern is not drawn although that style
    // was just set.
    QCOMPARE(counts.size(), 1);
}

void TestMvPageViewPaint::pageWithBackgroundItemAndStrokes()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QImage small(200, 200, QImage::Format_ARGB32);
    small.fill(QColor(0, 0, 255));
    QVERIFY(small.save(data.filePath(QStringLiteral("bg.png"))));
    m_fixture->scene.setDataFolder(QUrl::fromLocalFile(data.path()));
    m_fixture->page->setBackgroundColor(QColor(255, 255, 0));
    m_fixture->page->setBackgroundImage(QUrl::fromLocalFile(data.filePath("bg.png")));
    m_fixture->page->setBackgroundStyle(MvPageModel::StyleWideRuled);
    m_fixture->page->setVisibleRect(QRectF(480, 270, 960, 540));
    // On the view this lands at ((500 - 480) * 0.5, (300 - 270) * 0.5) = (10, 15), and its 160
    // units become 80 pixels.
    m_fixture->addItem(QStringLiteral("box"), 1, MvModuleItem::TypeRect, QRectF(500, 300, 160, 160));

    // Made by the registry, as the canvas makes it. Layer scale 0.5, page (480, 270) at the
    // view's top-left.
    auto *view = qobject_cast<MvPageView *>(m_fixture->module->createPageView(m_window->contentItem()));
    QVERIFY(view);
    view->setSize(QSizeF(480, 270));
    view->setModel(m_fixture->page);
    view->refresh();

    // A pen stroke and a calligraphy stroke over the same page, drawn by the stroke shapes.
    auto *stroke = new MvPathShape(view);
    stroke->setStrokeColor(Qt::green);
    stroke->setStrokeWidth(6);
    // The view sits at the window's origin, so these points are also pixel positions in the
    // grabbed image. Both strokes lie clear of the item and the background image, which lets each
    // sample below test one thing.
    stroke->addPolygonFrom(view, {{300, 250}, {380, 250}});
    auto *brush = new MvCalligraphyShape(view);
    brush->setStrokeColor(Qt::magenta);
    brush->setAutoSimplifyPath(false);
    brush->addPolygonFrom(view, {{150, 40}, {170, 40}}, {8, 8});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QImage image = m_window->grabWindow();

    // The item at view (10, 15)-(90, 95); the image (200 x 200 centred in the viewport) at
    // (190, 85)-(290, 185); ruled lines every 10 pixels at y = 5, 15, ...; page colour between.
    QVERIFY2(near(image.pixelColor(50, 55), Qt::red), qPrintable(image.pixelColor(50, 55).name()));
    QVERIFY2(near(image.pixelColor(240, 130), Qt::blue),
             qPrintable(image.pixelColor(240, 130).name()));
    QVERIFY2(near(image.pixelColor(400, 230), QColor(255, 255, 0)),
             qPrintable(image.pixelColor(400, 230).name()));
    QVERIFY2(near(image.pixelColor(340, 250), Qt::green), qPrintable(image.pixelColor(340, 250).name()));
    QVERIFY2(near(image.pixelColor(160, 40), Qt::magenta), qPrintable(image.pixelColor(160, 40).name()));
    // The page colour has no blue, so any blue in this column comes from the ruled line at y =
    // 225. The strongest of several rows is taken because antialiasing may spread a thin line over
    // more than one.
    int strongest = 0;
    for (int y = 222; y <= 228; ++y)
        strongest = std::max(strongest, image.pixelColor(400, y).blue());
    QVERIFY2(strongest > 10, qPrintable(QString::number(strongest)));
}

#include "MvTestFamily.h"
// The moc output is included below because the Q_OBJECT class is declared in this .cpp, in an
// unnamed namespace that no other translation unit can reach.
MV_TEST_MAIN(TestMvPageViewPaint)
#include "tst_mvpageview_paint.moc"
