#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTransform>
#include <QXmlStreamAttributes>

#include <functional> // for function
#include <memory>     // for shared_ptr

#include "MvDocumentReader.h"
#include "MvMediaIndex.h"
#include "MvModuleItem.h"

class MvAudioModel;
class MvImageModel;
class MvItemModel;
class MvLineModel;
class MvOvalModel;
class MvPageModel;
class MvPolygonModel;
class MvPolylineModel;
class MvRectModel;
class MvShapeModel;
class MvSolidShapeModel;
class MvTextModel;
class MvVideoModel;
class QTextCursor;
class QTextDocument;
class XXmlReader;

// Reads an IWB document (content.xml, alone, in a folder, or zipped as "*.iwb") into a new
// scene: page containers and pages, SVG items, the records that carry item flags, groups,
// lists and links, and the final pass that turns text documents into text items, applies the
// transforms and renumbers the stacking order.
//
// The attribute and text operations are virtual and call one another through the virtual
// table, so the own-format and notebook readers derived from this one replace single steps
// (for example readItemAttributes) and keep the chain. The element readers and createItem()
// are shared with those readers too.
//
// Input is untrusted: XML goes through QXmlStreamReader only (no DTD, no external entity, the
// expansion limit on), every loop polls shouldStop(), page count is capped at
// MvIwbFormat::MaxPages for every kind of container, and media references resolve only inside
// the document's data folder.
//
// Threads: every operation runs on the reader's queue. Pages and items are made on the main
// thread (items in batches, then handed to the reader's thread), filled here while no page
// holds them, and join their pages on the main thread once the read has succeeded.
class MvIwbReader : public MvDocumentReader
{
    Q_OBJECT
    Q_PROPERTY(QString defaultFontFamily READ defaultFontFamily WRITE setDefaultFontFamily NOTIFY defaultFontFamilyChanged)

public:
    explicit MvIwbReader(QObject *parent = nullptr);
    ~MvIwbReader() override;

    // The family of text that names none, or names one the font database does not know. By
    // default the application font's family; the loader sets the user's default font.
    QString defaultFontFamily() const;
    void setDefaultFontFamily(const QString &family);

    // The process-wide "requiredExtension" identifier sets of images and of media.
    static const QSet<QString> &imageTypeIds();
    static const QSet<QString> &mediaTypeIds();

Q_SIGNALS:
    void defaultFontFamilyChanged();

protected:
    // The share of the document text parsed so far, reported as the read's progress; the size
    // is that of the text the parser reads.
    void reportReadProgress();
    void setDocumentSize(qint64 size) { m_documentSize = size; }
    // A named run of text: the characters [start, end) of `document` (not owned).
    struct TspanRange
    {
        qint32 end = 0;
        qint32 start = 0;
        QTextDocument *document = nullptr;
    };

    // A paragraph format to merge into the paragraphs of [start, end) once the whole text is
    // read, so that later text does not take it over.
    struct PendingBlockFormat
    {
        int start = 0;
        int end = 0;
        QTextBlockFormat format;
        void run(QTextCursor &cursor) const;
    };
    using PendingBlockFormats = QList<PendingBlockFormat>;
    // Makes the lists that runs of the text just read asked for, in document order; call
    // startPendingLists() before reading the runs.
    void startPendingLists() { m_pendingLists.clear(); }
    void applyPendingLists(QTextDocument *document);

    // ---- Base operations ----
    void onStart() override;
    void onBeforeCompleted() override;
    void onReset() override;
    // "(line: %1 col: %2)" while a stream is open, "" otherwise.
    QString locationText() const override;

