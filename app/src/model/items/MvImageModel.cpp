/*
 * Holds an image item's writable state. Most setters go through MvUndoable's recorded forms, but
 * the source URL is compared and assigned without any undo step. A change of the main URL runs
 * applyUrl on the direct path and in undo and redo, and this may clear the stored file name.
 */
#include "MvImageModel.h"

#include "MvMediaSuffix.h"
#include "MvUndoable.h"

MvImageModel::MvImageModel(QObject *parent) : MvItemModel(parent)
{
    setIsFixedAspectRatio(true);
}

void MvImageModel::setUrl(const QUrl &url)
{
    MvUndoable::set(this, QStringLiteral("url"), m_url, url,
                    [this](const QUrl &u) { applyUrl(u); });
}

void MvImageModel::applyUrl(const QUrl &url)
{
    // Stored before the signal, so that listeners reading url() get the new value.
    m_url = url;
    Q_EMIT urlChanged();
    bumpRevision();
    // The clearing is a change of its own, with a second revision bump; an empty name stays as it
    // is without a signal.
    if (!MvMediaSuffix::keepsFileName(url, m_fileName))
        setFileName(QString());
}

void MvImageModel::setSourceUrl(const QUrl &url)
{
    // The unrecorded form does not bump the revision, so it is done here, and only when the value
    // really changed.
    if (MvUndoable::assignUnrecorded(this, &MvImageModel::m_sourceUrl, url,
                                     &MvImageModel::sourceUrlChanged))
        bumpRevision();
}

void MvImageModel::setFileName(const QString &fileName)
{
    MvUndoable::assign(this, QStringLiteral("fileName"), &MvImageModel::m_fileName, fileName,
                       &MvImageModel::fileNameChanged, MvUndoable::Bump);
}

void MvImageModel::setPostureMode(PostureMode mode)
{
    MvUndoable::assign(this, QStringLiteral("postureMode"), &MvImageModel::m_postureMode, mode,
                       &MvImageModel::postureModeChanged, MvUndoable::Bump);
}

void MvImageModel::setFlipMode(FlipMode mode)
{
    MvUndoable::assign(this, QStringLiteral("flipMode"), &MvImageModel::m_flipMode, mode,
                       &MvImageModel::flipModeChanged, MvUndoable::Bump);
}

void MvImageModel::setSourceClipRect(const QRectF &rect)
{
    MvUndoable::assign(this, QStringLiteral("sourceClipRect"), &MvImageModel::m_sourceClipRect,
                       rect, &MvImageModel::sourceClipRectChanged, MvUndoable::Bump);
}

bool MvImageModel::applyToModel(MvItemModel *model)
{
    if (!MvItemModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvImageModel *>(model);
    if (!target)
        return false;
    // Set before the URL, so that applyUrl judges the copied name; in the reverse order it would
    // test the target's former name.
    target->setFileName(m_fileName);
    target->setUrl(m_url);
    target->setSourceUrl(m_sourceUrl);
    target->setPostureMode(m_postureMode);
    target->setFlipMode(m_flipMode);
    target->setSourceClipRect(m_sourceClipRect);
    return true;
}
