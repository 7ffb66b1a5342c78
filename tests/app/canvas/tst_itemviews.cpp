// The item views as the program's registry (MirvaleModule.qml) makes them, with their badges:
// every view follows its model and writes its own state back, and the views that load
// pictures, talk to the cloud, open links or resize their items behave safely with documents
// and peers they cannot trust.

#include "TestAppContext.h"
#include "CanvasFixture.h"
#include "MvCanvasView.h"
#include "KelboContext.h"
#include "KelboPolygon.h"
#include "MvContext.h"
#include "MvItemModel.h"
#include "MvModule.h"
#include "MvPageModel.h"
#include "MvPolylineModel.h"
#include "MvSceneModel.h"
#include "XCommand.h"
#include "XEnvironment.h"
#include "XCommandStack.h"

#include <QDesktopServices>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Two values of each mirrored property, different from the defaults and from each other.
QVariant sample(const QString &name, int which)
{
    // A static inside the function is filled on the first call. That matters for the fonts, since
    // QFont needs the application object, which doesn't exist yet when globals are initialised.
    static const QHash<QString, std::pair<QVariant, QVariant>> samples = {
        {"lineColor", {QColor(200, 10, 30, 128), QColor(10, 200, 30)}},
        {"fillColor", {QColor(255, 255, 0, 100), QColor(0, 0, 255)}},
        {"textColor", {QColor(20, 30, 40), QColor(200, 100, 50)}},
        {"backgroundColor", {QColor(250, 240, 200), QColor(10, 20, 30, 90)}},
        {"highlightColor", {QColor(255, 255, 0), QColor(0, 255, 255)}},
        {"lineWidth", {3.0, 7.0}},
        {"cornerRadius", {4.0, 9.0}},
        {"lineCap", {32, 16}},
        {"lineJoin", {128, 64}},
        {"dashPattern", {QVariant::fromValue(QList<qreal>{4, 2, 1, 2}), QVariant::fromValue(QList<qreal>{2, 1})}},
        {"startTip", {1, 3}},
        {"endTip", {2, 1}},
        {"startPoint", {QPointF(10, 20), QPointF(15, 25)}},
        {"endPoint", {QPointF(110, 80), QPointF(140, 20)}},
        {"rowNodes", {QVariant::fromValue(QList<qreal>{50, 100}), QVariant::fromValue(QList<qreal>{40, 100})}},
        {"columnNodes", {QVariant::fromValue(QList<qreal>{80, 160}), QVariant::fromValue(QList<qreal>{60, 160})}},
        {"contentTexts", {QStringList{"a", "b", "c", "d"}, QStringList{"w", "x", "y", "z"}}},
        {"font", {QFont("DejaVu Sans", 20), QFont("DejaVu Serif", 30)}},
        {"text", {QStringLiteral("first text"), QStringLiteral("second text")}},
        {"alignment", {4, 2}},
        {"isEditable", {false, true}},
        {"isAreaStyle", {false, true}},
        {"isRichText", {true, false}},
        {"memoStyle", {QStringLiteral("pink"), QStringLiteral("lilac")}},
        {"url", {QUrl("file:///tmp/first.png"), QUrl("file:///tmp/second.jpg")}},
        {"postureMode", {1, 0}},
        {"flipMode", {1, 3}},
        {"title", {QStringLiteral("A title"), QStringLiteral("Another title")}},
        {"description", {QStringLiteral("A description"), QStringLiteral("Another one")}},
        {"linkUrl", {QUrl("https://example.org/a"), QUrl("https://example.org/b")}},
    };
    // The lookup goes by the model's name for a property. An unknown name gives an invalid
    // variant, which sameValue would treat as an empty list, so a newly mirrored property needs an
    // entry in the table above.
    const auto it = samples.constFind(name);
    return it == samples.cend() ? QVariant() : (which ? it->second : it->first);
}

// The numbers of a list property, whatever sequence type holds them.
QList<qreal> reals(const QVariant &value)
{
    QList<qreal> out;
    // A value that isn't a sequence gives an empty list, which compares unequal to the non-empty
    // samples.
    if (!value.canConvert<QSequentialIterable>())
        return out;
    const QSequentialIterable list = value.value<QSequentialIterable>();
    for (const QVariant &entry : list)
        out << entry.toDouble();
    return out;
}

// Compares a property read back with the value it should hold, in the value's own terms.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    // The expected value's type decides how to compare, since a view may hold the same value in
    // another type, such as a real where the model has an integer.
    switch (expected.typeId()) {
    case QMetaType::QColor:
        return actual.value<QColor>() == expected.value<QColor>();
    // Only family and point size are compared. Two QFont objects can differ in details that
    // neither side has set on purpose.
    case QMetaType::QFont:
        return actual.value<QFont>().family() == expected.value<QFont>().family()
            && actual.value<QFont>().pointSizeF() == expected.value<QFont>().pointSizeF();
    case QMetaType::QString:
    case QMetaType::QUrl:
        return actual.toString() == expected.toString();
    case QMetaType::QStringList:
        return actual.toStringList() == expected.toStringList();
    case QMetaType::QPointF:
        return actual.toPointF() == expected.toPointF();
    case QMetaType::Bool:
        return actual.toBool() == expected.toBool();
    case QMetaType::Int:
    case QMetaType::Double:
        return actual.toDouble() == expected.toDouble();
    default:
        return reals(actual) == reals(expected);
    }
}

// A cloud that answers on demand: `answers` lists, per call, the local file handed back (an
// empty string fails the call); with no answers left every call fails.
const char *const kTestCloud = R"QML(
import QtQuick
QtObject {
    property var answers: []
    property var asked: []
    property var metaInfo: null
    property var downloads: []
    property bool downloadSucceeds: false
    property url downloadSource
    function getCloudFile(url, callback) {
        asked.push(String(url))
        const answer = answers.length ? answers.shift() : ""
        Qt.callLater(() => callback(answer))
    }
    function getMetaInfo(url, callback) {
        Qt.callLater(() => callback(metaInfo !== null, metaInfo))
    }
    function downloadFile(url, target, callback) {
        downloads.push(String(url))
        const ok = downloadSucceeds
        Qt.callLater(() => callback(ok))
    }
}
)QML";

// Records the links handed to the system browser.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices finds this slot by name at run time, so its name and its QUrl parameter
    // have to match the "open" given to setUrlHandler.
    void open(const QUrl &url) { opened << url; }
};

// The canvas with the program's own registry, so that the editors find the real views.
const char *const kProgramRegistry = "import Mirvale\nMirvaleModule {}";

}  // namespace

// One engine, registry, scene and page serve the whole run. Models are appended to that page and
// stay there, so tests compare item and command counts with a value read earlier, not with a fixed
// number. Members are destroyed in reverse order of declaration: the scene and the registry's
// module go before the stack and the engine they use.
class TestItemViews : public QObject
{
    Q_OBJECT

private:
    QQmlEngine m_engine;
    XCommandStack m_stack;
    std::unique_ptr<MvModule> m_module;
    std::unique_ptr<MvSceneModel> m_scene;
    MvPageModel *m_page = nullptr;
    // The common parent item for views that need no window. Tests that send mouse presses use a
    // window of their own instead.
    QQuickItem m_root;
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    // Where recordCell writes while a table test presses cells.
    QStringList *m_cells = nullptr;

    // The properties are handed over at creation, so a view bound later finds them in place. The
    // model joins the shared page, and a type the registry can't make gives null.
    MvItemModel *makeModel(MvModuleItem::Type type, const QVariantMap &props = {})
    {
        MvItemModel *model = m_module->createItemModel(type, nullptr, props);
        if (model)
            m_page->items()->append(model);
        return model;
    }

    // Makes the view and binds it in one go; the caller takes it over, usually in a unique_ptr.
    // Tests that have to set something on the view before it reads its model, such as the test
    // cloud, do the two steps themselves.
    QQuickItem *makeView(MvModuleItem::Type type, MvItemModel *model)
    {
        QQuickItem *view = m_module->createItemView(type, &m_root);
        if (view)
            model->bindView(view);
        return view;
    }

    // Lays the interface out for a 1920 x 1080 screen, as the root window does.
    static void setStyleScreen(QQmlEngine &engine)
    {
        QQmlComponent component(&engine);
        // The object is needed just for its creation: create() runs onCompleted before it returns,
        // and the size is written to the MVLStyle singleton, which stays in the engine. The handle
        // property is a binding, so the check below reads the value after the change.
        component.setData("import QtQuick\nimport Mirvale\nQtObject { property real handle: MVLStyle.selectionCornerSize;"
                          " Component.onCompleted: MVLStyle.screenGeometry = Qt.rect(0, 0, 1920, 1080) }", QUrl());
        std::unique_ptr<QObject> setter(component.create());
        QVERIFY2(setter, qPrintable(component.errorString()));
        QCOMPARE(setter->property("handle").toReal(), 16.0);
    }

