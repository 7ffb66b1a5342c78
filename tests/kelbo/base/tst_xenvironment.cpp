/*
 * Checks XEnvironment, whose options and device identity are static and so outlive a single test
 * or data row. initTestCase() must run first, as it switches the standard paths to test mode and
 * initializes the environment. Later tests add options with setVar() or loadVars() and read them
 * back with var(), varChoice() or varDeviceChoice(). To stay independent, rows build their own
 * keys from the data tag, and tests that set a device identity clear it at the end. The last two
 * tests check which folders are accepted for the application's home and temporary files, using
 * real folders below m_dir.
 */
#include <QtTest>

#include "XEnvironment.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Environment options: the built-in file, files loaded on top, typed reads and the variant
// lookups (choice and device choice).
class TestXEnvironment : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so the tests need no clean-up
    // of the files they create here.
    QTemporaryDir m_dir;

    // Returns an empty path if the file can't be opened. An existing file is truncated, so data
    // rows can reuse a name. The QFile closes on return, which flushes the content before the
    // caller loads it.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Comes before initialize(), so that standard locations looked up from then on are Qt's
        // test folders and not the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        XEnvironment::initialize(QStringLiteral("KelboTest"));
    }

    void readsBuiltInOptionsAndVersion()
    {
        QCOMPARE(XEnvironment::appName(), QStringLiteral("KelboTest"));
        QCOMPARE(XEnvironment::var(QStringLiteral("builtin.plain")).toString(),
                 QStringLiteral("from-builtin"));
        QCOMPARE(XEnvironment::versionName(), QStringLiteral("6.1.2"));
        // The code is compared as a number: version 6.1.2 has the code 612.
        QCOMPARE(XEnvironment::versionCode(), 612);
    }

    // The type of the default decides how the text is converted. The bool rows use a default
    // opposite to the expected value, so falling back to the default can't pass for a successful
    // read.
    void typedRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("false text is bool false") << "false" << QVariant(true) << QVariant(false);
        QTest::newRow("FALSE text is bool false") << "FALSE" << QVariant(true) << QVariant(false);
        QTest::newRow("zero is bool false") << "0" << QVariant(true) << QVariant(false);
        // An option set to empty text still counts as set: it reads as false and does not give way
        // to the default true.
        QTest::newRow("empty is bool false") << "" << QVariant(true) << QVariant(false);
        QTest::newRow("true text is bool true") << "true" << QVariant(false) << QVariant(true);
        QTest::newRow("int") << "42" << QVariant(0) << QVariant(42);
        QTest::newRow("int with blanks") << " 12 " << QVariant(0) << QVariant(12);
        // Text that does not parse as the wanted type yields the default, here 7 and not 0.
        QTest::newRow("int not a number keeps default") << "abc" << QVariant(7) << QVariant(7);
        // 10485760000 is above 2147483647, the largest 32-bit int, so a conversion by way of int
        // would lose it.
        QTest::newRow("qint64 beyond int") << "10485760000" << QVariant(qint64(0))
                                           << QVariant(qint64(10485760000LL));
        QTest::newRow("double") << "3.5" << QVariant(0.0) << QVariant(3.5);
        // The leading zero shows that text is not turned into a number when the default is a
        // string.
        QTest::newRow("string stays text") << "012" << QVariant(QString()) << QVariant(QStringLiteral("012"));
        QTest::newRow("no default gives text") << "12" << QVariant() << QVariant(QStringLiteral("12"));
    }

    void typedRead()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);
        // One key per row, such as "typed.int", so a value left by an earlier row is not read by a
        // later one.
        const QString key = QStringLiteral("typed.") + QString::fromLatin1(QTest::currentDataTag());
        XEnvironment::setVar(key, text);
        const QVariant value = XEnvironment::var(key, def);
        // Types are compared separately because QVariant treats equal numbers of different types
        // as equal: an int 42 would match a qint64 42.
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
    }

    void absentKeyGivesDefault()
    {
        QCOMPARE(XEnvironment::var(QStringLiteral("no.such.key"), 5), QVariant(5));
        // Without a default, an absent key gives an invalid QVariant, which differs from an option
        // set to empty text.
        QVERIFY(!XEnvironment::var(QStringLiteral("no.such.key")).isValid());
    }

    // Only the location changes from row to row. "staging" and "test" have a URL of their own,
    // while "cn" has none and must get the plain one.
    void varChoice_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("staging variant") << "staging" << "https://staging.example.org";
        QTest::newRow("test variant") << "test" << "https://test.example.org";
        QTest::newRow("unknown location falls back") << "cn" << "https://example.org";
        QTest::newRow("no location falls back") << "" << "https://example.org";
    }

    void varChoice()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        // An empty location is passed as an invalid QVariant, not as empty text.
        XEnvironment::setVar(QStringLiteral("server.location"),
                             location.isEmpty() ? QVariant() : QVariant(location));
        QCOMPARE(XEnvironment::varChoice(QStringLiteral("server.url"),
                                         QStringLiteral("server.location")).toString(),
                 expected);
        // Leaves a fixed location behind, so the last row's value does not carry over into later
        // tests.
        XEnvironment::setVar(QStringLiteral("server.location"), QStringLiteral("staging"));
    }

    // Each row defines the forms from "firstDefined" on (in lookup order) and expects that form.
    void varDeviceChoiceOrder_data()
    {
        const QString arch = QSysInfo::buildCpuArchitecture();
        // Differs from the build architecture when, for example, a 32-bit build runs on a 64-bit
        // system. Where the two are equal, the "host-" prefix still keeps the forms apart.
        const QString hostArch = QSysInfo::currentCpuArchitecture();
        // Ordered from the most specific form to the least. The empty last entry stands for the
        // key without a suffix.
        const QStringList forms{
            QStringLiteral("Acme.IFP-65"), QStringLiteral("rk3588"),
            QStringLiteral("linux.") + arch, QStringLiteral("linux.host-") + hostArch,
            QStringLiteral("linux"), QString()};
        QTest::addColumn<QStringList>("defined");
        QTest::addColumn<QString>("expected");
        // Runs parallel to forms, index by index, so a form added or moved there needs the same
        // change here. Index 2, for instance, defines the platform.arch form and the three after
        // it, and expects platform.arch to win.
        const char *names[] = {"manufacturer.model", "soc", "platform.arch", "platform.host-arch",
                               "platform", "plain"};
        for (int first = 0; first < forms.size(); ++first)
            QTest::newRow(names[first]) << forms.mid(first) << forms.at(first);
    }

    void varDeviceChoiceOrder()
    {
        QFETCH(QStringList, defined);
        QFETCH(QString, expected);
        // The soc row passes only if the device table maps the model IFP-65 to rk3588.
        XEnvironment::setDeviceIdentity(QStringLiteral("Acme"), QStringLiteral("IFP-65"));
        const QString key = QStringLiteral("feature.") + QString::fromLatin1(QTest::currentDataTag());
        for (const QString &suffix : defined) {
            const QString full = suffix.isEmpty() ? key : key + QLatin1Char('.') + suffix;
            // Each option holds its own suffix as its value, so the result names the form that was
            // chosen. The plain key gets "<plain>", because an empty value could not be told from
            // a lookup that found nothing.
            XEnvironment::setVar(full, suffix.isEmpty() ? QStringLiteral("<plain>") : suffix);
        }
        const QString value = XEnvironment::varDeviceChoice(key).toString();
        QCOMPARE(value, expected.isEmpty() ? QStringLiteral("<plain>") : expected);
        // The identity is static and would otherwise steer the device choices of later tests.
        XEnvironment::setDeviceIdentity({}, {});
    }

    void varDeviceChoiceSkipsSocOfUnknownModel()
    {
        // A model missing from the device table has no chipset: its soc row must not apply.
        XEnvironment::setDeviceIdentity(QStringLiteral("Acme"), QStringLiteral("Other-1"));
        XEnvironment::setVar(QStringLiteral("socless.rk3588"), QStringLiteral("soc"));
        XEnvironment::setVar(QStringLiteral("socless"), QStringLiteral("plain"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("socless")).toString(),
                 QStringLiteral("plain"));
        // With no form of the key defined, the default comes back with its type, as in var().
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("socless.absent"), 3), QVariant(3));
        XEnvironment::setDeviceIdentity({}, {});
    }

    // The platform form "false" must beat the plain "true", and the bool default must turn the
    // chosen text into a real bool.
    void varDeviceChoiceTypedDefault()
    {
        XEnvironment::setVar(QStringLiteral("using.thing"), QStringLiteral("true"));
        XEnvironment::setVar(QStringLiteral("using.thing.linux"), QStringLiteral("false"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("using.thing"), true), QVariant(false));
    }

    void loadVarsOverrides()
    {
        // The file replaces one built-in option, adds one with blanks around its text, and adds a
        // device row.
        const QString file = writeFile(QStringLiteral("override.env"),
            "<environment>\n"
            "  <option key=\"builtin.overridden\">from-file</option>\n"
            "  <option key=\"file.only\">  padded  </option>\n"
            "  <device model=\"Board-9\" soc=\"mt9669\"/>\n"
            "</environment>\n");
        QVERIFY(XEnvironment::loadVars(file));
        QCOMPARE(XEnvironment::var(QStringLiteral("builtin.overridden")).toString(),
                 QStringLiteral("from-file"));
        // Loading merges: a key that the file does not mention keeps its earlier value.
        QCOMPARE(XEnvironment::var(QStringLiteral("builtin.plain")).toString(),
                 QStringLiteral("from-builtin"));
        QCOMPARE(XEnvironment::var(QStringLiteral("file.only")).toString(), QStringLiteral("padded"));

        // The device table of a loaded file takes part in device choices.
        XEnvironment::setDeviceIdentity(QStringLiteral("Acme"), QStringLiteral("Board-9"));
        // The option is set under the soc name, so it is found only if the lookup goes from
        // Board-9 to mt9669 through the row loaded above.
        XEnvironment::setVar(QStringLiteral("board.mt9669"), QStringLiteral("chip"));
        QCOMPARE(XEnvironment::varDeviceChoice(QStringLiteral("board")).toString(),
                 QStringLiteral("chip"));
        XEnvironment::setDeviceIdentity({}, {});
    }

    // The rows with a "guard" option put it ahead of the fault or under a wrong root, so a loader
    // that applied options while still parsing would change it.
    void loadVarsRejectsBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("key=value\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("wrong root") << QByteArray("<options><option key=\"guard\">bad</option></options>");
        QTest::newRow("option without key")
            << QByteArray("<environment><option key=\"guard\">bad</option><option>x</option></environment>");
        QTest::newRow("unterminated")
            << QByteArray("<environment><option key=\"guard\">bad</option><option key=\"y\">");
        // A marker and not file content: the test turns it into a path that does not exist.
        QTest::newRow("missing file") << QByteArray("<missing>");
    }

    void loadVarsRejectsBadFiles()
    {
        QFETCH(QByteArray, content);
        XEnvironment::setVar(QStringLiteral("guard"), QStringLiteral("kept"));
        const QString path = content == "<missing>"
            ? m_dir.filePath(QStringLiteral("does-not-exist.env"))
            : writeFile(QStringLiteral("bad.env"), content);
        // Has to be set before the call. It also makes the warning mandatory, since Qt Test fails
        // a test whose expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] ")));
        QVERIFY(!XEnvironment::loadVars(path));
        // Options read before the fault in the same file are not applied either.
        QCOMPARE(XEnvironment::var(QStringLiteral("guard")).toString(), QStringLiteral("kept"));
        // "y" occurs only in the unterminated row, where its element is opened but never closed.
        QVERIFY(!XEnvironment::hasVar(QStringLiteral("y")));
    }

    void homeDirPath_data()
    {
        // Starting with "h" or "~" only steers how the test builds the real value; the code under
        // test gets a full path.
        QTest::addColumn<QString>("variable"); // "h…" lies in the test's folder; "~" is $HOME
        QTest::addColumn<bool>("usesVariable");
        QTest::newRow("variable names the folder") << "home-a/nested" << true;
        QTest::newRow("root is refused") << "/" << false;
        QTest::newRow("blank is ignored") << "  " << false;
        // The user's own home would have its "temp" emptied at start.
        QTest::newRow("user home is refused") << "~" << false;
        QTest::newRow("user home with a slash is refused") << "~/" << false;
        // The path contains ".." and equals the user's home only after cleaning, so comparing the
        // raw text would miss it.
        QTest::newRow("user home by a detour is refused") << "~/x/.." << false;
        QTest::newRow("folder in user home is used") << "~/.kelbo-test-home" << true;
    }

    void homeDirPath()
    {
        QFETCH(QString, variable);
        QFETCH(bool, usesVariable);
        // A user home of the test's own, so nothing lands in the real one.
        const QByteArray realHome = qgetenv("HOME");
        const QString userHome = m_dir.filePath(QStringLiteral("user-home"));
        QVERIFY(QDir().mkpath(userHome));
        // Changed for the whole process, which is why the real value is saved first and put back
        // before the checks.
        qputenv("HOME", QFile::encodeName(userHome));
        // "home-a/nested" becomes a path below m_dir and "~/x/.." becomes the user home followed
        // by "/x/..", while "/" and the blank text pass through unchanged.
        const QString value = variable.startsWith(QLatin1Char('h')) ? m_dir.filePath(variable)
                              : variable.startsWith(QLatin1Char('~')) ? userHome + variable.mid(1)
                                                                      : variable;
        qputenv("MIRVALE_HOME", value.toUtf8());
        const QString home = XEnvironment::homeDirPath();
        // On Linux this location follows HOME, so it must be read before HOME is restored, or it
        // would not match what homeDirPath() saw.
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Both variables are put back before the first check, because a failing QVERIFY or
        // QCOMPARE returns from the function at once.
        qunsetenv("MIRVALE_HOME");
        qputenv("HOME", realHome);
        QVERIFY(QDir(home).exists());
        QVERIFY(!home.isEmpty());
        QVERIFY(!QDir(home).isRoot());
        // Compares two bools, so one line covers both outcomes: an accepted value must come back
        // in cleaned form, and a refused one must not come back at all.
        QCOMPARE(home == QDir::cleanPath(value), usesVariable);
        // Otherwise the application's own per-user data folder, never a shared one.
        if (!usesVariable)
            QCOMPARE(home, QDir::cleanPath(appData));
    }

    // usesName says whether the folder named after the user may be taken, or another one has to be
    // made beside it.
    void userTempFolder_data()
    {
        QTest::addColumn<QString>("existing"); // what stands at the per-user name beforehand
        QTest::addColumn<bool>("usesName");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("own folder open to all") << "own-open" << true;
        QTest::newRow("folder of another user") << "other-user" << false;
        QTest::newRow("link to a folder") << "link" << false;
        QTest::newRow("plain file") << "file" << false;
    }

    // The folder used when the user has no data location: in a folder every user can write,
    // only a real folder of this user, closed to others, is taken.
    void userTempFolder()
    {
        QFETCH(QString, existing);
        QFETCH(bool, usesName);
        // Each row has a parent of its own, so what one row leaves there does not affect the next.
        const QString parent = m_dir.filePath(QStringLiteral("shared-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(parent));
        // The expected name is the given prefix, a dash and the user id, as in "app-1000" for user
        // 1000.
        const QString named = parent + QStringLiteral("/app-%1").arg(::getuid());
        const QString elsewhere = m_dir.filePath(QStringLiteral("target-") + QTest::currentDataTag());
        if (existing == QLatin1String("own-open")) {
            QVERIFY(QDir().mkpath(named));
            // chmod() is not subject to the umask, so the folder really starts open to all. The
            // call must then narrow it to 0700, which the mode check at the end confirms.
            QVERIFY(::chmod(QFile::encodeName(named).constData(), 0777) == 0);
        } else if (existing == QLatin1String("other-user")) {
            // Giving a folder away with chown() needs root, so this row is skipped for ordinary
            // users.
            if (::getuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(QDir().mkpath(named));
            QVERIFY(::chown(QFile::encodeName(named).constData(), 65534, 65534) == 0);
        } else if (existing == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(elsewhere));
            // Creates the link at the per-user name, pointing to a folder that this user owns. The
            // target alone would qualify, so only noticing the link itself leads to a refusal.
            QVERIFY(QFile::link(elsewhere, named));
        } else if (existing == QLatin1String("file")) {
            QFile file(named);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Refused rows must log a warning. In accepted rows nothing is announced, so a warning
        // there shows up in the test output.
        if (!usesName)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] per-user folder")));

        const QString folder = XEnvironment::userTempFolder(parent, QStringLiteral("app"));
        QVERIFY(!folder.isEmpty());
        // A refused name must lead to a different folder, yet the next check requires that one to
        // lie in the same parent.
        QCOMPARE(folder == named, usesName);
        QCOMPARE(QFileInfo(folder).path(), parent);
        struct stat status;
        // lstat() does not follow links, so a returned link would show up as a link and fail the
        // directory check below.
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &status) == 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_uid, ::getuid());
        // The mask keeps only the permission bits, as st_mode also holds the file type.
        QCOMPARE(int(status.st_mode & 0777), 0700);
        // Whatever stood there is left as it was.
        if (existing == QLatin1String("link"))
            QCOMPARE(QFileInfo(named).symLinkTarget(), elsewhere);
    }
};

#include "MvTestFamily.h"
MV_TEST_GUILESS_MAIN(TestXEnvironment)
#include "tst_xenvironment.moc"
