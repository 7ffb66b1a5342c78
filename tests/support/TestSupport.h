#pragma once

#include <QByteArray>
#include <QString>

// Helpers shared by the test programs.
class TestSupport
{
public:
    TestSupport() = delete;

    // Reads a whole file as UTF-8 text; empty when it cannot be read.
    static QString readText(const QString &path);

    // A whole file's bytes; empty when it cannot be read.
    static QByteArray readBytes(const QString &path);

    // Writes `bytes` as the whole file at `path` (its folder must exist); false when it could
    // not be written in full.
    static bool writeBytes(const QString &path, const QByteArray &bytes);
};
