#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPolygonF>
#include <QString>
#include <QVariant>

#include <map>     // for map
#include <memory>  // for unique_ptr
#include <utility> // for pair
#include <vector>  // for vector

class FlipchartArchive;
class MvItemModel;
struct FlipchartObject;

// The graph read from one flipchart container. Nodes and objects are plain records owned by
// their context alone: they point at each other freely (a node may name itself as its child,
// an object may be the child of many), so no record owns another.

struct FlipchartNode
{
    quint32 id = 0;
    QList<FlipchartNode *> children;
    QList<FlipchartNode *> references;
    FlipchartObject *object = nullptr;
};

struct FlipchartObject
{
    quint32 id = 0;
    quint16 type = 0;
    QMap<quint16, QVariant> properties;
    QHash<QString, QVariant> namedProperties;
    FlipchartNode *node = nullptr;
    QList<FlipchartObject *> children;
    QList<MvItemModel *> items; // the items made of this object during its page's read
};

struct FlipchartResource
{
    quint32 id = 0;
    QString objectEntry;
    QString dataEntry;
    QString extra;
    qint32 value = 0;
};

using FlipchartResourceMap = QMap<uint, FlipchartResource>;
using QStringPair = std::pair<QString, QString>;

Q_DECLARE_METATYPE(FlipchartNode *)
Q_DECLARE_METATYPE(FlipchartObject *)
Q_DECLARE_METATYPE(FlipchartResource)

class FlipchartContext
{
public:
    FlipchartContext(const FlipchartArchive *archive, const QDir &dataFolder);
    FlipchartContext(const FlipchartContext &) = delete;
    FlipchartContext &operator=(const FlipchartContext &) = delete;
    ~FlipchartContext();

    const FlipchartArchive *archive = nullptr; // not owned
    QDir dataFolder;
    FlipchartNode *root = nullptr;
    FlipchartObject *resources = nullptr;

    // The node or addressable object of the id, made when new; null for id 0. An object keeps
    // the type it was first made with.
    FlipchartNode *node(quint32 id);
    FlipchartObject *object(quint32 id, quint16 type);
    // An object that only its holder reaches (embedded in a value); null for id 0.
    FlipchartObject *newObject(quint32 id, quint16 type);

    const std::map<quint32, std::unique_ptr<FlipchartNode>> &nodes() const { return m_nodes; }
    const QHash<quint32, FlipchartObject *> &objects() const { return m_objects; }
    qsizetype allObjectCount() const { return qsizetype(m_allObjects.size()); }

private:
    std::map<quint32, std::unique_ptr<FlipchartNode>> m_nodes;
    QHash<quint32, FlipchartObject *> m_objects;
    std::vector<std::unique_ptr<FlipchartObject>> m_allObjects;
};
