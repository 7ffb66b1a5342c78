#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

// Draws the built-in page background templates and the background style icons.
//
// Every template is drawn on a reference area of 1920 x 1080 units that the painter's transform
// scales to the target, so the same code gives the small previews, the Full HD and the 4K
// pictures. Templates with a transparent background draw only their lines, the others fill the
// whole area. The code only uses data it holds itself: the world maps, whose outlines it does not
// have, are drawn as a labelled frame (with the graticule where the template has one).
class MvTemplatePainter
{
public:
    MvTemplatePainter() = delete;

    static constexpr int ReferenceWidth = 1920;
    static constexpr int ReferenceHeight = 1080;

    // The template names in the order the chooser shows them.
    static const QStringList &names();
    static bool isTemplate(const QString &name);
    // Whether the template leaves its background transparent (the page colour shows through).
    static bool hasAlpha(const QString &name);

    // Draws the template into the rectangle (0, 0, size); false for an unknown name.
    static bool paint(QPainter &painter, const QString &name, const QSizeF &size);
    // The template as a picture of the given size; a null image for an unknown name.
    static QImage render(const QString &name, const QSize &size);

    // The page background styles the background pop offers, named as the page model's
    // enumerators ("StyleGrid" gives the icon "bg_icon_StyleGrid.svg").
    static const QStringList &styleNames();
    // Draws the icon of the style into the square (0, 0, side, side); false for an unknown style.
    static bool paintStyleIcon(QPainter &painter, const QString &style, qreal side);

    // The checkerboard behind previews of transparent templates.
    static void paintTransparencyPattern(QPainter &painter, const QSizeF &size);
};
