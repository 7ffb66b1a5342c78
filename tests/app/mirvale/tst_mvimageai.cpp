/*
 * Exercises background removal and style transfer from a picture file to a written result file,
 * and checks the pixel arithmetic beneath them directly. The start-up step generates the networks
 * into a shared temporary folder, and the folder helpers then copy one network per case and
 * describe it in a model.json. A typical tool test builds a tool on such a folder, calls
 * predictModel, and reads the URL, the error string and the signal counts straight afterwards, so
 * the whole run has to be over when predictModel returns. Because the cases share one temporary
 * folder, their model folder names keep them from disturbing each other.
 */
#include "MvImageTensors.h"
#include "MvRemoveBackground.h"
#include "MvStyleTransfer.h"
#include "MvTestFamily.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// The image tools through the real inference session: tiny ONNX networks written at test time
// (a channel mean standing in for a subject mask, a pass-through standing in for a style
// network, a mask network of the wrong size) run on real picture files, and the result files
// are read back. The pixel conversions are checked on their own with the cases a user sees.
class TestMvImageAi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void maskValues_data();
    void maskValues();
    void maskedPixels_data();
    void maskedPixels();
    void contentSizes_data();
    void contentSizes();
    void conversionsKeepLayout();
    void removeBackgroundCutsOutSubject();
    void removeBackgroundReusesLoadedModel();
    void wrongOutputSizeFails();
    void badModelFolderFails_data();
    void badModelFolderFails();
    void failureClearsPreviousResult();
    void missingModelReportedEachTime_data();
    void missingModelReportedEachTime();
    void styleTransferRoundsWidthAndScalesBack_data();
    void styleTransferRoundsWidthAndScalesBack();
    void unreadableStyleFails();

private:
    // A model folder `name` holding `network` (a file of the tiny models) and its description,
    // whose fields `changes` replaces.
    QString modelFolder(const QString &name, const QString &network, const QStringList &inputs,
                        const QString &output, const QJsonObject &changes = {});
    QString maskFolder(const QString &name, const QJsonObject &changes = {});
    QString styleFolder(const QString &name);
    // A picture file under name.
    QUrl writeImage(const QString &name, const QImage &image);
    // Results land in a subfolder of m_dir named for the tool, so they are removed together with
    // the temporary folder.
    QUrl tempUrl() const { return QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')); }
    static QImage readResult(const MvImageAiTool &tool);
    static QString fileSha256(const QString &path);
    // A left half white and a right half black, with a grey band in the middle third.
    static QImage subjectPicture(const QSize &size);
    // Distinct colours in every pixel, so that a shifted row or swapped channel shows.
    static QImage gradientPicture(const QSize &size);
    // The tolerance of one grey level absorbs the rounding of going from bytes to floats and back;
    // 127 and 128 count as equal, 127 and 129 do not.
    static bool near(int a, int b) { return std::abs(a - b) <= 1; }

    // Holds the generated networks, the model folders, the source pictures and most results. It
    // lives as long as the test object, so files from earlier tests are still there in later ones.
    QTemporaryDir m_dir;
    // Folder of the generated networks, set in initTestCase. Tests work on copies made by
    // modelFolder, so spoiling a copy leaves these originals usable for the next test.
    QString m_models;
};


// Lowercase hex digest of the whole file, or an empty string when it cannot be opened. modelFolder
// relies on this to describe the network it has just copied.
QString TestMvImageAi::fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

QImage TestMvImageAi::subjectPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::white);
    // Painted after the white half, so the band covers both halves. At 90x60 it spans rows 20 to
    // 39: (10, 5) stays white, (80, 55) black and (70, 30) is grey, which are the three points the
    // cut-out test samples.
    painter.fillRect(0, size.height() / 3, size.width(), size.height() / 3, QColor(128, 128, 128));
    return image;
}

QImage TestMvImageAi::gradientPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red grows with the column and green with the row, each reaching 255 at the far edge,
            // while blue is constant. std::max keeps a picture one pixel wide or high from
            // dividing by zero. The constant 77 lets blue be compared exactly even after scaling,
            // since blending equal values changes nothing.
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, size.width() - 1),
                                      y * 255 / std::max(1, size.height() - 1), 77));
        }
    }
    return image;
}

