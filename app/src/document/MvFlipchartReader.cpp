/*
 * Turns a flipchart file into pages and items of a scene. Both the file and the pages in it are
 * containers: loadArchive() lists the entries, loadContext() builds nodes and objects from the
 * node tree and the object streams, and the read methods map numbered properties to models. Page
 * objects first become plans, computed on the job's thread, and createPlannedItems() then fills
 * items from them; groups follow because they need those items. Loaders report damage through
 * addError(), and callers notice it by asking shouldStop(). While pages are read, m_currentContext
 * stays the scene's context, where the resource tables are.
 */
#include "MvFlipchartReader.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTransform>
#include <QtEndian>

#include "MvAudioModel.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvLineModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvSafePath.h"
#include "MvSceneModel.h"
#include "MvSolidShapeModel.h"
#include "MvTextModel.h"
#include "MvVideoModel.h"
#include "XS.h"

#include <bit>   // for bit_cast
#include <cmath> // for isfinite, trunc

namespace {

// Compared with eight bytes read as one little-endian number, so the lowest byte, 0x20, is the
// first in the file. The container and its object streams share this mark.
constexpr qint64 ContainerMagic = 0x206f6f626d614220; // " Bamboo "
constexpr qint64 NodeTreeMagic = 0x23206d6c75632023;  // "# culm #"
constexpr qint64 CopyChunk = 256 * 1024;

const QString InvalidFile = QStringLiteral("invalid flipchart file");
const QString UnsupportedFile = QStringLiteral("unsupported flipchart file");
const QString ResourceNotFound = QStringLiteral("resource not found");
const QString CantCreateItem = QStringLiteral("can't create item");

// Object kinds.
enum Kind : quint16 {
    KindScene = 1,
    KindPage = 2,
    KindInk = 3,
    KindLine = 5,
    KindShape = 7,
    KindImage = 9,
    KindText = 11,
    KindIgnored = 13,
    KindGroup = 18,
    KindLink = 26,
    KindBackground = 29,
    KindMedia = 253,
};

// Resource tables.
enum Table : quint16 {
    // These are property keys as well: loadResourceData() and loadResourceObject() use them to
    // pick a table from the scene's resource object.
    TableInk = 5,
    TableImage = 6,
    TableLine = 7,
    TableShape = 8,
    TableText = 9,
    TableMedia = 11,
};

// Sets a pointer for the life of a scope and puts the earlier value back.
template <class T>
class Scoped
{
public:
    // The slot is taken by reference and changed at once; the pointed-to value is borrowed.
    // Declare the guard after the value it points to, so that the slot is put back before the
    // value dies.
    Scoped(T *&slot, T *value)
        : m_slot(slot)
        , m_saved(slot)
    {
        slot = value;
    }
    ~Scoped() { m_slot = m_saved; }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

private:
    T *&m_slot;
    T *m_saved;
};

QString tagText(quint8 tag)
{
    return QString(QChar(tag));
}

// Gives null for an absent property or one of another type, so callers test the pointer instead of
// the variant.
FlipchartObject *objectOf(const QVariant &value)
{
    return value.value<FlipchartObject *>();
}

MvStrokeShapeModel::LineTip lineTipFromFlipchart(int code)
{
    if (code == 0)
        return MvStrokeShapeModel::LineTipNone;
    if (code == 1)
        return MvStrokeShapeModel::LineTipCircle;
    return MvStrokeShapeModel::LineTipArrow;
}

// Dash and gap lengths in turn, so the count stays even; kinds outside 2 to 5 give an empty list,
// which Stroke::apply() leaves unset.
QList<qreal> dashPatternFor(int kind)
{
    switch (kind) {
    case 2:
        return {3, 1};
    case 3:
        return {1.5, 1};
    case 4:
        return {3, 1, 1.5, 1};
    case 5:
        return {3, 1, 1.5, 1, 1.5, 1};
    default:
        return {};
    }
}

// The item kind a media type name stands for: a MIME type ("video/mp4"), a file name or a bare
// suffix; TypeNone when it is neither video, audio nor an image.
MvModuleItem::Type mediaKind(const QString &typeName)
{
    const QMimeDatabase mimes;
    QMimeType mime;
    // A name with a slash is tried as a MIME type first: video/mp4 gives a video directly. If the
    // database does not know it, the name falls through to the suffix lookup.
    if (typeName.contains(QLatin1Char('/')))
        mime = mimes.mimeTypeForName(typeName.trimmed().toLower());
    if (!mime.isValid()) {
        // A bare suffix needs a file name around it: mp4 becomes x.mp4. MatchExtension looks at
        // the name alone, so the file does not have to exist. An unknown suffix yields Qt's
        // default type, which ends as TypeNone.
        const QString name = typeName.contains(QLatin1Char('.')) ? typeName : QStringLiteral("x.") + typeName;
        mime = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    }
    const QString mimeName = mime.name();
    if (mimeName.startsWith(QLatin1String("video/")))
        return MvModuleItem::TypeVideo;
    if (mimeName.startsWith(QLatin1String("audio/")))
        return MvModuleItem::TypeAudio;
    if (mimeName.startsWith(QLatin1String("image/")))
        return MvModuleItem::TypeImage;
    return MvModuleItem::TypeNone;
}

// The line cap or join of a file when it is one the shapes know, else nothing.
bool knownCap(int value)
{
    // Casting an unlisted number to the enum would hand the shape a value it does not have, so
    // Stroke::apply() asks here first.
    return value == MvShapeModel::LineCapFlat || value == MvShapeModel::LineCapSquare
           || value == MvShapeModel::LineCapRound;
}

bool knownJoin(int value)
{
    return value == MvShapeModel::LineJoinMiter || value == MvShapeModel::LineJoinBevel
           || value == MvShapeModel::LineJoinRound;
}

MvTextModel::Alignment alignmentFor(Qt::Alignment alignment)
{
    // The mask keeps Qt's left, right, horizontal centre and justify bits (1, 2, 4 and 8) and
    // drops the vertical ones. An unmatched value falls back to left.
    switch (int(alignment) & 0x0F) {
    case MvTextModel::AlignRight:
        return MvTextModel::AlignRight;
    case MvTextModel::AlignCenter:
        return MvTextModel::AlignCenter;
    case MvTextModel::AlignJustify:
        return MvTextModel::AlignJustify;
    default:
        return MvTextModel::AlignLeft;
    }
}

} // namespace

// ---- plans of items -----------------------------------------------------------------------------

struct MvFlipchartReader::Common
{
    QPointF position;
    QSizeF size;
    double z = 0;
    bool locked = false;
    QUrl link;

    void apply(MvItemModel *item) const
    {
        // Comes first in the fills: outlines are made relative to this position, and
        // Transform::apply() later scales it.
        item->setPosition(position);
        item->setSize(size, true);
        item->setZ(z);
        item->setIsLocked(locked);
        if (!link.isEmpty())
            item->setLinkUrl(link);
    }
};

struct MvFlipchartReader::Stroke
{
    // False when the object has no style; apply() then leaves the shape at its own defaults
    // instead of painting it with the empty values below.
    bool present = false;
    QColor lineColor;
    double width = 0;
    int cap = -1;
    int join = -1;
    QList<qreal> dash;
    QColor fill;
    int penKind = 0;
    QColor fillStyleColor; // style 9: the fill, and the opacity of images and media
    QColor textColor;      // style 7
    bool textBackground = false;
    QColor textBackgroundColor;

    void apply(MvShapeModel *shape) const
    {
        if (!present)
            return;
        shape->setLineColor(lineColor);
        shape->setLineWidth(width, true);
        if (knownCap(cap))
            shape->setLineCap(MvShapeModel::LineCap(cap));
        if (knownJoin(join))
            shape->setLineJoin(MvShapeModel::LineJoin(join));
        if (!dash.isEmpty())
            shape->setDashPattern(dash);
        if (auto *solid = qobject_cast<MvSolidShapeModel *>(shape))
            solid->setFillColor(fill);
    }
};

struct MvFlipchartReader::Transform
{
    // False when the object has no transform holder, and apply() then changes nothing. The other
    // defaults are the identity: no offset, no rotation, scale 1.
    bool present = false;
    QPointF offset;
    double angle = 0;
    QPointF scale{1, 1};
    bool flipH = false;
    bool flipV = false;

    void apply(MvItemModel *item) const
    {
        if (!present)
            return;
        // Works on what the item holds now, so it must run after the position, size and geometry
        // are set. Position 10 with scale 2 and offset 5 becomes 25, and a width of 100 becomes
        // 200.
        const QPointF position = item->position();
        item->setPosition(QPointF(scale.x() * position.x() + offset.x(),
                                  scale.y() * position.y() + offset.y()));
        item->setSize(QSizeF(scale.x() * item->width(), scale.y() * item->size().height()), true);
        // The angle is added to the item's, not put in its place.
        item->setRotation(angle + item->rotation());
        auto *image = qobject_cast<MvImageModel *>(item);
        if (!image)
            return;
        if (flipH && flipV)
            image->setFlipMode(MvImageModel::FlipBoth);
        else if (flipV)
            image->setFlipMode(MvImageModel::FlipVertical);
        else if (flipH)
            image->setFlipMode(MvImageModel::FlipHorizontal);
    }
};

