#pragma once

#include <QtQml/qqmlregistration.h>

#include "MvShapeModel.h"

// An open stroke (lines and polylines): the shape style plus the tips drawn at its two ends.
// The tip values are stored in documents and room messages, so they are never renumbered.
class MvStrokeShapeModel : public MvShapeModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MvStrokeShapeModel)
    QML_UNCREATABLE("abstract class")

    Q_PROPERTY(LineTip startTip READ startTip WRITE setStartTip NOTIFY startTipChanged)
    Q_PROPERTY(LineTip endTip READ endTip WRITE setEndTip NOTIFY endTipChanged)

public:
    enum LineTip { LineTipNone = 0, LineTipArrow = 1, LineTipCircle = 2, LineTipBar = 3 };
    Q_ENUM(LineTip)

    explicit MvStrokeShapeModel(QObject *parent = nullptr);

    LineTip startTip() const { return m_startTip; }
    void setStartTip(LineTip tip);
    LineTip endTip() const { return m_endTip; }
    void setEndTip(LineTip tip);

    // Copies the tips after the shape style; false unless `model` is an open stroke.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void startTipChanged();
    void endTipChanged();

private:
    LineTip m_startTip = LineTipNone;
    LineTip m_endTip = LineTipNone;
};
