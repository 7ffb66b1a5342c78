/*
 * Keeps a table of named page backgrounds, pairing a name and an alpha flag with a function that
 * draws the picture in a fixed coordinate space of W by H units. The helpers at the top draw
 * lines, text and grids with whatever pen and font the painter holds, so a drawing function has to
 * set those before calling them. The public calls look a name up in the table, and paint saves the
 * painter, scales it from reference units to the target size, runs the drawing function and
 * restores the painter. Render wraps that in an image whose format and first fill follow the alpha
 * flag. The style icons and the checkerboard stand apart from the table and have their own units.
 */
#include "MvTemplatePainter.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

// The integer constants become qreal here, so that expressions such as W / 12 or H / 2 divide as
// floating point.
constexpr qreal W = MvTemplatePainter::ReferenceWidth;
constexpr qreal H = MvTemplatePainter::ReferenceHeight;

const QColor LineColor(0x7f, 0x9c, 0xc9);
const QColor LightLineColor(0xb9, 0xc8, 0xe0);
const QColor AccentColor(0xe0, 0x5a, 0x5a);
const QColor InkColor(0x40, 0x40, 0x40);
const QColor FieldLineColor(Qt::white);

// Flat caps make a line end exactly at its coordinates, and miter joins keep the corners of
// rectangles sharp. The width is in the painter's units and scales with the picture: a 3 unit pen
// is half a pixel wide in a 320 x 180 preview.
QPen pen(const QColor &color, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen result(color, width, style, Qt::FlatCap, Qt::MiterJoin);
    return result;
}

void setFont(QPainter &p, qreal pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("sans-serif"));
    // QFont takes only whole pixel sizes above zero, hence the rounding and the lower limit of 1.
    // The size is in reference units like the coordinates, so the transform scales the text along
    // with the lines.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    p.setFont(font);
}

// The colour comes from the painter's current pen, so a caller that has just drawn in another
// colour must set the pen again before writing.
void text(QPainter &p, const QRectF &box, const QString &value, int flags = Qt::AlignCenter)
{
    p.drawText(box, flags, value);
}

void hLine(QPainter &p, qreal y, qreal left = 0, qreal right = W)
{
    p.drawLine(QPointF(left, y), QPointF(right, y));
}

void vLine(QPainter &p, qreal x, qreal top = 0, qreal bottom = H)
{
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
}

// Square grid over the whole area; every majorEvery-th line (when set) in the major pen.
void grid(QPainter &p, qreal step, const QPen &minor, int majorEvery = 0, const QPen &major = {})
{
    // Counts the lines so that the major pen falls on index 0, majorEvery, 2 * majorEvery and so
    // on, starting at the left edge. With a step of 40 and majorEvery 5 the major lines lie 200
    // units apart.
    int index = 0;
    // The extra 0.5 keeps the line on the far edge even if repeated adding leaves x slightly above
    // W. A step of 40 gives 49 vertical lines, from 0 to 1920.
    for (qreal x = 0; x <= W + 0.5; x += step, ++index) {
        // The test for majorEvery > 0 has to come first, because the remainder of a division by
        // zero is undefined.
        p.setPen(majorEvery > 0 && index % majorEvery == 0 ? major : minor);
        vLine(p, x);
    }
    // Counting restarts so that the major horizontal lines are measured from the top edge,
    // whatever number of vertical lines came before.
    index = 0;
    for (qreal y = 0; y <= H + 0.5; y += step, ++index) {
        p.setPen(majorEvery > 0 && index % majorEvery == 0 ? major : minor);
        hLine(p, y);
    }
}

// One writing line of a handwriting ruling: the top, middle, base and (optional) descender
// lines, with an optional tint between the middle and the base line.
struct Ruling
{
    qreal lineGap = 40;       // distance between two neighbouring lines of a group
    qreal groupGap = 40;      // free space between two groups
    bool descender = false;   // a fourth line below the base line
    QPen top = pen(LineColor, 2);
    QPen middle = pen(LineColor, 2, Qt::DashLine);
    QPen base = pen(LineColor, 2);
    // Used only when descender is set.
    QPen descent = pen(LightLineColor, 2);
    // A fully transparent colour means no tint, as ruling tests the alpha value. A visible tint
    // should stay translucent where the page colour is meant to show through.
    QColor band = Qt::transparent;
    qreal margin = -1;        // x of a red margin line, none when negative
};

// Repeats the group down the page for as long as a whole one fits. With both gaps at 48 and no
// descender a group is 96 high and starts every 144 units: tops at 48, 192 and so on to 912, which
// makes 7 groups, the last ending at 1008.
void ruling(QPainter &p, const Ruling &r)
{
    const int lines = r.descender ? 4 : 3;
    // Three lines enclose two gaps and four lines enclose three, hence lines - 1.
    const qreal groupHeight = r.lineGap * (lines - 1);
    // At least half a group gap stays free at the bottom. The sum of groupHeight and groupGap must
    // be above zero, or top would never reach the end.
    for (qreal top = r.groupGap; top + groupHeight <= H - r.groupGap / 2; top += groupHeight + r.groupGap) {
        // The tint goes down before the lines of its group, otherwise it would cover half the
        // width of the middle and base lines.
        if (r.band.alpha() > 0)
            p.fillRect(QRectF(0, top + r.lineGap, W, r.lineGap), r.band);
        p.setPen(r.top);
        hLine(p, top);
        p.setPen(r.middle);
        hLine(p, top + r.lineGap);
        p.setPen(r.base);
        hLine(p, top + 2 * r.lineGap);
        if (r.descender) {
            p.setPen(r.descent);
            hLine(p, top + 3 * r.lineGap);
        }
    }
    // Drawn after the groups so that the margin line runs unbroken across them. Zero is a valid
    // position at the left edge, which is why the value for no margin is negative.
    if (r.margin >= 0) {
        p.setPen(pen(AccentColor, 3));
        vLine(p, r.margin);
    }
}

