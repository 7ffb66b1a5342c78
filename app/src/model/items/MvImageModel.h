#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// A raster image on a page, and the base of vector images and image slides. The image is shown
// from `url`; the scene's data folder keeps its file under `fileName` (relative; empty means the
// URL's own file name). A new URL with another file suffix clears `fileName` (MvMediaSuffix),
// through its own setter, so the clearing is a step of the same transaction and undo brings the
// name back.
//
// Every property but `sourceUrl` is recorded in the scene's open transaction under its own
// name; `sourceUrl` (the uncropped original) is never recorded. Applying any of them bumps the
// revision. Setters need no QML engine and no particular thread (writers build temporary
// images off the main thread).
class MvImageModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLImageModel)

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QUrl sourceUrl READ sourceUrl WRITE setSourceUrl NOTIFY sourceUrlChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(PostureMode postureMode READ postureMode WRITE setPostureMode NOTIFY postureModeChanged)
    Q_PROPERTY(FlipMode flipMode READ flipMode WRITE setFlipMode NOTIFY flipModeChanged)
    Q_PROPERTY(QRectF sourceClipRect READ sourceClipRect WRITE setSourceClipRect NOTIFY sourceClipRectChanged)

public:
    // The values of Qt Quick's Image fill modes, handed to the views as they are.
    enum PostureMode {
        PostureStretchedToFill = 0,
        PostureScaledToFit = 1,
        PostureRepeated = 3,
        // The item rectangle alone places the image (drawn stretched to it).
        PostureByPosition = 6,
    };
    Q_ENUM(PostureMode)

    enum FlipMode { FlipNone = 0, FlipHorizontal = 1, FlipVertical = 2, FlipBoth = 3 };
    Q_ENUM(FlipMode)

    explicit MvImageModel(QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    QUrl sourceUrl() const { return m_sourceUrl; }
    void setSourceUrl(const QUrl &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    PostureMode postureMode() const { return m_postureMode; }
    void setPostureMode(PostureMode mode);
    FlipMode flipMode() const { return m_flipMode; }
    void setFlipMode(FlipMode mode);
    // Fractions of the source image; (0, 0, 1, 1) is the whole image.
    QRectF sourceClipRect() const { return m_sourceClipRect; }
    void setSourceClipRect(const QRectF &rect);

    // Copies the item base, then fileName, url, sourceUrl, postureMode, flipMode and
    // sourceClipRect; false for a target that is no image.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void urlChanged();
    void sourceUrlChanged();
    void fileNameChanged();
    void postureModeChanged();
    void flipModeChanged();
    void sourceClipRectChanged();

private:
    void applyUrl(const QUrl &url);

    QUrl m_url;
    QUrl m_sourceUrl;
    QString m_fileName;
    PostureMode m_postureMode = PostureByPosition;
    FlipMode m_flipMode = FlipNone;
    QRectF m_sourceClipRect{0, 0, 1, 1};
};
