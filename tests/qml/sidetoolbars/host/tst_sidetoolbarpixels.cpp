#include "EditorHarness.h"
#include "TestAppContext.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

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
    QVariant eval(const QString &script) const { return m_harness.eval(script); }

    QTemporaryDir m_home;
    EditorHarness m_harness;
};

void SideToolbarPixels::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    QVERIFY2(m_harness.load(QStringLiteral("tst_sidetoolbarpixels"), {}, {}, QSize(1280, 720)),
             qPrintable(m_harness.errorString()));
}

void SideToolbarPixels::cleanupTestCase()
{
    m_harness.unload();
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

    const QImage frame = m_harness.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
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
