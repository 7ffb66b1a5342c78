#pragma once

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// An audio clip shown as a player card of a fixed size variant. The file is `url`, stored in the
// data folder under `fileName`, which a URL with another suffix clears (MvMediaSuffix). Every
// property is recorded under its own name and bumps the revision.
class MvAudioModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLAudioModel)

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(AudioSize audioSize READ audioSize WRITE setAudioSize NOTIFY audioSizeChanged)

public:
    enum AudioSize { SizeXS = 0, SizeS = 1, SizeM = 2, SizeL = 3, SizeXL = 4 };
    Q_ENUM(AudioSize)

    explicit MvAudioModel(QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    AudioSize audioSize() const { return m_audioSize; }
    void setAudioSize(AudioSize size);

    // Copies the item base, then fileName, url, title and audioSize; false for a target that
    // is no audio item.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void urlChanged();
    void fileNameChanged();
    void titleChanged();
    void audioSizeChanged();

private:
    void applyUrl(const QUrl &url);

    QUrl m_url;
    QString m_fileName;
    QString m_title;
    AudioSize m_audioSize = SizeM;
};
