#pragma once

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// A video clip played inside the item. The file is `url`, stored in the data folder under
// `fileName`, which a URL with another suffix clears (MvMediaSuffix). Every property is
// recorded under its own name and bumps the revision.
class MvVideoModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLVideoModel)

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)

public:
    // The values of Qt's video output fill modes, used by the view as they are.
    enum FillMode { FillAll = 0, FillFit = 1, FillCrop = 2 };
    Q_ENUM(FillMode)

    explicit MvVideoModel(QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);

    // Copies the item base, then fileName, url, fillMode and title; false for a target that is
    // no video item.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void urlChanged();
    void fileNameChanged();
    void titleChanged();
    void fillModeChanged();

private:
    void applyUrl(const QUrl &url);

    QUrl m_url;
    QString m_fileName;
    QString m_title;
    FillMode m_fillMode = FillAll;
};
