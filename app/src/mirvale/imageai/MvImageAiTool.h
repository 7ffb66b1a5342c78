#pragma once

#include "MvInferenceSession.h"
#include "MvModelDescription.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

// What the image tools share: a model folder among the application's resources, the network
// loaded from it once (on the first request, again on each request until it succeeds), the
// result file in the temp folder, and how a request ends. Every request ends with finished():
// with the result's url in imageUrl, or with imageUrl empty and errorString saying what failed,
// so the dialog never shows a missing or stale picture.
class MvImageAiTool : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY imageUrlChanged)
    // Whether a model is installed in the tool's folder; without one the tool's controls hide.
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)

public:
    // The names a tool logs under, e.g. "Remove Background" / "remove background" /
    // "RemoveBackground/", and how many inputs its network takes.
    struct Names
    {
        QString title;
        QString lower;
        QString resultFolder;
        int inputCount = 1;
    };

    QUrl imageUrl() const { return m_imageUrl; }
    QString errorString() const { return m_errorString; }
    bool isAvailable() const;
    QString modelFolder() const { return m_modelFolder; }

Q_SIGNALS:
    void imageUrlChanged();
    void finished();

protected:
    MvImageAiTool(const QString &modelFolder, Names names, QObject *parent);

    // Loads the network unless it is loaded; on failure ends the request (logged, finished).
    bool ensureModel();
    // A new file "<tmpDir>/<resultFolder><unique>.png" in a folder made when missing; empty,
    // after ending the request, when the folder cannot be made.
    QString resultFile(const QUrl &tmpDir);
    // Ends the request with a failure: logs `log` as "[FAIL]", clears imageUrl, sets errorString.
    void fail(const QString &log, const QString &userText);
    // Ends the request with the picture in `file`.
    void succeed(const QString &file);

    MvInferenceSession m_session;
    MvModelDescription m_model;

private:
    bool loadModel();

    QString m_modelFolder;
    Names m_names;
    QUrl m_imageUrl;
    QString m_errorString;
};
