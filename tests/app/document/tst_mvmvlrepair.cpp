/*
 * Feeds XML texts to MvMvlRepair and compares what comes out with hand-written results.
 * Table-driven slots take their rows from the matching _data slot, and outline() boils repaired
 * XML down to its element tree, so rows need not spell out serialised bytes. An empty result, or
 * false from the device form of prepare(), stands for a refused document. The device form is held
 * against the in-memory form by sending the same bytes through TrickleDevice in pieces of several
 * sizes.
 */
#include <QtTest>

#include <QBuffer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "MvMvlRepair.h"

namespace {

// A source that hands out at most `step` bytes a read, as a packed archive entry does in the
// pieces it unpacks, and can fail once all its bytes are out, as an entry whose checksum turns
// out wrong at its end does.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(const QByteArray &data, qint64 step, bool failAtEnd)
        : m_data(data)
        , m_step(step)
        , m_failAtEnd(failAtEnd)
    {
        // Unbuffered keeps QIODevice from putting its own read-ahead buffer between readData() and
        // the caller, which would hide the piece sizes the test sets.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A sequential device has no usable size or position, so the code under test has to read until
    // it is told of the end or of a failure.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Follows the QIODevice contract: 0 means nothing more to read, -1 means an error. The
        // error comes only after the last byte was handed out, so the consumer has already seen a
        // complete text by then.
        if (m_at == m_data.size())
            return m_failAtEnd ? -1 : 0;
        const qint64 count = qMin(qMin(maxSize, m_step), m_data.size() - m_at);
        memcpy(data, m_data.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_step;
    bool m_failAtEnd;
    qint64 m_at = 0;
};

} // namespace

// The repair pass over "main.xml" texts: what it mends, what it keeps, and what it refuses.
class TestMvMvlRepair : public QObject
{
    Q_OBJECT

private:
    // The element tree of XML bytes in a compact form, "mvl(page(rect) page)", with the text of
    // character data in quotes; "!error" when the bytes do not parse.
    static QString outline(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        QString text;
        // One counter per open element, plus one at the bottom for the document itself. A counter
        // above zero means an earlier sibling exists and a space is due, so the first child
        // follows its bracket directly.
        QList<int> children{0};
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (children.last()++ > 0)
                    text += QLatin1Char(' ');
                text += reader.name().toString() + QLatin1Char('(');
                children.append(0);
                break;
            case QXmlStreamReader::EndElement:
                children.removeLast();
                // An element without content still ends in its own opening bracket, which is
                // dropped: "mvl(page(" becomes "mvl(page" and then "mvl(page)". Text ending in a
                // bracket cannot be mistaken for this, because character data is closed by a
                // quote.
                if (text.endsWith(QLatin1Char('(')))
                    text.chop(1);
                else
                    text += QLatin1Char(')');
                break;
            case QXmlStreamReader::Characters:
                if (!reader.isWhitespace())
                    text += QLatin1Char('"') + reader.text().toString() + QLatin1Char('"');
                break;
            default:
                break;
            }
        }
        // A parse error also ends the loop, so whatever tree was collected up to that point is
        // thrown away.
        return reader.hasError() ? QStringLiteral("!error") : text;
    }

    static QByteArray document(const QByteArray &body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvl version=\"1.3\">" + body + "</mvl>";
    }

