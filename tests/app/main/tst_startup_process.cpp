/*
 * Starts the program or the fixture with its environment pointed into m_dir, then judges it from
 * outside by exit code, captured text, files left behind and requests received. Most tests go
 * through runProgram(), which blocks until the process ends. The analytics test drives its own
 * QProcess because it has to watch a program that is still running. The temporary and home folders
 * are wiped before each test, but the settings folder is kept, so tests that depend on the
 * settings remove that file themselves.
 */
#include "LoopbackHttpServer.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSettings>
#include <QProcess>
#include <QTemporaryDir>

// Runs the built program and the start-up fixture as real processes with a private temporary
// folder, home and settings, and checks exit codes, messages and the order of shut-down.
class TestStartupProcess : public QObject
{
    Q_OBJECT

private:
    // The exit code stays -1 when the process did not start or finish in time and becomes -2 after
    // a crash. The tests expect 0, 1 or 2, so neither can pass for a real result.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    QTemporaryDir m_dir;

    QString tmpPath() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString homePath() const { return m_dir.filePath(QStringLiteral("home")); }

    // Runs to the end and returns code and output together. The root is a file name inside
    // FIXTURES_DIR and is handed on through the environment, where the fixture's main() picks it
    // up; the real program is run without one.
    Result runProgram(const QString &program, const QStringList &arguments, const QString &root = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), tmpPath());
        env.insert(QStringLiteral("MIRVALE_HOME"), homePath());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        if (!root.isEmpty())
            env.insert(QStringLiteral("MIRVALE_TEST_ROOT"), QStringLiteral(FIXTURES_DIR "/") + root);

        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        Result result;
        // Also false when the program could not be started. The result then goes back with its
        // defaults and empty texts, so a failed comparison shows -1 and no output.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        // The exit code of a crashed process means nothing, so the exit status is looked at first.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // An options file for --env with the given options.
    QString writeEnvironment(const QString &name, const QMap<QString, QString> &options)
    {
        // Returns the path for the --env argument, or an empty string if the file cannot be
        // opened. Values are escaped, so "a&b" is written as "a&amp;b", but keys go in as they are
        // and must be free of markup characters. The file is closed on return, so a program
        // started afterwards reads it complete.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        QString text = QStringLiteral("<environment>");
        for (auto it = options.cbegin(); it != options.cend(); ++it)
            text += QStringLiteral("<option key=\"%1\">%2</option>").arg(it.key(), it.value().toHtmlEscaped());
        text += QStringLiteral("</environment>");
        file.write(text.toUtf8());
        return path;
    }

    // Has to agree with the XDG_CONFIG_HOME value given to the processes, which is the "config"
    // folder in m_dir.
    QString configFile() const { return m_dir.filePath(QStringLiteral("config/Mirvale/Mirvale.conf")); }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so a lock or home
    // folder from the previous run cannot influence the next. The home folder is not made again
    // here, which lets tests conclude from a missing "temp" folder that start-up stopped early.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(tmpPath()).removeRecursively();
        QDir(homePath()).removeRecursively();
        QVERIFY(QDir().mkpath(tmpPath()));
    }

    void secondInstanceEndsBeforeAnythingExists()
    {
        // The lock is held by this test process, under the name the program uses, until the
        // function returns. The program therefore meets a living owner for its whole run.
        QLockFile held(QDir(tmpPath()).filePath(QStringLiteral("Mirvale.lock")));
        QVERIFY(held.tryLock(0));

        const Result result = runProgram(QStringLiteral(MIRVALE_APP), {});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QLatin1String("prevent multiple application instances")), qPrintable(result.err));
        // The context makes its folders when it is built: none may exist.
        QVERIFY(!QFileInfo::exists(QDir(homePath()).filePath(QStringLiteral("temp"))));
    }

    void helpListsOptionsAndEnds()
    {
        const Result result = runProgram(QStringLiteral(MIRVALE_APP), {QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(QLatin1String("--env <file>")), qPrintable(result.out));
        QVERIFY(result.out.contains(QLatin1String("Load environment settings.")));
        QVERIFY(result.out.contains(QLatin1String("project")));
        QVERIFY(result.out.contains(QLatin1String("The project to open.")));
        QVERIFY(result.out.contains(QLatin1String("Displays this help.")));
        // Help has to end the program before the context is built, just as a refused second
        // instance does.
        QVERIFY(!QFileInfo::exists(QDir(homePath()).filePath(QStringLiteral("temp"))));
    }

    void versionPrintsVersion()
    {
        const Result result = runProgram(QStringLiteral(MIRVALE_APP), {QStringLiteral("--version")});
        QCOMPARE(result.exitCode, 0);
        // The pattern is anchored at the start, so "Mirvale 1.2.3" matches but a log line printed
        // ahead of it would not.
        QVERIFY2(result.out.contains(QRegularExpression(QStringLiteral("^Mirvale \\d+\\.\\d+\\.\\d+"))),
                 qPrintable(result.out));
    }

    void badOptionFailsAndReleasesTheLock()
    {
        Result result = runProgram(QStringLiteral(MIRVALE_APP), {QStringLiteral("--no-such-option")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains(QLatin1String("no-such-option")));
        QLockFile lock(QDir(tmpPath()).filePath(QStringLiteral("Mirvale.lock")));
        QVERIFY2(lock.tryLock(0), "the lock must be released after a parse error");
    }

    // A root that loads but is no window ends with 2, one that cannot be loaded with 1. Since a
    // held lock and a bad option also give 1, the message is compared as well.
    void rootFailures_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("root is no window") << "ItemRoot.qml" << 2 << "fail to get main window";
        QTest::newRow("root does not load") << "BrokenRoot.qml" << 1 << "fail to load main page";
        QTest::newRow("root is missing") << "Missing.qml" << 1 << "fail to load main page";
    }

    void rootFailures()
    {
        QFETCH(QString, root);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Result result = runProgram(QStringLiteral(STARTUP_FIXTURE), {}, root);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QLockFile lock(QDir(tmpPath()).filePath(QStringLiteral("Mirvale.lock")));
        QVERIFY(lock.tryLock(0));
    }

    void projectOpensAndQuitReleasesBeforeTheWindowGoes()
    {
        // The file is not created: what counts is that its URL reaches the window, not that a
        // document is read.
        const QString project = m_dir.filePath(QStringLiteral("lesson.mirvale"));
        const Result result = runProgram(QStringLiteral(STARTUP_FIXTURE), {project}, QStringLiteral("RecordingWindow.qml"));
        QCOMPARE(result.exitCode, 0);
        // The three positions come from one error text, so comparing them compares the order of
        // the events. A missing message gives -1 and fails too: with "openProject" at 40, a
        // missing release gives -1 > 40, which is false.
        const qsizetype opened = result.err.indexOf(QLatin1String("openProject ") + QUrl::fromLocalFile(project).toString());
        const qsizetype released = result.err.indexOf(QLatin1String("release called"));
        const qsizetype destroyed = result.err.indexOf(QLatin1String("window destroyed"));
        QVERIFY2(opened >= 0, qPrintable(result.err));
        QVERIFY2(released > opened, qPrintable(result.err));
        QVERIFY2(destroyed > released, qPrintable(result.err));
        // The log names the source file's base name, not its full path.
        QVERIFY2(result.err.contains(QLatin1String("MvStartup.cpp:")), qPrintable(result.err));
    }

    void unsupportedProjectSchemeIsSkipped()
    {
        const Result result = runProgram(QStringLiteral(STARTUP_FIXTURE), {QStringLiteral("http://host/a.iwb")},
                                         QStringLiteral("RecordingWindow.qml"));
        // A refused project is no start-up failure: the window still comes up and the run ends
        // with 0.
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains(QLatin1String("[SKIP] unsupported uri: http://host/a.iwb")), qPrintable(result.err));
        QVERIFY(!result.err.contains(QLatin1String("openProject ")));
    }

    // Preferences changed in one run come back in the next with their types (the settings
    // file holds only text).
    void preferencesSurviveARestartTyped()
    {
        // The first run must start without stored values, and init() leaves this file in place.
        QFile::remove(configFile());
        // The option goes to the first run alone. The second gets no options file, so the values
        // it reports must come from the settings file.
        const QString change = writeEnvironment(QStringLiteral("change.env"), {{QStringLiteral("test.settings"), QStringLiteral("change")}});
        Result result = runProgram(QStringLiteral(STARTUP_FIXTURE), {QStringLiteral("--env"), change},
                                   QStringLiteral("SettingsWindow.qml"));
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(QFileInfo::exists(configFile()));

        result = runProgram(QStringLiteral(STARTUP_FIXTURE), {}, QStringLiteral("SettingsWindow.qml"));
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        const qsizetype at = result.err.indexOf(QLatin1String("settings {"));
        QVERIFY2(at >= 0, qPrintable(result.err));
        // The brace is the tenth character of "settings {", so adding 9 lands on it, and the text
        // from there to the line end is the JSON object.
        const QString line = result.err.mid(at + 9).section(QLatin1Char('\n'), 0, 0);
        const QJsonObject read = QJsonDocument::fromJson(line.toUtf8()).object();
        const QJsonObject values = read.value(QStringLiteral("values")).toObject();
        const QJsonObject types = read.value(QStringLiteral("types")).toObject();
        QCOMPARE(types.value(QStringLiteral("drawAuxiliaryLine")).toString(), QStringLiteral("boolean"));
        QCOMPARE(values.value(QStringLiteral("drawAuxiliaryLine")), QJsonValue(false));
        QCOMPARE(values.value(QStringLiteral("isWatermarkOnBottom")), QJsonValue(false));
        QCOMPARE(values.value(QStringLiteral("usingFloatingTool")), QJsonValue(true));
        QCOMPARE(types.value(QStringLiteral("exportQuality")).toString(), QStringLiteral("number"));
        // QJsonValue::toInt() gives 0 for a string, so a "1" that came back as text would fail
        // here.
        QCOMPARE(values.value(QStringLiteral("exportQuality")).toInt(), 1);
        QCOMPARE(values.value(QStringLiteral("agreePrivacyPolicy")).toInt(), 1);
        QCOMPARE(values.value(QStringLiteral("watermarkUrl")).toString(), QStringLiteral("file:///w/mark.png"));
    }

    // The real program with the first-run answers seeded: analytics go out only after "Agree".
    void analyticsFollowThePrivacyAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Disagree sends nothing") << 1 << false;
        QTest::newRow("Agree sends events") << 2 << true;
    }

    void analyticsFollowThePrivacyAnswer()
    {
        QFETCH(int, answer);
        QFETCH(bool, sends);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setDefaultResponse(QStringLiteral("/matomo.php"), LoopbackHttpServer::Response::text("", 204));
        // Both service addresses lead to the server in this test, under different paths, so
        // address lookups can be told from analytics requests.
        const QString env = writeEnvironment(QStringLiteral("analytics.env"),
            {{QStringLiteral("analytics.matomo.api"), server.url(QStringLiteral("/matomo.php")).toString()},
             {QStringLiteral("analytics.openstreetmap.api.reverse"), server.url(QStringLiteral("/reverse")).toString()},
             {QStringLiteral("appupdate.server"), QStringLiteral("false")}});
        {
            // Starting from an empty file keeps settings of earlier tests out; the two answers are
            // then written before the program starts.
            QFile::remove(configFile());
            QSettings seeded(configFile(), QSettings::IniFormat);
            seeded.setValue(QStringLiteral("EULAUpdatedDate"), QStringLiteral("20221214"));
            seeded.setValue(QStringLiteral("agreePrivacyPolicy"), answer);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), tmpPath());
        environment.insert(QStringLiteral("MIRVALE_HOME"), homePath());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(MIRVALE_APP), {QStringLiteral("--env"), env});
        QVERIFY(program.waitForStarted());

        // Counts afresh at each call, by path, so requests for "/reverse" do not add to the
        // result.
        const auto matomoRequests = [&server] {
            int count = 0;
            for (const LoopbackHttpServer::Request &request : server.requests())
                count += request.path == QLatin1String("/matomo.php") ? 1 : 0;
            return count;
        };
        // Presence can be settled by the first request, within 60 seconds. Absence can't be seen
        // early, so that row waits its full 8 seconds.
        if (sends)
            QTRY_VERIFY_WITH_TIMEOUT(matomoRequests() > 0, 60000);
        else
            QTest::qWait(8000);
        const int sent = matomoRequests();
        // Taken before the kill. A program that had ended early would send nothing either, and the
        // "Disagree" row would pass without having shown anything.
        const bool stillRunning = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(stillRunning, "the program ended on its own");
        QCOMPARE(sent > 0, sends);
    }
};

// No GUI application is needed here, as the windows belong to the child processes.
QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startup_process.moc"
