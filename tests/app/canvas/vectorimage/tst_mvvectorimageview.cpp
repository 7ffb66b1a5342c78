// The vector image view in a real window: small drawings come out as Qt's own SVG renderer
// draws them into an image of the same size (at most 1 % of the pixels off by more than 24 in a
// channel), embedded pictures stay out and gradients come out flat; repaints are coalesced,
// skipped when nothing is pending and never caused by a zoom.

#include "MvVectorImageModel.h"
#include "MvVectorImageView.h"
#include "PixelWindow.h"

#include <QBuffer>
#include <QPainter>
#include <QSGNode>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// The view, the window and the reference image all take this side length. kScene and svgOf() spell
// the same 200 out as text, so a change here must be made there too; while they agree, one SVG
// unit is one unit of the view and the sample points below can be read as drawing coordinates.
constexpr int kSide = 200;

// The white background matches the white that rasterised() starts from, so uncovered areas compare
// equal. Scaling about the top left keeps (0, 0) in place: at scale 2 a point (50, 50) moves to
// (100, 100), which zoomDoesNotRepaint() relies on.
const char *const kScene = R"QML(
import QtQuick
Rectangle {
    width: 200; height: 200
    color: "white"
    Item { objectName: "zoom"; width: 200; height: 200; transformOrigin: Item.TopLeft }
}
)QML";

// The body goes in unescaped, so it has to be well-formed markup, and it may use xlink: because
// the root declares that prefix.
QByteArray svgOf(const QByteArray &body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200" viewBox="0 0 200 200">)"
        + body + "</svg>";
}

// Counts scene-graph updates and lets a test call one directly.
class CountingView : public MvVectorImageView
{
public:
    using MvVectorImageView::MvVectorImageView;
    // Atomic because Qt Quick may call updatePaintNode() on its render thread while the test reads
    // the count on its own.
    std::atomic<int> updates{0};
    // Goes through the override below, so a direct call raises the count as well.
    QSGNode *updateNow(QSGNode *old) { return updatePaintNode(old, nullptr); }

protected:
    // Counts the call before forwarding it, so an update that merely hands the old node back
    // counts too.
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override
    {
        ++updates;
        return MvVectorImageView::updatePaintNode(old, data);
    }
};

// The share of pixels where some channel differs by more than `tolerance`.
double differingShare(const QImage &a, const QImage &b, int tolerance = 24)
{
    // Both images are brought to one format with 32-bit pixels, since a row is read as QRgb below
    // and the reference arrives premultiplied.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // A size mismatch counts as wholly different, which fails the limit and keeps the loop from
    // reading past the rows of the smaller image.
    if (x.size() != y.size())
        return 1.0;
    qint64 off = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // The comparison is strict: a channel 24 apart still passes, 25 does not. Alpha is
            // left out.
            if (qAbs(qRed(p[col]) - qRed(q[col])) > tolerance
                || qAbs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || qAbs(qBlue(p[col]) - qBlue(q[col])) > tolerance) {
                // A pixel counts once, however many of its channels are off.
                ++off;
            }
        }
    }
    // For a 200 x 200 frame the divisor is 40,000, so 400 differing pixels give 0.01.
    return double(off) / (double(x.width()) * x.height());
}

// What Qt's SVG renderer makes of `svg` on white, at the view's size.
QImage rasterised(const QByteArray &svg)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the renderer paints only where the drawing has
    // something.
    image.fill(Qt::white);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, kSide, kSide));
    return image;
}

// The picture has a single colour, so it shows that colour however far it is stretched.
QByteArray pngDataUrl(const QColor &colour)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64();
}

// The tests share one window and one view. A test writes its SVG to a file, lets a model load it,
// hands the model to the view with show() and judges the frame that m_pixels.grab() returns.
// Before the next test or data row, init() takes the model away and undoes the zoom, while the
// models themselves stay alive until cleanupTestCase().
class TestMvVectorImageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void drawsAsQtSvgDoes_data();
    void drawsAsQtSvgDoes();
    void translucentOverlapIsBlendedOnce();
    void embeddedPictureIsNotShown();
    void gradientFillsFlat();
    void changesBeforeAFrameRepaintOnce();
    void nothingPendingKeepsTheNode();
    void zoomDoesNotRepaint();
    void deletedModelDrawsNothing();

