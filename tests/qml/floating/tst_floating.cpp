#include "TestAppContext.h"

#include <QApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// The floating tool's parts offscreen, in a home folder and settings of the test's own.
class FloatingSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { installQuickTestContext(m_home); }

    void qmlEngineAvailable(QQmlEngine *engine) { prepareQuickTestEngine(engine); }

private:
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    // The custom colour editor's screen picker and the program's dialogs need a QApplication.
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    FloatingSetup setup;
    return quick_test_main_with_setup(argc, argv, "floating", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_floating.moc"
