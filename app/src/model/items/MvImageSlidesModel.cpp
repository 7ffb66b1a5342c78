/*
 * Keeps a document's slide pages as a list of maps and the index of the page on show. The property
 * setters go through MvUndoable::assign, while setImageFiles writes the list directly and signals
 * once at the end, so filling it from a document leaves no undo step. applyToModel copies through
 * the target's own setters, so the copy follows the target's recording rules.
 */
#include "MvImageSlidesModel.h"

#include <QVariantMap>
#include <QtDebug>

#include "MvSafePath.h"
#include "MvUndoable.h"

MvImageSlidesModel::MvImageSlidesModel(QObject *parent) : MvImageModel(parent)
{
    setIsRotatable(false);
}

void MvImageSlidesModel::setTitle(const QString &title)
{
    MvUndoable::assign(this, QStringLiteral("title"), &MvImageSlidesModel::m_title, title,
                       &MvImageSlidesModel::titleChanged, MvUndoable::Bump);
}

void MvImageSlidesModel::setGoogleFileId(const QString &id)
{
    MvUndoable::assign(this, QStringLiteral("googleFileId"), &MvImageSlidesModel::m_googleFileId,
                       id, &MvImageSlidesModel::googleFileIdChanged, MvUndoable::Bump);
}

void MvImageSlidesModel::setSourceMimeType(const QString &type)
{
    MvUndoable::assign(this, QStringLiteral("sourceMimeType"),
                       &MvImageSlidesModel::m_sourceMimeType, type,
                       &MvImageSlidesModel::sourceMimeTypeChanged, MvUndoable::Bump);
}

void MvImageSlidesModel::setImages(const QVariantList &images)
{
    // QVariantList equality: same length, elements equal as variants.
    MvUndoable::assign(this, QStringLiteral("images"), &MvImageSlidesModel::m_images, images,
                       &MvImageSlidesModel::imagesChanged, MvUndoable::Bump);
}

void MvImageSlidesModel::setCurrentIndex(int index)
{
    // The index is stored as given, without comparing it to the length of images, so list and
    // index can be set in either order.
    MvUndoable::assign(this, QStringLiteral("currentIndex"), &MvImageSlidesModel::m_currentIndex,
                       index, &MvImageSlidesModel::currentIndexChanged, MvUndoable::Bump);
}

void MvImageSlidesModel::setImageFiles(const QUrl &baseUrl, const QStringList &names)
{
    m_images.clear();
    for (const QString &name : names) {
        const QUrl relative(name, QUrl::TolerantMode);
        if (!relative.isRelative())
            continue;
        // The slide files live in the data folder; a document naming one outside it must not
        // make us read (or later store) a foreign file. Checked on the decoded path, so an
        // escaped "%2e%2e" counts as "..".
        QString error;
        if (MvSafePath::cleanName(relative.path(QUrl::FullyDecoded), &error).isEmpty()) {
            qWarning().noquote() << "[FAIL] slide image skipped:" << name << error;
            continue;
        }
        QVariantMap entry;
        entry.insert(QStringLiteral("url"), baseUrl.resolved(relative).toString(QUrl::FullyEncoded));
        entry.insert(QStringLiteral("fileName"), relative.toString());
        m_images.append(entry);
    }
    Q_EMIT imagesChanged();
}

bool MvImageSlidesModel::applyToModel(MvItemModel *model)
{
    // Calls the item base and skips MvImageModel, so the target's inherited image properties stay
    // untouched.
    if (!MvItemModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvImageSlidesModel *>(model);
    if (!target)
        return false;
    target->setTitle(m_title);
    target->setGoogleFileId(m_googleFileId);
    target->setSourceMimeType(m_sourceMimeType);
    target->setImages(m_images);
    target->setCurrentIndex(m_currentIndex);
    return true;
}
