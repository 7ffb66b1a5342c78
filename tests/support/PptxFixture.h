/*
 * Composes a presentation as strings of XML and zips them. The shape helpers return fragments that
 * a test joins into Slide::shapes; the slides go into a Package, files() turns that into a list of
 * paths and bytes, and writeZip() stores the list. Parts refer to one another by relationship ids,
 * so an id written in one part must match the entry in that part's .rels file. The helpers paste
 * their arguments in unescaped and check nothing, which also lets a test write unusual markup.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSaveFile>
#include <QString>

#include <utility>

#include "MvArchive.h"

// Small PowerPoint packages written part by part, as PowerPoint lays them out: a theme, one
// master with its colour map and text styles, one layout, and the slides with the shape XML a
// test gives. Lengths are given in points and written in EMU.
namespace PptxFixture {

// One point is 12700 EMU, so 36 points give 457200. The cast cuts off what is left below one EMU
// instead of rounding.
inline QByteArray emu(double points)
{
    return QByteArray::number(qint64(points * 12700));
}

// The attributes follow the tag name directly, so they must start with a blank, as in '
// flipH="1"'. The rectangle holds the position and size in points: x 36 and y 20 become 457200 and
// 254000.
inline QByteArray xfrm(const QRectF &rect, const QByteArray &attributes = {})
{
    return "<a:xfrm" + attributes + "><a:off x=\"" + emu(rect.x()) + "\" y=\"" + emu(rect.y()) + "\"/><a:ext cx=\""
           + emu(rect.width()) + "\" cy=\"" + emu(rect.height()) + "\"/></a:xfrm>";
}

// Empty text gives a paragraph without a run, which master() and layout() use for their
// placeholders. The properties are a complete a:pPr element, which has to come before the runs.
inline QByteArray paragraph(const QByteArray &text, const QByteArray &properties = {})
{
    return "<a:p>" + properties + (text.isEmpty() ? QByteArray() : "<a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r>")
           + "</a:p>";
}

// The paragraphs are joined results of paragraph(); a text body needs at least one. The list style
// is the inside of a:lstStyle, such as an a:lvl1pPr element, and not the element itself.
inline QByteArray textBody(const QByteArray &paragraphs, const QByteArray &listStyle = {})
{
    return "<p:txBody><a:bodyPr/><a:lstStyle>" + listStyle + "</a:lstStyle>" + paragraphs + "</p:txBody>";
}

// An autoshape of the preset `preset`; `properties` goes into spPr after the geometry.
inline QByteArray shape(int id, const QByteArray &preset, const QRectF &rect, const QByteArray &properties = {},
                        const QByteArray &text = {}, const QByteArray &style = {}, const QByteArray &boxAttributes = {})
{
    // The order is that of the schema: box, geometry, then fill and line from the properties;
    // after spPr come the style, a whole p:style element, and the text, a whole textBody(). Ids
    // should be unique within a slide and start at 2, because emptyTree() uses 1 for the root
    // group.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"Shape " + QByteArray::number(id)
           + "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(rect, boxAttributes) + "<a:prstGeom prst=\"" + preset
           + "\"><a:avLst/></a:prstGeom>" + properties + "</p:spPr>" + style + text + "</p:sp>";
}

// A rectangle marked with txBox and without fill, so that what lies behind it shows through. The
// text is a complete textBody().
inline QByteArray textBox(int id, const QRectF &rect, const QByteArray &text)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"Text " + QByteArray::number(id)
           + "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(rect)
           + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>" + text + "</p:sp>";
}

// A placeholder of `type` (empty: a body placeholder found by index) without a box of its own.
inline QByteArray placeholder(int id, const QByteArray &type, const QByteArray &index, const QByteArray &text)
{
    QByteArray ph = "<p:ph";
    if (!type.isEmpty())
        ph += " type=\"" + type + "\"";
    // The index ties the placeholder to its counterpart in the layout: "1" is the body that
    // layout() and master() define.
    if (!index.isEmpty())
        ph += " idx=\"" + index + "\"";
    ph += "/>";
    // The empty p:spPr leaves the box to be inherited. The layout has no box either, so a title
    // ends up with the master's box at 36,20 and the body with the one at 36,126.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"Placeholder " + QByteArray::number(id)
           + "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr/>" + text
           + "</p:sp>";
}

// The relationship is the Id of an entry the test adds to Slide::relationships, and the picture's
// bytes go into Package::media. The source rectangle is a whole a:srcRect element, which must
// stand between the blip and the stretch. Passing "r:link" as the blip attribute makes the picture
// a linked one instead of an embedded one.
inline QByteArray picture(int id, const QByteArray &relationship, const QRectF &rect, const QByteArray &sourceRect = {},
                          const QByteArray &blipAttribute = "r:embed")
{
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"Picture " + QByteArray::number(id)
           + "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip " + blipAttribute + "=\"" + relationship + "\"/>"
           + sourceRect + "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + xfrm(rect)
           + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// Children are placed in the coordinates of the child box, which is then mapped onto the box. With
// a box at x 100 that is 100 wide and a child box at x 0 that is 200 wide, a child at x 50 appears
// at 100 + 50 * 100 / 200 = 125. Equal boxes leave the children where they are.
inline QByteArray group(int id, const QRectF &box, const QRectF &childBox, const QByteArray &children)
{
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + QByteArray::number(id) + "\" name=\"Group " + QByteArray::number(id)
           + "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"" + emu(box.x()) + "\" y=\""
           + emu(box.y()) + "\"/><a:ext cx=\"" + emu(box.width()) + "\" cy=\"" + emu(box.height())
           + "\"/><a:chOff x=\"" + emu(childBox.x()) + "\" y=\"" + emu(childBox.y()) + "\"/><a:chExt cx=\""
           + emu(childBox.width()) + "\" cy=\"" + emu(childBox.height()) + "\"/></a:xfrm></p:grpSpPr>" + children
           + "</p:grpSp>";
}

// A table of rows x columns cells with text, as a graphic frame.
inline QByteArray table(int id, const QRectF &rect, int rows, int columns)
{
    // Rows and columns share the frame evenly: 300 points over 3 columns give 100 points, or
    // 1270000 EMU, each. With a count of zero the loop does not run, so nothing is divided by
    // zero.
    QByteArray grid;
    for (int c = 0; c < columns; ++c)
        grid += "<a:gridCol w=\"" + emu(rect.width() / columns) + "\"/>";
    QByteArray body;
    for (int r = 0; r < rows; ++r) {
        body += "<a:tr h=\"" + emu(rect.height() / rows) + "\">";
        for (int c = 0; c < columns; ++c) {
            // Each cell has the same text, a black border of 38100 EMU (3 points) on its four
            // sides and a dark fill. The schema wants the border lines before the fill in a:tcPr.
            body += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Cell</a:t></a:r></a:p>"
                    "</a:txBody><a:tcPr><a:lnL w=\"38100\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:lnL>"
                    "<a:lnR w=\"38100\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:lnR>"
                    "<a:lnT w=\"38100\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:lnT>"
                    "<a:lnB w=\"38100\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:lnB>"
                    "<a:solidFill><a:srgbClr val=\"202020\"/></a:solidFill></a:tcPr></a:tc>";
        }
        body += "</a:tr>";
    }
    // A graphic frame holds its box in p:xfrm, not a:xfrm, which is why xfrm() is not used here.
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + QByteArray::number(id)
           + "\" name=\"Table\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
             "</p:nvGraphicFramePr><p:xfrm><a:off x=\"" + emu(rect.x()) + "\" y=\"" + emu(rect.y())
           + "\"/><a:ext cx=\"" + emu(rect.width()) + "\" cy=\"" + emu(rect.height())
           + "\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
             "<a:tbl><a:tblPr/><a:tblGrid>" + grid + "</a:tblGrid>" + body + "</a:tbl></a:graphicData></a:graphic>"
             "</p:graphicFrame>";
}

// The right colour starts at column width / 2, so a width of 5 gives 2 columns on the left and 3
// on the right. Pass one colour twice for a plain picture.
inline QByteArray png(const QSize &size, const QColor &left, const QColor &right)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What differs from slide to slide; files() adds the surrounding markup and the link to the
// layout.
struct Slide
{
    QByteArray shapes;             // the children of the shape tree
    QByteArray background = {};    // a p:bg element, or nothing
    bool hidden = false;
    // These entries must not use the id "rIdLayout", which files() gives to the layout in the same
    // .rels file.
    QByteArray relationships = {}; // Relationship elements beside the layout's
};

// The input of files(). There is one master, one layout and one theme; the fields replace only
// those pieces of them that tests vary, and the defaults make a plain white presentation.
struct Package
{
    QList<Slide> slides;
    // The slide parts in show order (indexes into slides); empty: in order.
    QList<int> order;
    // The margin of 342900 EMU is 27 points, and the indent of minus the same amount brings the
    // first line back to 0: the bullet hangs at the left edge and the text lines up at 27 points.
    QByteArray masterBodyStyle = "<a:lvl1pPr marL=\"342900\" indent=\"-342900\" algn=\"l\"><a:buFont typeface=\"Arial\"/>"
                                 "<a:buChar char=\"&#8226;\"/></a:lvl1pPr>";
    // Index 1001 means the first entry of the theme's background fills, a solid fill whose phClr
    // is replaced by the colour given here. bg1 maps to lt1, which is white in theme().
    QByteArray masterBackground = "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>";
    // Only the first four of the colour map's attributes; master() appends the accents and link
    // colours. A replacement must therefore name these four and no others, or an attribute is
    // missing or doubled.
    QByteArray colorMap = "bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\"";
    // Paths count from the package root, as in "ppt/media/image1.png". Of the picture formats,
    // files() declares a content type only for the extension png.
    QList<std::pair<QString, QByteArray>> media; // package path, bytes
    // 720 x 540 points is 10 x 7.5 inches. The master's boxes are fixed for this size (36 + 648
    // leaves a margin of 36 on the right) and do not move when another size is set.
    QSizeF slideSize{720, 540};
};

// Starts with a blank so that it can follow the name of a root element directly.
inline const QByteArray Namespaces = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                                     " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                                     " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
inline const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// relationship() puts this before its short type name to form the full type address.
inline const QByteArray RelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline QByteArray theme()
{
    // Line widths of 0.75, 2 and 3 points. The format scheme needs at least three entries in each
    // of its lists, hence also the solid fill repeated three times below.
    QByteArray lines;
    for (const char *width : {"9525", "25400", "38100"})
        lines += QByteArray("<a:ln w=\"") + width + "\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    const QByteArray solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    return Declaration + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Test\">"
           "<a:themeElements><a:clrScheme name=\"Test\">"
           "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
           "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
           "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
           "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
           "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
           "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
           "<a:fontScheme name=\"Test\"><a:majorFont><a:latin typeface=\"DejaVu Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
           "<a:minorFont><a:latin typeface=\"DejaVu Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
           "<a:fmtScheme name=\"Test\"><a:fillStyleLst>" + solid + solid + solid + "</a:fillStyleLst>"
           "<a:lnStyleLst>" + lines + "</a:lnStyleLst>"
           "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
           "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
           "<a:bgFillStyleLst>" + solid + solid + solid + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// Not a whole tree but the properties that p:spTree must begin with; the caller writes the tags
// around them and adds the shapes. The zero boxes leave the shapes' coordinates unchanged.
inline QByteArray emptyTree()
{
    return "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
           "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm>"
           "</p:grpSpPr>";
}

inline QByteArray master(const Package &package)
{
    const QByteArray title = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
                             "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr>"
                             + xfrm(QRectF(36, 20, 648, 90)) + "</p:spPr>" + textBody(paragraph({})) + "</p:sp>";
    // Type "body" with index 1: the layout's second placeholder carries the same index and takes
    // its box from here.
    const QByteArray body = "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Body\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
                            "<p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr>"
                            + xfrm(QRectF(36, 126, 648, 356)) + "</p:spPr>" + textBody(paragraph({})) + "</p:sp>";
    // The layout's r:id "rId1" is resolved in the master's .rels file, which files() writes. Its
    // numeric id shares one range with the master's id in presentation.xml, 2147483648, so the two
    // must differ. Titles are centred without bullets, while body text takes the package's style.
    return Declaration + "<p:sldMaster" + Namespaces + "><p:cSld>" + package.masterBackground + "<p:spTree>" + emptyTree()
           + title + body + "</p:spTree></p:cSld><p:clrMap " + package.colorMap
           + " accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\""
             " accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
             "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst><p:txStyles>"
             "<p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:buNone/></a:lvl1pPr></p:titleStyle><p:bodyStyle>"
           + package.masterBodyStyle + "</p:bodyStyle><p:otherStyle><a:lvl1pPr><a:buNone/></a:lvl1pPr></p:otherStyle>"
             "</p:txStyles></p:sldMaster>";
}

inline QByteArray layout()
{
    // Placeholders without boxes: they take the master's.
    const QByteArray title = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
                             "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/>" + textBody(paragraph({})) + "</p:sp>";
    // The body has an index but no type, so a slide's placeholder() with an empty type and index
    // "1" finds it.
    const QByteArray body = "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Body\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr>"
                            "<p:nvPr><p:ph idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr/>" + textBody(paragraph({})) + "</p:sp>";
    return Declaration + "<p:sldLayout" + Namespaces + " type=\"obj\" preserve=\"1\"><p:cSld name=\"Title and Content\"><p:spTree>"
           + emptyTree() + title + body + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

// Wraps joined results of relationship() into a complete .rels part.
inline QByteArray relationships(const QByteArray &entries)
{
    return Declaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + entries
           + "</Relationships>";
}

// The type is the last part of the address only, such as "slide". An internal target is relative
// to the folder of the part that owns the .rels file, so a slide reaches the layout with
// "../slideLayouts/slideLayout1.xml". An external target, such as a link, is marked so that it is
// not looked up in the package.
inline QByteArray relationship(const QByteArray &id, const QByteArray &type, const QByteArray &target,
                               bool external = false)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + RelationshipsNs + "/" + type + "\" Target=\"" + target + "\""
           + (external ? " TargetMode=\"External\"" : "") + "/>";
}

// The package's files, by path.
inline QList<std::pair<QString, QByteArray>> files(const Package &package)
{
    QList<std::pair<QString, QByteArray>> parts;
    QByteArray overrides;
    QByteArray slideIds;
    // rId1 is the master that presentation.xml refers to. The slides' ids have a prefix of their
    // own and cannot clash with these two.
    QByteArray presentationRels = relationship("rId1", "slideMaster", "slideMasters/slideMaster1.xml")
                                  + relationship("rId2", "theme", "theme/theme1.xml");
    QList<int> order = package.order;
    if (order.isEmpty()) {
        for (int i = 0; i < package.slides.size(); ++i)
            order.append(i);
    }
    // Each slide gets its part, .rels file, content type and relationship in list order, whatever
    // the show order says. A slide left out of a given order is thus still in the package but not
    // in the slide list.
    for (int i = 0; i < package.slides.size(); ++i) {
        const Slide &slide = package.slides.at(i);
        const QByteArray name = "slide" + QByteArray::number(i + 1) + ".xml";
        parts.append({QStringLiteral("ppt/slides/") + QString::fromLatin1(name),
                      Declaration + "<p:sld" + Namespaces + (slide.hidden ? " show=\"0\"" : "") + "><p:cSld>" + slide.background
                          + "<p:spTree>" + emptyTree() + slide.shapes
                          + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>"});
        parts.append({QStringLiteral("ppt/slides/_rels/") + QString::fromLatin1(name) + QStringLiteral(".rels"),
                      relationships(relationship("rIdLayout", "slideLayout", "../slideLayouts/slideLayout1.xml")
                                    + slide.relationships)});
        // Without this override a slide would count as plain application/xml, the default for its
        // extension.
        overrides += "<Override PartName=\"/ppt/slides/" + name
                     + "\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>";
        presentationRels += relationship("rIdSlide" + QByteArray::number(i + 1), "slide", "slides/" + name);
    }
    // Slide ids start at 256, the lowest the format allows. An order of {2, 0} gives id 256 to
    // rIdSlide3 and 257 to rIdSlide1. The indexes are not checked, so each must be that of an
    // existing slide.
    for (int k = 0; k < order.size(); ++k)
        slideIds += "<p:sldId id=\"" + QByteArray::number(256 + k) + "\" r:id=\"rIdSlide" + QByteArray::number(order.at(k) + 1) + "\"/>";
    parts.append({QStringLiteral("[Content_Types].xml"),
                  Declaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                      "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
                      "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/>"
                      "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml\"/>"
                      "<Override PartName=\"/ppt/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
                      + overrides + "</Types>"});
    // The entry point: a reader finds the main part, ppt/presentation.xml, through this file.
    parts.append({QStringLiteral("_rels/.rels"),
                  relationships(relationship("rId1", "officeDocument", "ppt/presentation.xml"))});
    parts.append({QStringLiteral("ppt/presentation.xml"),
                  Declaration + "<p:presentation" + Namespaces + " saveSubsetFonts=\"1\"><p:sldMasterIdLst>"
                      "<p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>" + slideIds
                      + "</p:sldIdLst><p:sldSz cx=\"" + emu(package.slideSize.width()) + "\" cy=\"" + emu(package.slideSize.height())
                      + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/><p:defaultTextStyle><a:lvl1pPr><a:buNone/></a:lvl1pPr>"
                        "</p:defaultTextStyle></p:presentation>"});
    // Added after the loop over the slides, which completes this list of relationships.
    parts.append({QStringLiteral("ppt/_rels/presentation.xml.rels"), relationships(presentationRels)});
    parts.append({QStringLiteral("ppt/slideMasters/slideMaster1.xml"), master(package)});
    parts.append({QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
                  relationships(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")
                                + relationship("rId2", "theme", "../theme/theme1.xml"))});
    parts.append({QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), layout()});
    parts.append({QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
                  relationships(relationship("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
    parts.append({QStringLiteral("ppt/theme/theme1.xml"), theme()});
    // Appends the media entries one by one, with paths and bytes unchanged.
    parts.append(package.media);
    return parts;
}

// Zips the files with our archive class.
inline bool writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    // Declared before the archive so that it outlives it, since the archive is given a pointer to
    // this file.
    QSaveFile file(path);
    MvArchive archive;
    if (!archive.openForWriting(&file))
        return false;
    for (const auto &[name, bytes] : entries) {
        if (!archive.addData(name, bytes))
            return false;
    }
    return archive.commit();
}

// A test that needs a changed or additional part can edit the list from files() and pass it to
// writeZip() itself.
inline bool write(const QString &path, const Package &package)
{
    return writeZip(path, files(package));
}

} // namespace PptxFixture
