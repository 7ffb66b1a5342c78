#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory> // for shared_ptr
#include <vector> // for vector

class QTransform;

// A PowerPoint package (".pptx", unpacked into a folder) read as the presentation's object
// model: the slide size, the slides in show order, and for each slide its background colour and
// its shapes with the values PowerPoint's automation would report for them (kind, preset shape,
// box in points, rotation, fill and line, text paragraphs with their bullets, picture).
//
// The package is untrusted. Parts are read only inside the package folder, as regular files of
// bounded size, through internal relationships: a relationship with TargetMode="External" is
// never followed. XML is read with QXmlStreamReader into a bounded element tree; nothing of a
// part is fetched or run.
//
// What PowerPoint inherits is resolved here: placeholders take their box and list styles from
// the layout's and the master's placeholder of the same kind, paragraphs their bullets and
// alignment from the shape's list style, then those placeholders, then the master's text styles
// (or the presentation's default text style for shapes that are no placeholder); scheme colours
// map through the master's colour map onto its theme; children of groups are placed through the
// groups' child offsets and extents.
//
// Units: EMU are turned into points (12700 EMU a point), angles into degrees.
class MvPresentationSource
{
public:
    // The shape kinds PowerPoint reports ("Type"), of those a slide can hold.
    enum ShapeType {
        TypeOther = 0,
        TypeAutoShape = 1,
        TypeChart = 3,
        TypeFreeform = 5,
        TypeGroup = 6,
        TypeLine = 9,
        TypePicture = 13,
        TypePlaceholder = 14,
        TypeTextBox = 17,
        TypeTable = 19,
        TypeInk = 22,
    };

    // "Bullet.Type" of a paragraph.
    enum BulletType { BulletNone = 0, BulletUnnumbered = 1, BulletNumbered = 2 };

    struct Paragraph
    {
        int bulletType = BulletNone;
        int bulletNumber = 0; // of a numbered bullet
        int alignment = 1;    // "ParagraphFormat.Alignment": 1 left ... 5 distribute
        QString text;         // without the paragraph's end
    };

    // A range of characters of a slide part's text.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    struct Shape
    {
        QString id;               // "Id": unique within its slide
        QString name;
        int type = TypeOther;     // "Type"
        int autoShapeType = -2;   // "AutoShapeType": -2 (mixed) for presets without a number
        QRectF rect;              // "Left", "Top", "Width", "Height" in points
        double rotation = 0;      // "Rotation" in degrees
        bool horizontalFlip = false;
        bool verticalFlip = false;
        QColor fillColor;         // "Fill": fore colour with 1 - transparency as alpha
        QColor lineColor;         // "Line": the same
        double lineWeight = 0;    // "Line.Weight" in points
        bool hasTextFrame = false;
        QList<Paragraph> paragraphs;
        QString mediaPath;        // a picture's image file inside the package, when internal
        QMarginsF crop;           // of the picture, in fractions of each side (a:srcRect)
        Span span;                // the shape's element in its slide part
        QList<Span> textSpans;    // its runs, fields and breaks
        QList<Span> groups;       // the elements of the groups around it, outermost first

        // The text PowerPoint's "TextRange.Text" gives: paragraphs joined by carriage returns.
        QString text() const;
        // Whether the shape's image is a drawing only a renderer can make (freeforms, ink, and
        // pictures in a vector format Qt cannot read).
        bool needsRendering() const;
    };

    MvPresentationSource();
    ~MvPresentationSource();
    MvPresentationSource(const MvPresentationSource &) = delete;
    MvPresentationSource &operator=(const MvPresentationSource &) = delete;

    // Bounds of what one package may make us read.
    static constexpr qint64 MaxPartSize = qint64(64) << 20;
    static constexpr int MaxDepth = 256;
    static constexpr qint64 MaxElements = 1000000;
    static constexpr int MaxSlides = 5000;

    // Reads the package unpacked in `folder`; false with errorString() when it is no
    // presentation.
    bool open(const QString &folder);
    QString errorString() const { return m_error; }
    // Texts of what was read with a fault and left out (a missing picture, a broken slide).
    QStringList warnings() const { return m_warnings; }

    QString folder() const { return m_folder; }
    // "PageSetup.SlideWidth" and "SlideHeight" in points.
    QSizeF slideSize() const { return m_slideSize; }
    // "Slides.Count": every slide, hidden ones too.
    int slideCount() const;
    // The package part of a slide, relative to the folder ("ppt/slides/slide1.xml").
    QString slidePart(int slide) const;
    // The slide part's text, as the spans of its shapes count it.
    QString slideText(int slide) const;
    bool isHidden(int slide) const;
    // "Background.Fill": the slide's own background, else its layout's, else its master's.
    QColor backgroundColor(int slide) const;
    // "Shapes": the slide's shapes in z order, children of groups in place of their group.
    QList<Shape> shapes(int slide) const;

    // The package part a relationship of `part` points at, relative to the folder; empty for an
    // external or missing target or one outside the package.
    QString relationshipTarget(const QString &part, const QString &id) const;

    struct Node;
    struct Part;
    struct Context;

private:
    Context contextOf(int slide) const;
    std::shared_ptr<Part> loadPart(const QString &part) const;
    std::shared_ptr<Part> relatedPart(const Part &from, const QString &typeSuffix) const;
    bool fail(const QString &text);
    void warn(const QString &text) const;

    void readShapeTree(const Context &context, const Node &tree, const QList<Span> &groups,
                       const QTransform &toPage, QList<Shape> *shapes) const;
    bool readShape(const Context &context, const Node &element, const QTransform &toPage, Shape *shape) const;
    void readText(const Context &context, const Node &element, Shape *shape) const;

    QString m_folder;
    QString m_error;
    mutable QStringList m_warnings;
    QSizeF m_slideSize;
    std::shared_ptr<Part> m_presentation;
    struct Slide;
    std::vector<std::shared_ptr<Slide>> m_slides;
    mutable QHash<QString, std::shared_ptr<Part>> m_parts;
};
