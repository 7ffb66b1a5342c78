// The keystone corrector as the program runs it: the real QML pipeline (greyscale, blur, edge
// shader, rectangle detector) in a window on the X server, fed a generated photo of a board.
// The corrector's own file is loaded with the modules it imports; the shell module around it
// brings nothing the corrector uses.

#include <QtQml/qqmlextensionplugin.h>

#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QPolygon>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

Q_IMPORT_QML_PLUGIN(Mirvale_ViewsPlugin)

namespace {

constexpr QSize PhotoSize(640, 480);

// The board's corners in the photo: every side leans, two of them backwards.
const QPolygon Board({ { 120, 90 }, { 530, 60 }, { 560, 420 }, { 90, 400 } });

// Holds a corrector over the whole window and records what it calls back with. The grab result
// belongs to the corrector's pipeline, which is unloaded after the call: its picture is kept.
const char HostQml[] = R"(
import QtQuick
Item {
    width: 640
    height: 480
    property var result: null
    property var picture: null
    property int calls: 0
    readonly property bool active: _corrector.item.active
    readonly property string imageUrl: String(_corrector.item.imageUrl)
    function start(url) {
        _corrector.item.imageUrl = url
        _corrector.item.callback = function(straightened) {
            result = straightened
            picture = straightened ? straightened.image : null
            ++calls
        }
        _corrector.item.active = true
    }
    Loader { id: _corrector; anchors.fill: parent; source: correctorUrl }
}
)";

// A detector whose inputs are missing or unusable.
const char DetectorQml[] = R"(
import QtQuick
import Mirvale.Views
Item {
    width: 200
    height: 150
    property alias detector: _detector
    Rectangle { id: _edges; anchors.fill: parent; color: "red" }
    Item { id: _plain; anchors.fill: parent }
    MVLRectDetector { id: _detector; anchors.fill: parent; originalImage: _plain }
    function useEdges() { _detector.source = _edges }
}
)";

// A light board in perspective on a noisy darker ground, with a red mark near its top-left
// corner that shows which way round the straightened picture is.
QImage boardPhoto()
{
    QImage photo(PhotoSize, QImage::Format_RGB32);
    QRandomGenerator random(17);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grey = 60 + random.bounded(50);
            line[x] = qRgb(grey, grey + 5, grey + 10);
        }
    }
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 234, 226));
    painter.drawPolygon(Board);
    painter.setBrush(QColor(210, 30, 30));
    painter.drawRect(QRect(170, 130, 24, 24));
    return photo;
}

bool isLight(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 180 && qGreen(pixel) > 180 && qBlue(pixel) > 180;
}

bool isRed(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

} // namespace

class TestKeystoneCorrector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void straightensTheBoard();
    void unusablePictureCallsBackNull_data();
    void unusablePictureCallsBackNull();
    void detectorWithoutInputsFails();

private:
    std::unique_ptr<QQuickItem> create(const char *qml);
    QQuickItem *startCorrection(const QUrl &url);

    QTemporaryDir m_home;
    std::unique_ptr<QQuickView> m_view;
};

void TestKeystoneCorrector::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:///qml"));
    m_view->engine()->rootContext()->setContextProperty(
        QStringLiteral("correctorUrl"),
        QUrl::fromLocalFile(QStringLiteral(MIRVALE_SOURCE_DIR "/qml/Mirvale/MVLKeystoneCorrector.qml")));
    m_view->resize(PhotoSize);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

std::unique_ptr<QQuickItem> TestKeystoneCorrector::create(const char *qml)
{
    QQmlComponent component(m_view->engine());
    component.setData(qml, QUrl::fromLocalFile(m_home.filePath(QStringLiteral("Host.qml"))));
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
    if (!item) {
        qWarning() << component.errors();
        return nullptr;
    }
    item->setParentItem(m_view->contentItem());
    return item;
}

