/*
 * Holds the state of a video item and drops a stored file name that no longer fits its URL. Plain
 * properties go straight through MvUndoable::assign, while a URL change runs through applyUrl(),
 * which may clear the name. Copying to another item calls the target's setters, so it follows the
 * same paths.
 */
#include "MvVideoModel.h"

#include "MvMediaSuffix.h"
#include "MvUndoable.h"

MvVideoModel::MvVideoModel(QObject *parent) : MvItemModel(parent)
{
    setIsFixedAspectRatio(true);
    setIsRotatable(false);
}

void MvVideoModel::setUrl(const QUrl &url)
{
    MvUndoable::set(this, QStringLiteral("url"), m_url, url,
                    [this](const QUrl &u) { applyUrl(u); });
}

void MvVideoModel::applyUrl(const QUrl &url)
{
    m_url = url;
    Q_EMIT urlChanged();
    bumpRevision();
    // Clearing goes through the setter, so it is recorded and signalled as a change of fileName
    // itself.
    if (!MvMediaSuffix::keepsFileName(url, m_fileName))
        setFileName(QString());
}

void MvVideoModel::setFileName(const QString &fileName)
{
    MvUndoable::assign(this, QStringLiteral("fileName"), &MvVideoModel::m_fileName, fileName,
                       &MvVideoModel::fileNameChanged, MvUndoable::Bump);
}

void MvVideoModel::setTitle(const QString &title)
{
    MvUndoable::assign(this, QStringLiteral("title"), &MvVideoModel::m_title, title,
                       &MvVideoModel::titleChanged, MvUndoable::Bump);
}

void MvVideoModel::setFillMode(FillMode mode)
{
    MvUndoable::assign(this, QStringLiteral("fillMode"), &MvVideoModel::m_fillMode, mode,
                       &MvVideoModel::fillModeChanged, MvUndoable::Bump);
}

bool MvVideoModel::applyToModel(MvItemModel *model)
{
    if (!MvItemModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvVideoModel *>(model);
    if (!target)
        return false;
    // The name goes first, so that setUrl() checks the new URL against this name and not the
    // target's old one.
    target->setFileName(m_fileName);
    target->setUrl(m_url);
    target->setFillMode(m_fillMode);
    // Audio and video-link copies carry their title; a video copy that dropped it would lose
    // the title when the copy is saved.
    target->setTitle(m_title);
    return true;
}
