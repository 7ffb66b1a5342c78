/*
 * Tests that a media name is cleaned and then resolved inside a base folder without leaving it,
 * against real files and symbolic links on disk. initTestCase builds the tree once in a temporary
 * folder, and the resolve and isInside rows name paths in that tree, so a change there can change
 * what a row proves. Qt Test pairs each slot ending in _data with the slot of the same name: the
 * first fills a table, the second runs once for each row. In the name and resolve tables an empty
 * expected text means a refusal, and the test then also demands an error text.
 */
#include <QtTest>

#include "MvSafePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Media names from documents, peers and settings, resolved inside a data folder made of real
// folders and real symbolic links:
//
//   root/base/images/a.png
//   root/base/in        -> root/base/images    (absolute link, stays inside)
//   root/base/rel_in    -> images              (relative link, stays inside)
//   root/base/out       -> root/outside        (leaves)
//   root/base/outfile   -> root/outside/secret.txt
//   root/base/sibling   -> root/base2          (a folder whose name starts like the base)
//   root/base/dangling  -> root/nothing
//   root/base/loop      -> root/base/loop
//   root/baselink       -> root/base           (the base reached through a link)
class TestMvSafePath : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;

    // filePath joins the two parts without cleaning them, which the isInside row with a parent
    // segment relies on. An empty argument gives the temporary folder itself.
    QString root(const QString &relative = {}) const
    {
        return relative.isEmpty() ? m_root.path() : m_root.filePath(relative);
    }

    // A failing QVERIFY returns only from this helper, not from initTestCase, which carries on
    // with its next line. The failure is still recorded, and Qt Test then skips the test slots.
    void makeFile(const QString &relative)
    {
        QVERIFY(QDir().mkpath(QFileInfo(root(relative)).path()));
        QFile file(root(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // The target is stored as given: a relative one counts from the folder that holds the link,
    // and it need not exist, which is what makes the dangling and looping links possible.
    void makeLink(const QString &target, const QString &relative)
    {
        QVERIFY2(QFile::link(target, root(relative)), qPrintable(relative));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        makeFile("base/images/a.png");
        makeFile("outside/secret.txt");
        makeFile("base2/x.png");
        makeLink(root("base/images"), "base/in");
        makeLink("images", "base/rel_in");
        makeLink(root("outside"), "base/out");
        makeLink(root("outside/secret.txt"), "base/outfile");
        makeLink(root("base2"), "base/sibling");
        makeLink(root("nothing"), "base/dangling");
        makeLink(root("base/loop"), "base/loop");
        makeLink(root("base"), "baselink");
    }

    void cleanName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");  // empty when refused
        QTest::newRow("plain file") << "a.png" << "a.png";
        QTest::newRow("in a folder") << "images/a.png" << "images/a.png";
        QTest::newRow("dots and doubled slashes cleaned") << "./images//a.png" << "images/a.png";
        QTest::newRow("trailing slash") << "images/" << "images";
        QTest::newRow("three dots are a name") << "..." << "...";
        QTest::newRow("dots leading a name") << "..a.png" << "..a.png";
        QTest::newRow("percent escapes stay literal") << "%2e%2e/x" << "%2e%2e/x";
        QTest::newRow("url-like text stays relative") << "file:///etc/passwd"
                                                       << "file:/etc/passwd";
        QTest::newRow("longest name") << QString(MvSafePath::MaxNameLength, u'a')
                                      << QString(MvSafePath::MaxNameLength, u'a');
        QTest::newRow("empty") << "" << "";
        QTest::newRow("parent") << "../x" << "";
        // "a/../b" would clean to "b", which lies inside, yet a parent segment is refused wherever
        // it stands.
        QTest::newRow("parent in the middle") << "a/../b" << "";
        QTest::newRow("parent at the end") << "images/.." << "";
        QTest::newRow("absolute") << "/abs" << "";
        QTest::newRow("absolute system file") << "/etc/passwd" << "";
        QTest::newRow("drive with backslash") << "C:\\x" << "";
        QTest::newRow("drive relative") << "C:x" << "";
        QTest::newRow("drive with slash") << "c:/x" << "";
        QTest::newRow("backslash parents") << "a\\..\\b" << "";
        QTest::newRow("backslash alone") << "images\\a.png" << "";
        // The explicit length of 7 keeps the text going past the NUL; without it the row would
        // hold just "a", a valid name.
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b.png", 7) << "";
        QTest::newRow("line feed") << "a\nb.png" << "";
        // The literal is split because "\x7fb" would be read as one hex escape that swallows the
        // b.
        QTest::newRow("delete character") << "a\x7f" "b" << "";
        QTest::newRow("the folder itself") << "." << "";
        QTest::newRow("the folder with slash") << "./" << "";
        QTest::newRow("too long") << QString(MvSafePath::MaxNameLength + 1, u'a') << "";
        // Cleaning reads a byte-order mark that ends up first as one: it drops it, or swaps the
        // bytes of every later character ("\u2e00" becomes ".", "\u2f00" "/", "\u0100" 0x01).
        const QChar mark(0xfeff);
        const QChar swapped(0xfffe);
        // The raw segment is the mark plus "..", not a plain parent. Once "./" and then the mark
        // are dropped, "../x" is left.
        QTest::newRow("byte-order mark first after dropping ./")
            << QStringLiteral("./") + mark + QStringLiteral("../x//") << "";
        QTest::newRow("swapped mark turning the rest into a parent")
            << QString(swapped) + QChar(0x2e00) + QChar(0x2e00) + QChar(0x2f00) + QStringLiteral("x//") << "";
        QTest::newRow("swapped mark turning the rest into a control character")
            << QString(swapped) + QChar(0x0100) + QStringLiteral("x//") << "";
        QTest::newRow("byte-order mark leading a plain name") << QString(mark) + QStringLiteral("a.png") << "";
    }

    void cleanName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QString error;
        QCOMPARE(MvSafePath::cleanName(name, &error), expected);
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");  // relative to the test root; empty when refused
        QTest::newRow("existing file") << "base" << "images/a.png" << "base/images/a.png";
        QTest::newRow("file to create") << "base" << "images/new.png" << "base/images/new.png";
        QTest::newRow("folders to create") << "base" << "new/deeper/b.png"
                                           << "base/new/deeper/b.png";
        // The result keeps the link's own name, base/in/a.png and not base/images/a.png: links
        // matter for the check but are not replaced in the answer.
        QTest::newRow("link inside") << "base" << "in/a.png" << "base/in/a.png";
        QTest::newRow("link inside itself") << "base" << "in" << "base/in";
        QTest::newRow("relative link inside") << "base" << "rel_in/a.png" << "base/rel_in/a.png";
        QTest::newRow("base through a link") << "baselink" << "images/a.png"
                                             << "baselink/images/a.png";
        QTest::newRow("link out") << "base" << "out" << "";
        QTest::newRow("file behind a link out") << "base" << "out/secret.txt" << "";
        // new.png does not exist, so a check that needs the whole path to exist would learn
        // nothing here; the link above it has to be followed.
        QTest::newRow("new file behind a link out") << "base" << "out/new.png" << "";
        QTest::newRow("link to a file outside") << "base" << "outfile" << "";
        // root/base2 begins with the text root/base, so comparing prefixes without the separator
        // would accept it.
        QTest::newRow("link to a folder named like the base") << "base" << "sibling/x.png" << "";
        QTest::newRow("dangling link") << "base" << "dangling" << "";
        QTest::newRow("below a dangling link") << "base" << "dangling/x.png" << "";
        QTest::newRow("link loop") << "base" << "loop" << "";
        QTest::newRow("link out through a linked base") << "baselink" << "out/secret.txt" << "";
        QTest::newRow("parent") << "base" << "../outside/secret.txt" << "";
        QTest::newRow("absolute") << "base" << root("outside/secret.txt") << "";
        QTest::newRow("missing base") << "nobase" << "a.png" << "";
        QTest::newRow("base is a file") << "outside/secret.txt" << "a.png" << "";
    }

    // resolveUrl has to agree with resolve row by row: the same path as a local file URL, or an
    // empty URL where the name is refused.
    void resolve()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QString error;
        const QString path = MvSafePath::resolve(root(base), name, &error);
        QCOMPARE(path, expected.isEmpty() ? QString() : root(expected));
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
        const QUrl url = MvSafePath::resolveUrl(root(base), name);
        QCOMPARE(url, expected.isEmpty() ? QUrl() : QUrl::fromLocalFile(root(expected)));
    }

    // An empty base cannot be a row of the table above, since root() would turn it into the
    // temporary folder.
    void resolveWithoutBase()
    {
        QString error;
        QCOMPARE(MvSafePath::resolve(QString(), u"a.png", &error), QString());
        QVERIFY(!error.isEmpty());
    }

    void isInside_data()
    {
        QTest::addColumn<QString>("path");  // relative to the test root unless absolute
        QTest::addColumn<bool>("expected");
        QTest::newRow("file") << "base/images/a.png" << true;
        QTest::newRow("the base itself") << "base" << true;
        QTest::newRow("not yet created") << "base/new/x.png" << true;
        QTest::newRow("through a link inside") << "base/in/a.png" << true;
        QTest::newRow("through a link out") << "base/out/secret.txt" << false;
        QTest::newRow("outside") << "outside/secret.txt" << false;
        QTest::newRow("folder named like the base") << "base2/x.png" << false;
        QTest::newRow("parent segment") << "base/../base/images/a.png" << false;
        QTest::newRow("dangling link") << "base/dangling" << false;
        QTest::newRow("relative path") << "images/a.png" << false;
        // 17 characters, the NUL and the x make 19. The text before the NUL names an existing file
        // inside the base, yet the path is refused.
        QTest::newRow("NUL inside the name") << QString::fromUtf16(u"base/images/a.png\0x", 19) << false;
    }

    // A path starting with "images" is passed on relative and the others are put below the root,
    // so a new row with that start would test a relative path.
    void isInside()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        const QString full = path.startsWith(u"images") ? path : root(path);
        QCOMPARE(MvSafePath::isInside(root("base"), full), expected);
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestMvSafePath)
#include "tst_mvsafepath.moc"