// Qt Test runs this slot before the others, and a failure here skips them all, which is right
// because each model folder needs a network produced by this script.
void TestMvImageAi::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_models = m_dir.filePath(QStringLiteral("networks"));
    // Debian's own interpreter, which the Debian package of the ONNX library serves.
    QProcess writer;
    writer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(MIRVALE_TINY_MODELS_SCRIPT), m_models});
    QVERIFY2(writer.waitForFinished(60000), "the tiny-model writer did not finish");
    // The script's error output becomes the failure message, so a missing Python module shows up
    // in the test log instead of as a bare exit code.
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    QVERIFY(QFile::exists(m_models + QStringLiteral("/mask.onnx")));
}

void TestMvImageAi::maskValues_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("grey");
    QTest::newRow("fully subject") << 1.0f << 255;
    // 0.5 * 255 is 127.5 and 127 is expected: the fraction is dropped, not rounded.
    QTest::newRow("half") << 0.5f << 127;
    QTest::newRow("background") << 0.0f << 0;
    QTest::newRow("negative") << -0.25f << 0;
    QTest::newRow("above one") << 1.75f << 255;
    // NaN fails every ordered comparison, so it can slip through a plain clamp; the expected 0
    // makes such a pixel background.
    QTest::newRow("not a number") << std::nanf("") << 0;
}

void TestMvImageAi::maskValues()
{
    QFETCH(float, value);
    QFETCH(int, grey);
    QCOMPARE(MvImageTensors::maskGrey(value), grey);
    // The picture conversion clamps the same way.
    const float rgb[3] = {value, value, value};
    QCOMPARE(qRed(MvImageTensors::floatsToImage(rgb, 3, 1, 1).pixel(0, 0)), grey);
}

void TestMvImageAi::maskedPixels_data()
{
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<int>("grey");
    QTest::addColumn<QRgb>("result");
    // The mask scales the colour as well as the alpha: 200 * 128 / 255 gives 100, 40 * 128 / 255
    // gives 20, and alpha 255 becomes 128.
    QTest::newRow("edge pixel darkened and half transparent") << qRgba(200, 40, 0, 255) << 128 << qRgba(100, 20, 0, 128);
    QTest::newRow("subject unchanged") << qRgba(200, 40, 9, 255) << 255 << qRgba(200, 40, 9, 255);
    QTest::newRow("background transparent") << qRgba(200, 40, 9, 255) << 0 << qRgba(0, 0, 0, 0);
    // A full mask keeps the source's own alpha of 100 rather than making the pixel opaque.
    QTest::newRow("see-through source stays so") << qRgba(255, 255, 255, 100) << 255 << qRgba(255, 255, 255, 100);
}

void TestMvImageAi::maskedPixels()
{
    QFETCH(QRgb, source);
    QFETCH(int, grey);
    QFETCH(QRgb, result);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(source);
    QImage mask(3, 2, QImage::Format_Grayscale8);
    // This fill takes a raw pixel value, and an 8-bit image keeps its low byte. That byte is the
    // blue part of qRgb, which equals grey here.
    mask.fill(qRgb(grey, grey, grey));
    const QImage masked = MvImageTensors::applyMask(image, mask);
    QCOMPARE(masked.size(), image.size());
    // The last pixel of a 3x2 picture is read. Three grey bytes do not fill a 4-byte aligned scan
    // line, so a mask walked without regard to its row padding would go wrong in the second row.
    QCOMPARE(masked.pixel(2, 1), result);
}

// The two expectations are independent: roundedWidth sees the original width without the cap,
// which is why the 6000 pixel photo keeps 6000 in one column and gets 4096 in the other.
void TestMvImageAi::contentSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("roundedWidth");
    QTest::addColumn<QSize>("capped");
    QTest::newRow("multiple of 4") << QSize(1000, 750) << 1000 << QSize(1000, 750);
    QTest::newRow("rounded up") << QSize(1001, 750) << 1004 << QSize(1001, 750);
    QTest::newRow("one pixel") << QSize(1, 1) << 4 << QSize(1, 1);
    QTest::newRow("at the cap") << QSize(4096, 300) << 4096 << QSize(4096, 300);
    // The long side is brought to 4096 and the other follows, rounded to nearest: 4000 * 4096 /
    // 6000 = 2730.67 gives 2731. The strip below works the same way with its height, 100 * 4096 /
    // 5000 = 81.92 giving 82.
    QTest::newRow("wide photo") << QSize(6000, 4000) << 6000 << QSize(4096, 2731);
    QTest::newRow("tall strip") << QSize(100, 5000) << 100 << QSize(82, 4096);
}

