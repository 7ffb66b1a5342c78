/*
 * Tests the page view, from the registry that creates it to what it shows: layer transforms,
 * pattern colour, item views and background image. The tests build a fresh PageViewFixture for a
 * row, set up its page, create a view and read back its layers and properties. refresh() brings
 * the item views in line with the page's items; a view it drops leaves the layer at once, but is
 * destroyed when deferred deletions are delivered. The temporary folders are shared by the whole
 * run, and the home folder is set before the first test.
 */
#include "PageViewFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>  // for mkfifo

// Statically linked QML plugins have to be imported by name; otherwise the linker may drop them,
// and the QML imports of these modules would fail at run time.
Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

// Infinite or NaN coordinates are the trace that a degenerate layer transform would leave in a
// mapped point.
bool isFinite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// The item names of the layer's item views, in child order ("b c a").
QString viewOrder(const QQuickItem *layer)
{
    QStringList names;
    const QList<QQuickItem *> children = layer->childItems();
    for (QQuickItem *child : children) {
        // Children that are no item views, such as the watermark below, have no model and are left
        // out.
        if (MvItemModel *item = MvItemModel::modelOfView(child))
            names << item->objectName();
    }
    return names.join(QLatin1Char(' '));
}

bool writeImage(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // The pixels of a new QImage are undefined until it is filled.
    image.fill(Qt::red);
    // save() does not create folders, so a subfolder such as media has to be made first; a failure
    // of either step gives false.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

} // namespace

class TestMvPageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registryMakesOnlyPageViews_data();
    void registryMakesOnlyPageViews();
    void layout_data();
    void layout();
    void emptySizesLayNothingOut_data();
    void emptySizesLayNothingOut();
    void patternColour_data();
    void patternColour();
    void refreshFollowsTheItems_data();
    void refreshFollowsTheItems();
    void droppedViewsGoAtTheNextTurn_data();
    void droppedViewsGoAtTheNextTurn();
    void findItemView_data();
    void findItemView();
    void backgroundImageSources_data();
    void backgroundImageSources();

private:
    QTemporaryDir m_home;     // the application's own folder
    QTemporaryDir m_data;     // the scene's data folder
    QTemporaryDir m_outside;  // anywhere else
};

void TestMvPageView::initTestCase()
{
    QVERIFY(m_home.isValid() && m_data.isValid() && m_outside.isValid());
    // Qt Test runs initTestCase() before the test functions, so the variable is in place when the
    // first fixture is built.
    qputenv("MIRVALE_HOME", m_home.path().toUtf8());
}

// The registry's page view prototype must make a page view: a QML type built on MVLPageView
// passes, any other item is refused as a type mismatch.
void TestMvPageView::registryMakesOnlyPageViews_data()
{
    QTest::addColumn<QByteArray>("prototype");
    QTest::addColumn<bool>("made");
    QTest::newRow("page view") << QByteArray("MVLPageView {}") << true;
    // Additional properties and children must not matter: what counts is the type that the
    // prototype is built on.
    QTest::newRow("page view with extras")
        << QByteArray("MVLPageView { property string marker: 'extra'; Item {} }") << true;
    QTest::newRow("plain item") << QByteArray("Item { property string marker: 'extra' }") << false;
    QTest::newRow("other view") << QByteArray("Rectangle {}") << false;
}