private:
    // A model loading `svg` from a file of its own.
    MvVectorImageModel *modelFor(const QByteArray &svg);
    void show(MvVectorImageModel *model);

    QTemporaryDir m_dir;
    PixelWindow m_pixels;
    QQuickItem *m_zoom = nullptr;
    CountingView *m_view = nullptr;
    // Owns the models that tests hold as raw pointers. Growing the vector moves the unique_ptrs,
    // not the models, so those pointers stay valid.
    std::vector<std::unique_ptr<MvVectorImageModel>> m_models;
    int m_files = 0;
};

} // namespace

// Returns null if the file cannot be written, because QVERIFY cannot be used in a function that
// returns a value; callers check the result instead.
MvVectorImageModel *TestMvVectorImageView::modelFor(const QByteArray &svg)
{
    // The running number gives each model a file of its own, starting with drawing1.svg, so no
    // later test overwrites one that an earlier model was given.
    const QString path = m_dir.filePath(QStringLiteral("drawing%1.svg").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size())
        return nullptr;
    // Closing flushes the buffered bytes, so the model finds the complete drawing when it gets the
    // URL.
    file.close();
    m_models.push_back(std::make_unique<MvVectorImageModel>());
    MvVectorImageModel *model = m_models.back().get();
    model->setUrl(QUrl::fromLocalFile(path));
    return model;
}

void TestMvVectorImageView::show(MvVectorImageModel *model)
{
    m_view->setModel(model);
}

// Qt Test runs no test function when a check in here fails, so the tests use m_zoom and m_view
// without testing them for null.
void TestMvVectorImageView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QQuickItem *root = m_pixels.load(kScene, QUrl(QStringLiteral("qrc:/vectorimagetest/scene.qml")));
    QVERIFY2(root, qPrintable(m_pixels.errorString()));
    m_zoom = root->findChild<QQuickItem *>(QStringLiteral("zoom"));
    QVERIFY(m_zoom);
    // As a child of the zoom item the view is magnified by that item's scale while its own size
    // stays the same.
    m_view = new CountingView(m_zoom);
    m_view->setSize(QSizeF(kSide, kSide));
    QVERIFY(m_pixels.show(QSize(kSide, kSide)));
}

void TestMvVectorImageView::cleanupTestCase()
{
    m_pixels.close();
    m_models.clear();
}

// Qt Test calls this before every test function and also before every data row.
void TestMvVectorImageView::init()
{
    m_zoom->setScale(1);
    m_view->setModel(nullptr);
}

