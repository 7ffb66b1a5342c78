#include "MvOcrBackend.h"

#include <QDir>
#include <QPainter>
#include <QtGlobal>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace {

// Where recognition data was installed on the build machine; set by the build.
#ifndef MIRVALE_TESSDATA_DIR
#define MIRVALE_TESSDATA_DIR ""
#endif

// Script qualifiers of the data files and the scripts they stand for.
QLocale::Script scriptOfQualifier(const QString &part)
{
    if (part == QLatin1String("sim"))
        return QLocale::SimplifiedHanScript;
    if (part == QLatin1String("tra"))
        return QLocale::TraditionalHanScript;
    if (part == QLatin1String("cyrl"))
        return QLocale::CyrillicScript;
    if (part == QLatin1String("latn"))
        return QLocale::LatinScript;
    return QLocale::AnyScript;
}

// The image as 8-bit RGB on white paper: transparent pixels would otherwise read as black.
QImage onWhitePaper(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage page(image.size(), QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, image);
    return page;
}

// The text of one word of the iterator; empty for a word without text.
QString wordText(const tesseract::ResultIterator &it)
{
    const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
    return text ? QString::fromUtf8(text.get()).trimmed() : QString();
}

} // namespace

QString MvOcrBackend::dataPath()
{
    const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
    return prefix.isEmpty() ? QStringLiteral(MIRVALE_TESSDATA_DIR) : QString::fromLocal8Bit(prefix);
}

QStringList MvOcrBackend::installedLanguages(const QString &dataPath)
{
    if (dataPath.isEmpty())
        return {};
    QStringList codes;
    const QStringList files = QDir(dataPath).entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString code = file.chopped(int(qstrlen(".traineddata")));
        if (code != QLatin1String("osd"))
            codes << code;
    }
    return codes;
}

QLocale::Language MvOcrBackend::languageOf(const QString &code)
{
    return QLocale::codeToLanguage(code.section(QLatin1Char('_'), 0, 0), QLocale::ISO639Part2);
}

QString MvOcrBackend::qualifierOf(const QString &code)
{
    return code.section(QLatin1Char('_'), 1);
}

QLocale::Script MvOcrBackend::scriptOf(const QString &code)
{
    return scriptOfQualifier(qualifierOf(code).section(QLatin1Char('_'), 0, 0));
}

QString MvOcrBackend::nativeName(const QString &code)
{
    const QLocale::Language language = languageOf(code);
    if (language == QLocale::AnyLanguage)
        return code;
    // The locales of a language name it with regional flavours ("American English"); the
    // shortest of their names is the plain one.
    const QLocale::Script script = scriptOf(code);
    QString name;
    for (const QLocale &locale : QLocale::matchingLocales(language, script, QLocale::AnyTerritory)) {
        const QString candidate = locale.nativeLanguageName();
        if (!candidate.isEmpty() && (name.isEmpty() || candidate.size() < name.size()))
            name = candidate;
    }
    if (name.isEmpty())
        return code;
    const QString qualifier = qualifierOf(code);
    const bool onlyScript = qualifier.isEmpty() || (script != QLocale::AnyScript && !qualifier.contains(QLatin1Char('_')));
    return onlyScript ? name : QStringLiteral("%1 (%2)").arg(name, code);
}

QString MvOcrBackend::preferredLanguage(const QStringList &codes, const QLocale &system)
{
    for (const QString &uiName : system.uiLanguages()) {
        const QLocale locale(uiName);
        const QLocale::Language language = locale.language() == QLocale::C ? QLocale::English : locale.language();
        for (const QString &code : codes) {
            const QString qualifier = qualifierOf(code);
            const QLocale::Script script = scriptOf(code);
            if (languageOf(code) != language)
                continue;
            if (qualifier.isEmpty() || (script == locale.script() && !qualifier.contains(QLatin1Char('_'))))
                return code;
        }
    }
    return {};
}

QString MvOcrBackend::joinLines(const QList<Line> &lines)
{
    QStringList texts;
    for (const Line &line : lines) {
        QString text;
        for (const QString &word : line)
            text += word + QLatin1Char(' ');
        texts << text;
    }
    return texts.join(QLatin1Char('\n'));
}

MvOcrBackend::Result MvOcrBackend::recognise(const QImage &image, const QString &code, const QString &dataPath)
{
    Result result;
    if (image.isNull()) {
        result.error = QStringLiteral("no image");
        return result;
    }
    if (!installedLanguages(dataPath).contains(code)) {
        result.error = QStringLiteral("the language \"%1\" is not installed").arg(code);
        return result;
    }
    tesseract::TessBaseAPI api;
    if (api.Init(dataPath.toLocal8Bit().constData(), code.toUtf8().constData(), tesseract::OEM_DEFAULT) != 0) {
        result.error = QStringLiteral("the recogniser for \"%1\" could not start").arg(code);
        return result;
    }
    // Find the text blocks on the page as the tesseract command does, rather than reading the
    // whole picture as one block: a board's picture rarely holds one neat column.
    api.SetPageSegMode(tesseract::PSM_AUTO);
    const QImage page = onWhitePaper(image);
    api.SetImage(page.constBits(), page.width(), page.height(), 3, int(page.bytesPerLine()));
    // Files without a resolution read as 72 dpi; the recogniser wants at least 70.
    api.SetSourceResolution(qMax(70, qRound(image.dotsPerMeterX() * 0.0254)));
    if (api.Recognize(nullptr) != 0) {
        result.error = QStringLiteral("recognition failed");
        return result;
    }
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        // A line is begun by its first word with text, so that no line is left empty.
        bool lineStarts = true;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                lineStarts = true;
            if (it->Empty(tesseract::RIL_WORD))
                continue;
            const QString word = wordText(*it);
            if (word.isEmpty())
                continue;
            if (lineStarts)
                result.lines.append(Line());
            lineStarts = false;
            result.lines.last() << word;
        } while (it->Next(tesseract::RIL_WORD));
    }
    api.End();
    result.ok = true;
    return result;
}
