#include "TestAppContext.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// The room views offscreen: their rules as tables and the views on the program's own modules,
// in a home folder and user settings of the test's own.
class RoomsSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { installQuickTestContext(m_home); }

    void qmlEngineAvailable(QQmlEngine *engine) { prepareQuickTestEngine(engine); }

private:
    QTemporaryDir m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(rooms, RoomsSetup)

#include "tst_rooms.moc"
