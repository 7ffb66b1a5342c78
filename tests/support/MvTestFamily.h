#pragma once

#include <QtTest/qtest.h>

// Several Qt Test classes share one executable (a "family", one per test folder): each class
// registers a runner under the base name of its source file, and the family's main() runs the
// one named by its first argument. CTest starts one process per class, so every test still runs
// alone, in parallel with the others, with the arguments and application object it always had.
class MvTestFamily
{
public:
    using Runner = int (*)(int argc, char *argv[]);

    MvTestFamily() = delete;

    // Registers the runner of the test in sourceFile ("…/tst_foo.cpp" gives "tst_foo").
    static bool add(const char *sourceFile, Runner runner);

    // Runs the test named in argv[1] with argv[1] as its program name and the rest as its
    // Qt Test arguments; lists the names on a missing or unknown one.
    static int main(int argc, char *argv[]);
};

// The body of QTEST_MAIN and its kin, as a runner of the family instead of main(). The runner's
// names carry a number unique in the translation unit, since a unity build compiles several test
// sources as one.
#define MV_TEST_RUNNER(TestObject, ...) MV_TEST_RUNNER_NUMBERED(TestObject, __COUNTER__, __VA_ARGS__)
#define MV_TEST_RUNNER_NUMBERED(TestObject, n, ...) MV_TEST_RUNNER_NAMED(TestObject, n, __VA_ARGS__)
#define MV_TEST_RUNNER_NAMED(TestObject, n, ...)                                          \
    namespace {                                                                          \
    int mvRunTest##n(int argc, char *argv[])                                             \
    {                                                                                    \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();               \
        __VA_ARGS__                                                                      \
        TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return QTest::qExec(&tc, argc, argv);                                            \
    }                                                                                    \
    [[maybe_unused]] const bool mvTestRegistered##n = MvTestFamily::add(__FILE__, mvRunTest##n); \
    }

// In a family: QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
#define MV_TEST_MAIN(TestObject) MV_TEST_RUNNER(TestObject, QTEST_MAIN_SETUP())
#define MV_TEST_GUILESS_MAIN(TestObject) \
    MV_TEST_RUNNER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define MV_TEST_APPLESS_MAIN(TestObject) MV_TEST_RUNNER(TestObject)
