/*
 * Reads an unpacked presentation folder into element trees and answers questions about its slides
 * from them. `open` finds the presentation part and ties each slide to its layout, master and
 * theme, so it has to run before the other queries. Parts come through `loadPart`, which caches
 * them by name; slides thus share layouts and masters, and const methods may still add to the
 * cache and the warnings. `shapes` walks a slide with `readShapeTree`, `readShape` and `readText`,
 * taking from a `Context` what an element leaves open. The spans set by `parseXml` later tell
 * `MvPresentationCopy` what to cut.
 */
#include "MvPresentationSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

#include "MvSafePath.h"

namespace {

// An inch has 914400 EMU and 72 points.
constexpr double EmuPerPoint = 12700;
constexpr double AngleUnit = 60000; // of a degree
constexpr double Percent = 100000;  // DrawingML's 100 %
// A slide side may not pass 4032 points (51206400 EMU); the default slide is 10 x 7.5 inches.
constexpr double MaxSlideSide = 51206400;
const QSizeF DefaultSlideSize(720, 540);

const QString RelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Text that is empty, no number, infinite or NaN gives `absent`, so the arithmetic further on
// starts from finite values.
double number(const QString &text, double absent = 0)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : absent;
}

// An absent attribute arrives as an empty string and counts as false. Where absence means
// something else, the caller has to ask `hasAttr` too.
bool isTrue(const QString &text)
{
    return text == QLatin1String("1") || text == QLatin1String("true");
}

// `ppt/slides/slide1.xml` gives `ppt/slides`; a name without a slash gives an empty string.
QString partFolder(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// `ppt/slides/slide1.xml` gives `ppt/slides/_rels/slide1.xml.rels`, and a part at the top such as
// `a.xml` gives `_rels/a.xml.rels`.
QString relationshipsPartOf(const QString &part)
{
    const QString folder = partFolder(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name
           + QStringLiteral(".rels");
}

// PowerPoint's numbers of the preset shapes the reader knows by number ("AutoShapeType").
int autoShapeTypeOf(const QString &preset)
{
    static const QHash<QString, int> types = {
        {QStringLiteral("rect"), 1},     {QStringLiteral("parallelogram"), 2}, {QStringLiteral("trapezoid"), 3},
        {QStringLiteral("diamond"), 4},  {QStringLiteral("roundRect"), 5},     {QStringLiteral("octagon"), 6},
        {QStringLiteral("triangle"), 7}, {QStringLiteral("rtTriangle"), 8},    {QStringLiteral("ellipse"), 9},
        {QStringLiteral("hexagon"), 10}, {QStringLiteral("plus"), 11},         {QStringLiteral("pentagon"), 12},
    };
    // A preset outside the table, `line` for example, gives -2.
    return types.value(preset, -2);
}

int alignmentOf(const QString &algn)
{
    static const QHash<QString, int> values = {
        {QStringLiteral("l"), 1},        {QStringLiteral("ctr"), 2},     {QStringLiteral("r"), 3},
        {QStringLiteral("just"), 4},     {QStringLiteral("dist"), 5},    {QStringLiteral("thaiDist"), 6},
        {QStringLiteral("justLow"), 7},
    };
    // An empty or unknown value counts as left aligned.
    return values.value(algn, 1);
}

// Placeholder kinds that share a master placeholder and text style.
QString placeholderFamily(const QString &type)
{
    // A slide's `ctrTitle` can thus inherit from a master's `title`, and a placeholder without a
    // type from its `body`. Other kinds, such as `dt`, match just their own kind.
    if (type == QLatin1String("title") || type == QLatin1String("ctrTitle"))
        return QStringLiteral("title");
    if (type.isEmpty() || type == QLatin1String("body") || type == QLatin1String("obj")
        || type == QLatin1String("subTitle"))
        return QStringLiteral("body");
    return type;
}

// Changes the lightness in HSL and keeps hue, saturation and alpha. A lightness of 0.5 with `mod`
// 0.4 and `off` 0.6 becomes 0.5 * 0.4 + 0.6 = 0.8. The result is held between 0 and 1, as
// `fromHslF` gives an invalid colour outside that range.
QColor withLuminance(const QColor &color, double mod, double off)
{
    const QColor hsl = color.toHsl();
    const double lightness = qBound(0.0, hsl.lightnessF() * mod + off, 1.0);
    QColor result = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, color.alphaF());
    return result.toRgb();
}

} // namespace

// ---- element tree ---------------------------------------------------------------------------------

struct MvPresentationSource::Node
{
    QString name; // local name
    QString namespaceUri;
    QXmlStreamAttributes attributes;
    // Held by value, so adding a child may move its siblings; pointers to children are stable once
    // the parent has been parsed.
    std::vector<Node> children;
    // Character data directly inside this element, not that of its children.
    QString text;
    // Counts characters of the parsed text, from the opening bracket to just past the end tag.
    Span span;

