/*
 * Exercises the page model of a scene: how its visible rectangle yields scale and translation, how
 * its content and bounding rectangles follow the items, and how items are found, grouped and
 * cloned. Tests that need a scene build their own SceneFixture, whose page starts with a 1920 x
 * 1080 view at scale 1, so no test depends on what another left behind. Edits wrapped in the
 * fixture's inTransaction are taken back with f.stack.undo(). Content and bounding rectangles are
 * refreshed from the event loop, so those tests call processEvents() between a change and the
 * check. Pages built without a scene cover the paths where a view cannot be derived.
 */
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

#include <QQmlExtensionPlugin>

#include "KelboPolygon.h"
#include "ModelFixture.h"

// With static linking nothing else refers to the plugin class, and the linker could drop it; this
// macro creates the reference that keeps the QML module available.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

using ItemList = QList<MvItemModel *>;

// Rectangles compared to two decimals, as the view-state figures are given.
static bool near(const QRectF &a, const QRectF &b, double tolerance = 0.005)
{
    // Each field has its own tolerance check, so a shift in x cannot be offset by a change in
    // width. The comparisons are strict, and a NaN in any field makes the result false, so a
    // broken rectangle cannot pass as equal.
    return qAbs(a.x() - b.x()) < tolerance && qAbs(a.y() - b.y()) < tolerance
        && qAbs(a.width() - b.width()) < tolerance && qAbs(a.height() - b.height()) < tolerance;
}

static QByteArray text(const QRectF &r)
{
    // Builds the failure message. It is returned as a byte array because QVERIFY2 takes a plain
    // char pointer; the temporary lives until the end of the checking expression.
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toUtf8();
}

// A macro rather than a function, so that a failure is reported at the caller's line and returns
// from the test itself. The argument "actual" appears twice in the expansion and may be evaluated
// twice, so pass an expression without side effects.
#define COMPARE_RECT(actual, expected)                                                          \
    QVERIFY2(near(actual, expected), text(actual).constData())

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not run as a test
// but fills the table for the slot of the same name, which then runs once per row.
class TestMvPageModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joiningSceneResetsView();
    void visibleRectDerivesScaleAndTranslation_data();
    void visibleRectDerivesScaleAndTranslation();
    void visibleRectIgnoredWithoutScene();
    void viewEditsUndo();
    void effectiveMinScale();
    void scaleLimitsAreNotRecorded();
    void mapVisibleRect_data();
    void mapVisibleRect();
    void bestVisibleRect_data();
    void bestVisibleRect();
    void bestVisibleRectForTranslation();
    void fitToViewport_data();
    void fitToViewport();
    void fitToViewportWithoutSceneDoesNothing();
    void transformStack();
    void pageMaps_data();
    void pageMaps();

    void contentRectIsLazy();
    void boundingRectGrowsTo16By9();
    void settingBoundingRectCancelsPendingUpdate();
    void itemsEnteringAndLeaving();
    void itemTakenForQmlSurvivesCollectionUntilUndone_data();
    void itemTakenForQmlSurvivesCollectionUntilUndone();

    void findByPoint_data();
    void findByPoint();
    void findByPointFollowsRestacking();
    void findByRectAndPolygon();

    void createGroup_data();
    void createGroup();
    void createGroupNamesAndUndoes();
    void removeGroupWithShortZList();
    void groupQueries();

    void cloneCopiesValidItems();
};

// ---- view state -------------------------------------------------------------------------------

void TestMvPageModel::joiningSceneResetsView()
{
    SceneFixture f;
    // This item sits on the fixture's own page, far outside the first view. The page created below
    // must still start with a 1920 x 1080 bounding rectangle, so one page's items do not leak into
    // another's.
    MvItemModel *item = f.addItem(QRectF(3000, 0, 100, 100));
    Q_UNUSED(item)
    auto *page = new MvPageModel;
    page->setVisibleRect(QRectF(1, 1, 10, 10)); // no scene yet: ignored
    QVERIFY(page->visibleRect().isNull());
    QSignalSpy scene(page, &MvPageModel::sceneChanged);
    f.scene.pages()->append(page);
    QCOMPARE(scene.count(), 1);
    // The maximum is eight viewports wide and high, 15360 x 8640, centred on the first view: 960 -
    // 7680 = -6720 and 540 - 4320 = -3780.
    QCOMPARE(page->maxVisibleRect(), QRectF(-6720, -3780, 15360, 8640));
    QCOMPARE(page->visibleRect(), QRectF(0, 0, 1920, 1080));
    QCOMPARE(page->boundingRect(), QRectF(0, 0, 1920, 1080));
    // The maximum rectangle alone would allow 1920 / 15360 = 0.125, so here the page's own limit
    // of 0.2 is the one that counts.
    QCOMPARE(page->minScale(), 0.2);
    QCOMPARE(page->scale(), 1.0);
}

void TestMvPageModel::visibleRectDerivesScaleAndTranslation_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("translation");

    // Scale is viewport width over visible width: 1920 / 960 = 2.
    QTest::newRow("zoomed in at origin") << QRectF(0, 0, 960, 540) << true << 2.0 << QPointF(0, 0);
    // Translation is the negated top left corner in scene units: -480 * 2 = -960 and -270 * 2 =
    // -540.
    QTest::newRow("zoomed in, panned")
        << QRectF(480, 270, 960, 540) << true << 2.0 << QPointF(-960, -540);
    // A view starting left of the origin gives a positive translation: 1920 / 3840 = 0.5, and 100
    // * 0.5 = 50.
    QTest::newRow("zoomed out") << QRectF(-100, 0, 3840, 2160) << true << 0.5 << QPointF(50, 0);
    QTest::newRow("zero width ignored") << QRectF(0, 0, 0, 100) << false << 1.0 << QPointF(0, 0);
    QTest::newRow("negative height ignored")
        << QRectF(0, 0, 100, -5) << false << 1.0 << QPointF(0, 0);
    // NaN compares false with everything, so a plain "width <= 0" test would let it through; the
    // rejection has to cover values that are not finite as well.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN ignored") << QRectF(0, 0, nan, 100) << false << 1.0 << QPointF(0, 0);
    QTest::newRow("infinite ignored")
        << QRectF(0, std::numeric_limits<double>::infinity(), 10, 10) << false << 1.0
        << QPointF(0, 0);
}

