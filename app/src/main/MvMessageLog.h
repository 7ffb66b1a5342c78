#pragma once

// Formats every log line with the time, the level, the source file's base name, the line and
// the function, as support reads them in collected logs.
class MvMessageLog
{
public:
    MvMessageLog() = delete;

    static void install();
};
