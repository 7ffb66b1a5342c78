#include "XMainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

bool XMainThread::isCurrent()
{
    return !QCoreApplication::instance() || isApplicationThread();
}

bool XMainThread::isApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Every recorded edit asks several times, and asking Qt for both threads costs more than the
    // rest of a small edit's bookkeeping. A thread's answer holds for as long as the same
    // application object lives, so each thread keeps it beside the application it was for.
    thread_local const QCoreApplication *answeredFor = nullptr;
    thread_local bool answer = false;
    if (answeredFor != app) {
        answer = app->thread() == QThread::currentThread();
        answeredFor = app;
    }
    return answer;
}

bool XMainThread::check(const char *what)
{
    if (isCurrent())
        return true;
    qWarning().nospace() << "[FAIL] " << what << " refused: called off the main thread";
    return false;
}
