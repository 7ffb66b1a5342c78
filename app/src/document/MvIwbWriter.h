#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextFormat>
#include <QUrl>

#include <functional> // for std::function
#include <memory>     // for unique_ptr

#include "MvDocumentWriter.h"
#include "MvIwbFormat.h"

class MvItemModel;
class MvPageModel;
class MvSceneModel;
class MvShapeModel;
class MvSolidShapeModel;
class MvStrokeShapeModel;
class MvTextModel;
class QPainterPath;
class QTextBlock;
class QTextBlockFormat;
class QTextCharFormat;
class QXmlStreamWriter;
class XXmlWriter;

// Writes a scene as an IWB document: "content.xml" in a zip archive (target suffix "iwb") or in
// a folder, with the local media copied beside it under "images" and "videos".
//
// The document text is built in memory on the writer's queue: the pages with their items as SVG
// elements, then the records that IWB keeps apart from the page content (groups, item flags,
// text-span flags, external links). Attribute writers put the item properties onto the current
// element in SVG terms; the text writers turn plain and rich text into character data, spans
// and breaks. Every step is a virtual operation, so the own-format writer derives from this one
// and changes the element prefix, the records (written at once), the references and colours.
//
// Media names come from documents and are untrusted: each entry name is cleaned (no "..", no
// leading "/"), and two different files that would share an entry get distinct ones (the later
// renamed "photo_2.png"); the document always references the entry the file is stored under.
class MvIwbWriter : public MvDocumentWriter
{
    Q_OBJECT

public:
    // A pending attribute writer: writes attributes onto whatever element is current on the XML
    // writer when it runs. Captures the values it writes, never a pointer that may go away.
    using RecordWriter = std::function<void()>;

    explicit MvIwbWriter(QObject *parent = nullptr);
    ~MvIwbWriter() override;

    // Every page is written in this frame, whatever the scene's viewport.
    static QRectF pageFrame() { return MvIwbFormat::PageFrame; }

    // Whether an IWB document holds items of this kind (MvModuleItem::Type); the others are
    // left out of it with a warning.
    static bool holdsType(int type);
    // The kinds of the scene's items that an IWB document leaves out, as their type keys
    // ("TypeMemo", "TypeTable" ...), each once, in type order.
    static QStringList leftOutKinds(const MvSceneModel *scene);
    // A filled outline as one polygon: each ring of the merged outline, holes turned against
    // the outer rings and joined to the first ring by lines that go and come back, so that
    // readers filling by either rule draw the outline. Empty when the path encloses nothing.
    static QPolygonF outlinePolygon(const QPainterPath &path);

protected:
    // ---- virtual operations, in slot order --------------------------------------------------
    void onStart() override;
    void onReset() override;
    // Hook right after the root element is opened, before its attributes.
    virtual void onDocumentStarted();
    // Hook after the page container is closed.
    virtual bool onPagesWritten();
    // Hook after onReset() emptied the records.
    virtual void onRecordsCleared();
    virtual bool writePage(MvPageModel *page);
    virtual bool writeItem(MvItemModel *item);
    // Appends the writer to the element record of `key`.
    virtual void addRecord(const QString &key, const RecordWriter &writer);
    // addRecord() with the item's name.
    virtual void addItemRecord(MvItemModel *item, const RecordWriter &writer);
    // Gives the current element (a text span) a fresh "id" and keeps the writer for its record.
    virtual void addSpanRecord(const RecordWriter &writer);
    virtual bool writeCommonAttributes(MvItemModel *item, bool withGeometry, bool withTransform);
    virtual bool writeStrokeAttributes(MvShapeModel *shape, bool withGeometry, bool withTransform);
    virtual bool writeStrokeShapeAttributes(MvStrokeShapeModel *shape, bool withTransform);
    virtual bool writeFillAttributes(MvSolidShapeModel *shape, bool withGeometry);
    // "points": item-local points moved by the item's position.
    virtual bool writePointsAttribute(MvItemModel *item, const QPolygonF &points);
    virtual bool writeBlockAttributes(const QTextFormat &format, bool elementLevel);
    virtual bool writeCharAttributes(const QTextFormat &format, bool elementLevel);
    virtual bool hasBackground(const QTextFormat &format);
    virtual bool writeBackgroundAttribute(const QTextFormat &format);
    virtual bool writeListAttributes(const QTextFormat &format);
    // Content of a text element; false once a stop or an error came in.
    virtual bool writePlainText(MvTextModel *item, const QTextBlockFormat &blockFormat,
                                const QTextCharFormat &charFormat, bool spans);
    virtual bool writeRichText(MvTextModel *item, const QTextBlockFormat &blockFormat,
                               const QTextCharFormat &charFormat, bool spans);
    virtual bool writeTextBlock(const QTextBlock &block, const QTextBlockFormat &blockFormat,
                                const QTextCharFormat &charFormat, bool spans);
    virtual bool writeCharacters(const QString &text);
    // The media or link reference of the current element ("xlink:href").
    virtual void writeHref(const QString &reference);
    // "#rrggbb", or "none" for transparent black.
    virtual QString colorText(const QColor &color) const;