    // Compares the local name alone, whatever the prefix or namespace, and gives the first match
    // or null.
    const Node *child(QStringView local) const
    {
        for (const Node &node : children) {
            if (node.name == local)
                return &node;
        }
        return nullptr;
    }
    // The first element down the path of local names.
    const Node *find(std::initializer_list<QStringView> path) const
    {
        // The first missing step ends the walk with null, so callers test a whole path at once.
        const Node *node = this;
        for (QStringView step : path) {
            node = node->child(step);
            if (!node)
                return nullptr;
        }
        return node;
    }
    // Attributes with a namespace are passed over. This keeps the `id` of a slide entry apart from
    // its `r:id`, which `relationshipAttr` reads. Absent and empty attributes both give an empty
    // string.
    QString attr(QStringView local) const
    {
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() == local && attribute.namespaceUri().isEmpty())
                return attribute.value().toString();
        }
        return {};
    }
    // Tells an absent attribute from an empty one, which `attr` can not.
    bool hasAttr(QStringView local) const
    {
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() == local && attribute.namespaceUri().isEmpty())
                return true;
        }
        return false;
    }
    QString relationshipAttr(QStringView local) const
    {
        return attributes.value(RelationshipsNs, local.toString()).toString();
    }
};

namespace {

using Node = MvPresentationSource::Node;

// Parses `text` into `root`, keeping each element's character span; false with the reason.
bool parseXml(const QString &text, Node *root, QString *error)
{
    QXmlStreamReader xml(text);
    // The open elements, from the root inwards. The pointers stay valid because each one is the
    // last child of the one before, and a parent's `children` does not grow until its open child
    // has been popped.
    std::vector<Node *> stack;
    qint64 elements = 0;
    bool rootSeen = false;
    // The reader tells where a token ends, not where it starts, so the end of the previous token
    // is kept as the start of the next.
    qsizetype tokenStart = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // Checked before a node is added. The depth limit also bounds the recursion of later
            // walks over the tree, such as `readShapeTree`.
            if (++elements > MvPresentationSource::MaxElements || int(stack.size()) >= MvPresentationSource::MaxDepth) {
                *error = QStringLiteral("too many or too deeply nested elements");
                return false;
            }
            Node *node = nullptr;
            if (stack.empty()) {
                if (rootSeen)
                    break;
                rootSeen = true;
                node = root;
            } else {
                node = &stack.back()->children.emplace_back();
            }
            node->name = xml.name().toString();
            node->namespaceUri = xml.namespaceUri().toString();
            node->attributes = xml.attributes();
            node->span.begin = tokenStart;
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty()) {
                // The offset now lies behind the end tag, so cutting from `begin` to `end` removes
                // the element whole.
                stack.back()->span.end = xml.characterOffset();
                stack.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text of runs keeps its blanks; elsewhere only text that says something.
            if (!stack.empty() && (stack.back()->name == QLatin1String("t") || !xml.isWhitespace()))
                stack.back()->text += xml.text();
            break;
        default:
            break;
        }
        tokenStart = xml.characterOffset();
    }
    // `atEnd` is true after an error as well, so the end of the loop alone does not mean success.
    // `root` may then be partly filled.
    if (xml.hasError()) {
        *error = QStringLiteral("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    if (!rootSeen) {
        *error = QStringLiteral("no element");
        return false;
    }
    return true;
}

} // namespace

// `text` and `root` belong together: the spans in the tree count characters of `text`, so changing
// one alone would make the spans point at the wrong places.
struct MvPresentationSource::Part
{
    struct Relationship
    {
        QString type;
        QString target; // a package part, or empty when external or outside the package
    };

    QString path;
    QString text;
    Node root;
    // Keyed by relationship id. Ids are unique within one part, not across the package, so a
    // lookup needs the part that uses the id.
    QHash<QString, Relationship> relationships;
};

// The parts are shared through the cache, so slides with the same layout point at the same
// objects. `layout`, `master` and `theme` may be null.
struct MvPresentationSource::Slide
{
    std::shared_ptr<Part> part;
    std::shared_ptr<Part> layout;
    std::shared_ptr<Part> master;
    std::shared_ptr<Part> theme;
};

// What the shapes of one slide resolve against.
struct MvPresentationSource::Context
{
    // These pointers own nothing. They lead into parts held by the source, so a context must not
    // be used after the next `open`.
    const Part *slide = nullptr;
    const Part *layout = nullptr;
    const Part *master = nullptr;
    const Part *theme = nullptr;
    const Node *defaultTextStyle = nullptr;
    // Leads from the names slides use to those of the theme, for instance from `tx1` to `dk1`.
    QHash<QString, QString> colorMap;
    QHash<QString, QColor> themeColors;

    QColor schemeColor(const QString &name, const QColor &placeholder) const
    {
        // `phClr` is no theme colour but stands for the one the caller passes in.
        if (name == QLatin1String("phClr"))
            return placeholder;
        // A name missing from the map is looked up in the theme as it is, and one the theme lacks
        // becomes black.
        const QString mapped = colorMap.value(name, name);
        return themeColors.value(mapped, Qt::black);
    }

    // The colour of the first colour element among the children of `parent`, or an invalid one.
    QColor color(const Node *parent, const QColor &placeholder = Qt::black) const
    {
        // An invalid colour tells the caller that none was given, so that it can try its next
        // source.
        if (!parent)
            return {};
        for (const Node &node : parent->children) {
            QColor base;
            if (node.name == QLatin1String("srgbClr"))
                base = QColor(QLatin1Char('#') + node.attr(u"val"));
            else if (node.name == QLatin1String("schemeClr"))
                base = schemeColor(node.attr(u"val"), placeholder);
            else if (node.name == QLatin1String("sysClr"))
                base = QColor(QLatin1Char('#') + node.attr(u"lastClr"));
            else if (node.name == QLatin1String("prstClr"))
                base = QColor(node.attr(u"val"));
            else if (node.name == QLatin1String("scrgbClr"))
                base = QColor::fromRgbF(float(number(node.attr(u"r")) / Percent), float(number(node.attr(u"g")) / Percent),
                                        float(number(node.attr(u"b")) / Percent));
            else
                continue;
            // A colour element that can not be read counts as black. An invalid result thus keeps
            // one meaning: there was no colour element.
            if (!base.isValid())
                base = Qt::black;
            return modified(base, node);
        }
        return {};
    }

