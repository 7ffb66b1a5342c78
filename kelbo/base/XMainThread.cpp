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
    return app && app->thread() == QThread::currentThread();
}

bool XMainThread::check(const char *what)
{
    if (isCurrent())
        return true;
    qWarning().nospace() << "[FAIL] " << what << " refused: called off the main thread";
    return false;
}