    QObject *makeCloud()
    {
        QQmlComponent component(&m_engine);
        component.setData(kTestCloud, QUrl());
        QObject *cloud = component.create();
        // The cloud answers through Qt.callLater, after the asking call has returned. Making it a
        // child of the test object keeps it alive for answers that come late, and frees it at the
        // end.
        if (cloud)
            cloud->setParent(this);
        return cloud;
    }

    QUrl writePng(const QString &name, QSize size = QSize(64, 48))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        // The format is given explicitly, so the contents are a PNG whatever the file name says.
        image.save(path, "PNG");
        return QUrl::fromLocalFile(path);
    }

    QUrl writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        // An empty URL signals that the file couldn't be opened. Otherwise the file is flushed and
        // closed as the object goes out of scope on return.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    // The first child of `view` whose QML type name starts with `typeName`.
    static QQuickItem *childOfType(QQuickItem *view, const char *typeName)
    {
        // QML types get generated class names with a suffix after the type's name, so the start of
        // the name is compared. Only direct children are looked at.
        for (QQuickItem *child : view->childItems()) {
            if (QByteArray(child->metaObject()->className()).startsWith(typeName))
                return child;
        }
        return nullptr;
    }

    // A 400 x 300 window whose content is a stand-in canvas counting the presses that reach it
    // ("presses"); null when the QML does not load.
    std::unique_ptr<QQuickItem> makePressCountingCanvas(QQuickWindow &window)
    {
        window.resize(400, 300);
        QQmlComponent component(&m_engine);
        // The mouse area is the canvas's first child. Views parented to the canvas later lie above
        // it, so a press is counted only if they let it through.
        component.setData("import QtQuick\nItem { width: 400; height: 300; property int presses: 0\n"
                          " MouseArea { anchors.fill: parent; onPressed: parent.presses++ } }", QUrl());
        std::unique_ptr<QQuickItem> canvas(qobject_cast<QQuickItem *>(component.create()));
        if (!canvas) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // This sets the visual parent and doesn't hand over ownership, which stays with the
        // returned pointer. Callers declare the window first, so the canvas is gone before the
        // window is.
        canvas->setParentItem(window.contentItem());
        return canvas;
    }