    static QColor modified(QColor color, const Node &element)
    {
        // The two luminance values are gathered and applied together after the loop, while alpha,
        // shade and tint act at once in the order written.
        double lumMod = 1;
        double lumOff = 0;
        for (const Node &modifier : element.children) {
            // A modifier without a readable `val` counts as 100 %, which leaves shade and tint
            // without effect. A shade of 50000 turns a channel of 0.8 into 0.4; a tint of 40000
            // turns 0.5 into 1 - 0.5 * 0.4 = 0.8.
            const double value = number(modifier.attr(u"val"), Percent) / Percent;
            if (modifier.name == QLatin1String("alpha"))
                color.setAlphaF(float(qBound(0.0, value, 1.0)));
            else if (modifier.name == QLatin1String("lumMod"))
                lumMod = value;
            else if (modifier.name == QLatin1String("lumOff"))
                lumOff = value;
            else if (modifier.name == QLatin1String("shade"))
                color = QColor::fromRgbF(float(color.redF() * value), float(color.greenF() * value),
                                         float(color.blueF() * value), color.alphaF());
            else if (modifier.name == QLatin1String("tint"))
                color = QColor::fromRgbF(float(1 - (1 - color.redF()) * value), float(1 - (1 - color.greenF()) * value),
                                         float(1 - (1 - color.blueF()) * value), color.alphaF());
        }
        if (lumMod != 1 || lumOff != 0)
            color = withLuminance(color, lumMod, lumOff);
        return color;
    }

    // The colour of a fill given by the fill element among the children of `properties`: clear
    // for "noFill", invalid when none is given.
    QColor fill(const Node *properties, const QColor &placeholder = Qt::black) const
    {
        if (!properties)
            return {};
        for (const Node &node : properties->children) {
            // This clear colour is valid, so callers stop here and do not fall back on the shape's
            // style.
            if (node.name == QLatin1String("noFill"))
                return QColor(0, 0, 0, 0);
            if (node.name == QLatin1String("solidFill"))
                return color(&node, placeholder);
            if (node.name == QLatin1String("gradFill")) {
                // One colour stands for the whole gradient, that of the stop listed first.
                const Node *stops = node.child(u"gsLst");
                return stops && !stops->children.empty() ? color(&stops->children.front(), placeholder)
                                                         : QColor();
            }
            // A pattern is reduced to its foreground colour. Fills not named here, pictures among
            // them, leave the result invalid.
            if (node.name == QLatin1String("pattFill"))
                return color(node.child(u"fgClr"), placeholder);
        }
        return {};
    }
};

// ---- shapes -----------------------------------------------------------------------------------------

QString MvPresentationSource::Shape::text() const
{
    // A carriage return separates paragraphs, while a line break inside one is a newline. A single
    // empty paragraph gives an empty string, but two give a lone separator, which is not empty.
    QStringList texts;
    for (const Paragraph &paragraph : paragraphs)
        texts.append(paragraph.text);
    return texts.join(QLatin1Char('\r'));
}

bool MvPresentationSource::Shape::needsRendering() const
{
    if (type == TypeFreeform || type == TypeInk)
        return true;
    // `readShape` has already turned a filled picture placeholder into `TypePicture`, so those are
    // covered as well.
    if (type != TypePicture || mediaPath.isEmpty())
        return false;
    static const QStringList vectorSuffixes = {QStringLiteral("emf"), QStringLiteral("wmf"), QStringLiteral("emz"),
                                               QStringLiteral("wmz")};
    // Goes by the file name, not the content; lower case makes `EMF` match too.
    return vectorSuffixes.contains(QFileInfo(mediaPath).suffix().toLower());
}

// ---- package ----------------------------------------------------------------------------------------

MvPresentationSource::MvPresentationSource() = default;
MvPresentationSource::~MvPresentationSource() = default;

// Returns false so that `open` can record the reason and leave in one statement.
bool MvPresentationSource::fail(const QString &text)
{
    m_error = text;
    return false;
}

// A text already listed is not added again, so repeated queries do not pile up warnings.
void MvPresentationSource::warn(const QString &text) const
{
    if (!m_warnings.contains(text))
        m_warnings.append(text);
}

