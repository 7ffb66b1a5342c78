/*
 * Turns a list of file URLs into an xdg-email command line and reports the outcome through a
 * callback. send() checks the attachments first, then looks for the program, and only then starts
 * a process owned by this object. Refusals before the start are posted to the event loop; after
 * it, the process's signals give the answer.
 */
#include "MvMailSender.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

namespace {

void answerLater(QObject *context, const MvMailSender::Done &done, bool ok)
{
    if (!done)
        return;
    // The callback is copied into the lambda, because the caller's reference may be gone when the
    // event runs.
    QMetaObject::invokeMethod(context, [done, ok] { done(ok); }, Qt::QueuedConnection);
}

} // namespace

MvMailSender::MvMailSender(QObject *parent)
    : QObject(parent)
{
}

QStringList MvMailSender::attachmentPaths(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &url : files) {
        const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : QString());
        // One bad entry empties the whole list, so no mail goes out with only part of its files. A
        // URL that is not local became an empty path, which fails here too.
        if (!file.isAbsolute() || !file.isFile())
            return {};
        paths.append(file.absoluteFilePath());
    }
    return paths;
}

void MvMailSender::send(const QString &subject, const QList<QUrl> &files, const Done &done)
{
    const QStringList paths = attachmentPaths(files);
    // An empty list of files ends here as well.
    if (paths.isEmpty()) {
        qWarning() << "[FAIL] mail attachments must be existing local files";
        answerLater(this, done, false);
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        qWarning() << "[SKIP] no mail program: install xdg-utils";
        answerLater(this, done, false);
        return;
    }

    QStringList arguments{QStringLiteral("--subject"), subject};
    for (const QString &path : paths)
        arguments << QStringLiteral("--attach") << path;  // absolute: never read as an option

    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::finished, this,
            [process, done](int exitCode, QProcess::ExitStatus status) {
                const bool ok = status == QProcess::NormalExit && exitCode == 0;
                if (!ok)
                    qWarning() << "[FAIL] xdg-email could not open a mail, exit code" << exitCode;
                process->deleteLater();
                if (done)
                    done(ok);
            });
    // Qt emits no finished() for a program that failed to start, so this handler answers and
    // deletes the process. A crash is followed by finished(); answering it here too would call
    // done twice.
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qWarning() << "[FAIL] xdg-email could not start";
        process->deleteLater();
        if (done)
            done(false);
    });
    process->start();
}
