/*
 * Runs one executable in two roles. Started plainly it is a QtTest program; started with "--child"
 * it is a short-lived process that loads two QML views and either saves data through them or
 * prints what they hold. The test starts the second role three times over one temporary home:
 * read, write, read. Nothing but files under that home passes from one child to the next, so an
 * entry that the write added and the last read prints has outlived its process. The exit code and
 * standard output carry the child's answer back.
 */
#include "TestAppContext.h"

#include <QDir>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The spinner wheel and the score board as the program makes them, in a program of their own.
const char *const widgetsQml = R"(
import QtQuick
import Mirvale.InteractiveTools
Item {
    property alias spinner: _spinner
    property alias board: _board
    MVLSpinnerWheelView { id: _spinner }
    MVLScoreBoardView { id: _board }
}
)";

// A property of a QML object as plain variants (script arrays come as QJSValue).
QVariant plainProperty(const QObject *object, const char *name)
{
    const QVariant value = object->property(name);
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

// Child mode: "write <csv file>" saves a template and a list imported from the CSV file the way
// the editors do; "read" prints the templates and lists the widgets find, as JSON.
int runChild(const QString &mode, const QString &csvPath)
{
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, so this
    // comes ahead of the engine.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    XEnvironment::initialize(QStringLiteral("Mirvale"));
    MvContext::installFactory();
    // Declared before the component and the root object, so it is destroyed after them; QML
    // objects must not outlive their engine.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:///qml"));
    QQmlComponent component(&engine);
    // The URL only gives the inline source a base address and a name for error messages; no such
    // file has to exist.
    component.setData(widgetsQml, QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("widgets.qml"))));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    QObject *spinner = root->property("spinner").value<QObject *>();
    QObject *board = root->property("board").value<QObject *>();
    if (mode == QLatin1String("write")) {
        const QVariantMap spinnerTemplate{{QStringLiteral("name"), QStringLiteral("Pairs")},
                                          {QStringLiteral("slices"), QStringList{QStringLiteral("Ann, Ben"), QStringLiteral("Cid")}},
                                          {QStringLiteral("sound"), 1},
                                          {QStringLiteral("color"), 2}};
        QMetaObject::invokeMethod(spinner, "saveTemplate", Q_ARG(QVariant, spinnerTemplate));
        // The import comes before finishListEditor, because the list's name is read back from the
        // board's editedListName afterwards.
        QMetaObject::invokeMethod(board, "importCsv", Q_ARG(QVariant, QUrl::fromLocalFile(csvPath)));
        QVariant finished;
        QMetaObject::invokeMethod(board, "finishListEditor", Q_RETURN_ARG(QVariant, finished),
                                  Q_ARG(QVariant, board->property("editedListName")),
                                  Q_ARG(QVariant, plainProperty(board, "listNames")));
        // Code 3 means the list was not accepted, code 2 above that the QML did not load. The
        // parent treats both as failure but prints the code in its warning.
        if (!finished.toBool())
            return 3;
        std::printf("written\n");
        return 0;
    }
    const QJsonObject found{
        {QStringLiteral("templates"), QJsonValue::fromVariant(plainProperty(spinner, "templateData"))},
        {QStringLiteral("lists"), QJsonValue::fromVariant(plainProperty(board, "listData"))}};
    std::printf("%s\n", QJsonDocument(found).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

// The spinner wheel's templates and the score board's lists are kept across a restart: one run of
// the program saves them, the next one, a new process, finds them.
class WidgetSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatesAndListsSurviveARestart();

private:
    // Runs this program in child mode with the test's home and settings; its output or "".
    QByteArray runChildProcess(const QStringList &arguments);

    // Shared by the three child runs and deleted with the test object, so each start of the test
    // begins with an empty home.
    QTemporaryDir m_home;
};

QByteArray WidgetSettings::runChildProcess(const QStringList &arguments)
{
    QProcess child;
    // Built on the system's environment, so the child keeps settings such as the library path and
    // the display; just the two folders are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MIRVALE_HOME"), m_home.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    // False also when the child could not start at all. After a timeout of two minutes the child
    // is still running, and the QProcess destructor kills it when this method returns.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning().noquote() << "child" << arguments << "failed:" << child.exitCode() << child.readAllStandardError();
        return {};
    }
    return child.readAllStandardOutput();
}

void WidgetSettings::templatesAndListsSurviveARestart()
{
    QVERIFY(m_home.isValid());
    const QString csv = m_home.filePath(QStringLiteral("Class 4B.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The third row is quoted, so its comma belongs to the text: the import has to give three
    // entries, not four.
    file.write("Red team\nBlue team\n\"Green, Lime\"\n");
    file.close();

    // The baseline before anything is saved: four templates. The later count of five then shows
    // that exactly one was added.
    const QByteArray fresh = runChildProcess({QStringLiteral("read")});
    QVERIFY(!fresh.isEmpty());
    QCOMPARE(QJsonDocument::fromJson(fresh)[QStringLiteral("templates")].toArray().size(), 4);
    QCOMPARE(runChildProcess({QStringLiteral("write"), csv}), QByteArray("written\n"));

    const QJsonDocument found = QJsonDocument::fromJson(runChildProcess({QStringLiteral("read")}));
    const QJsonArray templates = found[QStringLiteral("templates")].toArray();
    QCOMPARE(templates.size(), 5);
    // The saved template is expected at index 3 of five, so one of the entries still follows it.
    // "Ann, Ben" has to come back as one slice, which shows that slices are not stored joined by
    // commas.
    const QJsonObject own = templates.at(3).toObject();
    QCOMPARE(own[QStringLiteral("name")].toString(), QStringLiteral("Pairs"));
    QCOMPARE(own[QStringLiteral("slices")].toArray(), (QJsonArray{QStringLiteral("Ann, Ben"), QStringLiteral("Cid")}));
    QCOMPARE(own[QStringLiteral("sound")].toInt(), 1);
    QCOMPARE(own[QStringLiteral("color")].toInt(), 2);
    const QJsonArray lists = found[QStringLiteral("lists")].toArray();
    QCOMPARE(lists.size(), 3);
    // The list takes its name from the CSV file without the extension: "Class 4B.csv" gives "Class
    // 4B".
    const QJsonObject list = lists.at(1).toObject();
    QCOMPARE(list[QStringLiteral("name")].toString(), QStringLiteral("Class 4B"));
    QCOMPARE(list[QStringLiteral("list")].toArray(),
             (QJsonArray{QStringLiteral("Red team"), QStringLiteral("Blue team"), QStringLiteral("Green, Lime")}));
}

// Child mode needs the program name, "--child" and a mode, hence at least three arguments. The CSV
// path is optional: value(3) gives an empty string for "read". Other command lines go to QtTest
// unchanged.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2), arguments.value(3));
    WidgetSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgetsettings.moc"
