#pragma once

#include <QApplication>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

// QTEST_MAIN for a test whose window holds a web view. The web engine shares its graphics
// context with Qt Quick, so it is set up before the application, as the program does.
#define MV_WEBENGINE_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QtWebEngineQuick::initialize();                                                            \
        QApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