// One item still to be made: readers compute the values beforehand on the job's thread and capture
// them in fill(). The made item is noted in the object, which is how readGroups() finds it later.
struct MvFlipchartReader::ItemPlan
{
    MvModuleItem::Type type = MvModuleItem::TypeNone;
    FlipchartObject *object = nullptr;
    // Fills the made item on the main thread; false when it is not of the expected class.
    std::function<bool(MvItemModel *)> fill;
    QString failure; // logged when the item is not made
};

// ---- reader -------------------------------------------------------------------------------------

MvFlipchartReader::MvFlipchartReader(QObject *parent)
    : MvDocumentReader(parent)
{
    // These types travel inside QVariant property values, directly or as part of a list or map.
    qDebug() << "QMetaTypeId of FlipchartNode*:" << qRegisterMetaType<FlipchartNode *>();
    qDebug() << "QMetaTypeId of FlipchartObject*:" << qRegisterMetaType<FlipchartObject *>();
    qDebug() << "QMetaTypeId of QList<FlipchartObject*>:" << qRegisterMetaType<QList<FlipchartObject *>>();
    qDebug() << "QMetaTypeId of FlipchartResource:" << qRegisterMetaType<FlipchartResource>();
    qDebug() << "QMetaTypeId of FlipchartResourceMap:" << qRegisterMetaType<FlipchartResourceMap>();
    qDebug() << "QMetaTypeId of QList<QPolygonF>:" << qRegisterMetaType<QList<QPolygonF>>();
    qDebug() << "QMetaTypeId of QStringPair:" << qRegisterMetaType<QStringPair>();
    qDebug() << "QMetaTypeId of QList<QStringPair>:" << qRegisterMetaType<QList<QStringPair>>();
}

MvFlipchartReader::~MvFlipchartReader()
{
    // The job calls this class's overrides and uses its members, so it must be over before they
    // are destroyed.
    stopAndWait();
}

void MvFlipchartReader::setInflateLimits(qint64 perEntry, qint64 perImport)
{
    // Takes effect with the next onStart(), where the budget is built from the two limits; an
    // import under way keeps its own.
    m_perEntryLimit = perEntry;
    m_perImportLimit = perImport;
}

void MvFlipchartReader::onStart()
{
    // One budget for the whole import: the scene archive and the page archives get a pointer to it
    // in loadArchive(), so they share it.
    m_budget = FlipchartInflateBudget{m_perEntryLimit, m_perImportLimit, 0};
    m_nesting = 0;
    const QString folder = dataFolder().toLocalFile();
    XS::makePath(folder);
    const bool read = readScene(sourceUrl().toLocalFile(), QDir(folder));
    // An error already recorded or a stop needs no second message.
    if (shouldStop())
        return;
    // A file that gave no page is no document, whatever the reason: never an empty success.
    if (!read || !scene() || scene()->pageCount() == 0)
        fail(QStringLiteral("[FAIL] flipchart file gave no page"), InvalidFile);
}

void MvFlipchartReader::onBeforeCompleted()
{
    MvSceneModel *made = scene();
    if (!made)
        return;
    // One hand-off per page keeps each main-thread stall to one page's items.
    for (int at = 0;; ++at) {
        // Read after the hand-off returns, so runOnMainQueue() has to finish the block first. With
        // three pages the fourth pass finds no page and ends the loop.
        bool more = false;
        runOnMainQueue([&] {
            MvPageModel *page = made->page(at);
            more = page != nullptr;
            if (page)
                page->items()->normalizeZOrder();
        });
        if (!more)
            break;
    }
}

void MvFlipchartReader::onReset()
{
    m_currentDevice = nullptr;
    m_currentContext = nullptr;
    m_pageResources.reset();
}

QString MvFlipchartReader::locationText() const
{
    if (!m_currentDevice)
        return {};
    // Entries show their name, the bare container file the word offset: position 300 reads as
    // (offset: 0x0000012c). Inside a property the position is already the end of its body, because
    // loadProperty() moves the device on before decoding.
    const QString name = m_currentDevice->objectName();
    return QStringLiteral("(%1: 0x%2)")
        .arg(name.isEmpty() ? QStringLiteral("offset") : name)
        .arg(m_currentDevice->pos(), 8, 16, QLatin1Char('0'));
}

void MvFlipchartReader::fail(const QString &log, const QString &error)
{
    qWarning().noquote() << log << locationText();
    addError(error);
}

void MvFlipchartReader::prepare(QDataStream &stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    // The format is fixed: later stream versions read size fields differently.
    stream.setVersion(QDataStream::Qt_6_0);
}

bool MvFlipchartReader::checkStream(const QDataStream &stream, const char *log)
{
    if (stream.status() == QDataStream::Ok)
        return true;
    fail(QString::fromLatin1(log), InvalidFile);
    return false;
}

template <class T>
T MvFlipchartReader::loadValue(QDataStream &stream)
{
    // A failed read gives a zero or empty value, which a caller cannot tell from a stored one;
    // check shouldStop() before using it.
    T value{};
    stream >> value;
    if (!checkStream(stream, "[FAIL] invalid value"))
        return T{};
    return value;
}

std::unique_ptr<QIODevice> MvFlipchartReader::openEntry(const FlipchartArchive *archive, const QString &name)
{
    QString reason;
    std::unique_ptr<QIODevice> device = archive->openEntry(name, &reason);
    // A null device without a reason passes silently, and the caller reports it in its own terms,
    // such as a page or resource not found.
    if (!device && !reason.isEmpty())
        fail(QStringLiteral("[FAIL] flipchart entry not readable: %1 error: %2").arg(name, reason), InvalidFile);
    return device;
}

// ---- container ----------------------------------------------------------------------------------

std::unique_ptr<FlipchartArchive> MvFlipchartReader::loadArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("[FAIL] can't open flipchart archive: %1").arg(path),
             QStringLiteral("file is not readable"));
        return nullptr;
    }
    // Declared after the file, so the pointer is put back before the file closes, whichever return
    // is taken.
    Scoped<QIODevice> device(m_currentDevice, &file);
    QDataStream stream(&file);
    prepare(stream);
    qint64 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != ContainerMagic) {
        fail(QStringLiteral("[FAIL] invalid flipchart archive: %1").arg(path), InvalidFile);
        return nullptr;
    }
    auto archive = std::make_unique<FlipchartArchive>();
    archive->path = path;
    archive->budget = &m_budget;
    qint16 ignored = 0;
    stream >> ignored >> archive->version >> archive->comment >> archive->value1 >> archive->value2;
    if (stream.status() != QDataStream::Ok) {
        fail(QStringLiteral("[FAIL] invalid flipchart archive: %1 error: while reading header").arg(path),
             InvalidFile);
        return nullptr;
    }
    qDebug().noquote() << "flipchart archive:" << path << "version:" << archive->version
                       << "comment:" << archive->comment;

    const QString entryError = QStringLiteral("[FAIL] invalid flipchart archive: %1 error: while reading entry").arg(path);
    const qint64 fileSize = file.size();
    while (!file.atEnd()) {
        if (shouldStop())
            return nullptr;
        FlipchartEntry entry;
        qint64 size = 0;
        stream >> entry.name >> entry.extra[0] >> entry.extra[1] >> entry.extra[2] >> size
            >> entry.compressed;
        if (entry.compressed)
            stream >> size; // the first size of a compressed entry is not used
        entry.offset = file.pos();
        entry.size = size;
        // A span that is negative or runs past the end would move the read backwards or
        // beyond the file: the record is damaged.
        if (stream.status() != QDataStream::Ok || size < 0 || size > fileSize - entry.offset) {
            // In a file of 1000 bytes with data starting at 900, a size of 100 passes and 101 ends
            // here; subtracting avoids the overflow that offset plus size could give.
            fail(entryError, InvalidFile);
            return nullptr;
        }
        // Small compressed entries are kept in memory; the others are skipped over and remembered
        // by offset and size. The bounds check above makes sure that read() is not asked for more
        // than the file has.
        if (entry.compressed && size <= FlipchartArchive::MaxHeldEntry) {
            entry.data = file.read(size);
            if (entry.data.size() != size) {
                fail(entryError, InvalidFile);
                return nullptr;
            }
        } else if (!file.seek(entry.offset + size)) {
            fail(entryError, InvalidFile);
            return nullptr;
        }
        // If several entries end in .in, the last one counts as the node tree.
        if (entry.name.endsWith(QLatin1String(".in")))
            archive->nodeTreeEntry = entry.name;
        archive->entryMap.insert(entry.name, entry);
    }
    return archive;
}

std::unique_ptr<FlipchartContext> MvFlipchartReader::loadContext(FlipchartArchive *archive,
                                                                 const QDir &dataFolder)
{
    if (!archive)
        return nullptr;
    // Holds the archive as a raw pointer, so the archive has to outlive the context; callers keep
    // it in a variable declared earlier, which is destroyed later.
    auto context = std::make_unique<FlipchartContext>(archive, dataFolder);
    const QString treeName = archive->nodeTreeEntry;
    if (treeName.isEmpty() || !archive->entry(treeName)) {
        fail(QStringLiteral("[FAIL] flipchart node tree not found"), InvalidFile);
        return nullptr;
    }
    std::unique_ptr<QIODevice> tree = openEntry(archive, treeName);
    if (!tree) {
        fail(QStringLiteral("[FAIL] can't open flipchart node tree file: %1").arg(treeName), InvalidFile);
        return nullptr;
    }
    // The tree comes first and ties nodes to objects by id; the streams then give those objects
    // their properties, since loadObject() asks the context for the same ids.
    if (!loadNodeTree(context.get(), tree.get()))
        return nullptr;
    // The order is by pattern, the .ic streams before the .io ones. One stream that cannot be
    // read, or has no object, fails the whole context.
    const QStringList streams = archive->entries(QStringLiteral("*.ic")) + archive->entries(QStringLiteral("*.io"));
    for (const QString &name : streams) {
        std::unique_ptr<QIODevice> device = openEntry(archive, name);
        if (!loadObjectStream(context.get(), device.get()))
            return nullptr;
    }
    return context;
}

