#pragma once

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// An online video: the link is the item's `linkUrl`; the item keeps what identifies and
// previews the video. `thumbnailUrl` is a downloaded picture with no stored file name. Every
// property is recorded under its own name and bumps the revision.
class MvYoutubeModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLYoutubeModel)

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY videoIdChanged)
    Q_PROPERTY(QUrl thumbnailUrl READ thumbnailUrl WRITE setThumbnailUrl NOTIFY thumbnailUrlChanged)

public:
    explicit MvYoutubeModel(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // Empty until the view derives it from linkUrl.
    QString videoId() const { return m_videoId; }
    void setVideoId(const QString &id);
    QUrl thumbnailUrl() const { return m_thumbnailUrl; }
    void setThumbnailUrl(const QUrl &url);

    // Copies the item base, then title, videoId and thumbnailUrl; false for a target that is
    // no video link.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void titleChanged();
    void videoIdChanged();
    void thumbnailUrlChanged();

private:
    QString m_title;
    QString m_videoId;
    QUrl m_thumbnailUrl;
};
