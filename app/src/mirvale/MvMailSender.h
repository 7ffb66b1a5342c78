#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

// Opens a new mail in the user's mail program with files attached, through the desktop's
// "xdg-email --subject <subject> --attach <file>…" (xdg-utils). The program is started with an
// argument list (never a shell); only absolute paths of existing local files are passed. The
// answer is whether xdg-email ended with exit code 0, which it does once the mail program took
// the mail; no mail program, no xdg-email or a missing file answer false.
class MvMailSender : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(bool ok)>;

    explicit MvMailSender(QObject *parent = nullptr);

    // done runs once, from the event loop, unless this object is destroyed first.
    void send(const QString &subject, const QList<QUrl> &files, const Done &done);

    // The attachments as absolute paths, or an empty list when any of them is not an existing
    // local file.
    static QStringList attachmentPaths(const QList<QUrl> &files);
};