// ---- node tree ----------------------------------------------------------------------------------

FlipchartNode *MvFlipchartReader::loadNodeTree(FlipchartContext *context, QIODevice *device)
{
    Scoped<QIODevice> current(m_currentDevice, device);
    QDataStream stream(device);
    prepare(stream);
    qint64 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != NodeTreeMagic) {
        fail(QStringLiteral("[FAIL] invalid flipchart node tree file: %1").arg(device->objectName()), InvalidFile);
        return nullptr;
    }
    qint16 version = 0;
    qint16 ignored = 0;
    stream >> version >> ignored;
    if (stream.status() != QDataStream::Ok || version != 1) {
        if (version != 0)
            qWarning().noquote() << "[FAIL] unsupported flipchart node tree file:" << device->objectName()
                                 << "version:" << version << locationText();
        addError(InvalidFile);
        return nullptr;
    }

    // The stack of nodes not closed yet: N pushes, n pops, and a new node becomes a child of the
    // last one. The tags N1 N2 n N3 n n make nodes 2 and 3 children of node 1.
    QList<FlipchartNode *> open;
    while (!device->atEnd()) {
        if (shouldStop())
            break;
        const quint8 tag = loadValue<quint8>(stream);
        if (shouldStop())
            break;
        if (tag != 'N' && open.isEmpty()) {
            fail(QStringLiteral("[FAIL] flipchart node tag is not opened yet"), InvalidFile);
            return nullptr;
        }
        switch (tag) {
        case 'N': {
            const quint32 nodeId = loadValue<quint32>(stream);
            const quint16 objectType = loadValue<quint16>(stream);
            const quint32 objectId = loadValue<quint32>(stream);
            if (shouldStop())
                break;
            FlipchartNode *node = context->node(nodeId);
            if (!node) {
                fail(QStringLiteral("[FAIL] flipchart node without id"), InvalidFile);
                return nullptr;
            }
            node->object = context->object(objectId, objectType);
            // A node met with nothing open becomes the root; if there are several, the last one
            // stays.
            if (open.isEmpty())
                context->root = node;
            else
                open.last()->children.append(node);
            open.append(node);
            break;
        }
        case 'n':
            open.removeLast();
            break;
        case 'S': {
            // References point at nodes by id without making them children; readGroups() uses them
            // as a group's members.
            const quint32 nodeId = loadValue<quint32>(stream);
            if (FlipchartNode *node = shouldStop() ? nullptr : context->node(nodeId))
                open.last()->references.append(node);
            break;
        }
        case 'C': {
            // The target id must be read even though the connection is not used, or the next tag
            // would be taken from its bytes.
            const quint32 target = loadValue<quint32>(stream);
            if (!shouldStop())
                qInfo().noquote() << "[SKIP] skip flipchart connection from node:" << open.last()->id
                                  << "to node:" << target;
            break;
        }
        case 'c':
        case 's':
            break;
        default:
            qWarning().noquote() << "[FAIL] unknown tag inside flipchart node tree file:"
                                 << device->objectName() << "tag:" << tagText(tag) << locationText();
            // The length of an unknown tag's data is not known, so reading cannot go on; the error
            // ends the loop.
            addError(UnsupportedFile);
            break;
        }
    }
    if (!open.isEmpty())
        fail(QStringLiteral("[FAIL] flipchart node tree is not valid, tags are not properly matched"),
             UnsupportedFile);
    return shouldStop() ? nullptr : context->root;
}

// ---- object streams -----------------------------------------------------------------------------

FlipchartObject *MvFlipchartReader::loadObjectStream(FlipchartContext *context, QIODevice *device)
{
    if (!device) {
        fail(QStringLiteral("[FAIL] flipchart object stream not found"), InvalidFile);
        return nullptr;
    }
    Scoped<QIODevice> current(m_currentDevice, device);
    QDataStream stream(device);
    prepare(stream);
    qint64 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != ContainerMagic) {
        fail(QStringLiteral("[FAIL] invalid flipchart object stream file: %1").arg(device->objectName()),
             InvalidFile);
        return nullptr;
    }
    qint16 version = 0;
    qint16 ignored = 0;
    stream >> version >> ignored;
    if (stream.status() != QDataStream::Ok || version != 1) {
        if (version != 0)
            qWarning().noquote() << "[FAIL] unsupported flipchart object stream file:"
                                 << device->objectName() << "version:" << version << locationText();
        addError(InvalidFile);
        return nullptr;
    }
    // The first object is the result that loadResourceObject() wants; the last shows whether the
    // reading broke off, since loadObject() returns null on failure.
    FlipchartObject *first = nullptr;
    FlipchartObject *last = nullptr;
    while (!device->atEnd() && !shouldStop()) {
        last = loadObject(stream, context, true);
        if (!last)
            break;
        if (!first)
            first = last;
    }
    // A stream with a header but no object ends here as well.
    if (!last || shouldStop())
        return nullptr;
    return first;
}

// Reads one object from its O tag to its o tag. With addressable set the object is looked up by
// id, so a stream fills the one that nodes and connections refer to; embedded objects are made
// with newObject() instead. Running out of data, or a stop, before the o tag leads to the error at
// the end.
FlipchartObject *MvFlipchartReader::loadObject(QDataStream &stream, FlipchartContext *context,
                                               bool addressable)
{
    QIODevice *device = stream.device();
    FlipchartObject *object = nullptr;
    // The M record lists the sizes in the order in which the P and U records follow; next walks
    // along it.
    QList<quint32> sizes;
    qsizetype next = 0; // the next property's index into the size list
    while (!shouldStop() && !device->atEnd()) {
        const quint8 tag = loadValue<quint8>(stream);
        if (shouldStop())
            break;
        if (!object && tag != 'O') {
            fail(QStringLiteral("[FAIL] flipchart object tag is not opened yet"), InvalidFile);
            return nullptr;
        }
        switch (tag) {
        case 'O': {
            if (object) {
                fail(QStringLiteral("[FAIL] flipchart object tag is not properly closed"), InvalidFile);
                return nullptr;
            }
            const quint16 type = loadValue<quint16>(stream);
            const quint32 id = loadValue<quint32>(stream);
            if (shouldStop())
                break;
            object = addressable ? context->object(id, type) : context->newObject(id, type);
            break;
        }
        case 'M': {
            const quint32 count = loadValue<quint32>(stream);
            sizes.clear();
            // Grown as read: the count is the file's claim.
            for (quint32 i = 0; i < count && !shouldStop(); ++i)
                sizes.append(loadValue<quint32>(stream));
            break;
        }
        case 'P':
        case 'U': {
            if (next >= sizes.size()) {
                fail(QStringLiteral("[FAIL] flipchart object proprty size is unknown, index: %1").arg(next),
                     InvalidFile);
                return nullptr;
            }
            const quint32 size = sizes.at(next++);
            // loadProperty() subtracts 2 from the size, so a smaller one would give a negative
            // body length.
            if (size < 2) {
                fail(QStringLiteral("[FAIL] flipchart object proprty size is invalid, index: %1 limit: %2")
                         .arg(next)
                         .arg(size),
                     InvalidFile);
                return nullptr;
            }
            if (!loadProperty(stream, context, object, tag == 'U', size))
                return nullptr;
            break;
        }
        case 'C': {
            const quint16 sourceType = loadValue<quint16>(stream);
            const quint16 sinkType = loadValue<quint16>(stream);
            const quint16 connectionType = loadValue<quint16>(stream);
            const quint16 partnerType = loadValue<quint16>(stream);
            quint32 objectId = 0;
            quint16 objectType = 0;
            // The partner's id and type are stored when partnerType is 0, and they are read before
            // the kind of connection is judged, so that the stream stands at the next tag either
            // way.
            if (partnerType == 0) {
                objectId = loadValue<quint32>(stream);
                objectType = loadValue<quint16>(stream);
            }
            if (shouldStop())
                break;
            // This one combination means that the partner is a child of the object;
            // readCommonProperties() finds links this way. Others are logged and passed over.
            if (sourceType == 2 && sinkType == 1 && connectionType == 0 && partnerType == 0) {
                if (FlipchartObject *child = context->object(objectId, objectType))
                    object->children.append(child);
                break;
            }
            auto log = qInfo().noquote();
            log << "[SKIP] skip flipchart connection sourceType:" << sourceType << "sinkType:" << sinkType
                << "connectionType:" << connectionType << "partnerType:" << partnerType;
            if (partnerType == 0)
                log << "objectId:" << objectId << "objectType:" << objectType;
            break;
        }
        case 'R': {
            const quint32 nodeId = loadValue<quint32>(stream);
            if (shouldStop())
                break;
            if (object->node) {
                qWarning().noquote() << "[FAIL] flipchart object already has node reference" << locationText();
                addWarning(QStringLiteral("invalid flipchart reference"));
            }
            object->node = context->node(nodeId);
            break;
        }
        case 'c':
        case 'm':
        case 'p':
        case 'r':
        case 'u':
            break;
        case 'o':
            // The sole successful way out; leaving the loop by other means ends in the error
            // below.
            return object;
        default:
            qWarning().noquote() << "[FAIL] unknown tag inside flipchart object:" << tagText(tag) << locationText();
            addError(UnsupportedFile);
            break;
        }
    }
    addError(QStringLiteral("invalid flipchart object"));
    return nullptr;
}

