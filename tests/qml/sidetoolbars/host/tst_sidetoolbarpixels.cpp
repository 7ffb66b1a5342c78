#include "TestAppContext.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Two shapes selected in the real editor with their side toolbar shown, in real frames on an X
// server, against a reviewed picture of the bar and its surroundings. Pixels may differ by a
// little (antialiasing, drivers); a frame that fails is kept as a PNG whose path the failure
// names.
class SideToolbarPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void groupBarBesideTwoShapes();

private:
    QVariant eval(const QString &script);

    QTemporaryDir m_home;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QObject *m_root = nullptr;
};

static const char *kHarness = R"(
import QtQuick
import Mirvale

Item {
    id: root
    width: 1280
    height: 720
    property alias editor: _editor

    MirvaleModule { id: _module }
    MVLEditor {
        id: _editor
        anchors.fill: parent
        module: _module
    }
    Component.onCompleted: {
        Mirvale.module = _module
        Mirvale.editor = _editor
        Mirvale.canvas = _editor.canvas
        Mirvale.selection = _editor.selection
    }
}
)";

QVariant SideToolbarPixels::eval(const QString &script)
{
    QQmlExpression expression(qmlContext(m_root), m_root, script);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning().noquote() << "script failed:" << script << expression.error().toString();
    return result;
}

void SideToolbarPixels::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(m_engine.get());
    component.setData(kHarness, QUrl(QStringLiteral("qrc:/tst_sidetoolbarpixels/Harness.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1280, 720);
    m_root = component.create();
    QVERIFY2(m_root, qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(m_root)->setParentItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SideToolbarPixels::cleanupTestCase()
{
    delete m_root;
    m_root = nullptr;
    m_window.reset();
    m_engine.reset();
}

void SideToolbarPixels::groupBarBesideTwoShapes()
{
    eval(QStringLiteral("editor.resetScene(); editor.mode = MVLStyle.selectMode"));
    QTRY_VERIFY(eval(QStringLiteral("!!editor.canvas.pageModel")).toBool());
    eval(QStringLiteral(
        "editor.canvas.insertRect(Qt.rect(500, 450, 300, 200), { fillColor: '#3050a0', lineWidth: 4 });"
        "editor.canvas.insertOval(Qt.rect(950, 420, 240, 240), { lineColor: '#202020', lineWidth: 8 });"
        "editor.canvas.trySelectAll()"));
    QTRY_VERIFY(eval(QStringLiteral("!!editor.controlMenu.tool && editor.controlMenu.tool.visible")).toBool());
    auto *bar = eval(QStringLiteral("editor.controlMenu.tool")).value<QQuickItem *>();
    QTest::qWait(300);

    const QImage frame = m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = frame.devicePixelRatio();
    const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    // The bar, its shadow and the top of the selection under it.
    const QRect area = QRectF(barRect.x() - 24, barRect.y() - 24, barRect.width() + 48,
                              barRect.height() + 160).toAlignedRect();
    const QImage shown = frame.copy(QRect(area.topLeft() * dpr, area.size() * dpr));

    const QString reference = QStringLiteral(SOURCE_DIR "/reference/groupbar.png");
    const QString kept = QDir::temp().filePath(QStringLiteral("tst_sidetoolbarpixels-groupbar.png"));
    const QImage want = QImage(reference).convertToFormat(QImage::Format_RGB32);
    if (want.size() != shown.size()) {
        shown.save(kept);
        QFAIL(qPrintable(QStringLiteral("no reference of this size; the frame is kept in %1").arg(kept)));
    }
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = want.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > 40 || qAbs(qGreen(a) - qGreen(b)) > 40
                || qAbs(qBlue(a) - qBlue(b)) > 40)
                ++differing;
        }
    }
    if (differing > shown.width() * shown.height() / 100) {
        shown.save(kept);
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ from the reference; the frame is kept in %2")
                             .arg(differing).arg(kept)));
    }
}

QTEST_MAIN(SideToolbarPixels)
#include "tst_sidetoolbarpixels.moc"
