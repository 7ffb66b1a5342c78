// The main() of every test family executable (MvTestFamily).
#include "MvTestFamily.h"

int main(int argc, char *argv[])
{
    return MvTestFamily::main(argc, argv);
}