void TestMvPageModel::visibleRectDerivesScaleAndTranslation()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, accepted);
    QFETCH(double, scale);
    QFETCH(QPointF, translation);

    SceneFixture f;
    QSignalSpy changed(f.page, &MvPageModel::visibleRectChanged);
    // The revision is only compared for being different, so the test does not depend on how far
    // one edit moves it.
    const quint32 revision = f.page->revision();
    f.page->setVisibleRect(rect);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(f.page->revision() != revision, accepted);
    // A rejected rectangle must leave the old view whole: no signal, no new revision, and the
    // scale and translation of the starting view.
    QCOMPARE(f.page->visibleRect(), accepted ? rect : QRectF(0, 0, 1920, 1080));
    QCOMPARE(f.page->scale(), scale);
    QCOMPARE(f.page->translation(), translation);
}

void TestMvPageModel::visibleRectIgnoredWithoutScene()
{
    // Without a scene there is no viewport to divide by, so neither the setter nor the reset may
    // give the page a view; both leave the rectangle null.
    MvPageModel page;
    page.setVisibleRect(QRectF(0, 0, 960, 540));
    QVERIFY(page.visibleRect().isNull());
    page.resetTransform();
    QVERIFY(page.visibleRect().isNull());
    // A scene whose viewport was never set cannot derive a scale either.
    MvSceneModel scene;
    // This page does have a scene, which separates the two conditions: belonging to a scene is not
    // enough, the scene needs a viewport size too. The scale stays at its default of 1 instead of
    // becoming 0.
    auto *loose = new MvPageModel;
    scene.pages()->append(loose);
    loose->setVisibleRect(QRectF(0, 0, 960, 540));
    QVERIFY(loose->visibleRect().isNull());
    QCOMPARE(loose->scale(), 1.0);
}

// Changes six properties in one transaction and expects a single undo to restore all of them,
// including the scale and translation that are derived from the visible rectangle.
void TestMvPageModel::viewEditsUndo()
{
    SceneFixture f;
    MvPageModel *page = f.page;
    // Taken before the edits, so that the undo is compared with what the page really had and not
    // with a fixed figure.
    const QRectF boundingBefore = page->boundingRect();
    f.inTransaction([&] {
        page->setBackgroundColor(Qt::red);
        page->setBackgroundStyle(MvPageModel::StyleGrid);
        page->setBackgroundImage(QUrl("qrc:/bg.png"));
        page->setVisibleRect(QRectF(480, 270, 960, 540));
        page->setMaxVisibleRect(QRectF(0, 0, 3840, 2160));
        page->setBoundingRect(QRectF(0, 0, 192, 108));
    });
    QCOMPARE(page->scale(), 2.0);
    // The spies are created after the edits, so they count the signals of the undo alone. Two
    // rectangles that influence the view are restored in that step, yet scale and translation may
    // each be announced once.
    QSignalSpy scale(page, &MvPageModel::scaleChanged);
    QSignalSpy translation(page, &MvPageModel::translationChanged);
    const quint32 revision = page->revision();
    f.stack.undo();
    QCOMPARE(page->backgroundColor(), QColor(Qt::transparent));
    QCOMPARE(page->backgroundStyle(), MvPageModel::StyleNone);
    QCOMPARE(page->backgroundImage(), QUrl());
    QCOMPARE(page->visibleRect(), QRectF(0, 0, 1920, 1080));
    QCOMPARE(page->scale(), 1.0);
    QCOMPARE(page->translation(), QPointF(0, 0));
    QCOMPARE(page->maxVisibleRect(), QRectF(-6720, -3780, 15360, 8640));
    QCOMPARE(page->boundingRect(), boundingBefore);
    QCOMPARE(scale.count(), 1);
    QCOMPARE(translation.count(), 1);
    // An undo is a change like any other to whoever watches the revision; if it kept the old
    // number, a cached picture of the page would be taken for current.
    QVERIFY(page->revision() != revision);
    f.stack.redo();
    QCOMPARE(page->visibleRect(), QRectF(480, 270, 960, 540));
    QCOMPARE(page->backgroundStyle(), MvPageModel::StyleGrid);
}

// The minimum scale that the page reports is the larger of the limit set on it and viewport width
// / maximum rectangle width, since zooming out further would show more than the maximum rectangle.
void TestMvPageModel::effectiveMinScale()
{
    SceneFixture f;
    MvPageModel *page = f.page;
    QSignalSpy minScale(page, &MvPageModel::minScaleChanged);
    page->setMinScale(0.1); // raised by the maximum rectangle: 1920 / 15360
    QCOMPARE(page->minScale(), 0.125);
    QCOMPARE(minScale.count(), 1);
    // The stored limit changes from 0.1 to 0.11, but both lie below 0.125, so the reported value
    // stays and the signal must not fire.
    page->setMinScale(0.11); // still 0.125: no signal
    QCOMPARE(minScale.count(), 1);
    // Shrinking the maximum rectangle raises the minimum without any call to setMinScale: 1920 /
    // 3840 = 0.5. The signal has to follow the effective value, not just the setter.
    page->setMaxVisibleRect(QRectF(0, 0, 3840, 2160));
    QCOMPARE(page->minScale(), 0.5);
    QCOMPARE(minScale.count(), 2);
    page->setMaxVisibleRect(QRectF(0, 0, 0, 2160)); // empty: ignored
    QCOMPARE(page->maxVisibleRect(), QRectF(0, 0, 3840, 2160));
    // With no scene there is no viewport to compare with the maximum rectangle, so the default
    // limit is reported as it is.
    MvPageModel loose;
    QCOMPARE(loose.minScale(), 0.2);
}

