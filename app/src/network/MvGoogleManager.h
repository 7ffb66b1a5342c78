#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

// Google sign-in and Classroom for rooms of type "G". The sign-in is not built yet: the account
// is never linked, so every request takes the not-linked path (its log text, then
// linkingFailed()) and nothing is sent.
class MvGoogleManager : public QObject
{
    Q_OBJECT

public:
    explicit MvGoogleManager(QObject *parent = nullptr);

    void initialize();
    bool isLinked() const;

    Q_INVOKABLE void start();
    void getUserInfo();
    void getClassInfo();
    void getTeachersList(const QString &courseId);
    void getStudentsList(const QString &courseId);
    // Whether a reply is usable.
    bool checkErrors(int id, QNetworkReply::NetworkError error, const QByteArray &data);

Q_SIGNALS:
    void aboutToOpenUrl(QUrl url);
    void aboutToCloseWebview();
    void linkingFailed();
    void linkingSucceeded();
    void getUserInfoSucceeded(QJsonValue info);
    void getClassInfoSucceeded(QJsonValue info);
    void getMemberListSucceeded(QJsonValue info);

private:
    void refuseNotLinked(const char *text);

    int m_lastRequestId = 0;
};
