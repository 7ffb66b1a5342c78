/*
 * Holds the audio card's writable state, with every setter going through MvUndoable. A URL change
 * runs applyUrl on the direct path and in undo and redo alike, so the check of the stored file
 * name is repeated each time.
 */
#include "MvAudioModel.h"

#include "MvMediaSuffix.h"
#include "MvUndoable.h"

MvAudioModel::MvAudioModel(QObject *parent) : MvItemModel(parent)
{
    setIsResizable(false);
}

void MvAudioModel::setUrl(const QUrl &url)
{
    MvUndoable::set(this, QStringLiteral("url"), m_url, url,
                    [this](const QUrl &u) { applyUrl(u); });
}

void MvAudioModel::applyUrl(const QUrl &url)
{
    m_url = url;
    Q_EMIT urlChanged();
    bumpRevision();
    // Clearing through the setter gives the name its own signal, revision bump and, in a
    // transaction, undo step; an already empty name compares equal and nothing happens.
    if (!MvMediaSuffix::keepsFileName(url, m_fileName))
        setFileName(QString());
}

void MvAudioModel::setFileName(const QString &fileName)
{
    MvUndoable::assign(this, QStringLiteral("fileName"), &MvAudioModel::m_fileName, fileName,
                       &MvAudioModel::fileNameChanged, MvUndoable::Bump);
}

void MvAudioModel::setTitle(const QString &title)
{
    MvUndoable::assign(this, QStringLiteral("title"), &MvAudioModel::m_title, title,
                       &MvAudioModel::titleChanged, MvUndoable::Bump);
}

void MvAudioModel::setAudioSize(AudioSize size)
{
    MvUndoable::assign(this, QStringLiteral("audioSize"), &MvAudioModel::m_audioSize, size,
                       &MvAudioModel::audioSizeChanged, MvUndoable::Bump);
}

bool MvAudioModel::applyToModel(MvItemModel *model)
{
    if (!MvItemModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvAudioModel *>(model);
    if (!target)
        return false;
    // The name goes before the URL, so that applyUrl tests the copied name and not the target's
    // former one.
    target->setFileName(m_fileName);
    target->setUrl(m_url);
    target->setTitle(m_title);
    target->setAudioSize(m_audioSize);
    return true;
}
