/*
 * Checks image, crop, copy, video-link, text-style and hardware helpers against fixtures written
 * on the spot, comparing what they return and leave on disk. The set-up step has to come first,
 * because it loads the byte limit and fetches the context pointer that later tests use. Data
 * functions write most picture fixtures while building their rows, all into one folder, so two
 * fixtures with the same name would overwrite each other. Helpers that answer through a callback
 * go through two waiting functions, which run the event loop and turn the answer, or its absence,
 * into a plain value to compare.
 */
#include <QtTest>

#include "MvContext.h"
#include "MvImageHelpers.h"
#include "XPlatform.h"
#include "MvSceneImport.h"
#include "XEnvironment.h"

#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <QJSEngine>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <zlib.h>

namespace {

// The byte limit of "warning.image-size" in these tests, from the test's own options file.
constexpr qint64 SizeLimit = 100000;

// PNG stores its integers with the most significant byte first, whatever the host does: 50000 is
// 0xC350 and becomes 00 00 C3 50.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Lays out a chunk as length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data: the 13 bytes of an IHDR give length 13, a checksum over 17 bytes
// and 25 bytes in all.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    // The checksum has to be right, or a reader may reject the chunk as damaged before it ever
    // considers the claimed size.
    const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc);
}

// A valid PNG header claiming width x height pixels, followed by almost no image data.
QByteArray claimingPng(quint32 width, quint32 height)
{
    // Two 4-byte numbers plus the 5 bytes below make the 13 bytes an IHDR must have.
    QByteArray ihdr = bigEndian(width) + bigEndian(height);
    ihdr += QByteArray::fromHex("0806000000");  // 8 bits, RGBA, deflate, no filter, no interlace
    QByteArray idat = QByteArray::fromHex("789c6300000000010001");  // a few zero bytes, deflated
    // The order is fixed by the format: signature, IHDR first, IEND last. With 10 bytes of IDAT
    // the whole file is 8 + 25 + 22 + 12 = 67 bytes, whatever size it claims.
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
        + pngChunk("IEND", {});
}

// Random pixels hardly compress, so the size of the PNG follows the pixel count: 400 x 300 at 3
// bytes each is about 360 kB, well over SizeLimit. A flat picture of the same size would stay far
// below it.
QImage noise(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // A fixed seed gives the same pixels on each run, so a fixture does not drift across the byte
    // limit by chance.
    QRandomGenerator random(7);
    // The mask sets alpha to 255, so an ARGB32 picture starts out opaque and a test clears just
    // the pixels it wants transparent.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

} // namespace

// The context's image helpers on files the test writes: untrusted headers, shrinking and
// re-encoding, cropping, copies into the temporary folder, video links and text styles.
class TestImageHelpers : public QObject
{
    Q_OBJECT

private:
    // Both folders are deleted with their contents when the test object is destroyed.
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    // Null until initTestCase has fetched the shared instance; tempPath() dereferences it, so it
    // cannot be used earlier.
    MvContext *m_context = nullptr;
    // One engine serves all awaitText() calls, so globals set by one call are still there in the
    // next.
    QJSEngine m_js;

    // Builds the path without creating anything, which the "missing.png" cases depend on.
    QString filePath(const QString &name) const { return m_files.filePath(name); }
    QString tempPath() const { return m_context->tempDir().absolutePath(); }

    // Writes a picture in the format its suffix names and returns the path.
    QString writeImage(const QString &name, const QImage &image)
    {
        const QString path = filePath(name);
        // An empty format lets the writer go by the suffix; "nosuffix" has none, so PNG has to be
        // named.
        QImageWriter writer(path, QFileInfo(name).suffix().isEmpty() ? "png" : QByteArray());
        // QVERIFY returns without a value and so does not fit a function that returns a path. A
        // broken fixture ends the run instead.
        if (!writer.write(image))
            qFatal("[FAIL] fixture %s: %s", qPrintable(name), qPrintable(writer.errorString()));
        return path;
    }

