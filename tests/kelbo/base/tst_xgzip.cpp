/*
 * Unpacks gzip files onto their own path and checks both the result and what is left on disk. Each
 * data row supplies the packed bytes, a size limit, the expected success and the bytes expected
 * afterwards. The test writes the bytes to a new temporary folder, passes the same path as source
 * and target, and reads the file back.
 */
#include <QtTest>

#include "XGzip.h"

#include <QTemporaryDir>

namespace {

bool writeGzipTestFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readGzipTestFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class TestXGzip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Unpacking a file in place: replaced on success, left alone on every refusal.
    void gunzipFileInPlace_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after");

        const QByteArray text = R"({"sequence_number":"12","pages":[]})";
        // The limit equals the unpacked size, so a result that just reaches it is still accepted.
        QTest::newRow("fits") << XGzip::gzip(text) << qint64(text.size()) << true << text;
        // 64 MiB of zeros pack into some 64 KiB: the refusal must come at the limit, not after.
        const QByteArray bomb = XGzip::gzip(QByteArray(64 << 20, '\0'));
        QTest::newRow("bomb over the limit") << bomb << qint64(1 << 20) << false << bomb;
        // The fixed gzip header takes ten bytes, so twelve keep the magic and break off early in
        // the packed data.
        QTest::newRow("truncated") << XGzip::gzip(text).left(12) << qint64(1000) << false
                                   << XGzip::gzip(text).left(12);
        QTest::newRow("plain text") << text << qint64(1000) << false << text;
    }
    void gunzipFileInPlace()
    {
        QFETCH(QByteArray, packed);
        QFETCH(qint64, limit);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("room_applicationgzip.gzip"));
        QVERIFY(writeGzipTestFile(path, packed));
        QCOMPARE(XGzip::isGzipFile(path), XGzip::hasMagic(packed));
        QString error;
        QCOMPARE(XGzip::gunzipFile(path, path, limit, &error), ok);
        // The error text is filled exactly when the call fails.
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(readGzipTestFile(path), after);
        // The folder must hold the one file again, with no temporary file left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestXGzip)
#include "tst_xgzip.moc"
