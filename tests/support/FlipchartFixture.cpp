/*
 * Builds binary flipchart data by appending small QByteArray pieces, from the integer writers up
 * to whole scene containers. Typed values put a 16-bit code before their body, Record frames them
 * as tagged properties, and objectStream() and nodeTree() gather the records and the nodes that
 * point at them. Document collects pages, items, groups and resources first and serialises them in
 * bytes(), which calls pageContainers() and packs the results beside the scene's own entries. A
 * page has to be started before items, groups or page records are added, because these go to the
 * last page.
 */
#include "FlipchartFixture.h"

#include <QMap>
#include <QtEndian>

#include <bit> // for bit_cast

namespace {

// The buffer starts uninitialised because qToLittleEndian fills all sizeof(T) bytes, swapping them
// on a big-endian host. The template type fixes the width written, so callers must pass exactly
// the integer type the format wants.
template <class T>
QByteArray littleEndian(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Type codes are signed 16-bit fields. Parameters elsewhere are called colorCode, customCode or
// objectCode, since one named code would hide this helper.
QByteArray code(qint16 value)
{
    return FlipchartFixture::i16(value);
}

} // namespace

QByteArray FlipchartFixture::u8(quint8 value)
{
    return QByteArray(1, char(value));
}

QByteArray FlipchartFixture::i16(qint16 value)
{
    return littleEndian(value);
}

QByteArray FlipchartFixture::u16(quint16 value)
{
    return littleEndian(value);
}

QByteArray FlipchartFixture::i32(qint32 value)
{
    return littleEndian(value);
}

QByteArray FlipchartFixture::u32(quint32 value)
{
    return littleEndian(value);
}

QByteArray FlipchartFixture::i64(qint64 value)
{
    return littleEndian(value);
}

// Copies the bit pattern rather than converting the number, so 1.0, which is 0x3FF0000000000000,
// comes out as six zero bytes followed by F0 3F.
QByteArray FlipchartFixture::f64(double value)
{
    return littleEndian(std::bit_cast<quint64>(value));
}

QByteArray FlipchartFixture::string(const QString &text)
{
    // An empty but non-null string goes on to write a count of 0, so the two cases stay distinct
    // in the output.
    if (text.isNull())
        return u32(0xFFFFFFFF);
    // The count is in bytes, twice the number of UTF-16 units: "ab" gives 04 00 00 00 61 00 62 00.
    // A character outside the basic plane takes two units and so adds four bytes.
    QByteArray bytes = u32(quint32(text.size() * 2));
    for (const QChar c : text)
        bytes += u16(c.unicode());
    return bytes;
}

QByteArray FlipchartFixture::flipString(const QString &text)
{
    return i16(0) + string(text);
}

QByteArray FlipchartFixture::byteArray(const QByteArray &bytes)
{
    return u32(quint32(bytes.size())) + bytes;
}

// ---- containers ---------------------------------------------------------------------------------

QByteArray FlipchartFixture::compress(const QByteArray &payload)
{
    return qCompress(payload);
}

// Writes the name, three null strings of four bytes each, the size fields and then the stored
// bytes. The payload size takes a different place in the two forms, and the flag byte tells them
// apart.
QByteArray FlipchartFixture::entryRecord(const QString &name, const QByteArray &stored, bool compressed)
{
    QByteArray bytes = string(name) + string(QString()) + string(QString()) + string(QString());
    // The compressed form has a zero 64-bit field, flag 1 and then the packed size, 17 bytes in
    // all; the plain form has the size and flag 0, 9 bytes. The packed size includes the 4-byte
    // length that qCompress puts in front.
    if (compressed)
        bytes += i64(0) + u8(1) + i64(stored.size());
    else
        bytes += i64(stored.size()) + u8(0);
    return bytes + stored;
}

QByteArray FlipchartFixture::containerHeader(const QString &version, const QString &comment)
{
    // The magic is 8 bytes including the space at each end, and objectStream() opens with the same
    // one.
    return QByteArray(" Bamboo ", 8) + i16(0) + string(version) + string(comment) + i16(0) + i16(0);
}

// Packs the payloads marked compressed here, so callers fill Entry::payload with plain bytes. The
// entries follow each other in list order with no count in front.
QByteArray FlipchartFixture::container(const QList<Entry> &entries)
{
    QByteArray bytes = containerHeader();
    for (const Entry &entry : entries)
        bytes += entryRecord(entry.name, entry.compressed ? compress(entry.payload) : entry.payload,
                             entry.compressed);
    return bytes;
}

// ---- node trees ---------------------------------------------------------------------------------

QByteArray FlipchartFixture::nodeTree(const QByteArray &tags, qint16 version)
{
    return QByteArray("# culm #", 8) + i16(version) + i16(0) + tags;
}

// The node stays open until a matching closeNode(). Tags written in between become its content,
// which is how pages come to hold their items.
QByteArray FlipchartFixture::openNode(quint32 id, quint16 objectType, quint32 objectId)
{
    return "N" + u32(id) + u16(objectType) + u32(objectId);
}

QByteArray FlipchartFixture::closeNode()
{
    return "n";
}

QByteArray FlipchartFixture::reference(quint32 nodeId)
{
    return "S" + u32(nodeId);
}

// ---- object records -----------------------------------------------------------------------------

FlipchartFixture::Record::Record(quint16 type, quint32 id)
    : m_type(type)
    , m_id(id)
{
}

// Adds the framed property to the body and its length to the size list, which bytes() later writes
// ahead of the body. With key 7 and a one-byte value the body is 3 bytes, so the listed size is 5.
FlipchartFixture::Record &FlipchartFixture::Record::property(quint16 key, const QByteArray &value)
{
    const QByteArray body = u16(key) + value;
    m_sizes.append(quint32(body.size() + 2)); // both tag bytes count
    m_body += "P" + body + "p";
    return *this;
}

// Shares the size list with property(), so the sizes stay in the order in which both kinds were
// added. The name takes the place of the numeric key.
FlipchartFixture::Record &FlipchartFixture::Record::named(const QString &name, const QByteArray &value)
{
    const QByteArray body = flipString(name) + value;
    m_sizes.append(quint32(body.size() + 2));
    m_body += "U" + body + "u";
    return *this;
}

// Connections, node tags and raw bytes go into the body without an entry in the size list, which
// counts only the 'P' and 'U' tags.
FlipchartFixture::Record &FlipchartFixture::Record::child(quint32 objectId, quint16 objectType)
{
    m_body += "C" + u16(2) + u16(1) + u16(0) + u16(0) + u32(objectId) + u16(objectType) + "c";
    return *this;
}

FlipchartFixture::Record &FlipchartFixture::Record::node(quint32 nodeId)
{
    m_body += "R" + u32(nodeId) + "r";
    return *this;
}

FlipchartFixture::Record &FlipchartFixture::Record::raw(const QByteArray &bytes)
{
    m_body += bytes;
    return *this;
}

// The size list can only be written once the properties are known, so the record is put together
// here instead of while it grows. A record without properties still gets an 'M' tag with count 0.
// Document::item() and group() read the type at offset 1 and the id at offset 3, so the start of
// this layout must not move.
QByteArray FlipchartFixture::Record::bytes() const
{
    QByteArray sizes = "M" + u32(quint32(m_sizes.size()));
    for (const quint32 size : m_sizes)
        sizes += u32(size);
    return "O" + u16(m_type) + u32(m_id) + sizes + "m" + m_body + "o";
}

QByteArray FlipchartFixture::objectStream(const QList<QByteArray> &records, qint16 version)
{
    QByteArray bytes = QByteArray(" Bamboo ", 8) + i16(version) + i16(0);
    for (const QByteArray &record : records)
        bytes += record;
    return bytes;
}

// ---- typed values -------------------------------------------------------------------------------

QByteArray FlipchartFixture::boolean(bool value)
{
    return code(1) + u8(value ? 1 : 0);
}

QByteArray FlipchartFixture::integer(qint32 value)
{
    return code(2) + i32(value);
}

QByteArray FlipchartFixture::unsignedInteger(quint32 value)
{
    return code(3) + u32(value);
}

QByteArray FlipchartFixture::real(double value)
{
    return code(6) + f64(value);
}

// The values are appended as they are, so each must already carry its own type code, as the
// results of integer() or text() do.
QByteArray FlipchartFixture::list(const QList<QByteArray> &values)
{
    QByteArray bytes = code(9) + i32(qint32(values.size()));
    for (const QByteArray &value : values)
        bytes += value;
    return bytes;
}

QByteArray FlipchartFixture::text(const QString &value)
{
    return code(10) + flipString(value);
}

QByteArray FlipchartFixture::textList(const QStringList &values)
{
    // The 16-bit field stands once before the count, and the elements are plain string() values
    // without one of their own.
    QByteArray bytes = code(11) + i16(0) + u32(quint32(values.size()));
    for (const QString &value : values)
        bytes += string(value);
    return bytes;
}

QByteArray FlipchartFixture::bytes(const QByteArray &value)
{
    return code(12) + byteArray(value);
}

// Milliseconds are dropped. An invalid QTime returns -1 for each part, which the cast turns into
// 255.
QByteArray FlipchartFixture::time(const QTime &value)
{
    return code(15) + u8(quint8(value.hour())) + u8(quint8(value.minute())) + u8(quint8(value.second()));
}

// Writes the date and time as the value itself reports them, with no time zone or offset, and
// drops the milliseconds.
QByteArray FlipchartFixture::dateTime(const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    return code(16) + u16(quint16(date.year())) + u8(quint8(date.month())) + u8(quint8(date.day()))
           + u8(quint8(time.hour())) + u8(quint8(time.minute())) + u8(quint8(time.second()));
}

// QRect's right and bottom are inclusive, so QRect(10, 20, 100, 50) is written as 10, 20, 109, 69.
// rectF() below writes width and height instead.
QByteArray FlipchartFixture::rect(const QRect &value)
{
    return code(19) + i32(value.left()) + i32(value.top()) + i32(value.right()) + i32(value.bottom());
}

QByteArray FlipchartFixture::rectF(const QRectF &value)
{
    return code(20) + f64(value.x()) + f64(value.y()) + f64(value.width()) + f64(value.height());
}

QByteArray FlipchartFixture::size(const QSize &value)
{
    return code(21) + i32(value.width()) + i32(value.height());
}

QByteArray FlipchartFixture::sizeF(const QSizeF &value)
{
    return code(22) + f64(value.width()) + f64(value.height());
}

QByteArray FlipchartFixture::point(const QPointF &value)
{
    return code(26) + f64(value.x()) + f64(value.y());
}

QByteArray FlipchartFixture::color(const QColor &value, qint16 colorCode)
{
    return code(colorCode) + u8(quint8(value.red())) + u8(quint8(value.green())) + u8(quint8(value.blue()))
           + u8(quint8(value.alpha()));
}

QByteArray FlipchartFixture::custom(quint16 customCode, const QByteArray &body)
{
    return code(127) + u16(customCode) + body;
}

// Gives the size twice, as a point count and as the byte count of the coordinates: three points
// write 3, then 48, then 48 bytes of doubles. There is no type code, so polygons() can repeat this
// body for each outline.
QByteArray FlipchartFixture::polygonBody(const QPolygonF &points)
{
    QByteArray data;
    for (const QPointF &point : points)
        data += f64(point.x()) + f64(point.y());
    return u32(quint32(points.size())) + byteArray(data);
}

QByteArray FlipchartFixture::polygon(const QPolygonF &points)
{
    return custom(1, polygonBody(points));
}

QByteArray FlipchartFixture::polygons(const QList<QPolygonF> &outlines)
{
    QByteArray body = u32(quint32(outlines.size()));
    for (const QPolygonF &outline : outlines)
        body += polygonBody(outline);
    return custom(2, body);
}

// Each row ends with a null string and a zero number. An entry name that was left null is written
// as a null string too, so a resource without a descriptor still has a complete row.
QByteArray FlipchartFixture::resourceMap(const QList<Resource> &resources)
{
    QByteArray body = u32(quint32(resources.size()));
    for (const Resource &resource : resources)
        body += u32(resource.id) + flipString(resource.objectEntry) + flipString(resource.dataEntry)
                + flipString(QString()) + i32(0);
    return custom(3, body);
}

// The record is embedded whole with no length in front; its own 'O' and 'o' tags mark where it
// begins and ends.
QByteArray FlipchartFixture::object(const QByteArray &record, quint16 objectCode)
{
    return custom(objectCode, record);
}

QByteArray FlipchartFixture::customRect(const QRectF &value)
{
    return custom(5, f64(value.x()) + f64(value.y()) + f64(value.width()) + f64(value.height()));
}

QByteArray FlipchartFixture::nodeReference(quint32 nodeId, quint32 objectId, quint16 objectType)
{
    return custom(9, u32(nodeId) + u32(objectId) + u16(objectType));
}

QByteArray FlipchartFixture::objects(const QList<QByteArray> &records)
{
    QByteArray body = u32(quint32(records.size()));
    for (const QByteArray &record : records)
        body += record;
    return custom(10, body);
}

QByteArray FlipchartFixture::stringPairs(const QList<std::pair<QString, QString>> &pairs)
{
    QByteArray body = u32(quint32(pairs.size()));
    for (const auto &[first, second] : pairs)
        body += flipString(first) + flipString(second);
    return custom(15, body);
}

// ---- whole documents ----------------------------------------------------------------------------

FlipchartFixture::Document::Document() = default;

// Takes two ids from the shared counter, the node's first, so the first page of a fresh document
// gets node 100 and object 101. Returning the document allows chained calls.
FlipchartFixture::Document &
FlipchartFixture::Document::page(const QList<std::pair<quint16, QByteArray>> &rootProperties)
{
    PageData page;
    page.nodeId = nextId();
    page.objectId = nextId();
    page.rootProperties = rootProperties;
    m_pages.append(page);
    return *this;
}

// Stores the record and adds a node for it to the current page. There must be a page already, as
// last() may not be called on an empty list.
quint32 FlipchartFixture::Document::item(const Record &record, const QList<quint32> &references)
{
    PageData &page = m_pages.last();
    // Record has no getters for its type and id, so both are read back from the serialised bytes.
    // That keeps the node in step with the record it shows.
    const QByteArray bytes = record.bytes();
    // The record starts with 'O', its type and its id.
    const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + 1);
    const quint32 id = qFromLittleEndian<quint32>(bytes.constData() + 3);
    const quint32 node = nextId();
    page.childTags += openNode(node, type, id);
    // The loop variable hides the static reference() function, hence the qualified call.
    for (const quint32 reference : references)
        page.childTags += FlipchartFixture::reference(reference);
    page.childTags += closeNode();
    page.records.append(bytes);
    return node;
}

