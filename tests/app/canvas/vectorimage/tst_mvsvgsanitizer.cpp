// The clean-up of SVG bytes before Qt's SVG parser sees them: no <image> element (the parser
// would read the file it names) and no document type declaration survive, whatever spells them,
// and drawings too large to draw, broken or expanding without bound are refused with "[FAIL]".

#include "MvSvgRecolor.h"
#include "MvSvgSanitizer.h"

#include <QRegularExpression>
#include <QtTest>

class TestMvSvgSanitizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleaned_data();
    void cleaned();
    void refused_data();
    void refused();
    void entityReferencesAreCountedBeforeReading();
};

void TestMvSvgSanitizer::cleaned_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("gone");

    QTest::newRow("image with content, beside a shape")
        << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
                      R"(<image xlink:href="/etc/passwd" width="9" height="9"><title>t</title></image>)"
                      R"(<rect id="kept" width="5" height="5"/></svg>)")
        << QStringList{"<rect id=\"kept\"", "</svg>"} << QStringList{"image", "passwd", "<title"};
    QTest::newRow("prefixed image in a nested group")
        << QByteArray(R"(<s:svg xmlns:s="http://www.w3.org/2000/svg"><s:g><s:image href="file:///tmp/x.png"/>)"
                      R"(<s:circle r="3"/></s:g></s:svg>)")
        << QStringList{"circle"} << QStringList{"image", "x.png"};
    QTest::newRow("image spelled out by an entity")
        << QByteArray(R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY pic "&#60;image href='/etc/hosts'/&#62;">]>)"
                      R"(<svg xmlns="http://www.w3.org/2000/svg">&pic;<rect width="1" height="1"/></svg>)")
        << QStringList{"<rect"} << QStringList{"<image", "DOCTYPE", "ENTITY"};
    QTest::newRow("entity for a namespace stays expanded")
        << QByteArray(R"(<!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg">]>)"
                      R"(<svg xmlns="&ns;"><path d="M0 0 L1 1"/></svg>)")
        << QStringList{"xmlns=\"http://www.w3.org/2000/svg\"", "<path d=\"M0 0 L1 1\""}
        << QStringList{"DOCTYPE", "&ns;"};
    QTest::newRow("the word image in text is text")
        << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg"><text>an image</text></svg>)")
        << QStringList{"<text>an image</text>"} << QStringList{};
}

void TestMvSvgSanitizer::cleaned()
{
    QFETCH(QByteArray, svg);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);
    const QString out = QString::fromUtf8(MvSvgSanitizer::withoutImages(svg));
    for (const QString &text : kept)
        QVERIFY2(out.contains(text), qPrintable(out));
    for (const QString &text : gone)
        QVERIFY2(!out.contains(text), qPrintable(out));
}

void TestMvSvgSanitizer::refused_data()
{
    QTest::addColumn<QByteArray>("svg");

    const QByteArray shape = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="1" height="1"/>)";
    QByteArray large = shape;
    large.append(MvSvgSanitizer::kMaxBytes, ' ');
    large.append("</svg>");
    QTest::newRow("beyond the byte cap") << large;

    QTest::newRow("broken around an image")
        << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg"><image href="a.png"><rect></svg>)");

    // Each reference stays under the reader's own limit per entity; together they would not.
    QByteArray bomb = R"(<!DOCTYPE svg [<!ENTITY a ")" + QByteArray(4000, 'a')
        + R"(">]><svg xmlns="http://www.w3.org/2000/svg"><text>)";
    for (int i = 0; i < 4000; ++i)
        bomb.append("&a;");
    bomb.append("</text></svg>");
    QTest::newRow("entities expanding past the cap") << bomb;
}

void TestMvSvgSanitizer::refused()
{
    QFETCH(QByteArray, svg);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] SVG not drawn")));
    QVERIFY(MvSvgSanitizer::withoutImages(svg).isEmpty());
}

// The recolouring of a vector image reads the same bytes first: 20,000 references to a
// 4,000-character entity (80 KB) would make Qt's reader build one text of 80 million characters.
void TestMvSvgSanitizer::entityReferencesAreCountedBeforeReading()
{
    QByteArray bomb = R"(<!DOCTYPE svg [<!ENTITY a ")" + QByteArray(4000, 'a')
        + R"(">]><svg xmlns="http://www.w3.org/2000/svg" fill="#ff0000"><text>)";
    for (int i = 0; i < 20000; ++i)
        bomb.append("&a;");
    bomb.append("</text></svg>");
    QVERIFY(MvSvgRecolor::entityExpansionBound(bomb) > MvSvgRecolor::MaxEntityExpansion);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] SVG not analysed")));
    QVERIFY(!MvSvgRecolor::analyse(bomb).contains(QStringLiteral("fill")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] SVG not recoloured")));
    const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(bomb, QSizeF(100, 100), {});
    QVERIFY(result.tooLarge);
    QCOMPARE(result.bytes, bomb);

    // Predefined entities, character references and percentages are no such references.
    const QByteArray plain = R"(<!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg">]>)"
                             R"(<svg xmlns="&ns;"><text>&amp;&lt;&#60; 50% &ns;</text></svg>)";
    QCOMPARE(MvSvgRecolor::entityExpansionBound(plain), 2 * 4096);
}

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestMvSvgSanitizer)
#include "tst_mvsvgsanitizer.moc"
