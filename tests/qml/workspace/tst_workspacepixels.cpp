/*
 * Shows the workspace in a real window and judges grabbed frames by the mean colour of chosen
 * rectangles. The set-up points home and settings at a temporary directory, so the program behaves
 * as on a first start. The one test then walks a fixed path: agreement open, agreement scrolled
 * and accepted, privacy choice made, page shown. Each stage polls a QML property before it goes
 * on, since the views open and close over several frames. Colours are measured by meanColour(),
 * judged by expectArea(), and a frame that fails is written by keepFrame().
 */
#include "MvContext.h"
#include "XEnvironment.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The first start as the user sees it, in real frames on an X server: the licence agreement over
// the whiteboard, then, once the questions are answered, the whiteboard's page filling the
// window. Regions are compared by their mean colour with a tolerance; a failing frame is kept
// as a PNG whose path the failure names.
class tst_WorkspacePixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstStartShowsTheAgreementThenThePage();

private:
    // The mean colour of the rectangle of the frame.
    static QColor meanColour(const QImage &frame, const QRect &area);
    // Fails with the frame kept on disk when the area's mean colour is not near `want`.
    bool expectArea(const QImage &frame, const QRect &area, const QColor &want, int tolerance,
                    const char *what);
    // Writes the frame and returns its path, for use in a failure message.
    QString keepFrame(const QImage &frame, const QString &name);

    QTemporaryDir m_home;
    QQmlEngine *m_engine = nullptr;
};

namespace {
// The same size as the Window in windowQml(). Change the two together: the frame size and the
// box's position are checked against this one.
const QSize windowSize(1280, 720);

// The window exposes the workspace through an alias and counts its screenDetected signals in
// `detected`, so the test can read both as plain properties from C++.
QByteArray windowQml()
{
    return QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Window
import Mirvale

Window {
    id: _window

    width: 1280
    height: 720
    visible: true
    color: "white"

    property alias workspace: _workspace
    property int detected: 0

    MVLWorkspace {
        id: _workspace
        anchors.fill: parent
        focus: true
        onScreenDetected: _window.detected++
    }
}
)");
}
}  // namespace

// The environment variables are set first, so that the calls after them already run with the
// test's folders in place. The style is chosen here too, before any engine loads the controls.
void tst_WorkspacePixels::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("MIRVALE_HOME", m_home.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    XEnvironment::setVar(QStringLiteral("appupdate.server"), false);
    MvContext::installFactory();
}

QColor tst_WorkspacePixels::meanColour(const QImage &frame, const QRect &area)
{
    // RGB32 stores each pixel as one 32-bit value, which is what lets a scan line be read as an
    // array of QRgb below.
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    // Keeps the loops inside the image. An area wholly outside it becomes empty, the loops do not
    // run, and the result is black.
    const QRect clipped = area.intersected(image.rect());
    // 64-bit sums: a white frame of 3840 x 2160 pixels already adds up to 2,115,072,000 per
    // channel, close to the limit of a 32-bit int.
    qint64 red = 0, green = 0, blue = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
        }
    }
    // At least 1, so that an empty area does not divide by zero.
    const qint64 count = qMax<qint64>(1, qint64(clipped.width()) * clipped.height());
    return QColor(int(red / count), int(green / count), int(blue / count));
}

QString tst_WorkspacePixels::keepFrame(const QImage &frame, const QString &name)
{
    // Lies in the system's temporary folder rather than in m_home, which is deleted with the test
    // object. The name is fixed, so a later failure of the same name replaces the picture.
    const QString path = QDir::temp().filePath(QStringLiteral("tst_workspacepixels_%1.png").arg(name));
    frame.save(path);
    return path;
}

bool tst_WorkspacePixels::expectArea(const QImage &frame, const QRect &area, const QColor &want,
                                     int tolerance, const char *what)
{
    const QColor seen = meanColour(frame, area);
    // Each channel is compared by itself and the limit counts as near: for white and a tolerance
    // of 12, a mean of 243 passes and 242 fails.
    const bool near = qAbs(seen.red() - want.red()) <= tolerance
                      && qAbs(seen.green() - want.green()) <= tolerance
                      && qAbs(seen.blue() - want.blue()) <= tolerance;
    if (!near) {
        // The label doubles as the file name, with "page left" becoming "page_left".
        const QString path = keepFrame(frame, QString::fromLatin1(what).replace(QLatin1Char(' '), QLatin1Char('_')));
        qWarning("%s: mean colour %s, expected %s (±%d); frame kept at %s", what,
                 qPrintable(seen.name()), qPrintable(want.name()), tolerance, qPrintable(path));
    }
    return near;
}

