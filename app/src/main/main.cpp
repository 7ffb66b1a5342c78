/*
 * Control passes straight to MvStartup::run, whose result becomes the exit code.
 */
#include "MvStartup.h"

int main(int argc, char *argv[])
{
    return MvStartup::run(argc, argv, QUrl(QStringLiteral("qrc:///qml/Mirvale/main.qml")));
}