void TestMvPageView::registryMakesOnlyPageViews()
{
    QFETCH(QByteArray, prototype);
    QFETCH(bool, made);
    PageViewFixture f;
    QQmlComponent component(&f.engine);
    // The wrapping Component makes create() return a QQmlComponent, which the registry can
    // instantiate later, and not a finished page view.
    component.setData("import QtQuick\nimport Mirvale.Views\nComponent { " + prototype + " }",
                      QUrl(QStringLiteral("qrc:/pageviewtest/prototype.qml")));
    // Declared after the fixture, so the prototype is destroyed before the engine it was made
    // with.
    std::unique_ptr<QObject> holder(component.create());
    auto *prototypeComponent = qobject_cast<QQmlComponent *>(holder.get());
    QVERIFY2(prototypeComponent, qPrintable(component.errorString()));
    f.module->setPageView(prototypeComponent);

    if (!made) {
        // The expected warning has to be announced before the call that logs it; if it does not
        // come, the test fails.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[FAIL\\] unable to create object, type "
                                                "mismatch, expect MvPageView but got "));
    }
    // The map holds initial properties; the width is read back below to show that they were
    // applied.
    QPointer<QQuickItem> view = f.module->createPageView(&f.root, {{"width", 300.0}});
    QCOMPARE(!view.isNull(), made);
    if (!made) {
        // A refused object must not stay behind as a child of the root.
        QCOMPARE(f.root.childItems().size(), 0);
        return;
    }
    QVERIFY(qobject_cast<MvPageView *>(view));
    // In Qt Quick the visual parent and the QObject parent are separate: the first places the
    // view, the second owns and deletes it.
    QCOMPARE(view->parentItem(), &f.root);
    QCOMPARE(view->parent(), &f.root);
    QCOMPARE(view->width(), 300.0);
}

void TestMvPageView::layout_data()
{
    QTest::addColumn<QSizeF>("viewSize");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<double>("layerScale");
    QTest::addColumn<QPointF>("layerPosition");
    QTest::addColumn<QPointF>("pagePoint");
    QTest::addColumn<QPointF>("viewPoint");

    // In the rows below, the scale is the smaller of view width / visible width and view height /
    // visible height, and the space left over is split evenly between the two sides. The layer's
    // position is that margin minus the scale times the visible rectangle's corner.
    const QRectF whole(0, 0, 1920, 1080);
    QTest::newRow("whole page at half size") << QSizeF(960, 540) << whole << 0.5 << QPointF(0, 0)
                                             << QPointF(1920, 1080) << QPointF(960, 540);
    QTest::newRow("zoomed in twice") << QSizeF(960, 540) << QRectF(480, 270, 960, 540) << 1.0
                                     << QPointF(-480, -270) << QPointF(480, 270) << QPointF(0, 0);
    // The scale is 960 / 3840 = 0.25. The page's corner lies 960 page units inside the visible
    // rectangle, which makes 240 in the view.
    QTest::newRow("zoomed out twice") << QSizeF(960, 540) << QRectF(-960, -540, 3840, 2160)
                                      << 0.25 << QPointF(240, 135) << QPointF(0, 0)
                                      << QPointF(240, 135);
    QTest::newRow("panned") << QSizeF(1920, 1080) << QRectF(100, 50, 1920, 1080) << 1.0
                            << QPointF(-100, -50) << QPointF(100, 50) << QPointF(0, 0);
    // The height decides: 540 / 1080 = 0.5 is less than 1000 / 1920. At that scale the page is 960
    // wide, so 40 are left over, 20 on each side.
    QTest::newRow("wider view: bars left and right")
        << QSizeF(1000, 540) << whole << 0.5 << QPointF(20, 0) << QPointF(0, 0) << QPointF(20, 0);
    // Here the width decides: 640 - 540 = 100 are left over, 50 above and 50 below, and the page's
    // bottom edge comes to 50 + 540 = 590.
    QTest::newRow("taller view: bars above and below")
        << QSizeF(960, 640) << whole << 0.5 << QPointF(0, 50) << QPointF(1920, 1080)
        << QPointF(960, 590);
}

