/*
 * Runs text recognition end to end on pictures the tests draw themselves, and compares the text,
 * the rectangle and the language choice with fixed values. Qt Test calls initTestCase() once, and
 * init() and cleanup() around each data row. The tests share the environment variable
 * TESSDATA_PREFIX, the stored settings and the folder m_data, so those three functions set them up
 * and put them back. A test builds a picture and an item for it, hands the item to performOcr(),
 * and collects the answer later through a signal spy and nextResult(). The last tests call the
 * backend's lookup functions directly, without any recognition.
 */
#include "MvImageModel.h"
#include "MvOcrBackend.h"
#include "MvOcrTool.h"
#include "MvTestFamily.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Text recognition of image items with the installed recognition data: the text of real
// rendered pictures, the rectangle each request keeps, the languages offered and chosen, and
// the empty result of every failure.
class TestMvOcrTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void twoLinesGiveExactText();
    void quickRequestsKeepTheirRectangles();
    void failuresGiveEmptyResult_data();
    void failuresGiveEmptyResult();
    void storedLanguageChoosesIndex_data();
    void storedLanguageChoosesIndex();
    void languagesOfDataFolder();
    void nativeNames_data();
    void nativeNames();
    void preferredLanguage_data();
    void preferredLanguage();

private:
    // A white picture with the lines in DejaVu Sans at 48 px, written as PNG under name.
    QString writeText(const QString &name, const QStringList &lines);
    // An image item of the file at the given place.
    std::unique_ptr<MvImageModel> imageItem(const QString &path, const QRectF &rect);
    // The arguments of the next ocrResultChanged of the spy: the text and the rectangle.
    static bool nextResult(QSignalSpy &spy, QString *text, QRectF *rect);

    // Takes the pictures and other input files; rows that use one file name write it anew.
    QTemporaryDir m_dir;
    // A data folder of links to the installed data, which a test may change.
    QTemporaryDir m_data;
};

namespace {

// Recognition under AddressSanitizer on a shared machine may take several seconds.
constexpr int ocrTimeoutMs = 60000;

} // namespace

void TestMvOcrTool::initTestCase()
{
    // Test mode goes on before anything else, so that standard paths looked up later are the test
    // ones.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_data.isValid());
    // The variable must be gone before the backend is asked, or a value from the caller's shell
    // would decide which folder counts as the installed one.
    qunsetenv("TESSDATA_PREFIX");
    const QStringList installed = MvOcrBackend::installedLanguages();
    if (!installed.contains(QLatin1String("eng")))
        QSKIP("the English recognition data (tesseract-ocr-eng) is not installed");
    // Only these two files are linked, so the tool offers English alone however many languages the
    // machine has. The osd file is optional and is skipped when it does not exist.
    for (const QString &file : {QStringLiteral("eng.traineddata"), QStringLiteral("osd.traineddata")}) {
        const QString source = QDir(MvOcrBackend::dataPath()).filePath(file);
        if (QFile::exists(source))
            QVERIFY(QFile::link(source, m_data.filePath(file)));
    }
}

// Clears the settings so that a language stored by one row cannot choose the index in the next,
// and points the backend at the linked data again, since languagesOfDataFolder() moves the
// variable elsewhere.
void TestMvOcrTool::init()
{
    QSettings().clear();
    qputenv("TESSDATA_PREFIX", QFile::encodeName(m_data.path()));
}

void TestMvOcrTool::cleanup()
{
    // The damaged German file of the "broken language" row must not outlive it:
    // storedLanguageChoosesIndex() counts on "Deutsch" being absent. In other rows there is
    // nothing to remove, and the failed removal is ignored.
    QFile::remove(m_data.filePath(QStringLiteral("deu.traineddata")));
    qunsetenv("TESSDATA_PREFIX");
}

QString TestMvOcrTool::writeText(const QString &name, const QStringList &lines)
{
    // Each line takes 90 px and 60 px remain below the last baseline: two lines give a height of
    // 240 with baselines at 90 and 180.
    QImage image(900, 90 * int(lines.size()) + 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(40, 90 + 90 * i), lines.at(i));
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = m_dir.filePath(name);
    // An empty path tells the caller that the picture could not be written.
    return image.save(path) ? path : QString();
}

