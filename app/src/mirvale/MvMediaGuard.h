#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Checks on addresses that media views take from documents, room members and web pages before
// they act on them: a media file is played only from inside a given folder, a link goes to the
// system browser only when it is a web link, and a video id is passed on only in its plain form.
class MvMediaGuard : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLMediaGuard)
    QML_SINGLETON

public:
    explicit MvMediaGuard(QObject *parent = nullptr);

    // Whether `file` is a local file inside the local folder `folder` once links are followed.
    Q_INVOKABLE bool isInsideFolder(const QUrl &folder, const QUrl &file) const;
    // Whether the address is an http or https link with a host.
    Q_INVOKABLE bool isWebLink(const QUrl &url) const;
    // Opens a web link in the system browser; anything else is refused with a log.
    Q_INVOKABLE bool openWebLink(const QUrl &url) const;
    // Whether the text is a video id of the video service: 11 letters, digits, "_" or "-".
    Q_INVOKABLE bool isVideoId(const QString &id) const;
};
