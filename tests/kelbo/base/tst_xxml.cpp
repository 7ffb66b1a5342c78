/*
 * Checks reading XML from a file, from text and from bytes, and collecting written XML in memory
 * or sending it to a device. The reader tests pull tokens until the end or an error, which is how
 * problems with the input show up. Two of them feed documents with entity declarations, one that
 * grows enormously and one that points at another file. On the writing side, commit() comes last
 * and reports whether everything was written.
 */
#include <QtTest>

#include "XXmlReader.h"
#include "XXmlWriter.h"

#include <QTemporaryDir>

// The XML stream pair that documents are read and written with.
class TestXXml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFileTextAndBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<a x='1'/>");
        file.close();

        // The two-argument form takes a path or a text, and the one not used is left empty.
        XXmlReader fromFile(path, QString());
        XXmlReader fromText(QString(), QStringLiteral("<a x='1'/>"));
        XXmlReader fromBytes(QByteArray("<a x='1'/>"));
        // All three sources must yield the same element and attribute.
        for (XXmlReader *reader : {&fromFile, &fromText, &fromBytes}) {
            QVERIFY(reader->readNextStartElement());
            QCOMPARE(reader->name(), QStringLiteral("a"));
            QCOMPARE(reader->attributes().value("x"), QStringLiteral("1"));
        }
    }

    void missingFileIsAnError()
    {
        XXmlReader reader(QStringLiteral("/nonexistent/content.xml"), QString());
        // The constructor reports nothing itself; a file that cannot be opened shows as an error
        // once reading starts.
        QVERIFY(!reader.readNextStartElement());
        QVERIFY(reader.hasError());
        QVERIFY(reader.errorString().contains("/nonexistent/content.xml"));
    }

    void entityExpansionStaysBounded()
    {
        // Nested internal entities that would expand to gigabytes must stop with an error.
        QByteArray doc = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY e0 'xxxxxxxxxx'>";
        // Each entity holds ten of the one before. With e0 at 10 characters, e1 stands for 100 and
        // e9 for 10 to the power of 10.
        for (int i = 1; i < 10; ++i) {
            doc += QStringLiteral("<!ENTITY e%1 '").arg(i).toUtf8();
            for (int k = 0; k < 10; ++k)
                doc += QStringLiteral("&e%1;").arg(i - 1).toUtf8();
            doc += "'>";
        }
        doc += "]><l>&e9;</l>";
        XXmlReader reader(doc);
        qint64 text = 0;
        // The loop also stops on an error, which is the expected way out here.
        while (!reader.atEnd() && !reader.hasError()) {
            reader.readNext();
            text += reader.text().size();
        }
        QVERIFY(reader.hasError());
        // The limit applies to the text handed out before the error, so stopping only after a long
        // expansion fails as well.
        QVERIFY(text < 1000000);
    }

    void externalEntityIsNotFetched()
    {
        QTemporaryDir dir;
        QFile secret(dir.filePath("secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("TOPSECRET");
        secret.close();
        // The entity names a file that really exists and can be read, so its text would appear if
        // the reader opened it.
        const QByteArray doc = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY s SYSTEM 'file://"
            + secret.fileName().toUtf8() + "'>]><l>&s;</l>";
        XXmlReader reader(doc);
        QString text;
        while (!reader.atEnd() && !reader.hasError()) {
            reader.readNext();
            text += reader.text();
        }
        // Whether the reader stops with an error or skips the entity is left open; only the file's
        // text must not turn up.
        QVERIFY(!text.contains("TOPSECRET"));
    }

    void writerCollectsAndCommits()
    {
        XXmlWriter writer;
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("iwb"));
        writer.writeStartElement(QStringLiteral("page"));
        writer.writeAttribute(QStringLiteral("id"), QStringLiteral("é"));
        // Neither element is ended by hand, yet the data read after commit() must have both
        // closed.
        QVERIFY(writer.commit());
        const QByteArray data = writer.data();
        // Only the end is compared, so the XML declaration at the start may vary. A page without
        // content is written as a single empty tag, and the accented letter as two UTF-8 bytes.
        QVERIFY(data.endsWith("<iwb><page id=\"\xc3\xa9\"/></iwb>\n"));
    }

    void writerReportsAFailingDevice()
    {
        // A buffer opened for reading refuses every write, which stands in for a full or broken
        // disk.
        QBuffer readOnly;
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        XXmlWriter writer(&readOnly);
        writer.writeStartElement(QStringLiteral("iwb"));
        // Writing the element returns no result, so the failure has to be remembered and reported
        // here.
        QVERIFY(!writer.commit());
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestXXml)
#include "tst_xxml.moc"