private Q_SLOTS:
    void mergesSplitCharacters_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        // 55357 is 0xD83D and 56832 is 0xDE00, the two UTF-16 halves of U+1F600: 0x10000 + 0x3D *
        // 0x400 + 0x200. The literal is split before "b" because b is a hex digit and would be
        // read as part of the \x80 escape.
        QTest::newRow("pair") << QByteArray("a&#55357;&#56832;b") << QByteArray("a\xF0\x9F\x98\x80" "b");
        QTest::newRow("two-pairs") << QByteArray("&#55357;&#56832;&#55357;&#56833;")
                                   << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x81");
        QTest::newRow("high-twice") << QByteArray("&#55357;&#55357;") << QByteArray("&#55357;&#55357;");
        // The first high half has no partner and stays as it was; the scan must still pair the
        // second one with the low half behind it.
        QTest::newRow("high-twice-then-low")
            << QByteArray("&#55357;&#55357;&#56832;") << QByteArray("&#55357;\xF0\x9F\x98\x80");
        // Matches the pattern without being a pair: kept, and its second half is not retried.
        QTest::newRow("not-a-pair") << QByteArray("&#55000;&#57400;") << QByteArray("&#55000;&#57400;");
        QTest::newRow("low-first") << QByteArray("&#56832;&#56832;") << QByteArray("&#56832;&#56832;");
        QTest::newRow("gap") << QByteArray("&#55357; &#56832;") << QByteArray("&#55357; &#56832;");
        QTest::newRow("six-digits") << QByteArray("&#553570;&#56832;") << QByteArray("&#553570;&#56832;");
        QTest::newRow("truncated-end") << QByteArray("xx&#55357;&#5683") << QByteArray("xx&#55357;&#5683");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void mergesSplitCharacters()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        MvMvlRepair::mergeSplitCharacters(input);
        QCOMPARE(input, expected);
    }

    void repairsStructure_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << document("<page><rect/></page><page/>") << "mvl(page(rect) page)";
        // A page opened inside a page ends the outer one, so the two become siblings.
        QTest::newRow("nested-page") << document("<page><rect/><page><polyline/></page></page>")
                                     << "mvl(page(rect) page(polyline))";
        // Only the innermost element is closed: the page stays in the outer page.
        QTest::newRow("page-in-item-in-page")
            << document("<page><memo><page/></memo></page>") << "mvl(page(memo page))";
        // Children of an audio element move out behind it, in order and before the line that
        // followed it.
        QTest::newRow("audio-children")
            << document("<page><audio src=\"a.mp3\"><rect/><ellipse/></audio><line/></page>")
            << "mvl(page(audio rect ellipse line))";
        QTest::newRow("emoji-in-text")
            << document("<page><memo><tspan>&#55357;&#56832;</tspan></memo></page>")
            << QStringLiteral("mvl(page(memo(tspan(\"\U0001F600\"))))");
        QTest::newRow("namespaced-root")
            << QByteArray("<mvl xmlns=\"http://www.mirvale.org/MirvaleDocumentSchema\"><page/></mvl>")
            << "mvl(page)";
    }
    void repairsStructure()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        const QByteArray repaired = MvMvlRepair::prepare(std::move(input));
        QVERIFY(!repaired.isEmpty());
        // Holds for the namespaced row too, whose input has no XML declaration.
        QVERIFY(repaired.startsWith("<?xml"));
        QCOMPARE(outline(repaired), expected);
    }

    void refusesBrokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        // Neither half finds a partner, so both references remain, and XML does not allow a
        // reference to a lone surrogate.
        QTest::newRow("split-high-twice") << document("<page><memo>&#55357;&#55357;</memo></page>");
        QTest::newRow("truncated") << QByteArray("<mvl><page><rect/>");
        QTest::newRow("not-xml") << QByteArray("PK\x03\x04 binary");
        QTest::newRow("mismatched") << QByteArray("<mvl><page></rect></mvl>");
        // Each level repeats the one before ten times: a is 10 characters, b 100, and so on up to
        // f with 1,000,000, from a few hundred bytes of input.
        QTest::newRow("entity-bomb")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE mvl [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><mvl>&f;</mvl>");
        // The same growth without nesting: 1000 references to a 3000-character entity make
        // 3,000,000 characters out of about 6 KB.
        QTest::newRow("entity-amplification")
            << "<?xml version=\"1.0\"?><!DOCTYPE mvl [<!ENTITY a \"" + QByteArray(3000, 'a')
                   + "\">]><mvl>" + QByteArray("&a;").repeated(1000) + "</mvl>";
        QTest::newRow("undeclared-entity") << QByteArray("<mvl>&nbsp;</mvl>");
        QTest::newRow("default-attributes")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE mvl [<!ATTLIST page id CDATA \"x\">]>"
                          "<mvl><page/></mvl>");
        // Elements moved out of their namespace's scope would each declare it anew.
        QTest::newRow("namespace-redeclared")
            << "<mvl><page xmlns:q=\"" + QByteArray(20000, 'u') + "\"><page>"
                   + QByteArray("<q:a/>").repeated(2000) + "</page></page></mvl>";
    }
    void refusesBrokenDocuments()
    {
        QFETCH(QByteArray, input);
        QVERIFY(MvMvlRepair::prepare(std::move(input)).isEmpty());
    }

    void keepsPlainDoctype()
    {
        // A DOCTYPE alone is no reason to refuse; the refused rows above that carry one also
        // declare entities or default attributes in it.
        QByteArray input("<?xml version=\"1.0\"?><!DOCTYPE mvl><mvl><page/></mvl>");
        QCOMPARE(outline(MvMvlRepair::prepare(std::move(input))), QStringLiteral("mvl(page)"));
    }

    void keepsNonUtf8AsReplacement()
    {
        // 0xFF occurs nowhere in valid UTF-8, so it has to come back as U+FFFD while the letters
        // around it survive.
        QByteArray input = document("<page id=\"a\xFF" "b\"/>");
        const QByteArray repaired = MvMvlRepair::prepare(std::move(input));
        QXmlStreamReader reader(repaired);
        reader.readNextStartElement();
        reader.readNextStartElement();
        QCOMPARE(reader.attributes().value(QStringLiteral("id")).toString(), QStringLiteral("a\uFFFDb"));
    }

    // A text read piece by piece comes out as the same text read whole, wherever the pieces
    // split a character, a split reference pair or bytes that are not UTF-8.
    void repairsTextReadInPieces_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("pairs") << document("<page><memo>" + QByteArray("x&#55357;&#56832;").repeated(40)
                                           + "</memo></page>");
        // Ordinary five-digit references, a short one, and an escaped ampersand followed by text
        // that looks like a reference, all ahead of one real pair. Only that pair may be merged.
        QTest::newRow("near-pairs")
            << document("<page><memo>" + QByteArray("&#50000;&#50001;&#53;&amp;#55357;&#59999;&#55357;&#56832;").repeated(20)
                        + "</memo></page>");
        QTest::newRow("characters")
            << document("<page id=\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"><memo>"
                        + QByteArray("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80").repeated(30) + "</memo></page>");
        // Mixes a stray 0xFF, a three-byte and a four-byte sequence cut short, and a lone
        // continuation byte with valid text. A piece boundary inside a valid character must not be
        // taken for such damage.
        QTest::newRow("not-utf8")
            << document("<page><memo>" + QByteArray("a\xFF\xE2\x82z\xC3\xA9\x80\xF0\x9F\x98&#55357;&#56832;").repeated(30)
                        + "</memo></page>");
    }
    void repairsTextReadInPieces()
    {
        QFETCH(QByteArray, input);
        // Works on a copy, since prepare() takes over its argument and the input is needed again
        // for each step.
        const QByteArray whole = MvMvlRepair::prepare(QByteArray(input));
        QVERIFY(!whole.isEmpty());
        // A split pair is 16 bytes long, two references of 8, so 15, 16 and 17 fall just around
        // it; 4096 exceeds the length of the shorter inputs.
        for (const qint64 step : {1, 2, 3, 5, 8, 15, 16, 17, 4096}) {
            TrickleDevice source(input, step, false);
            QByteArray pieces;
            QBuffer output(&pieces);
            output.open(QIODevice::WriteOnly);
            QVERIFY2(MvMvlRepair::prepare(&source, input.size(), &output), qPrintable(QString::number(step)));
            QCOMPARE(pieces, whole);

            // The same bytes from a source that fails at its end are no document.
            TrickleDevice failing(input, step, true);
            QBuffer discarded;
            discarded.open(QIODevice::WriteOnly);
            QVERIFY(!MvMvlRepair::prepare(&failing, input.size(), &discarded));
        }
    }

    void readsFilesWithinTheSizeCap()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("main.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document("<page/>"));
        file.close();
        QVERIFY(!MvMvlRepair::prepareFile(path, 1024).isEmpty());
        // The XML declaration alone is 38 characters, so a cap of 16 is exceeded, while 1024
        // leaves ample room. A missing file and a folder give the same empty result.
        QVERIFY(MvMvlRepair::prepareFile(path, 16).isEmpty());
        QVERIFY(MvMvlRepair::prepareFile(dir.filePath(QStringLiteral("missing.xml")), 1024).isEmpty());
        QVERIFY(MvMvlRepair::prepareFile(dir.path(), 1024).isEmpty());
    }
};

#include "MvTestFamily.h"
// The moc output is included after the class because Q_OBJECT is used in a source file here, not
// in a header.
MV_TEST_GUILESS_MAIN(TestMvMvlRepair)
#include "tst_mvmvlrepair.moc"