quint32 FlipchartFixture::Document::group(const Record &record, const QList<quint32> &members)
{
    PageData &page = m_pages.last();
    const quint32 node = nextId();
    // Works on a copy because node() changes the record and the caller's is const. The node id has
    // to be drawn first, since it is written into the record and into the tree.
    Record named = record;
    named.node(node);
    const QByteArray bytes = named.bytes();
    const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + 1);
    const quint32 id = qFromLittleEndian<quint32>(bytes.constData() + 3);
    page.childTags += openNode(node, type, id);
    for (const quint32 member : members)
        page.childTags += reference(member);
    page.childTags += closeNode();
    page.records.append(bytes);
    return node;
}

void FlipchartFixture::Document::pageRecord(const Record &record)
{
    m_pages.last().records.append(record.bytes());
}

void FlipchartFixture::Document::resource(quint16 kind, quint32 id, const QByteArray &descriptor,
                                          const QString &dataName, const QByteArray &data)
{
    ResourceData resource;
    resource.kind = kind;
    resource.entry.id = id;
    // The entry name is made once here and used by both the resource table and the container
    // entry, so the two agree: kind 3 with id 12 gives res3_12.obj. Without a descriptor the name
    // stays null.
    if (!descriptor.isEmpty())
        resource.entry.objectEntry = QStringLiteral("res%1_%2.obj").arg(kind).arg(id);
    resource.entry.dataEntry = dataName;
    resource.descriptor = descriptor;
    resource.data = data;
    m_resources.append(resource);
}