void TestMvPageView::layout()
{
    QFETCH(QSizeF, viewSize);
    QFETCH(QRectF, visible);
    QFETCH(double, layerScale);
    QFETCH(QPointF, layerPosition);
    QFETCH(QPointF, pagePoint);
    QFETCH(QPointF, viewPoint);

    PageViewFixture f;
    f.page->setVisibleRect(visible);
    MvPageView *view = f.createView(viewSize);
    QVERIFY(view);

    // Both layers need the same transform, or background and items would drift apart. Their size
    // stays that of the page; the scale alone fits them to the view.
    for (QQuickItem *layer : {view->contentLayer(), view->backgroundLayer()}) {
        QCOMPARE(layer->scale(), layerScale);
        QCOMPARE(layer->position(), layerPosition);
        QCOMPARE(layer->size(), QSizeF(1920, 1080));
    }
    // In the half-size row, (1920, 1080) reaches (960, 540) only if the layer scales about its top
    // left corner, which is not a QQuickItem's default.
    QCOMPARE(view->contentLayer()->mapToItem(view, pagePoint), viewPoint);

    // Panning later moves the layers with the page.
    f.page->setVisibleRect(visible.translated(10, 0));
    // Scale and bars are unchanged, so the point 10 further right on the page now lands where the
    // first one did.
    QCOMPARE(view->contentLayer()->mapToItem(view, pagePoint + QPointF(10, 0)), viewPoint);
}

void TestMvPageView::emptySizesLayNothingOut_data()
{
    QTest::addColumn<QSizeF>("viewSize");
    QTest::addColumn<QSizeF>("viewport");  // written after the page has its visible rectangle

    QTest::newRow("view of width 0") << QSizeF(0, 540) << QSizeF(1920, 1080);
    QTest::newRow("view of height 0") << QSizeF(960, 0) << QSizeF(1920, 1080);
    QTest::newRow("viewport of width 0") << QSizeF(960, 540) << QSizeF(0, 1080);
    QTest::newRow("empty viewport") << QSizeF(960, 540) << QSizeF(0, 0);
    // -1 by -1 is also what a default-constructed QSizeF holds.
    QTest::newRow("viewport not given yet") << QSizeF(960, 540) << QSizeF(-1, -1);
}

void TestMvPageView::emptySizesLayNothingOut()
{
    QFETCH(QSizeF, viewSize);
    QFETCH(QSizeF, viewport);

    PageViewFixture f;
    // Set before the view exists, so that the view already meets the empty size when it is
    // created.
    f.scene.setViewport(viewport);
    MvPageView *view = f.createView(viewSize);
    QVERIFY(view);
    // A pattern is switched on as well, so that the view has one while a size is still empty.
    f.page->setBackgroundStyle(MvPageModel::StyleGrid);

    // The layers keep their identity transform: no zero, infinite or NaN scale.
    for (QQuickItem *layer : {view->contentLayer(), view->backgroundLayer()}) {
        QCOMPARE(layer->scale(), 1.0);
        QCOMPARE(layer->position(), QPointF(0, 0));
    }
    // Mapping into the layer takes the inverse of its transform, which a scale of 0 does not have.
    QVERIFY(isFinite(view->contentLayer()->mapFromItem(view, QPointF(10, 10))));

    // Once both sizes are usable the page is laid out.
    f.scene.setViewport(QSizeF(1920, 1080));
    // Reset after the viewport has become usable, so that the page shows in full again; with the
    // view's size set last, 960 / 1920 gives 0.5.
    f.page->resetVisibleRect();
    view->setSize(QSizeF(960, 540));
    QCOMPARE(view->contentLayer()->scale(), 0.5);

    // And emptying one again keeps the last good transform.
    view->setSize(QSizeF(0, 0));
    QCOMPARE(view->contentLayer()->scale(), 0.5);
    QVERIFY(isFinite(view->contentLayer()->mapFromItem(view, QPointF(10, 10))));
}

void TestMvPageView::patternColour_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("pattern");

    // Named after the backgrounds they belong to: light is the darker grey, used on light
    // backgrounds. An alpha of 153 is 60 percent.
    const QColor light(151, 151, 151, 153);
    const QColor dark(239, 239, 239, 153);
    QTest::newRow("white") << QColor(Qt::white) << light;
    QTest::newRow("black") << QColor(Qt::black) << dark;
    // Brightness alone does not decide. This yellow has the HSV value 255 and a saturation of 255
    // - 180 = 75; the pink in the last row has the same value, but its saturation of 160 puts it
    // with the dark ones.
    QTest::newRow("pale yellow is light") << QColor(255, 255, 180) << light;
    // This row and the next enclose the limit for greys, which lies somewhere between 200 and 220.
    QTest::newRow("light grey, value 220") << QColor(220, 220, 220) << light;
    QTest::newRow("mid grey, value 200") << QColor(200, 200, 200) << dark;
    QTest::newRow("saturated red") << QColor(Qt::red) << dark;
    QTest::newRow("bright pink, saturation 160") << QColor(255, 95, 95) << dark;
}

