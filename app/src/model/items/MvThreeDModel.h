#pragma once

#include <QList>
#include <QQuaternion>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// A 3D model item: the model file `url` (stored in the data folder under `fileName`, cleared
// by a URL with another suffix, MvMediaSuffix), its companion files `assets` (the view loads
// the model only when they contain `url`), and the orientation `rotations` the view turns its
// camera to.
//
// `url`, `fileName` and `rotations` are recorded and bump the revision; `rotations` compares
// its four components exactly, so the smallest turn is a change. `sourceUrl` is never recorded
// but bumps the revision; `assets` is never recorded and does not bump it.
class MvThreeDModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLThreeDModel)

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl sourceUrl READ sourceUrl WRITE setSourceUrl NOTIFY sourceUrlChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QList<QUrl> assets READ assets WRITE setAssets NOTIFY assetsChanged)
    Q_PROPERTY(QQuaternion rotations READ rotations WRITE setRotations NOTIFY rotationsChanged)

public:
    explicit MvThreeDModel(QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    QUrl sourceUrl() const { return m_sourceUrl; }
    void setSourceUrl(const QUrl &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    QList<QUrl> assets() const { return m_assets; }
    void setAssets(const QList<QUrl> &assets);
    QQuaternion rotations() const { return m_rotations; }
    void setRotations(const QQuaternion &rotations);

    // Copies the item base, then assets, fileName, url, sourceUrl and rotations; false for a
    // target that is no 3D item.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void urlChanged();
    void sourceUrlChanged();
    void fileNameChanged();
    void assetsChanged();
    void rotationsChanged();

private:
    void applyUrl(const QUrl &url);
    void applyRotations(const QQuaternion &rotations);

    QUrl m_url;
    QUrl m_sourceUrl;
    QString m_fileName;
    QList<QUrl> m_assets;
    QQuaternion m_rotations;
};