void FlipchartFixture::Document::sceneProperty(quint16 key, const QByteArray &value)
{
    m_sceneProperties.append({key, value});
}

QList<std::pair<quint32, QByteArray>> FlipchartFixture::Document::pageContainers() const
{
    QList<std::pair<quint32, QByteArray>> containers;
    for (const PageData &page : m_pages) {
        // The page's root object is rebuilt on each call and put first in the stream, before the
        // items. Its id is the one the root node of the tree points at.
        Record root(2, page.objectId);
        for (const auto &[key, value] : page.rootProperties)
            root.property(key, value);
        QList<QByteArray> records{root.bytes()};
        records += page.records;
        const QByteArray tree = nodeTree(openNode(page.nodeId, 2, page.objectId) + page.childTags + closeNode());
        containers.append({page.nodeId, container({{QStringLiteral("page.in"), tree, m_compressed},
                                                   {QStringLiteral("page.ic"), objectStream(records), m_compressed}})});
    }
    return containers;
}

QByteArray FlipchartFixture::Document::bytes() const
{
    // The resources object: one table per kind.
    QMap<quint16, QList<Resource>> tables;
    for (const ResourceData &resource : m_resources)
        tables[resource.kind].append(resource.entry);
    Record resources(99, 2);
    // QMap walks its keys in ascending order, so the tables come out by kind whatever order the
    // resources were added in. Within a kind the order of adding is kept, and a kind without
    // resources gets no property.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        resources.property(it.key(), resourceMap(it.value()));
    // Resource ids are looked up among the scene's objects first: the root's id stays clear
    // of the small ids tests give resources.
    constexpr quint32 rootId = 0x7fff0001;
    Record root(1, rootId);
    root.property(7, object(resources.bytes()));
    for (const auto &[key, value] : m_sceneProperties)
        root.property(key, value);

    // The scene tree lists each page as an empty node; its content is in the page's own container.
    // Node id 1 is free for the root because page ids count up from 100.
    QByteArray tags = openNode(1, 1, rootId);
    for (const PageData &page : m_pages)
        tags += openNode(page.nodeId, 2, page.objectId) + closeNode();
    tags += closeNode();

    QList<Entry> entries{{QStringLiteral("scene.in"), nodeTree(tags), m_compressed},
                         {QStringLiteral("scene.ic"), objectStream({root.bytes()}), m_compressed}};
    // The file name is the page's node id, such as 100.fpg, which ties the entry to its node in
    // the scene tree. With compression on, the page is packed again around entries that are
    // already packed.
    for (const auto &[node, page] : pageContainers())
        entries.append({QStringLiteral("%1.fpg").arg(node), page, m_compressed});
    for (const ResourceData &resource : m_resources) {
        if (!resource.descriptor.isEmpty())
            entries.append({resource.entry.objectEntry, objectStream({resource.descriptor}), m_compressed});
        // A resource with a data name but no data still appears in its table, yet gets no entry
        // here.
        if (!resource.entry.dataEntry.isEmpty() && !resource.data.isEmpty())
            entries.append({resource.entry.dataEntry, resource.data, m_compressed});
    }
    // Extra entries come last and keep their own compressed flag, whatever setCompressed() says.
    entries += m_extra;
    return container(entries);
}
