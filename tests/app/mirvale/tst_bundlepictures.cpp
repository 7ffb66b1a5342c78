#include "MvTestFamily.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

// The pictures of the program's resource bundle: every SVG is a drawing (no lettered stand-in
// box), draws at 48 pixels, every picture name the QML and C++ sources use is in the bundle, and
// no control of the QML shows a symbol or emoji character as its face instead of a picture.
class BundlePictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letteredBoxesAreRecognised_data();
    void letteredBoxesAreRecognised();
    void svgIsADrawing_data();
    void svgIsADrawing();
    void usedNamesAreBundled_data();
    void usedNamesAreBundled();
    void symbolFacesAreRecognised_data();
    void symbolFacesAreRecognised();
    void noControlFaceIsASymbol();
};

namespace {

// Content pictures, not control pictures, that are captioned stand-ins for now: the
// illustration library's (a colour, the category and the number) and the world map templates'
// previews (a frame and the template's name).
bool isCaptionedContent(const QString &path)
{
    return path.startsWith(QLatin1String(":/image/illustration/"))
           || path.startsWith(QLatin1String(":/image/background/Preview/bg_worldmap"));
}

// An SVG whose only drawing is text, with at most a box or disc around it: a stand-in for a
// picture, readable only to someone who knows the letters.
bool isLetteredBox(const QByteArray &svg)
{
    static const QSet<QString> frames = {QStringLiteral("rect"), QStringLiteral("circle"),
                                         QStringLiteral("ellipse")};
    static const QSet<QString> drawings = {QStringLiteral("path"), QStringLiteral("line"),
                                           QStringLiteral("polyline"), QStringLiteral("polygon"),
                                           QStringLiteral("image"), QStringLiteral("use")};
    QXmlStreamReader xml(svg);
    bool hasText = false;
    int frameCount = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("text"))
            hasText = true;
        else if (frames.contains(name))
            ++frameCount;
        else if (drawings.contains(name))
            return false;
    }
    return hasText && frameCount <= 1;
}

QStringList bundledSvgs()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.svg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isCaptionedContent(path) && !path.startsWith(QLatin1String(":/qt-project.org/")))
            files << path;
    }
    files.sort();
    return files;
}

// The rectangle of the pixels a picture paints at `side` pixels.
QRect paintedBounds(QSvgRenderer &renderer, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QRect bounds;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QStringList sourceFiles(const QStringList &folders = {QStringLiteral("qml"), QStringLiteral("app"),
                                                       QStringLiteral("kelbo"), QStringLiteral("core")},
                        const QStringList &patterns = {QStringLiteral("*.qml"), QStringLiteral("*.js"),
                                                       QStringLiteral("*.cpp"), QStringLiteral("*.h")})
{
    const QString root = qEnvironmentVariable("MIRVALE_SOURCE_DIR");
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// A string literal of QML with its "\uXXXX" escapes decoded.
QString decodedLiteral(const QString &literal)
{
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
    QString text = literal;
    QRegularExpressionMatch m;
    while ((m = escape.match(text)).hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUInt(nullptr, 16))));
    return text;
}

// One or two characters, none of them a letter, digit or space: a symbol or an emoji.
bool isSymbolText(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.isEmpty() || characters.size() > 2)
        return false;
    for (const uint c : characters) {
        if (QChar::isLetterOrNumber(c) || QChar::isSpace(c))
            return false;
    }
    return true;
}

// Whether a line of QML gives a control's face (its text, glyph or label) as a bare symbol or
// emoji character, alone or as a branch of a choice; a symbol joined to other text is a label.
bool isSymbolFace(const QString &line)
{
    static const QRegularExpression face(QStringLiteral("^\\s*(?:text|glyph|label)\\s*:\\s*(.+)$"));
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpressionMatch m = face.match(line);
    if (!m.hasMatch())
        return false;
    const QString value = m.captured(1);
    for (const QRegularExpressionMatch &l : literal.globalMatch(value)) {
        const QString before = value.left(l.capturedStart()).trimmed();
        const QString after = value.mid(l.capturedEnd()).trimmed();
        if (before.endsWith(QLatin1Char('+')) || after.startsWith(QLatin1Char('+')))
            continue;
        if (isSymbolText(decodedLiteral(l.captured(1))))
            return true;
    }
    return false;
}

} // namespace

