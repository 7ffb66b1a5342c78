// Strokes stay crisp across a zoom: in the program's root window on the virtual X server, a
// stroke is drawn with the mouse, the view is zoomed by a run of wheel notches about it, and a
// second stroke is drawn at the new scale. Once the zoom has settled, the anti-aliased edge of
// the first stroke is as wide on screen as the second's, measured across both strokes.

#include "MvCanvasView.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "MvPageView.h"
#include "MvScaleSettler.h"
#include "RootWindow.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The window shows the 1920 x 1080 viewport at scale 1, so page units are pixels before a zoom.
const QSize kWindowSize(1920, 1080);
// Wide enough that the stroke has a solid core at every scale tested.
constexpr double kLineWidth = 10.0;
// One wheel notch zooms by 0.05.
constexpr double kScalePerNotch = 0.05;
// The zoom turns about the first stroke's middle, which therefore stays on this spot.
const QPoint kPivot(960, 500);
// The second stroke, drawn after the zoom, this far below on screen.
constexpr int kSecondStrokeOffset = 160;

// Darkness of a pixel over the white page: 0 white, 1 black.
double darknessAt(const QImage &image, int x, int y)
{
    return 1.0 - qGray(image.pixel(x, y)) / 255.0;
}

// Where the profile first reaches `level` walking from `from` by `step`, with linear
// interpolation between pixel centres; NaN when it never does.
double crossing(const QList<double> &profile, int from, int to, int step, double level)
{
    for (int i = from; i != to; i += step) {
        const double a = profile[i];
        const double b = profile[i + step];
        if (a < level && b >= level)
            return i + step * (level - a) / (b - a);
    }
    return std::nan("");
}

// The width of the anti-aliased edges of a horizontal stroke crossing column x near y: the
// distance from 10 % to 90 % darkness, averaged over the top and bottom edge and over a few
// columns. NaN when no solid stroke crosses there.
double edgeWidth(const QImage &image, int x, int y, int reach)
{
    double sum = 0;
    int edges = 0;
    for (int column = x - 8; column <= x + 8; column += 4) {
        QList<double> profile;
        for (int row = y - reach; row <= y + reach; ++row)
            profile << darknessAt(image, column, row);
        const int peak = int(std::max_element(profile.begin(), profile.end()) - profile.begin());
        if (profile[peak] < 0.95)
            return std::nan("");
        const int last = int(profile.size()) - 1;
        sum += std::fabs(crossing(profile, 0, peak, 1, 0.9) - crossing(profile, 0, peak, 1, 0.1));
        sum += std::fabs(crossing(profile, last, peak, -1, 0.9)
                         - crossing(profile, last, peak, -1, 0.1));
        edges += 2;
    }
    return sum / edges;
}

}  // namespace

class TestZoomedStrokes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    MvCanvasView *m_canvas = nullptr;

    int itemCount() const { return int(m_canvas->pageModel()->items()->count()); }

    MvScaleSettler *settler() const
    {
        MvPageView *view = m_canvas->pageView();
        return view ? view->scaleSettler() : nullptr;
    }

    void drawLine(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(m_window, from + (to - from) * i / 20);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    }

    // A run of notches, each soon after the last, as a hand turns the wheel.
    void turnWheel(const QPoint &pos, int notches)
    {
        const QPoint angle(0, notches > 0 ? 120 : -120);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(pos, m_window->mapToGlobal(QPointF(pos)), QPoint(), angle,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window, &event);
            QTest::qWait(5);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = RootWindow::load(*m_engine, m_home.path(), kWindowSize);
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        m_canvas = m_window->findChild<MvCanvasView *>();
        QVERIFY(m_canvas);
        QTRY_COMPARE(m_canvas->size(), QSizeF(kWindowSize));
        // The edge measure reads darkness over white: black ink on a white page, whatever the
        // window's default pen and background are.
        m_canvas->setLineWidth(kLineWidth);
        m_canvas->setLineColor(Qt::black);
    }

    void init()
    {
        MvPageModel *page = m_canvas->pageModel();
        while (page->items()->count() > 0)
            page->items()->removeOne(page->items()->at(0));
        page->resetVisibleRect();
        page->setBackgroundColor(Qt::white);
        QCOMPARE(page->scale(), 1.0);
        QVERIFY(settler());
        QTRY_VERIFY(!settler()->isSettling());
    }

    void edgesMatchAfterZoom_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("zoomed in to 3x") << 3.0;
        QTest::newRow("zoomed out to 0.5x") << 0.5;
    }
    void edgesMatchAfterZoom()
    {
        QFETCH(double, scale);
        // The first stroke: 200 units long, centred on the pivot.
        drawLine(kPivot - QPoint(100, 0), kPivot + QPoint(100, 0));
        QTRY_COMPARE(itemCount(), 1);

        turnWheel(kPivot, int(std::lround((scale - 1.0) / kScalePerNotch)));
        QVERIFY2(std::fabs(m_canvas->pageModel()->scale() - scale) < 1e-6,
                 qPrintable(QString::number(m_canvas->pageModel()->scale())));

        // The second stroke, 80 pixels long on screen whatever the scale.
        const QPoint second = kPivot + QPoint(0, kSecondStrokeOffset);
        drawLine(second - QPoint(40, 0), second + QPoint(40, 0));
        QTRY_COMPARE(itemCount(), 2);
        QTRY_VERIFY(!settler()->isSettling());

        const QImage frame = m_window->grabWindow();
        const int reach = int(kLineWidth * scale) + 12;
        const double first = edgeWidth(frame, kPivot.x(), kPivot.y(), reach);
        const double fresh = edgeWidth(frame, second.x(), second.y(), reach);
        const QByteArray widths = QByteArray::number(first) + " vs " + QByteArray::number(fresh);
        QVERIFY2(std::isfinite(first) && std::isfinite(fresh), widths.constData());
        QVERIFY2(std::fabs(first - fresh) <= 0.5, widths.constData());
    }

    void cleanupTestCase()
    {
        if (m_window)
            QMetaObject::invokeMethod(m_window, "release");
        m_engine.reset();
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestZoomedStrokes)
#include "tst_zoomedstrokes.moc"
