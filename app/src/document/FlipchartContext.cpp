/*
 * Keeps the nodes and objects of one graph, making each the first time its id is asked for, so
 * records can refer to ids not read yet.
 */
#include "FlipchartContext.h"

FlipchartContext::FlipchartContext(const FlipchartArchive *archive, const QDir &dataFolder)
    : archive(archive)
    , dataFolder(dataFolder)
{
}

FlipchartContext::~FlipchartContext() = default;

FlipchartNode *FlipchartContext::node(quint32 id)
{
    if (id == 0)
        return nullptr;
    std::unique_ptr<FlipchartNode> &slot = m_nodes[id];
    if (!slot) {
        slot = std::make_unique<FlipchartNode>();
        slot->id = id;
    }
    return slot.get();
}

FlipchartObject *FlipchartContext::object(quint32 id, quint16 type)
{
    if (id == 0)
        return nullptr;
    FlipchartObject *&found = m_objects[id];
    if (!found)
        found = newObject(id, type);
    return found;
}

FlipchartObject *FlipchartContext::newObject(quint32 id, quint16 type)
{
    if (id == 0)
        return nullptr;
    auto made = std::make_unique<FlipchartObject>();
    made->id = id;
    made->type = type;
    // The vector may move its pointers as it grows, but the objects stay put, so addresses handed
    // out remain valid.
    m_allObjects.push_back(std::move(made));
    return m_allObjects.back().get();
}