void BundlePictures::letteredBoxesAreRecognised_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<bool>("lettered");
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\">";
    QTest::newRow("framed letters") << head + "<rect x=\"6\" y=\"6\" width=\"36\" height=\"36\"/><text x=\"24\" y=\"29\">C</text></svg>" << true;
    QTest::newRow("bare letters") << head + "<text x=\"24\" y=\"32\">AC</text></svg>" << true;
    QTest::newRow("letter with a drawing") << head + "<path d=\"M3 7V3H7\"/><text x=\"12\" y=\"18\">T</text></svg>" << false;
    QTest::newRow("drawing only") << head + "<rect x=\"6\" y=\"6\" width=\"36\" height=\"36\"/><circle cx=\"24\" cy=\"24\" r=\"4\"/></svg>" << false;
}

// The check below passes only if it can tell a stand-in from a drawing.
void BundlePictures::letteredBoxesAreRecognised()
{
    QFETCH(QByteArray, svg);
    QFETCH(bool, lettered);
    QCOMPARE(isLetteredBox(svg), lettered);
}

void BundlePictures::svgIsADrawing_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = bundledSvgs();
    QVERIFY2(files.size() > 200, "the bundle's pictures are not linked into this test");
    for (const QString &path : files)
        QTest::newRow(qPrintable(path)) << path;
}

void BundlePictures::svgIsADrawing()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    QVERIFY2(!isLetteredBox(svg), "letters in a box instead of a picture");
    QSvgRenderer renderer(svg);
    QVERIFY2(renderer.isValid(), "QtSvg does not read it");
    const QRect bounds = paintedBounds(renderer, 48);
    QVERIFY2(!bounds.isEmpty(), "nothing visible at 48 pixels");
}

void BundlePictures::usedNamesAreBundled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("usedIn");
    const QStringList files = sourceFiles();
    QVERIFY2(!files.isEmpty(), "MIRVALE_SOURCE_DIR names no source folder");
    // A whole name ("qrc:/image/....svg"), or a button's icon name that the button completes
    // with "_normal.svg" or uses as "<name>.svg" under one of the image folders.
    static const QRegularExpression fullName(QStringLiteral("qrc:/+(image/[A-Za-z0-9_./-]+\\.(?:svg|png|json))\\b"));
    static const QRegularExpression iconName(QStringLiteral("\\biconName:\\s*\"([A-Za-z0-9_-]+)\"(?!\\s*\\+)"));
    // A drawn picture's name under the image folder, which MVLIconImage completes with its look.
    static const QRegularExpression pictureValue(QStringLiteral("\\bpictureName:\\s*([^\\n]+)"));
    static const QRegularExpression pictureName(QStringLiteral("\"([A-Za-z0-9_-]+(?:/[A-Za-z0-9_-]+)+)\""));
    QSet<QString> seen;
    for (const QString &source : files) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QString shortName = source.section(QLatin1Char('/'), -2);
        for (const QRegularExpressionMatch &m : fullName.globalMatch(text)) {
            if (seen.contains(m.captured(1)))
                continue;
            seen.insert(m.captured(1));
            QTest::newRow(qPrintable(m.captured(1))) << m.captured(1) << shortName;
        }
        for (const QRegularExpressionMatch &m : iconName.globalMatch(text)) {
            const QString key = QStringLiteral("icon ") + m.captured(1);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            QTest::newRow(qPrintable(key)) << key << shortName;
        }
        for (const QRegularExpressionMatch &value : pictureValue.globalMatch(text)) {
            for (const QRegularExpressionMatch &m : pictureName.globalMatch(value.captured(1))) {
                const QString key = QStringLiteral("picture ") + m.captured(1);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                QTest::newRow(qPrintable(key)) << key << shortName;
            }
        }
    }
}

