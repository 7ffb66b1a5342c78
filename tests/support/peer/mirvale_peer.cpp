// The program as it starts for a user, with a command console for end-to-end tests and
// benchmarks that run two or more of it in one room (see PeerConsole).

#include "MvStartup.h"
#include "PeerConsole.h"

#include <QCoreApplication>

namespace {

// Runs when the program makes its application object: the console then waits for the window.
void startConsole()
{
    new PeerConsole(QCoreApplication::instance());
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startConsole)

int main(int argc, char *argv[])
{
    PeerConsole::prepareProgram();
    return MvStartup::run(argc, argv, QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml")));
}