void TestMvImageAi::contentSizes()
{
    QFETCH(QSize, size);
    QFETCH(int, roundedWidth);
    QFETCH(QSize, capped);
    QCOMPARE(MvImageTensors::roundedWidth(size.width()), roundedWidth);
    QCOMPARE(MvImageTensors::cappedSize(size, MvStyleTransfer::MaxContentSide), capped);
}

void TestMvImageAi::conversionsKeepLayout()
{
    // Two pixels, red then blue: interleaved per pixel, then planar per channel.
    QImage image(2, 1, QImage::Format_ARGB32);
    // The alpha of 10 must not leak into the floats: red is still expected as a full 1.
    image.setPixel(0, 0, qRgba(255, 0, 0, 10));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    const std::vector<float> interleaved = MvImageTensors::imageToFloats(image);
    QCOMPARE(interleaved, (std::vector<float>{1, 0, 0, 0, 0, 1}));
    QCOMPARE(MvImageTensors::toChannelsFirst(interleaved, 2, 1), (std::vector<float>{1, 0, 0, 0, 0, 1}));
    // The red and blue pair reads the same in both layouts, so this input adds a green of 0.5 to
    // tell them apart. It sits second when interleaved and third when planar, after the two reds.
    const std::vector<float> planar = MvImageTensors::toChannelsFirst({1, 0.5f, 0, 0, 0, 1}, 2, 1);
    QCOMPARE(planar, (std::vector<float>{1, 0, 0.5f, 0, 0, 1}));
    // A model's own scaling: (value - mean) / std per channel.
    MvImageTensors::Normalisation norm;
    norm.mean = {0.5f, 0.5f, 0.5f};
    norm.std = {0.5f, 1.f, 2.f};
    // Different std values per channel expose a mixed-up channel. Red pixel: (1 - 0.5) / 0.5 = 1,
    // (0 - 0.5) / 1 = -0.5, (0 - 0.5) / 2 = -0.25. Blue pixel: -1, -0.5 and (1 - 0.5) / 2 = 0.25.
    QCOMPARE(MvImageTensors::imageToFloats(image, norm), (std::vector<float>{1, -0.5f, -0.25f, -1, -0.5f, 0.25f}));
    // A float array shorter than the picture gives no picture.
    const float three[3] = {1, 1, 1};
    // Two pixels of three channels need six values and three are given; the count passed in is
    // what lets the function refuse before reading past the array.
    QVERIFY(MvImageTensors::floatsToImage(three, 3, 2, 1).isNull());
}

