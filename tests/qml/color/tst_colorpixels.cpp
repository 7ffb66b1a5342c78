// The pen pop drawn on the virtual X server, on its custom colour tab, compared with a reviewed
// picture (texts in the DejaVu fonts of the Debian package fonts-dejavu-core). A picture that
// differs is saved next to the test (actual and difference) for review; with
// MIRVALE_UPDATE_REFERENCE=1 the run writes a new reference into the source tree instead.

#include "PixelWindow.h"
#include "TestAppContext.h"

#include <QDir>
#include <QQuickItem>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The largest channel difference that still counts as the same pixel: 24 passes, 25 does not.
constexpr int PixelTolerance = 24;
// The share of differing pixels that is still accepted. A 560 x 352 picture has 197120 pixels, so
// 1971 may differ and 1972 fail.
constexpr double DifferentShare = 0.01;
const char *const kReference = MIRVALE_SOURCE_DIR "/tests/qml/color/penpop_custom.png";

// The root's size matches the window shown by the test, and the alias `pop` is how the C++ side
// reaches the pen pop.
const QByteArray kScene = R"(
import QtQuick
import Mirvale
import Mirvale.Toolbars

Rectangle {
    id: root

    property alias pop: _pop

    color: "#f4f4f4"
    width: 560
    height: 352

    MVLPenPop {
        id: _pop

        x: 20
        y: 20
        editor: null
        visible: true
        scale: 1
    }
}
)";

}  // namespace

class TestColorPixels : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it: the folder outlives the engine that
    // works with it.
    QTemporaryDir m_home;
    PixelWindow m_window;

private Q_SLOTS:
    void initTestCase()
    {
        installTestAppContext(m_home.path());
        // Stored before the scene is loaded, because the panel is later told to take its list from
        // the settings.
        QSettings().setValue(QStringLiteral("customColorList"),
                             QStringList{"#8241ff", "#00aaee", "#ffffff", "#d21414", "#2d2d2d"});
        m_window.engine().addImportPath(QStringLiteral("qrc:///qml"));
        // Laid out for a 1920 x 1080 screen, whatever the virtual screen's size.
        QQmlComponent style(&m_window.engine());
        style.setData("import QtQuick\nimport Mirvale\nQtObject { Component.onCompleted:"
                      " MVLStyle.screenGeometry = Qt.rect(0, 0, 1920, 1080) }", QUrl());
        // Creating the object is what runs the assignment, in the engine that later loads the
        // scene. The object itself may go at the end of this function.
        std::unique_ptr<QObject> setter(style.create());
        QVERIFY(setter);
    }

    void penPopOnItsCustomTab()
    {
        QQuickItem *root = m_window.load(kScene, QUrl(QStringLiteral("qrc:/penpop_pixels.qml")));
        QVERIFY2(root, qPrintable(m_window.errorString()));
        QObject *pop = root->property("pop").value<QObject *>();
        QObject *panel = pop->property("colorPanel").value<QObject *>();
        QVERIFY(panel);
        QVERIFY(QMetaObject::invokeMethod(panel, "resetCustomColorListFromSettings"));
        panel->setProperty("currentTab", 1);
        // Selects entry 1 for mode 0, counted from zero: "#00aaee" in the list stored above. The
        // arguments are QVariant because untyped QML parameters are.
        QVERIFY(QMetaObject::invokeMethod(panel, "setModeCustomizedColorIndex", Q_ARG(QVariant, 0),
                                          Q_ARG(QVariant, 1)));
        QVERIFY(m_window.show(QSize(560, 352)));
        // The tab's underline slides to its place.
        QTest::qWait(400);
        // Both pictures are brought to one format without alpha, so that only red, green and blue
        // are compared.
        const QImage actual = m_window.grab().convertToFormat(QImage::Format_RGB32);

        // Unset, 0 or text that is no number leaves the comparison on. QSKIP returns, so a run
        // that writes the reference compares nothing.
        if (qEnvironmentVariableIntValue("MIRVALE_UPDATE_REFERENCE")) {
            QVERIFY(actual.save(QString::fromUtf8(kReference)));
            QSKIP("reference written");
        }
        const QImage reference = QImage(QString::fromUtf8(kReference)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!reference.isNull(), kReference);
        // Must hold before the loop, which reads both pictures with the same coordinates.
        QCOMPARE(actual.size(), reference.size());
        QImage difference(actual.size(), QImage::Format_RGB32);
        // A new QImage has undefined contents; black marks the pixels that agree.
        difference.fill(Qt::black);
        qint64 different = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QColor a = actual.pixelColor(x, y), r = reference.pixelColor(x, y);
                // The channel that differs most decides: #f4f4f4 against #f4f4da gives 244 - 218 =
                // 26, which is over the tolerance.
                const int d = std::max({std::abs(a.red() - r.red()), std::abs(a.green() - r.green()),
                                        std::abs(a.blue() - r.blue())});
                if (d > PixelTolerance) {
                    ++different;
                    difference.setPixelColor(x, y, Qt::red);
                }
            }
        }
        const double share = double(different) / (actual.width() * actual.height());
        if (share > DifferentShare) {
            // Saved before QFAIL, which leaves the function.
            actual.save(QDir::current().filePath("penpop_custom-actual.png"));
            difference.save(QDir::current().filePath("penpop_custom-difference.png"));
            QFAIL(qPrintable(QStringLiteral("%1 % of the pixels differ; see %2").arg(share * 100)
                                 .arg(QDir::current().filePath("penpop_custom-*.png"))));
        }
    }

    void cleanupTestCase() { m_window.close(); }
};

QTEST_MAIN(TestColorPixels)
#include "tst_colorpixels.moc"