// `name` is a path within the package. The result is null for an empty name and for a part that is
// refused, unreadable or no XML, so callers have to test it.
std::shared_ptr<MvPresentationSource::Part> MvPresentationSource::loadPart(const QString &name) const
{
    if (name.isEmpty())
        return {};
    if (const auto found = m_parts.constFind(name); found != m_parts.constEnd())
        return found.value();
    m_parts.insert(name, nullptr); // a part that fails is not read again
    const QString path = MvSafePath::resolve(m_folder, name);
    const QFileInfo info(path);
    // Only regular files of the package: never a link, a device or a folder.
    if (path.isEmpty() || info.isSymLink() || !info.isFile() || info.size() > MaxPartSize) {
        warn(QStringLiteral("presentation part refused: %1").arg(name));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("presentation part unreadable: %1").arg(name));
        return {};
    }
    auto part = std::make_shared<Part>();
    part->path = name;
    part->text = QString::fromUtf8(file.readAll()); // its size is checked above
    QString error;
    if (!parseXml(part->text, &part->root, &error)) {
        warn(QStringLiteral("presentation part %1 is no XML: %2").arg(name, error));
        return {};
    }
    // Its relationships, when it has any.
    const QString relsName = relationshipsPartOf(name);
    const QString relsPath = MvSafePath::resolve(m_folder, relsName);
    const QFileInfo relsInfo(relsPath);
    QFile rels(relsPath);
    if (!relsPath.isEmpty() && relsInfo.isFile() && !relsInfo.isSymLink() && relsInfo.size() <= MaxPartSize
        && rels.open(QIODevice::ReadOnly)) {
        Node root;
        // Relationships that are missing or do not parse leave the table empty; the part itself
        // stays usable.
        if (parseXml(QString::fromUtf8(rels.readAll()), &root, &error)) {
            for (const Node &relationship : root.children) {
                if (relationship.name != QLatin1String("Relationship"))
                    continue;
                Part::Relationship entry;
                entry.type = relationship.attr(u"Type");
                // External targets (links to files or the web) are never followed.
                if (relationship.attr(u"TargetMode") != QLatin1String("External")) {
                    // A target is relative to the folder of its part: from
                    // `ppt/slides/slide1.xml`, `../media/image1.png` leads to
                    // `ppt/media/image1.png`. A leading slash means the top of the package.
                    QString target = QUrl::fromPercentEncoding(relationship.attr(u"Target").toUtf8());
                    target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                                 : partFolder(name) + QLatin1Char('/') + target;
                    entry.target = MvSafePath::cleanName(QDir::cleanPath(target));
                }
                // External relationships are entered too, with an empty target, for which
                // `loadPart` returns null.
                part->relationships.insert(relationship.attr(u"Id"), entry);
            }
        }
    }
    // Replaces the null entered at the start; the early returns above leave that null in place.
    m_parts.insert(name, part);
    return part;
}

// Suffixes are passed with their slash, so they match the whole last segment of the type and not
// just the tail of a longer word.
std::shared_ptr<MvPresentationSource::Part> MvPresentationSource::relatedPart(const Part &from,
                                                                               const QString &typeSuffix) const
{
    for (const Part::Relationship &relationship : from.relationships) {
        if (relationship.type.endsWith(typeSuffix))
            return loadPart(relationship.target);
    }
    return {};
}

// Empty when the part can not be loaded, the id is unknown or the target is external.
QString MvPresentationSource::relationshipTarget(const QString &part, const QString &id) const
{
    const std::shared_ptr<Part> from = loadPart(part);
    return from ? from->relationships.value(id).target : QString();
}

bool MvPresentationSource::open(const QString &folder)
{
    // Everything from an earlier folder is cleared first, so one object can be opened repeatedly.
    m_folder = QDir(folder).absolutePath();
    m_parts.clear();
    m_slides.clear();
    m_warnings.clear();
    m_error.clear();

    // The package's own relationships name the presentation part.
    QString presentationName = QStringLiteral("ppt/presentation.xml");
    // This part is itself a list of relationships. `loadPart` would look for its relationships in
    // `_rels/_rels/.rels.rels`, so the loop reads the entries from the element tree instead.
    // Without this part the usual name above is used.
    const std::shared_ptr<Part> package = loadPart(QStringLiteral("_rels/.rels"));
    if (package) {
        for (const Node &relationship : package->root.children) {
            QString target = QUrl::fromPercentEncoding(relationship.attr(u"Target").toUtf8());
            if (target.startsWith(QLatin1Char('/')))
                target.remove(0, 1);
            target = MvSafePath::cleanName(QDir::cleanPath(target));
            if (relationship.attr(u"Type").endsWith(QLatin1String("/officeDocument"))
                && relationship.attr(u"TargetMode") != QLatin1String("External") && !target.isEmpty())
                presentationName = target;
        }
    }
    m_presentation = loadPart(presentationName);
    if (!m_presentation || m_presentation->root.name != QLatin1String("presentation"))
        return fail(QStringLiteral("not a presentation: no %1").arg(presentationName));

    m_slideSize = DefaultSlideSize;
    // A size with a side that is missing, not positive or too large leaves the default in place
    // for both sides. 12192000 x 6858000 EMU become 960 x 540 points.
    if (const Node *size = m_presentation->root.child(u"sldSz")) {
        const double cx = number(size->attr(u"cx"));
        const double cy = number(size->attr(u"cy"));
        if (cx > 0 && cy > 0 && cx <= MaxSlideSide && cy <= MaxSlideSide)
            m_slideSize = QSizeF(cx / EmuPerPoint, cy / EmuPerPoint);
    }

    const Node *list = m_presentation->root.child(u"sldIdLst");
    // A presentation without a slide list opens successfully and has no slides.
    if (!list)
        return true;
    for (const Node &entry : list->children) {
        if (entry.name != QLatin1String("sldId"))
            continue;
        if (int(m_slides.size()) >= MaxSlides) {
            warn(QStringLiteral("more than %1 slides: the rest is left out").arg(MaxSlides));
            break;
        }
        // The entry's `r:id` leads to the slide part; its plain `id` is just a number within the
        // list.
        const QString target = m_presentation->relationships.value(entry.relationshipAttr(u"id")).target;
        auto slide = std::make_shared<Slide>();
        slide->part = loadPart(target);
        if (!slide->part || slide->part->root.name != QLatin1String("sld")) {
            // Later slides move up, so a slide's index counts the slides that were loaded, not the
            // entries of the list.
            warn(QStringLiteral("slide left out: %1").arg(target.isEmpty() ? entry.relationshipAttr(u"id") : target));
            continue;
        }
        // Each part is found through the one before it, so a slide without a layout has no master
        // and no theme either.
        slide->layout = relatedPart(*slide->part, QStringLiteral("/slideLayout"));
        if (slide->layout)
            slide->master = relatedPart(*slide->layout, QStringLiteral("/slideMaster"));
        if (slide->master)
            slide->theme = relatedPart(*slide->master, QStringLiteral("/theme"));
        m_slides.push_back(slide);
    }
    return true;
}