void TestMvPageView::patternColour()
{
    QFETCH(QColor, background);
    QFETCH(QColor, pattern);

    PageViewFixture f;
    f.page->setBackgroundColor(background);
    MvPageView *view = f.createView(QSizeF(960, 540));
    QVERIFY(view);
    // Bound without a fade: the page's colour at once.
    QCOMPARE(view->backgroundColor(), background);
    QCOMPARE(view->patternColor(), pattern);
}

void TestMvPageView::refreshFollowsTheItems_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("order");

    // The page starts with a (z 2), b (z 0) and c (z 1), shown as "b c a".
    QTest::newRow("unchanged") << QString() << QStringLiteral("b c a");
    QTest::newRow("item removed") << QStringLiteral("remove b") << QStringLiteral("c a");
    // 0.5 lies between b at 0 and c at 1, so the new view has to go in between existing ones and
    // not at the end.
    QTest::newRow("item added") << QStringLiteral("add d 0.5") << QStringLiteral("b d c a");
    QTest::newRow("raised to the front") << QStringLiteral("z b 5") << QStringLiteral("c a b");
    QTest::newRow("lowered to the back") << QStringLiteral("z a -1") << QStringLiteral("a b c");
    // b and c are both at 0 now, and b comes first in the list.
    QTest::newRow("equal z keeps list order") << QStringLiteral("z c 0") << QStringLiteral("b c a");
    // c takes b's z of 0 and moves ahead of it, which makes the list a c b; a stays in front with
    // z 2.
    QTest::newRow("equal z follows a list move") << QStringLiteral("level c b")
                                                  << QStringLiteral("c b a");
    // The stray view is bound to no item, so refresh() has to take it out of the layer again.
    QTest::newRow("a view of nothing joins the layer") << QStringLiteral("stray")
                                                       << QStringLiteral("b c a");
    QTest::newRow("page unset") << QStringLiteral("unset") << QString();
}

void TestMvPageView::refreshFollowsTheItems()
{
    QFETCH(QString, edit);
    QFETCH(QString, order);

    PageViewFixture f;
    // Braced initializers are evaluated from left to right, so the page's list is a, b, c. The
    // rows with equal z rely on that order.
    QMap<QString, MvItemModel *> items{{"a", f.addItem("a", 2)}, {"b", f.addItem("b", 0)},
                                       {"c", f.addItem("c", 1)}};
    MvPageView *view = f.createView(QSizeF(960, 540));
    QVERIFY(view);
    auto *watermark = new QQuickItem(view->contentLayer());  // not an item view
    view->refresh();
    QCOMPARE(viewOrder(view->contentLayer()), QStringLiteral("b c a"));
    // The views of the first refresh(), kept to tell below whether the second one reused them.
    QMap<QString, QPointer<QQuickItem>> before;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QQuickItem *itemView = view->findItemView(it.value());
        QVERIFY(itemView);
        QCOMPARE(itemView->position(), it.value()->position());  // bound to its item
        before.insert(it.key(), itemView);
    }

    QObject holder;  // keeps removed items alive, as an undo step would
    const QStringList words = edit.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // For "remove" and "add" the map changes along with the page, since the checks below take it
    // as the list of items that should be shown.
    if (words.value(0) == QLatin1String("remove"))
        f.page->items()->takeOne(items.take(words[1]), &holder);
    else if (words.value(0) == QLatin1String("add"))
        items.insert(words[1], f.addItem(words[1], words[2].toDouble(), MvModuleItem::TypeOval));
    else if (words.value(0) == QLatin1String("z"))
        items[words[1]]->setZ(words[2].toDouble());
    else if (words.value(0) == QLatin1String("unset"))
        view->setModel(nullptr);
    else if (words.value(0) == QLatin1String("stray"))
        QVERIFY(f.module->createItemView(MvModuleItem::TypeRect, view->contentLayer()));
    else if (words.value(0) == QLatin1String("level")) {
        // Level with the other item, then before it in the list.
        MvItemModelList *list = f.page->items();
        items[words[1]]->setZ(items[words[2]]->z());
        // From index 2 to index 1: a b c becomes a c b.
        list->move(list->indexOf(items[words[1]]), list->indexOf(items[words[2]]));
    }
    view->refresh();

    QCOMPARE(viewOrder(view->contentLayer()), order);
    QCOMPARE(watermark->parentItem(), view->contentLayer());
    // One view per item and the watermark: nothing else stays in the layer.
    QCOMPARE(view->contentLayer()->childItems().size(), view->model() ? items.size() + 1 : 1);
    // Until this call the dropped views are still alive, and the check for null pointers below
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const bool kept = view->model() && items.contains(it.key());
        QCOMPARE(bool(it.value()), kept);  // a kept item keeps its view object
        if (kept)
            QCOMPARE(view->findItemView(items[it.key()]), it.value().data());
    }
    // After "unset" no view is found and nothing is compared; in the other rows the view must have
    // followed its item's z.
    for (MvItemModel *item : std::as_const(items)) {
        if (QQuickItem *itemView = view->findItemView(item))
            QCOMPARE(itemView->z(), item->z());
    }
}

