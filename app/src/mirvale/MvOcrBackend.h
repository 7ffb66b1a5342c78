#pragma once

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// Text recognition through libtesseract: which languages the installed recognition data
// offers, the names shown for them, the language that suits the user's desktop, and the words of
// an image line by line.
//
// A language is the base name of a ".traineddata" file in the data folder (ISO 639-2 with an
// optional qualifier: "eng", "chi_sim"); "osd" (script detection) is no language. Every function
// is reentrant: recognise() makes an engine of its own per call, so that requests on worker
// threads share nothing.
class MvOcrBackend
{
public:
    // The words of one recognised line, in reading order.
    using Line = QStringList;

    struct Result
    {
        bool ok = false;
        QList<Line> lines;
        // Why recognition failed (ok false).
        QString error;
    };

    // The folder of the recognition data: $TESSDATA_PREFIX when set, else the folder found when
    // the program was built.
    static QString dataPath();
    // The installed language codes, sorted; "osd" and other data that names no language of text
    // are left out.
    static QStringList installedLanguages(const QString &dataPath = MvOcrBackend::dataPath());
    // The language's own name for itself ("Deutsch", "简体中文"); the code where the locale data
    // knows no such language. Qualifiers that are no script ("chi_sim_vert") are named after the
    // name in parentheses.
    static QString nativeName(const QString &code);
    // The first of the desktop's UI languages (QLocale::uiLanguages order) that codes offer;
    // empty when none does. The "C" locale counts as English.
    static QString preferredLanguage(const QStringList &codes, const QLocale &system = QLocale::system());
    // The text of the lines: each word followed by one blank, one line feed between lines.
    static QString joinLines(const QList<Line> &lines);

    // Recognises the text of image in language code (an entry of installedLanguages(dataPath)).
    // Transparent parts count as white paper. Runs on any thread.
    static Result recognise(const QImage &image, const QString &code,
                            const QString &dataPath = MvOcrBackend::dataPath());

private:
    // The locale language and script a code stands for; AnyLanguage when unknown.
    static QLocale::Language languageOf(const QString &code);
    static QLocale::Script scriptOf(const QString &code);
    // The qualifier after the language ("sim" of "chi_sim"), empty without.
    static QString qualifierOf(const QString &code);
};
