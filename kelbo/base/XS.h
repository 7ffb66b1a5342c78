#pragma once

#include <QString>

// JSON, string, file and hash helpers shared by the whole program.
class XS
{
public:
    XS() = delete;
};
