#include "MvTestFamily.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Filled by static initialisers before main(), read only afterwards.
std::map<std::string, MvTestFamily::Runner> &runners()
{
    static std::map<std::string, MvTestFamily::Runner> all;
    return all;
}

std::string testName(const char *sourceFile)
{
    const char *base = std::strrchr(sourceFile, '/');
    std::string name = base ? base + 1 : sourceFile;
    return name.substr(0, name.rfind('.'));
}

int listTests(const char *program)
{
    std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]\ntests:\n", program);
    for (const auto &[name, runner] : runners())
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

} // namespace

bool MvTestFamily::add(const char *sourceFile, Runner runner)
{
    // Two sources with one base name would make one of them unreachable: fail loudly instead.
    if (!runners().emplace(testName(sourceFile), runner).second) {
        std::fprintf(stderr, "test family: %s is registered twice\n", sourceFile);
        std::abort();
    }
    return true;
}

int MvTestFamily::main(int argc, char *argv[])
{
    if (argc < 2)
        return listTests(argv[0]);
    const auto found = runners().find(argv[1]);
    if (found == runners().end()) {
        std::fprintf(stderr, "test family: no test %s\n", argv[1]);
        return listTests(argv[0]);
    }
    // The test sees its own name as program name, as when it was a program of its own: the
    // application name (settings, cache and data folders) stays that of the test.
    return found->second(argc - 1, argv + 1);
}