int MvPresentationSource::slideCount() const
{
    return int(m_slides.size());
}

// An index outside 0 to `slideCount()` - 1 gives an empty string, and `slideText` does the same.
QString MvPresentationSource::slidePart(int slide) const
{
    return slide >= 0 && slide < slideCount() ? m_slides.at(slide)->part->path : QString();
}

QString MvPresentationSource::slideText(int slide) const
{
    return slide >= 0 && slide < slideCount() ? m_slides.at(slide)->part->text : QString();
}

bool MvPresentationSource::isHidden(int slide) const
{
    if (slide < 0 || slide >= slideCount())
        return false;
    const Node &root = m_slides.at(slide)->part->root;
    // A slide without the attribute is visible, so the test for its presence has to come first;
    // `show` set to `0` hides the slide.
    return root.hasAttr(u"show") && !isTrue(root.attr(u"show"));
}

namespace {

// Layouts and masters keep their shapes under the same path, so `matchingPlaceholder` uses this
// for them too. Null when there is no tree.
const Node *slideTree(const Node &root)
{
    return root.find({u"cSld", u"spTree"});
}

} // namespace

// `slide` must be in range; `backgroundColor` and `shapes` check it before they call.
MvPresentationSource::Context MvPresentationSource::contextOf(int slide) const
{
    const Slide &entry = *m_slides.at(slide);
    Context context;
    context.slide = entry.part.get();
    context.layout = entry.layout.get();
    context.master = entry.master.get();
    context.theme = entry.theme.get();
    if (m_presentation)
        context.defaultTextStyle = m_presentation->root.child(u"defaultTextStyle");
    if (context.master) {
        if (const Node *map = context.master->root.child(u"clrMap")) {
            for (const QXmlStreamAttribute &attribute : map->attributes)
                context.colorMap.insert(attribute.name().toString(), attribute.value().toString());
        }
    }
    if (context.theme) {
        if (const Node *scheme = context.theme->root.find({u"themeElements", u"clrScheme"})) {
            // Each child of the scheme, such as `dk1`, wraps a colour element. `color` looks among
            // the children of what it is given, so it takes the wrapper itself.
            for (const Node &color : scheme->children)
                context.themeColors.insert(color.name, context.color(&color));
        }
    }
    return context;
}

QColor MvPresentationSource::backgroundColor(int slide) const
{
    if (slide < 0 || slide >= slideCount())
        return Qt::white;
    const Slide &entry = *m_slides.at(slide);
    const Context context = contextOf(slide);
    // The nearest part with a `bg` element decides. If a slide has a picture as its background the
    // result is white, even when its layout or master names a colour.
    for (const Part *part : {entry.part.get(), entry.layout.get(), entry.master.get()}) {
        if (!part)
            continue;
        const Node *background = part->root.find({u"cSld", u"bg"});
        if (!background)
            continue;
        if (const Node *properties = background->child(u"bgPr")) {
            const QColor color = context.fill(properties);
            if (color.isValid())
                return color;
        }
        // Uses the colour given in the reference itself and does not look up the theme's
        // background style.
        if (const Node *reference = background->child(u"bgRef")) {
            const QColor color = context.color(reference);
            if (color.isValid())
                return color;
        }
        return Qt::white; // a picture or other fill: white below it
    }
    return Qt::white;
}

// The shapes come in document order, which is from back to front, with the members of a group in
// the group's place. Each call walks the tree anew, so callers match shapes of two calls by their
// spans.
QList<MvPresentationSource::Shape> MvPresentationSource::shapes(int slide) const
{
    QList<Shape> result;
    if (slide < 0 || slide >= slideCount())
        return result;
    const Slide &entry = *m_slides.at(slide);
    const Context context = contextOf(slide);
    if (const Node *tree = slideTree(entry.part->root))
        readShapeTree(context, *tree, {}, QTransform(), &result);
    return result;
}

