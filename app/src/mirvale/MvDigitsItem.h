#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <array>

// A whole number drawn from pictures of its digits, centred in the item. The ten pictures are
// drawn once per font, colour and pixel ratio and shared; a new number only picks other pictures
// and moves them, so nothing is laid out or drawn as text while a number changes many times a
// second (a colour field during a drag).
class MvDigitsItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // The number shown; a negative one shows nothing.
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Space kept free on every side, as a text field's padding.
    Q_PROPERTY(qreal padding READ padding WRITE setPadding NOTIFY paddingChanged)

public:
    explicit MvDigitsItem(QQuickItem *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);

    // The pictures of 0..9 in a font and colour at a pixel ratio, drawn on first use: each digit
    // at every quarter-pixel offset a text line can give it, so that it looks as the digit drawn
    // within a line of text. Each picture spans the digit's advance plus a margin either side for
    // ink beyond it, and has its baseline on a whole pixel row.
    static constexpr int Phases = 4;
    struct Glyphs
    {
        std::array<std::array<QImage, Phases>, 10> images;
        std::array<qreal, 10> advances{};
        qreal margin = 0;
        qreal ascent = 0;
        qreal lineHeight = 0;
        int baselineRow = 0;
    };
    static const Glyphs &glyphsFor(const QFont &font, const QColor &color, qreal devicePixelRatio);

Q_SIGNALS:
    void valueChanged();
    void fontChanged();
    void colorChanged();
    void paddingChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void changeLook();

    int m_value = -1;
    QFont m_font;
    QColor m_color = Qt::black;
    qreal m_padding = 0;
    bool m_lookChanged = true;
    // The cached pictures in use; entries of the cache stay for the life of the program.
    const Glyphs *m_glyphs = nullptr;
};
