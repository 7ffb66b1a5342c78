#pragma once

#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "MvItemModel.h"

// The stroke style every shape shares: colour, width, caps, joins and dash pattern. Each
// property is undoable under its own name as key and bumps the revision when applied.
//
// The cap and join values are those of Qt's pen styles; they are stored in documents and room
// messages, so they are never renumbered.
//
// `canFill` tells the style panels whether a fill colour applies: false here and on open
// strokes, true on the solid shapes.
class MvShapeModel : public MvItemModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLShapeModel)
    QML_UNCREATABLE("abstract class")

    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(LineCap lineCap READ lineCap WRITE setLineCap NOTIFY lineCapChanged)
    Q_PROPERTY(LineJoin lineJoin READ lineJoin WRITE setLineJoin NOTIFY lineJoinChanged)
    Q_PROPERTY(QList<qreal> dashPattern READ dashPattern WRITE setDashPattern NOTIFY dashPatternChanged)
    Q_PROPERTY(bool canFill READ canFill CONSTANT)

public:
    enum LineCap { LineCapFlat = 0, LineCapSquare = 16, LineCapRound = 32 };
    Q_ENUM(LineCap)
    enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 64, LineJoinRound = 128 };
    Q_ENUM(LineJoin)

    explicit MvShapeModel(QObject *parent = nullptr);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    double lineWidth() const { return m_lineWidth; }
    // The QML write: the content follows the new width.
    void setLineWidth(double width) { setLineWidth(width, true); }
    // With updateContent, adjustToLineWidth(old, new) runs before the new width is stored, on
    // the direct path and again on undo and redo.
    Q_INVOKABLE void setLineWidth(double width, bool updateContent);

    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(LineJoin join);

    // In units of the line width; empty for a solid line.
    QList<qreal> dashPattern() const { return m_dashPattern; }
    void setDashPattern(const QList<qreal> &pattern);

    virtual bool canFill() const { return false; }

    // Copies the stroke style after the item's shared properties; false unless `model` is a
    // shape.
    bool applyToModel(MvItemModel *model) override;

public Q_SLOTS:
    // The line-width hook: the point models move their points so the stroke keeps to the box.
    virtual void adjustToLineWidth(double oldWidth, double newWidth);

protected:
    // Records the current width as it is ("lineWidth" steps that set it without the hook), so
    // undo and redo come back to it after a resize re-derived it; nothing without a
    // transaction. For content that refused to rescale.
    void pinLineWidth();

Q_SIGNALS:
    void lineColorChanged();
    void lineWidthChanged();
    void lineCapChanged();
    void lineJoinChanged();
    void dashPatternChanged();

private:
    void applyLineWidth(double width, bool updateContent);

    QColor m_lineColor = Qt::black;
    double m_lineWidth = 1.0;
    LineCap m_lineCap = LineCapFlat;
    LineJoin m_lineJoin = LineJoinMiter;
    QList<qreal> m_dashPattern;
};
