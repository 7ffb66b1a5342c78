#include "MvStartup.h"

#include <QUrl>

// The program's start-up with the root file named by MIRVALE_TEST_ROOT, so tests can give it
// roots that fail to load, are no window, or record what start-up and shut-down call.
int main(int argc, char *argv[])
{
    const QString root = qEnvironmentVariable("MIRVALE_TEST_ROOT");
    return MvStartup::run(argc, argv, QUrl::fromLocalFile(root));
}
