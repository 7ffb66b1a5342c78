#pragma once

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// A web link card: the link is the item's `linkUrl`; the card shows the linked page's title,
// description, a thumbnail and the site's icon. Each picture is a URL paired with the name it
// is stored under in the data folder; a URL with another suffix clears its own name only
// (MvMediaSuffix). Every property is recorded under its own name and bumps the revision.
class MvBookmarkModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLBookmarkModel)

    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString thumbFileName READ thumbFileName WRITE setThumbFileName NOTIFY thumbFileNameChanged)
    Q_PROPERTY(QString favIconFileName READ favIconFileName WRITE setFavIconFileName NOTIFY favIconFileNameChanged)
    Q_PROPERTY(QUrl thumbUrl READ thumbUrl WRITE setThumbUrl NOTIFY thumbUrlChanged)
    Q_PROPERTY(QUrl favIconUrl READ favIconUrl WRITE setFavIconUrl NOTIFY favIconUrlChanged)

public:
    explicit MvBookmarkModel(QObject *parent = nullptr);

    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString thumbFileName() const { return m_thumbFileName; }
    void setThumbFileName(const QString &fileName);
    QString favIconFileName() const { return m_favIconFileName; }
    void setFavIconFileName(const QString &fileName);
    QUrl thumbUrl() const { return m_thumbUrl; }
    void setThumbUrl(const QUrl &url);
    QUrl favIconUrl() const { return m_favIconUrl; }
    void setFavIconUrl(const QUrl &url);

    // Copies the item base, then description, title, thumbUrl and favIconUrl. The file names
    // stay behind on purpose: a copy stores its pictures under their URLs' own names. False for
    // a target that is no bookmark.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void descriptionChanged();
    void titleChanged();
    void thumbFileNameChanged();
    void favIconFileNameChanged();
    void thumbUrlChanged();
    void favIconUrlChanged();

private:
    void applyThumbUrl(const QUrl &url);
    void applyFavIconUrl(const QUrl &url);

    QString m_description;
    QString m_title;
    QString m_thumbFileName;
    QString m_favIconFileName;
    QUrl m_thumbUrl;
    QUrl m_favIconUrl;
};
