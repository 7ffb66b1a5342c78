/*
 * Checks on real files and rendered pictures how background images are stored, deleted and drawn.
 * Each test starts from an empty template folder and an empty folder outside it, both below one
 * temporary directory. Custom images go from the outer folder into the template folder, and
 * deletion is tried on entries that point into and out of it. Templates are drawn to files in a
 * third folder, and the painter behind them is also called directly to compare its pictures pixel
 * by pixel.
 */
#include "MvBackgroundTemplates.h"
#include "MvTemplatePainter.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The files behind the background image chooser: templates drawn once into the temporary
// folder, custom images copied under names of their own, and deletion only inside the template
// folder whatever the stored list says.
class TestMvBackgroundTemplates : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Set again by init() before each test and each data row, as is m_outside.
    QString m_templates;
    QString m_outside;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_templates = m_dir.filePath(QStringLiteral("home/template"));
        m_outside = m_dir.filePath(QStringLiteral("elsewhere"));
        // Files of an earlier row would spoil the file counts, and a link left behind would make
        // the next QFile::link() of the same name fail.
        QDir(m_templates).removeRecursively();
        QDir(m_outside).removeRecursively();
        // Removed but not made again: templatePath() has to create the folder itself when it draws
        // a template.
        QDir(m_dir.filePath(QStringLiteral("home/temp"))).removeRecursively();
        QVERIFY(QDir().mkpath(m_templates));
        QVERIFY(QDir().mkpath(m_outside));
    }

    // Whatever an entry of the stored list names, only a regular file inside the template
    // folder is ever deleted.
    void deleteOnlyInsideTheTemplateFolder_data()
    {
        QTest::addColumn<QString>("entry");       // relative to the test folder
        QTest::addColumn<QString>("file");        // the file that exists, relative to the test folder
        QTest::addColumn<QString>("linkTarget");  // when set, entry is a link to this file
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("fileKept");

        // The one row in which a file goes away: a regular file directly in the template folder.
        QTest::newRow("own copy") << "home/template/a.png" << "home/template/a.png" << QString()
                                  << int(MvBackgroundTemplates::Deleted) << false;
        QTest::newRow("file elsewhere") << "elsewhere/a.png" << "elsewhere/a.png" << QString()
                                        << int(MvBackgroundTemplates::Dropped) << true;
        // The text of this path begins with the template folder, yet it leads out of it. Comparing
        // the beginning of the path alone would delete the file.
        QTest::newRow("climbing out") << "home/template/../../elsewhere/a.png" << "elsewhere/a.png" << QString()
                                      << int(MvBackgroundTemplates::Dropped) << true;
        // The link lies inside the folder but its target doesn't, and the target must survive.
        QTest::newRow("link to a file elsewhere") << "home/template/link.png" << "elsewhere/a.png"
                                                  << "elsewhere/a.png" << int(MvBackgroundTemplates::Dropped) << true;
        // A link isn't a regular file, so the entry is dropped even though its target is inside
        // the folder. The copy it points to stays.
        QTest::newRow("link to an own copy") << "home/template/link.png" << "home/template/a.png"
                                             << "home/template/a.png" << int(MvBackgroundTemplates::Dropped) << true;
        // The test makes this folder for each row and checks at the end that it is still there.
        QTest::newRow("a folder inside") << "home/template/sub" << QString() << QString()
                                         << int(MvBackgroundTemplates::Dropped) << true;
        QTest::newRow("the folder itself") << "home/template" << QString() << QString()
                                           << int(MvBackgroundTemplates::Dropped) << true;
        // No file is named, so the last column isn't looked at. The entry is just dropped, without
        // a warning.
        QTest::newRow("gone already") << "home/template/gone.png" << QString() << QString()
                                      << int(MvBackgroundTemplates::Dropped) << false;
    }

    void deleteOnlyInsideTheTemplateFolder()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(QString, linkTarget);
        QFETCH(int, result);
        QFETCH(bool, fileKept);

        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home/template/sub"))));
        // The file is written before the link is made, so the link has a target when its existence
        // is tested below.
        if (!file.isEmpty())
            QVERIFY(TestSupport::writeBytes(m_dir.filePath(file), "picture"));
        if (!linkTarget.isEmpty())
            QVERIFY(QFile::link(m_dir.filePath(linkTarget), m_dir.filePath(entry)));
        // A warning is due only when something exists at the entry. Qt Test fails on an expected
        // message that doesn't come, so the row "gone already" must not announce one.
        if (result == MvBackgroundTemplates::Dropped && QFileInfo::exists(m_dir.filePath(entry)))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] custom background outside")));

        QCOMPARE(int(MvBackgroundTemplates::deleteCustomImage(m_templates, m_dir.filePath(entry))), result);
        // A deleted file reads as empty bytes. A kept one must still hold its content, which also
        // shows that nothing was written through a link.
        if (!file.isEmpty())
            QCOMPARE(TestSupport::readBytes(m_dir.filePath(file)), fileKept ? QByteArray("picture") : QByteArray());
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("home/template/sub"))).isDir());
    }

    // The time is the name the user sees; the files never share a name, not for two images
    // within one second, nor for the same date and time a year apart.
    void addedImagesNeverShareAFile()
    {
        // The upper-case suffix is intended: the copies are expected to end in "jpg".
        const QString source = QDir(m_outside).filePath(QStringLiteral("photo.JPG"));
        QVERIFY(TestSupport::writeBytes(source, "jpeg bytes"));
        const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
        // Two equal times and one a year earlier. The displayed name has month, day and time but
        // no year, so the three entries all read "0304_050607" and only the file names can tell
        // them apart.
        const QList<QDateTime> times{now, now, now.addYears(-1)};
        QSet<QString> names;
        for (const QDateTime &time : times) {
            const QVariantMap entry = MvBackgroundTemplates::addCustomImage(m_templates, source, time);
            QCOMPARE(entry.value(QStringLiteral("displayName")).toString(), QStringLiteral("0304_050607"));
            // The entry stores the file as URL text and not as a plain path, so it is turned back
            // before the file is looked at.
            const QUrl url(entry.value(QStringLiteral("name")).toString());
            QVERIFY(url.isLocalFile());
            QCOMPARE(QFileInfo(url.toLocalFile()).absolutePath(), QFileInfo(m_templates).absoluteFilePath());
            QCOMPARE(QFileInfo(url.toLocalFile()).suffix(), QStringLiteral("jpg"));
            QCOMPARE(TestSupport::readBytes(url.toLocalFile()), QByteArray("jpeg bytes"));
            names.insert(url.toLocalFile());
        }
        // The set drops duplicates, so fewer than three names would mean that two entries share a
        // file.
        QCOMPARE(names.size(), 3);
        QCOMPARE(QDir(m_templates).entryList(QDir::Files).size(), 3);
        // Adding copies the image; the user's own file stays where it was.
        QCOMPARE(TestSupport::readBytes(source), QByteArray("jpeg bytes"));
    }

    void addingWhatIsNoFileFails()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] background image is no file")));
        // The source is a folder that exists, so a test for mere existence wouldn't be enough. An
        // empty map tells the caller that nothing was added.
        QVERIFY(MvBackgroundTemplates::addCustomImage(m_templates, m_outside, QDateTime::currentDateTime()).isEmpty());
        QVERIFY(QDir(m_templates).entryList(QDir::Files).isEmpty());
    }

    // A template is drawn at the size of its quality once; later choices take the file as it is.
    void templateDrawnOncePerQuality()
    {
        const QString temp = m_dir.filePath(QStringLiteral("home/temp"));
        // The last argument is the quality: 0 gives the prefix "FullHD_" and 1920 x 1080, 1 gives
        // "4K_" and 3840 x 2160.
        const QString fullHd = MvBackgroundTemplates::templatePath(temp, QStringLiteral("bg_number_line"), 0);
        QCOMPARE(QFileInfo(fullHd).fileName(), QStringLiteral("FullHD_bg_number_line.png"));
        QCOMPARE(QImage(fullHd).size(), QSize(1920, 1080));
        // Puts bytes that are no picture in place of the drawing. If they are still there after
        // the second call, the file was neither drawn again nor checked for its content.
        QVERIFY(TestSupport::writeBytes(fullHd, "kept"));
        QCOMPARE(MvBackgroundTemplates::templatePath(temp, QStringLiteral("bg_number_line"), 0), fullHd);
        QCOMPARE(TestSupport::readBytes(fullHd), QByteArray("kept"));

        // The other quality has a file name of its own, so the one already there doesn't stand in
        // for it.
        const QString uhd = MvBackgroundTemplates::templatePath(temp, QStringLiteral("bg_number_line"), 1);
        QCOMPARE(QFileInfo(uhd).fileName(), QStringLiteral("4K_bg_number_line.png"));
        QCOMPARE(QImage(uhd).size(), QSize(3840, 2160));
    }

    void unknownTemplateNamesMakeNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "bg_nothing";
        // "bg_music" with a path before it. Names are taken only as they are, not as paths.
        QTest::newRow("climbing") << "../bg_music";
        QTest::newRow("empty") << "";
    }

    void unknownTemplateNamesMakeNoFile()
    {
        QFETCH(QString, name);
        const QString temp = m_dir.filePath(QStringLiteral("home/temp"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] no background template")));
        QVERIFY(MvBackgroundTemplates::templatePath(temp, name, 0).isEmpty());
        // This is where "../bg_music" would end up if it were joined to the temp folder:
        // home/temp/../bg_music.png is home/bg_music.png.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("home/bg_music.png"))));
        // Also holds when the folder wasn't created, as the list of a missing folder is empty.
        QVERIFY(QDir(temp).entryList(QDir::Files).isEmpty());
    }

    // Every template draws a picture of its own; opaque ones cover the page, the others leave
    // it showing through.
    void everyTemplateDrawsItsOwnPicture()
    {
        const QStringList names = MvTemplatePainter::names();
        // A template added or removed needs this number changed too.
        QCOMPARE(names.size(), 38);
        QSet<QByteArray> pictures;
        for (const QString &name : names) {
            const QImage image = MvTemplatePainter::render(name, QSize(960, 540));
            QVERIFY2(!image.isNull(), qPrintable(name));
            // One common format gives each picture the same layout in memory for the hash, and
            // makes an opaque white pixel equal to qRgb(255, 255, 255).
            const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
            int transparent = 0;
            int drawn = 0;
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < plain.width(); ++x) {
                    const QRgb pixel = plain.pixel(x, y);
                    // Fully transparent pixels are counted apart and opaque white ones not at all.
                    // What remains, half-transparent pixels included, counts as drawn.
                    if (qAlpha(pixel) == 0)
                        ++transparent;
                    else if (pixel != qRgb(255, 255, 255))
                        ++drawn;
                }
            }
            // At least 961 of the 518400 pixels, more than one full row, so a blank page or a few
            // stray dots don't pass.
            QVERIFY2(drawn > plain.width(), qPrintable(name));
            // Checked both ways: a template said to have alpha must show some transparent pixel,
            // and one said to have none must not have a single one.
            QVERIFY2((transparent > 0) == MvTemplatePainter::hasAlpha(name), qPrintable(name));
            // Each pixel takes four bytes, so the rows have no padding whose content could make
            // equal pictures look different.
            pictures.insert(QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(plain.constBits()),
                                                                plain.sizeInBytes()),
                                                     QCryptographicHash::Sha1));
        }
        // Two templates with the same picture would leave fewer hashes than names.
        QCOMPARE(pictures.size(), names.size());
    }

    void styleIconsForTheOfferedStylesOnly()
    {
        QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
        // Declared after the image, so the painter ends before the image it draws on is destroyed.
        QPainter painter(&image);
        // Only the return value counts here; the drawn pixels aren't looked at.
        for (const QString &style : MvTemplatePainter::styleNames())
            QVERIFY(MvTemplatePainter::paintStyleIcon(painter, style, 36));
        // A style that isn't among the offered names is reported by false, so the caller can tell
        // that no icon was drawn.
        QVERIFY(!MvTemplatePainter::paintStyleIcon(painter, QStringLiteral("StyleVLine"), 36));
    }
};

#include "MvTestFamily.h"
MV_TEST_MAIN(TestMvBackgroundTemplates)

#include "tst_mvbackgroundtemplates.moc"