void TestMvPageView::droppedViewsGoAtTheNextTurn_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("order");    // of the views after the steps
    QTest::addColumn<QString>("dropped");  // the items whose first view is gone after the turn

    // The page starts with a (z 2), b (z 0) and c (z 1), shown as "b c a".
    QTest::newRow("removed") << QStringList{"remove b", "refresh"} << "c a" << "b";
    // b returns before its first view has been destroyed: it gets a new view, and the old one
    // still goes.
    QTest::newRow("back in the same turn")
        << QStringList{"remove b", "refresh", "put back b", "refresh"} << "b c a" << "b";
    // The view of b is already waiting for its deletion when it is deleted directly, so the turn
    // meets an object that is gone.
    QTest::newRow("deleted elsewhere meanwhile")
        << QStringList{"remove b", "remove c", "refresh", "delete view b"} << "a" << "b c";
    QTest::newRow("every item")
        << QStringList{"remove a", "remove b", "remove c", "refresh"} << "" << "a b c";
}

void TestMvPageView::droppedViewsGoAtTheNextTurn()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, order);
    QFETCH(QString, dropped);

    PageViewFixture f;
    const QMap<QString, MvItemModel *> items{
        {"a", f.addItem("a", 2)}, {"b", f.addItem("b", 0)}, {"c", f.addItem("c", 1)}};
    MvPageView *view = f.createView(QSizeF(960, 540));
    QVERIFY(view);
    view->refresh();
    QMap<QString, QPointer<QQuickItem>> first;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        first.insert(it.key(), view->findItemView(it.value()));

    QObject holder;  // keeps removed items alive, as an undo step would
    QStringList deleted;
    // In "remove b" the item's name is the second word, in "put back b" and "delete view b" the
    // third; "refresh" ends up in the last branch.
    for (const QString &step : std::as_const(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("remove")) {
            f.page->items()->takeOne(items[words[1]], &holder);
        } else if (words[0] == QLatin1String("put")) {
            // takeOne() has given the item to holder. An item still owned by it would be deleted
            // with it at the end of the test, while the page is still there.
            items[words[2]]->setParent(nullptr);
            f.page->items()->append(items[words[2]]);
        } else if (words[0] == QLatin1String("delete")) {
            // The QPointer in first turns null by itself; the name is noted so that the check for
            // live views below leaves it out.
            delete first[words[2]].data();
            deleted << words[2];
        } else {
            view->refresh();
        }
    }
    QCOMPARE(viewOrder(view->contentLayer()), order);
    const QStringList goes = dropped.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Out of the layer at once, but alive until the event loop's turn: a view may be in its
    // own handler when its item leaves.
    for (const QString &name : goes) {
        if (!deleted.contains(name)) {
            QVERIFY2(first[name], qPrintable(name));
            // Without a visual parent the view is no longer shown, though the object still exists.
            QCOMPARE(first[name]->parentItem(), nullptr);
        }
    }

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The turn destroys views that had left the layer before, so the order shown must not change.
    QCOMPARE(viewOrder(view->contentLayer()), order);
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        // This looks at the first view alone: for b put back it is null, and yet b is shown by its
        // new view.
        QCOMPARE(first[it.key()].isNull(), goes.contains(it.key()));
        if (it.value()->page() == f.page) {  // shown by a live view in the layer
            QQuickItem *shown = view->findItemView(it.value());
            QVERIFY2(shown, qPrintable(it.key()));
            QCOMPARE(shown->parentItem(), view->contentLayer());
        }
    }
}

