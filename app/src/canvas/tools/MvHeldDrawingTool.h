#pragma once

#include <QPointer>  // for the tool's item, which may go while a contact still follows it

class MvCanvasView;
class MvDrawingTool;
class QQuickItem;

// The stationery tool a drawing handler (pen, brush) lets take over one contact, held from that
// contact's begin to its end. The tool is not owned: the canvas hands out tools that are items,
// and the item is watched, so a tool whose item was deleted meanwhile reads as no tool at all.
class MvHeldDrawingTool
{
public:
    // Takes the canvas's active tool for contact `id` unless a tool is held already.
    void pick(const MvCanvasView *canvas, int id);
    // The held tool; null when none is held or its item is gone.
    MvDrawingTool *tool() const;
    // The held tool when it follows contact `id`; null otherwise.
    MvDrawingTool *toolFor(int id) const;
    void release();

    // A tool's result code as the handlers act on it: a code outside the tool contract is
    // logged and read as a discard, so it draws nothing.
    static int checkedCode(int code);

private:
    MvDrawingTool *m_tool = nullptr;
    QPointer<QQuickItem> m_item;
    int m_id = -1;
};
