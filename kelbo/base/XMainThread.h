#pragma once

// The undo engine (its step pool, replay depth and element keeper) and the list models keep
// state shared by the whole program without locks, so they may only be driven from the thread
// the application runs on. Their entry points ask here first and refuse other threads.
class XMainThread
{
public:
    XMainThread() = delete;

    // True on the application object's thread. Without an application object there is no main
    // thread to compare with, and every thread counts as the main one.
    static bool isCurrent();

    // True only on the application object's thread: without an application object there is no
    // engine or network thread to call into, so callers that need one refuse.
    static bool isApplicationThread();

    // isCurrent(), and otherwise a "[FAIL]" warning naming `what` was refused.
    static bool check(const char *what);
};
