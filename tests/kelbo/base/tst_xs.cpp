/*
 * Pins down the exact output of small helpers for URLs, unique names, conversions to text and
 * bool, JSON reads, files, digests and colours. Most tests are tables: a _data() method lists
 * inputs with expected results and the method of the same name runs once for each row. Others
 * compare against a second source, such as Qt's own number formatting, or convert a result back
 * and compare it with the input. The file tests work in temporary folders, and the tests share no
 * state, so their order does not matter.
 */
#include <QtTest>

#include <QRandomGenerator>

#include <cmath>

#include "XS.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

// Helpers whose output other code stores or compares: URLs, names, texts of values, files.
class TestXS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("withSlash");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("adds slash") << QUrl("file:///a/b") << true << QUrl("file:///a/b/");
        QTest::newRow("keeps one slash") << QUrl("file:///a/b/") << true << QUrl("file:///a/b/");
        // Two trailing slashes become one, so the same folder always gets the same base URL.
        QTest::newRow("folds repeated slashes") << QUrl("file:///a/b//") << true << QUrl("file:///a/b/");
        QTest::newRow("strips slash") << QUrl("file:///a/b/") << false << QUrl("file:///a/b");
        // The root's slash is its whole path, so it is kept even when no slash is wanted.
        QTest::newRow("root stays") << QUrl("file:///") << false << QUrl("file:///");
        // The slash is added to the path, ahead of the query, and not at the end of the whole URL.
        QTest::newRow("http keeps host and query")
            << QUrl("https://h.org/x?y=1") << true << QUrl("https://h.org/x/?y=1");
        // The blank must stay a single %20; encoding it a second time would give %2520 and name
        // another folder.
        QTest::newRow("escaped name survives")
            << QUrl("file:///a/my%20folder") << true << QUrl("file:///a/my%20folder/");
    }

    void baseUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, withSlash);
        QFETCH(QUrl, expected);
        QCOMPARE(XS::baseUrl(url, withSlash), expected);
    }

    void resolveLocalFile_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file url") << QUrl("file:///tmp/a%20b.png") << "/tmp/a b.png";
        // A qrc URL becomes Qt's resource path with the leading colon, which QFile can open.
        QTest::newRow("qrc url") << QUrl("qrc:/qml/x.qml") << ":/qml/x.qml";
        QTest::newRow("plain absolute path") << QUrl("/tmp/a.png") << "/tmp/a.png";
        // Remote and relative URLs name no local file, and the answer for them is empty text.
        QTest::newRow("http") << QUrl("http://example.org/a.png") << "";
        QTest::newRow("relative") << QUrl("a.png") << "";
        QTest::newRow("empty") << QUrl() << "";
    }

    void resolveLocalFile()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, expected);
        QCOMPARE(XS::resolveLocalFile(url), expected);
    }

    void makeUniqueName_data()
    {
        QTest::addColumn<bool>("unique");
        QTest::newRow("uuid names") << true;
        QTest::newRow("time names") << false;
    }

    void makeUniqueName()
    {
        QFETCH(bool, unique);
        // Names drawn at once from several threads, as document readers do, never repeat.
        QSet<QString> names;
        // The mutex guards only the set. Names are drawn before it is taken, so that the calls
        // really run side by side.
        QMutex mutex;
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([&] {
                for (int i = 0; i < 500; ++i) {
                    const QString name = XS::makeUniqueName(unique);
                    QMutexLocker locker(&mutex);
                    names.insert(name);
                }
            });
            threads.last()->start();
        }
        // Each thread is waited for before it is deleted, as destroying a running QThread ends the
        // program. After the last wait the set can be read without the mutex.
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        // Four threads draw 500 names each. A repeated name would fall together in the set and
        // leave fewer than 2000.
        QCOMPARE(names.size(), 2000);
        for (const QString &name : std::as_const(names)) {
            QVERIFY(!name.isEmpty());
            QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(' ')),
                     qPrintable(name));  // usable as a file name
        }
    }

    void toBool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("false text") << QVariant("false") << false;
        // Blanks around the word and capital letters are ignored.
        QTest::newRow("False text with blanks") << QVariant(" False ") << false;
        QTest::newRow("zero text") << QVariant("0") << false;
        QTest::newRow("empty text") << QVariant("") << false;
        QTest::newRow("invalid") << QVariant() << false;
        QTest::newRow("true text") << QVariant("true") << true;
        // Text counts as true unless it is empty, 0 or false, so even an unknown word is true.
        QTest::newRow("other text") << QVariant("yes") << true;
        QTest::newRow("bool false") << QVariant(false) << false;
        QTest::newRow("int zero") << QVariant(0) << false;
        QTest::newRow("int two") << QVariant(2) << true;
        QTest::newRow("double half") << QVariant(0.5) << true;
    }

    void toBool()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(XS::toBool(value), expected);
    }

    void toStringOfDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 2.0 << "2";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("negative") << -12.25 << "-12.25";
        // The sign of negative zero is dropped, so both zeros give the same text.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("large") << 1920000.0 << "1920000";
        // JSON has no notation for NaN or infinity, so both are written as 0, which any reader can
        // parse.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
    }

    void toStringOfDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(XS::toString(value), expected);
    }

    // The bytes peers exchange: compact UTF-8 JSON that parses back to the same value.
    void toByteArray_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("indented");
        QTest::addColumn<QByteArray>("expected");
        // The keys are given as b, a, but QJsonObject keeps them sorted, so the expected bytes
        // begin with a. The accented letter takes two bytes in UTF-8.
        const QJsonObject object{{"b", "x\u00e9"}, {"a", QJsonArray{"1", 2}}};
        QTest::newRow("object, compact") << QJsonValue(object) << false
                                         << QByteArray("{\"a\":[\"1\",2],\"b\":\"x\xc3\xa9\"}");
        QTest::newRow("array, compact") << QJsonValue(QJsonArray{true, "t"}) << false << QByteArray("[true,\"t\"]");
        // The indented form uses four blanks a level and ends with a newline.
        QTest::newRow("object, indented") << QJsonValue(QJsonObject{{"k", "v"}}) << true
                                          << QByteArray("{\n    \"k\": \"v\"\n}\n");
        // A bare string comes out as its own text without quotes, unlike the strings inside an
        // object or array.
        QTest::newRow("string as its text") << QJsonValue(QStringLiteral("\u00e9")) << false << QByteArray("\xc3\xa9");
        QTest::newRow("number as its text") << QJsonValue(0.1) << false << QByteArray("0.1");
    }

    void toByteArray()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, indented);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = XS::toByteArray(value, indented);
        QCOMPARE(bytes, expected);
        // Only the object rows are parsed back; a bare string without its quotes would not be
        // JSON.
        if (value.isObject())
            QCOMPARE(QJsonDocument::fromJson(bytes).object(), value.toObject());
    }

    void toStringOfDoubleReadsBack()
    {
        // A document must read back exactly what it wrote.
        const double values[] = {1.0 / 3.0, 1e-7, 123456.789012345, 1e300, -2.5e-12};
        // The values cover a fraction that never ends in binary, very small and very large
        // exponents, and a negative number.
        for (double value : values) {
            bool ok = false;
            QCOMPARE(XS::toString(value).toDouble(&ok), value);
            QVERIFY(ok);
        }
    }

    // The fast plain form gives the very text of Qt's shortest formatting, on the magnitudes
    // and fractions documents hold, and reads back exactly.
    void toStringOfDoubleMatchesQt()
    {
        // The fixed seed gives the same numbers on every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        for (int i = 0; i < 200000; ++i) {
            // The upper bound is excluded, so exponents run from -7 to 15. With the factor between
            // -0.5 and 0.5 the magnitude stays at or below 5e14, and the border at 1e15 is left to
            // the edge list below.
            const double scale = std::pow(10.0, random.bounded(-7, 16));
            double value = (random.generateDouble() - 0.5) * scale;
            // Every fourth value is rounded to two decimals. At small scales that often gives
            // zero, so the zero case is met as well.
            if (i % 4 == 0)
                value = std::round(value * 100) / 100;  // pen coordinates with two decimals
            const double magnitude = std::abs(value);
            // Plain notation holds from 1e-6 inclusive up to 1e15 exclusive; outside that range
            // the general format may use an exponent.
            const char format = (magnitude >= 1e-6 && magnitude < 1e15) ? 'f' : 'g';
            // Negative zero equals 0.0 in this comparison, so it too must give 0 without a sign.
            const QString expected = value == 0.0 ? QStringLiteral("0")
                                                  : QString::number(value, format, QLocale::FloatingPointShortest);
            const QString text = XS::toString(value);
            if (text != expected)
                QFAIL(qPrintable(QStringLiteral("%1 gave %2").arg(expected, text)));
            // Starting from text that is not empty shows that the number is added behind it and
            // replaces nothing.
            QString appended = QStringLiteral("x");
            XS::appendNumber(appended, value);
            QCOMPARE(appended, QStringLiteral("x") + expected);
            QCOMPARE(text.toDouble(), value);
        }
        // These sit on or beside the borders of the plain range: 9.999999999999999e14 is still
        // written plainly, while 1e15 is the first value that is not. The last two are the
        // smallest and largest positive doubles.
        for (const double edge : {1e-6, -1e-6, 9.999999999999999e14, 1e15, 0.30000000000000004,
                                  5e-324, std::numeric_limits<double>::max()}) {
            const double magnitude = std::abs(edge);
            const char format = (magnitude >= 1e-6 && magnitude < 1e15) ? 'f' : 'g';
            QCOMPARE(XS::toString(edge), QString::number(edge, format, QLocale::FloatingPointShortest));
        }
    }

    void toStringOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << "{\"a\":1}";
        // Inside a list a string keeps its JSON quotes; the next row shows that alone it does not.
        QTest::newRow("list") << QVariant(QVariantList{1, "x"}) << "[1,\"x\"]";
        QTest::newRow("string") << QVariant("text") << "text";
        QTest::newRow("bool") << QVariant(true) << "true";
        QTest::newRow("double") << QVariant(0.25) << "0.25";
        // A value that is not set gives empty text, not the word null.
        QTest::newRow("invalid") << QVariant() << "";
    }

    void toStringOfValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(XS::toString(value, false), expected);
    }

    void toStringIndented()
    {
        const QString text = XS::toString(QJsonValue(QJsonObject{{"a", 1}}), true);
        QVERIFY(text.contains(QLatin1Char('\n')));
        // Parsing the text back shows that the added line breaks leave the content unchanged.
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().value("a").toInt(), 1);
    }

    void optReads_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<QString>("asString");
        // Defaults: int -1, double -1.5, bool true, string "def".
        QTest::newRow("number") << QJsonValue(3) << 3 << 3.0 << true << "3";
        // Text that reads as a number is converted for the int and double reads, so 42 in quotes
        // serves as well as 42.
        QTest::newRow("number text") << QJsonValue("42") << 42 << 42.0 << true << "42";
        // This word is no number, so the two numeric reads fall back to -1 and -1.5, while the
        // bool read overrides its default of true.
        QTest::newRow("false text") << QJsonValue("false") << -1 << -1.5 << false << "false";
        // A bool converts to every type: 0, 0.0 and the word false.
        QTest::newRow("bool false") << QJsonValue(false) << 0 << 0.0 << false << "false";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << -1 << -1.5 << true << "def";
        // A null is treated like a missing key, and so is an object in the next row.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1 << -1.5 << true << "def";
        QTest::newRow("object") << QJsonValue(QJsonObject{{"x", 1}}) << -1 << -1.5 << true << "def";
        // 1e12 is beyond the int limit of 2147483647, so optInt() gives its default and no wrapped
        // number. The double read keeps it, and the text has no exponent.
        QTest::newRow("too large for int") << QJsonValue(1e12) << -1 << 1e12 << true << "1000000000000";
    }

    void optReads()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, asInt);
        QFETCH(double, asDouble);
        QFETCH(bool, asBool);
        QFETCH(QString, asString);
        QJsonObject object;
        // The absent row inserts nothing, so the reads meet an object without the key.
        if (!value.isUndefined())
            object.insert(QStringLiteral("k"), value);
        const QString key = QStringLiteral("k");
        QCOMPARE(XS::optInt(object, key, -1), asInt);
        QCOMPARE(XS::optDouble(object, key, -1.5), asDouble);
        QCOMPARE(XS::optBool(object, key, true), asBool);
        QCOMPARE(XS::optString(object, key, QStringLiteral("def")), asString);
    }

    void saveAndLoadData()
    {
        QTemporaryDir dir;
        // The two folders do not exist yet, so saveData() has to make them first.
        const QString path = dir.filePath(QStringLiteral("new/folder/data.bin"));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. Two bytes and the seven letters of payload make nine.
        const QByteArray data("\x00\x01payload", 9);
        QVERIFY(XS::saveData(path, data));
        QCOMPARE(XS::loadData(path), data);

        // A folder that cannot be made (a file stands in its place) fails without writing.
        const QString blocked = dir.filePath(QStringLiteral("new/folder/data.bin/inner.bin"));
        // The expected warning is announced before the call that causes it. If it never arrives
        // the test fails, so the message itself is checked too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ")));
        QVERIFY(!XS::saveData(blocked, data));
        // The file standing in the way must still hold its old bytes.
        QCOMPARE(XS::loadData(path), data);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ")));
        // A missing file gives empty data and a warning.
        QVERIFY(XS::loadData(dir.filePath(QStringLiteral("missing"))).isEmpty());
        // An empty path is refused, not taken as the current folder.
        QVERIFY(!XS::makePath(QString()));
    }

    void md5IsStable()
    {
        // This is the published MD5 digest of abc, written as lower case hex. Stored values depend
        // on this form, so it must not change.
        QCOMPARE(XS::md5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    }

    // The file's digest in the same text form (it names stored files); "" when unreadable.
    void md5OfFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("abc.txt"));
        QVERIFY(XS::saveData(path, "abc"));
        // Hashing the file's bytes must agree with hashing the same text directly, as in the test
        // above.
        QCOMPARE(XS::md5OfFile(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(XS::md5OfFile(dir.filePath(QStringLiteral("missing"))), QString());
        // A folder exists but has no bytes to read, so it counts as unreadable too.
        QCOMPARE(XS::md5OfFile(dir.path()), QString());
    }

    // The test vectors of RFC 4231 (the truncated-output case aside).
    void hmacSha256_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("digest");
        QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                                << "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7";
        QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                                << "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
        QTest::newRow("case 3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                                << "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe";
        // The key of this case is the 25 bytes from 1 to 25.
        QByteArray counting;
        for (char c = 1; c <= 25; ++c)
            counting.append(c);
        QTest::newRow("case 4") << counting << QByteArray(50, '\xcd')
                                << "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b";
        // SHA-256 works on blocks of 64 bytes. A key of 131 bytes does not fit, so HMAC hashes it
        // down to 32 bytes before use.
        QTest::newRow("case 6: key longer than a block")
            << QByteArray(131, '\xaa') << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
            << "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54";
        QTest::newRow("case 7: key and data longer than a block")
            << QByteArray(131, '\xaa')
            << QByteArray("This is a test using a larger than block-size key and a larger than block-size data."
                          " The key needs to be hashed before being used by the HMAC algorithm.")
            << "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2";
    }

    void hmacSha256()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QString, digest);
        // The data comes first and the key second, the reverse of the column order; swapping them
        // gives another digest.
        QCOMPARE(XS::hmacSha256(data, key), digest);
    }

    void relativeUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QUrl>("expected");
        // The last part of the base, doc.iwb, is a file name and does not count as a folder.
        QTest::newRow("beside the document")
            << QUrl("file:///d/images/a.png") << QUrl("file:///d/doc.iwb") << QUrl("images/a.png");
        // The closing slash makes d itself the base folder, with the same result as a document
        // inside it.
        QTest::newRow("folder base")
            << QUrl("file:///d/images/a.png") << QUrl("file:///d/") << QUrl("images/a.png");
        // From the folder d the path goes up one level and then down into e.
        QTest::newRow("climbs out") << QUrl("file:///e/b.png") << QUrl("file:///d/doc.iwb")
                                    << QUrl("../e/b.png");
        // No relative path leads from a local file to another scheme, so the URL comes back whole.
        QTest::newRow("remote unchanged")
            << QUrl("https://h.org/x") << QUrl("file:///d/doc.iwb") << QUrl("https://h.org/x");
        QTest::newRow("remote base unchanged")
            << QUrl("file:///d/a.png") << QUrl("https://h.org/doc.iwb") << QUrl("file:///d/a.png");
        QTest::newRow("blank kept as a path")
            << QUrl("file:///d/my pic.png") << QUrl("file:///d/doc.iwb") << QUrl("my pic.png");
    }

    void relativeUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QUrl, base);
        QFETCH(QUrl, expected);
        const QUrl relative = XS::relativeUrl(url, base);
        QCOMPARE(relative, expected);
        // Resolving the result against its base must lead back to the input: images/a.png against
        // /d/doc.iwb gives /d/images/a.png. The remote rows return absolute URLs and skip this.
        if (relative.isRelative())
            QCOMPARE(base.resolved(relative), url);
    }

    void blendColor_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<int>("alpha");
        // 255 times 0.3 is 76.5, which is rounded to 77 and not cut to 76.
        QTest::newRow("opaque times 0.3") << QColor(255, 0, 0) << 0.3 << 77;
        QTest::newRow("translucent halves") << QColor(0, 0, 255, 100) << 0.5 << 50;
        // The factor is held between 0 and 1, so 4.0 leaves the alpha at 100 and never makes a
        // colour more opaque.
        QTest::newRow("above one clamps") << QColor(0, 0, 255, 100) << 4.0 << 100;
        QTest::newRow("negative clamps") << QColor(0, 0, 255, 100) << -1.0 << 0;
        // NaN compares false with everything and can slip through a simple clamp, so its result of
        // zero is fixed here.
        QTest::newRow("nan counts zero") << QColor(0, 0, 255, 100) << qQNaN() << 0;
    }

    void blendColor()
    {
        QFETCH(QColor, color);
        QFETCH(qreal, factor);
        QFETCH(int, alpha);
        const QColor blended = XS::blendColor(color, factor);
        QCOMPARE(blended.alpha(), alpha);
        // rgb() leaves the alpha out, so this compares the three colour channels alone.
        QCOMPARE(blended.rgb(), color.rgb());
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestXS)
#include "tst_xs.moc"
