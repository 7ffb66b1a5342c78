#pragma once

#include <QQuickItem>

#include "MvDrawingTool.h"

// A stationery tool that its QML draws (protractor, compass): a plain item that is also a
// drawing tool. The interface is the second base, so qobject_cast<MvDrawingTool *> (through
// Q_INTERFACES) is the way from the item to the tool.
class MvDrawingToolView : public QQuickItem, public MvDrawingTool
{
    Q_OBJECT
    Q_INTERFACES(MvDrawingTool)

public:
    explicit MvDrawingToolView(QQuickItem *parent = nullptr);
    ~MvDrawingToolView() override;
};
