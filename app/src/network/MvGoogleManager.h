#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class O2Google;
class O2Requestor;
class QNetworkAccessManager;

// Google sign-in and Classroom for rooms of type "G": signs the user in with OAuth 2.0 in the
// system browser, then reads the user's profile, courses and a course's teachers and students.
// Addresses, client id, client secret and scopes are environment options ("google.*"); the
// tokens stay in the system's secret store and are never logged.
class MvGoogleManager : public QObject
{
    Q_OBJECT

public:
    explicit MvGoogleManager(QObject *parent = nullptr);

    // Makes the Google client from the environment options; called once by the room client.
    void initialize();
    bool isLinked() const;
    // The port of the local reply server (8888 unless changed before start(); 0 takes any free
    // port, which lets tests run side by side).
    void setLocalPort(quint16 port);
    // The port the reply server listens on while a sign-in waits for its redirect, else 0.
    quint16 replyPort() const;

    // Starts a fresh sign-in: any stored one is forgotten first.
    Q_INVOKABLE void start();
    // Ends a sign-in in progress (the sign-in view's Cancel).
    Q_INVOKABLE void cancel();

    void getUserInfo();
    void getClassInfo();
    void getTeachersList(const QString &courseId);
    void getStudentsList(const QString &courseId);
    // Whether a reply is the answer to the latest request and usable: no network or HTTP error
    // (Qt reports every status from 400 up as one) and no top-level "error" member.
    bool checkErrors(int id, QNetworkReply::NetworkError error, const QByteArray &data);

    // Classroom roster entries to the room's member entries {"id", "name", "type": "G",
    // "profile_photo"}.
    static QJsonArray toMemberList(const QJsonArray &entries);

Q_SIGNALS:
    void aboutToOpenUrl(QUrl url);
    void aboutToCloseWebview();
    void linkingFailed();
    void linkingSucceeded();
    void getUserInfoSucceeded(QJsonValue info);
    void getClassInfoSucceeded(QJsonValue info);
    void getMemberListSucceeded(QJsonValue info);

private:
    enum class Request { None, UserInfo, ClassInfo, Teachers, Students };

    bool refuseNotLinked(const char *text);
    void send(Request request, const QUrl &url);
    void onRequestFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data);
    void onLinkingSucceeded();
    void openInBrowser(const QUrl &url);
    void onGetUserInfoFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data);
    void onGetClassInfoFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data);
    void onGetTeachersFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data);
    void onGetStudentsFinished(int id, QNetworkReply::NetworkError error, const QByteArray &data);
    QUrl classroomUrl(const QString &path) const;

    QNetworkAccessManager *m_network = nullptr;
    O2Google *m_client = nullptr;
    O2Requestor *m_requestor = nullptr;
    int m_grantFlow = 0;
    quint16 m_localPort = 8888;
    int m_lastRequestId = 0;
    Request m_lastRequest = Request::None;
    QJsonArray m_teachers;
    QUrl m_apiUrl;
    QUrl m_classroomUrl;
};