void music(QPainter &p)
{
    p.setPen(pen(InkColor, 2));
    const qreal gap = 20;
    const qreal staffHeight = 4 * gap;
    const qreal spacing = 80;
    // Counts the staves that fit with at least one spacing above the first and below the last:
    // (1080 - 80) / 160 is 6.25, cut to 6.
    const int staves = int((H - spacing) / (staffHeight + spacing));
    // Centres the block of staves and the spaces between them: 1080 - 6 * 80 - 5 * 80 leaves 200,
    // so the first staff starts at 100 and the last ends at 980.
    const qreal first = (H - staves * staffHeight - (staves - 1) * spacing) / 2;
    for (int s = 0; s < staves; ++s) {
        const qreal top = first + s * (staffHeight + spacing);
        for (int l = 0; l < 5; ++l)
            hLine(p, top + l * gap, 80, W - 80);
        vLine(p, 80, top, top + staffHeight);
        vLine(p, W - 80, top, top + staffHeight);
    }
}

void seyes(QPainter &p, bool redLine)
{
    const qreal unit = 8;  // 2 mm: four small lines to a 8 mm square
    const qreal square = 4 * unit;
    int index = 0;
    // Every fourth line, at y 0, 32, 64 and so on, takes the heavier pen, so that it forms squares
    // with the vertical lines drawn 32 units apart.
    for (qreal y = 0; y <= H; y += unit, ++index) {
        p.setPen(index % 4 == 0 ? pen(LineColor, 2) : pen(LightLineColor, 1));
        hLine(p, y);
    }
    p.setPen(pen(LineColor, 2));
    // With the red line the vertical lines start one square to its right, at x 192 against 160.
    // The margin to its left then holds only horizontal lines.
    for (qreal x = redLine ? 6 * square : 0; x <= W; x += square)
        vLine(p, x);
    if (redLine) {
        p.setPen(pen(AccentColor, 3));
        vLine(p, 5 * square);
    }
}

// Splits the width inside the margins evenly among the titles: three columns are 1840 / 3, about
// 613 units wide. When subtitles are given there must be one for each title, since both lists are
// read with the same index.
void columns(QPainter &p, const QStringList &titles, const QStringList &subtitles = {})
{
    const qreal margin = 40;
    // The taller header stacks two boxes, the title from 10 to 70 and the subtitle from 70 to 120.
    // Without subtitles the title box is 70 high with 10 units free above and below.
    const qreal header = subtitles.isEmpty() ? 90 : 130;
    const qreal width = (W - 2 * margin) / titles.size();
    p.setPen(pen(InkColor, 3));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < titles.size(); ++i) {
        const QRectF column(margin + i * width, margin, width, H - 2 * margin);
        p.drawRect(column);
        p.drawLine(column.topLeft() + QPointF(0, header), column.topRight() + QPointF(0, header));
        setFont(p, 44, true);
        text(p, QRectF(column.left(), column.top() + 10, width, subtitles.isEmpty() ? header - 20 : 60), titles.at(i));
        if (!subtitles.isEmpty()) {
            setFont(p, 28);
            text(p, QRectF(column.left(), column.top() + 70, width, 50), subtitles.at(i));
        }
    }
}

void list(QPainter &p)
{
    p.fillRect(QRectF(0, 0, W, H), QColor(0xff, 0xfd, 0xf5));
    p.fillRect(QRectF(0, 0, W, 140), QColor(0xf3, 0xc6, 0x5b));
    p.setPen(pen(InkColor, 2));
    setFont(p, 64, true);
    text(p, QRectF(0, 0, W, 140), QStringLiteral("List"));
    // Rows start at 220, 300 and so on to 1020, which gives 11 of them. The box spans y - 20 to y
    // + 24, and the writing line lies a little below its bottom edge at y + 30.
    for (qreal y = 220; y < H - 20; y += 80) {
        p.setPen(pen(LightLineColor, 2));
        hLine(p, y + 30, 200, W - 120);
        p.setPen(pen(InkColor, 3));
        p.drawRoundedRect(QRectF(120, y - 20, 44, 44), 6, 6);
    }
}

