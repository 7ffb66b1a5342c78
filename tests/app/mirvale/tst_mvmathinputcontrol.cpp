#include "LogCapture.h"
#include "MvMathInputControl.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The math input panel: it never opens on this system and says why; the capture of a formula
// preview (made transparent and cut to the formula) is real, on synthetic pictures and through
// a grab of the screen.
class TestMvMathInputControl : public QObject
{
    Q_OBJECT

private:
    static constexpr QRgb White = 0xFFFFFFFF;
    static constexpr QRgb Black = 0xFF000000;
    static constexpr QRgb Stop = 0xFFFEFDE1;

    // A white preview with the given pixels set.
    static QImage preview(const QList<std::pair<QPoint, QRgb>> &pixels, QSize size = QSize(40, 20))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(White);
        for (const auto &[at, color] : pixels)
            image.setPixel(at, color);
        return image;
    }

private Q_SLOTS:
    void panelNeverOpens()
    {
        LogCapture log;
        MvMathInputControl control;
        QSignalSpy opened(&control, &MvMathInputControl::isOpenedChanged);
        QVERIFY(!control.isAvailable());
        control.show(100, 50, 960, 540);
        QVERIFY(!control.isOpened());
        QCOMPARE(opened.count(), 0);
        QCOMPARE(log.count(QStringLiteral("[SKIP] math input panel: no formula recogniser on this platform")), 1);
    }

    // The size the preview is cut to, and which pixels are left opaque.
    void cleanPreview_data()
    {
        QTest::addColumn<QImage>("input");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QPoint>>("opaque");
        QTest::addColumn<QList<QPoint>>("transparent");
        QTest::newRow("nothing written") << preview({}) << QSize(0, 0) << QList<QPoint>{} << QList<QPoint>{};
        // Cut 5 past the last black column, down to (not including) the last black row.
        QTest::newRow("one black pixel") << preview({{{7, 3}, Black}, {{2, 1}, Black}}) << QSize(12, 3)
                                         << QList<QPoint>{{2, 1}} << QList<QPoint>{{0, 0}, {11, 2}};
        // The pale yellow pixel ends the scan: its row is the last, and black below is not seen.
        QTest::newRow("stop row") << preview({{{4, 2}, Black}, {{9, 6}, Stop}, {{30, 8}, Black}, {{1, 6}, White}})
                                  << QSize(9, 6) << QList<QPoint>{{4, 2}} << QList<QPoint>{{0, 5}};
        // Light grey (every channel above 99) goes; a channel at 99 keeps the pixel.
        QTest::newRow("grey 100 against 99")
            << preview({{{3, 2}, qRgb(100, 100, 100)}, {{5, 2}, qRgb(99, 200, 200)}, {{6, 2}, qRgb(200, 200, 99)},
                        {{10, 4}, Black}})
            << QSize(15, 4) << QList<QPoint>{{5, 2}, {6, 2}} << QList<QPoint>{{3, 2}, {0, 0}};
        // Only opaque black marks the formula's extent.
        QTest::newRow("faint black") << preview({{{20, 9}, qRgba(0, 0, 0, 128)}, {{3, 4}, Black}, {{1, 2}, Black}})
                                     << QSize(8, 4) << QList<QPoint>{{1, 2}} << QList<QPoint>{{3, 3}};
    }

    void cleanPreview()
    {
        QFETCH(QImage, input);
        QFETCH(QSize, size);
        QFETCH(QList<QPoint>, opaque);
        QFETCH(QList<QPoint>, transparent);
        const QImage cleaned = MvMathInputControl::cleanPreview(input);
        QCOMPARE(cleaned.size(), size);
        for (const QPoint &p : opaque)
            QVERIFY2(cleaned.pixel(p) == input.pixel(p),
                     qPrintable(QStringLiteral("(%1, %2) opaque").arg(p.x()).arg(p.y())));
        for (const QPoint &p : transparent)
            QVERIFY2(qAlpha(cleaned.pixel(p)) == 0, qPrintable(QStringLiteral("(%1, %2) transparent").arg(p.x()).arg(p.y())));
    }

    // A preview on the screen is photographed, cleaned and saved where asked; a blank area
    // cuts to nothing, which cannot be saved.
    void screenshotOfPreview()
    {
        QImage formula = preview({}, QSize(120, 60));
        {
            QPainter painter(&formula);
            painter.fillRect(QRect(20, 10, 30, 20), Qt::black);
            painter.fillRect(QRect(0, 50, 120, 10), QColor(Stop));
        }
        QLabel label;
        label.setWindowFlag(Qt::FramelessWindowHint);
        label.setContentsMargins(0, 0, 0, 0);
        label.setPixmap(QPixmap::fromImage(formula));
        label.setGeometry(100, 100, 120, 60);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QPoint at = label.mapToGlobal(QPoint(0, 0));

        QTemporaryDir dir;
        MvMathInputControl control;
        const QString path = dir.filePath(QStringLiteral("formula.png"));
        const QUrl saved = control.screenshot(at.x(), at.y(), 120, 60, QUrl::fromLocalFile(path));
        QCOMPARE(saved, QUrl::fromLocalFile(path));
        const QImage read(path);
        QCOMPARE(read.size(), QSize(20 + 30 - 1 + 5, 50));
        QCOMPARE(qAlpha(read.pixel(0, 0)), 0);
        QCOMPARE(read.pixel(30, 20), Black);

        LogCapture log;
        QCOMPARE(control.screenshot(at.x() + 60, at.y(), 60, 40, QUrl::fromLocalFile(dir.filePath(QStringLiteral("blank.png")))),
                 QUrl());
        QCOMPARE(log.count(QStringLiteral("[FAIL] can not save screenshot to:")), 1);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvMathInputControl)
#include "tst_mvmathinputcontrol.moc"