// Decodes one property of the object: named ones (tag U) have a string key, the rest a 16-bit
// number. A size of 10 gives a body window of 8 bytes. A number key that occurs twice keeps the
// later value.
bool MvFlipchartReader::loadProperty(QDataStream &stream, FlipchartContext *context,
                                     FlipchartObject *object, bool named, qint64 size)
{
    // The body lies in a window of its own: whatever a value leaves unread, the record goes on
    // right after the window.
    const qint64 bodySize = size - 2;
    QIODevice *device = stream.device();
    // The size is the file's claim, so it is compared with what the device still has before read()
    // would allocate for it.
    if (device->bytesAvailable() < bodySize) {
        fail(QStringLiteral("[FAIL] invalid value"), InvalidFile);
        return false;
    }
    QByteArray body;
    if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        // Nested windows share the bytes of the buffer they lie in.
        body = QByteArray::fromRawData(buffer->data().constData() + buffer->pos(), bodySize);
        buffer->seek(buffer->pos() + bodySize);
    } else {
        body = device->read(bodySize);
        if (body.size() != bodySize) {
            fail(QStringLiteral("[FAIL] invalid value"), InvalidFile);
            return false;
        }
    }
    QBuffer window;
    window.setData(body);
    window.setObjectName(device->objectName());
    window.open(QIODevice::ReadOnly);
    QDataStream inner(&window);
    // The window gets the settings of the outer stream, or its numbers would be read in Qt's
    // default big-endian order.
    inner.setByteOrder(stream.byteOrder());
    inner.setVersion(stream.version());
    if (named) {
        const QString name = loadString(inner);
        const QVariant value = loadVariant(inner, context);
        if (!shouldStop())
            object->namedProperties.insert(name, value);
    } else {
        const quint16 key = loadValue<quint16>(inner);
        const QVariant value = loadVariant(inner, context);
        if (!shouldStop())
            object->properties.insert(key, value);
    }
    return !shouldStop();
}

// ---- values -------------------------------------------------------------------------------------

bool MvFlipchartReader::enterNesting()
{
    // Lists and embedded objects can hold one another, and a level is a recursion; the limit keeps
    // a deeply nested file from using up the stack. A true result has to be paired with one
    // --m_nesting, a false one must not be.
    if (m_nesting >= MaxNesting) {
        fail(QStringLiteral("[FAIL] flipchart values nest deeper than %1").arg(MaxNesting), InvalidFile);
        return false;
    }
    ++m_nesting;
    return true;
}

// Reads a 16-bit type code and then the value in that type's layout. A failure inside shows in
// shouldStop(), not in the result, since an empty QVariant is also what an unknown code gives.
QVariant MvFlipchartReader::loadVariant(QDataStream &stream, FlipchartContext *context)
{
    const qint16 code = loadValue<qint16>(stream);
    if (shouldStop())
        return {};
    switch (code) {
    case 1:
        return loadValue<bool>(stream);
    case 2:
        return loadValue<qint32>(stream);
    case 3:
        return loadValue<quint32>(stream);
    case 6:
        return loadValue<double>(stream);
    case 9:
        return loadVariantList(stream, context);
    case 10:
        return loadString(stream);
    case 11:
        return loadStringList(stream);
    case 12:
        return loadValue<QByteArray>(stream);
    case 15:
        return loadTime(stream);
    case 16:
        return loadDateTime(stream);
    case 19:
        return loadValue<QRect>(stream);
    case 20:
        return loadValue<QRectF>(stream);
    case 21:
        return loadValue<QSize>(stream);
    case 22:
        return loadValue<QSizeF>(stream);
    case 26:
        return loadValue<QPointF>(stream);
    case 67:
    case 4099:
        return loadColor(stream);
    case 127:
        return loadCustomVarient(stream, context);
    default:
        // Not an error: the property is stored empty, and the window in loadProperty() lets the
        // record go on after the unread bytes.
        qWarning().noquote() << "[FAIL] unknown variant value type:" << code << locationText();
        return {};
    }
}

QVariant MvFlipchartReader::loadCustomVarient(QDataStream &stream, FlipchartContext *context)
{
    // Code 127 is followed by a second code with a numbering of its own.
    const quint16 code = loadValue<quint16>(stream);
    if (shouldStop())
        return {};
    switch (code) {
    case 1:
        return QVariant::fromValue(loadPolygon(stream));
    case 2:
        return loadPolygons(stream);
    case 3:
        return loadResourceMap(stream);
    case 4:
    case 6:
    case 7:
    case 8:
    case 12:
    case 14:
    case 18:
        return loadEmbeddedObject(stream, context);
    case 5:
        return loadValue<QRectF>(stream);
    case 9:
        return loadNodeReference(stream, context);
    case 10:
        return loadObjects(stream, context);
    case 15:
        return loadStringPairs(stream);
    case 11:
    case 13:
    case 16:
    case 17:
    case 19:
    case 20:
        qInfo().noquote() << "[SKIP] unsupported custom value type:" << code << locationText();
        return {};
    default:
        qInfo().noquote() << "[SKIP] unknown custom value type:" << code << locationText();
        return {};
    }
}

QString MvFlipchartReader::loadString(QDataStream &stream)
{
    // Two bytes stand ahead of the string and have to be read past.
    qint16 ignored = 0;
    QString text;
    stream >> ignored >> text;
    return checkStream(stream, "[FAIL] invalid string value") ? text : QString();
}

QStringList MvFlipchartReader::loadStringList(QDataStream &stream)
{
    // Here the two bytes stand once before the count; the strings themselves follow without them,
    // so loadString() does not fit.
    qint16 ignored = 0;
    quint32 count = 0;
    stream >> ignored >> count;
    QStringList list;
    // A count larger than the data ends at the first failed read instead of running to its full
    // length.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok && !shouldStop(); ++i) {
        QString text;
        stream >> text;
        list.append(text);
    }
    return checkStream(stream, "[FAIL] invalid string list value") ? list : QStringList();
}

QColor MvFlipchartReader::loadColor(QDataStream &stream)
{
    // Four single bytes in the order red, green, blue, alpha; QColor's own stream format is
    // different.
    quint8 red = 0, green = 0, blue = 0, alpha = 0;
    stream >> red >> green >> blue >> alpha;
    return checkStream(stream, "[FAIL] invalid color value") ? QColor(red, green, blue, alpha) : QColor();
}

QTime MvFlipchartReader::loadTime(QDataStream &stream)
{
    quint8 hour = 0, minute = 0, second = 0;
    stream >> hour >> minute >> second;
    // Numbers outside the clock's range, such as hour 25, give an invalid QTime and no error.
    return checkStream(stream, "[FAIL] invalid time value") ? QTime(hour, minute, second) : QTime();
}