// The item's size is independent of the picture's pixels: the two-line picture is 900 x 240, its
// item 450 x 120. A result rectangle in picture pixels would therefore be noticed. The caller owns
// the item and keeps it until the results are in, because performOcr() gets a plain pointer.
std::unique_ptr<MvImageModel> TestMvOcrTool::imageItem(const QString &path, const QRectF &rect)
{
    auto item = std::make_unique<MvImageModel>();
    item->setUrl(QUrl::fromLocalFile(path));
    item->setPosition(rect.topLeft());
    item->setSize(rect.size());
    return item;
}

bool TestMvOcrTool::nextResult(QSignalSpy &spy, QString *text, QRectF *rect)
{
    // A signal that has already arrived must be looked for first, since wait() returns true only
    // for a new one. On a timeout both outputs stay as they were.
    if (spy.isEmpty() && !spy.wait(ocrTimeoutMs))
        return false;
    // Taking the entry out leaves in the spy just the results not yet read, which lets a caller
    // check for surplus ones.
    const QList<QVariant> arguments = spy.takeFirst();
    *text = arguments.at(0).toString();
    *rect = arguments.at(1).toRectF();
    return true;
}

void TestMvOcrTool::twoLinesGiveExactText()
{
    const QString path = writeText(QStringLiteral("two-lines.png"),
                                   {QStringLiteral("Hello World"), QStringLiteral("Second line")});
    QVERIFY(!path.isEmpty());
    MvOcrTool tool;
    // Script detection data may be linked too, but it is not offered as a language.
    QCOMPARE(tool.availableRecognizers(), QStringList{QStringLiteral("English")});
    QCOMPARE(tool.recognizerIndex(), 0);
    const auto item = imageItem(path, QRectF(120, 80, 450, 120));
    QSignalSpy spy(&tool, &MvOcrTool::ocrResultChanged);
    tool.performOcr(item.get());
    // The result never arrives inside the call: the caller connects first and is told later.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(tool.selectedRect(), QRectF(120, 80, 450, 120));
    QString text;
    QRectF rect;
    QVERIFY(nextResult(spy, &text, &rect));
    // The expected text has a space after each word, the last of a line included, and a line break
    // between the lines but none at the end.
    QCOMPARE(text, QStringLiteral("Hello World \nSecond line "));
    QCOMPARE(rect, QRectF(120, 80, 450, 120));
}

// The second request starts before the first has finished; each text comes with its own
// image's rectangle, whichever finishes first.
void TestMvOcrTool::quickRequestsKeepTheirRectangles()
{
    const QString first = writeText(QStringLiteral("first.png"), {QStringLiteral("Apples")});
    const QString second = writeText(QStringLiteral("second.png"), {QStringLiteral("Oranges")});
    MvOcrTool tool;
    const auto firstItem = imageItem(first, QRectF(10, 20, 300, 60));
    const auto secondItem = imageItem(second, QRectF(700, 500, 320, 70));
    QSignalSpy spy(&tool, &MvOcrTool::ocrResultChanged);
    tool.performOcr(firstItem.get());
    tool.performOcr(secondItem.get());
    // The selected rectangle follows the latest request at once, while the first result is still
    // to come. That is why each result has to carry its own rectangle.
    QCOMPARE(tool.selectedRect(), QRectF(700, 500, 320, 70));
    // Keyed by text because the order of the results is open. A text that was misread or missing
    // yields a null rectangle below and fails the comparison.
    QHash<QString, QRectF> placed;
    for (int i = 0; i < 2; ++i) {
        QString text;
        QRectF rect;
        QVERIFY(nextResult(spy, &text, &rect));
        placed.insert(text, rect);
    }
    QCOMPARE(placed.value(QStringLiteral("Apples ")), QRectF(10, 20, 300, 60));
    QCOMPARE(placed.value(QStringLiteral("Oranges ")), QRectF(700, 500, 320, 70));
}