void MvPresentationSource::readShapeTree(const Context &context, const Node &tree, const QList<Span> &groups,
                                         const QTransform &toPage, QList<Shape> *shapes) const
{
    for (const Node &element : tree.children) {
        if (element.name == QLatin1String("AlternateContent")) {
            // The form every reader understands.
            if (const Node *fallback = element.child(u"Fallback"))
                readShapeTree(context, *fallback, groups, toPage, shapes);
            continue;
        }
        if (element.name == QLatin1String("grpSp")) {
            QTransform toParent;
            if (const Node *xfrm = element.find({u"grpSpPr", u"xfrm"})) {
                const Node *off = xfrm->child(u"off");
                const Node *ext = xfrm->child(u"ext");
                const Node *chOff = xfrm->child(u"chOff");
                const Node *chExt = xfrm->child(u"chExt");
                // Unless all four are present, the group's children are taken to use the
                // coordinates of its parent.
                if (off && ext && chOff && chExt) {
                    const double childWidth = number(chExt->attr(u"cx"));
                    const double childHeight = number(chExt->attr(u"cy"));
                    // A child extent of zero would divide by zero, so that direction keeps its
                    // scale.
                    const double sx = childWidth > 0 ? number(ext->attr(u"cx")) / childWidth : 1;
                    const double sy = childHeight > 0 ? number(ext->attr(u"cy")) / childHeight : 1;
                    // The call made last acts first on a point. With `chOff` x 500, `chExt` cx
                    // 1000, `ext` cx 2000 and `off` x 3000, a child at 600 lands at (600 - 500) *
                    // 2 + 3000 = 3200.
                    toParent.translate(number(off->attr(u"x")), number(off->attr(u"y")));
                    toParent.scale(sx, sy);
                    toParent.translate(-number(chOff->attr(u"x")), -number(chOff->attr(u"y")));
                }
            }
            // The outermost group comes first, and `MvPresentationCopy` relies on that when it
            // takes `groups.first()`.
            QList<Span> inner = groups;
            inner.append(element.span);
            // In a product of `QTransform`s the left one applies first: from the group to its
            // parent, then on to the page.
            readShapeTree(context, element, inner, toParent * toPage, shapes);
            continue;
        }
        Shape shape;
        // The property elements of a tree or group end here as well, since `readShape` refuses
        // what is no shape.
        if (!readShape(context, element, toPage, &shape))
            continue;
        shape.groups = groups;
        shapes->append(shape);
    }
}

namespace {

// The placeholder of `part` that a slide's placeholder of `type` and `index` inherits from.
const Node *matchingPlaceholder(const MvPresentationSource::Part *part, const QString &type, const QString &index,
                                bool byIndex);

} // namespace

namespace {

const Node *placeholderOf(const Node &element)
{
    // A placeholder is marked inside the non-visual properties, whose element is named after the
    // kind of shape. Connectors and content parts are not searched and give null.
    for (const char16_t *properties : {u"nvSpPr", u"nvPicPr", u"nvGraphicFramePr"}) {
        if (const Node *ph = element.find({QStringView(properties), u"nvPr", u"ph"}))
            return ph;
    }
    return nullptr;
}

const Node *matchingPlaceholder(const MvPresentationSource::Part *part, const QString &type, const QString &index,
                                bool byIndex)
{
    if (!part)
        return nullptr;
    const Node *tree = slideTree(part->root);
    if (!tree)
        return nullptr;
    // An equal index goes before an equal kind, which tells several body placeholders of a layout
    // apart. When no index matches, the first placeholder of the same family is taken.
    if (byIndex && !index.isEmpty()) {
        for (const Node &element : tree->children) {
            const Node *ph = placeholderOf(element);
            if (ph && ph->attr(u"idx") == index)
                return &element;
        }
    }
    const QString family = placeholderFamily(type);
    for (const Node &element : tree->children) {
        const Node *ph = placeholderOf(element);
        if (ph && placeholderFamily(ph->attr(u"type")) == family)
            return &element;
    }
    return nullptr;
}

const Node *shapePropertiesOf(const Node &element)
{
    return element.child(u"spPr");
}

} // namespace

