#pragma once

#include <initializer_list>

#include <sys/resource.h>

// User and system CPU seconds of this process and of its children that have ended (children
// still running are not counted yet).
inline double benchCpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}
