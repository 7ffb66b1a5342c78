/*
 * Keeps the drawing tool one contact follows: pick() stores it with the contact's id, toolFor()
 * hands it back for that id only, and release() drops it.
 */
#include "MvHeldDrawingTool.h"

#include "MvCanvasView.h"
#include "MvDrawingTool.h"

#include <QQuickItem>

void MvHeldDrawingTool::pick(const MvCanvasView *canvas, int id)
{
    // A held tool whose item is gone reads as null here, so a new pick may replace it.
    if (tool())
        return;
    m_id = id;
    // Only tools that are items can be watched for deletion; the canvas hands out no other.
    m_tool = canvas ? canvas->activeDrawingTool() : nullptr;
    m_item = dynamic_cast<QQuickItem *>(m_tool);
}

MvDrawingTool *MvHeldDrawingTool::tool() const
{
    return m_item ? m_tool : nullptr;
}

MvDrawingTool *MvHeldDrawingTool::toolFor(int id) const
{
    return id == m_id ? tool() : nullptr;
}

void MvHeldDrawingTool::release()
{
    m_tool = nullptr;
    m_item = nullptr;
}

int MvHeldDrawingTool::checkedCode(int code)
{
    if (code >= MvDrawingTool::ResultSeparate && code <= MvDrawingTool::ResultRefused)
        return code;
    qWarning("[FAIL] drawing tool answered the unknown result %d; nothing is drawn", code);
    return MvDrawingTool::ResultDiscard;
}