// Scale limits are settings of the view and not edits of the page: even when set inside a
// transaction they keep their new values after the undo.
void TestMvPageModel::scaleLimitsAreNotRecorded()
{
    SceneFixture f;
    QSignalSpy maxScale(f.page, &MvPageModel::maxScaleChanged);
    f.inTransaction([&] {
        f.page->setMaxScale(5);
        f.page->setMinScale(0.5);
    });
    f.stack.undo();
    QCOMPARE(f.page->maxScale(), 5.0);
    QCOMPARE(f.page->minScale(), 0.5);
    QCOMPARE(maxScale.count(), 1);
    // The sum is a different double from 5, but the difference is far below the relative tolerance
    // of about 1e-12 that qFuzzyCompare uses, so it counts as no change and sends no signal.
    f.page->setMaxScale(5 + 1e-14); // fuzzy-equal
    QCOMPARE(maxScale.count(), 1);
}

void TestMvPageModel::mapVisibleRect_data()
{
    QTest::addColumn<QSizeF>("viewport");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("expand");
    QTest::addColumn<QRectF>("expected");

    const QSizeF hd(1920, 1080);
    // Expanding keeps the height and widens about the centre: 100 * 16 / 9 = 177.778, and 50 -
    // 88.889 = -38.889. All of the input stays visible.
    QTest::newRow("square expanded") << hd << QRectF(0, 0, 100, 100) << true
                                     << QRectF(-38.889, 0, 177.778, 100);
    // Shrinking keeps the width and cuts the height about the centre: 100 * 9 / 16 = 56.25, and 50
    // - 28.125 = 21.875.
    QTest::newRow("square shrunk") << hd << QRectF(0, 0, 100, 100) << false
                                   << QRectF(0, 21.875, 100, 56.25);
    // For a rectangle wider than the viewport's aspect it is the height that grows: 400 * 9 / 16 =
    // 225, and 50 - 112.5 = -62.5.
    QTest::newRow("wide expanded") << hd << QRectF(0, 0, 400, 100) << true
                                   << QRectF(0, -62.5, 400, 225);
    QTest::newRow("same aspect unchanged") << hd << QRectF(5, 5, 192, 108) << true
                                           << QRectF(5, 5, 192, 108);
    // An empty rectangle or viewport has no usable aspect ratio; the input comes back untouched,
    // which avoids a division by zero.
    QTest::newRow("empty rect unchanged") << hd << QRectF(1, 2, 0, 10) << true
                                          << QRectF(1, 2, 0, 10);
    QTest::newRow("zero viewport height: input") << QSizeF(1920, 0) << QRectF(0, 0, 100, 100)
                                                 << true << QRectF(0, 0, 100, 100);
    QTest::newRow("negative viewport: input") << QSizeF(-1, -1) << QRectF(0, 0, 100, 100)
                                              << false << QRectF(0, 0, 100, 100);
}

void TestMvPageModel::mapVisibleRect()
{
    QFETCH(QSizeF, viewport);
    QFETCH(QRectF, rect);
    QFETCH(bool, expand);
    QFETCH(QRectF, expected);
    // A bare page is enough here, because the viewport is passed in and the result does not depend
    // on a scene.
    MvPageModel page;
    COMPARE_RECT(page.mapVisibleRect(viewport, rect, expand), expected);
}

void TestMvPageModel::bestVisibleRect_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QSizeF>("canvas");
    // One table serves two methods to keep the clamping rows side by side, which is why the column
    // has a second meaning for one of them.
    QTest::addColumn<QRectF>("rect"); // for "scale": x is the scale
    QTest::addColumn<QRectF>("expected");

    const QSizeF hd(1920, 1080);
    // The size comes from the clamped scale, 1920 / 3 = 640 by 1080 / 3 = 360, and the centre of
    // the current view is kept: 960 - 320 = 640 and 540 - 180 = 360.
    QTest::newRow("scale 10 clamped to maxScale 3")
        << "scale" << hd << QRectF(10, 0, 0, 0) << QRectF(640, 360, 640, 360);
    // 1920 / 0.2 = 9600 and 1080 / 0.2 = 5400, again about the centre (960, 540): 960 - 4800 =
    // -3840 and 540 - 2700 = -2160.
    QTest::newRow("scale 0.05 clamped to the minimum 0.2")
        << "scale" << hd << QRectF(0.05, 0, 0, 0) << QRectF(-3840, -2160, 9600, 5400);
    // Two limits act in turn. The minimum scale cuts the width to 9600; centred on 19200 that
    // would still lie beyond the maximum rectangle, whose right edge is -6720 + 15360 = 8640, so x
    // becomes 8640 - 9600 = -960. In the same way y becomes 4860 - 5400 = -540.
    QTest::newRow("38400 wide gives 9600 wide")
        << "rect" << hd << QRectF(0, 0, 38400, 21600) << QRectF(-960, -540, 9600, 5400);
    QTest::newRow("inside the limits unchanged")
        << "rect" << hd << QRectF(100, 100, 1920, 1080) << QRectF(100, 100, 1920, 1080);
    // The size is allowed, so the view is shifted and not scaled: the right edge stops at 8640,
    // and 8640 - 1920 = 6720.
    QTest::newRow("moved inside the maximum rectangle")
        << "rect" << hd << QRectF(9000, 0, 1920, 1080) << QRectF(6720, 0, 1920, 1080);
    QTest::newRow("empty rect takes the viewport size")
        << "rect" << hd << QRectF(10, 20, 0, 0) << QRectF(10, 20, 1920, 1080);
    // The square already fits the square canvas. The viewport's 16:9 then cuts the height to 1000
    // * 9 / 16 = 562.5 about the centre: 500 - 281.25 = 218.75.
    QTest::newRow("canvas aspect then viewport aspect")
        << "rect" << QSizeF(1000, 1000) << QRectF(0, 0, 1000, 1000)
        << QRectF(0, 218.75, 1000, 562.5);
    QTest::newRow("empty canvas: input")
        << "rect" << QSizeF(0, 0) << QRectF(1, 2, 3, 4) << QRectF(1, 2, 3, 4);
}

