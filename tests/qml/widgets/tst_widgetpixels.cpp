// Lesson widgets in real frames on an X server: the spotlight at 80 % (dark outside the round
// window at the opacity, the board inside untouched, the whole frame as a reviewed picture), and
// the split whiteboard's pictures, one per team, each holding that team's ink only, and the one
// picture of all teams that it shares to the main board.

#include "MvCanvasView.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvPageModel.h"
#include "PixelWindow.h"
#include "ReferencePicture.h"
#include "TestAppContext.h"

#include <QDir>
#include <QImage>
#include <QPolygonF>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Coloured stripes stand in for the board, the spotlight over them as the editor's loader holds
// it: twice the screen plus the window's margin on each side, centred on the screen.
const QByteArray spotlightScene = R"(
import QtQuick
import Mirvale
import Mirvale.InteractiveTools

Item {
    id: root
    width: 1920
    height: 1080

    Row {
        Repeater {
            model: ["#f2c14e", "#4a6ee4", "#85d91e", "#fd2e3a", "#00d9ff", "#ffffff"]
            Rectangle { width: 320; height: 1080; color: modelData }
        }
    }

    MVLSpotlightView {
        id: spotlight
        objectName: "spotlight"
        readonly property real margin: 10 * MVLStyle.uiScaleFactor
        width: root.width * 2 + 2 * margin
        height: root.height * 2 + 2 * margin
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        Component.onCompleted: resetValue(Qt.rect(-x, -y, root.width, root.height), 0.8, true,
                                          400 * MVLStyle.uiScaleFactor, 400 * MVLStyle.uiScaleFactor,
                                          false, MVLSpotlightView.Shape.Circle)
    }
}
)";

// Three team panes on the program's item registry, as the editor opens them.
const QByteArray splitScene = R"(
import QtQuick
import Mirvale
import Mirvale.InteractiveTools

Item {
    width: 1920
    height: 1080
    property alias split: splitLoader.item

    MirvaleModule { id: registry }

    Loader {
        id: splitLoader
        active: false
        anchors.fill: parent
        sourceComponent: MVLSplittedWhiteboard { splittedNumber: 3; editor: null }
    }

    Component.onCompleted: {
        Mirvale.module = registry
        splitLoader.active = true
    }
}
)";

// Three team panes beside a main board (a canvas on a scene of its own) that "Share to
// Whiteboard" inserts into.
const QByteArray shareScene = R"(
import QtQuick
import Mirvale
import Mirvale.Models
import Mirvale.InteractiveTools
import Mirvale.Views

Item {
    width: 1920
    height: 1080
    property alias split: splitLoader.item
    property alias board: board

    MirvaleModule { id: registry }

    Item {
        id: board
        property int mode: MVLStyle.penMode
        readonly property alias canvas: boardCanvas
        anchors.fill: parent

        MVLSceneLoader {
            id: boardLoader
            module: registry
            viewport: Qt.size(1920, 1080)
            onNewCompleted: (scene) => scene.insertPage(0)
        }

        MVLCanvasView {
            id: boardCanvas
            anchors.fill: parent
            module: registry
            sceneModel: boardLoader.scene
        }
    }

    Loader {
        id: splitLoader
        active: false
        anchors.fill: parent
        sourceComponent: MVLSplittedWhiteboard { splittedNumber: 3; editor: board }
    }

    Component.onCompleted: {
        Mirvale.module = registry
        boardLoader.reset()
        splitLoader.active = true
    }
}
)";

// How many pixels of `image` are within `tolerance` of `colour` in every channel.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (colourNear(image.pixelColor(x, y), colour, tolerance))
                ++count;
        }
    }
    return count;
}

} // namespace

class WidgetPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void spotlightAtEightyPercent();
    void splitPicturesHoldEachTeamsInk();
    void sharedPictureHoldsTheTeamsSideBySide();

private:
    // Draws a stroke 12 wide in `inks[k]` on team k's pane of `split`.
    static bool drawTeamInks(QQuickItem *split, const QList<QColor> &inks);
    QTemporaryDir m_home;
    std::unique_ptr<PixelWindow> m_window;
    ReferencePicture m_references{QStringLiteral(WIDGETS_REFERENCE_DIR), QStringLiteral(WIDGETS_OUTPUT_DIR)};
};

