#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "MvImageModel.h"

// A document shown as a sequence of page images, one at a time: `images` holds one map per
// slide with "url" (the slide image) and "fileName" (its path relative to the data folder);
// `currentIndex` picks the slide shown. The image properties inherited from MvImageModel are
// not used. Every property is recorded under its own name and bumps the revision.
class MvImageSlidesModel : public MvImageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLImageSlidesModel)

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString googleFileId READ googleFileId WRITE setGoogleFileId NOTIFY googleFileIdChanged)
    Q_PROPERTY(QString sourceMimeType READ sourceMimeType WRITE setSourceMimeType NOTIFY sourceMimeTypeChanged)
    Q_PROPERTY(QVariantList images READ images WRITE setImages NOTIFY imagesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit MvImageSlidesModel(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString googleFileId() const { return m_googleFileId; }
    void setGoogleFileId(const QString &id);
    QString sourceMimeType() const { return m_sourceMimeType; }
    void setSourceMimeType(const QString &type);
    QVariantList images() const { return m_images; }
    void setImages(const QVariantList &images);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);

    // Rebuilds `images` from names relative to `baseUrl` (as a document lists its slides):
    // each relative name gives {"url": baseUrl resolved with it, "fileName": the name}.
    // Absolute URLs are skipped, and so are names that would leave the base folder (absolute
    // paths, "..", backslashes, drive letters), with a "[FAIL]" warning. Not recorded, no
    // revision bump; emits imagesChanged once, also for an empty list.
    Q_INVOKABLE void setImageFiles(const QUrl &baseUrl, const QStringList &names);

    // Copies the item base, then title, googleFileId, sourceMimeType, images and currentIndex;
    // false for a target that is no slides item.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void titleChanged();
    void googleFileIdChanged();
    void sourceMimeTypeChanged();
    void imagesChanged();
    void currentIndexChanged();

private:
    QString m_title;
    QString m_googleFileId;
    QString m_sourceMimeType;
    QVariantList m_images;
    int m_currentIndex = 0;
};
