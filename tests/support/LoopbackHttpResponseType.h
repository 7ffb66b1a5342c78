#pragma once

#include "LoopbackHttpServer.h"

#include <QMetaType>

// The loopback server's canned responses as the data of data-driven tests, declared in one place
// so that tests compiled together in a family's unity batch declare them once.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)