QDateTime MvFlipchartReader::loadDateTime(QDataStream &stream)
{
    quint16 year = 0;
    quint8 month = 0, day = 0, hour = 0, minute = 0, second = 0;
    stream >> year >> month >> day >> hour >> minute >> second;
    if (!checkStream(stream, "[FAIL] invalid date time value"))
        return {};
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

QPolygonF MvFlipchartReader::loadPolygon(QDataStream &stream)
{
    // Points are stored as one block of bytes, 16 for each point: a count of 3 needs exactly 48
    // bytes, and a mismatch ends the import through the error below.
    const quint32 count = loadValue<quint32>(stream);
    const QByteArray bytes = loadValue<QByteArray>(stream);
    // In 64 bits: 16 × a 32-bit count can wrap in 32.
    if (shouldStop() || bytes.size() != 16 * qint64(count)) {
        qWarning().noquote() << "[FAIL] invalid polygon value, count:" << count << "data size:" << bytes.size()
                             << locationText();
        addError(QStringLiteral("invalid polygon data"));
        return {};
    }
    QPolygonF points;
    points.reserve(qsizetype(count));
    const char *data = bytes.constData();
    for (quint32 i = 0; i < count; ++i, data += 16) {
        // The doubles are decoded by hand because the block is plain bytes; qFromLittleEndian()
        // also copes with data that is not aligned.
        const double x = std::bit_cast<double>(qFromLittleEndian<quint64>(data));
        const double y = std::bit_cast<double>(qFromLittleEndian<quint64>(data + 8));
        points.append(QPointF(x, y));
    }
    return points;
}

QVariant MvFlipchartReader::loadPolygons(QDataStream &stream)
{
    const quint32 count = loadValue<quint32>(stream);
    QList<QPolygonF> polygons;
    for (quint32 i = 0; i < count && !shouldStop(); ++i)
        polygons.append(loadPolygon(stream));
    return QVariant::fromValue(polygons);
}

QVariant MvFlipchartReader::loadResourceMap(QDataStream &stream)
{
    const quint32 count = loadValue<quint32>(stream);
    FlipchartResourceMap map;
    for (quint32 i = 0; i < count && !shouldStop(); ++i) {
        // A record ties an id to the entry that describes the resource and the entry that holds
        // its data. The fields are read in statements of their own because they must follow the
        // order in the file.
        FlipchartResource resource;
        resource.id = loadValue<quint32>(stream);
        resource.objectEntry = loadString(stream);
        resource.dataEntry = loadString(stream);
        resource.extra = loadString(stream);
        resource.value = loadValue<qint32>(stream);
        if (!shouldStop())
            map.insert(resource.id, resource);
    }
    return QVariant::fromValue(map);
}

QVariant MvFlipchartReader::loadEmbeddedObject(QDataStream &stream, FlipchartContext *context)
{
    // The result can hold a null pointer when the object was damaged; objectOf() then gives null
    // as it does for an absent value.
    if (!enterNesting())
        return {};
    FlipchartObject *object = loadObject(stream, context, false);
    --m_nesting;
    return QVariant::fromValue(object);
}

QVariant MvFlipchartReader::loadObjects(QDataStream &stream, FlipchartContext *context)
{
    const quint32 count = loadValue<quint32>(stream);
    QList<FlipchartObject *> objects;
    if (!enterNesting())
        return {};
    for (quint32 i = 0; i < count && !shouldStop(); ++i)
        objects.append(loadObject(stream, context, false));
    --m_nesting;
    return QVariant::fromValue(objects);
}

QVariant MvFlipchartReader::loadStringPairs(QDataStream &stream)
{
    const quint32 count = loadValue<quint32>(stream);
    QList<QStringPair> pairs;
    for (quint32 i = 0; i < count && !shouldStop(); ++i) {
        QString first = loadString(stream);
        QString second = loadString(stream);
        pairs.append({first, second});
    }
    return QVariant::fromValue(pairs);
}

QVariant MvFlipchartReader::loadVariantList(QDataStream &stream, FlipchartContext *context)
{
    // Signed here: a negative count gives an empty list.
    const qint32 count = loadValue<qint32>(stream);
    QVariantList list;
    if (!enterNesting())
        return {};
    for (qint32 i = 0; i < count && !shouldStop(); ++i)
        list.append(loadVariant(stream, context));
    --m_nesting;
    return list;
}

QVariant MvFlipchartReader::loadNodeReference(QDataStream &stream, FlipchartContext *context)
{
    const quint32 nodeId = loadValue<quint32>(stream);
    const quint32 objectId = loadValue<quint32>(stream);
    const quint16 objectType = loadValue<quint16>(stream);
    // With an id of 0 there is no node to return, and the value stays empty.
    if (shouldStop() || nodeId == 0 || objectId == 0)
        return {};
    FlipchartNode *node = context->node(nodeId);
    // Besides returning the node this ties the object to it, as the N tag of the node tree does.
    node->object = context->object(objectId, objectType);
    return QVariant::fromValue(node);
}

// ---- resources ----------------------------------------------------------------------------------

QString MvFlipchartReader::safeDataPath(const QDir &folder, const QString &name, QString *reason) const
{
    // Only a plain file name: the file lands in the data folder itself.
    if (name.contains(QLatin1Char('/')) || MvSafePath::cleanName(name, reason) != name) {
        if (reason && reason->isEmpty())
            *reason = QStringLiteral("not a plain file name");
        return {};
    }
    const QString path = MvSafePath::resolve(folder.absolutePath(), name, reason);
    if (path.isEmpty())
        return {};
    // isSymLink() looks at the link itself, so one whose target is missing is found too; exists()
    // would follow it.
    if (QFileInfo(path).isSymLink()) {
        if (reason)
            *reason = QStringLiteral("a link is in the way");
        return {};
    }
    return path;
}

// Copies an entry to a file in chunks. On a failed read or write the function returns without
// commit(), and QSaveFile drops what it wrote, so path holds either the earlier file or the
// complete entry. An empty entry skips the loop and gives an empty file.
bool MvFlipchartReader::saveEntry(const FlipchartArchive *archive, const QString &entryName,
                                  const QString &path)
{
    std::unique_ptr<QIODevice> device = openEntry(archive, entryName);
    if (!device)
        return false;
    // Written beside and renamed into place: a link planted at the path meanwhile is replaced,
    // never followed.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!device->atEnd()) {
        chunk = device->read(CopyChunk);
        // Not at the end and yet nothing read means a damaged entry, which would otherwise loop
        // for ever.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

// Gives the path of a resource's data file, extracting it to the data folder on first use. The id
// and table are looked up in the scene's resources, also while a page is read. An id without a
// record or data entry gives an empty path and no error; an entry that cannot be extracted is an
// error.
QString MvFlipchartReader::loadResourceData(quint32 id, quint16 kind)
{
    FlipchartContext *context = m_currentContext;
    if (!context || !context->archive || !context->resources)
        return {};
    const FlipchartResourceMap table = context->resources->properties.value(kind).value<FlipchartResourceMap>();
    const auto record = table.constFind(id);
    if (record == table.cend() || record->dataEntry.isEmpty())
        return {};
    const QString name = record->dataEntry;
    QString reason;
    const QString path = safeDataPath(context->dataFolder, name, &reason);
    // Items that share a resource share the file: once extracted, it is not written again.
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    if (path.isEmpty() || !saveEntry(context->archive, name, path)) {
        qWarning().noquote() << "[FAIL] resource data not found, id:" << id << "type:" << kind << "name:" << name
                             << reason << locationText();
        addError(ResourceNotFound);
        return {};
    }
    return path;
}

// Gives the object that describes a resource, from three places in turn: the scene's own objects,
// those already loaded for this page, and last the entry named in the record. An object from the
// latter two lives until readScene() resets m_pageResources after the page, so fills must not keep
// the pointer.
FlipchartObject *MvFlipchartReader::loadResourceObject(quint32 id, quint16 kind)
{
    FlipchartContext *context = m_currentContext;
    if (!context || !context->resources)
        return nullptr;
    const FlipchartResourceMap table = context->resources->properties.value(kind).value<FlipchartResourceMap>();
    const auto record = table.constFind(id);
    if (record == table.cend())
        return nullptr;
    if (FlipchartObject *known = context->objects().value(record->id))
        return known;
    if (!m_pageResources)
        m_pageResources = std::make_unique<FlipchartContext>(context->archive, context->dataFolder);
    if (FlipchartObject *known = m_pageResources->objects().value(record->id))
        return known;
    std::unique_ptr<QIODevice> device = context->archive ? openEntry(context->archive, record->objectEntry)
                                                         : nullptr;
    FlipchartObject *object = loadObjectStream(m_pageResources.get(), device.get());
    if (!object) {
        qWarning().noquote() << "[FAIL] resource object not found, id:" << id << "type:" << kind << locationText();
        addError(ResourceNotFound);
    }
    return object;
}

// ---- scene and pages ----------------------------------------------------------------------------

bool MvFlipchartReader::readScene(const QString &path, const QDir &dataFolder)
{
    std::unique_ptr<FlipchartArchive> archive = loadArchive(path);
    if (!archive)
        return false;
    std::unique_ptr<FlipchartContext> context = loadContext(archive.get(), dataFolder);
    if (!context)
        return false;
    FlipchartNode *root = context->root;
    if (!root || !root->object || root->object->type != KindScene) {
        fail(QStringLiteral("[FAIL] flipchart root node not found"), InvalidFile);
        return false;
    }
    // From here on the resource loaders look into the scene's context. readPage() does not replace
    // it, because the pages' resources are kept in the scene's tables.
    Scoped<FlipchartContext> current(m_currentContext, context.get());
    // Must come before the pages: it sets the resources pointer, without which the loaders return
    // nothing.
    readSceneProperties(root->object);

    // Pages are counted ahead, by the same test as in the loop below, so that progress can name a
    // total.
    int pageTotal = 0;
    for (const FlipchartNode *child : std::as_const(root->children))
        pageTotal += child->object && child->object->type == KindPage ? 1 : 0;
    int pagesDone = 0;
    for (const FlipchartNode *child : std::as_const(root->children)) {
        if (shouldStop())
            return false;
        const int kind = child->object ? child->object->type : 0;
        if (kind != KindPage) {
            qInfo().noquote() << "[SKIP] unsupported flipchart node type:" << kind;
            continue;
        }
        // Node 12 has its page in the entry 12.fpg, a container of its own. It is written to the
        // data folder because loadArchive() reads from a path, and its context gets the folder
        // 12.fpg.dir.
        const QString name = QStringLiteral("%1.fpg").arg(child->id);
        const QString pagePath = safeDataPath(dataFolder, name, nullptr);
        if (pagePath.isEmpty() || !saveEntry(archive.get(), name, pagePath)) {
            fail(QStringLiteral("[FAIL] flipchart page not found: %1").arg(name), InvalidFile);
            return false;
        }
        const bool read = readPage(pagePath, QDir(pagePath + QStringLiteral(".dir")));
        // The page's items hold what they took from its resources: the descriptors can go.
        m_pageResources.reset();
        if (!read)
            return false;
        reportProgress(++pagesDone, pageTotal);
    }
    return true;
}

void MvFlipchartReader::readSceneProperties(FlipchartObject *root)
{
    QString description;
    QSizeF viewport;
    // The flags tell a missing property from an empty one, so the scene keeps its own value when
    // the file has none.
    bool hasDescription = false;
    bool hasViewport = false;
    for (auto it = root->properties.cbegin(); it != root->properties.cend(); ++it) {
        if (it.key() == 7) {
            m_currentContext->resources = objectOf(it.value());
        } else if (it.key() == 12) {
            description = it.value().toString();
            hasDescription = true;
        } else if (it.key() == 18) {
            viewport = it.value().toSizeF();
            hasViewport = true;
        }
    }
    MvSceneModel *made = scene();
    if (!made || (!hasDescription && !hasViewport))
        return;
    runOnMainQueue([&] {
        if (hasDescription)
            made->setDescription(description);
        if (hasViewport)
            made->setViewport(viewport);
    });
}

// Reads one page: loads its container, makes the page model, turns its objects into plans, then
// into items, then groups them. The order is fixed, as readGroups() takes members from the items
// that createPlannedItems() has noted in the objects.
bool MvFlipchartReader::readPage(const QString &path, const QDir &pageFolder)
{
    std::unique_ptr<FlipchartArchive> archive = loadArchive(path);
    if (!archive)
        return false;
    std::unique_ptr<FlipchartContext> context = loadContext(archive.get(), pageFolder);
    if (!context)
        return false;
    FlipchartNode *root = context->root;
    if (!root || !root->object || root->object->type != KindPage) {
        fail(QStringLiteral("[FAIL] flipchart page node not found"), InvalidFile);
        return false;
    }
    MvPageModel *page = createPageModel(scene());
    if (!page)
        return false;
    const QMap<quint16, QVariant> &properties = root->object->properties;
    // The meaning of a key depends on the kind of object: 6 is the size here and a flag on the
    // page's objects further down.
    const bool hasSize = properties.contains(6);
    const QSizeF size = properties.value(6).toSizeF();
    const bool grid = properties.value(17).toBool();
    if (hasSize || grid) {
        runOnMainQueue([&] {
            if (hasSize)
                page->setVisibleRect(QRectF(QPointF(0, 0), size));
            if (grid)
                page->setBackgroundStyle(MvPageModel::StyleGrid);
        });
    }

    QList<ItemPlan> plans;
    QList<FlipchartObject *> groups;
    for (const FlipchartNode *child : std::as_const(root->children)) {
        if (shouldStop())
            break;
        FlipchartObject *object = child->object;
        if (!object)
            continue;
        // An object without key 6 is kept; one that has it as false is left out.
        if (object->properties.contains(6) && !object->properties.value(6).toBool())
            continue;
        readPageObject(object, plans, groups, page);
    }
    if (shouldStop())
        return false;
    createPlannedItems(page, plans);
    if (shouldStop())
        return false;
    readGroups(page, groups);
    return !shouldStop();
}

// Sends an object to the reader of its kind. Readers add plans; groups are put aside until the
// items exist, and the background is set on the page at once.
void MvFlipchartReader::readPageObject(FlipchartObject *object, QList<ItemPlan> &plans,
                                       QList<FlipchartObject *> &groups, MvPageModel *page)
{
    switch (object->type) {
    case KindInk:
        readAnnotation(object, plans);
        break;
    case KindLine:
        readLine(object, plans);
        break;
    case KindShape:
        readShape(object, plans);
        break;
    case KindImage:
        readImage(object, plans);
        break;
    case KindText:
        readText(object, plans);
        break;
    case KindMedia:
        readMedia(object, plans);
        break;
    case KindGroup:
        groups.append(object);
        break;
    case KindBackground: {
        const FlipchartObject *background = objectOf(object->properties.value(3));
        // Key 8 is a switch and key 9 the colour, as in readStrokeStyle(); with 0 the page keeps
        // its background.
        if (background && background->properties.value(8).toInt() != 0) {
            const QColor color = background->properties.value(9).value<QColor>();
            runOnMainQueue([&] { page->setBackgroundColor(color); });
        }
        break;
    }
    case KindIgnored:
        break;
    default:
        // An unknown kind costs the page one object and a warning, not the import.
        qWarning().noquote() << "[FAIL] not supported object type:" << object->type;
        addWarning(QStringLiteral("not supoorted object"));
        break;
    }
}

void MvFlipchartReader::createPlannedItems(MvPageModel *page, const QList<ItemPlan> &plans)
{
    QList<MvModuleItem::Type> types;
    types.reserve(plans.size());
    for (const ItemPlan &plan : plans)
        types.append(plan.type);
    // Failures are gathered by index in the callback and reported when it is done, back on this
    // thread.
    QList<qsizetype> failed;
    createItemModels(page, types, [&](qsizetype index, MvItemModel *item) {
        const ItemPlan &plan = plans.at(index);
        if (!item || !plan.fill(item)) {
            failed.append(index);
            return;
        }
        // One object can have several items, as a shape with more than one outline does, so this
        // appends.
        plan.object->items.append(item);
    });
    for (const qsizetype index : std::as_const(failed)) {
        qWarning().noquote() << plans.at(index).failure;
        addError(CantCreateItem);
    }
}

// ---- item properties ----------------------------------------------------------------------------

double MvFlipchartReader::finiteDouble(const QVariant &value, double absent)
{
    // An absent property takes the default quietly; NaN or infinity takes it with a warning,
    // because such a number would spread through positions and sizes.
    if (!value.isValid())
        return absent;
    const double number = value.toDouble();
    if (std::isfinite(number))
        return number;
    addWarning(QStringLiteral("invalid flipchart number"));
    return absent;
}

QPointF MvFlipchartReader::finitePoint(const QVariant &value, const QPointF &absent)
{
    if (!value.isValid())
        return absent;
    const QPointF point = value.toPointF();
    if (std::isfinite(point.x()) && std::isfinite(point.y()))
        return point;
    addWarning(QStringLiteral("invalid flipchart number"));
    return absent;
}

QRectF MvFlipchartReader::finiteRect(const QVariant &value)
{
    if (!value.isValid())
        return {};
    const QRectF rect = value.toRectF();
    if (std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height()))
        return rect;
    addWarning(QStringLiteral("invalid flipchart number"));
    return {};
}

MvFlipchartReader::Common MvFlipchartReader::readCommonProperties(FlipchartObject *object)
{
    Common common;
    const QRectF rect = finiteRect(object->properties.value(7));
    common.position = rect.topLeft();
    common.size = rect.size();
    // Key 8 weighs a billion times more than key 9: 2 and 5 give 2000000005, above 1 and 900,
    // which give 1000000900. onBeforeCompleted() has the pages normalize these large numbers at
    // the end.
    common.z = object->properties.value(8).toInt() * 1000000000.0 + finiteDouble(object->properties.value(9));
    common.locked = object->properties.value(18).toBool();
    // The first link that leads somewhere wins; links that resolve to nothing are passed over.
    for (FlipchartObject *child : std::as_const(object->children)) {
        if (!child || child->type != KindLink)
            continue;
        common.link = readLink(child);
        if (!common.link.isEmpty())
            break;
    }
    return common;
}

QUrl MvFlipchartReader::readLink(FlipchartObject *link)
{
    const int id = link->properties.value(2).toInt();
    if (id == 0)
        return {};
    const FlipchartObject *resource = loadResourceObject(quint32(id), TableMedia);
    if (!resource)
        return {};
    const QString target = resource->properties.value(3).toString();
    if (target.isEmpty())
        return {};
    // A target with :// is taken as a URL as it stands; another text is taken as a path, so
    // docs/a.pdf becomes a file URL.
    if (target.contains(QLatin1String("://")))
        return QUrl(target);
    return QUrl::fromLocalFile(target);
}

MvFlipchartReader::Stroke MvFlipchartReader::readStrokeStyle(FlipchartObject *object)
{
    Stroke stroke;
    const FlipchartObject *style = objectOf(object->properties.value(10));
    if (!style)
        return stroke;
    const QMap<quint16, QVariant> &values = style->properties;
    // Set as soon as there is a style, whatever it contains; keys it lacks read as 0 or an invalid
    // colour.
    stroke.present = true;
    stroke.penKind = values.value(2).toInt();
    stroke.lineColor = values.value(7).value<QColor>();
    stroke.width = finiteDouble(values.value(3));
    stroke.cap = values.value(5).toInt();
    stroke.join = values.value(6).toInt();
    stroke.dash = dashPatternFor(values.value(4).toInt());
    stroke.fillStyleColor = values.value(9).value<QColor>();
    // Key 8 switches the fill. The unswitched colour stays in fillStyleColor, because images and
    // media take their opacity from its alpha even when there is no fill.
    stroke.fill = values.value(8).toInt() != 0 ? stroke.fillStyleColor : QColor(Qt::transparent);
    stroke.textColor = stroke.lineColor;
    stroke.textBackground = values.value(10).toInt() != 0;
    stroke.textBackgroundColor = values.value(11).value<QColor>();
    return stroke;
}

MvFlipchartReader::Transform MvFlipchartReader::readTransform(FlipchartObject *object)
{
    Transform transform;
    const FlipchartObject *holder = objectOf(object->properties.value(2));
    if (!holder)
        return transform;
    const QMap<quint16, QVariant> &values = holder->properties;
    transform.present = true;
    transform.offset = finitePoint(values.value(2));
    transform.angle = finiteDouble(values.value(3));
    // The default scale is 1 in both directions; 0 from an empty value would shrink the item to
    // nothing.
    transform.scale = finitePoint(values.value(4), QPointF(1, 1));
    if (!values.contains(4))
        transform.scale = QPointF(1, 1);
    // A turn about the centre also moves the origin; that part is taken out of the offset. For a
    // rectangle of 100 by 50 at 0,0 turned by 90 degrees the centre is 50,25 and the origin lands
    // on 75,-25, so a stored offset of 75,-25 becomes 0,0.
    if (transform.angle != 0) {
        const QRectF rect = finiteRect(object->properties.value(7));
        const QPointF centre(rect.x() + rect.width() * transform.scale.x() * 0.5,
                             rect.y() + rect.height() * transform.scale.y() * 0.5);
        // QTransform applies the last call first: move the centre to the origin, turn, move back.
        const QTransform rotation = QTransform::fromTranslate(centre.x(), centre.y())
                                        .rotate(transform.angle)
                                        .translate(-centre.x(), -centre.y());
        transform.offset -= rotation.map(QPointF(0, 0));
    }
    transform.flipH = values.value(5).toBool();
    transform.flipV = values.value(6).toBool();
    return transform;
}

// ---- item readers -------------------------------------------------------------------------------

void MvFlipchartReader::readAnnotation(FlipchartObject *object, QList<ItemPlan> &plans)
{
    const FlipchartObject *resource = loadResourceObject(quint32(object->properties.value(39).toInt()), TableInk);
    if (!resource)
        return;
    const QPolygonF points = resource->properties.value(4).value<QPolygonF>();
    if (points.isEmpty())
        return;
    // Values are computed here and copied into the fill by [=], because the fill runs later on the
    // main thread and resource objects go after the page.
    const Common common = readCommonProperties(object);
    const Stroke stroke = readStrokeStyle(object);
    const Transform transform = readTransform(object);
    const auto startTip = lineTipFromFlipchart(object->properties.value(47).toInt());
    const auto endTip = lineTipFromFlipchart(object->properties.value(48).toInt());
    plans.append({MvModuleItem::TypePolyline, object, [=](MvItemModel *item) {
                      auto *polyline = qobject_cast<MvPolylineModel *>(item);
                      if (!polyline)
                          return false;
                      common.apply(polyline);
                      stroke.apply(polyline);
                      // Without a style penKind is just its default, so the marker flag is left
                      // alone.
                      if (stroke.present)
                          polyline->setIsMarker(stroke.penKind == 1);
                      polyline->setIsFreehand(true);
                      polyline->setStartTip(startTip);
                      polyline->setEndTip(endTip);
                      // Stored last point first.
                      QPolygonF local;
                      local.reserve(points.size());
                      // Read after common.apply() has set it and before transform.apply() changes
                      // it: a point at 130,70 and an origin at 100,50 give 30,20.
                      const QPointF origin = polyline->position();
                      for (qsizetype i = points.size() - 1; i >= 0; --i)
                          local.append(points.at(i) - origin);
                      polyline->setPolygon(local);
                      transform.apply(polyline);
                      return true;
                  },
                  QStringLiteral("[FAIL] can't create polyline model")});
}

void MvFlipchartReader::readLine(FlipchartObject *object, QList<ItemPlan> &plans)
{
    const FlipchartObject *resource = loadResourceObject(quint32(object->properties.value(38).toInt()), TableLine);
    if (!resource)
        return;
    const QPolygonF points = resource->properties.value(4).value<QPolygonF>();
    if (points.size() != 2)
        return;
    const Common common = readCommonProperties(object);
    const Stroke stroke = readStrokeStyle(object);
    const Transform transform = readTransform(object);
    const auto startTip = lineTipFromFlipchart(object->properties.value(39).toInt());
    const auto endTip = lineTipFromFlipchart(object->properties.value(40).toInt());
    plans.append({MvModuleItem::TypeLine, object, [=](MvItemModel *item) {
                      auto *line = qobject_cast<MvLineModel *>(item);
                      if (!line)
                          return false;
                      common.apply(line);
                      stroke.apply(line);
                      line->setStartTip(startTip);
                      line->setEndTip(endTip);
                      // The end points are passed as stored, not relative to the position as a
                      // polyline's are.
                      line->setStartPoint(points.first());
                      line->setEndPoint(points.last());
                      transform.apply(line);
                      return true;
                  },
                  QStringLiteral("[FAIL] can't create line model")});
}

void MvFlipchartReader::readShape(FlipchartObject *object, QList<ItemPlan> &plans)
{
    const FlipchartObject *resource = loadResourceObject(quint32(object->properties.value(38).toInt()), TableShape);
    if (!resource)
        return;
    const bool open = object->properties.value(42).toBool();
    const auto startTip = lineTipFromFlipchart(object->properties.value(61).toInt());
    const auto endTip = lineTipFromFlipchart(object->properties.value(62).toInt());
    const QVariant stored = resource->properties.value(4);
    QList<QPolygonF> outlines = stored.value<QList<QPolygonF>>();
    // The key holds a list of outlines or a single one; the single one is turned into a list of
    // one.
    if (outlines.isEmpty() && stored.metaType() == QMetaType::fromType<QPolygonF>())
        outlines.append(stored.value<QPolygonF>());
    // The outlines of one shape become separate items, tied by a group name: object 12 with three
    // outlines gives Shape12. A group that readGroups() finds for them later replaces the name.
    const QString groupName = outlines.size() >= 2 ? QStringLiteral("Shape%1").arg(object->id) : QString();
    const Common common = readCommonProperties(object);
    const Stroke stroke = readStrokeStyle(object);
    const Transform transform = readTransform(object);
    for (const QPolygonF &outline : std::as_const(outlines)) {
        if (outline.isEmpty())
            continue;
        // Two points make a line even when the shape counts as closed, since such an outline has
        // no area.
        const MvModuleItem::Type type = outline.size() == 2 ? MvModuleItem::TypeLine
                                        : open              ? MvModuleItem::TypePolyline
                                                            : MvModuleItem::TypePolygon;
        plans.append({type, object, [=](MvItemModel *item) {
                          auto *shape = qobject_cast<MvShapeModel *>(item);
                          if (!shape)
                              return false;
                          common.apply(shape);
                          stroke.apply(shape);
                          shape->setGroupName(groupName);
                          const QPointF origin = shape->position();
                          // The branches cover the three types chosen above. Polylines and
                          // polygons take points relative to the position, lines take them as
                          // stored.
                          if (auto *polyline = qobject_cast<MvPolylineModel *>(shape)) {
                              polyline->setStartTip(startTip);
                              polyline->setEndTip(endTip);
                              polyline->setPolygon(outline.translated(-origin));
                          } else if (auto *polygon = qobject_cast<MvPolygonModel *>(shape)) {
                              polygon->setPolygon(outline.translated(-origin));
                          } else if (auto *line = qobject_cast<MvLineModel *>(shape)) {
                              line->setStartTip(startTip);
                              line->setEndTip(endTip);
                              line->setStartPoint(outline.first());
                              line->setEndPoint(outline.last());
                          }
                          transform.apply(shape);
                          return true;
                      },
                      QStringLiteral("[FAIL] can't create shape model, type: %1").arg(int(type))});
    }
}

void MvFlipchartReader::readImage(FlipchartObject *object, QList<ItemPlan> &plans)
{
    QString path = loadResourceData(quint32(object->properties.value(38).toInt()), TableImage);
    if (path.isEmpty())
        return;
    const Common common = readCommonProperties(object);
    const Stroke style = readStrokeStyle(object);
    // Key 39 switches on a transparent colour, given by key 40; the item then shows a changed copy
    // of the picture and the extracted file stays as it is.
    if (object->properties.value(39).toBool()) {
        bool failed = false;
        path = makeColorTransparent(path, object->properties.value(40).value<QColor>(), &failed);
        // The original path came back in this case, so the image is still shown, just without the
        // transparency.
        if (failed)
            addWarning(QStringLiteral("image colour not made transparent"));
    }
    const Transform transform = readTransform(object);
    const QUrl url = QUrl::fromLocalFile(path);
    plans.append({MvModuleItem::TypeImage, object, [=](MvItemModel *item) {
                      auto *image = qobject_cast<MvImageModel *>(item);
                      if (!image)
                          return false;
                      common.apply(image);
                      // The alpha of the style's fill colour serves as the opacity of the whole
                      // image.
                      if (style.present)
                          image->setOpacity(style.fillStyleColor.alphaF());
                      image->setUrl(url);
                      transform.apply(image);
                      return true;
                  },
                  QStringLiteral("[FAIL] can't create image model")});
}

QString MvFlipchartReader::makeColorTransparent(const QString &path, const QColor &color, bool *failed)
{
    if (failed)
        *failed = false;
    const QFileInfo info(path);
    // The name carries the colour: photo.jpg with pure red gives photo-t-ff0000.png beside it. Two
    // colours from one picture thus get two files.
    const QString out = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                        + QStringLiteral("-t-%1.png").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    // A copy made earlier is used again, for another item with the same picture and colour.
    if (QFileInfo::exists(out))
        return out;
    QImage image(path);
    const QRgb key = color.rgb() & 0xFFFFFF;
    if (!image.isNull()) {
        // Gives 32-bit pixels with an alpha channel, which the loop below needs to read QRgb
        // values and to clear them.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is masked out of the comparison. The match is exact, so shades near the
                // colour stay.
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
            }
        }
        if (image.save(out))
            return out;
    }
    qWarning().noquote() << "[FAIL] image colour not made transparent:" << path;
    if (failed)
        *failed = true;
    return path;
}