void BundlePictures::usedNamesAreBundled()
{
    QFETCH(QString, name);
    QFETCH(QString, usedIn);
    if (name.startsWith(QLatin1String("picture "))) {
        // Shown in the normal look, and in the selected one when pressed or selected.
        const QString base = QStringLiteral(":/image/") + name.mid(8);
        for (const QString &look : {QStringLiteral("_normal.svg"), QStringLiteral("_select.svg")})
            QVERIFY2(QFile::exists(base + look), qPrintable(usedIn + QStringLiteral(" names a picture without ") + look));
        return;
    }
    if (!name.startsWith(QLatin1String("icon "))) {
        QVERIFY2(QFile::exists(QStringLiteral(":/") + name), qPrintable(usedIn + QStringLiteral(" uses a missing picture")));
        return;
    }
    // The button adds its folder and prefix: some bundled picture ends in the name and a state.
    const QString icon = name.mid(5);
    bool found = false;
    QDirIterator it(QStringLiteral(":/image"), QDir::Files, QDirIterator::Subdirectories);
    while (!found && it.hasNext()) {
        const QString file = it.next().section(QLatin1Char('/'), -1);
        found = file == icon + QStringLiteral(".svg") || file.endsWith(icon + QStringLiteral("_normal.svg"));
    }
    QVERIFY2(found, qPrintable(usedIn + QStringLiteral(" names an icon with no picture")));
}

void BundlePictures::symbolFacesAreRecognised_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("symbol");
    QTest::newRow("escaped minus") << QStringLiteral("            text: \"\\u2212\"") << true;
    QTest::newRow("plus") << QStringLiteral("text: \"+\"") << true;
    QTest::newRow("two triangles") << QStringLiteral("glyph: \"\\u25C0\\u25C0\"") << true;
    QTest::newRow("branch of a choice") << QStringLiteral("glyph: playing ? \"\\u2016\" : \"\\u25B6\"") << true;
    QTest::newRow("emoji") << QStringLiteral("text: \"") + QString::fromUcs4(U"\U0001F3B5") + QStringLiteral("\"") << true;
    QTest::newRow("translated word") << QStringLiteral("text: qsTr(\"Zoom in\")") << false;
    QTest::newRow("unit after a number") << QStringLiteral("text: _view.zoomPercent + \"%\"") << false;
    QTest::newRow("degrees after a number") << QStringLiteral("text: Math.round(angle) + \"\\u00b0\"") << false;
    QTest::newRow("empty") << QStringLiteral("text: \"\"") << false;
    QTest::newRow("a letter") << QStringLiteral("text: \"X\"") << false;
    QTest::newRow("not a face") << QStringLiteral("source: \"+\"") << false;
}

// The check below passes only if it can tell a symbol face from a label.
void BundlePictures::symbolFacesAreRecognised()
{
    QFETCH(QString, line);
    QFETCH(bool, symbol);
    QCOMPARE(isSymbolFace(line), symbol);
}

// Every control shows a drawn picture, not a character that a font may draw differently or not
// at all.
void BundlePictures::noControlFaceIsASymbol()
{
    const QStringList files = sourceFiles({QStringLiteral("qml")}, {QStringLiteral("*.qml")});
    QVERIFY2(files.size() > 100, "MIRVALE_SOURCE_DIR names no QML folder");
    QStringList faces;
    for (const QString &source : files) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (isSymbolFace(lines.at(i)))
                faces << QStringLiteral("%1:%2: %3").arg(source.section(QLatin1Char('/'), -2)).arg(i + 1).arg(lines.at(i).trimmed());
        }
    }
    QVERIFY2(faces.isEmpty(), qPrintable(QStringLiteral("symbol characters as control faces:\n") + faces.join(QLatin1Char('\n'))));
}

MV_TEST_MAIN(BundlePictures)
#include "tst_bundlepictures.moc"
