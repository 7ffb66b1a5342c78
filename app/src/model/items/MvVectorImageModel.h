#pragma once

#include <QByteArray>
#include <QColor>
#include <QMutex>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include "MvImageModel.h"
#include "MvSvgRecolor.h"

// An image whose file is an SVG drawing the user can recolour and whose outline width stays
// `lineWidth` item units at any item size. Applying a `url` (also by undo, redo and copies)
// loads the file: it finds the drawing's main fill, stroke and stroke width, takes them over
// unless the colour or width was written before, and keeps the drawing rewritten for the item's
// size (MvSvgRecolor). `svgData(size)` hands out those bytes and rewrites them only when a
// relevant colour or the width changed or the size differs.
//
// Every rewrite starts from the file's own bytes, never from the previous output: rewriting an
// output again would grow its viewBox margin and widths from the last width instead of the
// drawing's, and would look for the reference colours among colours already replaced (a fill
// made transparent or equal to another colour of the drawing would move the reference). A file
// whose rewrite outgrows its limit (entities used over and over) is shown as it is and not
// rewritten again until another file is loaded.
//
// Threads: views call svgData during scene-graph synchronisation and writers from their own
// queue, so the bytes, their size and stroke width, the changed flags and the colours the
// rewrite reads are guarded by one mutex. Property writes and loading stay on the model's
// thread.
class MvVectorImageModel : public MvImageModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLVectorImageModel)

    Q_PROPERTY(bool canFill READ canFill NOTIFY canFillChanged)
    Q_PROPERTY(bool canStroke READ canStroke NOTIFY canStrokeChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit MvVectorImageModel(QObject *parent = nullptr);

    // The loaded drawing has a visible fill colour.
    bool canFill() const;
    // The loaded drawing has a visible stroke colour and a positive stroke width.
    bool canStroke() const;
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    // Stroke width in item units.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    // The drawing recoloured for `size` (item units). A call with the size of the previous one
    // (fuzzy) and no relevant colour or width change returns the held bytes without work.
    // Empty while no file is loaded. Safe to call from any thread.
    Q_INVOKABLE QByteArray svgData(const QSizeF &size);

    // The image step (the target loads its file), then canFill, canStroke, fillColor,
    // lineColor and lineWidth; false for a target that is no vector image.
    bool applyToModel(MvItemModel *model) override;

Q_SIGNALS:
    void canFillChanged();
    void canStrokeChanged();
    void fillColorChanged();
    void lineColorChanged();
    void lineWidthChanged();

private:
    void load();
    void applyFillColor(const QColor &color);
    void applyLineColor(const QColor &color);
    void applyLineWidth(double width);
    void updateCanFill(bool on);
    void updateCanStroke(bool on);
    // The current colours and width with the file's stroke width; call with m_mutex held.
    MvSvgRecolor::Style style() const;
    // Rewrites the file's bytes for `size` into the held bytes; call with m_mutex held.
    void regenerate(const QSizeF &size);

    QColor m_fillColor{Qt::transparent};
    QColor m_lineColor{0, 217, 255};
    double m_lineWidth = 1.0;

    mutable QMutex m_mutex;
    QByteArray m_file;             // as loaded
    double m_fileStrokeWidth = 0;  // its first stroke width, 0 without one
    bool m_fileTooLarge = false;   // its rewrite outgrew the limit
    QByteArray m_svg;
    QSizeF m_svgSize{-1, -1};
    double m_svgStrokeWidth = 1.0;
    bool m_canStroke = false;
    bool m_canFill = false;
    bool m_fillColorChanged = false;
    bool m_lineColorChanged = false;
    bool m_lineWidthChanged = false;
};