void MvFlipchartReader::readText(FlipchartObject *object, QList<ItemPlan> &plans)
{
    const FlipchartObject *resource = loadResourceObject(quint32(object->properties.value(38).toInt()), TableText);
    if (!resource)
        return;
    const Common common = readCommonProperties(object);
    const Stroke style = readStrokeStyle(object);
    // A scale of 0 or not finite would make the font size infinite: it counts as 1.
    double scaleY = object->properties.value(3).toPointF().y();
    if (!std::isfinite(scaleY) || scaleY == 0)
        scaleY = 1;
    // Format 3 is plain text, also assumed when the key is missing; other values are read as HTML.
    const int format = resource->properties.contains(6) ? resource->properties.value(6).toInt() : 3;
    QString content = resource->properties.value(5).toString();

    bool html = format != 3;
    // Stays true as long as the document has no lists and the same format throughout; such text
    // becomes plain text with one font, colour and alignment for the item.
    bool plain = true;
    MvTextModel::Alignment alignment = MvTextModel::AlignLeft;
    QFont font;
    QColor color(Qt::black);
    if (html) {
        content.remove(QStringLiteral("font-size:0pt;"));
        QTextDocument document;
        document.setHtml(content);
        struct Change
        {
            int from;
            int length;
            QTextCharFormat format;
        };
        // Changes are collected in the loop and applied after it, because editing a document while
        // its fragments are being walked would upset the iterators.
        QList<Change> changes;
        QTextBlockFormat blockReference;
        QTextCharFormat charReference;
        bool firstBlock = true;
        bool firstFragment = true;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.textList() && block.textList()->count() > 0)
                plain = false;
            // The first block sets the measure for the others; its alignment is the one used for
            // the item.
            if (firstBlock)
                blockReference = block.blockFormat();
            else if (block.blockFormat() != blockReference)
                plain = false;
            firstBlock = false;
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                QTextCharFormat charFormat = fragment.charFormat();
                if (charFormat.hasProperty(QTextFormat::FontPointSize)) {
                    double size = charFormat.doubleProperty(QTextFormat::FontPointSize);
                    if (std::abs(size) < 1e-12)
                        size = 12;
                    charFormat.clearProperty(QTextFormat::FontPointSize);
                    // Pixel size is 20 times the point size divided by the vertical scale: 12 at
                    // scale 1 gives 240, at scale 2 gives 120.
                    const double pixels = std::trunc(20 / scaleY * size);
                    // The bounds keep a negative or tiny scale from giving a size that is not
                    // positive or too large for an int.
                    charFormat.setProperty(QTextFormat::FontPixelSize, int(qBound(1.0, pixels, 10000.0)));
                    changes.append({fragment.position(), fragment.length(), charFormat});
                }
                // Compared with the size already converted, so the first fragment's pixel size is
                // also the one in the font handed to the item.
                if (firstFragment)
                    charReference = charFormat;
                else if (charFormat != charReference)
                    plain = false;
                firstFragment = false;
            }
        }
        for (const Change &change : std::as_const(changes)) {
            QTextCursor cursor(&document);
            cursor.setPosition(change.from);
            cursor.setPosition(change.from + change.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format);
        }
        alignment = alignmentFor(blockReference.alignment());
        font = charReference.font();
        if (charReference.foreground().style() != Qt::NoBrush)
            color = charReference.foreground().color();
        // Plain text drops the markup, and the item's font and colour carry the look; rich text
        // keeps its HTML with the first fragment's font as default.
        if (plain) {
            content = document.toPlainText();
        } else {
            document.setDefaultFont(font);
            content = document.toHtml();
        }
    }
    const Transform transform = readTransform(object);
    plans.append({MvModuleItem::TypeText, object, [=](MvItemModel *item) {
                      auto *text = qobject_cast<MvTextModel *>(item);
                      if (!text)
                          return false;
                      common.apply(text);
                      // The style's alpha becomes the item's opacity and the colour itself is made
                      // opaque, so the transparency does not count twice.
                      if (style.present) {
                          text->setOpacity(style.textColor.alphaF());
                          QColor opaque = style.textColor;
                          opaque.setAlphaF(1);
                          text->setTextColor(opaque);
                          if (style.textBackground)
                              text->setBackgroundColor(style.textBackgroundColor);
                      }
                      // Comes after the style, so the colour found in the HTML, or black without
                      // one, replaces the style's colour while the opacity stays.
                      if (html) {
                          text->setAlignment(alignment);
                          text->setFont(font);
                          text->setTextColor(color);
                          text->setIsRichText(!plain);
                      }
                      text->setText(content);
                      transform.apply(text);
                      // The box's frame: centred and rotated texts sit 4 further left, right-aligned
                      // ones 8, and every box is 8 wider.
                      QPointF position = text->position();
                      // Needs the final rotation, hence after transform.apply(). A centred box at
                      // 100 with width 200 ends at 96 with width 208. The rotation test comes
                      // first, so a rotated right-aligned text moves by 4, not 8.
                      if (text->rotation() != 0 || text->alignment() == MvTextModel::AlignCenter)
                          position.rx() -= 4;
                      else if (text->alignment() == MvTextModel::AlignRight)
                          position.rx() -= 8;
                      text->setPosition(position);
                      text->setSize(QSizeF(text->width() + 8, text->size().height()), true);
                      return true;
                  },
                  QStringLiteral("[FAIL] can't create text model")});
}

