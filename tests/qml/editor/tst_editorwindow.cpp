#include "MvCanvasView.h"
#include "MvItemModel.h"
#include "MvVectorImageModel.h"
#include "MvContext.h"
#include "PixelWindow.h"
#include "QmlWarnings.h"
#include "XEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPainter>
#include <QSvgRenderer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The real window (main.qml, the workspace and its editor) drawn on a virtual X server: two
// selected items show the four corner handles and the rotate handle where the selection puts
// them, and no side handle.
class EditorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void twoSelectedItemsShowCornerAndRotateHandles();
    void builtInFiguresShow_data();
    void builtInFiguresShow();

private:
    QVariant eval(const QString &script);

    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_reacher;  // made in a file that imports the modules
    QObject *m_editor = nullptr;
};

QVariant EditorWindow::eval(const QString &script)
{
    QQmlExpression expression(qmlContext(m_reacher.get()), m_editor, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << "script failed:" << script << expression.error().toString();
    return result;
}

void EditorWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("MIRVALE_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    // The first-start questions are answered, so the editor is what the window shows.
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("EULAUpdatedDate"),
                      XEnvironment::var(QStringLiteral("EULA.updatedDate"), QString()).toString());
    settings.setValue(QStringLiteral("agreePrivacyPolicy"), 2);
    settings.sync();
    QmlWarnings::instance().install();

    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qml/Mirvale/main.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject *root = component.createWithInitialProperties({{QStringLiteral("showsSplash"), false}});
    m_window.reset(qobject_cast<QQuickWindow *>(root));
    QVERIFY(m_window);
    m_window->resize(1920, 1080);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The editor that the workspace made, reached as the rest of the QML reaches it.
    QQmlComponent reach(m_engine.get());
    reach.setData("import QtQml\nimport QtQuick\nimport Mirvale\nQtObject { readonly property var editor: Mirvale.editor }",
                  QUrl(QStringLiteral("qrc:/tst_editorwindow/Reach.qml")));
    m_reacher.reset(reach.create());
    QVERIFY(m_reacher);
    QTRY_VERIFY((m_editor = m_reacher->property("editor").value<QObject *>()) != nullptr);
    QTRY_VERIFY(eval(QStringLiteral("canvas.pageModel !== null")).toBool());
}

void EditorWindow::cleanupTestCase()
{
    m_reacher.reset();
    m_window.reset();
    m_engine.reset();
}

void EditorWindow::twoSelectedItemsShowCornerAndRotateHandles()
{
    eval(QStringLiteral("mode = MVLStyle.selectMode;"
                        "canvas.insertRect(Qt.rect(600, 250, 300, 150), {});"
                        "canvas.insertOval(Qt.rect(1000, 300, 200, 200), {});"
                        "canvas.trySelectAll()"));
    auto *selection = eval(QStringLiteral("selection")).value<QQuickItem *>();
    QVERIFY(selection);
    QTRY_COMPARE(selection->property("count").toInt(), 2);
    QTRY_VERIFY(selection->isVisible());
    QTest::qWait(200);

    const QImage frame = m_window->grabWindow();
    QVERIFY(!frame.isNull());
    const double ratio = frame.width() / double(m_window->width());
    auto pixel = [&](QPointF at) {
        return frame.pixelColor(qRound(at.x() * ratio), qRound(at.y() * ratio));
    };
    auto where = [&](double x, double y) { return selection->mapToScene(QPointF(x, y)); };

    const double w = selection->width();
    const double h = selection->height();
    const double borderOffset = eval(QStringLiteral("MVLStyle.selectionBorderOffset")).toDouble();
    const double borderWidth = eval(QStringLiteral("MVLStyle.selectionBorderWidth")).toDouble();
    const double offset = (2 * borderOffset - borderWidth) / 2;
    const double corner = eval(QStringLiteral("MVLStyle.selectionCornerSize")).toDouble();
    const double rotate = eval(QStringLiteral("MVLStyle.selectionRotateCornerSize")).toDouble();
    const QColor handle(QStringLiteral("#4a6ee4"));

    const QList<QPointF> corners{where(-offset, -offset), where(w + offset, -offset),
                                 where(-offset, h + offset), where(w + offset, h + offset)};
    for (const QPointF &at : corners) {
        QVERIFY2(colourNear(pixel(at), handle, 24),
                 qPrintable(QStringLiteral("corner at %1,%2 is %3")
                                .arg(at.x()).arg(at.y()).arg(pixel(at).name())));
    }
    // Two items: no side handles.
    for (const QPointF &at : {where(w / 2, -offset), where(-offset, h / 2)}) {
        QVERIFY2(!colourNear(pixel(at), handle, 24),
                 qPrintable(QStringLiteral("side handle drawn at %1,%2").arg(at.x()).arg(at.y())));
    }
    // The rotate handle: a white circle beyond the bottom-right corner; its rim (outside the
    // icon, which covers the middle 70 %) is white.
    const QPointF centre = where(w + corner + rotate / 2, h + corner + rotate / 2);
    const QPointF rim = centre + QPointF(0.42 * rotate, 0);
    QVERIFY2(colourNear(pixel(rim), Qt::white, 24),
             qPrintable(QStringLiteral("rotate rim is %1").arg(pixel(rim).name())));
}