    // ---- Attribute and text operations, in this order ----
    // "id" as the item's name, a fresh unique name when an earlier item has it. Always true.
    virtual bool readCommonAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item);
    // Common attributes, the transform, and with withGeometry "x", "y", "width", "height".
    virtual bool readItemAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item,
                                    bool withGeometry);
    // Stroke colour, opacity, width, cap, join and dashes, then readItemAttributes.
    virtual bool readStrokeAttributes(const QXmlStreamAttributes &attributes, MvShapeModel *item,
                                      bool withGeometry);
    // Fill colour and opacity, then readStrokeAttributes.
    virtual bool readFillAttributes(const QXmlStreamAttributes &attributes,
                                    MvSolidShapeModel *item, bool withGeometry);
    // The text element's content as a text document filed in textDocuments; the stream ends
    // after the element.
    virtual bool readTextContent(const QXmlStreamAttributes &attributes, MvTextModel *item,
                                 bool normalize);
    // Where the base character format of a text document goes: onto the cursor and the first
    // block, or onto the first block only (where views that take their font from the first
    // paragraph look for it).
    enum class TextBaseFormat { CursorAndFirstBlock, FirstBlockOnly };
    // The content of the current text element as a text document filed in textDocuments under
    // the item's name; the item takes the base font, colour and alignment. The stream ends
    // after the element.
    bool readTextDocument(const QXmlStreamAttributes &attributes, MvTextModel *item,
                          bool normalize, TextBaseFormat baseFormat);
    // "points" as a polygon; skips the rest of the current element.
    virtual QPolygonF readPoints(const QXmlStreamAttributes &attributes);
    // Whether "points" of polylines and polygons are parsed by this class's own parser, on
    // worker threads while the walk goes on. A reader that overrides readPoints() or
    // parsePoints() returns false, and its points are read in order through readPoints().
    virtual bool parsesPointsInParallel() const { return true; }
    // The media or link reference ("href" in xlinkNamespace).
    virtual QString readHref(const QXmlStreamAttributes &attributes);
    virtual QColor parseColor(QStringView text);
    // A number, a percentage of base, or a whole number of pixels; anything else records the
    // error "invalid unit: %1" and gives 0.
    virtual qreal parseLength(QStringView text, qreal base);
    // The first four lengths as x, y, width, height; the null rectangle with fewer.
    virtual QRectF parseRect(QStringView text);
    virtual QPolygonF parsePoints(QStringView text);
    virtual QList<qreal> parseLengthList(QStringView text, qreal base);
    virtual QTransform parseTransform(QStringView text);
    virtual QTextCharFormat parseCharFormat(const QXmlStreamAttributes &attributes);
    virtual QTextBlockFormat parseBlockFormat(const QXmlStreamAttributes &attributes);
    virtual QTextListFormat parseListFormat(const QXmlStreamAttributes &attributes);
    virtual QString normalizeSpace(QStringView text);
    // The content of the current element into the cursor, up to the element's end.
    virtual bool readTextRuns(QTextCursor &cursor, PendingBlockFormats &pendingBlockFormats,
                              bool normalize);
    virtual bool readTextSpan(QTextCursor &cursor, PendingBlockFormats &pendingBlockFormats,
                              bool normalize);
    virtual bool readTextAnchor(QTextCursor &cursor, PendingBlockFormats &pendingBlockFormats,
                                bool normalize);

    // ---- Document walk ----
    void readDocument();
    // One page container; false ends the document walk.
    bool readSvg();
    bool readPage(MvPageModel *page);
    // One item element of `page`; false ends the walk (error or stop).
    bool readElement(MvPageModel *page);
    bool readAnchor(MvPageModel *page);
    bool readSvgGroup(MvPageModel *page);
    bool readSwitch(MvPageModel *page);

    // ---- Element readers (null item: error "can't create ... model") ----
    bool readPolyline(MvPolylineModel *item);
    bool readPolygon(MvPolygonModel *item);
    bool readLine(MvLineModel *item);
    bool readRect(MvRectModel *item);
    bool readOval(MvOvalModel *item);
    bool readText(MvTextModel *item);
    bool readImage(MvImageModel *item);
    bool readVideo(MvVideoModel *item);
    bool readAudio(MvAudioModel *item);

    // ---- Records ----
    bool readMetaRecord();
    bool readElementRecord();
    bool readGroupRecord();
    bool readLinkRecord();
    bool readTspanRecord();

    // ---- Helpers for subclasses ----
    // Makes an item of `type` for `page`, hands it to the element reader as T (null when the
    // module made something else) and files it in itemsById when the reader succeeds. Until
    // the read completes the item belongs to the reader's thread and to no page (pageOf()
    // tells which it will join); it joins the page on top of the items read before it.
    template<class T>
    bool createItem(MvPageModel *page, MvModuleItem::Type type,
                    const std::function<bool(T *)> &elementReader);
    template<class T>
    bool createItem(MvPageModel *page, MvModuleItem::Type type,
                    bool (MvIwbReader::*elementReader)(T *));
    // The page an item of this read belongs to. Items join their pages only when the read
    // has succeeded, so until then MvItemModel::page() is null.
    MvPageModel *pageOf(MvItemModel *item) const;
    // How many items of this read wait to join their pages, and those from index `from` on,
    // in document order.
    qsizetype pendingItemCount() const { return m_pendingItems.size(); }
    QList<MvItemModel *> pendingItemsFrom(qsizetype from) const;
    // Takes a waiting item back: it joins no page, and goes with the read's unused items
    // unless putBackItem() hands it to a page again.
    void holdBackItem(MvItemModel *item);
    // Puts a held-back item on top of the items of `page` read so far.
    void putBackItem(MvPageModel *page, MvItemModel *item);
    // Everything read so far joins its pages now, complete (points fitted, texts and
    // transforms applied, groups made, stacking renumbered), so that the pages may be shown
    // while the read goes on. For documents whose items refer to no item of a later page.
    void joinReadItems();
    // Makes the members one group once they have joined their page; false, and no group, when
    // one of them is a member of another group already.
    bool addPendingGroup(const QList<MvItemModel *> &members);
    // Whether the current element's "requiredExtension" is absent, empty or in `ids`.
    bool acceptsRequiredExtension(const QSet<QString> &ids) const;
    // The current element's attributes followed by the inherited ones, innermost first.
    QXmlStreamAttributes readAttributes() const;
    // A media reference of the document as a local file URL inside the data folder: the file
    // of the exact name, else one whose name differs only in letter case (documents made on
    // Windows), else the same file name in the media folders (for a bare name) or at the top
    // (for a foldered one), else the exact name's path even though no file is there. An empty URL, a
    // warning and `refused` set when the reference is absolute or climbs out of the folder.
    QUrl resolveMediaReference(const QString &reference, bool *refused = nullptr);
    // Whether the reference names a file of the document (a relative reference) rather than
    // an outside address.
    static bool isDocumentReference(const QUrl &url);

    // ---- State of one read ----
    XXmlReader *xmlReader = nullptr;
    QString formatName;
    QString iwbNamespace;
    QString svgNamespace;
    QString xlinkNamespace;
    QMap<QString, MvItemModel *> itemsById;
    QHash<MvItemModel *, QTransform> itemTransforms;
    QList<QXmlStreamAttributes> inheritedAttributes;
    QMap<QString, QTextDocument *> textDocuments;
    QMap<QString, TspanRange> tspanRanges;
    QMap<QString, QList<MvItemModel *>> linkTargets;