void MvFlipchartReader::readMedia(FlipchartObject *object, QList<ItemPlan> &plans)
{
    const quint32 id = quint32(object->properties.value(45).toInt());
    const FlipchartObject *resource = loadResourceObject(id, TableMedia);
    if (!resource)
        return;
    const QString typeName = resource->properties.value(4).toString();
    const QString path = loadResourceData(id, TableMedia);
    if (path.isEmpty())
        return;
    const MvModuleItem::Type type = mediaKind(typeName);
    if (type == MvModuleItem::TypeNone) {
        qInfo().noquote() << "[SKIP] unsupported media type:" << typeName;
        addWarning(QStringLiteral("unsupported media type"));
        return;
    }
    const Common common = readCommonProperties(object);
    const Stroke style = readStrokeStyle(object);
    const Transform transform = readTransform(object);
    const QUrl url = QUrl::fromLocalFile(path);
    plans.append({type, object, [=](MvItemModel *item) {
                      auto *video = qobject_cast<MvVideoModel *>(item);
                      auto *audio = qobject_cast<MvAudioModel *>(item);
                      auto *image = qobject_cast<MvImageModel *>(item);
                      // Media may also turn out to be a picture; an item of another class fails
                      // the plan.
                      if (!video && !audio && !image)
                          return false;
                      common.apply(item);
                      if (style.present)
                          item->setOpacity(style.fillStyleColor.alphaF());
                      if (video)
                          video->setUrl(url);
                      else if (audio)
                          audio->setUrl(url);
                      else
                          image->setUrl(url);
                      transform.apply(item);
                      return true;
                  },
                  QStringLiteral("[FAIL] can't create media model, type: %1").arg(int(type))});
}

