#pragma once

#include <QTemporaryDir>

#include <memory>  // for unique_ptr

#include "MvIwbWriter.h"

class MvShapeModel;
class MvStrokeShapeModel;
class MvThreeDModel;
class MvVectorImageModel;

// Writes a scene as our own ".mirvale" document: "main.xml" in a zip archive (or in a folder)
// with the media under "images", "videos" and "audios".
//
// The item writers, attribute writers and text writers of the IWB writer serve here too; this
// writer lays out its own document (root "mvl", one "meta", the pages), writes the item kinds
// only this format holds, and changes what the inherited writers produce through the virtual
// operations: elements without prefix, item flags written at once on the element (no records),
// its own common attributes ("rotate" as "angle,cx,cy"), references as "src" and colours in
// the rgba form.
//
// Media entries are stored under exactly the name the document references. A vector image is
// written as "polygon3d" only when it shows one of the built-in solid figures; any other vector
// image is written as an "image" whose SVG file holds the drawing as shown, so that a user's
// drawing survives any number of save and load cycles.
class MvMvlWriter : public MvIwbWriter
{
    Q_OBJECT

public:
    explicit MvMvlWriter(QObject *parent = nullptr);
    ~MvMvlWriter() override;

    // The built-in solid figure a vector image shows ("cube", ...), or an empty text when it
    // shows a drawing of its own.
    static QString builtInFigure(const MvVectorImageModel *image);

protected:
    void onRecordsCleared() override;
    bool writePage(MvPageModel *page) override;
    bool writeItem(MvItemModel *item) override;
    void addRecord(const QString &key, const RecordWriter &writer) override;
    void addSpanRecord(const RecordWriter &writer) override;
    bool writeCommonAttributes(MvItemModel *item, bool withGeometry, bool withTransform) override;
    bool writeBlockAttributes(const QTextFormat &format, bool elementLevel) override;
    void writeHref(const QString &reference) override;
    QString colorText(const QColor &color) const override;
    void writeDocument() override;
    bool isWrittenType(int type) const override;

    // The item writers of this format.
    bool writePolyline(MvItemModel *item) override;
    virtual bool writeBrush(MvItemModel *item);
    bool writePolygon(MvItemModel *item) override;
    bool writeRect(MvItemModel *item) override;
    virtual bool writeRevealer(MvItemModel *item);
    bool writeOval(MvItemModel *item) override;
    virtual bool writeVectorImage(MvItemModel *item);
    virtual bool writeMemo(MvItemModel *item);
    virtual bool writeAudio(MvItemModel *item);
    virtual bool writeLinkCard(MvItemModel *item);
    virtual bool writeYoutube(MvItemModel *item);
    virtual bool writeSlides(MvItemModel *item);
    virtual bool writeTable(MvItemModel *item);
    virtual bool writeThreeDModel(MvItemModel *item);

    // A media reference attribute: the entry name exactly as the medium is stored.
    void writeFileAttribute(const QString &name, const QString &path);

private:
    // "stroke", "stroke-width" and "fill" of a filled shape.
    void writeShapeColors(MvSolidShapeModel *shape);
    // Line cap, line join and dash pattern, each only when it is not the reader's default.
    void writeLineStyle(MvShapeModel *shape);
    void writeTipAttributes(MvStrokeShapeModel *shape);
    // The page's "fill" value.
    QString pageFillText(const QColor &color) const;
    // The archive folder of a 3D model's files: the one it was read from, or one of its own.
    QString modelFolder(MvThreeDModel *model);
    bool writePolygon3d(MvVectorImageModel *image, const QString &figure);
    bool writeDrawing(MvVectorImageModel *image);
    // The drawing of a vector image as shown, in a file of this save's scratch folder; an empty
    // URL when there is nothing to store.
    QUrl storeDrawing(MvVectorImageModel *image);
    // The entry a slide image is stored under (registered for copying), or an empty text when
    // the slide cannot be stored.
    QString slideEntry(const QString &fileName, const QUrl &url);
    // The entry of a local medium (copied into the document), or the URL's text for any other.
    QString mediaReference(const QString &folder, const QString &name, const QUrl &url);

    // Scratch files of the running save (drawings of vector images), kept until the archive
    // has read them.
    std::unique_ptr<QTemporaryDir> m_scratch;
    int m_scratchFiles = 0;
};