void WidgetPixels::initTestCase()
{
    QVERIFY(m_home.isValid());
    installTestAppContext(m_home.path());
    m_window = std::make_unique<PixelWindow>();
    const QUrl here = QUrl::fromLocalFile(QStringLiteral(WIDGETS_REFERENCE_DIR "/../spotlight.qml"));
    QVERIFY2(m_window->load(spotlightScene, here), qPrintable(m_window->errorString()));
    QVERIFY(m_window->show(QSize(1920, 1080)));
}

void WidgetPixels::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

void WidgetPixels::spotlightAtEightyPercent()
{
    m_window->grab();  // the first frame lays the side bar out
    const QImage frame = m_window->grab();
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), QSize(1920, 1080));

    // Inside the window (the middle of the screen: the green stripe) the board is untouched;
    // outside, every stripe is at a fifth of its brightness.
    QVERIFY(colourNear(frame.pixelColor(900, 540), QColor("#85d91e"), 4));
    QVERIFY(colourNear(frame.pixelColor(100, 100), QColor(0xf2 / 5, 0xc1 / 5, 0x4e / 5), 4));
    QVERIFY(colourNear(frame.pixelColor(1800, 1000), QColor(51, 51, 51), 4));
    // The corner of the window's box, outside the circle, is dark too.
    auto *spotlight = m_window->root()->findChild<QQuickItem *>(QStringLiteral("spotlight"));
    QVERIFY(spotlight);
    const QRectF box = spotlight->mapRectToScene(spotlight->property("windowRect").toRectF());
    QCOMPARE(box.center(), QPointF(960, 540));
    const QPoint corner = box.topLeft().toPoint() + QPoint(30, 30);
    QVERIFY(colourNear(frame.pixelColor(corner), QColor(0x85 / 5, 0xd9 / 5, 0x1e / 5), 4));

    const double share = m_references.differingShare(frame, QStringLiteral("spotlight-80"), 24, 0.01);
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
}

// Each team has a stroke in its own colour, 12 wide; "Save as image" writes 001.png to
// 003.png, and each holds its own team's stroke and no other team's.
void WidgetPixels::splitPicturesHoldEachTeamsInk()
{
    PixelWindow window;
    const QUrl here = QUrl::fromLocalFile(QStringLiteral(WIDGETS_REFERENCE_DIR "/../split.qml"));
    QVERIFY2(window.load(splitScene, here), qPrintable(window.errorString()));
    QVERIFY(window.show(QSize(1920, 1080)));
    auto *split = qvariant_cast<QQuickItem *>(window.root()->property("split"));
    QVERIFY(split);
    QTRY_COMPARE(split->property("panes").toList().size(), 3);
    const QList<QColor> inks{QColor("#fd2e3a"), QColor("#00d9ff"), QColor("#85d91e")};
    QVERIFY(drawTeamInks(split, inks));

    const QString folder = m_home.filePath(QStringLiteral("Teams"));
    QMetaObject::invokeMethod(split, "startExport",
                              Q_ARG(QVariant, QUrl::fromLocalFile(folder + QStringLiteral(".png"))),
                              Q_ARG(QVariant, false), Q_ARG(QVariant, QVariant()));
    const QStringList names{QStringLiteral("001.png"), QStringLiteral("002.png"), QStringLiteral("003.png")};
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files, QDir::Name), names, 10000);
    QTRY_VERIFY(split->property("exportImageList").toList().isEmpty());
    for (int team = 0; team < 3; ++team) {
        const QImage picture(QDir(folder).filePath(names[team]));
        QVERIFY(!picture.isNull());
        QVERIFY2(pixelsNear(picture, inks[team]) > 500, qPrintable(names[team]));
        for (int other = 0; other < 3; ++other) {
            if (other != team)
                QCOMPARE(pixelsNear(picture, inks[other]), 0);
        }
    }
    window.close();
}

