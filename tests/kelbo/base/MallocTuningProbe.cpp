// Starts as a program does that wants huge pages for its heap, and tells what it saw: each start
// appends a line with its GLIBC_TUNABLES to the file named by the first argument, and the start
// that goes on prints its environment and its other arguments.
#include "XMallocTuning.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char *valueOf(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "<unset>";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (FILE *starts = std::fopen(argv[1], "a")) {
        std::fprintf(starts, "%s\n", valueOf("GLIBC_TUNABLES"));
        std::fclose(starts);
    }
    XMallocTuning::restartWithHugePages(argv);
    std::printf("tunables %s\n", valueOf("GLIBC_TUNABLES"));
    std::printf("before %s\n", valueOf("MIRVALE_TUNABLES_BEFORE"));
    for (int i = 2; i < argc; ++i)
        std::printf("arg [%s]\n", argv[i]);
    return 0;
}
