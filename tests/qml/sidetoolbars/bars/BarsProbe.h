#pragma once

#include "LoopbackHttpServer.h"
#include "RecordingCoordinator.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

// What the side-toolbar tests reach from QML: a recording scene coordinator to hand to the
// editor's canvas, and a loopback web server that counts what is fetched from it.
class BarsProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *coordinator READ coordinator CONSTANT)

public:
    explicit BarsProbe(QObject *parent = nullptr);

    QObject *coordinator() { return &m_coordinator; }

    // The coordinator's hooks (notifications and acquisitions) since the last clear.
    Q_INVOKABLE QStringList hooks() const;
    Q_INVOKABLE void clearHooks();
    // "grant" or "refuse": how item acquisitions are answered from now on.
    Q_INVOKABLE void setAnswer(const QString &answer);

    Q_INVOKABLE QUrl serverUrl(const QString &path) const;
    Q_INVOKABLE int requestCount() const;

    // The share of pixels of a grabbed picture that differ from the reviewed reference
    // data/<name>.png. Over `tolerance`, the picture and a map of the differences are written
    // beside the test program. MIRVALE_UPDATE_REFERENCE=1 writes the reference instead.
    Q_INVOKABLE double compareWithReference(const QVariant &image, const QString &name,
                                            double tolerance) const;

private:
    RecordingCoordinator m_coordinator;
    LoopbackHttpServer m_server;
};