void TestMvPageView::findItemView_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<bool>("includingBackground");
    QTest::addColumn<bool>("found");

    QTest::newRow("content layer") << QStringLiteral("content") << false << true;
    // Set up like the next row; the flag alone makes the difference.
    QTest::newRow("background layer, not asked") << QStringLiteral("background") << false << false;
    QTest::newRow("background layer, asked") << QStringLiteral("background") << true << true;
    // An empty name matches neither layer in the test, so the view goes under the root item.
    QTest::newRow("in no layer") << QString() << true << false;
}

void TestMvPageView::findItemView()
{
    QFETCH(QString, layer);
    QFETCH(bool, includingBackground);
    QFETCH(bool, found);

    PageViewFixture f;
    MvItemModel *item = f.addItem(QStringLiteral("a"), 0);
    MvPageView *view = f.createView(QSizeF(960, 540));
    QVERIFY(view);
    QQuickItem *parent = layer == QLatin1String("content") ? view->contentLayer()
        : layer == QLatin1String("background")             ? view->backgroundLayer()
                                                           : &f.root;
    // Made and bound by hand, not by refresh(), which would put a view of the item into the
    // content layer and so upset the rows for other places.
    auto *itemView = f.module->createItemView(MvModuleItem::TypeRect, parent);
    QVERIFY(itemView);
    item->bindView(itemView);

    QCOMPARE(view->findItemView(item, includingBackground), found ? itemView : nullptr);
    QCOMPARE(view->findItemView(nullptr, includingBackground), nullptr);
    view->setModel(nullptr);
    // Without a model nothing is found, even for an item whose view was found just before.
    QCOMPARE(view->findItemView(item, includingBackground), nullptr);
}

void TestMvPageView::backgroundImageSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("loaded");  // empty when the image must not be read

    // The expected sizes differ from the 5 x 5 of first.png, which is shown beforehand, so a size
    // tells whether the image was replaced.
    const QSize image(3, 2);
    const QSize none;
    QTest::newRow("file in the data folder") << QStringLiteral("data:bg.png") << image;
    QTest::newRow("file in a subfolder") << QStringLiteral("data:media/bg.png") << image;
    QTest::newRow("file in the home folder") << QStringLiteral("home:bg.png") << image;
    QTest::newRow("resource") << QStringLiteral("qrc:/pageviewtest/data/pattern4x4.png")
                              << QSize(4, 4);
    // What counts is where a link leads: both links lie in the data folder, but the one that
    // points outside is refused.
    QTest::newRow("link inside to inside") << QStringLiteral("link-in:") << image;
    QTest::newRow("file elsewhere") << QStringLiteral("outside:bg.png") << none;
    QTest::newRow("dot-dot out of the data folder") << QStringLiteral("dotdot:") << none;
    QTest::newRow("link inside to outside") << QStringLiteral("link-out:") << none;
    QTest::newRow("folder") << QStringLiteral("data:media") << none;
    QTest::newRow("named pipe (would block a read)") << QStringLiteral("fifo:") << none;
    QTest::newRow("missing file") << QStringLiteral("data:missing.png") << none;
    QTest::newRow("system file") << QStringLiteral("file:///etc/hostname") << none;
    // Reading this device never comes to an end, so like the pipe it has to be turned down before
    // a read starts.
    QTest::newRow("device") << QStringLiteral("file:///dev/zero") << none;
    QTest::newRow("relative file URL") << QStringLiteral("file:bg.png") << none;
    QTest::newRow("file on another host") << QStringLiteral("file://server/share/bg.png") << none;
    QTest::newRow("web address") << QStringLiteral("http://example.org/bg.png") << none;
}