// ---- vector images ----
void EditorWindow::builtInFiguresShow_data()
{
    QTest::addColumn<QString>("tag");
    QTest::newRow("cone") << "cone";
    QTest::newRow("cube") << "cube";
    QTest::newRow("cylinder") << "cylinder";
    QTest::newRow("sphere") << "sphere";
    QTest::newRow("tri-column") << "tri-column";
    QTest::newRow("tri-cone") << "tri-cone";
}

// Dark pixels (the outline) and pixels somewhat darker than the page (the shaded faces) in
// every other pixel of a box.
struct FigureInk
{
    int outline = 0;
    int faces = 0;
};

template<typename PixelAt>
static FigureInk countInk(PixelAt pixelAt, const QRect &box, const QColor &page)
{
    FigureInk ink;
    for (int y = box.top(); y < box.bottom(); y += 2) {
        for (int x = box.left(); x < box.right(); x += 2) {
            const QColor c = pixelAt(x, y);
            if (c.lightness() < 60)
                ++ink.outline;
            else if (c.lightness() < page.lightness() - 8)
                ++ink.faces;
        }
    }
    return ink;
}

// The page around a figure: the colour most pixels of its box have (items of earlier tests may
// lie next to it, so no single pixel outside is trusted to be the page).
template<typename PixelAt>
static QColor commonestColour(PixelAt pixelAt, const QRect &box)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y < box.bottom(); y += 2) {
        for (int x = box.left(); x < box.right(); x += 2)
            ++counts[pixelAt(x, y).rgb()];
    }
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    return most == counts.cend() ? QColor(Qt::white) : QColor::fromRgb(most.key());
}

void EditorWindow::builtInFiguresShow()
{
    QFETCH(QString, tag);
    QmlWarnings::instance().take();
    auto *canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(canvas);
    // With the properties the shape pop gives (black lines of width 3, a transparent fill).
    auto *model = qobject_cast<MvItemModel *>(
        eval(QStringLiteral("insertShape('%1', 0, { lineWidth: 3, lineColor: 'black', "
                            "fillColor: 'transparent' })")
                 .arg(tag))
            .value<QObject *>());
    QVERIFY(model);
    QQuickItem *view = nullptr;
    QTRY_VERIFY((view = canvas->findItemView(model)) != nullptr);
    QCOMPARE(view->metaObject()->className(), "MvVectorImageView");
    QVERIFY(view->width() > 0 && view->height() > 0);
    auto *applied = view->property("model").value<QObject *>();
    QCOMPARE(applied, model);
    QVERIFY(!qobject_cast<MvVectorImageModel *>(model)->svgData(view->size()).isEmpty());
    QCOMPARE(QmlWarnings::instance().take(), QStringList());

    // On screen: the figure as Qt's own SVG renderer draws the same recoloured picture, not a
    // blank box. With a transparent fill the faces are only the shading, so the counts are
    // measured against that reference rather than fixed shares. The view draws once its picture
    // is ready, which a loaded machine delays: look again until then.
    const QRect box = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()))
                          .adjusted(2, 2, -2, -2)
                          .toAlignedRect();
    const QSize size = view->size().toSize();
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::white);
    {
        QSvgRenderer renderer(qobject_cast<MvVectorImageModel *>(model)->svgData(view->size()));
        QVERIFY(renderer.isValid());
        QPainter painter(&reference);
        renderer.render(&painter, QRectF(QPointF(), view->size()));
    }
    const FigureInk wanted = countInk(
        [&](int x, int y) {
            const QPoint at(x - box.left() + 2, y - box.top() + 2);
            return reference.valid(at) ? reference.pixelColor(at) : QColor(Qt::white);
        },
        box, QColor(Qt::white));
    QVERIFY2(wanted.outline > 0 && wanted.faces > 0,
             qPrintable(QStringLiteral("reference: outline %1, faces %2")
                            .arg(wanted.outline).arg(wanted.faces)));
    FigureInk seen;
    const auto look = [&] {
        const QImage frame = m_window->grabWindow();
        const double ratio = frame.width() / double(m_window->width());
        const auto at = [&](int x, int y) {
            return frame.pixelColor((QPointF(x, y) * ratio).toPoint());
        };
        seen = countInk(at, box, commonestColour(at, box));

        return seen.outline >= wanted.outline / 2 && seen.outline <= wanted.outline * 2
               && seen.faces >= wanted.faces / 2 && seen.faces <= wanted.faces * 2;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(look(), qPrintable(QStringLiteral("outline %1, faces %2; Qt draws "
                                                                "outline %3, faces %4")
                                                     .arg(seen.outline).arg(seen.faces)
                                                     .arg(wanted.outline).arg(wanted.faces)),
                              10000);
    QVERIFY(canvas->deleteItems({model}));
}

QTEST_MAIN(EditorWindow)

#include "tst_editorwindow.moc"