private:
    bool openDocument(QString *path);
    bool readPageSet(const QRectF &visibleRect);
    MvPageModel *createPage(const QRectF &visibleRect, const QString &name);
    bool readContainerItems(const QRectF &visibleRect);
    bool readMediaElement(MvPageModel *page, MvModuleItem::Type type);
    // A media item's reference: a document file keeps its name and resolves inside the data
    // folder, an outside address is used as it is.
    template<class T>
    void setMediaReference(T *item, const QString &reference);
    bool acceptsPage();
    void skipElement();
    // parseCharFormat for a run or a record: without "font-family" the family is left unset,
    // so the run keeps the family of the text around it.
    QTextCharFormat runCharFormat(const QXmlStreamAttributes &attributes);
    void removeBackgroundRect(const QString &ref, MvRectModel *rect);
    void applyWholeTextList(QTextDocument *document, const QXmlStreamAttributes &attributes);
    static void joinList(QTextCursor cursor, const QTextListFormat &listFormat);
    void applyTextDocuments();
    static bool isPlainText(const QTextDocument *document, const QTextBlockFormat &paragraph,
                            const QTextCharFormat &character);
    void applyTransforms();
    // Moves the items of pages whose view box does not start at 0, 0 by its origin.
    void moveIntoPageFrames();
    // Every page's z order becomes 0, 1, 2 ... in list order.
    void renumberItems(const QList<MvPageModel *> &pages);
    bool createItemOfType(MvPageModel *page, MvModuleItem::Type type,
                          const std::function<bool(MvItemModel *)> &elementReader);
    MvItemModel *takeItem(MvModuleItem::Type type);
    // The points of a polyline or polygon, fitted now or handed to worker threads.
    void readShapePoints(const QXmlStreamAttributes &attributes, MvItemModel *item);
    void startDeferredPoints();
    void waitForDeferredPoints();
    void finishDeferredPoints();
    void dropItemPool();
    // Ends an item made for this read that no page took.
    static void discardItem(MvItemModel *item);
    // The longest one hand-off to the main thread may take: longer while the first page is
    // still being read.
    qint64 handOffMs() const;
    void joinPendingItems();
    void createPendingGroups();

    struct DeferredPoints
    {
        MvItemModel *item = nullptr;
        QString text;
    };
    struct PointsBatch;

    struct PendingItem
    {
        MvPageModel *page = nullptr;
        MvItemModel *item = nullptr;
    };

    QString m_defaultFontFamily;
    QString m_textFontFamily; // the default family of the current read
    // What relative links of the document are relative to: the document file, or content.xml
    // of a document folder.
    QUrl m_documentUrl;
    // The data folder's files by case-folded name, for references whose case differs.
    MvMediaIndex m_mediaIndex;
    qint64 m_documentSize = 0;
    int m_depth = 0; // elements open in the recursive readers
    // Items read, in document order, waiting to join their pages.
    QList<PendingItem> m_pendingItems;
    QHash<MvItemModel *, MvPageModel *> m_itemPages;
    // The view box origin of each page whose view box does not start at 0, 0.
    QHash<MvPageModel *, QPointF> m_pageOrigins;
    // Items made ahead on the main thread, by kind, and the size of the next batch.
    QHash<MvModuleItem::Type, QList<MvItemModel *>> m_itemPool;
    QHash<MvModuleItem::Type, int> m_poolBatch;
    QList<QList<MvItemModel *>> m_pendingGroups;
    // Paragraphs [start, end) of the text being read that runs put into a list.
    struct PendingList
    {
        int start = 0;
        int end = 0;
        QTextListFormat format;
    };
    QList<PendingList> m_pendingLists;
    // Items made for this read that no page holds yet; they belong to the reader's thread.
    QSet<MvItemModel *> m_detachedItems;
    bool m_parallelPoints = false;
    QList<DeferredPoints> m_collectedPoints;
    std::shared_ptr<PointsBatch> m_runningPoints;
    QSet<MvItemModel *> m_groupedItems;
};

template<class T>
bool MvIwbReader::createItem(MvPageModel *page, MvModuleItem::Type type,
                             const std::function<bool(T *)> &elementReader)
{
    return createItemOfType(page, type, [&elementReader](MvItemModel *item) {
        return elementReader(qobject_cast<T *>(item));
    });
}

template<class T>
bool MvIwbReader::createItem(MvPageModel *page, MvModuleItem::Type type,
                             bool (MvIwbReader::*elementReader)(T *))
{
    return createItemOfType(page, type, [this, elementReader](MvItemModel *item) {
        return (this->*elementReader)(qobject_cast<T *>(item));
    });
}