public Q_SLOTS:
    // A slot, because the table's QML signal is connected by its text signature. It is public
    // because QtTest runs the private slots as tests.
    void recordCell(int row, int column)
    {
        if (m_cells)
            *m_cells << QStringLiteral("%1,%2").arg(row).arg(column);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
        installTestAppContext(m_home.path());
        // The views' downloads go to the test cloud, whatever network this machine has.
        KelboContext::instance()->setNetworkAccessible(true);
        // The import path has to be known before the module's file is loaded, since that file's
        // own imports are looked up through it.
        m_engine.addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qml/Mirvale/MirvaleModule.qml")));
        m_module.reset(qobject_cast<MvModule *>(component.create()));
        QVERIFY2(m_module, qPrintable(component.errorString()));
        // Done before the first view is made, so that views start from the sizes of a known screen
        // and not from those of the machine running the test.
        setStyleScreen(m_engine);
        m_scene.reset(m_module->createSceneModel(nullptr));
        QVERIFY(m_scene);
        m_scene->setCommandStack(&m_stack);
        m_page = m_scene->insertPage(0);
        QVERIFY(m_page);
    }

    // ---- the contract: every mirrored property reaches the view and comes back ----

    void viewMirrorsItsModel_data()
    {
        // The enum travels as a plain int, so that it needs no registration as a meta type for the
        // table's column. The test casts it back.
        QTest::addColumn<int>("type");
        // "view name=model name" where they differ, else the shared name.
        QTest::addColumn<QStringList>("mirrored");
        const QStringList stroke{"lineColor", "lineWidth", "lineJoin", "dashPattern"};
        const QStringList rect = QStringList{"cornerRadius", "fillColor"} + stroke;
        QTest::newRow("polyline") << int(MvModuleItem::TypePolyline)
                                  << stroke + QStringList{"lineCap", "startTip", "endTip"};
        QTest::newRow("polygon") << int(MvModuleItem::TypePolygon) << stroke + QStringList{"fillColor"};
        QTest::newRow("calligraphy") << int(MvModuleItem::TypeCalligraphy) << QStringList{"lineColor"};
        // The end points of a line follow its box while the box is written back: they are
        // checked on the way in only ("!").
        QTest::newRow("line") << int(MvModuleItem::TypeLine)
                              << QStringList{"startPoint!", "endPoint!", "startTip", "endTip", "lineColor",
                                             "lineWidth", "lineCap", "dashPattern"};
        QTest::newRow("rect") << int(MvModuleItem::TypeRect) << rect;
        QTest::newRow("oval") << int(MvModuleItem::TypeOval) << stroke + QStringList{"fillColor"};
        QTest::newRow("revealer") << int(MvModuleItem::TypeRevealer) << QStringList{"fillColor"};
        QTest::newRow("table") << int(MvModuleItem::TypeTable)
                               << rect + QStringList{"rowNodes", "columnNodes", "contentTexts"};
        QTest::newRow("text") << int(MvModuleItem::TypeText)
                              << QStringList{"font", "text", "textColor", "backgroundColor", "highlightColor",
                                             "alignment", "isEditable", "isAreaStyle", "isRichText"};
        // The view calls the property "style" where the model has "memoStyle". The part after the
        // equals sign is also the key under which sample() is asked.
        QTest::newRow("memo") << int(MvModuleItem::TypeMemo)
                              << QStringList{"font", "text", "textColor", "style=memoStyle", "alignment"};
        QTest::newRow("image") << int(MvModuleItem::TypeImage) << QStringList{"url", "postureMode", "flipMode"};
        QTest::newRow("bookmark") << int(MvModuleItem::TypeBookmark)
                                  << QStringList{"title", "description", "url=linkUrl"};
    }
    // Takes each property through three directions: model to view when binding, model to view on a
    // later change, and view to model on commit. The two samples alternate between the steps, so a
    // step that does nothing leaves the wrong value behind and is noticed.
    void viewMirrorsItsModel()
    {
        QFETCH(int, type);
        QFETCH(QStringList, mirrored);
        QList<std::pair<QByteArray, QString>> names;  // (view, model)
        QSet<QString> inOnly;
        QVariantMap props;
        // The entry is copied, because the mark at its end is cut off below.
        for (QString entry : mirrored) {
            if (entry.endsWith('!')) {
                entry.chop(1);
                inOnly.insert(entry);
            }
            // Without an equals sign the split gives one part, which is both first and last, so
            // the two names are the same.
            const QStringList parts = entry.split('=');
            names.append({parts.first().toLatin1(), parts.last()});
            props.insert(parts.last(), sample(parts.last(), 0));
        }
        MvItemModel *model = makeModel(MvModuleItem::Type(type), props);
        QVERIFY(model);
        for (const auto &[viewName, modelName] : names)
            QVERIFY2(sameValue(model->property(qPrintable(modelName)), sample(modelName, 0)), qPrintable(modelName));

        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::Type(type), model));
        QVERIFY(view);
        QCOMPARE(view->property("model").value<QObject *>(), model);
        QVERIFY(view->property("frameMargins").isValid());
        // Applied when bound.
        for (const auto &[viewName, modelName] : names)
            QVERIFY2(sameValue(view->property(viewName.constData()), sample(modelName, 0)), viewName.constData());
        // Followed on every later change.
        for (const auto &[viewName, modelName] : names) {
            // setProperty returns false for a property the object doesn't declare, so a misspelt
            // or dropped name fails here and doesn't quietly create a dynamic property.
            QVERIFY(model->setProperty(qPrintable(modelName), sample(modelName, 1)));
            QVERIFY2(sameValue(view->property(viewName.constData()), sample(modelName, 1)), viewName.constData());
        }
        // Written back when the canvas commits an edit made on the view.
        for (const auto &[viewName, modelName] : names) {
            // The model still holds the second sample at this point. Finding the first one there
            // after the commit proves that it came from the view.
            if (!inOnly.contains(modelName))
                QVERIFY(view->setProperty(viewName.constData(), sample(modelName, 0)));
        }
        model->applyFromView(view.get());
        for (const auto &[viewName, modelName] : names) {
            if (inOnly.contains(modelName))
                continue;
            const QVariant value = model->property(qPrintable(modelName));
            QVERIFY2(sameValue(value, sample(modelName, 0)),
                     qPrintable(modelName + ": " + QDebug::toString(value)));
        }
        // The page keeps the model after the test, while the view is about to be destroyed, so the
        // two are separated first.
        model->unbindView(view.get());
    }

    void slidesShowTheCurrentPicture()
    {
        MvItemModel *model = makeModel(MvModuleItem::TypeSlides);
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeSlides, model));
        QVERIFY(view);
        QCOMPARE(view->property("isEmpty").toBool(), true);
        const QUrl first = writePng("slide1.png"), second = writePng("slide2.png");
        // Each picture is a map with a "url" entry. The view's own url follows the list and the
        // current index together: index 1 gives the second file, index 0 the first.
        model->setProperty("images", QVariantList{QVariantMap{{"url", first}}, QVariantMap{{"url", second}}});
        model->setProperty("currentIndex", 1);
        QCOMPARE(view->property("url").toUrl(), second);
        QCOMPARE(view->property("isEmpty").toBool(), false);
        model->setProperty("currentIndex", 0);
        QCOMPARE(view->property("url").toUrl(), first);
    }

    // ---- lines ----

    // An edit made on a line's view (the selection moving, stretching or turning its box, or the
    // line tool dragging an end) reaches the model's end points unchanged when written back.
    void lineEditsReachTheEndPoints_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        // Applied to the view in this order; a null point leaves the end alone.
        QTest::addColumn<QPointF>("moveBy");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("turnBy");
        QTest::addColumn<QPointF>("newEnd");
        QTest::addColumn<QPointF>("expectedStart");
        QTest::addColumn<QPointF>("expectedEnd");
        const QPointF a(100, 100), b(300, 100);
        // The width column holds the line's unchanged length, 300 - 100 = 200, so the stretching
        // step has no effect and both ends shift by (30, 20).
        QTest::newRow("moved") << a << b << QPointF(30, 20) << 200.0 << 0.0 << QPointF()
                               << QPointF(130, 120) << QPointF(330, 120);
        // The centre is at (200, 100). Half of the new length is 150, so the ends go to 200 - 150
        // = 50 and 200 + 150 = 350.
        QTest::newRow("stretched") << a << b << QPointF() << 300.0 << 0.0 << QPointF()
                                   << QPointF(50, 100) << QPointF(350, 100);
        // A quarter turn about the centre (200, 100) puts the ends 100 units above and below it.
        QTest::newRow("turned") << a << b << QPointF() << 200.0 << 90.0 << QPointF()
                                << QPointF(200, 0) << QPointF(200, 200);
        // The line starts at 45 degrees and is 141.42 long, so turning by -45 makes it level. Its
        // centre moves from (50, 50) to (40, 60), and the ends lie 70.7107 to either side:
        // -30.7107 and 110.7107.
        QTest::newRow("slanted, moved and turned back")
            << QPointF(0, 0) << QPointF(100, 100) << QPointF(-10, 10) << std::hypot(100.0, 100.0) << -45.0
            << QPointF() << QPointF(-30.7107, 60) << QPointF(110.7107, 60);
        QTest::newRow("end dragged") << a << b << QPointF() << 200.0 << 0.0 << QPointF(400, 250)
                                     << a << QPointF(400, 250);
    }
    // Treats the view as the selection or the line tool would: it changes position, width,
    // rotation or end point on the view alone, then commits. The model has to work out its end
    // points again from the view's box and angle.
    void lineEditsReachTheEndPoints()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QPointF, moveBy);
        QFETCH(qreal, width);
        QFETCH(qreal, turnBy);
        QFETCH(QPointF, newEnd);
        QFETCH(QPointF, expectedStart);
        QFETCH(QPointF, expectedEnd);
        MvItemModel *model = makeModel(MvModuleItem::TypeLine, {{"startPoint", start}, {"endPoint", end}});
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeLine, model));
        QVERIFY(view);
        // The box is stretched about its centre, as the selection's handles do for a line.
        const QPointF centre = view->position() + QPointF(view->width(), view->height()) / 2;
        view->setPosition(view->position() + moveBy);
        // The x just set is replaced by one counted from the centre, while y keeps the move. For
        // the stretched row this is 200 + 0 - 150 = 50, and the width that follows then reaches to
        // 350.
        view->setX(centre.x() + moveBy.x() - width / 2);
        view->setWidth(width);
        view->setRotation(view->rotation() + turnBy);
        // QPointF::isNull is true for (0, 0), the table's sign for "no new end". A row can't drag
        // an end to the origin for that reason.
        if (!newEnd.isNull())
            QVERIFY(view->setProperty("endPoint", newEnd));
        model->applyFromView(view.get());
        // Rotated coordinates pass through sines and cosines and the table rounds to four
        // decimals, so the points are compared by distance.
        const auto near = [](const QPointF &p, const QPointF &q) { return QLineF(p, q).length() < 1e-3; };
        const QPointF startSeen = model->property("startPoint").toPointF();
        const QPointF endSeen = model->property("endPoint").toPointF();
        QVERIFY2(near(startSeen, expectedStart), qPrintable(QDebug::toString(startSeen)));
        QVERIFY2(near(endSeen, expectedEnd), qPrintable(QDebug::toString(endSeen)));
        // The box written back is the one the points make.
        QVERIFY2(near(model->position(), view->position()), qPrintable(QDebug::toString(model->position())));
        QCOMPARE(qRound(model->size().width() * 1000), qRound(view->width() * 1000));
        model->unbindView(view.get());
    }

    // ---- strokes ----

    void thinStrokesAreFramedAtHandleSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("thin");
        QTest::addColumn<bool>("flat");
        QTest::newRow("thin and flat") << QSizeF(2, 2) << true << true;
        QTest::newRow("thin") << QSizeF(2, 400) << true << false;
        // A height of 10 counts as flat because it is below the handle size of 16. The other rows
        // don't depend on the exact size as closely.
        QTest::newRow("flat") << QSizeF(400, 10) << false << true;
        QTest::newRow("large") << QSizeF(400, 300) << false << false;
    }
    void thinStrokesAreFramedAtHandleSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, thin);
        QFETCH(bool, flat);
        MvItemModel *model = makeModel(MvModuleItem::TypePolyline);
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypePolyline, model));
        QVERIFY(view);
        // The selection handles' size (16 units at the usual scale).
        const qreal handle = view->property("frameMinSize").toReal();
        // Guards the checks below: a handle size of zero would mean the style was never laid out,
        // and the margins would then have no meaning.
        QVERIFY(handle >= 8);
        model->setSize(size, false);
        QCOMPARE(view->size(), size);
        // A thin stroke frames as wide as a handle: half of the difference on each side.
        const QPointF margins = view->property("frameMargins").toPointF();
        QCOMPARE(margins.x(), thin ? (handle - size.width()) / 2 : 0.0);
        QCOMPARE(margins.y(), flat ? (handle - size.height()) / 2 : 0.0);
        QCOMPARE(size.width() + 2 * margins.x(), thin ? handle : size.width());
        // Growing past the handles drops the margins again.
        model->setSize(QSizeF(200, 200), false);
        QCOMPARE(view->property("frameMargins").toPointF(), QPointF(0, 0));
    }

    void translucentStrokesPaintOpaqueIntoALayer_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("layered");
        QTest::newRow("half") << QColor(0, 0, 255, 128) << true;
        // One step below full opacity already counts as translucent; the limit is exactly 255.
        QTest::newRow("almost opaque") << QColor(0, 0, 255, 254) << true;
        QTest::newRow("opaque") << QColor(0, 0, 255) << false;
    }
    void translucentStrokesPaintOpaqueIntoALayer()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, layered);
        MvItemModel *model = makeModel(MvModuleItem::TypePolyline, {{"lineColor", colour}});
        model->setOpacity(0.75);
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypePolyline, model));
        QVERIFY(view);
        QCOMPARE(view->property("opaqueStroke").toBool(), layered);
        // The layer is a grouped property with an object of its own, so it is read in two steps.
        QCOMPARE(view->property("layer").value<QObject *>()->property("enabled").toBool(), layered);
        // The item's own opacity stays the model's: committing the view keeps both.
        QCOMPARE(view->opacity(), 0.75);
        // The view paints in an opaque colour at this moment. The commit must write back the
        // stroke's translucent colour, not the painted one, and must not mix the layer's opacity
        // into the item's.
        model->applyFromView(view.get());
        QCOMPARE(model->opacity(), 0.75);
        QCOMPARE(model->property("lineColor").value<QColor>(), colour);
    }

    // A stroke is highlighted while it is "active" and the canvas's coordinator is not
    // acquiring; a translucent one paints opaque into its layer unless a snapshot view is shown.
    // Every condition is set after the view was made, and taken back again.
    void strokeFollowsSelectionAndSnapshots_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("acquiring");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("layered");
        const QColor opaque(0, 0, 255), translucent(0, 0, 255, 128);
        QTest::newRow("opaque") << opaque << false << false << false << false << false;
        QTest::newRow("opaque, selected") << opaque << true << false << false << true << false;
        QTest::newRow("selected while acquiring") << opaque << true << true << false << false << false;
        QTest::newRow("acquiring, not selected") << opaque << false << true << false << false << false;
        QTest::newRow("translucent") << translucent << false << false << false << false << true;
        // The snapshot outweighs the translucency: the same colour that has a layer in the row
        // before has none here. The highlight isn't affected by snapshots, as the next row shows.
        QTest::newRow("translucent on a snapshot") << translucent << false << false << true << false << false;
        QTest::newRow("translucent, selected, on a snapshot")
            << translucent << true << false << true << true << false;
    }
    void strokeFollowsSelectionAndSnapshots()
    {
        QFETCH(QColor, colour);
        QFETCH(bool, active);
        QFETCH(bool, acquiring);
        QFETCH(bool, snapshot);
        QFETCH(bool, highlighted);
        QFETCH(bool, layered);
        // A stand-in canvas with a coordinator, set on the program's singleton.
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Mirvale\n"
                          "Item { property bool acquiring: false; property bool snapshot: false\n"
                          "  property QtObject coordinator: QtObject { property bool isAcquiring: acquiring }\n"
                          "  property QtObject sceneModel: null; property QtObject pageModel: null\n"
                          "  onSnapshotChanged: Mirvale.isOnSnapshotView = snapshot\n"
                          "  Component.onCompleted: Mirvale.canvas = this }",
                          QUrl());
        // Declared before the view, so the view is destroyed first and its bindings never see a
        // canvas that is gone.
        std::unique_ptr<QObject> program(component.create());
        QVERIFY2(program, qPrintable(component.errorString()));
        MvItemModel *model = makeModel(MvModuleItem::TypePolyline);
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypePolyline, model));
        QVERIFY(view);
        // Looks the layer up again at each call, since its state is compared several times while
        // the conditions change.
        const auto layerOn = [&view] {
            return view->property("layer").value<QObject *>()->property("enabled").toBool();
        };

        // From here on the view exists and is bound. The results below can come about only if the
        // view follows later changes; values read once at creation would still be the defaults.
        model->setProperty("lineColor", colour);
        if (active)
            view->setState(QStringLiteral("active"));
        program->setProperty("acquiring", acquiring);
        program->setProperty("snapshot", snapshot);
        QCOMPARE(view->property("highlighted").toBool(), highlighted);
        QCOMPARE(layerOn(), layered);
        QCOMPARE(view->property("opaqueStroke").toBool(), layered);

        // Taken back: an opaque, unselected stroke on the page.
        program->setProperty("snapshot", false);
        program->setProperty("acquiring", false);
        // With the snapshot gone the colour alone decides: alpha 128 brings the layer back, alpha
        // 255 leaves it off.
        QCOMPARE(layerOn(), colour.alpha() < 255);
        // With nothing being acquired the highlight depends on the state alone, so a row that had
        // it suppressed shows it now.
        QCOMPARE(view->property("highlighted").toBool(), active);
        view->setState(QString());
        model->setProperty("lineColor", QColor(Qt::black));
        QCOMPARE(view->property("highlighted").toBool(), false);
        QCOMPARE(layerOn(), false);
        QCOMPARE(view->property("opaqueStroke").toBool(), false);
        model->unbindView(view.get());
    }

    // ---- links ----

    void onlyWebLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/page?q=1" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "mirvale-run://x" << false;
        // A path without a scheme is refused too. It isn't enough to reject known bad schemes: in
        // this table just http and https open.
        QTest::newRow("program") << "/usr/bin/xterm" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebLinksOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        LinkRecorder recorder;
        // Handlers are set for the refused schemes as well. If one of those links were opened by
        // mistake, it would be recorded here and not started on the machine running the test.
        for (const char *scheme : {"http", "https", "file", "javascript", "mirvale-run"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        MvItemModel *model = makeModel(MvModuleItem::TypeRect, {{"linkUrl", QUrl(link)}});
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeRect, model));
        QQuickItem *badge = childOfType(view.get(), "MVLLinkUrl");
        QVERIFY(badge);
        if (!opens)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] link not opened"));
        QVariant answer;
        // A function written in QML takes and returns variants as seen from C++, so the call has
        // to name QVariant for both or it isn't found.
        QVERIFY(QMetaObject::invokeMethod(badge, "openLink", Q_RETURN_ARG(QVariant, answer),
                                          Q_ARG(QVariant, link)));
        QCOMPARE(!recorder.opened.isEmpty(), opens);
        if (opens)
            QCOMPARE(recorder.opened.first(), QUrl(link));
        // The text view's links obey the same rule.
        recorder.opened.clear();
        MvItemModel *text = makeModel(MvModuleItem::TypeText, {{"text", "x"}});
        std::unique_ptr<QQuickItem> textView(makeView(MvModuleItem::TypeText, text));
        // The first expected message was used up by the badge, so the text view's refusal needs
        // one of its own.
        if (!opens)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] link not opened"));
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(textView.get(), "openLink", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, link)));
        QCOMPARE(!recorder.opened.isEmpty(), opens);
        // The handlers hold for the whole process while the recorder is local, so they are removed
        // before it goes.
        for (const char *scheme : {"http", "https", "file", "javascript", "mirvale-run"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void badgesShowForLinksAndClones()
    {
        MvItemModel *model = makeModel(MvModuleItem::TypeOval);
        model->setSize(QSizeF(200, 100));
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeOval, model));
        // These views have both badge objects from the start, merely hidden. Strokes make theirs
        // later, see strokeBadgesComeWithLinksAndClones.
        QQuickItem *link = childOfType(view.get(), "MVLLinkUrl");
        QQuickItem *clone = childOfType(view.get(), "MVLInfiniteClone");
        QVERIFY(link && clone);
        QCOMPARE(link->isVisible(), false);
        QCOMPARE(clone->isVisible(), false);
        model->setLinkUrl(QUrl("https://example.org"));
        model->setIsInfiniteClone(true);
        QCOMPARE(link->isVisible(), true);
        QCOMPARE(clone->isVisible(), true);
        // At page scale 1: 60 units, yet never more than the item's smaller side.
        QCOMPARE(link->width(), 60.0);
        // The link badge sits in the right upper corner, 200 - 60 = 140. The clone badge is placed
        // below it, at 60.
        QCOMPARE(link->x(), 140.0);
        QCOMPARE(clone->y(), 60.0);
        // The smaller side is now 30, less than 60, so the badge shrinks to 30.
        model->setSize(QSizeF(40, 30));
        QCOMPARE(link->width(), 30.0);
        // Without a link the clone badge moves up into the free corner.
        model->setLinkUrl(QUrl());
        QCOMPARE(clone->y(), 0.0);
    }

    // A stroke's badges are made once it has a link or is an infinite clone, whenever that
    // happens, and then show and size as any item's; they lie beside the stroke in its parent.
    void strokeBadgesComeWithLinksAndClones()
    {
        MvItemModel *model = makeModel(MvModuleItem::TypePolyline, {{"lineWidth", 4.0}});
        model->setSize(QSizeF(200, 100));
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypePolyline, model));
        QVERIFY(view);
        // A stroke's badges are children of another item beside the view, so the search goes
        // through the root's other children. It runs anew at each call, because the badges come
        // and go.
        const auto badge = [this, &view](const char *type) -> QQuickItem * {
            for (QQuickItem *holder : m_root.childItems()) {
                if (holder != view.get()) {
                    if (QQuickItem *found = childOfType(holder, type))
                        return found;
                }
            }
            return nullptr;
        };
        QVERIFY(!badge("MVLLinkUrl") && !badge("MVLInfiniteClone"));

        // A link alone creates both badges; the clone badge just stays hidden.
        model->setLinkUrl(QUrl("https://example.org"));
        QQuickItem *link = badge("MVLLinkUrl");
        QQuickItem *clone = badge("MVLInfiniteClone");
        QVERIFY(link && clone);
        QCOMPARE(link->isVisible(), true);
        QCOMPARE(clone->isVisible(), false);
        QCOMPARE(link->width(), 60.0);
        // The holder is placed in the parent's coordinates, so the position is mapped into the
        // view before it is compared: 200 - 60 = 140 again, as for other items.
        QCOMPARE(link->mapToItem(view.get(), QPointF()), QPointF(140, 0));

        model->setIsInfiniteClone(true);
        QCOMPARE(clone->isVisible(), true);
        QCOMPARE(clone->y(), 60.0);
        model->setLinkUrl(QUrl());
        QCOMPARE(clone->y(), 0.0);
        // The stroke now has neither a link nor the clone flag, and the badges are gone, not
        // hidden.
        model->setIsInfiniteClone(false);
        QVERIFY(!badge("MVLLinkUrl") && !badge("MVLInfiniteClone"));

        // A stroke made with its link has the badge from the start.
        MvItemModel *linked = makeModel(MvModuleItem::TypePolyline, {{"linkUrl", QUrl("https://example.org/l")}});
        std::unique_ptr<QQuickItem> linkedView(makeView(MvModuleItem::TypePolyline, linked));
        QVERIFY(linkedView);
        int shown = 0;
        // The first stroke has lost its badges by now, so exactly one visible link badge must
        // belong to the second one.
        for (QQuickItem *holder : m_root.childItems()) {
            QQuickItem *found = holder != linkedView.get() ? childOfType(holder, "MVLLinkUrl") : nullptr;
            shown += found && found->isVisible() ? 1 : 0;
        }
        QCOMPARE(shown, 1);
        model->unbindView(view.get());
        linked->unbindView(linkedView.get());
    }

    // A stroke's tips sit on its end points, whether the stroke had them when its view was made
    // or gained them later, follow the points as they change and go with the tips.
    void strokeTipsFollowTheirEnds_data()
    {
        QTest::addColumn<bool>("tipsFirst");
        QTest::newRow("tips when the view is made") << true;
        QTest::newRow("tips set later") << false;
    }
    void strokeTipsFollowTheirEnds()
    {
        QFETCH(bool, tipsFirst);
        const QVariantMap tips{{"startTip", 1}, {"endTip", 2}};
        // fitToPoints belongs to the polyline's own class, hence the cast. In the second row the
        // model starts without tips and gets them after the view was made.
        auto *model = qobject_cast<MvPolylineModel *>(
            makeModel(MvModuleItem::TypePolyline, tipsFirst ? tips : QVariantMap{{"lineWidth", 4.0}}));
        QVERIFY(model);
        model->fitToPoints(QPolygonF{QPointF(0, 0), QPointF(100, 50), QPointF(200, 0)}, QPointF(10, 10));
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypePolyline, model));
        QVERIFY(view);
        if (!tipsFirst) {
            model->setProperty("startTip", 1);
            model->setProperty("endTip", 2);
        }
        // The centres of the tips shown, in the view's coordinates, and the view's end points.
        const auto tipCentres = [&view] {
            QList<QPointF> centres;
            QList<QQuickItem *> pending{view.get()};
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                pending << item->childItems();
                if (QByteArray(item->metaObject()->className()).startsWith("MVLLineTip")
                    && item->property("tipStyle").toInt() != 0)
                    centres << item->mapToItem(view.get(), QPointF(item->width() / 2, item->height() / 2));
            }
            return centres;
        };
        const auto ends = [&view] {
            // The points are read from the view, not the model, so both lists are in the view's
            // coordinates.
            const QPolygonF points = view->property("points").value<KelboPolygon *>()->polygon();
            return QList<QPointF>{points.first(), points.last()};
        };
        const auto near = [](const QList<QPointF> &a, const QList<QPointF> &b) {
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (QLineF(a.at(i), b.at(i)).length() > 0.01)
                    return false;
            }
            return true;
        };
        QVERIFY2(near(tipCentres(), ends()), "tips on the end points");

        // The last point lies inside the box, left of the others' right edge. A tip placed by the
        // box and not by the order of the points would end up elsewhere.
        model->fitToPoints(QPolygonF{QPointF(0, 80), QPointF(60, 0), QPointF(120, 90), QPointF(30, 40)},
                           QPointF(10, 10));
        QVERIFY2(near(tipCentres(), ends()), "tips on the new end points");

        model->setProperty("startTip", 0);
        model->setProperty("endTip", 0);
        QVERIFY(tipCentres().isEmpty());
        model->unbindView(view.get());
    }

    // ---- texts ----

    void richTextFetchesNothing_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("dropped");
        // The dropped column names a piece of the address that may not appear in the filtered
        // text. An empty kept or dropped column means that nothing is checked for it.
        QTest::newRow("web picture") << R"(<p>a<img src="http://198.51.100.7/x.png">b</p>)" << "" << "198.51.100.7";
        QTest::newRow("single quotes") << R"(<img width=3 src='https://h/x.png'/>)" << "" << "https://h";
        QTest::newRow("unquoted") << R"(<IMG SRC=ftp://h/x.png>)" << "" << "ftp://h";
        // A local file is dropped just like a web address. Only pictures from the program's own
        // resources and those contained in the text remain.
        QTest::newRow("file") << R"(<img src="file:///etc/x.png">)" << "" << "/etc/x.png";
        QTest::newRow("resource") << R"(<img src="qrc:/image/icon-crashed.svg">)" << "qrc:/image/icon-crashed.svg" << "";
        QTest::newRow("inline data") << R"(<img src="data:image/png;base64,AAAA">)" << "data:image/png" << "";
    }
    void richTextFetchesNothing()
    {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        QFETCH(QString, dropped);
        MvItemModel *model = makeModel(MvModuleItem::TypeText, {{"isRichText", true}, {"text", html}});
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeText, model));
        QVariant shown;
        // Asks the view's filter directly, so the test doesn't depend on how the text is drawn or
        // on whether a request would have been made.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "safeRichText", Q_RETURN_ARG(QVariant, shown),
                                          Q_ARG(QVariant, html)));
        if (!dropped.isEmpty())
            QVERIFY2(!shown.toString().contains(dropped), qPrintable(shown.toString()));
        if (!kept.isEmpty())
            QVERIFY2(shown.toString().contains(kept), qPrintable(shown.toString()));
        // The model keeps the document's text unchanged.
        QCOMPARE(model->property("text").toString(), html);
    }

    void peerStringsArePlainText()
    {
        const QString markup = QStringLiteral("<b>bold</b><img src=\"http://h/x.png\">");
        MvItemModel *memo = makeModel(MvModuleItem::TypeMemo, {{"text", markup}, {"name", markup}});
        std::unique_ptr<QQuickItem> memoView(makeView(MvModuleItem::TypeMemo, memo));
        for (const char *part : {"textItem", "authorItem"}) {
            // The memo offers its text items as properties, so they can be asked directly. The
            // bookmark below doesn't get asked that way, and its texts are searched for.
            QObject *text = memoView->property(part).value<QObject *>();
            QVERIFY(text);
            QCOMPARE(text->property("textFormat").toInt(), 0);  // Text.PlainText
            QCOMPARE(text->property("text").toString(), markup);
        }
        MvItemModel *bookmark = makeModel(MvModuleItem::TypeBookmark,
                                          {{"title", markup}, {"description", markup}});
        std::unique_ptr<QQuickItem> bookmarkView(makeView(MvModuleItem::TypeBookmark, bookmark));
        const QList<QQuickItem *> all = bookmarkView->findChildren<QQuickItem *>();
        int texts = 0;
        for (QQuickItem *item : all) {
            // The markup itself marks the items of interest. Counting them makes sure that title
            // and description were both found; a loop without a match would otherwise pass.
            if (item->property("textFormat").isValid() && item->property("text").toString() == markup) {
                QCOMPARE(item->property("textFormat").toInt(), 0);
                ++texts;
            }
        }
        QCOMPARE(texts, 2);
    }

    void editedTextKeepsItsTopThenItsCentre()
    {
        QFont font("DejaVu Sans");
        // A pixel size doesn't depend on the screen's resolution, as a point size would.
        font.setPixelSize(20);
        MvItemModel *model = makeModel(MvModuleItem::TypeText, {{"font", font}, {"text", "one line"}});
        model->setPosition(QPointF(100, 200));
        // A height of 10 is too small for the 20 pixel font on purpose: binding the view has to
        // correct the model's height to that of the text.
        model->setSize(QSizeF(300, 10), false);
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeText, model));
        const qreal oneLine = view->property("contentHeight").toReal();
        QVERIFY(oneLine > 0);
        QCOMPARE(model->height(), oneLine);
        // Read after binding, since the corrected height may have moved the item from the position
        // set above.
        const qreal top = model->y();
        const qreal centre = top + model->height() / 2;

        // Being edited: the text grows downwards, the model keeps its box.
        model->setIsContentTransient(true);
        model->setProperty("text", "one line\nand another");
        const qreal twoLines = view->property("contentHeight").toReal();
        QVERIFY(twoLines > oneLine);
        QCOMPARE(view->height(), twoLines);
        QCOMPARE(model->y(), top);
        QCOMPARE(model->height(), oneLine);

        // Editing ends: the new height about the old centre.
        model->setIsContentTransient(false);
        QCOMPARE(model->height(), twoLines);
        QCOMPARE(model->y() + model->height() / 2, centre);
    }

    // ---- pictures ----

    void brokenPicturesKeepTheirItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("png") << "broken.png" << true;
        QTest::newRow("jpeg") << "broken.JPEG" << true;
        QTest::newRow("svg") << "broken.svg" << true;
        QTest::newRow("gif") << "broken.gif" << true;
        // The contents are the same in all rows, so the extension alone separates a damaged
        // picture from an unsupported kind. The JPEG row shows that upper case doesn't matter.
        QTest::newRow("unsupported") << "broken.tiff2" << false;
    }
    void brokenPicturesKeepTheirItem()
    {
        QFETCH(QString, name);
        QFETCH(bool, damaged);
        const QUrl url = writeBytes(name, "not a picture");
        MvItemModel *model = makeModel(MvModuleItem::TypeImage, {{"url", url}});
        const int items = m_page->items()->count();
        // Announced before the view is made, because binding starts the loading and the warning
        // may come at once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] image not shown"));
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeImage, model));
        // The picture may be loaded in the background, so the check is repeated until the warning
        // text appears or the time runs out.
        QTRY_VERIFY(!view->property("loadWarning").toString().isEmpty());
        QVERIFY2(view->property("showsDamaged").toBool() == damaged,
                 qPrintable(view->property("loadWarning").toString()));
        QCOMPARE(view->property("loadWarning").toString(),
                 damaged ? QStringLiteral("Some objects in the file may be lost or damaged.")
                         : QStringLiteral("Unsupported item(s) are found and unable to display in the whiteboard."));
        QCOMPARE(m_page->items()->count(), items);
    }

    void cloudPicturesAreDownloadedThenCropped_data()
    {
        QTest::addColumn<QStringList>("answers");  // "ok" hands back a real file
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first try") << QStringList{"ok"} << 1 << true;
        QTest::newRow("third try") << QStringList{"", "", "ok"} << 3 << true;
        // The fourth answer would succeed, but it must not be asked for: three failed tries are
        // the limit.
        QTest::newRow("never") << QStringList{"", "", "", "ok"} << 3 << false;
    }
    void cloudPicturesAreDownloadedThenCropped()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, asked);
        QFETCH(bool, shown);
        QObject *cloud = makeCloud();
        QVERIFY(cloud);
        const QUrl downloaded = writePng("downloaded.png", QSize(100, 80));
        QVariantList list;
        // The word "ok" is exchanged for the address of the real file. An empty string makes the
        // test cloud's call fail.
        for (const QString &answer : answers)
            list << (answer == "ok" ? downloaded.toString() : QString());
        cloud->setProperty("answers", list);

        XCommandStack *stack = m_scene->commandStack();
        const int commands = stack ? stack->count() : 0;
        const QUrl cloudUrl("cloud://room/picture.png");
        // The clip is given in fractions of the picture: x from 0.5 with width 0.5 is its right
        // half. Applied to 100 x 80 this gives 50 x 80.
        MvItemModel *model = makeModel(MvModuleItem::TypeImage, {{"sourceClipRect", QRectF(0.5, 0, 0.5, 1)}});
        const int items = m_page->items()->count();
        // Made without makeView, since the view needs the test cloud before it is bound. The
        // address is set last, so the download starts with everything in place.
        std::unique_ptr<QQuickItem> view(m_module->createItemView(MvModuleItem::TypeImage, &m_root));
        view->setProperty("cloud", QVariant::fromValue(cloud));
        model->bindView(view.get());
        if (!shown)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] image not shown"));
        model->setProperty("url", cloudUrl);

        if (shown) {
            // The downloaded file is cropped to the right half and the item shows the result.
            QTRY_VERIFY(model->property("url").toUrl() != cloudUrl);
            const QImage cropped(model->property("url").toUrl().toLocalFile());
            QCOMPARE(cropped.size(), QSize(50, 80));
            // The uncropped download is kept as the source, so that the picture can be cropped
            // again from the whole.
            QCOMPARE(model->property("sourceUrl").toUrl(), downloaded);
            QCOMPARE(view->property("showsDamaged").toBool(), false);
        } else {
            QTRY_VERIFY(view->property("showsDamaged").toBool());
            // A short wait gives an unwanted fourth request the time to show up in the count
            // below.
            QTest::qWait(50);
            QCOMPARE(model->property("url").toUrl(), cloudUrl);
        }
        QCOMPARE(cloud->property("asked").toList().size(), asked);
        // The item stays on its page either way, and nothing was recorded for undo.
        QCOMPARE(m_page->items()->count(), items);
        QVERIFY(m_page->items()->contains(model));
        // Swapping the cloud address for the local file is no edit by the user, so undo must not
        // stop at it.
        QCOMPARE(stack ? stack->count() : 0, commands);
    }

    // ---- bookmarks ----

    void bookmarkDownloadsGiveUpAfterThreeFailures()
    {
        QObject *cloud = makeCloud();
        cloud->setProperty("metaInfo", QVariantMap{{"title", "<i>Peer</i> title"},
                                                   {"description", "About"},
                                                   {"image", "https://example.org/og.png"},
                                                   {"favicon", "https://example.org/fav.ico"}});
        MvItemModel *model = makeModel(MvModuleItem::TypeBookmark, {{"linkUrl", QUrl("https://example.org")}});
        // The cloud has to be set before binding, because binding is what starts the requests.
        std::unique_ptr<QQuickItem> view(m_module->createItemView(MvModuleItem::TypeBookmark, &m_root));
        view->setProperty("cloud", QVariant::fromValue(cloud));
        // One warning for each of the two pictures. An ignored message is used up by one match, so
        // the line is needed twice.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] bookmark picture not downloaded"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] bookmark picture not downloaded"));
        model->bindView(view.get());
        QTRY_COMPARE(model->property("title").toString(), QStringLiteral("<i>Peer</i> title"));
        QCOMPARE(model->property("description").toString(), QStringLiteral("About"));
        // Three tries for each file, then the default pictures.
        QTRY_COMPARE(cloud->property("downloads").toList().size(), 6);
        QTest::qWait(100);
        QCOMPARE(cloud->property("downloads").toList().size(), 6);
        QCOMPARE(model->property("thumbUrl").toUrl(), QUrl());
        QCOMPARE(model->property("favIconUrl").toUrl(), QUrl());
    }

    // A card left with the default pictures asks again, with new tries, when the network comes
    // back; while it is gone it asks nothing.
    void bookmarkFetchesAgainWhenTheNetworkReturns()
    {
        // The context is shared by all tests of the run, so the test leaves the network marked as
        // accessible, as initTestCase had it.
        KelboContext *context = KelboContext::instance();
        QObject *cloud = makeCloud();
        cloud->setProperty("metaInfo", QVariantMap{{"title", "Title"},
                                                   {"image", "https://example.org/og.png"},
                                                   {"favicon", "https://example.org/fav.ico"}});
        MvItemModel *model = makeModel(MvModuleItem::TypeBookmark, {{"linkUrl", QUrl("https://example.org")}});
        std::unique_ptr<QQuickItem> view(m_module->createItemView(MvModuleItem::TypeBookmark, &m_root));
        view->setProperty("cloud", QVariant::fromValue(cloud));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] bookmark picture not downloaded"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[FAIL\\] bookmark picture not downloaded"));
        model->bindView(view.get());
        QTRY_COMPARE(cloud->property("downloads").toList().size(), 6);
        // The first round must be over before the network changes. Otherwise its remaining tries
        // could mix with the new ones and upset the count.
        QTRY_COMPARE(view->property("isFetching").toBool(), false);

        // Downloads would succeed from now on, so a request made while the network is gone
        // couldn't go unnoticed: it would raise the count and set a picture.
        cloud->setProperty("downloadSucceeds", true);
        context->setNetworkAccessible(false);
        QTest::qWait(50);
        QCOMPARE(cloud->property("downloads").toList().size(), 6);
        context->setNetworkAccessible(true);
        QTRY_VERIFY(!model->property("thumbUrl").toUrl().isEmpty());
        QTRY_VERIFY(!model->property("favIconUrl").toUrl().isEmpty());
        const QString temp = qobject_cast<MvContext *>(context)->tempFolder().toLocalFile();
        QVERIFY(model->property("thumbUrl").toUrl().toLocalFile().startsWith(temp));
        // Each picture now succeeds on its first new try, so the six failures are followed by two
        // downloads.
        QCOMPARE(cloud->property("downloads").toList().size(), 8);

        // Both pictures known: the network coming back asks nothing more.
        context->setNetworkAccessible(false);
        context->setNetworkAccessible(true);
        QTest::qWait(50);
        QCOMPARE(cloud->property("downloads").toList().size(), 8);
        model->unbindView(view.get());
    }

    // ---- tables ----

    void tableLinesStopBeforeTheMinimum_data()
    {
        QTest::addColumn<bool>("column");
        QTest::addColumn<int>("line");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<qreal>("expected");
        // Columns 100 | 100 | 100 with a minimum of 40; rows 60 | 60 with minimums 30 and 20.
        QTest::newRow("column within") << true << 0 << 70.0 << 70.0;
        // The minimum itself isn't allowed: at 40 the line stays at 100. A refused line goes back
        // to where it was and isn't moved to the nearest allowed place.
        QTest::newRow("column at the minimum") << true << 0 << 40.0 << 100.0;
        QTest::newRow("column past the edge") << true << 0 << -10.0 << 100.0;
        QTest::newRow("column onto its neighbour") << true << 1 << 110.0 << 200.0;
        // This leaves 300 - 259 = 41 for the last column, just above 40. In the next row 261 would
        // leave 39.
        QTest::newRow("column towards the right edge") << true << 1 << 259.0 << 259.0;
        QTest::newRow("column at the right edge") << true << 1 << 261.0 << 200.0;
        QTest::newRow("row within") << false << 0 << 45.0 << 45.0;
        QTest::newRow("row above its minimum") << false << 0 << 25.0 << 60.0;
        // The row below ends at 120 and would keep 19, less than its own minimum of 20. The row
        // above has a minimum of 30, so each neighbour counts with its own value.
        QTest::newRow("row below the next minimum") << false << 0 << 101.0 << 60.0;
    }
    void tableLinesStopBeforeTheMinimum()
    {
        QFETCH(bool, column);
        QFETCH(int, line);
        QFETCH(qreal, to);
        QFETCH(qreal, expected);
        // Nodes are the far edges of columns and rows counted from the table's corner, not widths.
        // The last one therefore equals the table's full size.
        MvItemModel *model = makeModel(MvModuleItem::TypeTable,
            {{"columnNodes", QVariant::fromValue(QList<qreal>{100, 200, 300})},
             {"rowNodes", QVariant::fromValue(QList<qreal>{60, 120})},
             {"minCellWidth", 40.0},
             {"minRowHeights", QVariant::fromValue(QList<qreal>{30, 20})}});
        model->setSize(QSizeF(300, 120), false);
        std::unique_ptr<QQuickItem> view(makeView(MvModuleItem::TypeTable, model));
        QVariant at;
        QVERIFY(QMetaObject::invokeMethod(view.get(), column ? "dragColumnLine" : "dragRowLine",
                                          Q_RETURN_ARG(QVariant, at), Q_ARG(QVariant, line), Q_ARG(QVariant, to)));
        QCOMPARE(at.toReal(), expected);
    }

    // Presses on a table in a window, above an area that stands for the canvas: the canvas
    // gets a cell's first press, the cell takes a second one on it within 500 ms.
    void tableCellsTakeOnlyAQuickSecondPress_data()
    {
        QTest::addColumn<QList<int>>("cells");   // the cell pressed each time
        QTest::addColumn<QList<int>>("pauses");  // ms waited before each press
        QTest::addColumn<int>("canvasPresses");
        QTest::addColumn<QStringList>("taken");  // "row,column" of the presses the cells took
        QTest::newRow("one press") << QList<int>{0} << QList<int>{0} << 1 << QStringList{};
        // Cell numbers count row by row with three to a row: 3 is the first cell of the second
        // row, "1,0". The canvas gets the first press, the cell the second.
        QTest::newRow("quick second press") << QList<int>{3, 3} << QList<int>{0, 0} << 1 << QStringList{"1,0"};
        QTest::newRow("slow second press") << QList<int>{3, 3} << QList<int>{0, 700} << 2 << QStringList{};
        QTest::newRow("second press on another cell") << QList<int>{0, 1} << QList<int>{0, 0} << 2 << QStringList{};
        // The second press completes the pair, so the third is a first press again and goes to the
        // canvas, making two there.
        QTest::newRow("third press starts over")
            << QList<int>{2, 2, 2} << QList<int>{0, 0, 0} << 2 << QStringList{"0,2"};
    }
    void tableCellsTakeOnlyAQuickSecondPress()
    {
        QFETCH(QList<int>, cells);
        QFETCH(QList<int>, pauses);
        QFETCH(int, canvasPresses);
        QFETCH(QStringList, taken);
        QQuickWindow window;
        std::unique_ptr<QQuickItem> canvas = makePressCountingCanvas(window);
        QVERIFY(canvas);
        // Two rows of three 100 x 60 cells at (20, 20).
        MvItemModel *model = makeModel(MvModuleItem::TypeTable,
            {{"columnNodes", QVariant::fromValue(QList<qreal>{100, 200, 300})},
             {"rowNodes", QVariant::fromValue(QList<qreal>{60, 120})},
             {"contentTexts", QStringList{"a", "b", "c", "d", "e", "f"}}});
        model->setPosition(QPointF(20, 20));
        model->setSize(QSizeF(300, 120), false);
        // The view becomes a child of the counting canvas and lies above its mouse area, so it is
        // offered each press first.
        std::unique_ptr<QQuickItem> view(m_module->createItemView(MvModuleItem::TypeTable, canvas.get()));
        model->bindView(view.get());
        QStringList seen;
        // The signal is declared in QML and has no C++ member to point to, so the connection uses
        // text signatures.
        connect(view.get(), SIGNAL(cellPressed(int,int)), this, SLOT(recordCell(int,int)));
        // The list is local, so the pointer to it is taken back after the presses, before the list
        // can go out of scope.
        m_cells = &seen;
        // Presses are delivered to items whether or not the window was ever drawn.
        for (int i = 0; i < cells.size(); ++i) {
            QTest::qWait(pauses.at(i));
            // The middle of the cell: for cell 3 the column is 0 and the row 1, which gives (70,
            // 110).
            const QPoint at(20 + 50 + 100 * (cells.at(i) % 3), 20 + 30 + 60 * (cells.at(i) / 3));
            QTest::mousePress(&window, Qt::LeftButton, {}, at);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
        }
        m_cells = nullptr;
        QCOMPARE(canvas->property("presses").toInt(), canvasPresses);
        QCOMPARE(seen, taken);
        model->unbindView(view.get());
    }

    // Strokes take no presses of their own: a press on a stroke reaches the canvas beneath, and
    // a stroke's link badge, where one is shown, still takes its tap and opens its link.
    void strokesLeavePressesToTheCanvas_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("onBadge");
        QTest::newRow("plain stroke") << QUrl() << false;
        QTest::newRow("linked stroke, on the stroke") << QUrl("https://example.org/s") << false;
        QTest::newRow("linked stroke, on its badge") << QUrl("https://example.org/s") << true;
    }
    void strokesLeavePressesToTheCanvas()
    {
        QFETCH(QUrl, link);
        QFETCH(bool, onBadge);
        LinkRecorder recorder;
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        // The guard runs on every way out, including a failed check. It is declared after the
        // recorder, so the handler is removed while the recorder still exists.
        const auto unsetHandler = qScopeGuard([] { QDesktopServices::unsetUrlHandler("https"); });
        QQuickWindow window;
        std::unique_ptr<QQuickItem> canvas = makePressCountingCanvas(window);
        QVERIFY(canvas);
        // A thick straight stroke across the middle; its badges sit beside it in the canvas.
        auto *model = qobject_cast<MvPolylineModel *>(
            makeModel(MvModuleItem::TypePolyline, {{"lineWidth", 20.0}, {"linkUrl", link}}));
        QVERIFY(model);
        model->fitToPoints(QPolygonF{QPointF(0, 0), QPointF(300, 0)}, QPointF(50, 140));
        std::unique_ptr<QQuickItem> view(m_module->createItemView(MvModuleItem::TypePolyline, canvas.get()));
        model->bindView(view.get());
        QQuickItem *badge = nullptr;
        // The badge lies in an item beside the view, so the view itself is passed over. The first
        // match is kept.
        for (QQuickItem *holder : canvas->childItems()) {
            if (!badge && holder != view.get())
                badge = childOfType(holder, "MVLLinkUrl");
        }
        // A plain stroke has no badge to show; a linked one shows its link badge.
        QCOMPARE(badge && badge->isVisible(), !link.isEmpty());
        // The badge is aimed at in its middle. The stroke is pressed 40 units from its left end,
        // far from the badge at the right.
        const QPointF target = onBadge ? badge->mapToScene(QPointF(badge->width() / 2, badge->height() / 2))
                                       : view->mapToScene(QPointF(40, view->height() / 2));
        // Makes sure that the press really falls on the stroke. A press beside it would reach the
        // canvas too, and the test would pass without having tried anything.
        QVERIFY(view->contains(view->mapFromScene(target)) || onBadge);
        // Presses are delivered to items whether or not the window was ever drawn.
        QTest::mouseClick(&window, Qt::LeftButton, {}, target.toPoint());
        QCOMPARE(canvas->property("presses").toInt(), onBadge ? 0 : 1);
        QCOMPARE(recorder.opened, onBadge ? QList<QUrl>{link} : QList<QUrl>{});
        model->unbindView(view.get());
    }

    // ---- editors ----

    // An editor of `qmlType` ("MVLTextEditor", ...) working on the fixture's canvas.
    static QQuickItem *makeEditor(CanvasFixture &fixture, const char *qmlType)
    {
        QQmlComponent component(&fixture.engine);
        component.setData(QByteArray("import Mirvale.Controls\n") + qmlType + " {}", QUrl());
        auto *editor = qobject_cast<QQuickItem *>(component.create());
        if (!editor) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // The fixture stays the owner of the canvas and the caller becomes the owner of the
        // editor. Tests declare the fixture first, so the editor goes before its canvas.
        editor->setParentItem(fixture.canvas);
        editor->setProperty("canvas", QVariant::fromValue<QObject *>(fixture.canvas));
        return editor;
    }

    static void typeInto(QQuickItem *editor, const QString &text)
    {
        // Replaces the whole text at once through the editor's text area, with no key presses and
        // no need for focus.
        QObject *area = editor->property("textArea").value<QObject *>();
        area->setProperty("text", text);
    }

    static void invoke(QObject *object, const char *method)
    {
        QVERIFY(QMetaObject::invokeMethod(object, method));
    }

    void newTextLeftEmptyLeavesNothing()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLTextEditor"));
        QVERIFY(editor);
        MvItemModel *text = fixture.canvas->insertText(QString());
        QVERIFY(text);
        QCOMPARE(fixture.stack.count(), 1);
        // The editor is given the command that inserted the text. That lets it take the insertion
        // back, or add to it, and not record a second step.
        XCommand *insertion = fixture.stack.command(0);
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(text)),
                                          Q_ARG(QVariant, QVariant::fromValue<QObject *>(insertion))));
        QVERIFY(editor->property("isOpened").toBool());
        QSignalSpy closed(editor.get(), SIGNAL(closed()));
        invoke(editor.get(), "confirm");
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fixture.page()->items()->count(), 0);
        // The stack is empty, so the insertion was withdrawn from the history. A deletion recorded
        // after it would have left steps for a text nobody wrote.
        QCOMPARE(fixture.stack.count(), 0);
        QVERIFY(!editor->property("isOpened").toBool());
    }

    void textEditedToEmptyIsDeleted()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLTextEditor"));
        MvItemModel *text = fixture.addItem(fixture.page(), MvModuleItem::TypeText, QRectF(100, 100, 300, 40));
        text->setProperty("text", "was here");
        // The item was put on the page directly, so the page view is refreshed to have a view for
        // it before the editor looks for one.
        fixture.canvas->pageView()->refresh();
        QVERIFY(fixture.canvas->findItemView(text));
        // No insertion is handed over, which makes this the edit of an existing text. The item's
        // view is hidden while the editor stands in its place.
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(text)),
                                          Q_ARG(QVariant, QVariant())));
        QVERIFY(editor->property("isOpened").toBool());
        QVERIFY(!fixture.canvas->findItemView(text)->isVisible());
        typeInto(editor.get(), QString());
        invoke(editor.get(), "confirm");
        QCOMPARE(fixture.page()->items()->count(), 0);
    }

    void firstTextIsUndoneWithItsInsertion()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLTextEditor"));
        MvItemModel *text = fixture.canvas->insertText(QString());
        XCommand *insertion = fixture.stack.command(0);
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(text)),
                                          Q_ARG(QVariant, QVariant::fromValue<QObject *>(insertion))));
        typeInto(editor.get(), QStringLiteral("hello"));
        invoke(editor.get(), "confirm");
        QCOMPARE(fixture.page()->items()->count(), 1);
        QCOMPARE(text->property("text").toString(), QStringLiteral("hello"));
        // The typed text has joined the insertion in one step. Undo therefore removes the item as
        // a whole and doesn't stop at an empty one.
        QCOMPARE(fixture.stack.count(), 1);
        QVERIFY(fixture.canvas->findItemView(text)->isVisible());
        fixture.stack.undo();
        QCOMPARE(fixture.page()->items()->count(), 0);
        fixture.stack.redo();
        QCOMPARE(fixture.page()->items()->count(), 1);
    }

    void unchangedTextKeepsItsInsertion()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLTextEditor"));
        MvItemModel *text = fixture.canvas->insertText(QStringLiteral("kept"));
        XCommand *insertion = fixture.stack.command(0);
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(text)),
                                          Q_ARG(QVariant, QVariant::fromValue<QObject *>(insertion))));
        // Confirmed without typing: a text that isn't empty stays, and no second step is added for
        // an edit that changed nothing.
        invoke(editor.get(), "confirm");
        QCOMPARE(fixture.page()->items()->count(), 1);
        QCOMPARE(fixture.stack.count(), 1);
    }

    void newMemosFillTheViewColumnByColumn()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLMemoEditor"));
        QVERIFY(editor);
        editor->setProperty("visibleRect", QRectF(0, 0, 1920, 1080));
        QCOMPARE(editor->property("lastPos").toPointF(), QPointF(116, 72));
        // Notes follow each other downwards every 228 units. A fifth at 756 + 228 = 984 no longer
        // fits the height of 1080, so it starts the next column, 252 to the right at 368.
        const QList<QPointF> expected{{116, 72}, {116, 300}, {116, 528}, {116, 756}, {368, 72}};
        for (const QPointF &place : expected) {
            // The memo starts with its content marked as not valid, since its text is still to be
            // typed. Confirming the editor turns that round.
            MvItemModel *memo = fixture.canvas->insertMemo(QString(), {{"isContentValid", false}});
            QVERIFY(memo);
            // The stack grows by one with each note, so the insertion just made is the last
            // command and not the first.
            XCommand *insertion = fixture.stack.command(fixture.stack.count() - 1);
            QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(memo)),
                                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(insertion))));
            QVERIFY(editor->property("isOpened").toBool());
            typeInto(editor.get(), QStringLiteral("note"));
            invoke(editor.get(), "confirm");
            QCOMPARE(memo->position(), place);
            QVERIFY(memo->isContentValid());
        }
        // Each note is one undo step with its insertion.
        QCOMPARE(fixture.stack.count(), expected.size());
    }

    void cropFrameKeepsTwoHandles_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QRectF>("expected");
        // A 200 x 100 picture with the frame on all of it; handles are 18 units.
        QTest::newRow("left inwards") << "l" << QPointF(50, 0) << QRectF(50, 0, 150, 100);
        // Two handles need 36 units. After moving by 190 just 10 would remain, so the frame stays
        // as it was.
        QTest::newRow("left past the right edge") << "l" << QPointF(190, 0) << QRectF(0, 0, 200, 100);
        // Exactly 36 remain, 200 - 164, and that is allowed, unlike a table line at its minimum.
        QTest::newRow("left to two handles") << "l" << QPointF(164, 0) << QRectF(164, 0, 36, 100);
        QTest::newRow("left outside the picture") << "l" << QPointF(-20, 0) << QRectF(0, 0, 200, 100);
        // A corner moves two edges at once: 200 - 100 = 100 and 100 - 40 = 60.
        QTest::newRow("corner") << "rb" << QPointF(-100, -40) << QRectF(0, 0, 100, 60);
        QTest::newRow("bottom past the top") << "b" << QPointF(0, -90) << QRectF(0, 0, 200, 100);
        QTest::newRow("right outwards") << "r" << QPointF(30, 0) << QRectF(0, 0, 200, 100);
    }
    void cropFrameKeepsTwoHandles()
    {
        QFETCH(QString, handle);
        QFETCH(QPointF, by);
        QFETCH(QRectF, expected);
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLImageEditor"));
        QVERIFY(editor);
        editor->setSize(QSizeF(200, 100));
        QVariant frame;
        // Calls the calculation alone, with the frame, handle and movement as arguments, so no
        // picture has to be opened. The editor's size serves as the picture's size.
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "draggedFrame", Q_RETURN_ARG(QVariant, frame),
                                          Q_ARG(QVariant, QRectF(0, 0, 200, 100)), Q_ARG(QVariant, handle),
                                          Q_ARG(QVariant, by.x()), Q_ARG(QVariant, by.y())));
        QCOMPARE(frame.toRectF(), expected);
    }

    void wholePictureCropChangesNothing()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLImageEditor"));
        const QUrl picture = writePng("whole.png", QSize(64, 48));
        MvItemModel *image = fixture.addItem(fixture.page(), MvModuleItem::TypeImage, QRectF(10, 20, 64, 48));
        image->setProperty("url", picture);
        fixture.canvas->pageView()->refresh();
        QVERIFY(fixture.canvas->findItemView(image));
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(image))));
        QVERIFY(editor->property("isOpened").toBool());
        // Opening records the picture as its own source, which happens before the command count is
        // taken.
        QCOMPARE(image->property("sourceUrl").toUrl(), picture);
        const int commands = fixture.stack.count();
        QSignalSpy closed(editor.get(), SIGNAL(closed()));
        invoke(editor.get(), "confirm");
        // Closing may come after confirm has returned, so the signal is waited for. The text
        // editor, in contrast, closes within the call.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(image->property("url").toUrl(), picture);
        QCOMPARE(image->position(), QPointF(10, 20));
        QCOMPARE(image->size(), QSizeF(64, 48));
        QCOMPARE(fixture.stack.count(), commands);
        QVERIFY(fixture.canvas->findItemView(image)->isVisible());
    }

    void croppingWritesOneStep()
    {
        CanvasFixture fixture(kProgramRegistry, kPlainCanvas, 1, true);
        std::unique_ptr<QQuickItem> editor(makeEditor(fixture, "MVLImageEditor"));
        const QUrl picture = writePng("crop.png", QSize(200, 100));
        MvItemModel *image = fixture.addItem(fixture.page(), MvModuleItem::TypeImage, QRectF(0, 0, 200, 100));
        image->setProperty("url", picture);
        fixture.canvas->pageView()->refresh();
        QVERIFY(QMetaObject::invokeMethod(editor.get(), "openFor", Q_ARG(QVariant, QVariant::fromValue<QObject *>(image))));
        // Sets the frame as if a handle had been dragged, to the right half of the 200 x 100
        // picture. As a fraction this is 100 / 200 = 0.5 for both start and width.
        editor->setProperty("frame", QRectF(100, 0, 100, 100));
        QSignalSpy closed(editor.get(), SIGNAL(closed()));
        invoke(editor.get(), "confirm");
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(fixture.stack.count(), 1);
        QCOMPARE(image->property("sourceClipRect").toRectF(), QRectF(0.5, 0, 0.5, 1));
        QCOMPARE(QImage(image->property("url").toUrl().toLocalFile()).size(), QSize(100, 100));
        // The item moves right by the part cut off, so what remains of the picture stays where it
        // was on the page.
        QCOMPARE(image->position(), QPointF(100, 0));
        QCOMPARE(image->size(), QSizeF(100, 100));
        // One undo restores address and size together, since the crop wrote them in a single step.
        fixture.stack.undo();
        QCOMPARE(image->property("url").toUrl(), picture);
        QCOMPARE(image->size(), QSizeF(200, 100));
    }
};

// Supplies main with the application object that the QML engine and the fonts need. The moc file
// included after it is required because classes with Q_OBJECT are defined in this source file and
// not in a header.
QTEST_MAIN(TestItemViews)
#include "tst_itemviews.moc"