bool WidgetPixels::drawTeamInks(QQuickItem *split, const QList<QColor> &inks)
{
    const QVariantList panes = split->property("panes").toList();
    for (int team = 0; team < inks.size(); ++team) {
        auto *pane = qvariant_cast<QQuickItem *>(panes.value(team));
        auto *canvas = pane ? qvariant_cast<MvCanvasView *>(pane->property("canvas")) : nullptr;
        if (!canvas || !QTest::qWaitFor([&] { return canvas->property("pageModel").value<QObject *>() != nullptr; }))
            return false;
        const double x = pane->width() / 4;
        const double y = pane->height() / 3;
        if (!canvas->insertPolyline(QVariant::fromValue(QPolygonF{{x, y}, {x + 100, y + 40}, {x + 200, y + 80}}),
                                    {{QStringLiteral("lineWidth"), 12}, {QStringLiteral("lineColor"), inks[team]}}))
            return false;
        auto *page = canvas->property("pageModel").value<QObject *>();
        if (!QTest::qWaitFor([&] { return page->property("items").value<QObject *>()->property("count").toInt() == 1; }))
            return false;
    }
    return true;
}

// "Share to Whiteboard" puts one picture on the board: the three teams' pictures in order, each
// at its pane's size, 16 apart on white; each team's ink lies in its own column only.
void WidgetPixels::sharedPictureHoldsTheTeamsSideBySide()
{
    PixelWindow window;
    const QUrl here = QUrl::fromLocalFile(QStringLiteral(WIDGETS_REFERENCE_DIR "/../share.qml"));
    QVERIFY2(window.load(shareScene, here), qPrintable(window.errorString()));
    QVERIFY(window.show(QSize(1920, 1080)));
    auto *split = qvariant_cast<QQuickItem *>(window.root()->property("split"));
    QVERIFY(split);
    QTRY_COMPARE(split->property("panes").toList().size(), 3);
    const QList<QColor> inks{QColor("#fd2e3a"), QColor("#00d9ff"), QColor("#85d91e")};
    QVERIFY(drawTeamInks(split, inks));

    auto *board = qvariant_cast<QQuickItem *>(window.root()->property("board"));
    auto *boardCanvas = qvariant_cast<MvCanvasView *>(board->property("canvas"));
    QVERIFY(boardCanvas);
    QTRY_VERIFY(boardCanvas->property("pageModel").value<QObject *>());
    QMetaObject::invokeMethod(split, "shareToWhiteboard");
    auto *boardItems = boardCanvas->property("pageModel").value<QObject *>()->property("items").value<QObject *>();
    QTRY_COMPARE_WITH_TIMEOUT(boardItems->property("count").toInt(), 1, 15000);
    QTRY_VERIFY(!split->isVisible());

    auto *inserted = qobject_cast<MvImageModel *>(boardCanvas->pageModel()->items()->zOrder().value(0));
    QVERIFY(inserted);
    const QImage picture(inserted->url().toLocalFile());
    QVERIFY(!picture.isNull());
    const double pane = split->property("paneWidth").toReal();
    const double gap = split->property("paneGap").toReal();
    QCOMPARE(picture.size(), QSize(qRound(3 * pane + 2 * gap), 1080));
    // A column's edges may blend with the next: each is looked at two pixels in.
    const auto column = [&](double left, double width) {
        return picture.copy(qCeil(left) + 2, 0, int(width) - 4, picture.height());
    };
    for (int team = 0; team < 3; ++team) {
        const QImage teamColumn = column(team * (pane + gap), pane);
        QVERIFY2(pixelsNear(teamColumn, inks[team]) > 500, qPrintable(QStringLiteral("team %1").arg(team + 1)));
        for (int other = 0; other < 3; ++other) {
            if (other != team)
                QCOMPARE(pixelsNear(teamColumn, inks[other]), 0);
        }
        if (team > 0) {
            const QImage between = column(team * (pane + gap) - gap, gap);
            QCOMPARE(pixelsNear(between, Qt::white, 2), between.width() * between.height());
        }
    }
    window.close();
}

QTEST_MAIN(WidgetPixels)

#include "tst_widgetpixels.moc"
