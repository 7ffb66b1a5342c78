#pragma once

#include <QString>

// Helpers shared by the test programs.
class TestSupport
{
public:
    TestSupport() = delete;

    // Reads a whole file as UTF-8 text; empty when it cannot be read.
    static QString readText(const QString &path);
};