// Fills in everything but `groups`, which `readShapeTree` sets. For an element that is no shape it
// returns false and leaves `shape` untouched.
bool MvPresentationSource::readShape(const Context &context, const Node &element, const QTransform &toPage,
                                     Shape *shape) const
{
    const Node *nonVisual = nullptr;
    const QString &kind = element.name;
    if (kind == QLatin1String("sp"))
        nonVisual = element.child(u"nvSpPr");
    else if (kind == QLatin1String("pic"))
        nonVisual = element.child(u"nvPicPr");
    else if (kind == QLatin1String("cxnSp"))
        nonVisual = element.child(u"nvCxnSpPr");
    else if (kind == QLatin1String("graphicFrame"))
        nonVisual = element.child(u"nvGraphicFramePr");
    else if (kind == QLatin1String("contentPart"))
        nonVisual = element.child(u"nvContentPartPr");
    else
        return false;
    if (const Node *common = nonVisual ? nonVisual->child(u"cNvPr") : nullptr) {
        shape->id = common->attr(u"id");
        shape->name = common->attr(u"name");
    }
    shape->span = element.span;

    const Node *ph = placeholderOf(element);
    const QString phType = ph ? ph->attr(u"type") : QString();
    const QString phIndex = ph ? ph->attr(u"idx") : QString();
    // The layout is searched by index first, the master by family alone. Shapes that are no
    // placeholders inherit nothing from either.
    const Node *layoutShape = ph ? matchingPlaceholder(context.layout, phType, phIndex, true) : nullptr;
    const Node *masterShape = ph ? matchingPlaceholder(context.master, phType, phIndex, false) : nullptr;

    const Node *properties = shapePropertiesOf(element);
    if (kind == QLatin1String("sp")) {
        const Node *geometry = properties ? properties->child(u"prstGeom") : nullptr;
        // The order of these tests matters: a placeholder stays one even with a geometry of its
        // own, and a text box goes before a custom outline.
        if (ph)
            shape->type = TypePlaceholder;
        else if (nonVisual && nonVisual->child(u"cNvSpPr") && isTrue(nonVisual->child(u"cNvSpPr")->attr(u"txBox")))
            shape->type = TypeTextBox;
        else if (properties && properties->child(u"custGeom"))
            shape->type = TypeFreeform;
        else if (geometry) {
            const QString preset = geometry->attr(u"prst");
            // Catches presets such as `bentConnector3`, so a connector drawn as a plain shape is a
            // line too.
            shape->type = preset == QLatin1String("line") || preset.contains(QLatin1String("Connector"))
                              ? TypeLine
                              : TypeAutoShape;
            shape->autoShapeType = autoShapeTypeOf(preset);
        } else {
            shape->type = TypeAutoShape;
        }
    } else if (kind == QLatin1String("pic")) {
        shape->type = ph ? TypePlaceholder : TypePicture;
        if (const Node *fill = element.child(u"blipFill")) {
            if (const Node *blip = fill->child(u"blip")) {
                // The id belongs to the slide part and is looked up in its relationships. An
                // external target is empty there, which leaves `mediaPath` empty.
                const QString embedded = blip->relationshipAttr(u"embed");
                if (!embedded.isEmpty())
                    shape->mediaPath = context.slide->relationships.value(embedded).target;
            }
            if (const Node *source = fill->child(u"srcRect")) {
                // Turns each side into a share of the picture: 25000 on the left crops 0.25 of the
                // width. Negative values become 0.
                const auto side = [&](QStringView name) { return qBound(0.0, number(source->attr(name)) / Percent, 1.0); };
                shape->crop = QMarginsF(side(u"l"), side(u"t"), side(u"r"), side(u"b"));
            }
        }
        if (shape->type == TypePlaceholder && !shape->mediaPath.isEmpty())
            shape->type = TypePicture; // a filled picture placeholder shows as a picture
    } else if (kind == QLatin1String("cxnSp")) {
        shape->type = TypeLine;
    } else if (kind == QLatin1String("graphicFrame")) {
        const Node *data = element.find({u"graphic", u"graphicData"});
        const QString uri = data ? data->attr(u"uri") : QString();
        shape->type = uri.endsWith(QLatin1String("/table")) ? TypeTable
                      : uri.endsWith(QLatin1String("/chart")) ? TypeChart
                                                               : TypeOther;
    } else {
        shape->type = TypeInk;
    }

    // The box: the shape's own, else its placeholder's on the layout, then on the master.
    const Node *xfrm = nullptr;
    // The first box found is taken whole, with its rotation and flips; nothing is mixed from two
    // sources. If there is none, `rect` keeps its initial value.
    for (const Node *source : {&element, layoutShape, masterShape}) {
        if (!source)
            continue;
        // A graphic frame carries its box directly, the other shapes inside `spPr`.
        xfrm = source->name == QLatin1String("graphicFrame") ? source->child(u"xfrm")
                                                             : source->find({u"spPr", u"xfrm"});
        if (!xfrm && source->name == QLatin1String("contentPart"))
            xfrm = source->child(u"xfrm");
        if (xfrm)
            break;
    }
    if (xfrm) {
        const Node *off = xfrm->child(u"off");
        const Node *ext = xfrm->child(u"ext");
        const QRectF emu(off ? number(off->attr(u"x")) : 0, off ? number(off->attr(u"y")) : 0,
                         ext ? number(ext->attr(u"cx")) : 0, ext ? number(ext->attr(u"cy")) : 0);
        // The groups' transforms work in EMU, so they are applied before the change to points,
        // where 914400 becomes 72.
        const QRectF mapped = toPage.mapRect(emu);
        shape->rect = QRectF(mapped.x() / EmuPerPoint, mapped.y() / EmuPerPoint, mapped.width() / EmuPerPoint,
                             mapped.height() / EmuPerPoint);
        // 5400000 is 90 degrees. A full turn of 21600000 becomes 0, and a negative angle keeps its
        // sign.
        shape->rotation = std::fmod(number(xfrm->attr(u"rot")) / AngleUnit, 360.0);
        shape->horizontalFlip = isTrue(xfrm->attr(u"flipH"));
        shape->verticalFlip = isTrue(xfrm->attr(u"flipV"));
    }

    // Fill and line: the shape's own, else its style's references to the theme.
    const Node *style = element.child(u"style");
    const auto styleReference = [&](QStringView name) -> const Node * { return style ? style->child(name) : nullptr; };
    // A `noFill` of the shape is a valid colour and keeps the style out. In the style, index 0
    // means no fill.
    QColor fill = context.fill(properties);
    if (!fill.isValid()) {
        const Node *reference = styleReference(u"fillRef");
        fill = reference && number(reference->attr(u"idx")) > 0 ? context.color(reference) : QColor(0, 0, 0, 0);
    }
    // The colour is still invalid when the style's reference holds none, and then the shape is
    // clear.
    shape->fillColor = fill.isValid() ? fill : QColor(0, 0, 0, 0);
    const Node *line = properties ? properties->child(u"ln") : nullptr;
    const Node *lineReference = styleReference(u"lnRef");
    // Counts the theme's line styles from 1; 0 means that the style gives no line.
    const int lineStyle = lineReference ? int(number(lineReference->attr(u"idx"))) : 0;
    QColor lineColor = context.fill(line);
    if (!lineColor.isValid())
        lineColor = lineStyle > 0 ? context.color(lineReference) : QColor(0, 0, 0, 0);
    shape->lineColor = lineColor.isValid() ? lineColor : QColor(0, 0, 0, 0);
    // The weight as written (even below zero), else the theme's line style's, else PowerPoint's
    // default for a visible line.
    std::optional<double> weight;
    // `hasAttr` tells a width of 0, which is kept, from an absent one. 9525 EMU are 0.75 points.
    if (line && line->hasAttr(u"w"))
        weight = number(line->attr(u"w")) / EmuPerPoint;
    if (!weight && lineStyle > 0 && context.theme) {
        if (const Node *lines = context.theme->root.find({u"themeElements", u"fmtScheme", u"lnStyleLst"})) {
            // Style 1 is the first in the list. A number past its end leaves `weight` unset, so
            // the default below applies.
            if (lineStyle - 1 < int(lines->children.size()))
                weight = number(lines->children.at(lineStyle - 1).attr(u"w")) / EmuPerPoint;
        }
    }
    shape->lineWeight = weight.value_or(shape->lineColor.alpha() > 0 ? 0.75 : 0);

    readText(context, element, shape);
    return true;
}

