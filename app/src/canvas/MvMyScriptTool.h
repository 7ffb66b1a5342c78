#pragma once

#include <QJsonArray>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QQuickItem>
#include <QRectF>
#include <QString>

// The handwriting recogniser that the canvas hands the pen strokes of a selection (diagrams)
// or of a page (formulas). `type` names what is asked for: the canvas writes "Diagram" or
// "Math" before it calls recognize().
//
// This build has no recognition engine: recognize() answers no elements and the convert
// functions answer empty values. recognize() is virtual so that another engine (or a test)
// can hand in elements; they are JSON objects with "kind" or "type" and the geometry members
// the canvas reads (x1, y1, x2, y2, edges, x, y, width, height, points, cx, cy, r, rx, ry,
// label), in the recogniser's coordinates, which the convert functions map to the page.
//
// QML name "MVLMyScriptTool" in the module "Mirvale".
class MvMyScriptTool : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)

public:
    explicit MvMyScriptTool(QQuickItem *parent = nullptr);
    ~MvMyScriptTool() override;

    QString type() const { return m_type; }
    // Assigns and signals only when the value differs.
    void setType(const QString &type);

    // The elements found in the strokes (page coordinates); none in this build.
    virtual QJsonArray recognize(const QList<QPolygonF> &strokes);
    // Recogniser coordinates to page coordinates; empty values in this build: a line from
    // (0, 0) to (0, 0), the null rectangle, an empty polygon.
    virtual QLineF convertLine(const QLineF &line) const;
    virtual QRectF convertRect(const QRectF &rect) const;
    virtual QPolygonF convertPolygon(const QPolygonF &polygon) const;

Q_SIGNALS:
    void typeChanged();

private:
    QString m_type;
};