void tst_WorkspacePixels::firstStartShowsTheAgreementThenThePage()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(&engine);
    component.setData(windowQml(), QUrl(QStringLiteral("qrc:/tst_workspacepixels/window.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY(window);
    // An unexposed window may have rendered nothing yet, so the frames are grabbed only after
    // this.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto *workspace = window->property("workspace").value<QQuickItem *>();
    QVERIFY(workspace);
    auto *agreement = workspace->property("eulaView").value<QObject *>();
    QVERIFY(agreement);
    QTRY_VERIFY(agreement->property("opened").toBool());

    // The agreement: a white box in the middle, the whiteboard dimmed around it.
    const QImage first = window->grabWindow();
    // A grab is measured in device pixels: with a ratio of 2 the 1280 x 720 window gives a frame
    // of 2560 x 1440.
    QCOMPARE(first.size(), windowSize * window->devicePixelRatio());
    const QRectF box(agreement->property("x").toReal(), agreement->property("y").toReal(),
                     agreement->property("width").toReal(), agreement->property("height").toReal());
    QVERIFY2(box.width() > 300 && box.height() > 300, "the agreement is too small to be read");
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(windowSize)).contains(box));
    QVERIFY(qAbs(box.center().x() - windowSize.width() / 2.0) < 2);
    // Free of text: the strip below the accept box, left of the buttons.
    const QRect boxFooter = QRectF(box.left() + 20, box.bottom() - 50, box.width() / 3, 40).toRect();
    // For a frame of 1280 x 720 the centre patch starts at (600, 340), the left one at (20, 260)
    // and the right one at (1180, 260). The side patches mirror each other, both 20 pixels from
    // their edge.
    const QRect centre(first.width() / 2 - 40, first.height() / 2 - 20, 80, 40);
    const QRect leftEdge(20, first.height() / 2 - 100, 80, 200);
    const QRect rightEdge(first.width() - 100, first.height() / 2 - 100, 80, 200);
    QVERIFY(expectArea(first, boxFooter, Qt::white, 12, "agreement box"));
    // Lightness runs from 0 to 255, where white is 255. The exact shade of the dimming is left
    // open: it must be 200 or less on the left, and the right side is then compared with the
    // colour found there.
    const QColor dimmed = meanColour(first, leftEdge);
    if (dimmed.lightness() > 200)
        QFAIL(qPrintable(QStringLiteral("the whiteboard beside the agreement is not dimmed (%1); frame kept at %2")
                             .arg(dimmed.name(), keepFrame(first, QStringLiteral("not_dimmed")))));
    QVERIFY(expectArea(first, rightEdge, dimmed, 12, "dimmed evenly"));

    // Answer the agreement and the privacy policy; with one screen nothing more is asked.
    auto *acceptBox = agreement->property("acceptBox").value<QObject *>();
    auto *textView = agreement->property("textView").value<QObject *>();
    QVERIFY(acceptBox && textView);
    // Scrolls to the very end, where contentY is the text's height less the visible height. The
    // accept box is then awaited, as it becomes enabled in reaction to the scrolling.
    textView->setProperty("contentY", textView->property("contentHeight").toReal()
                                          - textView->property("height").toReal());
    QTRY_VERIFY(acceptBox->property("enabled").toBool());
    acceptBox->setProperty("checked", true);
    QVERIFY(QMetaObject::invokeMethod(agreement, "accept"));

    auto *privacy = workspace->property("privacyView").value<QObject *>();
    QVERIFY(privacy);
    QTRY_VERIFY(privacy->property("opened").toBool());
    QVERIFY(QMetaObject::invokeMethod(privacy, "choose", Q_ARG(QVariant, 2)));
    QTRY_VERIFY(!privacy->property("visible").toBool());
    QTRY_VERIFY(!agreement->property("visible").toBool());
    // Exactly one screenDetected is expected, and only after both views are gone.
    QTRY_COMPARE(window->property("detected").toInt(), 1);

    // The page fills the window: white from edge to edge below the corner button.
    QTRY_VERIFY_WITH_TIMEOUT(expectArea(window->grabWindow(), leftEdge, Qt::white, 12, "page left"), 3000);
    const QImage page = window->grabWindow();
    QVERIFY(expectArea(page, centre, Qt::white, 12, "page centre"));
    QVERIFY(expectArea(page, rightEdge, Qt::white, 12, "page right"));
    // For a frame of 1280 x 720 this is a strip 1240 wide from y = 600 to 680.
    QVERIFY(expectArea(page, QRect(20, page.height() - 120, page.width() - 40, 80), Qt::white, 12,
                       "page bottom"));
}

QTEST_MAIN(tst_WorkspacePixels)

#include "tst_workspacepixels.moc"