    // Stores the bytes as they are, so the suffix may contradict the content. An existing file of
    // that name is replaced.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = filePath(name);
        // Closed, and so flushed, when the function returns, before the caller hands the path to a
        // helper.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("[FAIL] fixture %s", qPrintable(name));
        return path;
    }

    // The drawing's own 10 x 10 size is what the "no size" row expects, and its single colour lets
    // a test check the centre pixel at whatever scale.
    QString writeSvg(const QString &name)
    {
        return writeBytes(name, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                "<rect width='10' height='10' fill='#ff0000'/></svg>");
    }

    // Runs an asynchronous helper that calls back with one text argument; the text it got.
    QString awaitText(const std::function<void(const QJSValue &)> &start)
    {
        QJSValue global = m_js.globalObject();
        // Reset for each call, otherwise the count left by the previous helper would end the wait
        // at once with an old result.
        global.setProperty(QStringLiteral("__called"), 0);
        // String(r) makes one text out of whatever the helper passes: a boolean arrives as "true"
        // or "false", which is why checkImageReadable() compares text.
        const QJSValue fn = m_js.evaluate(
            QStringLiteral("(function(r) { __result = String(r); __called += 1; })"));
        start(fn);
        // Waiting runs the event loop, without which an answer queued for the main thread could
        // not arrive. On timeout the marker matches no expected value, and as a URL it has no
        // local path, so the test fails with the marker in its message.
        if (!QTest::qWaitFor([&] { return global.property(QStringLiteral("__called")).toInt() > 0; }, 10000))
            return QStringLiteral("<no callback>");
        return global.property(QStringLiteral("__result")).toString();
    }

    // Returns the copy's URL, or an "about:" URL when the callback came too late or more than
    // once. An empty URL is a real answer here, so failures need values of their own.
    QUrl awaitClone(const QUrl &url, const QSizeF &size, bool image, bool force)
    {
        QUrl copy(QStringLiteral("about:none"));
        // Counting, rather than setting a flag, is what lets the end of the function tell one call
        // from two.
        int calls = 0;
        MvSceneImport::instance()->cloneFile(url, size, image, force, [&](const QUrl &result) {
            copy = result;
            ++calls;
        });
        if (!QTest::qWaitFor([&] { return calls > 0; }, 10000))
            return QUrl(QStringLiteral("about:timeout"));
        QTest::qWait(20);  // a second call would come by now
        return calls == 1 ? copy : QUrl(QStringLiteral("about:called-twice"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_files.isValid());
        // The home folder, test mode and emptied settings come before the environment and context
        // are started, so that these start from the test's state and not the user's.
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        const QString env = m_files.filePath(QStringLiteral("test.env"));
        QFile file(env);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A single arg() call replaces both places marked %1, so the general and the Linux key
        // carry the same 100000.
        file.write(QStringLiteral("<environment><option key=\"warning.image-size\">%1</option>"
                                  "<option key=\"warning.image-size.linux\">%1</option></environment>")
                       .arg(SizeLimit).toUtf8());
        // Flushes the text to disk before loadVars() opens the same file by its path.
        file.close();
        QVERIFY(XEnvironment::loadVars(env));
        MvContext::installFactory();
        // The cast gives null if the instance is of another class; the check below then fails and
        // QtTest skips the remaining tests.
        m_context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(m_context);
        // Proves that the options file took effect; the rows over and under the limit mean nothing
        // with another value.
        QCOMPARE(m_context->imageSizeLimit(), SizeLimit);
    }

    void compressionRequired_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("required");
        const QImage big = noise(200, 200, QImage::Format_RGB32);  // about 120 kB as PNG
        // At 200000 bytes this is twice the limit, yet the expected answer is false: for this
        // name, size alone does not decide.
        QTest::newRow("GIF in capitals over the limit keeps its animation")
            << writeBytes(QStringLiteral("ANIM.GIF"), QByteArray(SizeLimit * 2, 'g')) << false;
        QTest::newRow("file over the limit") << writeImage(QStringLiteral("noisy.png"), big) << true;
        // This row and the next fix the boundary: a width of 1920 still fits, 1921 does not.
        QTest::newRow("full HD fits") << writeImage(QStringLiteral("fhd.png"), QImage(1920, 1080, QImage::Format_RGB32)) << false;
        QTest::newRow("one column wider") << writeImage(QStringLiteral("wide.png"), QImage(1921, 1080, QImage::Format_RGB32)) << true;
        QTest::newRow("unreadable") << writeBytes(QStringLiteral("broken.png"), "not an image") << false;
        // The file is only 67 bytes long, so a true answer has to come from the size its header
        // claims.
        QTest::newRow("header claims 50000 x 50000") << writeBytes(QStringLiteral("bomb.png"), claimingPng(50000, 50000)) << true;
    }

    void compressionRequired()
    {
        QFETCH(QString, path);
        QFETCH(bool, required);
        QCOMPARE(m_context->isCompressImageRequired(QUrl::fromLocalFile(path)), required);
    }

    void compressImage_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSizeF>("maxSize");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QSize>("size");

        // The smaller ratio wins: 1920/4000 = 0.48 against 1080/2000 = 0.54, giving 1920 x 960.
        // One flat colour keeps the result far below the byte limit, so it remains a PNG.
        QImage wide(4000, 2000, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        QTest::newRow("shrunk to fit") << writeImage(QStringLiteral("wide4000.png"), wide)
                                       << QSizeF(1920, 1080) << "png" << QSize(1920, 960);
        // 400 x 300 already fits the box, so only the byte limit can cause the change to JPEG, and
        // the size must stay as it was.
        QTest::newRow("over the byte limit: jpeg at its own size")
            << writeImage(QStringLiteral("heavy.png"), noise(400, 300, QImage::Format_RGB32))
            << QSizeF(1920, 1080) << "jpeg" << QSize(400, 300);
        // The ratio is 100/4000 = 0.025, hence 100 x 50.
        QTest::newRow("no suffix: png") << writeImage(QStringLiteral("nosuffix"), wide)
                                        << QSizeF(100, 100) << "png" << QSize(100, 50);

        // A phone photo stored landscape with "turn 90 degrees" in its EXIF data.
        const QString turned = filePath(QStringLiteral("turned.jpg"));
        // Written directly because writeImage() has no way to set a transformation. The stored
        // pixels remain 40 x 20 and only the tag says they are shown as 20 x 40.
        QImageWriter writer(turned, "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(QImage(40, 20, QImage::Format_RGB32)));
        QTest::newRow("EXIF orientation applied") << turned << QSizeF(1920, 1080) << "jpg" << QSize(20, 40);
    }

    void compressImage()
    {
        QFETCH(QString, source);
        QFETCH(QSizeF, maxSize);
        QFETCH(QString, suffix);
        QFETCH(QSize, size);
        const QString result = awaitText([&](const QJSValue &fn) {
            m_context->compressImage(QUrl::fromLocalFile(source), maxSize, fn);
        });
        const QString path = QUrl(result).toLocalFile();
        // An empty answer and the timeout marker both end here, with the text received as the
        // message.
        QVERIFY2(!path.isEmpty(), qPrintable(result));
        QCOMPARE(QFileInfo(path).absolutePath(), tempPath());
        QCOMPARE(QFileInfo(path).suffix(), suffix);
        QImageReader reader(path);
        // Applies a turn tag if the result has one, so the size compared is the size shown,
        // whether the helper turned the pixels or kept the tag.
        reader.setAutoTransform(true);
        QCOMPARE(reader.read().size(), size);
    }

    // Whether a picture can be inserted is learnt from a small decode off the main thread; the
    // answer comes back on the main thread, for every kind of file a batch may hold.
    void checkImageReadable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("readable");
        QTest::newRow("png") << writeImage(QStringLiteral("plain.png"), noise(40, 30, QImage::Format_RGB32))
                             << "true";
        QTest::newRow("large jpeg") << writeImage(QStringLiteral("large.jpg"), noise(1600, 1200, QImage::Format_RGB32))
                                    << "true";
        QTest::newRow("svg") << writeSvg(QStringLiteral("plain.svg")) << "true";
        QTest::newRow("text named png") << writeBytes(QStringLiteral("text.png"), "no picture") << "false";
        // The same kind of header makes isCompressImageRequired() answer true; here the picture
        // has to count as unreadable.
        QTest::newRow("forged size") << writeBytes(QStringLiteral("forged.png"), claimingPng(50000, 50000))
                                     << "false";
        QTest::newRow("missing") << filePath(QStringLiteral("missing.png")) << "false";
    }

    void checkImageReadable()
    {
        QFETCH(QString, path);
        QFETCH(QString, readable);
        const QString result = awaitText([&](const QJSValue &fn) {
            m_context->checkImageReadable(QUrl::fromLocalFile(path), fn);
        });
        QCOMPARE(result, readable);
    }

    void transparentPngBecomesJpegOnWhite()
    {
        // Clearing 100 x 100 of the 300 x 300 pixels leaves 80000 noisy ones, about 240 kB, so the
        // file still exceeds the limit.
        QImage image = noise(300, 300, QImage::Format_ARGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, 0x00000000u);
        const QString source = writeImage(QStringLiteral("clear.png"), image);
        // The picture is smaller than the box used below, so its byte size is the one reason to
        // re-encode it; this makes sure that reason exists.
        QVERIFY(QFileInfo(source).size() > SizeLimit);
        const QString result = awaitText([&](const QJSValue &fn) {
            m_context->compressImage(QUrl::fromLocalFile(source), QSizeF(1920, 1080), fn);
        });
        const QImage out(QUrl(result).toLocalFile());
        QVERIFY(!out.isNull());
        // JPEG is lossy, so near-white is accepted. The point lies in the middle of the cleared
        // corner, away from the noise; dropping alpha without a white ground would leave it near
        // black.
        QVERIFY2(qGray(out.pixel(50, 50)) > 240, "transparent area is not white");
    }

    void shrunkPhotoKeepsPictureAndTurn()
    {
        // Stored landscape, left red and right blue, shown turned a quarter clockwise: red on top.
        QImage photo(800, 400, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                photo.setPixel(x, y, qRgb(255, 0, 0));
        const QString source = filePath(QStringLiteral("photo.jpg"));
        QImageWriter writer(source, "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(photo));

        // Shown upright the photo is 400 x 800, so the ratio is 100/800 = 0.125 and the result 50
        // x 100.
        const QString result = awaitText([&](const QJSValue &fn) {
            m_context->compressImage(QUrl::fromLocalFile(source), QSizeF(100, 100), fn);
        });
        QImageReader reader(QUrl(result).toLocalFile());
        reader.setAutoTransform(true);
        const QImage out = reader.read();
        QCOMPARE(out.size(), QSize(50, 100));
        // Both points are 30 pixels from the colour border at y = 50, where scaling and JPEG blur
        // the two. A turn the wrong way would give the right size but swap the colours.
        const QColor top = out.pixelColor(25, 20);
        const QColor bottom = out.pixelColor(25, 80);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }

    void imageBombIsRefused()
    {
        const QUrl bomb = QUrl::fromLocalFile(writeBytes(QStringLiteral("bomb2.png"), claimingPng(50000, 50000)));
        // Has to be registered before the call. It also makes the test fail if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] can not compress image")));
        const QString compressed = awaitText([&](const QJSValue &fn) {
            m_context->compressImage(bomb, QSizeF(1920, 1080), fn);
        });
        // The callback must still come, with empty text; silence would give the "<no callback>"
        // marker and fail.
        QCOMPARE(compressed, QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] image is invalid")));
        QCOMPARE(m_context->cropImage(bomb, 0, 0, 0.5, 0.5), QUrl());
    }

    void cropImage_data()
    {
        QTest::addColumn<QRectF>("fractions");
        QTest::addColumn<QRect>("pixels");
        // On the 8 x 4 picture: x 0.5 * 8 = 4, y 0.75 * 4 = 3, width 4, height 0.25 * 4 = 1.
        QTest::newRow("right half of the bottom row") << QRectF(0.5, 0.75, 0.5, 0.25) << QRect(4, 3, 4, 1);
        // 2.4, 1.2, 4.8 and 2.4 become 2, 1, 4 and 2; rounding would make the width 5.
        QTest::newRow("fractions truncated") << QRectF(0.3, 0.3, 0.6, 0.6) << QRect(2, 1, 4, 2);
    }

    void cropImage()
    {
        QFETCH(QRectF, fractions);
        QFETCH(QRect, pixels);
        QImage source(8, 4, QImage::Format_ARGB32);
        // Red encodes the column and green the row, so no two pixels are alike and a crop shifted
        // by one pixel is noticed.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                source.setPixel(x, y, qRgb(x * 30, y * 60, 0));
        const QUrl url = QUrl::fromLocalFile(writeImage(QStringLiteral("grid.png"), source));
        const QUrl cropped = m_context->cropImage(url, fractions.x(), fractions.y(), fractions.width(), fractions.height());
        QVERIFY(QFileInfo(cropped.toLocalFile()).fileName().startsWith(QLatin1String("cropped_image_")));
        // PNG is lossless, so pixels can be compared exactly once both sides have the same format.
        QCOMPARE(QImage(cropped.toLocalFile()).convertToFormat(QImage::Format_ARGB32), source.copy(pixels));
    }

    void cropOfWholeImageWritesNothing()
    {
        const QUrl url = QUrl::fromLocalFile(writeImage(QStringLiteral("whole.png"), QImage(8, 4, QImage::Format_RGB32)));
        // Listed before the call, as earlier tests may have left files in the same folder.
        const QStringList before = QDir(tempPath()).entryList(QDir::Files);
        QCOMPARE(m_context->cropImage(url, 0, 0, 1, 1), url);
        QCOMPARE(QDir(tempPath()).entryList(QDir::Files), before);
        // A remote URL is refused with a warning and an empty URL.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] can not crop non-local image")));
        QCOMPARE(m_context->cropImage(QUrl(QStringLiteral("https://example.org/a.png")), 0, 0, 0.5, 0.5), QUrl());
    }

    void cropsInOneSecondKeepBothFiles()
    {
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        const QUrl redUrl = QUrl::fromLocalFile(writeImage(QStringLiteral("red.png"), red));
        const QUrl blueUrl = QUrl::fromLocalFile(writeImage(QStringLiteral("blue.png"), blue));
        // Synchronous and background crops at once: all within the same second.
        const QString first = awaitText([&](const QJSValue &fn) { m_context->cropImage(redUrl, 0, 0, 0.5, 0.5, fn); });
        const QUrl second = m_context->cropImage(blueUrl, 0, 0, 0.5, 0.5);
        QVERIFY(QUrl(first) != second);
        // Read after the second crop was written, so red here shows that the later file did not
        // replace the earlier one.
        QCOMPARE(QImage(QUrl(first).toLocalFile()).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(QImage(second.toLocalFile()).pixelColor(0, 0), QColor(Qt::blue));
    }

    void svgRasterisedWithinBounds_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("asked size") << QSizeF(40, 30) << QSize(40, 30);
        // Each side is limited to 2160 pixels, so a size taken from a document cannot demand a
        // picture of 100000 x 100000.
        QTest::newRow("huge size from a document") << QSizeF(100000, 100000) << QSize(2160, 2160);
        // A default QSizeF is invalid (-1 x -1) and stands for "not given".
        QTest::newRow("no size: the drawing's own") << QSizeF() << QSize(10, 10);
    }

    void svgRasterisedWithinBounds()
    {
        QFETCH(QSizeF, size);
        QFETCH(QSize, pixels);
        const QUrl svg = QUrl::fromLocalFile(writeSvg(QStringLiteral("box.svg")));
        const QUrl copy = awaitClone(svg, size, true, false);
        // The "about:" markers and an empty URL are not local files, so each failure of
        // awaitClone() stops here.
        QVERIFY2(copy.isLocalFile(), qPrintable(copy.toString()));
        QCOMPARE(QFileInfo(copy.toLocalFile()).suffix(), QStringLiteral("png"));
        const QImage image(copy.toLocalFile());
        QCOMPARE(image.size(), pixels);
        // Shows that the drawing was painted and scaled to the canvas; the size alone would also
        // fit an empty picture.
        QCOMPARE(image.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::red));
    }

    void cloneIntoTemporaryFolder()
    {
        const QString source = writeImage(QStringLiteral("clone.png"), QImage(4, 4, QImage::Format_RGB32));
        const QUrl copy = awaitClone(QUrl::fromLocalFile(source), {}, false, false);
        QCOMPARE(QFileInfo(copy.toLocalFile()).absolutePath(), tempPath());
        QCOMPARE(QFileInfo(copy.toLocalFile()).suffix(), QStringLiteral("png"));

        // A working copy is its own copy; forced, it is copied again.
        QCOMPARE(awaitClone(copy, {}, false, false), copy);
        const QUrl again = awaitClone(copy, {}, false, true);
        QVERIFY(again != copy);
        QVERIFY(QFileInfo::exists(again.toLocalFile()));

        // Spelled as if inside, but outside once ".." is resolved: copied.
        const QString outside = writeImage(QStringLiteral("outside.png"), QImage(4, 4, QImage::Format_RGB32));
        // Climbs two levels out of the temporary folder and then follows the relative path to the
        // file. The text still begins with the temporary path, so comparing prefixes alone would
        // take it for a working copy.
        const QUrl disguised = QUrl::fromLocalFile(tempPath() + QStringLiteral("/../../")
                                                   + QDir(tempPath() + QStringLiteral("/../..")).relativeFilePath(outside));
        const QUrl disguisedCopy = awaitClone(disguised, {}, false, false);
        QVERIFY(disguisedCopy != disguised);
        QCOMPARE(QFileInfo(disguisedCopy.toLocalFile()).absolutePath(), tempPath());

        // No URL and a missing file both still call back once, with an empty URL.
        QCOMPARE(awaitClone(QUrl(), {}, false, false), QUrl());
        QCOMPARE(awaitClone(QUrl::fromLocalFile(filePath(QStringLiteral("missing.png"))), {}, false, false), QUrl());
    }

    void youtubeId_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::newRow("watch with more query items") << "https://www.youtube.com/watch?v=abc&t=10" << "abc";
        QTest::newRow("embed") << "https://www.youtube.com/embed/abc" << "abc";
        QTest::newRow("short link keeps case") << "https://youtu.be/dQw4w9WgXcQ" << "dQw4w9WgXcQ";
        QTest::newRow("no-cookie host") << "https://www.youtube-nocookie.com/embed/x_Y-1" << "x_Y-1";
        QTest::newRow("other host") << "https://vimeo.com/watch?v=abc" << "";
        // The name ends in "youtube.com" without a dot before it, so a plain comparison of endings
        // would accept it.
        QTest::newRow("lookalike host") << "https://notyoutube.com/watch?v=abc" << "";
        QTest::newRow("domain in a subdomain of another") << "https://youtube.com.evil.org/watch?v=abc" << "";
        // The whole id is refused, not shortened to its harmless first letter "a".
        QTest::newRow("script in the id") << "https://www.youtube.com/watch?v=a');alert(1);//" << "";
        QTest::newRow("id too long") << ("https://youtu.be/" + QString(65, QLatin1Char('a'))) << "";
        QTest::newRow("empty") << "" << "";
    }

    void youtubeId()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        QCOMPARE(m_context->parseYoutubeId(QUrl(url)), id);
    }

    void boldTogglesFromFirstCharacter()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("hello world"));
        QTextDocument once;
        once.setHtml(MvImageHelpers::updateTextStyle(&doc, 0, 5, MvImageHelpers::TextStyleBold, {}));
        QTextCursor probe(&once);
        // charFormat() describes the character before the cursor: position 3 reads the first "l"
        // of "hello", position 8 the "o" of "world", outside the range 0 to 5.
        probe.setPosition(3);
        QCOMPARE(probe.charFormat().fontWeight(), 700);
        probe.setPosition(8);
        QVERIFY(probe.charFormat().fontWeight() != 700);
        QTextCursor original(&doc);  // only the clone was changed
        original.setPosition(3);
        QVERIFY(original.charFormat().fontWeight() != 700);

        QTextDocument twice;
        // The range now starts with a bold character, so the same call takes bold away.
        twice.setHtml(MvImageHelpers::updateTextStyle(&once, 0, 5, MvImageHelpers::TextStyleBold, {}));
        QTextCursor again(&twice);
        again.setPosition(3);
        QVERIFY(again.charFormat().fontWeight() != 700);

        // Positions past the end are clamped, not read out of range.
        QVERIFY(!MvImageHelpers::updateTextStyle(&doc, 500, 900, MvImageHelpers::TextStyleItalic, {}).isEmpty());
        // A null document gives an empty string, unlike the out-of-range positions above, which
        // still give HTML.
        QCOMPARE(MvImageHelpers::updateTextStyle(nullptr, 0, 1, MvImageHelpers::TextStyleBold, {}), QString());
    }

    void hardwareChecks_data()
    {
        QTest::addColumn<QVariantMap>("usage");
        QTest::addColumn<bool>("memory");
        QTest::addColumn<bool>("disk");
        // Computed in 64 bits, since 7 GiB is 7516192768 and does not fit 32.
        const qint64 gib = qint64(1) << 30;
        QTest::newRow("just under 7 GiB, low disk")
            << QVariantMap{{"memory_total_space", 7 * gib - 1}, {"disk_left_space", 99}} << false << false;
        QTest::newRow("7 GiB, disk at the limit")
            << QVariantMap{{"memory_total_space", 7 * gib}, {"disk_left_space", 100}} << true << true;
        // Missing values are treated differently: unknown memory counts as too little, unknown
        // disk space as enough.
        QTest::newRow("nothing known") << QVariantMap() << false << true;
    }

    void hardwareChecks()
    {
        QFETCH(QVariantMap, usage);
        QFETCH(bool, memory);
        QFETCH(bool, disk);
        QCOMPARE(MvImageHelpers::hasEnoughMemory(usage), memory);
        QCOMPARE(MvImageHelpers::hasEnoughDisk(usage, 100), disk);
        // Asks the real machine, independent of the row, and shows that the platform query fills
        // the key the memory check is tested with.
        QVERIFY(XPlatform::queryHardwareUsage().value("memory_total_space").toLongLong() > 0);
    }
};

#include "MvTestFamily.h"
// The class with Q_OBJECT is declared in a .cpp, so its generated moc code has to be included
// after it, as done below.
MV_TEST_MAIN(TestImageHelpers)
#include "tst_imagehelpers.moc"