// A row fills one of the two columns: drawings written here leave the URL empty, the figures from
// the resources leave the SVG empty, and the test picks its way of loading by that.
void TestMvVectorImageView::drawsAsQtSvgDoes_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("svg");

    auto row = [](const char *name, const QByteArray &body) {
        QTest::newRow(name) << QUrl() << svgOf(body);
    };
    row("rectangle", R"(<rect x="30" y="40" width="130" height="100" fill="#3366cc" stroke="#aa2222" stroke-width="6"/>)");
    row("circle", R"(<circle cx="100" cy="100" r="70" fill="#22aa44" stroke="#111111" stroke-width="4"/>)");
    // Both circles run in the same direction, so the centre has winding number 2. Being even, it
    // stays a hole here; the nonzero rule would fill it.
    row("ring by even-odd",
        R"(<path fill="#cc3300" fill-rule="evenodd" d="M20 100 A80 80 0 1 1 180 100 A80 80 0 1 1 20 100 Z M60 100 A40 40 0 1 1 140 100 A40 40 0 1 1 60 100 Z"/>)");
    // The inner arcs have sweep flag 0 instead of 1, so the centre's winding number is 1 - 1 = 0
    // and it is a hole under the default nonzero rule.
    row("ring by opposite winding",
        R"(<path fill="#cc3300" d="M20 100 A80 80 0 1 1 180 100 A80 80 0 1 1 20 100 Z M60 100 A40 40 0 1 0 140 100 A40 40 0 1 0 60 100 Z"/>)");
    // The squares share the area from 70 to 130 and run the same way round: winding number 2
    // there, which nonzero fills.
    row("overlapping sub-paths, nonzero",
        R"(<path fill="#1a4dcc" d="M20 20 H130 V130 H20 Z M70 70 H180 V180 H70 Z"/>)");
    row("self-crossing star, even-odd",
        R"(<polygon fill="#2a7a2a" fill-rule="evenodd" points="100,10 153,172 15,72 185,72 47,172"/>)");
    // The s delimiter is needed because the transform ends in )" and would close a plain raw
    // string early. The same holds for the other R"s( literals.
    row("rotated ellipse",
        R"s(<ellipse cx="100" cy="100" rx="85" ry="30" fill="#8822aa" stroke="#000000" stroke-width="3" transform="rotate(45 100 100)"/>)s");
    row("dashed polyline",
        R"(<polyline points="20,180 60,40 100,160 140,30 180,170" fill="none" stroke="#004488" stroke-width="6" stroke-dasharray="18 10" stroke-linejoin="round"/>)");
    // Filling closes the open line from its last point back to the first, whereas the stroke
    // leaves that side open.
    row("filled polyline, half-opaque fill",
        R"(<polyline points="20,180 60,40 100,160 140,30 180,170" fill="#ffaa00" fill-opacity="0.5" stroke="#000000" stroke-width="4"/>)");
    row("nested transforms",
        R"s(<g transform="translate(100 100)"><g transform="rotate(30) scale(1.3)"><rect x="-40" y="-40" width="80" height="80" fill="#dd8800" stroke="#333333" stroke-width="4"/></g>)s"
        R"s(<g transform="skewX(20)"><circle cx="-40" cy="60" r="25" fill="#0088dd"/></g></g>)s");
    row("text", R"(<text x="10" y="140" font-family="DejaVu Sans" font-size="100" fill="#222222">Ag</text>)");
    // Three kinds of opacity at once. Half of the circle's 8-unit stroke lies over its own
    // half-opaque fill, which in turn lies partly over the opaque red square.
    row("fill, stroke and group opacity",
        R"(<rect x="20" y="20" width="120" height="120" fill="#ff0000"/>)"
        R"(<circle cx="120" cy="120" r="60" fill="#0000ff" fill-opacity="0.5" stroke="#00aa00" stroke-width="8" stroke-opacity="0.5"/>)"
        R"(<g opacity="0.5"><rect x="130" y="20" width="50" height="50" fill="#00aa00"/></g>)");

    for (const char *figure : {"cone", "cube", "cylinder", "sphere", "tri-column", "tri-cone"}) {
        QTest::newRow(figure)
            << QUrl(QStringLiteral("qrc:/image/button/Geo_3D/%1_big_normal.svg").arg(QLatin1String(figure)))
            << QByteArray();
    }
}

void TestMvVectorImageView::drawsAsQtSvgDoes()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, svg);
    MvVectorImageModel *model = nullptr;
    if (url.isEmpty()) {
        model = modelFor(svg);
    } else {
        m_models.push_back(std::make_unique<MvVectorImageModel>());
        model = m_models.back().get();
        model->setUrl(url);
    }
    QVERIFY(model);
    show(model);
    // The reference is made from the bytes the model gives out for this size, not from the file,
    // so changes the model makes to the SVG show up on both sides of the comparison.
    const QByteArray drawn = model->svgData(QSizeF(kSide, kSide));
    QVERIFY(!drawn.isEmpty());

    const QImage seen = m_pixels.grab();
    const QImage expected = rasterised(drawn);
    const double share = differingShare(seen, expected);
    // QVERIFY2 leaves the function when it fails, so both images and the SVG are saved to the
    // temporary directory beforehand, named after the data row.
    if (share > 0.01) {
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        seen.save(QDir::temp().filePath(QStringLiteral("vectorimage-%1-seen.png").arg(name)));
        expected.save(QDir::temp().filePath(QStringLiteral("vectorimage-%1-expected.png").arg(name)));
        QFile drawnFile(QDir::temp().filePath(QStringLiteral("vectorimage-%1.svg").arg(name)));
        if (drawnFile.open(QIODevice::WriteOnly))
            drawnFile.write(drawn);
    }
    QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 % of the pixels differ").arg(share * 100)));
    // Not a blank frame matching a blank reference.
    QImage blank(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // The reference needs more than 800 of its 40,000 pixels off white, while the check above
    // tolerates 400 wrong ones; a blank frame therefore cannot pass both.
    QVERIFY(differingShare(expected, blank) > 0.02);
}

// Two overlapping sub-paths under the nonzero rule are one area: the overlap is as light as
// the rest, not blended twice, and so are the pixels just inside its edges, where the
// anti-aliasing fringe meets the area.
void TestMvVectorImageView::translucentOverlapIsBlendedOnce()
{
    MvVectorImageModel *model = modelFor(svgOf(
        R"(<path fill="#0000ff" fill-opacity="0.5" d="M20 20 H130 V130 H20 Z M70 70 H180 V180 H70 Z"/>)"));
    QVERIFY(model);
    show(model);
    const QImage seen = m_pixels.grab();
    // Half-opaque blue over white gives about (128, 128, 255). Blended a second time it would be
    // about (64, 64, 255), far outside the tolerance of 8.
    const QColor half(128, 128, 255);
    // In order: the first square alone, the overlap, the second square alone, then points one unit
    // inside the first square's left and top edges and two units inside the second's right and
    // bottom edges.
    for (const QPoint at : {QPoint(45, 45), QPoint(100, 100), QPoint(155, 155), QPoint(21, 60),
                            QPoint(60, 21), QPoint(178, 150), QPoint(150, 178)}) {
        QVERIFY2(colourNear(seen.pixelColor(at), half, 8),
                 qPrintable(QStringLiteral("%1 at %2, %3").arg(seen.pixelColor(at).name()).arg(at.x()).arg(at.y())));
    }
}

void TestMvVectorImageView::embeddedPictureIsNotShown()
{
    const QByteArray svg = svgOf(R"(<rect x="0" y="0" width="200" height="100" fill="#00aa00"/>)"
                                 R"(<image x="0" y="100" width="200" height="100" preserveAspectRatio="none" xlink:href=")"
                                 + pngDataUrl(Qt::red) + R"("/>)");
    MvVectorImageModel *model = modelFor(svg);
    QVERIFY(model);
    show(model);
    const QImage seen = m_pixels.grab();
    // Qt's renderer shows the picture; the view leaves its place empty.
    QVERIFY(colourNear(rasterised(model->svgData(QSizeF(kSide, kSide))).pixelColor(100, 150), Qt::red, 24));
    QVERIFY2(colourNear(seen.pixelColor(100, 150), Qt::white, 8), qPrintable(seen.pixelColor(100, 150).name()));
    // The green half proves that the drawing was painted, so the white below it is not merely an
    // empty frame.
    QVERIFY2(colourNear(seen.pixelColor(100, 50), QColor(0, 0xaa, 0), 8), qPrintable(seen.pixelColor(100, 50).name()));
}

void TestMvVectorImageView::gradientFillsFlat()
{
    MvVectorImageModel *model = modelFor(svgOf(
        R"(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ff0000"/>)"
        R"(<stop offset="1" stop-color="#0000ff"/></linearGradient></defs>)"
        R"s(<rect x="20" y="20" width="160" height="160" fill="url(#g)"/>)s"));
    QVERIFY(model);
    show(model);
    const QImage seen = m_pixels.grab();
    // The points lie along the gradient from red to blue. Blended, x = 100 would be halfway, about
    // (128, 0, 128); the flat fill has the first stop's red at all three.
    for (const QPoint at : {QPoint(30, 100), QPoint(100, 100), QPoint(170, 100)})
        QVERIFY2(colourNear(seen.pixelColor(at), Qt::red, 8), qPrintable(seen.pixelColor(at).name()));
    QVERIFY(colourNear(seen.pixelColor(10, 10), Qt::white, 8));
}

void TestMvVectorImageView::changesBeforeAFrameRepaintOnce()
{
    MvVectorImageModel *model = modelFor(svgOf(
        R"(<rect x="20" y="20" width="160" height="160" fill="#ff0000" stroke="#0000ff" stroke-width="10"/>)"));
    QVERIFY(model);
    show(model);
    // This frame uses up the repaint caused by setting the model, so the count taken next covers
    // only the changes that follow.
    QVERIFY(colourNear(m_pixels.grab().pixelColor(100, 100), Qt::red, 8));
    const int before = m_view->updates;

    // No frame is grabbed between the three changes, so they have to share a single update.
    model->setFillColor(QColor(0, 200, 0));
    model->setLineColor(QColor(200, 0, 200));
    model->setLineWidth(20);
    const QImage seen = m_pixels.grab();
    QCOMPARE(m_view->updates - before, 1);
    QVERIFY2(colourNear(seen.pixelColor(100, 100), QColor(0, 200, 0), 8), qPrintable(seen.pixelColor(100, 100).name()));
    // The wider line reaches further in than the old one did.
    QVERIFY2(colourNear(seen.pixelColor(100, 30), QColor(200, 0, 200), 8), qPrintable(seen.pixelColor(100, 30).name()));
    m_pixels.grab();
    // A further frame without a change must not add an update.
    QCOMPARE(m_view->updates - before, 1);
}

void TestMvVectorImageView::nothingPendingKeepsTheNode()
{
    MvVectorImageModel *model = modelFor(svgOf(R"(<circle cx="100" cy="100" r="50" fill="#123456"/>)"));
    QVERIFY(model);
    show(model);
    m_pixels.grab();  // paints; nothing is pending afterwards
    // This node lives on the stack, so the view must hand it back rather than delete it. That is
    // what happens with nothing pending, which is why a frame has to be grabbed first.
    QSGNode old;
    QCOMPARE(m_view->updateNow(&old), &old);
    QCOMPARE(old.childCount(), 0);
}

void TestMvVectorImageView::zoomDoesNotRepaint()
{
    MvVectorImageModel *model = modelFor(svgOf(R"(<circle cx="50" cy="50" r="40" fill="#0000ff"/>)"));
    QVERIFY(model);
    show(model);
    m_pixels.grab();
    const int before = m_view->updates;
    m_zoom->setScale(2);
    const QImage seen = m_pixels.grab();
    // A second frame, so that a repaint arriving one frame late would be counted too.
    m_pixels.grab();
    QCOMPARE(m_view->updates.load(), before);
    // The same geometry, twice as large on screen.
    QVERIFY(colourNear(seen.pixelColor(100, 100), Qt::blue, 8));
    // At scale 2 the circle has its centre at (100, 100) and a radius of 80, so this point, 65
    // away, is inside. Unscaled, the circle ends at y = 90 and the point would be white.
    QVERIFY(colourNear(seen.pixelColor(100, 165), Qt::blue, 8));
    QVERIFY(colourNear(seen.pixelColor(190, 190), Qt::white, 8));
}

void TestMvVectorImageView::deletedModelDrawsNothing()
{
    // Held here rather than in m_models, because the test deletes it halfway through.
    auto model = std::make_unique<MvVectorImageModel>();
    const QString path = m_dir.filePath(QStringLiteral("gone.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(svgOf(R"(<rect x="0" y="0" width="200" height="200" fill="#ff00ff"/>)"));
    file.close();
    model->setUrl(QUrl::fromLocalFile(path));
    m_view->onApplyFromModel(QVariant::fromValue(static_cast<QObject *>(model.get())));
    QVERIFY(colourNear(m_pixels.grab().pixelColor(100, 100), Qt::magenta, 8));
    QCOMPARE(m_view->model(), nullptr);  // applying leaves the model property alone

    model.reset();
    QCOMPARE(m_view->appliedModel(), nullptr);
    // The changed width forces a new paint; without one, the frame could still show the old
    // geometry.
    m_view->setSize(QSizeF(kSide - 1, kSide));  // a repaint, with the model gone
    QVERIFY(colourNear(m_pixels.grab().pixelColor(100, 100), Qt::white, 8));
    // init() resets the scale and the model but not the size of the shared view.
    m_view->setSize(QSizeF(kSide, kSide));
}

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvVectorImageView)
#include "tst_mvvectorimageview.moc"