void TestMvPageModel::bestVisibleRect()
{
    QFETCH(QString, call);
    QFETCH(QSizeF, canvas);
    QFETCH(QRectF, rect);
    QFETCH(QRectF, expected);
    SceneFixture f;
    const QRectF result = call == "scale" ? f.page->bestVisibleRectForScale(canvas, rect.x())
                                          : f.page->bestVisibleRect(canvas, rect);
    COMPARE_RECT(result, expected);
    QVERIFY(result.width() <= f.page->maxVisibleRect().width());
    // The best... methods are queries: the caller gets a proposal and has to apply it with
    // setVisibleRect.
    QCOMPARE(f.page->visibleRect(), QRectF(0, 0, 1920, 1080)); // the page is not changed
}

void TestMvPageModel::bestVisibleRectForTranslation()
{
    SceneFixture f;
    f.page->setVisibleRect(QRectF(0, 0, 960, 540)); // scale 2
    // The translation is in scene units, so it is negated and divided by the current scale of 2,
    // giving (100, 50). The scale itself is kept: 1920 / 2 = 960 wide.
    COMPARE_RECT(f.page->bestVisibleRectForTranslation(QSizeF(1920, 1080), QPointF(-200, -100)),
                 QRectF(100, 50, 960, 540));
    // Without a scene there are no limits to apply, so the rectangle is returned as given, even at
    // this tiny size.
    MvPageModel loose;
    QCOMPARE(loose.bestVisibleRect(QSizeF(1920, 1080), QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
}

void TestMvPageModel::fitToViewport_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("content");
    QTest::addColumn<QRectF>("visible");

    const QRectF whole(0, 0, 1920, 1080);
    // Only the empty size matters; the position (500, 500) of the empty content must not move the
    // view.
    QTest::newRow("empty content resets") << whole << QRectF(500, 500, 0, 0) << whole;
    QTest::newRow("large content zooms out")
        << whole << QRectF(0, 0, 3840, 2160) << QRectF(0, 0, 3840, 2160);
    // Filling the viewport would take a scale of 10, but fitting stops at 1. The view keeps its
    // full size around the content's centre (196, 154): 196 - 960 = -764 and 154 - 540 = -386.
    QTest::newRow("small content is centred, never zoomed in")
        << whole << QRectF(100, 100, 192, 108) << QRectF(-764, -386, 1920, 1080);
    // The area is 960 wide and the content 1920, so the scale is 0.5 and the view 3840 x 2160. The
    // content's centre (960, 540) has to appear at the area's centre (1440, 540), which is (2880,
    // 1080) in page units: 960 - 2880 = -1920 and 540 - 1080 = -540.
    QTest::newRow("area on the right half")
        << QRectF(960, 0, 960, 1080) << QRectF(0, 0, 1920, 1080)
        << QRectF(-1920, -540, 3840, 2160);
}

void TestMvPageModel::fitToViewport()
{
    QFETCH(QRectF, area);
    QFETCH(QRectF, content);
    QFETCH(QRectF, visible);
    SceneFixture f;
    // Starts from a view that no row expects, so a call that did nothing would fail in every row,
    // the reset included.
    f.page->setVisibleRect(QRectF(10, 10, 960, 540));
    f.page->fitToViewport(QSizeF(1920, 1080), area, content);
    COMPARE_RECT(f.page->visibleRect(), visible);
}

void TestMvPageModel::fitToViewportWithoutSceneDoesNothing()
{
    MvPageModel page;
    auto *item = new MvItemModel;
    // The item has a real size, so the content is not empty and the missing scene is what stops
    // the first call. The second call passes empty content to cover the reset path as well.
    item->setSize(100, 100);
    page.items()->append(item);
    page.fitToViewport(QSizeF(1920, 1080));
    page.fitToViewport(QSizeF(1920, 1080), QRectF(0, 0, 10, 10), QRectF());
    QVERIFY(page.visibleRect().isNull());
    QCOMPARE(page.scale(), 1.0);
}

void TestMvPageModel::transformStack()
{
    SceneFixture f;
    QSignalSpy visible(f.page, &MvPageModel::visibleRectChanged);
    f.page->popTransform(); // empty: nothing
    QCOMPARE(visible.count(), 0);
    f.page->pushTransform();
    f.page->setVisibleRect(QRectF(0, 0, 960, 540));
    f.page->popTransform();
    QCOMPARE(f.page->visibleRect(), QRectF(0, 0, 1920, 1080));
    // One signal for the edit and one for the restored view; pushing sends none.
    QCOMPARE(visible.count(), 2);
    // The single saved view was used up by the first pop, so this one finds an empty stack and
    // must not restore it a second time.
    f.page->popTransform();
    QCOMPARE(visible.count(), 2);
}

void TestMvPageModel::pageMaps_data()
{
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QPointF>("onPage");
    QTest::addColumn<QPointF>("inScene");
    QTest::newRow("identity") << QRectF(0, 0, 1920, 1080) << QPointF(3, 4) << QPointF(3, 4);
    // Page to scene is (point - top left) * scale: (500 - 480) * 2 = 40 and (300 - 270) * 2 = 60.
    // The way back divides by the scale and adds the corner.
    QTest::newRow("zoomed and panned")
        << QRectF(480, 270, 960, 540) << QPointF(500, 300) << QPointF(40, 60);
    QTest::newRow("zoomed out") << QRectF(0, 0, 3840, 2160) << QPointF(100, 100)
                                << QPointF(50, 50);
}

void TestMvPageModel::pageMaps()
{
    QFETCH(QRectF, visible);
    QFETCH(QPointF, onPage);
    QFETCH(QPointF, inScene);
    SceneFixture f;
    f.page->setVisibleRect(visible);
    QCOMPARE(f.page->mapToScene(onPage), inScene);
    QCOMPARE(f.page->mapFromScene(inScene), onPage);
    // Mapping between pages goes through the scene. With an identity view on the other page its
    // coordinates equal scene coordinates, so the same expected point serves both checks.
    MvPageModel *other = f.scene.insertPage(); // identity view
    QCOMPARE(f.page->mapToPage(other, onPage), inScene);
    QCOMPARE(f.page->mapFromPage(other, inScene), onPage);
    // A null target stands for the scene itself, while the page as its own target must return the
    // point unchanged.
    QCOMPARE(f.page->mapToPage(nullptr, onPage), inScene);
    QCOMPARE(f.page->mapToPage(f.page, onPage), onPage);
}

// ---- content and bounding rectangles ----------------------------------------------------------

void TestMvPageModel::contentRectIsLazy()
{
    SceneFixture f;
    MvItemModel *a = f.addItem(QRectF(0, 0, 10, 10));
    f.addItem(QRectF(50, 50, 10, 10));
    // Runs the refresh that adding the items queued, so the spy below starts with nothing pending.
    QCoreApplication::processEvents();
    QCOMPARE(f.page->contentRect(), QRectF(0, 0, 60, 60));

    QSignalSpy content(f.page, &MvPageModel::contentRectChanged);
    // A hundred moves in one turn of the event loop must cost one computation and one signal, not
    // a hundred. The last position is (-100, -100), and the other item ends at 60, hence a side of
    // 160.
    for (int i = 1; i <= 100; ++i)
        a->setPosition(-i, -i);
    QCOMPARE(content.count(), 0); // nothing computed yet
    QCoreApplication::processEvents();
    QCOMPARE(content.count(), 1);
    QCOMPARE(f.page->contentRect(), QRectF(-100, -100, 160, 160));

    // Reading it inside the turn computes it at once; the task then finds nothing to do.
    a->setSize(20, 20);
    // The item now covers -100 to -80, still inside the old union, so the rectangle is recomputed
    // but equal and no signal is sent.
    QCOMPARE(f.page->contentRect(), QRectF(-100, -100, 160, 160));
    // This move extends the union to the left: from -200 to 60 is 260 wide. Reading the value
    // sends the second signal, and the pending task must not send it again.
    a->setPosition(-200, -100);
    QCOMPARE(f.page->contentRect(), QRectF(-200, -100, 260, 160));
    QCOMPARE(content.count(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(content.count(), 2);

    // A change after a refresh ran queues the next one: no burst leaves the page stale.
    a->setPosition(-300, -100);
    QCoreApplication::processEvents();
    QCOMPARE(content.count(), 3);
    QCOMPARE(f.page->contentRect(), QRectF(-300, -100, 360, 160));
}

void TestMvPageModel::boundingRectGrowsTo16By9()
{
    SceneFixture f;
    QCOMPARE(f.page->boundingRect(), QRectF(0, 0, 1920, 1080));
    MvItemModel *item = f.addItem(QRectF(3000, 0, 100, 100));
    QCoreApplication::processEvents();
    const QRectF grown = f.page->boundingRect();
    QVERIFY(grown.contains(QRectF(0, 0, 1920, 1080)));
    QVERIFY(grown.contains(item->boundingRect()));
    QVERIFY(qAbs(grown.width() / grown.height() - 16.0 / 9.0) < 1e-9);
    // The union of the start and the item is 3100 x 1080. Its height is extended to 3100 * 9 / 16
    // = 1743.75 about the centre: 540 - 871.875 = -331.875.
    COMPARE_RECT(grown, QRectF(0, -331.875, 3100, 1743.75));

    // Moving back in never shrinks it.
    item->setPosition(0, 0);
    QCoreApplication::processEvents();
    QCOMPARE(f.page->boundingRect(), grown);

    // The reset does.
    f.page->resetBoundingRect();
    QCOMPARE(f.page->boundingRect(), QRectF(0, 0, 1920, 1080));
}

void TestMvPageModel::settingBoundingRectCancelsPendingUpdate()
{
    SceneFixture f;
    // Adding the item queues an update that would enlarge the bounding rectangle. The explicit
    // value set next, in the same turn, has to win over it, or the caller's choice would be
    // overwritten a moment later.
    f.addItem(QRectF(5000, 5000, 100, 100));
    f.page->setBoundingRect(QRectF(0, 0, 192, 108));
    QCoreApplication::processEvents();
    QCOMPARE(f.page->boundingRect(), QRectF(0, 0, 192, 108));
}

// isEmptyChanged may fire just when the page goes between no items and one, while itemsChanged
// follows each item added; the two spies keep these apart.
void TestMvPageModel::itemsEnteringAndLeaving()
{
    SceneFixture f;
    QSignalSpy empty(f.page, &MvPageModel::isEmptyChanged);
    QSignalSpy items(f.page, &MvPageModel::itemsChanged);
    quint32 revision = f.page->revision();
    MvItemModel *a = f.addItem(QRectF(0, 0, 1, 1));
    QCOMPARE(empty.count(), 1);
    QVERIFY(!f.page->isEmpty());
    QVERIFY(f.page->revision() != revision);
    MvItemModel *b = f.addItem(QRectF(0, 0, 1, 1));
    QCOMPARE(empty.count(), 1);
    QCOMPARE(items.count(), 2);

    // An item's change is a change of its page.
    revision = f.page->revision();
    b->setIsLocked(true);
    QVERIFY(f.page->revision() != revision);

    QVERIFY(f.page->items()->removeOne(a));
    QCOMPARE(empty.count(), 1);
    revision = f.page->revision();
    // A failed QVERIFY in here returns from the lambda and not from the test, but the failure is
    // still recorded. The removal is in a transaction so that the undo below can bring the item
    // back.
    f.inTransaction([&] { QVERIFY(f.page->items()->removeOne(b)); });
    QCOMPARE(empty.count(), 2);
    QVERIFY(f.page->isEmpty());
    QVERIFY(f.page->revision() != revision);
    QCOMPARE(b->page(), nullptr);
    f.stack.undo();
    // Undoing the removal restores the item's link to its page as well as the list entry, and it
    // makes the page non-empty again, hence the third signal.
    QCOMPARE(b->page(), f.page);
    QCOMPARE(empty.count(), 3);
}

// ---- lookup -----------------------------------------------------------------------------------

// QML takes an item off the page without a parent inside a transaction. A collection before the
// undo must not free the item that the undo puts back. Once nothing can undo the take, the item
// belongs to the collector again: freed at once when script let go of it, else when it does.
void TestMvPageModel::itemTakenForQmlSurvivesCollectionUntilUndone_data()
{
    QTest::addColumn<bool>("scriptKeepsIt");
    QTest::newRow("script lets go") << false;
    QTest::newRow("script keeps it") << true;
}

void TestMvPageModel::itemTakenForQmlSurvivesCollectionUntilUndone()
{
    QFETCH(bool, scriptKeepsIt);
    SceneFixture f;
    // A QPointer turns null when the object is destroyed, so the test can ask whether the item
    // still exists without touching freed memory.
    QPointer<MvItemModel> taken = f.addItem(QRectF(0, 0, 10, 10), 0, "taken");
    f.addItem(QRectF(0, 0, 10, 10), 1, "stays");
    QQmlComponent editor(&f.registry.engine);
    // take() returns the item's name and not the item, so that no reference reaches the C++ side
    // and keeps the item alive. With keep set, the property "kept" holds the one script reference
    // on purpose.
    editor.setData("import QtQml\n"
                   "QtObject {\n"
                   "    property QtObject scene\n"
                   "    property QtObject page\n"
                   "    property var kept\n"
                   "    function take(keep) {\n"
                   "        var t = scene.createTransaction('Take')\n"
                   "        var item = page.items.takeAt(0, null)\n"
                   "        t.commit()\n"
                   "        if (keep)\n"
                   "            kept = item\n"
                   "        return item.objectName\n"
                   "    }\n"
                   "    function collect() { gc() }\n"
                   "}\n",
                   QUrl(QStringLiteral("qrc:/editor.qml")));
    std::unique_ptr<QObject> root(editor.createWithInitialProperties(
        {{"scene", QVariant::fromValue<QObject *>(&f.scene)},
         {"page", QVariant::fromValue<QObject *>(f.page)}}));
    QVERIFY2(root, qPrintable(editor.errorString()));
    auto collect = [&] {
        QMetaObject::invokeMethod(root.get(), "collect");
        // The collector can leave the deletion of a QObject to a deferred delete event, which is
        // not handled until an event loop runs. Sending these events here makes the outcome
        // visible at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    QVariant name;
    QMetaObject::invokeMethod(root.get(), "take", Q_RETURN_ARG(QVariant, name),
                              Q_ARG(QVariant, false));
    QCOMPARE(name.toString(), QStringLiteral("taken"));
    QCOMPARE(f.page->items()->count(), 1);
    collect();
    // Script has no reference left and the item has no place on the page, so what keeps it alive
    // is the undo step that may still need it.
    QVERIFY(taken);
    f.stack.undo();
    QCOMPARE(f.page->items()->count(), 2);
    QCOMPARE(f.page->items()->at(0), taken.data());
    // The undo also gives the item its parent back, so from here on it belongs to the page's list
    // and not to the collector.
    QCOMPARE(taken->parent(), f.page->items());

    // Taken again; now the command goes away.
    QMetaObject::invokeMethod(root.get(), "take", Q_RETURN_ARG(QVariant, name),
                              Q_ARG(QVariant, scriptKeepsIt));
    collect();
    QVERIFY(taken);
    // Clearing the stack destroys the step that held the item, so no undo can return it to the
    // page any more.
    f.stack.clear();
    collect();
    QCOMPARE(taken.isNull(), !scriptKeepsIt);
    if (scriptKeepsIt) {
        QCOMPARE(QJSEngine::objectOwnership(taken), QJSEngine::JavaScriptOwnership);
        // Dropping the last script reference is what finally lets the collector free the item.
        root->setProperty("kept", QVariant());
        collect();
        QVERIFY(taken.isNull());
    }
}

void TestMvPageModel::findByPoint_data()
{
    QTest::addColumn<QList<double>>("z");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("expected"); // index of the item found, -1 for none

    // Items 0 and 1 overlap on (50..100, 50..100); item 2 lies apart.
    QTest::newRow("front wins") << QList<double>{2, 1, 0} << QPointF(75, 75) << 0;
    QTest::newRow("front wins, later in list") << QList<double>{1, 2, 0} << QPointF(75, 75) << 1;
    QTest::newRow("level z: later in list wins")
        << QList<double>{1, 1, 1} << QPointF(75, 75) << 1;
    // Item 0 has the highest z but ends at 100, so it must not win at (120, 120): the hit test
    // comes before the stacking order.
    QTest::newRow("only one under the point")
        << QList<double>{5, 1, 0} << QPointF(120, 120) << 1;
    QTest::newRow("apart") << QList<double>{0, 0, 0} << QPointF(505, 5) << 2;
    QTest::newRow("nothing") << QList<double>{0, 0, 0} << QPointF(-5, -5) << -1;
}

void TestMvPageModel::findByPoint()
{
    QFETCH(QList<double>, z);
    QFETCH(QPointF, point);
    QFETCH(int, expected);
    SceneFixture f;
    const ItemList items{f.addItem(QRectF(0, 0, 100, 100), z[0]),
                         f.addItem(QRectF(50, 50, 100, 100), z[1]),
                         f.addItem(QRectF(500, 0, 10, 10), z[2])};
    QCOMPARE(f.page->findByPoint(point), expected < 0 ? nullptr : items.at(expected));
}

// Changes the stacking by z, by list order and by removal between lookups, so an order remembered
// from an earlier lookup and not refreshed would give the wrong item.
void TestMvPageModel::findByPointFollowsRestacking()
{
    SceneFixture f;
    MvItemModel *back = f.addItem(QRectF(0, 0, 100, 100), 0);
    MvItemModel *front = f.addItem(QRectF(0, 0, 100, 100), 1);
    QCOMPARE(f.page->findByPoint(QPointF(5, 5)), front);
    back->setZ(2);
    QCOMPARE(f.page->findByPoint(QPointF(5, 5)), back);
    front->setZ(2);
    QCOMPARE(f.page->findByPoint(QPointF(5, 5)), front); // level: later in the list
    // The z values are still level at 2; swapping the list positions alone must change which item
    // is in front.
    f.page->items()->move(1, 0);
    QCOMPARE(f.page->findByPoint(QPointF(5, 5)), back);
    f.page->items()->removeOne(back);
    QCOMPARE(f.page->findByPoint(QPointF(5, 5)), front);
    // Rotation is honoured through the item's own mapping.
    front->setSize(100, 20);
    front->setRotation(90);
    QCOMPARE(f.page->findByPoint(QPointF(50, -30)), front);
    QCOMPARE(f.page->findByPoint(QPointF(5, 5)), nullptr);
}

void TestMvPageModel::findByRectAndPolygon()
{
    SceneFixture f;
    MvItemModel *a = f.addItem(QRectF(0, 0, 100, 100), 5);
    MvItemModel *b = f.addItem(QRectF(200, 0, 100, 100), 1);
    MvItemModel *c = f.addItem(QRectF(400, 0, 100, 100), 3);
    // The z values 5, 1, 3 differ from the list order on purpose: results come in list order, not
    // by stacking. Touching is enough, as the strip covers just a part of each item.
    QCOMPARE(f.page->findByRect(QRectF(50, 50, 400, 10)), (ItemList{a, b, c}));
    QCOMPARE(f.page->findByRect(QRectF(150, 0, 10, 10)), ItemList{});
    // The lasso spans x 250 to 450, so it cuts through the second and third items without
    // enclosing either of them; both count as found.
    KelboPolygon lasso(
        QPolygonF({QPointF(250, -50), QPointF(450, -50), QPointF(450, 50), QPointF(250, 50)}));
    QCOMPARE(f.page->findByPolygon(&lasso), (ItemList{b, c}));
    QCOMPARE(f.page->findByPolygon(static_cast<KelboPolygon *>(nullptr)), ItemList{});
    KelboPolygon none;
    QCOMPARE(f.page->findByPolygon(&none), ItemList{});
}

// ---- groups -----------------------------------------------------------------------------------

void TestMvPageModel::createGroup_data()
{
    QTest::addColumn<QList<double>>("z");       // the page's items, in list order
    QTest::addColumn<QList<int>>("members");    // indexes, in the order given
    QTest::addColumn<QList<double>>("zAfter");  // every item's z afterwards

    // Members move up to just below the topmost one, which keeps its z. The nearest outsider below
    // it is at 3, so the one member to move goes midway between 3 and 5, at 4, and no outsider is
    // left between members.
    QTest::newRow("one item between")
        << QList<double>{1, 3, 5} << QList<int>{0, 2} << QList<double>{4, 3, 5};
    QTest::newRow("already contiguous keeps z")
        << QList<double>{1, 2, 3} << QList<int>{0, 1} << QList<double>{1, 2, 3};
    // The top is 9 and the nearest outsider below it is 7. Two members share that gap in thirds: 7
    // + 2/3 and 7 + 4/3. They keep their own stacking order whatever order they were given in.
    QTest::newRow("three members, two outsiders")
        << QList<double>{1, 3, 5, 7, 9} << QList<int>{4, 0, 2}
        << QList<double>{7 + 2.0 / 3, 3, 7 + 4.0 / 3, 7, 9};
    // The outsiders at 0 and 8 lie below and above the members, not between them, so nothing
    // moves.
    QTest::newRow("members in the middle")
        << QList<double>{0, 4, 2, 8} << QList<int>{1, 2} << QList<double>{0, 4, 2, 8};
    // Members 1 and 2 have the outsider at 3 between them and the top at 4, so they share the gap
    // from 3 to 4.
    QTest::newRow("gap below the top only")
        << QList<double>{1, 2, 3, 4} << QList<int>{0, 1, 3}
        << QList<double>{3 + 1.0 / 3, 3 + 2.0 / 3, 3, 4};
    // Level members listed against the page order: the topmost member is the page's lowest
    // item, with nothing below it; the group is contiguous already.
    QTest::newRow("topmost member is the lowest item")
        << QList<double>{0, 0, 6} << QList<int>{1, 0} << QList<double>{0, 0, 6};
}

void TestMvPageModel::createGroup()
{
    QFETCH(QList<double>, z);
    QFETCH(QList<int>, members);
    QFETCH(QList<double>, zAfter);
    SceneFixture f;
    ItemList items;
    for (double v : z)
        items.append(f.addItem(QRectF(0, 0, 10, 10), v));
    ItemList given;
    for (int i : members)
        given.append(items.at(i));
    ItemList restacked;
    QCOMPARE(f.page->createGroup(given, "g", &restacked), QStringLiteral("g"));
    for (int i = 0; i < items.size(); ++i) {
        QVERIFY2(qAbs(items.at(i)->z() - zAfter.at(i)) < 1e-9,
                 qPrintable(QStringLiteral("item %1: z %2").arg(i).arg(items.at(i)->z())));
        QCOMPARE(items.at(i)->groupName() == "g", members.contains(i));
        // The out list must name exactly the items whose z changed. One is added to both sides
        // because qFuzzyCompare is relative and does not work against 0, which occurs in the rows.
        QCOMPARE(restacked.contains(items.at(i)), !qFuzzyCompare(z.at(i) + 1, zAfter.at(i) + 1));
    }
}

void TestMvPageModel::createGroupNamesAndUndoes()
{
    SceneFixture f;
    MvItemModel *a = f.addItem(QRectF(0, 0, 10, 10), 1);
    MvItemModel *other = f.addItem(QRectF(0, 0, 10, 10), 3);
    MvItemModel *b = f.addItem(QRectF(0, 0, 10, 10), 5);
    QString name;
    // Naming the group and moving its members form one undo step, so a single undo clears the
    // names and restores the z values together.
    f.inTransaction([&] { name = f.page->createGroup({a, b}); });
    QVERIFY(!name.isEmpty());
    QCOMPARE(f.page->group(name), (ItemList{a, b}));
    QCOMPARE(a->z(), 4.0);
    f.stack.undo();
    QCOMPARE(a->z(), 1.0);
    QVERIFY(a->groupName().isEmpty());
    QVERIFY(b->groupName().isEmpty());
    QCOMPARE(other->z(), 3.0);
    // Each call without a name makes a new one.
    QVERIFY(f.page->createGroup({a}) != f.page->createGroup({b}));
}

void TestMvPageModel::removeGroupWithShortZList()
{
    SceneFixture f;
    MvItemModel *a = f.addItem(QRectF(0, 0, 10, 10), 1);
    MvItemModel *b = f.addItem(QRectF(0, 0, 10, 10), 2);
    MvItemModel *c = f.addItem(QRectF(0, 0, 10, 10), 3);
    f.page->createGroup({a, b, c}, "g");
    // The z list is matched to the items by position. Items beyond its end keep the z they have,
    // but still leave the group.
    f.page->removeGroup({a, b, c}, {10});
    QCOMPARE(a->z(), 10.0);
    QCOMPARE(b->z(), 2.0);
    QCOMPARE(c->z(), 3.0);
    QVERIFY(f.page->group("g").isEmpty());
    // An empty name selects the items that are in no group.
    QCOMPARE(f.page->group(""), (ItemList{a, b, c}));
    f.page->createGroup({a, b}, "h");
    // The reverse case: three values for two items, where the surplus 9 is ignored.
    f.page->removeGroup({a, b}, {7, 8, 9});
    QCOMPARE(b->z(), 8.0);
}

void TestMvPageModel::groupQueries()
{
    SceneFixture f;
    MvItemModel *a = f.addItem(QRectF(0, 0, 10, 10), 0, "a");
    MvItemModel *b = f.addItem(QRectF(0, 0, 10, 10), 0, "b");
    MvItemModel *c = f.addItem(QRectF(0, 0, 10, 10), 0, "c");
    MvItemModel *d = f.addItem(QRectF(0, 0, 10, 10), 0, "d");
    a->setGroupName("y");
    c->setGroupName("y");
    d->setGroupName("x");
    const auto groups = f.page->groupsByName();
    // The ungrouped item "b" adds no entry under an empty name, and the keys come out sorted
    // although "y" was assigned first.
    QCOMPARE(groups.keys(), (QStringList{"x", "y"}));
    QCOMPARE(groups.value("y"), (ItemList{a, c}));
    QCOMPARE(f.page->expandToGroups({a}), (QSet<MvItemModel *>{a, c}));
    // An empty group name must not be treated as a shared group, or one ungrouped item would pull
    // in all the others.
    QCOMPARE(f.page->expandToGroups({b}), (QSet<MvItemModel *>{b}));
    QCOMPARE(f.page->expandToGroups({b, d}), (QSet<MvItemModel *>{b, d}));
    QCOMPARE(f.page->findByName("c"), c);
    QCOMPARE(f.page->findByName("none"), nullptr);
}

// ---- copies -----------------------------------------------------------------------------------

void TestMvPageModel::cloneCopiesValidItems()
{
    SceneFixture f;
    MvPageModel *page = f.page;
    page->setBackgroundColor(Qt::blue);
    page->setBackgroundStyle(MvPageModel::StyleSpot);
    page->setMaxScale(4);
    page->setMinScale(0.3);
    MvItemModel *kept = f.addItem(QRectF(1, 1, 5, 5), 0, "kept");
    MvItemModel *invalid = f.addItem(QRectF(2, 2, 5, 5), 0, "invalid");
    // An item whose content is not valid is left out of the copy.
    invalid->setIsContentValid(false);
    MvItemModel *failing = f.addItem(QRectF(3, 3, 5, 5), 0, "failing");
    failing->setType(MvModuleItem::TypeImage);
    MvItemModel *last = f.addItem(QRectF(4, 4, 5, 5), 0, "last");
    // Takes the image type out of the module after the item was given that type, so that the copy
    // of "failing" cannot be created. The item after it must be copied all the same: one failure
    // skips one item and does not end the clone.
    f.module.items()->remove(MvModuleItem::TypeImage);

    QList<MvPageModel::ItemPair> pairs;
    std::unique_ptr<MvPageModel> copy(page->clone(nullptr, &pairs));
    QVERIFY(copy);
    QCOMPARE(copy->scene(), nullptr);
    QCOMPARE(copy->backgroundColor(), QColor(Qt::blue));
    QCOMPARE(copy->backgroundStyle(), MvPageModel::StyleSpot);
    QCOMPARE(copy->maxScale(), 4.0);
    QCOMPARE(copy->minScale(), 0.3);
    QCOMPARE(copy->maxVisibleRect(), page->maxVisibleRect());
    QCOMPARE(copy->boundingRect(), page->boundingRect());
    QVERIFY(copy->visibleRect().isNull()); // needs a scene
    QCOMPARE(copy->items()->count(), 2);
    // Each pair holds the original first and its copy second, in page order, so the caller can
    // match them even though skipped items shift the positions in the copy.
    QCOMPARE(pairs.size(), 2);
    QCOMPARE(pairs.at(0).first, kept);
    QCOMPARE(pairs.at(1).first, last);
    QCOMPARE(pairs.at(1).second->boundingRect(), last->boundingRect());
    QCOMPARE(copy->items()->at(1), pairs.at(1).second);

    MvPageModel loose;
    // A page that belongs to no scene cannot be cloned when none is passed in either; the result
    // is null, which callers have to check.
    QCOMPARE(loose.clone(nullptr), nullptr);
}

#include "MvTestFamily.h"
// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included after the
// definition, as done on the last line; without it the meta-object that lists the test slots would
// be missing and linking would fail.
MV_TEST_MAIN(TestMvPageModel)
#include "tst_mvpagemodel.moc"