void TestMvOcrTool::failuresGiveEmptyResult_data()
{
    QTest::addColumn<QString>("file");
    // How the file is made: "blank" (a white PNG), "text" (not an image), "missing",
    // "broken language" (a readable picture while the chosen data file is damaged).
    QTest::addColumn<QString>("kind");
    // Only 0 is a valid index with English alone on offer, so -1 and 7 miss on either side. The
    // "broken language" row does not read this column.
    QTest::addColumn<int>("index");
    // Whether the item's rectangle comes back: an image without text keeps it, errors do not.
    QTest::addColumn<bool>("keepsRect");
    QTest::newRow("blank image") << "blank.png" << "blank" << 0 << true;
    QTest::newRow("no image") << "notes.png" << "text" << 0 << false;
    QTest::newRow("missing file") << "gone.png" << "missing" << 0 << false;
    // This row and the next use a readable picture, which leaves the index as the one cause of the
    // failure.
    QTest::newRow("no language") << "blank.png" << "blank" << -1 << false;
    QTest::newRow("index past the end") << "blank.png" << "blank" << 7 << false;
    QTest::newRow("damaged language data") << "words.png" << "broken language" << 0 << false;
}

void TestMvOcrTool::failuresGiveEmptyResult()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(int, index);
    QFETCH(bool, keepsRect);
    // A "missing" row matches no branch below, so nothing is written at this path.
    const QString path = m_dir.filePath(file);
    if (kind == QLatin1String("blank")) {
        QImage blank(640, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(blank.save(path));
    } else if (kind == QLatin1String("text")) {
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("no picture here\n");
    } else if (kind == QLatin1String("broken language")) {
        QVERIFY(!writeText(file, {QStringLiteral("Words")}).isEmpty());
        QFile data(m_data.filePath(QStringLiteral("deu.traineddata")));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("not recognition data");
        data.close();
        // Stored before the tool is constructed, so that the tool comes up with the damaged
        // language chosen, as it would for a user who picked it earlier.
        QSettings().setValue(QStringLiteral("ocrRecognizer"), QStringLiteral("Deutsch"));
    }
    MvOcrTool tool;
    if (kind == QLatin1String("broken language"))
        QCOMPARE(tool.availableRecognizers().at(tool.recognizerIndex()), QStringLiteral("Deutsch"));
    else
        tool.setRecognizerIndex(index);
    const QRectF area(50, 60, 640, 240);
    const auto item = imageItem(path, area);
    QSignalSpy spy(&tool, &MvOcrTool::ocrResultChanged);
    tool.performOcr(item.get());
    // Starts as something other than empty, so the comparison with an empty text cannot pass by
    // the initial value.
    QString text = QStringLiteral("unset");
    QRectF rect;
    QVERIFY(nextResult(spy, &text, &rect));
    QCOMPARE(text, QString());
    QCOMPARE(rect, keepsRect ? area : QRectF());
    // Exactly one result per request.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
}

void TestMvOcrTool::storedLanguageChoosesIndex_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    // An invalid QVariant stands for no entry at all; the test then writes nothing to the
    // settings.
    QTest::newRow("never chosen: the desktop's language") << QVariant() << 0;
    QTest::newRow("installed") << QVariant(QStringLiteral("English")) << 0;
    // A stored language that is gone gives -1 and does not fall back to the default, although
    // English is available.
    QTest::newRow("no longer installed") << QVariant(QStringLiteral("Deutsch")) << -1;
}

void TestMvOcrTool::storedLanguageChoosesIndex()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("ocrRecognizer"), stored);
    MvOcrTool tool;
    QCOMPARE(tool.defaultRecognizer(), QStringLiteral("English"));
    QCOMPARE(tool.recognizerIndex(), index);
    QSignalSpy changed(&tool, &MvOcrTool::recognizerIndexChanged);
    // Setting the current index again must stay silent; a real change is reported once. The step
    // goes from 0 to 1 or from -1 to 0, and 1 counts as a change even though the list has one
    // entry.
    tool.setRecognizerIndex(index);
    QCOMPARE(changed.count(), 0);
    tool.setRecognizerIndex(index + 1);
    QCOMPARE(changed.count(), 1);
}