// Can be called again with the same name to rewrite the folder, which is how badModelFolderFails
// mends a broken one. Returns the folder path that the tool constructors take.
QString TestMvImageAi::modelFolder(const QString &name, const QString &network, const QStringList &inputs,
                                   const QString &output, const QJsonObject &changes)
{
    const QString folder = m_dir.filePath(QStringLiteral("models/") + name);
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/net.onnx");
    // QFile::copy refuses to overwrite, so an earlier copy has to go first; otherwise a spoilt or
    // different network would stay in place.
    QFile::remove(target);
    QFile::copy(m_models + QLatin1Char('/') + network, target);
    QJsonObject description{{"model", "net.onnx"},
                            {"sha256", fileSha256(target)},
                            {"inputs", QJsonArray::fromStringList(inputs)},
                            {"output", output}};
    // Runs after the defaults are set, because insert replaces the value of an existing key. An
    // empty changes leaves a valid description.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        description.insert(it.key(), it.value());
    QFile file(folder + QStringLiteral("/model.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(description).toJson());
    // The file object closes on leaving the function, which flushes model.json before the caller
    // builds a tool on the folder.
    return folder;
}

QString TestMvImageAi::maskFolder(const QString &name, const QJsonObject &changes)
{
    return modelFolder(name, QStringLiteral("mask.onnx"), {QStringLiteral("input.1")}, QStringLiteral("mask"), changes);
}

QString TestMvImageAi::styleFolder(const QString &name)
{
    return modelFolder(name, QStringLiteral("style.onnx"), {QStringLiteral("content"), QStringLiteral("style")},
                       QStringLiteral("stylized"));
}

// The suffix of name selects the file format. The tests that compare pixels use PNG, which is
// lossless. A failed save gives an empty URL.
QUrl TestMvImageAi::writeImage(const QString &name, const QImage &image)
{
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        return {};
    return QUrl::fromLocalFile(path);
}

// Gives a null image when the tool has no local result, so a size comparison afterwards fails
// instead of reading a stale file.
QImage TestMvImageAi::readResult(const MvImageAiTool &tool)
{
    if (!tool.imageUrl().isLocalFile())
        return {};
    return QImage(tool.imageUrl().toLocalFile());
}

void TestMvImageAi::removeBackgroundCutsOutSubject()
{
    MvRemoveBackground tool(maskFolder(QStringLiteral("cut")), nullptr);
    QVERIFY(tool.isAvailable());
    QSignalSpy finished(&tool, &MvRemoveBackground::finished);
    const QUrl source = writeImage(QStringLiteral("subject.png"), subjectPicture(QSize(90, 60)));
    tool.predictModel(source, tempUrl());
    // Checked without an event loop or a wait: the signal must have been emitted during
    // predictModel, and exactly once.
    QCOMPARE(finished.size(), 1);
    QVERIFY2(tool.errorString().isEmpty(), qPrintable(tool.errorString()));

    // The result lies in the temp folder's own folder for the tool, at the source's size.
    QCOMPARE(QFileInfo(tool.imageUrl().toLocalFile()).absolutePath(), m_dir.filePath(QStringLiteral("RemoveBackground")));
    const QImage result = readResult(tool);
    QCOMPARE(result.size(), QSize(90, 60));
    QCOMPARE(result.pixel(10, 5), qRgba(255, 255, 255, 255));
    QCOMPARE(qAlpha(result.pixel(80, 55)), 0);
    // Mid-grey: about half opaque and darkened in proportion.
    const QRgb band = result.pixel(70, 30);
    // A grey of 128 is about 0.5 as a mask value, so alpha lands near 127, and the colour is
    // scaled by the same mask: 128 * 127 / 255 is about 63.
    QVERIFY2(near(qAlpha(band), 127) && near(qRed(band), 63), qPrintable(QString::number(band, 16)));
}

void TestMvImageAi::removeBackgroundReusesLoadedModel()
{
    const QString folder = maskFolder(QStringLiteral("reuse"));
    MvRemoveBackground tool(folder, nullptr);
    const QUrl source = writeImage(QStringLiteral("reuse.png"), subjectPicture(QSize(40, 40)));
    tool.predictModel(source, tempUrl());
    const QUrl first = tool.imageUrl();
    QVERIFY(first.isLocalFile());
    // A network spoilt on disk after loading is not read again: the loaded one serves.
    QFile network(folder + QStringLiteral("/net.onnx"));
    QVERIFY(network.open(QIODevice::WriteOnly | QIODevice::Truncate));
    network.write("not a network");
    network.close();
    tool.predictModel(source, tempUrl());
    QVERIFY2(tool.errorString().isEmpty(), qPrintable(tool.errorString()));
    QVERIFY(tool.imageUrl().isLocalFile());
    // Each run writes under a new URL. The first result therefore survives the second run and can
    // be compared with it below.
    QVERIFY(tool.imageUrl() != first);
    QCOMPARE(readResult(tool), QImage(first.toLocalFile()));
}

void TestMvImageAi::wrongOutputSizeFails()
{
    MvRemoveBackground tool(modelFolder(QStringLiteral("half"), QStringLiteral("wrongmask.onnx"),
                                        {QStringLiteral("input.1")}, QStringLiteral("mask")),
                            nullptr);
    QSignalSpy finished(&tool, &MvRemoveBackground::finished);
    // A folder of its own, since m_dir may already hold RemoveBackground results from other tests
    // and the emptiness check at the end would then fail.
    QTemporaryDir temp;
    // The network delivers exactly half of the values wanted. Matched as literal text, and the
    // test fails if the message never appears.
    QTest::ignoreMessage(QtWarningMsg, "[FAIL] Remove Background result has 51200 values, expected 102400");
    tool.predictModel(writeImage(QStringLiteral("half.png"), subjectPicture(QSize(32, 32))),
                      QUrl::fromLocalFile(temp.path() + QLatin1Char('/')));
    QCOMPARE(finished.size(), 1);
    QVERIFY(tool.imageUrl().isEmpty());
    QVERIFY(!tool.errorString().isEmpty());
    // Nothing is written for a failed run.
    QVERIFY(QDir(temp.filePath(QStringLiteral("RemoveBackground"))).entryList(QDir::Files).isEmpty());
}

// Each row breaks one field of an otherwise valid description. The log column is a regular
// expression, which badModelFolderFails prefixes with the [FAIL] marker.
void TestMvImageAi::badModelFolderFails_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("log");
    QTest::newRow("checksum of another file")
        << QJsonObject{{"sha256", QString(64, QLatin1Char('0'))}} << "Load Remove Background Model fail: .*does not match its checksum";
    QTest::newRow("network outside the folder")
        << QJsonObject{{"model", "../../networks/mask.onnx"}} << "Load Remove Background Model fail: .*names no model file";
    QTest::newRow("no checksum") << QJsonObject{{"sha256", ""}} << "Load Remove Background Model fail: .*no SHA-256";
    QTest::newRow("unknown output") << QJsonObject{{"output", "nope"}} << "Load Remove Background Graph fail: no output \"nope\"";
    QTest::newRow("unknown input")
        << QJsonObject{{"inputs", QJsonArray{"image"}}} << "Load Remove Background Graph fail: no input \"image\"";
}

void TestMvImageAi::badModelFolderFails()
{
    QFETCH(QJsonObject, changes);
    QFETCH(QString, log);
    // The row name becomes the folder and picture name, so each row gets its own files.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    MvRemoveBackground tool(maskFolder(name, changes), nullptr);
    QSignalSpy finished(&tool, &MvRemoveBackground::finished);
    const QUrl source = writeImage(name + QStringLiteral(".png"), subjectPicture(QSize(20, 20)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ") + log));
    tool.predictModel(source, tempUrl());
    QCOMPARE(finished.size(), 1);
    QVERIFY(tool.imageUrl().isEmpty());
    QVERIFY(!tool.errorString().isEmpty());

    // Loading is tried again on the next request: a mended folder serves at once.
    maskFolder(name);
    tool.predictModel(source, tempUrl());
    QCOMPARE(finished.size(), 2);
    QVERIFY2(tool.errorString().isEmpty(), qPrintable(tool.errorString()));
    QCOMPARE(readResult(tool).size(), QSize(20, 20));
}

void TestMvImageAi::failureClearsPreviousResult()
{
    MvRemoveBackground tool(maskFolder(QStringLiteral("stale")), nullptr);
    tool.predictModel(writeImage(QStringLiteral("stale.png"), subjectPicture(QSize(16, 16))), tempUrl());
    QVERIFY(tool.imageUrl().isLocalFile());
    // Both spies are created after the successful run, so their counts cover the failing one
    // alone: a single change, from the old result to empty.
    QSignalSpy changed(&tool, &MvRemoveBackground::imageUrlChanged);
    QSignalSpy finished(&tool, &MvRemoveBackground::finished);
    QFile broken(m_dir.filePath(QStringLiteral("broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Begins with the same four bytes as a PNG signature but goes wrong after them, so the file
    // exists and has the right suffix yet cannot be decoded.
    broken.write("\x89PNG not really");
    broken.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] Failed to load image\\.")));
    tool.predictModel(QUrl::fromLocalFile(broken.fileName()), tempUrl());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(changed.size(), 1);
    QVERIFY(tool.imageUrl().isEmpty());
    QVERIFY(!tool.errorString().isEmpty());
}

void TestMvImageAi::missingModelReportedEachTime_data()
{
    QTest::addColumn<bool>("style");
    QTest::newRow("remove background") << false;
    QTest::newRow("style transfer") << true;
}

void TestMvImageAi::missingModelReportedEachTime()
{
    QFETCH(bool, style);
    const QString missing = m_dir.filePath(QStringLiteral("no-such-models"));
    const QUrl content = writeImage(QStringLiteral("missing.png"), subjectPicture(QSize(8, 8)));
    std::unique_ptr<MvImageAiTool> tool;
    if (style)
        tool = std::make_unique<MvStyleTransfer>(missing, nullptr);
    else
        tool = std::make_unique<MvRemoveBackground>(missing, nullptr);
    QVERIFY(!tool->isAvailable());
    QSignalSpy finished(tool.get(), &MvImageAiTool::finished);
    const QRegularExpression log(QStringLiteral("^\\[SKIP\\] Can't find %1 model: no model installed in .*no-such-models$")
                                     .arg(style ? QStringLiteral("style transfer") : QStringLiteral("remove background")));
    for (int request = 1; request <= 2; ++request) {
        // An expected message is used up by one match, so it is registered anew for each request;
        // a tool that reported the missing model just once would fail on the second round.
        QTest::ignoreMessage(QtInfoMsg, log);
        // The call goes through the concrete type because style transfer needs a third argument,
        // the style picture as a string. The content picture serves as the style here.
        if (auto *transfer = qobject_cast<MvStyleTransfer *>(tool.get()))
            transfer->predictModel(content, tempUrl(), content.toString());
        else
            static_cast<MvRemoveBackground *>(tool.get())->predictModel(content, tempUrl());
        QCOMPARE(finished.size(), request);
        QVERIFY(tool->imageUrl().isEmpty());
        QVERIFY(!tool->errorString().isEmpty());
    }
}

void TestMvImageAi::styleTransferRoundsWidthAndScalesBack_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("result");
    QTest::newRow("multiple of 4 kept") << QSize(1000, 750) << QSize(1000, 750);
    // The width goes up to 1004 for the network, and the result is brought back to 1001 with the
    // height following: 750 * 1001 / 1004 = 747.76 gives 748. Likewise 3x5 runs at width 4, and 5
    // * 3 / 4 = 3.75 gives 4.
    QTest::newRow("width rounded up and back") << QSize(1001, 750) << QSize(1001, 748);
    QTest::newRow("narrow") << QSize(3, 5) << QSize(3, 4);
    // 120 * 4096 / 5000 = 98.3 gives 98. 4096 is already a multiple of 4, so no second scaling
    // alters the size.
    QTest::newRow("capped on the long side") << QSize(5000, 120) << QSize(4096, 98);
}

void TestMvImageAi::styleTransferRoundsWidthAndScalesBack()
{
    QFETCH(QSize, content);
    QFETCH(QSize, result);
    MvStyleTransfer tool(styleFolder(QStringLiteral("style")), nullptr);
    QSignalSpy finished(&tool, &MvStyleTransfer::finished);
    const QImage picture = gradientPicture(content);
    const QUrl contentUrl = writeImage(QStringLiteral("content.png"), picture);
    const QUrl styleUrl = writeImage(QStringLiteral("style.png"), subjectPicture(QSize(300, 200)));
    tool.predictModel(contentUrl, tempUrl(), styleUrl.toString());
    QCOMPARE(finished.size(), 1);
    QVERIFY2(tool.errorString().isEmpty(), qPrintable(tool.errorString()));
    QCOMPARE(QFileInfo(tool.imageUrl().toLocalFile()).absolutePath(), m_dir.filePath(QStringLiteral("StyleTransfer")));
    const QImage out = readResult(tool);
    QCOMPARE(out.size(), result);
    // True for the 1000x750 row alone; 5000 is also a multiple of 4, but the cap changes its size
    // and so its pixels.
    if (content.width() % 4 == 0 && content == result) {
        // The pass-through network gives the content back exactly: rows, columns and channels
        // are where they were.
        QCOMPARE(out.convertToFormat(QImage::Format_RGB32), picture);
    } else {
        // Corners keep their colours through the scaling.
        const QImage shrunk = picture.scaled(result, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The two top corners hold the extremes of the red gradient, so a mirrored or shifted row
        // shows. Red may differ by one level from scaling, whereas the constant blue must still be
        // exactly 77.
        for (const QPoint corner : {QPoint(0, 0), QPoint(result.width() - 1, 0)})
            QVERIFY(near(qRed(out.pixel(corner)), qRed(shrunk.pixel(corner))) && qBlue(out.pixel(corner)) == 77);
    }
}

void TestMvImageAi::unreadableStyleFails()
{
    MvStyleTransfer tool(styleFolder(QStringLiteral("nostyle")), nullptr);
    const QUrl content = writeImage(QStringLiteral("plain.png"), gradientPicture(QSize(12, 8)));
    // A good run first, with the content as its own style, so that the failing run has a result to
    // clear. The spy is created afterwards and counts the second run alone.
    tool.predictModel(content, tempUrl(), content.toString());
    QVERIFY(tool.imageUrl().isLocalFile());
    QSignalSpy finished(&tool, &MvStyleTransfer::finished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] Failed to load style image\\.")));
    tool.predictModel(content, tempUrl(), QStringLiteral("qrc:/image/styletransfer/none.jpg"));
    QCOMPARE(finished.size(), 1);
    QVERIFY(tool.imageUrl().isEmpty());
    QVERIFY(!tool.errorString().isEmpty());
}

MV_TEST_MAIN(TestMvImageAi)
#include "tst_mvimageai.moc"