void TestMvPageView::backgroundImageSources()
{
    QFETCH(QString, source);
    QFETCH(QSize, loaded);

    const QString data = m_data.path();
    QVERIFY(writeImage(data + "/bg.png", QSize(3, 2)));
    QVERIFY(writeImage(data + "/media/bg.png", QSize(3, 2)));
    QVERIFY(writeImage(data + "/first.png", QSize(5, 5)));
    QVERIFY(writeImage(m_home.path() + "/bg.png", QSize(3, 2)));
    // A real image, so that a refusal is due to its place and not to a missing file.
    QVERIFY(writeImage(m_outside.path() + "/bg.png", QSize(3, 2)));
    // The rows share the folders, so from the second row on the links and the pipe exist already.
    // These calls then fail and leave the earlier ones in place, which serve just as well; the
    // results are therefore not checked.
    QFile::link(data + "/bg.png", data + "/in.png");
    QFile::link(m_outside.path() + "/bg.png", data + "/out.png");
    ::mkfifo(QFile::encodeName(data + "/pipe.png").constData(), 0600);

    // The source is split at its first colon. Kinds without a branch of their own, such as qrc,
    // file and http, are taken as a complete URL.
    const QString kind = source.section(QLatin1Char(':'), 0, 0);
    const QString name = source.section(QLatin1Char(':'), 1);
    // For "dotdot" the path climbs out of the data folder and down into the outside one. Both
    // temporary folders have the same parent, so it names a file that exists.
    QUrl url;
    if (kind == QLatin1String("data"))
        url = QUrl::fromLocalFile(data + "/" + name);
    else if (kind == QLatin1String("home"))
        url = QUrl::fromLocalFile(m_home.path() + "/" + name);
    else if (kind == QLatin1String("outside"))
        url = QUrl::fromLocalFile(m_outside.path() + "/" + name);
    else if (kind == QLatin1String("dotdot"))
        url = QUrl::fromLocalFile(data + "/../" + QDir(m_outside.path()).dirName() + "/bg.png");
    else if (kind == QLatin1String("link-in"))
        url = QUrl::fromLocalFile(data + "/in.png");
    else if (kind == QLatin1String("link-out"))
        url = QUrl::fromLocalFile(data + "/out.png");
    else if (kind == QLatin1String("fifo"))
        url = QUrl::fromLocalFile(data + "/pipe.png");
    else
        url = QUrl(source);

    PageViewFixture f;
    // Given before the first image is set, because it is what makes files in this folder
    // acceptable.
    f.scene.setDataFolder(QUrl::fromLocalFile(data));
    // An image is in place first, so the rows test a replacement and not just a first load.
    f.page->setBackgroundImage(QUrl::fromLocalFile(data + "/first.png"));
    MvPageView *view = f.createView(QSizeF(960, 540));
    QVERIFY(view);
    QCOMPARE(view->backgroundImage().size(), QSize(5, 5));

    // Both calls act on later messages, so they come before the URL is set. A refused source must
    // log a [SKIP] warning or the test fails; an accepted one must log no warning.
    if (loaded.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SKIP\\] ")));
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The view is read right after this call, so the change has to take effect without a turn of
    // the event loop.
    f.page->setBackgroundImage(url);
    // A refused source also drops the image shown before: it no longer belongs to the page.
    if (loaded.isEmpty())
        QVERIFY(view->backgroundImage().isNull());
    else
        QCOMPARE(view->backgroundImage().size(), loaded);

    // No URL: no image and nothing to report.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    f.page->setBackgroundImage(QUrl());
    QVERIFY(view->backgroundImage().isNull());
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvPageView)
#include "tst_mvpageview.moc"