// The data files name the languages; script detection is none, and two files whose languages
// share a name stay apart.
void TestMvOcrTool::languagesOfDataFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The files stay empty: listing goes by file name and does not read the data.
    for (const char *name : {"osd", "eng", "chi_sim", "chi_sim_vert", "deu", "equ"}) {
        QFile file(folder.filePath(QString::fromLatin1(name) + QLatin1String(".traineddata")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A file that belongs to a language but has another suffix must not add a second "eng".
    QFile words(folder.filePath(QStringLiteral("eng.user-words")));
    QVERIFY(words.open(QIODevice::WriteOnly));
    QCOMPARE(MvOcrBackend::installedLanguages(folder.path()),
             (QStringList{"chi_sim", "chi_sim_vert", "deu", "eng", "equ"}));
    QCOMPARE(MvOcrBackend::installedLanguages(folder.filePath(QStringLiteral("none"))), QStringList());

    qputenv("TESSDATA_PREFIX", QFile::encodeName(folder.path()));
    MvOcrTool tool;
    QVERIFY(tool.isAvailable());
    QCOMPARE(tool.availableRecognizers(),
             (QStringList{QStringLiteral("简体中文"), QStringLiteral("简体中文 (chi_sim_vert)"),
                          QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("equ")}));
    // English is fourth in the list, which follows the order of the codes and not of the names
    // shown.
    QCOMPARE(tool.recognizerIndex(), 3);

    // A folder that does not exist gives a tool with no languages: not available, no default name
    // and index -1.
    qputenv("TESSDATA_PREFIX", QFile::encodeName(folder.filePath(QStringLiteral("none"))));
    MvOcrTool without;
    QVERIFY(!without.isAvailable());
    QCOMPARE(without.defaultRecognizer(), QString());
    QCOMPARE(without.recognizerIndex(), -1);
}

void TestMvOcrTool::nativeNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "eng" << "English";
    QTest::newRow("German") << "deu" << "Deutsch";
    QTest::newRow("Spanish, no region") << "spa" << "español";
    QTest::newRow("Chinese, Simplified") << "chi_sim" << "简体中文";
    QTest::newRow("Chinese, Traditional") << "chi_tra" << "繁體中文";
    QTest::newRow("Serbian in Latin") << "srp_latn" << "srpski";
    QTest::newRow("vertical") << "chi_tra_vert" << "繁體中文 (chi_tra_vert)";
    // A code without a known language is shown as it is, so the entry can still be told apart and
    // chosen.
    QTest::newRow("no such language") << "frk" << "frk";
}

void TestMvOcrTool::nativeNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(MvOcrBackend::nativeName(code), name);
}

void TestMvOcrTool::preferredLanguage_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("preferred");
    // The simplified code stands first, so the Taiwan row can pass only if the script is compared;
    // taking the first Chinese entry would give "chi_sim".
    const QStringList chinese{"chi_sim", "chi_sim_vert", "chi_tra", "eng"};
    QTest::newRow("German desktop") << "de_DE" << QStringList{"deu", "eng"} << "deu";
    QTest::newRow("C locale is English") << "C" << QStringList{"deu", "eng"} << "eng";
    QTest::newRow("Taiwan: traditional") << "zh_TW" << chinese << "chi_tra";
    QTest::newRow("China: simplified") << "zh_CN" << chinese << "chi_sim";
    // No match gives an empty string, not the first code of the list.
    QTest::newRow("French desktop, no French") << "fr_FR" << QStringList{"deu", "eng"} << "";
}

void TestMvOcrTool::preferredLanguage()
{
    QFETCH(QString, system);
    QFETCH(QStringList, codes);
    QFETCH(QString, preferred);
    QCOMPARE(MvOcrBackend::preferredLanguage(codes, QLocale(system)), preferred);
}

MV_TEST_MAIN(TestMvOcrTool)
#include "tst_mvocrtool.moc"
