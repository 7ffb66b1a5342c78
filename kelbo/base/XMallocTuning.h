#pragma once

#include <QByteArray>

// Has glibc's allocator back the program's heap with transparent huge pages.
//
// A document of many full pages holds gigabytes in millions of small allocations. With 4 KB
// pages, the page tables of such a heap no longer stay in the processor's caches, and painting
// a page of strokes spends much of its time walking them: pen moves at the start of a stroke
// then wait tens of milliseconds. Huge pages cut those tables 512-fold. Where the system gives
// huge pages only to memory that asks for them, glibc asks when its "glibc.malloc.hugetlb"
// tunable is set, and it reads tunables only from the environment it starts with: so the
// program starts itself again once, with the tunable added.
class XMallocTuning
{
public:
    // Call first thing in main, before any thread starts. Starts the program again from its
    // own file with the same arguments when that would bring huge pages: a glibc build, a
    // system that gives them on request, and no hugetlb tunable set already (the user's own
    // setting stays). Returns when it did not start again, also when starting failed. In the
    // process started again it puts the environment back as it was, so that programs started
    // from this one do not inherit the tunable.
    static void restartWithHugePages(char **argv);

    // The GLIBC_TUNABLES value `current` with huge pages asked for; `current` itself when it
    // names the hugetlb tunable already.
    static QByteArray tunablesWithHugePages(const QByteArray &current);

    // Whether the system gives huge pages only to memory that asks for them ("madvise" in
    // `enabledSetting`, the text of /sys/kernel/mm/transparent_hugepage/enabled).
    static bool hugePagesOnRequest(const QByteArray &enabledSetting);
};
