/*
 * Builds the text of an xpdf-style configuration file and writes it to disk. text() works from a
 * table of four language blocks, settles which font each one names, and emits a block just for
 * those whose map folder exists. write() puts that text into a file; PivraPdfTool calls it from
 * its constructor with the path from defaultPath(). Nothing is kept between calls, so the result
 * follows the resource folder as it stands at that moment.
 */
#include "MvXpdfConfig.h"

#include "XEnvironment.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Each keyword text must end in a space, because the quoted path is joined straight onto it:
// unicodeMap Big5 "/res/xpdf/chinese-traditional/Big5.unicodeMap".
struct Block
{
    const char *folder;
    const char *comment;
    // Keyword texts, each followed by a quoted file of the block's folder ...
    QList<QPair<const char *, const char *>> maps;
    // ... and then by the quoted font.
    QList<const char *> fontLines;
};

QByteArray quoted(const QString &path)
{
    return '"' + path.toUtf8() + '"';
}

}  // namespace

QByteArray MvXpdfConfig::text(const QString &resourceFolder)
{
    // With "/res//" the loop leaves "/res", so the parts added below join with a single slash. The
    // size test keeps a lone "/" from shrinking to nothing.
    QString root = resourceFolder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const auto font = [&root](const char *name) {
        return root + QStringLiteral("/fonts/NotoSansCJK%1-Regular.otf").arg(QLatin1String(name));
    };
    QString traditional = font("tc");
    const QString simplified = font("sc");
    QString japanese = font("jp");
    QString korean = font("kr");
    // The order matters: Japanese and Korean fall back to the traditional font after it may itself
    // have been replaced. If only the "sc" font is present, all four blocks name that one.
    if (!QFileInfo::exists(traditional))
        traditional = simplified;
    if (!QFileInfo::exists(japanese))
        japanese = traditional;
    if (!QFileInfo::exists(korean))
        korean = traditional;

    const QList<QPair<Block, QString>> blocks{
        {{"chinese-traditional", "# traditional chinese support",
          {{"cidToUnicode Adobe-CNS1 ", "Adobe-CNS1.cidToUnicode"}, {"unicodeMap Big5 ", "Big5.unicodeMap"},
           {"unicodeMap Big5ascii ", "Big5ascii.unicodeMap"}, {"cMapDir Adobe-CNS1 ", "CMap"},
           {"toUnicodeDir ", "CMap"}},
          {"fontFileCC Adobe-CNS1 "}},
         traditional},
        {{"chinese-simplified", "# simplified chinese support",
          {{"cidToUnicode Adobe-GB1 ", "Adobe-GB1.cidToUnicode"}, {"unicodeMap ISO-2022-CN ", "ISO-2022-CN.unicodeMap"},
           {"unicodeMap EUC-CN ", "EUC-CN.unicodeMap"}, {"unicodeMap GBK ", "GBK.unicodeMap"},
           {"cMapDir Adobe-GB1 ", "CMap"}, {"toUnicodeDir ", "CMap"}},
          {"fontFileCC Adobe-GB1 "}},
         simplified},
        {{"japanese", "# japanese support",
          {{"cidToUnicode Adobe-Japan1 ", "Adobe-Japan1.cidToUnicode"},
           {"unicodeMap ISO-2022-JP ", "ISO-2022-JP.unicodeMap"}, {"unicodeMap EUC-JP ", "EUC-JP.unicodeMap"},
           {"unicodeMap Shift-JIS ", "Shift-JIS.unicodeMap"}, {"cMapDir Adobe-Japan1 ", "CMap"},
           {"toUnicodeDir ", "CMap"}},
          {"fontFileCC Adobe-Japan1 "}},
         japanese},
        {{"korean", "# korean support",
          {{"cidToUnicode Adobe-Korea1 ", "Adobe-Korea1.cidToUnicode"},
           {"cidToUnicode Adobe-KR ", "Adobe-KR.cidToUnicode"}, {"unicodeMap ISO-2022-KR ", "ISO-2022-KR.unicodeMap"},
           {"cMapDir Adobe-Korea1 ", "CMap"}, {"cMapDir Adobe-KR ", "CMap"}, {"toUnicodeDir ", "CMap"}},
          {"fontFileCC Adobe-Korea1 ", "fontFileCC Adobe-KR "}},
         korean},
    };

    QByteArray out;
    for (const auto &[block, fontFile] : blocks) {
        const QString folder = root + QStringLiteral("/xpdf/") + QLatin1String(block.folder);
        // A missing folder drops the whole block, its font lines included; with none of the four
        // present the text is empty.
        if (!QFileInfo(folder).isDir())
            continue;
        out += QByteArray(block.comment) + '\n';
        for (const auto &[keyword, file] : block.maps)
            out += QByteArray(keyword) + quoted(folder + QLatin1Char('/') + QLatin1String(file)) + '\n';
        for (const char *keyword : block.fontLines)
            out += QByteArray(keyword) + quoted(fontFile) + '\n';
        out += '\n';
    }
    return out;
}

bool MvXpdfConfig::write(const QString &path, const QString &resourceFolder)
{
    QFile file(path);
    const QByteArray bytes = text(resourceFolder);
    // An empty text still counts as success: the file is truncated and 0 bytes written equal a
    // size of 0.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString MvXpdfConfig::defaultPath()
{
    return XEnvironment::homeDirPath() + QStringLiteral("/xpdfrc");
}