void TestKeystoneCorrector::straightensTheBoard()
{
    const QString photoFile = m_home.filePath(QStringLiteral("board.png"));
    QVERIFY(boardPhoto().save(photoFile));
    const std::unique_ptr<QQuickItem> host = create(HostQml);
    QVERIFY(host);
    QMetaObject::invokeMethod(host.get(), "start", Q_ARG(QVariant, QUrl::fromLocalFile(photoFile)));
    QVERIFY(host->property("active").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(host->property("calls").toInt(), 1, 20000);
    QVERIFY(!host->property("active").toBool());
    QCOMPARE(host->property("imageUrl").toString(), QString());

    const QImage image = host->property("picture").value<QImage>().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), "the corrector calls back with a picture");
    QCOMPARE(image.size(), PhotoSize);

    // The board fills the bounding box of its corners: the photo's ground shows in none of the
    // box's corners (1 % of the diagonal in), and nothing is drawn outside the box.
    const QRect box = Board.boundingRect();
    const int in = 12;
    const QList<QPoint> boxCorners = { box.topLeft() + QPoint(in, in), box.topRight() + QPoint(-in, in),
                                       box.bottomRight() + QPoint(-in, -in), box.bottomLeft() + QPoint(in, -in) };
    for (const QPoint &point : boxCorners) {
        QVERIFY2(isLight(image.pixel(point)),
                 qPrintable(QStringLiteral("(%1, %2) is %3").arg(point.x()).arg(point.y())
                                .arg(image.pixel(point), 8, 16, QLatin1Char('0'))));
    }
    const QList<QPoint> outside = { { box.left() - in, box.center().y() }, { box.right() + in, box.center().y() },
                                    { box.center().x(), box.top() - in }, { box.center().x(), box.bottom() + in } };
    for (const QPoint &point : outside)
        QCOMPARE(qAlpha(image.pixel(point)), 0);

    // The mark stays near the top-left corner: the picture is neither flipped nor turned.
    QPoint sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isRed(image.pixel(x, y))) {
                sum += QPoint(x, y);
                ++count;
            }
        }
    }
    QVERIFY2(count > 100, "the mark is in the picture");
    const QPoint mark = sum / count;
    QVERIFY2(mark.x() < box.left() + box.width() / 4 && mark.y() < box.top() + box.height() / 4,
             qPrintable(QStringLiteral("mark at (%1, %2)").arg(mark.x()).arg(mark.y())));
}

void TestKeystoneCorrector::unusablePictureCallsBackNull_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("no picture") << QUrl();
    QTest::newRow("missing file") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/board.png"));
}

void TestKeystoneCorrector::unusablePictureCallsBackNull()
{
    QFETCH(QUrl, url);
    const std::unique_ptr<QQuickItem> host = create(HostQml);
    QVERIFY(host);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[FAIL\\] MVLKeystoneCorrector")));
    QMetaObject::invokeMethod(host.get(), "start", Q_ARG(QVariant, url));
    QTRY_COMPARE_WITH_TIMEOUT(host->property("calls").toInt(), 1, 10000);
    QVERIFY(host->property("result").isNull());
    QVERIFY(!host->property("active").toBool());
    QTest::qWait(100);
    QCOMPARE(host->property("calls").toInt(), 1);
}

// Without an edge map, or with a picture that is no texture provider, a request ends in
// detectionFailed rather than in silence.
void TestKeystoneCorrector::detectorWithoutInputsFails()
{
    const std::unique_ptr<QQuickItem> host = create(DetectorQml);
    QVERIFY(host);
    auto *detector = host->property("detector").value<QQuickItem *>();
    QVERIFY(detector);
    QSignalSpy failed(detector, SIGNAL(detectionFailed()));
    QSignalSpy detected(detector, SIGNAL(rectDetected()));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[FAIL\\] MvRectDetector: no edge map")));
    QMetaObject::invokeMethod(detector, "requestUpdate");
    QCOMPARE(failed.count(), 1);

    QMetaObject::invokeMethod(host.get(), "useEdges");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[FAIL\\] MvRectDetector: no picture")));
    QMetaObject::invokeMethod(detector, "requestUpdate");
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 10000);
    QCOMPARE(detected.count(), 0);
}

QTEST_MAIN(TestKeystoneCorrector)
#include "tst_keystonecorrector.moc"