void basketball(QPainter &p)
{
    p.fillRect(QRectF(0, 0, W, H), QColor(0xd8, 0x9a, 0x5b));
    const QRectF court(100, 60, W - 200, H - 120);
    p.setPen(pen(FieldLineColor, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(court);
    vLine(p, court.center().x(), court.top(), court.bottom());
    p.drawEllipse(court.center(), 110, 110);
    // Draws both halves with the same code. Edge is the end line and dir points from it into the
    // court, so edge + dir * distance gives mirrored positions.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const qreal edge = left ? court.left() : court.right();
        const qreal dir = left ? 1 : -1;
        const qreal keyLength = 350;
        // A QRectF starts at its left side, so the right key begins keyLength before the edge: 100
        // to 450 on the left, 1470 to 1820 on the right.
        const QRectF key(left ? edge : edge - keyLength, court.center().y() - 120, keyLength, 240);
        p.drawRect(key);
        p.drawEllipse(QPointF(edge + dir * keyLength, court.center().y()), 110, 110);
        // The three-point line: straight near the side lines, then an arc around the basket.
        const QPointF basket(edge + dir * 90, court.center().y());
        // The radius belongs together with the 50 units used for the straight parts. Half the
        // court height is 480, and 480 - 430 = 50, so the arc begins and ends exactly at the
        // height of the straight lines. Changing only one of them would make arcTo add a slanted
        // joining line.
        const qreal radius = 430;
        QPainterPath arc;
        arc.moveTo(edge, court.top() + 50);
        arc.lineTo(basket.x(), court.top() + 50);
        // Qt counts angles anticlockwise from three o'clock, so 90 is the top of the circle. A
        // sweep of -180 runs clockwise through the right side for the left basket, and +180 bulges
        // the other way for the right one.
        arc.arcTo(QRectF(basket.x() - radius, basket.y() - radius, 2 * radius, 2 * radius), 90, left ? -180 : 180);
        arc.lineTo(edge, court.bottom() - 50);
        p.drawPath(arc);
        p.drawEllipse(basket, 16, 16);
    }
}

void soccer(QPainter &p)
{
    p.fillRect(QRectF(0, 0, W, H), QColor(0x4c, 0xa0, 0x4c));
    // Darkens stripes 0, 2, 4 and so on up to 10, each 160 units wide, over the lighter ground
    // filled before.
    for (int stripe = 0; stripe < 12; stripe += 2)
        p.fillRect(QRectF(stripe * W / 12, 0, W / 12, H), QColor(0x45, 0x96, 0x45));
    const QRectF field(80, 60, W - 160, H - 120);
    p.setPen(pen(FieldLineColor, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(field);
    vLine(p, field.center().x(), field.top(), field.bottom());
    p.drawEllipse(field.center(), 140, 140);
    p.setBrush(FieldLineColor);
    p.drawEllipse(field.center(), 6, 6);
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const qreal edge = left ? field.left() : field.right();
        const qreal dir = left ? 1 : -1;
        // The centre spot, and later the spot of the first side, leave a white brush behind.
        // Without this reset the three rectangles would be filled.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(left ? edge : edge - 250, field.center().y() - 300, 250, 600));
        p.drawRect(QRectF(left ? edge : edge - 90, field.center().y() - 140, 90, 280));
        // The goal lies outside the field, so its offset is the reverse of the two boxes above: 50
        // to 80 on the left side.
        p.drawRect(QRectF(left ? edge - 30 : edge, field.center().y() - 60, 30, 120));
        const QPointF spot(edge + dir * 170, field.center().y());
        // drawArc takes sixteenths of a degree. The spot is 80 units short of the 250 unit box
        // line, and at 53 degrees the circle of radius 140 is about 84 units from the spot, so
        // only the part outside the box is drawn. The right side is the mirror image, from 180 -
        // 53 = 127 degrees.
        p.drawArc(QRectF(spot.x() - 140, spot.y() - 140, 280, 280), left ? -53 * 16 : 127 * 16, 106 * 16);
        p.setBrush(FieldLineColor);
        p.drawEllipse(spot, 6, 6);
    }
}

void football(QPainter &p)
{
    p.fillRect(QRectF(0, 0, W, H), QColor(0x3f, 0x8f, 0x3f));
    const QRectF field(60, 80, W - 120, H - 160);
    // An end zone is a twelfth of the field, 150 units, which is ten of the 15 unit yards computed
    // next. The lengths in the loops below can therefore be given in yards.
    const qreal endZone = field.width() / 12;
    const qreal yard = (field.width() - 2 * endZone) / 100;
    p.fillRect(QRectF(field.left(), field.top(), endZone, field.height()), QColor(0x2d, 0x5f, 0xa8));
    p.fillRect(QRectF(field.right() - endZone, field.top(), endZone, field.height()), QColor(0xb8, 0x3b, 0x3b));
    p.setPen(pen(FieldLineColor, 5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(field);
    setFont(p, 48, true);
    for (int y = 0; y <= 100; y += 5) {
        const qreal x = field.left() + endZone + y * yard;
        p.setPen(pen(FieldLineColor, y % 10 == 0 ? 5 : 3));
        vLine(p, x, field.top(), field.bottom());
        // The lines at 0 and 100 border the end zones and get no number.
        if (y % 10 == 0 && y > 0 && y < 100) {
            // The numbers count up to 50 at the middle and down again, so the line at 70 is
            // labelled 30.
            const QString label = QString::number(y <= 50 ? y : 100 - y);
            text(p, QRectF(x - 60, field.top() + 60, 120, 60), label);
            text(p, QRectF(x - 60, field.bottom() - 120, 120, 60), label);
        }
    }
    p.setPen(pen(FieldLineColor, 3));
    for (int y = 1; y < 100; ++y) {
        const qreal x = field.left() + endZone + y * yard;
        // The two rows of short marks lie at 40 and 60 percent of the field height, y 448 and 632.
        for (qreal hash : {field.top() + field.height() * 0.4, field.top() + field.height() * 0.6})
            p.drawLine(QPointF(x, hash - 8), QPointF(x, hash + 8));
    }
}

void baseball(QPainter &p)
{
    p.fillRect(QRectF(0, 0, W, H), QColor(0x4c, 0xa0, 0x4c));
    const QPointF home(W / 2, H - 80);
    const qreal base = 420;
    // The diamond stands on its corner, so a side of 420 units goes about 297 units sideways and
    // 297 up. Up is negative because y grows downwards.
    const QPointF first = home + QPointF(base / qSqrt(2), -base / qSqrt(2));
    // Second base is a full diagonal above home, 420 * sqrt(2) or about 594 units, which leaves it
    // 420 units from first and third.
    const QPointF second = home + QPointF(0, -base * qSqrt(2));
    const QPointF third = home + QPointF(-base / qSqrt(2), -base / qSqrt(2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x8e, 0x5a));
    p.drawEllipse(QPointF(W / 2, second.y() + 120), 420, 380);
    p.setBrush(QColor(0x4c, 0xa0, 0x4c));
    // Grass coloured like the ground is laid over the brown ellipse, so the ellipse must be drawn
    // first. The corners are pulled in by 60 units towards the middle, which leaves a brown path
    // under the bases.
    p.drawPolygon(QPolygonF({home + QPointF(0, -60), first + QPointF(-60, 0), second + QPointF(0, 60),
                             third + QPointF(60, 0)}));
    p.setPen(pen(FieldLineColor, 5));
    // Equal steps in x and y make a 45 degree line, so the two lines pass through first and third
    // base.
    p.drawLine(home, home + QPointF(900, -900));
    p.drawLine(home, home + QPointF(-900, -900));
    p.setBrush(FieldLineColor);
    for (const QPointF &bag : {first, second, third})
        p.drawRect(QRectF(bag - QPointF(18, 18), QSizeF(36, 36)));
    p.drawPolygon(QPolygonF({home + QPointF(-18, -18), home + QPointF(18, -18), home + QPointF(18, 0),
                             home + QPointF(0, 18), home + QPointF(-18, 0)}));
    p.setBrush(QColor(0xc6, 0x8e, 0x5a));
    p.setPen(Qt::NoPen);
    p.drawEllipse((home + second) / 2, 40, 40);
}

void numberedChart(QPainter &p, bool multiplication)
{
    p.fillRect(QRectF(0, 0, W, H), Qt::white);
    // The multiplication table needs one more row and column for the headers, giving factors 1 to
    // 10. The cells shrink from 100 units to about 91, so that the chart still fills the height
    // between the margins.
    const int cells = multiplication ? 11 : 10;
    const qreal side = (H - 80) / cells;
    const QPointF origin((W - side * cells) / 2, 40);
    setFont(p, side * 0.42, true);
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const QRectF cell(origin + QPointF(column * side, row * side), QSizeF(side, side));
            QString label;
            if (!multiplication) {
                // Row and column count from zero: row 2, column 4 gives 25.
                label = QString::number(row * 10 + column + 1);
            } else if (row == 0 && column == 0) {
                label = QStringLiteral("\u00d7");
            } else {
                // The first row shows the column number, the first column shows the row number,
                // and the other cells show the product, such as 56 at row 7, column 8.
                label = QString::number(row == 0 ? column : column == 0 ? row : row * column);
            }
            const bool header = multiplication && (row == 0 || column == 0);
            // Tints the fifth and tenth columns.
            const bool tinted = !multiplication && (column + 1) % 5 == 0;
            // The fill comes before the outline and the label, which it would otherwise hide.
            if (header || tinted)
                p.fillRect(cell, header ? QColor(0xd6, 0xe4, 0xf7) : QColor(0xfb, 0xf0, 0xd0));
            p.setPen(pen(InkColor, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell);
            text(p, cell, label);
        }
    }
}

void clockFace(QPainter &p)
{
    const QPointF centre(W / 2, H / 2);
    const qreal radius = H / 2 - 60;
    p.setPen(pen(InkColor, 8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    for (int tick = 0; tick < 60; ++tick) {
        const qreal angle = qDegreesToRadians(tick * 6.0);
        // Angles start at twelve o'clock and run clockwise, so x is the sine and y the negated
        // cosine. Tick 15 is at 90 degrees and gives (1, 0), the three o'clock position.
        const QPointF direction(qSin(angle), -qCos(angle));
        const bool hour = tick % 5 == 0;
        p.setPen(pen(InkColor, hour ? 8 : 3));
        // The ticks stop 8 units short of the radius. The outline is 8 wide and reaches 4 units
        // inwards, so a small gap remains.
        p.drawLine(centre + direction * (radius - (hour ? 50 : 25)), centre + direction * (radius - 8));
    }
    setFont(p, 64, true);
    p.setPen(pen(InkColor, 2));
    for (int hour = 1; hour <= 12; ++hour) {
        const qreal angle = qDegreesToRadians(hour * 30.0);
        const QPointF at = centre + QPointF(qSin(angle), -qCos(angle)) * (radius - 110);
        text(p, QRectF(at - QPointF(60, 45), QSizeF(120, 90)), QString::number(hour));
    }
    p.setBrush(InkColor);
    p.drawEllipse(centre, 14, 14);
}

// Direction must have length 1, since it is multiplied by the head's length of 30 and half width
// of 14. A tip at (1830, 540) pointing to (1, 0) has its other corners at (1800, 554) and (1800,
// 526). The head takes the current pen's colour, and the brush is left empty afterwards.
void arrowHead(QPainter &p, const QPointF &tip, const QPointF &direction)
{
    const QPointF normal(-direction.y(), direction.x());
    p.setBrush(p.pen().color());
    p.drawPolygon(QPolygonF({tip, tip - direction * 30 + normal * 14, tip - direction * 30 - normal * 14}));
    p.setBrush(Qt::NoBrush);
}

void numberLine(QPainter &p)
{
    const qreal y = H / 2;
    const qreal left = 100;
    const qreal right = W - 100;
    p.setPen(pen(InkColor, 5));
    hLine(p, y, left, right);
    arrowHead(p, QPointF(left - 10, y), QPointF(-1, 0));
    arrowHead(p, QPointF(right + 10, y), QPointF(1, 0));
    // Leaves 60 units at both ends between the outer ticks and the line's ends: (1720 - 120) / 20
    // = 80 per number. This puts -10 at x 160, 0 at the page centre 960 and 10 at 1760.
    const qreal step = (right - left - 120) / 20;
    setFont(p, 40);
    for (int n = -10; n <= 10; ++n) {
        const qreal x = left + 60 + (n + 10) * step;
        p.setPen(pen(InkColor, n == 0 ? 6 : 4));
        vLine(p, x, y - (n == 0 ? 36 : 24), y + (n == 0 ? 36 : 24));
        text(p, QRectF(x - 50, y + 40, 100, 60), QString::number(n));
    }
}

void coordinatePlane(QPainter &p, bool fourQuadrants)
{
    const qreal step = 40;
    grid(p, step, pen(LightLineColor, 2), 5, pen(LineColor, 2));
    // The origin is a whole number of steps from the top left corner, so the axes fall on grid
    // lines. With four quadrants it is at (960, 560), as half the height, 540, is not a multiple
    // of 40.
    const QPointF origin = fourQuadrants ? QPointF(24 * step, 14 * step) : QPointF(4 * step, 24 * step);
    p.setPen(pen(InkColor, 4));
    hLine(p, origin.y(), 0, W - 10);
    vLine(p, origin.x(), 10, H);
    arrowHead(p, QPointF(W - 6, origin.y()), QPointF(1, 0));
    arrowHead(p, QPointF(origin.x(), 6), QPointF(0, -1));
    if (fourQuadrants) {
        arrowHead(p, QPointF(6, origin.y()), QPointF(-1, 0));
        arrowHead(p, QPointF(origin.x(), H - 6), QPointF(0, 1));
    }
    setFont(p, 22);
    p.setPen(pen(InkColor, 2));
    // Starts one step inside the left edge and stops before the last step on the right: -23 to 22
    // with four quadrants. With one quadrant the start is still negative, and the test in the loop
    // drops those numbers.
    for (int i = -int(origin.x() / step) + 1; origin.x() + i * step < W - step; ++i) {
        if (i != 0 && (fourQuadrants || i > 0))
            text(p, QRectF(origin.x() + i * step - 20, origin.y() + 4, 40, 28), QString::number(i));
    }
    // Values grow upwards while y grows downwards, so the offset is subtracted: 1 is written 40
    // units above the origin.
    for (int i = -int((H - origin.y()) / step) + 1; origin.y() - i * step > step; ++i) {
        if (i != 0 && (fourQuadrants || i > 0))
            text(p, QRectF(origin.x() - 46, origin.y() - i * step - 14, 40, 28), QString::number(i),
                 Qt::AlignRight | Qt::AlignVCenter);
    }
    // Zero is left out of both loops and written once here, below and to the left of the origin,
    // where it belongs to both axes.
    text(p, QRectF(origin.x() - 46, origin.y() + 4, 40, 28), QStringLiteral("0"), Qt::AlignRight | Qt::AlignTop);
    if (fourQuadrants) {
        setFont(p, 36, true);
        text(p, QRectF(W - 70, origin.y() - 60, 50, 50), QStringLiteral("x"));
        text(p, QRectF(origin.x() + 14, 14, 50, 50), QStringLiteral("y"));
    }
}

void periodicTable(QPainter &p)
{
    // Ordered by atomic number from 1, so the symbol for z is at index z - 1. The order must stay
    // complete, as a missing entry would shift all that follow.
    static const char *const symbols[] = {
        "H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ar",
        "K", "Ca", "Sc", "Ti", "V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br",
        "Kr", "Rb", "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te",
        "I", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm",
        "Yb", "Lu", "Hf", "Ta", "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn",
        "Fr", "Ra", "Ac", "Th", "Pa", "U", "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr",
        "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};
    // The atomic number that opens each period. The closing 119 ends the search for the last
    // period, so place must not be called with a z above 118.
    constexpr int periodStart[] = {1, 3, 11, 19, 37, 55, 87, 119};
    const qreal cell = 96;
    const QPointF origin((W - 18 * cell) / 2, 40);
    auto place = [&](int z) -> QPoint {  // (column, row); rows 8 and 9 hold the f-block
        int period = 0;
        while (z >= periodStart[period + 1])
            ++period;
        // Position within the period, from zero. Iron, 26, lies in the period that starts at 19
        // and has offset 7, which gives column 7 of row 3.
        const int offset = z - periodStart[period];
        if (period == 0)
            return {z == 1 ? 0 : 17, 0};
        // The two short periods of eight leave a gap of ten columns after their second element:
        // aluminium, 13, has offset 2 and goes to column 12.
        if (period <= 2)
            return {offset < 2 ? offset : offset + 10, period};
        if (period <= 4)
            return {offset, period};
        if (offset < 2)
            return {offset, period};
        // Offsets 2 to 16 are the fifteen elements moved to the lower rows, in columns 3 to 17.
        // Lanthanum, 57, with offset 2 goes to column 3 of row 8.
        if (offset < 17)
            return {offset + 1, period + 3};  // lanthanides and actinides below the table
        // Continues after the elements moved out: hafnium, 72, has offset 17 and goes to column 3,
        // so column 2 stays empty in these two periods.
        return {offset - 14, period};
    };
    for (int z = 1; z <= 118; ++z) {
        const QPoint at = place(z);
        // Row 7 stays empty, and a third of a cell, 32 units, is added to the distance. The last
        // row then ends at y 1032, still on the page.
        const qreal gap = at.y() >= 8 ? cell / 3 : 0;
        const QRectF box(origin + QPointF(at.x() * cell, at.y() * cell + gap), QSizeF(cell, cell));
        p.setPen(pen(InkColor, 2));
        p.setBrush(at.y() >= 8 ? QColor(0xf7, 0xe1, 0xc8) : QColor(0xe4, 0xee, 0xfa));
        // Two units off each side leave a gap of four between neighbouring boxes.
        p.drawRect(box.adjusted(2, 2, -2, -2));
        setFont(p, 18);
        text(p, box.adjusted(8, 6, -8, 0), QString::number(z), Qt::AlignLeft | Qt::AlignTop);
        setFont(p, 38, true);
        text(p, box.adjusted(0, 18, 0, 0), QString::fromLatin1(symbols[z - 1]));
    }
}

void worldMap(QPainter &p, bool graticule, const QString &label)
{
    const QRectF frame(60, 60, W - 120, H - 120);
    if (graticule) {
        p.setPen(pen(LightLineColor, 2));
        setFont(p, 22);
        for (int longitude = -180; longitude <= 180; longitude += 30) {
            // Degrees map linearly to the frame: 30 degrees of longitude are 150 units, and
            // longitude 0 falls on the centre at 960. The divisor 360.0 keeps the division from
            // being cut to whole numbers.
            const qreal x = frame.left() + (longitude + 180) / 360.0 * frame.width();
            vLine(p, x, frame.top(), frame.bottom());
            text(p, QRectF(x - 40, frame.bottom() + 4, 80, 40), QString::number(longitude) + QChar(0xb0));
        }
        for (int latitude = -90; latitude <= 90; latitude += 30) {
            // Latitude 90 is at the top, so the value is taken from 90 before scaling: latitude 30
            // gives 60 + 60 / 180 * 960 = 380.
            const qreal y = frame.top() + (90 - latitude) / 180.0 * frame.height();
            p.setPen(pen(latitude == 0 ? LineColor : LightLineColor, 2));
            hLine(p, y, frame.left(), frame.right());
            text(p, QRectF(frame.left() - 60, y - 20, 56, 40), QString::number(latitude) + QChar(0xb0),
                 Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // The frame follows the graticule so that its heavier pen covers the outermost lines, which
    // lie exactly on its border.
    p.setPen(pen(LineColor, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(pen(LineColor, 2));
    setFont(p, 56, true);
    text(p, frame, label);
}

using Draw = std::function<void(QPainter &)>;

struct Template
{
    QString name;
    // Has to match what draw does: with false the function is expected to cover the whole area
    // itself, with true it leaves the ground alone. Render takes its image format from this value.
    bool alpha;
    Draw draw;
};

// Setting both gaps to the same value spaces all lines on the page evenly, so the groups differ
// from a plain ruling only by their pens, tint and margin.
Ruling handwriting(qreal gap)
{
    Ruling r;
    r.lineGap = gap;
    r.groupGap = gap;
    return r;
}

// Built once on the first call and never changed afterwards, so references and pointers into the
// list stay valid. The order of the add calls is the order that names() returns, and a new
// background needs only one more call.
const QList<Template> &templates()
{
    static const QList<Template> all = [] {
        QList<Template> t;
        auto add = [&t](const char *name, bool alpha, Draw draw) {
            t.append({QString::fromLatin1(name), alpha, std::move(draw)});
        };
        add("bg_coordinate", true, [](QPainter &p) { grid(p, 40, pen(LightLineColor, 2), 5, pen(LineColor, 3)); });
        add("bg_music", true, music);
        add("bg_english", true, [](QPainter &p) {
            Ruling r = handwriting(36);
            r.descender = true;
            ruling(p, r);
        });
        add("bg_handwriting_paper", true, [](QPainter &p) { ruling(p, handwriting(48)); });
        add("bg_handwriting_paper_2", true, [](QPainter &p) { ruling(p, handwriting(36)); });
        add("bg_handwriting_paper_3", true, [](QPainter &p) { ruling(p, handwriting(64)); });
        add("bg_handwriting_paper_4", true, [](QPainter &p) {
            Ruling r = handwriting(48);
            r.base = pen(AccentColor, 3);
            ruling(p, r);
        });
        add("bg_handwriting_paper_5", true, [](QPainter &p) {
            Ruling r = handwriting(48);
            // The fourth value is the alpha. It must be above zero for the tint to be drawn, and
            // this low value lets the page colour through.
            r.band = QColor(0x7f, 0x9c, 0xc9, 0x30);
            ruling(p, r);
        });
        add("bg_handwriting_paper_6", true, [](QPainter &p) {
            Ruling r = handwriting(48);
            r.margin = 160;
            ruling(p, r);
        });
        add("bg_qld_syllabus", true, [](QPainter &p) {
            Ruling r = handwriting(40);
            r.descender = true;
            r.middle = pen(LineColor, 3, Qt::DotLine);
            r.descent = pen(LineColor, 3, Qt::DotLine);
            ruling(p, r);
        });
        add("bg_qld_alternate", true, [](QPainter &p) {
            Ruling r = handwriting(40);
            r.descender = true;
            r.middle = pen(LineColor, 3, Qt::DotLine);
            r.band = QColor(0x9c, 0xd0, 0x8f, 0x50);
            ruling(p, r);
        });
        add("bg_qld_syllabus_beginner", true, [](QPainter &p) {
            Ruling r = handwriting(64);
            r.middle = pen(LineColor, 3, Qt::DotLine);
            ruling(p, r);
        });
        add("bg_qld_alternate_beginner", true, [](QPainter &p) {
            Ruling r = handwriting(64);
            r.middle = pen(LineColor, 3, Qt::DotLine);
            r.band = QColor(0x9c, 0xd0, 0x8f, 0x50);
            ruling(p, r);
        });
        add("bg_nsw_syllabus", true, [](QPainter &p) {
            Ruling r = handwriting(44);
            r.descender = true;
            r.middle = pen(AccentColor, 2, Qt::DashLine);
            ruling(p, r);
        });
        add("bg_nsw_alternate", true, [](QPainter &p) {
            Ruling r = handwriting(44);
            r.descender = true;
            r.middle = pen(AccentColor, 2, Qt::DashLine);
            r.band = QColor(0xf3, 0xc6, 0x5b, 0x50);
            ruling(p, r);
        });
        add("bg_list", false, list);
        add("bg_basketball", false, basketball);
        add("bg_soccer", false, soccer);
        add("bg_football", false, football);
        add("bg_baseball", false, baseball);
        add("bg_teampost_3", true, [](QPainter &p) {
            columns(p, {QStringLiteral("Team 1"), QStringLiteral("Team 2"), QStringLiteral("Team 3")});
        });
        add("bg_teampost_2", true, [](QPainter &p) { columns(p, {QStringLiteral("Team 1"), QStringLiteral("Team 2")}); });
        add("bg_week_calendar", true, [](QPainter &p) {
            columns(p, {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                        QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")});
        });
        add("bg_kwl_chart", true, [](QPainter &p) {
            columns(p, {QStringLiteral("K"), QStringLiteral("W"), QStringLiteral("L")},
                    {QStringLiteral("What I Know"), QStringLiteral("What I Want to Know"),
                     QStringLiteral("What I Learned")});
        });
        add("bg_hundreds_chart", false, [](QPainter &p) { numberedChart(p, false); });
        add("bg_multiplication_chart", false, [](QPainter &p) { numberedChart(p, true); });
        add("bg_clock_face", true, clockFace);
        add("bg_number_line", true, numberLine);
        add("bg_coordinate_plane", true, [](QPainter &p) { coordinatePlane(p, false); });
        add("bg_coordinate_plane_xy", true, [](QPainter &p) { coordinatePlane(p, true); });
        // Ten steps of 20 units give the same 200 unit distance between major lines as the five
        // steps of 40 in the next entry.
        add("bg_5mm", true, [](QPainter &p) { grid(p, 20, pen(LightLineColor, 1), 10, pen(LineColor, 2)); });
        add("bg_10mm", true, [](QPainter &p) { grid(p, 40, pen(LightLineColor, 2), 5, pen(LineColor, 2)); });
        add("bg_seyes", true, [](QPainter &p) { seyes(p, false); });
        add("bg_seyes_red_line", true, [](QPainter &p) { seyes(p, true); });
        add("bg_periodic_table", true, periodicTable);
        add("bg_worldmap", true, [](QPainter &p) { worldMap(p, false, QStringLiteral("World map")); });
        add("bg_worldmap_latitude_longitude", true, [](QPainter &p) {
            worldMap(p, true, QStringLiteral("World map: latitude and longitude"));
        });
        add("bg_worldmap_blank", true, [](QPainter &p) { worldMap(p, false, QStringLiteral("Blank world map")); });
        return t;
    }();
    return all;
}

// Compares names exactly, including case, and returns null for an unknown name. The pointer refers
// to the shared list, so the caller must not delete it.
const Template *findTemplate(const QString &name)
{
    for (const Template &t : templates()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

} // namespace

// Derived from the table on first use, so the names offered and the names that can be drawn stay
// the same set.
const QStringList &MvTemplatePainter::names()
{
    static const QStringList all = [] {
        QStringList result;
        for (const Template &t : templates())
            result.append(t.name);
        return result;
    }();
    return all;
}

bool MvTemplatePainter::isTemplate(const QString &name)
{
    return findTemplate(name) != nullptr;
}

// Gives false for an unknown name as well as for an opaque template; isTemplate tells the two
// apart.
bool MvTemplatePainter::hasAlpha(const QString &name)
{
    const Template *t = findTemplate(name);
    return t && t->alpha;
}

bool MvTemplatePainter::paint(QPainter &painter, const QString &name, const QSizeF &size)
{
    const Template *t = findTemplate(name);
    if (!t || size.isEmpty())
        return false;
    // Save and restore let the drawing functions change pen, brush and font freely without
    // affecting the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scale is applied on top of the transform the caller has set, so a translated painter
    // draws at its own place. Both directions scale separately: 320 x 180 gives 1/6 for both,
    // while a size that is not 16:9 stretches the picture.
    painter.scale(size.width() / W, size.height() / H);
    t->draw(painter);
    painter.restore();
    return true;
}

QImage MvTemplatePainter::render(const QString &name, const QSize &size)
{
    if (!isTemplate(name) || size.isEmpty())
        return {};
    // Opaque templates need no alpha channel and use RGB32; the others use premultiplied ARGB so
    // that the empty parts stay transparent.
    QImage image(size, hasAlpha(name) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // QImage is null when its memory could not be allocated, and a painter could not be opened on
    // it.
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels, so it must be filled before templates that draw only
    // lines are painted.
    image.fill(hasAlpha(name) ? QColor(Qt::transparent) : QColor(Qt::white));
    QPainter painter(&image);
    paint(painter, name, QSizeF(size));
    // Ends painting before the image is handed over; otherwise the local painter would still be
    // active on it at the return.
    painter.end();
    return image;
}

// These strings are compared again in paintStyleIcon, so a new style needs both an entry here and
// a branch there. StyleNone has no branch and shows just the empty frame.
const QStringList &MvTemplatePainter::styleNames()
{
    static const QStringList all{QStringLiteral("StyleNone"),      QStringLiteral("StyleGrid"),
                                 QStringLiteral("StyleWideRuled"), QStringLiteral("StyleHLine"),
                                 QStringLiteral("StyleSpot"),      QStringLiteral("StyleTriangle")};
    return all;
}

bool MvTemplatePainter::paintStyleIcon(QPainter &painter, const QString &style, qreal side)
{
    if (!styleNames().contains(style) || side <= 0)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon is laid out on a square of 36 units, so a side of 36 draws it unscaled.
    painter.scale(side / 36.0, side / 36.0);
    const QRectF frame(3, 3, 30, 30);
    painter.setPen(pen(QColor(0x5e, 0x5e, 0x5e), 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 3, 3);
    // Limits the pattern to the inside of the frame, so lines may run past it without crossing the
    // border. The restore at the end removes the clip again.
    painter.setClipRect(frame.adjusted(1, 1, -1, -1));
    painter.setPen(pen(QColor(0x8a, 0x8a, 0x8a), 1));
    if (style == QLatin1String("StyleGrid")) {
        // Gives lines at 9, 15, 21 and 27. The loop stops before 33, where the frame itself lies.
        for (qreal v = 9; v < 33; v += 6) {
            painter.drawLine(QPointF(v, 3), QPointF(v, 33));
            painter.drawLine(QPointF(3, v), QPointF(33, v));
        }
    } else if (style == QLatin1String("StyleWideRuled")) {
        for (qreal y = 11; y < 33; y += 8)
            painter.drawLine(QPointF(3, y), QPointF(33, y));
    } else if (style == QLatin1String("StyleHLine")) {
        for (qreal y = 8; y < 33; y += 4)
            painter.drawLine(QPointF(3, y), QPointF(33, y));
    } else if (style == QLatin1String("StyleSpot")) {
        // The dots are filled shapes, so the pen is switched off and the grey moves to the brush.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8a, 0x8a, 0x8a));
        for (qreal y = 9; y < 33; y += 6) {
            for (qreal x = 9; x < 33; x += 6)
                painter.drawEllipse(QPointF(x, y), 1.1, 1.1);
        }
    } else if (style == QLatin1String("StyleTriangle")) {
        const qreal step = 8;
        // Height of an equilateral triangle with side 8, about 6.93. Over that height the slanted
        // lines shift by 4, half a step, so they cross exactly on the horizontal lines.
        const qreal rise = step * qSqrt(3.0) / 2;
        for (qreal y = 3; y < 34; y += rise)
            painter.drawLine(QPointF(3, y), QPointF(33, y));
        for (qreal x = -30; x < 40; x += step) {
            painter.drawLine(QPointF(x, 3), QPointF(x + 30 / qSqrt(3.0), 33));
            painter.drawLine(QPointF(x, 3), QPointF(x - 30 / qSqrt(3.0), 33));
        }
    }
    painter.restore();
    return true;
}

// Needs no save and restore, because fillRect with a colour leaves the painter's pen and brush
// untouched. The pattern repeats every 24 units, so a tile whose sides are multiples of 24, such
// as 48 x 48, joins without a seam.
void MvTemplatePainter::paintTransparencyPattern(QPainter &painter, const QSizeF &size)
{
    const qreal square = 12;
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    for (int row = 0; row * square < size.height(); ++row) {
        // Even rows start with column 0 and odd rows with column 1, which shifts the grey squares
        // by one from row to row.
        for (int column = row % 2; column * square < size.width(); column += 2)
            painter.fillRect(QRectF(column * square, row * square, square, square), QColor(0xe6, 0xe6, 0xe6));
    }
}
