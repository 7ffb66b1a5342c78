#pragma once

#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional> // for function
#include <memory>     // for unique_ptr

#include "FlipchartArchive.h"
#include "FlipchartContext.h"
#include "MvDocumentReader.h"

class MvPageModel;
class QIODevice;

// Reads a ".flipchart" file into a new scene.
//
// A flipchart file is a container of named entries: a node tree (".in"), object streams
// ("*.ic", "*.io"), one nested container per page ("<node id>.fpg") and resource entries
// (descriptor object streams and data files). The reader first turns a container into a graph
// of nodes and objects with typed property values (loadArchive, loadContext), then walks the
// scene's graph and each page's graph into pages and items (readScene, readPage).
//
// Input is untrusted. Every stream is little-endian at a fixed stream version; entry spans are
// checked against the file; compressed entries expand within per-entry and per-import caps;
// embedded objects and lists nest at most MaxNesting deep; each property is read inside its
// own framed window, so a value that is not understood never shifts what follows. Resource
// files and page containers are written only into the data folder, under plain file names.
//
// Pages and items are made on the main thread; the values an item gets are worked out on the
// reader's queue first and applied where the item lives, in short hand-offs.
class MvFlipchartReader : public MvDocumentReader
{
    Q_OBJECT

public:
    static constexpr int MaxNesting = 32;

    explicit MvFlipchartReader(QObject *parent = nullptr);
    ~MvFlipchartReader() override;

    // Caps of how far compressed entries may expand (bytes once inflated).
    void setInflateLimits(qint64 perEntry, qint64 perImport);

    // ---- container and graph (on the reader's queue) -----------------------------------------

    std::unique_ptr<FlipchartArchive> loadArchive(const QString &path);
    std::unique_ptr<FlipchartContext> loadContext(FlipchartArchive *archive, const QDir &dataFolder);
    // The local path of a resource's data file, extracted into the data folder when needed;
    // empty when there is none.
    QString loadResourceData(quint32 id, quint16 kind);
    // A resource's descriptor object, or null; it lives until the page being read is done.
    FlipchartObject *loadResourceObject(quint32 id, quint16 kind);

    FlipchartNode *loadNodeTree(FlipchartContext *context, QIODevice *device);
    FlipchartObject *loadObjectStream(FlipchartContext *context, QIODevice *device);
    FlipchartObject *loadObject(QDataStream &stream, FlipchartContext *context, bool addressable);

    QVariant loadVariant(QDataStream &stream, FlipchartContext *context);
    QVariant loadCustomVarient(QDataStream &stream, FlipchartContext *context);
    template <class T>
    T loadValue(QDataStream &stream);
    QString loadString(QDataStream &stream);
    QStringList loadStringList(QDataStream &stream);
    QColor loadColor(QDataStream &stream);
    QTime loadTime(QDataStream &stream);
    QDateTime loadDateTime(QDataStream &stream);
    QPolygonF loadPolygon(QDataStream &stream);

    // ---- scene (on the reader's queue) -------------------------------------------------------

    bool readScene(const QString &path, const QDir &dataFolder);
    bool readPage(const QString &path, const QDir &pageFolder);

    // The image at `path` with every pixel of the colour's RGB made fully transparent, saved
    // beside it as "<complete base name>-t-<rrggbb>.png"; the original path when that fails
    // (with *failed set).
    static QString makeColorTransparent(const QString &path, const QColor &color, bool *failed = nullptr);

protected:
    void onStart() override;
    void onBeforeCompleted() override;
    void onReset() override;
    QString locationText() const override;

private:
    // The values of one item, worked out on the queue and applied on the main thread.
    struct ItemPlan;
    struct Common;
    struct Stroke;
    struct Transform;

    // Logs `log` with the location and records `error`.
    void fail(const QString &log, const QString &error);
    bool checkStream(const QDataStream &stream, const char *log);
    static void prepare(QDataStream &stream);
    std::unique_ptr<QIODevice> openEntry(const FlipchartArchive *archive, const QString &name);
    bool loadProperty(QDataStream &stream, FlipchartContext *context, FlipchartObject *object,
                      bool named, qint64 size);
    QPolygonF loadPolygonBody(QDataStream &stream);
    QVariant loadPolygons(QDataStream &stream);
    QVariant loadResourceMap(QDataStream &stream);
    QVariant loadObjects(QDataStream &stream, FlipchartContext *context);
    QVariant loadStringPairs(QDataStream &stream);
    QVariant loadVariantList(QDataStream &stream, FlipchartContext *context);
    QVariant loadNodeReference(QDataStream &stream, FlipchartContext *context);
    QVariant loadEmbeddedObject(QDataStream &stream, FlipchartContext *context);
    bool enterNesting();
    bool saveEntry(const FlipchartArchive *archive, const QString &entryName, const QString &path);
    QString safeDataPath(const QDir &folder, const QString &name, QString *reason) const;

    void readSceneProperties(FlipchartObject *root);
    void readPageObject(FlipchartObject *object, QList<ItemPlan> &plans,
                        QList<FlipchartObject *> &groups, MvPageModel *page);
    void createPlannedItems(MvPageModel *page, const QList<ItemPlan> &plans);
    void readAnnotation(FlipchartObject *object, QList<ItemPlan> &plans);
    void readLine(FlipchartObject *object, QList<ItemPlan> &plans);
    void readShape(FlipchartObject *object, QList<ItemPlan> &plans);
    void readImage(FlipchartObject *object, QList<ItemPlan> &plans);
    void readText(FlipchartObject *object, QList<ItemPlan> &plans);
    void readMedia(FlipchartObject *object, QList<ItemPlan> &plans);
    Common readCommonProperties(FlipchartObject *object);
    Stroke readStrokeStyle(FlipchartObject *object);
    Transform readTransform(FlipchartObject *object);
    QUrl readLink(FlipchartObject *link);
    void readGroups(MvPageModel *page, const QList<FlipchartObject *> &groups);
    // A double, point or rect property that must be finite: absent (the default) when it is not,
    // with a warning.
    double finiteDouble(const QVariant &value, double absent = 0.0);
    QPointF finitePoint(const QVariant &value, const QPointF &absent = {});
    QRectF finiteRect(const QVariant &value);

    QIODevice *m_currentDevice = nullptr;
    FlipchartContext *m_currentContext = nullptr;
    // The resource descriptors read for the page being read: a context of their own over the
    // scene's container, dropped after each page, so that a long file never holds them all.
    std::unique_ptr<FlipchartContext> m_pageResources;
    FlipchartInflateBudget m_budget;
    qint64 m_perEntryLimit = FlipchartInflateBudget().perEntry;
    qint64 m_perImportLimit = FlipchartInflateBudget().perImport;
    int m_nesting = 0;
};