void MvPresentationSource::readText(const Context &context, const Node &element, Shape *shape) const
{
    const Node *body = element.child(u"txBody");
    if (!body)
        return;
    // Holds for an empty text body too, so a shape can have a text frame and no text.
    shape->hasTextFrame = true;

    // The list styles a paragraph of level n looks through, nearest first.
    QList<const Node *> styles;
    // A list that does not exist goes in as null, and the search below skips it.
    styles.append(body->child(u"lstStyle"));
    const Node *ph = placeholderOf(element);
    if (ph) {
        const QString type = ph->attr(u"type");
        const QString index = ph->attr(u"idx");
        for (const Node *inherited : {matchingPlaceholder(context.layout, type, index, true),
                                      matchingPlaceholder(context.master, type, index, false)}) {
            styles.append(inherited ? inherited->find({u"txBody", u"lstStyle"}) : nullptr);
        }
        const QString family = placeholderFamily(type);
        const char16_t *styleName = family == QLatin1String("title")  ? u"titleStyle"
                                    : family == QLatin1String("body") ? u"bodyStyle"
                                                                      : u"otherStyle";
        // Behind the placeholder's lists comes the master's text style for its family. A shape
        // that is no placeholder uses the presentation's default style instead.
        styles.append(context.master ? context.master->root.find({u"txStyles", QStringView(styleName)}) : nullptr);
    } else {
        styles.append(context.defaultTextStyle);
    }

    // One number for each of the nine levels; 0 means that no numbering is running there.
    QList<int> counters(9, 0);
    for (const Node &node : body->children) {
        if (node.name != QLatin1String("p"))
            continue;
        Paragraph paragraph;
        const Node *own = node.child(u"pPr");
        // `lvl` counts from 0 but the style names from 1, so level 0 reads `lvl1pPr`. Values
        // outside 0 to 8 are moved to the nearest end, which keeps the index into `counters`
        // valid.
        const int level = own ? qBound(0, int(number(own->attr(u"lvl"))), 8) : 0;
        const QString levelName = QStringLiteral("lvl%1pPr").arg(level + 1);
        QList<const Node *> chain{own};
        for (const Node *list : std::as_const(styles))
            chain.append(list ? list->child(levelName) : nullptr);

        const Node *bullet = nullptr;
        QString algn;
        // Alignment and bullet are searched separately, so a paragraph may take each from a
        // different list.
        for (const Node *properties : std::as_const(chain)) {
            if (!properties)
                continue;
            if (algn.isEmpty() && properties->hasAttr(u"algn"))
                algn = properties->attr(u"algn");
            if (!bullet) {
                for (const Node &child : properties->children) {
                    if (child.name == QLatin1String("buNone") || child.name == QLatin1String("buChar")
                        || child.name == QLatin1String("buAutoNum") || child.name == QLatin1String("buBlip")) {
                        // `buNone` ends the search as well, and so hides a bullet that a list
                        // farther on would give.
                        bullet = &child;
                        break;
                    }
                }
            }
        }
        paragraph.alignment = alignmentOf(algn);
        if (bullet && bullet->name == QLatin1String("buAutoNum")) {
            paragraph.bulletType = BulletNumbered;
            const int start = bullet->hasAttr(u"startAt") ? int(number(bullet->attr(u"startAt"), 1)) : 1;
            // With a start of 3, paragraphs in a row get 3, 4 and 5. The start counts just for the
            // first of them.
            counters[level] = counters[level] == 0 ? start : counters[level] + 1;
            paragraph.bulletNumber = counters[level];
        } else {
            paragraph.bulletType = bullet && bullet->name != QLatin1String("buNone") ? BulletUnnumbered : BulletNone;
            // A paragraph without a number ends the numbering at its level, and the next numbered
            // one begins again.
            counters[level] = 0;
        }
        // Deeper lists restart after this paragraph, while shallower ones go on: numbered
        // paragraphs at levels 0, 1, 0, 1 get 1, 1, 2, 1.
        for (int deeper = level + 1; deeper < counters.size(); ++deeper)
            counters[deeper] = 0;

        for (const Node &run : node.children) {
            if (run.name == QLatin1String("r") || run.name == QLatin1String("fld")) {
                if (const Node *text = run.child(u"t"))
                    paragraph.text += text->text;
                // The whole run is noted, even one without text. Paragraph and body properties lie
                // outside these spans, so cutting them removes the words and leaves the frame's
                // settings.
                shape->textSpans.append(run.span);
            } else if (run.name == QLatin1String("br")) {
                paragraph.text += QLatin1Char('\n');
                shape->textSpans.append(run.span);
            }
        }
        shape->paragraphs.append(paragraph);
    }
}
