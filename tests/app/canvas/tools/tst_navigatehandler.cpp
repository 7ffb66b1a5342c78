// The canvas's navigate handler on a real canvas: contact scripts with a driven clock against
// the page's visible rectangle, stated as a scale and a page point that stays under the fingers.

#include "PenCanvas.h"

#include "ContactScript.h"

#include "MvNavigateHandler.h"

#include <QtTest>

#include <cmath>

namespace {

// The page point shown at canvas point `p` for a visible rectangle (the canvas, 960 wide,
// shows the whole 1920-unit viewport).
QPointF pageAt(const QRectF &visibleRect, const QPointF &p)
{
    return visibleRect.topLeft() + p * (visibleRect.width() / 960.0);
}

// Two fingers pressed 200 apart, then held still for a first zoom evaluation at 100 ms (the
// first evaluation of all compares with nothing and zooms to the start scale, a no-op).
const char *const kPinchStart = "t0; d1 200,270; d2 400,270; t100; m1 200,270; ";

QString outlierScript()
{
    QString script = QString::fromLatin1(kPinchStart);
    // Nine evaluations while both fingers move down together: the distance hardly changes.
    for (int k = 1; k <= 9; ++k) {
        const int t = 100 + 100 * k;
        script += QStringLiteral("t%1; m1 200,%2; t%3; m2 400,%2; ").arg(t).arg(270 + 10 * k).arg(t + 10);
    }
    // Then a spread of 60, which by itself would zoom.
    return script + QStringLiteral("t1100; m2 460,360");
}

}  // namespace

class TestNavigateHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gestures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<double>("scale");
        // The page point under `from` before the gesture is under `to` after it.
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        const QString pinch = QString::fromLatin1(kPinchStart);

        QTest::newRow("one finger drags the page") << "d1 100,100; m1 150,120" << "TT" << 2.0
                                                   << QPointF(100, 100) << QPointF(150, 120);
        QTest::newRow("parallel fingers pan without zoom")
            << "t0; d1 100,200; d2 300,200; t100; m1 100,200; t110; m1 130,210; m2 330,210; "
               "t200; m1 160,220; t210; m2 360,220"
            << "TTTTTTT" << 2.0 << QPointF(200, 200) << QPointF(260, 220);
        // The pan comes first, then the zoom about the start midpoint.
        QTest::newRow("spread zooms about the start midpoint")
            << pinch + "t200; m2 460,270" << "TTTT" << 2.6 << QPointF(270, 270) << QPointF(300, 270);
        QTest::newRow("zoom waits 50 ms") << pinch + "t120; m2 460,270" << "TTTT" << 2.0
                                          << QPointF(270, 270) << QPointF(300, 270);
        QTest::newRow("equal x leaves a group empty")
            << "t0; d1 200,200; d2 200,300; t100; m1 200,100; t200; m2 200,400" << "TTFF" << 2.0
            << QPointF(200, 200) << QPointF(200, 200);
        // 290 / 250 of the start scale: the distance change is measured from the last pinch's
        // 200, not from this pinch's own start of 250.
        QTest::newRow("first evaluation compares with the previous pinch")
            << pinch + "f; t1000; d1 200,270; d2 450,270; t1100; m2 490,270" << "TTTTTT" << 2.32
            << QPointF(305, 270) << QPointF(325, 270);
        QTest::newRow("outlier after 10 samples counts as the mean")
            << outlierScript() << QString(22, QLatin1Char('T')) << 2.0 << QPointF(300, 270)
            << QPointF(330, 360);
        QTest::newRow("lifted finger") << "d1 100,100; u1 100,100; m1 150,150; u1 150,150"
                                       << "TTFF" << 2.0 << QPointF(100, 100) << QPointF(100, 100);
    }
    void gestures()
    {
        QFETCH(QString, answers);
        QFETCH(QString, script);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(double, scale);
        PenCanvas rig;
        // Zoomed in to 2 on the page's middle, so a pan has room both ways.
        rig.page()->setVisibleRect(QRectF(480, 270, 960, 540));
        QCOMPARE(rig.page()->scale(), 2.0);
        const QRectF before = rig.page()->visibleRect();
        const int revisions = rig.stack.count();

        auto navigate = std::dynamic_pointer_cast<MvNavigateHandler>(rig.canvas->navigateHandler());
        QVERIFY(navigate);
        qint64 clock = 0;
        navigate->setClock([&clock] { return clock; });
        QCOMPARE(ContactScript::play(*navigate, script, &clock), answers);

        const QRectF after = rig.page()->visibleRect();
        QVERIFY(std::isfinite(after.x()) && std::isfinite(after.width()));
        QVERIFY2(std::abs(rig.page()->scale() - scale) < 1e-9,
                 qPrintable(QString::number(rig.page()->scale())));
        const QPointF drift = pageAt(after, to) - pageAt(before, from);
        QVERIFY2(std::hypot(drift.x(), drift.y()) < 1e-6,
                 qPrintable(QStringLiteral("drift %1,%2").arg(drift.x()).arg(drift.y())));
        // Navigation is no edit: nothing to undo, nothing for the room.
        QCOMPARE(rig.stack.count(), revisions);
        QVERIFY(rig.coordinator.hooks().isEmpty());
    }

    // An empty group leaves no unusable value behind: the next pinch zooms as usual.
    void pinchAfterEqualXStillZooms()
    {
        PenCanvas rig;
        rig.page()->setVisibleRect(QRectF(480, 270, 960, 540));
        auto navigate = std::dynamic_pointer_cast<MvNavigateHandler>(rig.canvas->navigateHandler());
        QVERIFY(navigate);
        qint64 clock = 0;
        navigate->setClock([&clock] { return clock; });
        ContactScript::play(*navigate, "d1 200,200; d2 200,300; t100; m1 200,100; f", &clock);
        ContactScript::play(*navigate, QString::fromLatin1(kPinchStart) + "t200; m2 500,270; f", &clock);
        QVERIFY2(std::abs(rig.page()->scale() - 3.0) < 1e-9,
                 qPrintable(QString::number(rig.page()->scale())));
    }

    // Unknown modes and the space bar reach this handler.
    void canvasRoutesUnknownModesHere()
    {
        PenCanvas rig;
        rig.canvas->setMode(42);
        QVERIFY(std::dynamic_pointer_cast<MvNavigateHandler>(rig.canvas->currentHandler()));
        QCOMPARE(rig.canvas->currentHandler(), rig.canvas->navigateHandler());
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestNavigateHandler)
#include "tst_navigatehandler.moc"
