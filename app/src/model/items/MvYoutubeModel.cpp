/*
 * Holds the title, video id and thumbnail of a video link as independent properties. Each setter
 * hands its member and signal to MvUndoable::assign and checks no value against another, so
 * applyToModel() can call them on the target in any order.
 */
#include "MvYoutubeModel.h"

#include "MvUndoable.h"

MvYoutubeModel::MvYoutubeModel(QObject *parent) : MvItemModel(parent)
{
    setIsFixedAspectRatio(true);
    setIsRotatable(false);
}

void MvYoutubeModel::setTitle(const QString &title)
{
    MvUndoable::assign(this, QStringLiteral("title"), &MvYoutubeModel::m_title, title,
                       &MvYoutubeModel::titleChanged, MvUndoable::Bump);
}

void MvYoutubeModel::setVideoId(const QString &id)
{
    MvUndoable::assign(this, QStringLiteral("videoId"), &MvYoutubeModel::m_videoId, id,
                       &MvYoutubeModel::videoIdChanged, MvUndoable::Bump);
}

void MvYoutubeModel::setThumbnailUrl(const QUrl &url)
{
    MvUndoable::assign(this, QStringLiteral("thumbnailUrl"), &MvYoutubeModel::m_thumbnailUrl, url,
                       &MvYoutubeModel::thumbnailUrlChanged, MvUndoable::Bump);
}

bool MvYoutubeModel::applyToModel(MvItemModel *model)
{
    if (!MvItemModel::applyToModel(model))
        return false;
    // The base part is already copied here, so a false from this cast leaves the target partly
    // changed.
    auto *target = qobject_cast<MvYoutubeModel *>(model);
    if (!target)
        return false;
    target->setTitle(m_title);
    target->setVideoId(m_videoId);
    target->setThumbnailUrl(m_thumbnailUrl);
    return true;
}
