/*
 * Holds the writable state of a bookmark card, with every setter going through MvUndoable. The
 * plain properties use its assign form, while the two picture URLs use apply functions that also
 * check the paired file name. Those functions run on the direct path and in undo and redo, so the
 * check is repeated whenever a URL is applied.
 */
#include "MvBookmarkModel.h"

#include "MvMediaSuffix.h"
#include "MvUndoable.h"

MvBookmarkModel::MvBookmarkModel(QObject *parent) : MvItemModel(parent)
{
    setIsRotatable(false);
    setIsFixedAspectRatio(true);
}

void MvBookmarkModel::setDescription(const QString &description)
{
    MvUndoable::assign(this, QStringLiteral("description"), &MvBookmarkModel::m_description,
                       description, &MvBookmarkModel::descriptionChanged, MvUndoable::Bump);
}

void MvBookmarkModel::setTitle(const QString &title)
{
    MvUndoable::assign(this, QStringLiteral("title"), &MvBookmarkModel::m_title, title,
                       &MvBookmarkModel::titleChanged, MvUndoable::Bump);
}

void MvBookmarkModel::setThumbFileName(const QString &fileName)
{
    MvUndoable::assign(this, QStringLiteral("thumbFileName"), &MvBookmarkModel::m_thumbFileName,
                       fileName, &MvBookmarkModel::thumbFileNameChanged, MvUndoable::Bump);
}

void MvBookmarkModel::setFavIconFileName(const QString &fileName)
{
    MvUndoable::assign(this, QStringLiteral("favIconFileName"),
                       &MvBookmarkModel::m_favIconFileName, fileName,
                       &MvBookmarkModel::favIconFileNameChanged, MvUndoable::Bump);
}

void MvBookmarkModel::setThumbUrl(const QUrl &url)
{
    MvUndoable::set(this, QStringLiteral("thumbUrl"), m_thumbUrl, url,
                    [this](const QUrl &u) { applyThumbUrl(u); });
}

void MvBookmarkModel::applyThumbUrl(const QUrl &url)
{
    m_thumbUrl = url;
    Q_EMIT thumbUrlChanged();
    bumpRevision();
    // The URL is already stored and announced here, so a listener of thumbUrlChanged can still see
    // the old file name; the clearing follows with its own signal and revision bump.
    if (!MvMediaSuffix::keepsFileName(url, m_thumbFileName))
        setThumbFileName(QString());
}

void MvBookmarkModel::setFavIconUrl(const QUrl &url)
{
    MvUndoable::set(this, QStringLiteral("favIconUrl"), m_favIconUrl, url,
                    [this](const QUrl &u) { applyFavIconUrl(u); });
}

void MvBookmarkModel::applyFavIconUrl(const QUrl &url)
{
    m_favIconUrl = url;
    Q_EMIT favIconUrlChanged();
    bumpRevision();
    // Tests only the icon's name, so a new icon never drops the thumbnail's file.
    if (!MvMediaSuffix::keepsFileName(url, m_favIconFileName))
        setFavIconFileName(QString());
}

bool MvBookmarkModel::applyToModel(MvItemModel *model)
{
    if (!MvItemModel::applyToModel(model))
        return false;
    // The shared properties are already copied at this point, so a target of another type keeps
    // them although the result is false.
    auto *target = qobject_cast<MvBookmarkModel *>(model);
    if (!target)
        return false;
    target->setDescription(m_description);
    target->setTitle(m_title);
    // Goes through the target's setter, which may clear the file name the target had for its
    // former thumbnail.
    target->setThumbUrl(m_thumbUrl);
    target->setFavIconUrl(m_favIconUrl);
    return true;
}