    // ---- further virtual operations ---------------------------------------------------------
    // The whole document onto xml(): skeleton, pages, records.
    virtual void writeDocument();
    // The records after the pages: groups, element, span and link records.
    virtual void writeRecords();
    // The item writers; each casts the item to its model class and fails with an error
    // ("invalid ... model") when it is not one.
    virtual bool writePolyline(MvItemModel *item);
    virtual bool writePolygon(MvItemModel *item);
    virtual bool writeLine(MvItemModel *item);
    virtual bool writeRect(MvItemModel *item);
    virtual bool writeOval(MvItemModel *item);
    virtual bool writeText(MvItemModel *item, bool forceArea, bool spans);
    virtual bool writeVideo(MvItemModel *item);
    virtual bool writeImage(MvItemModel *item);
    // A brush stroke as a polygon of its outline, filled with the brush's colour.
    virtual bool writeCalligraphy(MvItemModel *item);
    // Whether writeItem() writes items of this kind; group records leave the others out.
    virtual bool isWrittenType(int type) const;

    // ---- services for the writers ------------------------------------------------------------
    // An image's flip mode as written ("horizontal", "vertical", "both"), empty when unflipped.
    static QString flipText(int flip);
    // The output of the running document; null outside writeDocument().
    XXmlWriter *xml() const { return m_xml.get(); }
    // Put before the name of every page-content element ("svg:" here).
    QString elementPrefix() const { return m_elementPrefix; }
    void setElementPrefix(const QString &prefix) { m_elementPrefix = prefix; }
    // The target suffix (lower case) that makes the target a zip archive.
    QString formatSuffix() const { return m_formatSuffix; }
    void setFormatSuffix(const QString &suffix) { m_formatSuffix = suffix; }
    // The entry the document text is stored as ("content.xml" here).
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }

    // Page-content elements, with the element prefix before the name.
    void writeStartElement(const QString &name);
    void writeEmptyElement(const QString &name);
    void writeEndElement();

    // The typed attribute writers: the value as the framework's XS::toString writes it.
    static void writeAttribute(QXmlStreamWriter *xml, const QString &name, const char *value);
    static void writeAttribute(QXmlStreamWriter *xml, const QString &name, int value);
    static void writeAttribute(QXmlStreamWriter *xml, const QString &name, double value);
    static void writeAttribute(QXmlStreamWriter *xml, const QString &name, const QString &value);
    static void writeAttribute(QXmlStreamWriter *xml, const QString &name, const QUrl &value);
    static void writeAttribute(QXmlStreamWriter *xml, const QString &name, bool value);

    // The value texts.
    static QString percentText(double fraction);
    static QString pointsText(const QPolygonF &points);
    static QString numberListText(const QList<qreal> &numbers, const QString &separator);
    static QString rectText(const QRectF &rect);
    // "arrow", "circle", "line"; empty for no tip or an unknown one.
    static QString lineTipText(int tip);
    // "rotate(a, cx, cy)" about the item's centre, six significant digits.
    static QString rotateText(double angle, const QRectF &rect);
    // The text without the control characters XML cannot carry (tab, line feed and carriage
    // return stay), without non-characters and without unpaired surrogates.
    static QString cleanText(const QString &text);
    // A copy of a without every property that b holds with an equal value.
    static QTextFormat formatDifference(const QTextFormat &a, const QTextFormat &b);

    // "<folder>/<name>", or the name as it stands when it already starts with "<folder>/"; an
    // empty name stands for the URL's file name.
    static QString mediaPath(const QString &folder, const QString &name, const QUrl &url);
    // The id the document knows the item by: its name, or a fresh one when the name is empty or
    // another item of this document already has it (records name items by id).
    QString itemId(MvItemModel *item);
    // Registers the local file `url` for copying and gives the entry name the document must
    // reference: mediaPath() cleaned, or a safe name when the cleaned form is refused, renamed
    // when another file already holds that entry ("photo_2.png"). The same file asked for under
    // the same path again shares its entry.
    QString addMedia(const QString &folder, const QString &name, const QUrl &url);
    // writeHref() of addMedia() for a local file, else of the URL's text.
    void writeMediaReference(const QString &folder, const QString &name, const QUrl &url);

private:
    // The area enclosed by a ring, positive when it turns clockwise on screen (y down).
    static double signedArea(const QPolygonF &ring);
    void writeMeta(const QString &name, const QString &content);
    void writeBackgroundRect(MvPageModel *page);
    void writeBackgroundImage(MvPageModel *page);
    void writeGroupRecords();
    void writeRecordElement(const QString &element, const QString &ref,
                            const QList<RecordWriter> &writers);
    QString freeMediaEntry(const QString &entry, const QString &source) const;

    std::unique_ptr<XXmlWriter> m_xml;
    QMap<QString, QList<RecordWriter>> m_elementRecords;
    QMap<QString, QList<RecordWriter>> m_spanRecords;
    QMap<QString, QUrl> m_linkRecords;
    QString m_formatSuffix;
    QString m_elementPrefix;
    QString m_documentName;
    // Media entries of this save: entry name (lower case, as file systems may fold case) to the
    // source file it holds, and (source file, asked path) to the entry given out.
    QHash<QString, QString> m_mediaSources;
    QHash<QString, QString> m_mediaEntries;
    QHash<const MvItemModel *, QString> m_itemIds;
    QSet<QString> m_usedItemIds;
};
