#include "MvGoogleManager.h"

#include <QDebug>

MvGoogleManager::MvGoogleManager(QObject *parent) : QObject(parent) {}

void MvGoogleManager::initialize() {}

bool MvGoogleManager::isLinked() const
{
    return false;
}

void MvGoogleManager::start()
{
    qInfo().noquote() << "[SKIP] MvGoogleManager.start: not built yet";
    Q_EMIT linkingFailed();
}

void MvGoogleManager::refuseNotLinked(const char *text)
{
    qWarning().noquote() << text;
    Q_EMIT linkingFailed();
}

void MvGoogleManager::getUserInfo()
{
    refuseNotLinked("[Fail] Application is not linked!");
}

void MvGoogleManager::getClassInfo()
{
    refuseNotLinked("[Fail] Application is not linked!");
}

void MvGoogleManager::getTeachersList(const QString &courseId)
{
    Q_UNUSED(courseId)
    refuseNotLinked("[Fail] Google is not linked!");
}

void MvGoogleManager::getStudentsList(const QString &courseId)
{
    Q_UNUSED(courseId)
    refuseNotLinked("[Fail] Google service is not linked!");
}

bool MvGoogleManager::checkErrors(int id, QNetworkReply::NetworkError error, const QByteArray &data)
{
    Q_UNUSED(data)
    return id == m_lastRequestId && error == QNetworkReply::NoError && isLinked();
}
