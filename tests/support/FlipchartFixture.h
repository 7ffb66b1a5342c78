#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility> // for pair

// Writes flipchart files for tests, byte by byte: containers with stored and compressed
// entries, node trees, object records with their property size lists, typed and custom values,
// resource tables, and whole documents of pages and items. Every number is little-endian; a
// string is a 32-bit byte count and UTF-16LE code units.
class FlipchartFixture
{
public:
    // ---- primitives ---------------------------------------------------------------------------

    static QByteArray u8(quint8 value);
    static QByteArray i16(qint16 value);
    static QByteArray u16(quint16 value);
    static QByteArray i32(qint32 value);
    static QByteArray u32(quint32 value);
    static QByteArray i64(qint64 value);
    static QByteArray f64(double value);
    // A string with its byte count; a null string is the count 0xFFFFFFFF alone.
    static QByteArray string(const QString &text);
    // An ignored 16-bit field, then the string.
    static QByteArray flipString(const QString &text);
    static QByteArray byteArray(const QByteArray &bytes);

    // ---- containers ---------------------------------------------------------------------------

    struct Entry
    {
        QString name;
        QByteArray payload; // as it is once read
        bool compressed = false;
    };
    // Qt's compressed form: the 4-byte big-endian length, then a zlib stream.
    static QByteArray compress(const QByteArray &payload);
    // One entry record, with `stored` as its payload bytes (compressed ones already packed).
    static QByteArray entryRecord(const QString &name, const QByteArray &stored, bool compressed);
    static QByteArray containerHeader(const QString &version = QStringLiteral("1.0"),
                                      const QString &comment = QString());
    static QByteArray container(const QList<Entry> &entries);

    // ---- node trees ---------------------------------------------------------------------------

    // Header (magic, version) followed by the tags.
    static QByteArray nodeTree(const QByteArray &tags, qint16 version = 1);
    static QByteArray openNode(quint32 id, quint16 objectType, quint32 objectId);
    static QByteArray closeNode();
    static QByteArray reference(quint32 nodeId);

    // ---- object records -----------------------------------------------------------------------

    // An object record under construction: properties are framed and their sizes listed in
    // the 'M' tag written after 'O'.
    class Record
    {
    public:
        Record(quint16 type, quint32 id);
        Record &property(quint16 key, const QByteArray &value);
        Record &named(const QString &name, const QByteArray &value);
        Record &child(quint32 objectId, quint16 objectType); // connection 2, 1, 0, 0
        Record &node(quint32 nodeId);                       // 'R'
        // Bytes written as they are after the properties (tags the reader must reject, ...).
        Record &raw(const QByteArray &bytes);
        QByteArray bytes() const;

    private:
        quint16 m_type;
        quint32 m_id;
        QList<quint32> m_sizes;
        QByteArray m_body;
    };
    static QByteArray objectStream(const QList<QByteArray> &records, qint16 version = 1);

    // ---- typed values (with their code) -------------------------------------------------------

    static QByteArray boolean(bool value);
    static QByteArray integer(qint32 value);
    static QByteArray unsignedInteger(quint32 value);
    static QByteArray real(double value);
    static QByteArray list(const QList<QByteArray> &values);
    static QByteArray text(const QString &value);
    static QByteArray textList(const QStringList &values);
    static QByteArray bytes(const QByteArray &value);
    static QByteArray time(const QTime &value);
    static QByteArray dateTime(const QDateTime &value);
    static QByteArray rect(const QRect &value);
    static QByteArray rectF(const QRectF &value);
    static QByteArray size(const QSize &value);
    static QByteArray sizeF(const QSizeF &value);
    static QByteArray point(const QPointF &value);
    static QByteArray color(const QColor &value, qint16 code = 67);
    // Custom values: code 127, then the custom code.
    static QByteArray custom(quint16 code, const QByteArray &body);
    static QByteArray polygonBody(const QPolygonF &points);
    static QByteArray polygon(const QPolygonF &points);
    static QByteArray polygons(const QList<QPolygonF> &outlines);
    struct Resource
    {
        quint32 id = 0;
        QString objectEntry;
        QString dataEntry;
    };
    static QByteArray resourceMap(const QList<Resource> &resources);
    static QByteArray object(const QByteArray &record, quint16 code = 4);
    static QByteArray customRect(const QRectF &value);
    static QByteArray nodeReference(quint32 nodeId, quint32 objectId, quint16 objectType);
    static QByteArray objects(const QList<QByteArray> &records);
    static QByteArray stringPairs(const QList<std::pair<QString, QString>> &pairs);

    // ---- whole documents ----------------------------------------------------------------------

    // A scene of pages. Page objects are records of the page's object stream; a node under the
    // page root shows each of them in the order added. Resources live in the scene container.
    class Document
    {
    public:
        Document();
        // Starts a new page; its root object gets `rootProperties` (key, value) pairs.
        Document &page(const QList<std::pair<quint16, QByteArray>> &rootProperties = {});
        // An object of the current page shown by a node of its own; returns the node id. Extra
        // records (embedded objects need none) go to the page's stream beside it.
        quint32 item(const Record &record, const QList<quint32> &references = {});
        // A group object of the current page: it names its own node, whose references are the
        // member nodes.
        quint32 group(const Record &record, const QList<quint32> &members);
        // A record of the current page's stream that no node shows.
        void pageRecord(const Record &record);
        // A resource of table `kind`: its descriptor record (may be empty) and data file.
        void resource(quint16 kind, quint32 id, const QByteArray &descriptor,
                      const QString &dataName = {}, const QByteArray &data = {});
        // Properties of the scene root besides the resources (description, viewport).
        void sceneProperty(quint16 key, const QByteArray &value);
        // Pages and resource data entries are compressed when on.
        void setCompressed(bool on) { m_compressed = on; }
        // Entries added to the scene container as they are.
        void extraEntry(const Entry &entry) { m_extra.append(entry); }

        // Each page's container, by page node id.
        QList<std::pair<quint32, QByteArray>> pageContainers() const;
        QByteArray bytes() const;

        // Ids handed out for nodes and objects of pages, from here up.
        quint32 nextId() { return m_nextId++; }

    private:
        struct PageData
        {
            quint32 nodeId = 0;
            quint32 objectId = 0;
            QList<std::pair<quint16, QByteArray>> rootProperties;
            QByteArray childTags;
            QList<QByteArray> records;
        };
        struct ResourceData
        {
            quint16 kind = 0;
            Resource entry;
            QByteArray descriptor;
            QByteArray data;
        };
        QList<PageData> m_pages;
        QList<ResourceData> m_resources;
        QList<std::pair<quint16, QByteArray>> m_sceneProperties;
        QList<Entry> m_extra;
        bool m_compressed = false;
        quint32 m_nextId = 100;
    };
};