// An item has one group name, so the groups must not overlap. A new group is compared with those
// kept so far: a,b then a,b,c leaves the second, a,b,c then a,b leaves the first, and a,b then b,c
// leaves neither.
void MvFlipchartReader::readGroups(MvPageModel *page, const QList<FlipchartObject *> &groups)
{
    Q_UNUSED(page)
    // By name in Qt's string order: "Group10" comes before "Group9".
    QMap<QString, QSet<MvItemModel *>> named;
    for (const FlipchartObject *group : groups) {
        QSet<MvItemModel *> members;
        // Members are the items made for the referenced objects; an object that gave no item adds
        // nothing, and a shape adds its several outlines.
        if (group->node) {
            for (const FlipchartNode *reference : std::as_const(group->node->references)) {
                if (reference->object) {
                    for (MvItemModel *item : std::as_const(reference->object->items))
                        members.insert(item);
                }
            }
        }
        bool clean = true;
        for (auto it = named.begin(); it != named.end();) {
            // The new group swallows an earlier one, an identical one too.
            if (clean && members.contains(it.value())) {
                it = named.erase(it);
                continue;
            }
            if (clean && it.value().contains(members)) {
                // Inside an earlier, larger group: dropped.
                clean = false;
                break;
            }
            // A partial overlap costs both groups. The loop goes on, so further groups that share
            // an item with this one are removed as well.
            if (it.value().intersects(members)) {
                it = named.erase(it);
                clean = false;
                continue;
            }
            ++it;
        }
        // Kept when it is disjoint from the rest or has replaced its subsets; object 7 gives the
        // name Group7.
        if (clean)
            named.insert(QStringLiteral("Group%1").arg(group->id), members);
    }
    if (named.isEmpty())
        return;
    runOnMainQueue([&] {
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            for (MvItemModel *item : it.value())
                item->setGroupName(it.key());
        }
    });
}
