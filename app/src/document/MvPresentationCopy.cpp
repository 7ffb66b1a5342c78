/*
 * Builds the copy by cutting and patching the package's XML as plain text, then packs it into a
 * new archive. `removeShape`, `removeText` and `addShapeSlide` just record what to do; `write`
 * does the work, so they have to be called before it. The recorded spans count characters of the
 * slide text as the source holds it, so they are cut before other edits move anything, and the one
 * edit that comes earlier corrects the spans itself. Slides of the show go through `slideCopy`,
 * the extra ones through `shapeSlideText`, and both end in `withoutSpans`.
 */
#include "MvPresentationCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include "MvArchive.h"

namespace {

using Span = MvPresentationSource::Span;

const QString ContentTypes = QStringLiteral("[Content_Types].xml");
const QString SlideType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide");
const QString SlideContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
const QString DrawingNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

// Gives an empty string for a file that is missing, unreadable or larger than `MaxPartSize`;
// callers see no difference between these and an empty file.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MvPresentationSource::MaxPartSize)
        return {};
    return QString::fromUtf8(file.readAll());
}

// The root element's start tag of a slide part: its span and the prefix of its name.
bool rootTag(const QString &text, qsizetype *begin, qsizetype *end, QString *prefix)
{
    // The prefix is optional and captured with its colon: `p:sld` gives `p:`, a bare `sld` gives
    // an empty prefix. The `\b` keeps longer names such as `sldId` from matching.
    static const QRegularExpression tag(QStringLiteral("<(\\w+:)?sld\\b[^>]*>"));
    const QRegularExpressionMatch match = tag.match(text);
    if (!match.hasMatch())
        return false;
    *begin = match.capturedStart();
    *end = match.capturedEnd();
    *prefix = match.captured(1);
    return true;
}

// The slide's root tag without the attribute `name`.
QString withoutRootAttribute(QString text, const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString prefix;
    if (!rootTag(text, &begin, &end, &prefix))
        return text;
    QString tag = text.mid(begin, end - begin);
    // The name must follow a blank and be followed by the equals sign, so removing `show` leaves
    // `showMasterSp` alone.
    tag.remove(QRegularExpression(QStringLiteral("\\s%1\\s*=\\s*(\"[^\"]*\"|'[^']*')").arg(name)));
    return text.replace(begin, end - begin, tag);
}

// Relationships to anything outside the package are dropped.
QString withoutExternalRelationships(const QString &text)
{
    // Takes a separate end tag along, since one left behind would break the XML. The `\b` keeps
    // the enclosing `Relationships` element from matching.
    static const QRegularExpression external(
        QStringLiteral("<Relationship\\b[^>]*TargetMode\\s*=\\s*[\"']External[\"'][^>]*>(\\s*</Relationship>)?"));
    return QString(text).remove(external);
}

} // namespace

// Keeps a reference, not a copy: the source must outlive this object and must not be opened on
// another folder before `write`, because slide numbers and spans refer to its present content.
MvPresentationCopy::MvPresentationCopy(const MvPresentationSource &source)
    : m_source(source)
{
}

void MvPresentationCopy::removeShape(int slide, const MvPresentationSource::Shape &shape)
{
    // Shape spans and text spans of a slide share one list. They may overlap, as when a shape
    // loses its text and then itself; `withoutSpans` copes with that.
    m_removed[slide].append(shape.span);
}

void MvPresentationCopy::removeText(int slide, const MvPresentationSource::Shape &shape)
{
    m_removed[slide].append(shape.textSpans);
}

int MvPresentationCopy::addShapeSlide(int slide, const MvPresentationSource::Shape &shape)
{
    m_shapeSlides.append({slide, shape, QStringLiteral("000000")});
    m_shapeSlides.append({slide, shape, QStringLiteral("FFFFFF")});
    // With 10 slides the first shape gives 10 + 2 - 1 = 11 for its black page, and the second
    // gives 13. This holds because each call appends two entries, black first.
    return m_source.slideCount() + int(m_shapeSlides.size()) - 1;
}

// The spans must count characters of `text` as passed in; their order does not matter. For 10-50,
// 20-30 and 60-70 the second begins before 50 and is skipped, so 0-10, 50-60 and everything from
// 70 on remain. Empty spans and spans past the end are ignored.
QString MvPresentationCopy::withoutSpans(const QString &text, QList<Span> spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.begin < b.begin; });
    QString result;
    result.reserve(text.size());
    qsizetype at = 0;
    for (const Span &span : std::as_const(spans)) {
        // A span inside one already dropped goes with it.
        if (span.begin < at || span.end <= span.begin || span.end > text.size())
            continue;
        result += QStringView(text).mid(at, span.begin - at);
        at = span.end;
    }
    result += QStringView(text).mid(at);
    return result;
}

// The spans are cut first: the root tag lies before every shape, so shortening it earlier would
// shift them all.
QString MvPresentationCopy::slideCopy(int slide) const
{
    return withoutRootAttribute(withoutSpans(m_source.slideText(slide), m_removed.value(slide)),
                                QStringLiteral("show"));
}

QString MvPresentationCopy::shapeSlideText(const ShapeSlide &entry) const
{
    const MvPresentationSource::Shape &kept = entry.shape;
    // The outermost group around the shape, or the shape itself when it is in none. That element
    // has to stay, because the groups place and scale what they hold.
    const Span keptTop = kept.groups.isEmpty() ? kept.span : kept.groups.first();
    QList<Span> dropped;
    for (const MvPresentationSource::Shape &other : m_source.shapes(entry.slide)) {
        // `shapes` reads the slide anew, so the kept shape is recognised by where its element
        // starts.
        if (other.span.begin == kept.span.begin)
            continue;
        const Span top = other.groups.isEmpty() ? other.span : other.groups.first();
        // A neighbour in the same outermost group is cut alone; any other shape goes with its
        // whole outermost group. Several shapes of one such group add the same span again, which
        // `withoutSpans` skips.
        dropped.append(top.begin == keptTop.begin ? other.span : top);
    }
    // Its text, when it has any, is an item of its own above the picture.
    if (!kept.text().isEmpty())
        dropped.append(kept.textSpans);
    QString text = m_source.slideText(entry.slide);
    // Unrotated: the item carries the rotation. The shape's own box is its first one.
    const qsizetype boxAt = text.indexOf(QRegularExpression(QStringLiteral("<(\\w+:)?xfrm\\b")), kept.span.begin);
    // The search runs on to the end of the slide, so for a shape that inherits its box it can hit
    // the box of a later shape. Comparing with `kept.span.end` leaves that one untouched.
    if (boxAt >= 0 && boxAt < kept.span.end) {
        const qsizetype boxEnd = text.indexOf(QLatin1Char('>'), boxAt);
        if (boxEnd > boxAt) {
            // Removing a blank and `rot="5400000"` shortens the tag by 14 characters, so dropped
            // spans after the box move back by 14 and those before it stay. No dropped span
            // encloses the box.
            QString tag = text.mid(boxAt, boxEnd - boxAt);
            tag.remove(QRegularExpression(QStringLiteral("\\srot\\s*=\\s*(\"[^\"]*\"|'[^']*')")));
            // Same spans before the box: shift those after it.
            const qsizetype shift = (boxEnd - boxAt) - tag.size();
            text.replace(boxAt, boxEnd - boxAt, tag);
            for (Span &span : dropped) {
                if (span.begin > boxAt) {
                    span.begin -= shift;
                    span.end -= shift;
                }
            }
        }
    }
    text = withoutSpans(text, dropped);
    // A plain background and nothing of the layout or master.
    static const QRegularExpression background(QStringLiteral("<(\\w+:)?bg\\b.*</(\\w+:)?bg>"),
                                               QRegularExpression::DotMatchesEverythingOption
                                                   | QRegularExpression::InvertedGreedinessOption);
    // The inverted greediness ends the match at the first closing tag, and `\b` keeps `bgPr` and
    // `bgRef` from counting as the start.
    text.remove(background);
    // An existing `showMasterSp` has to go before the new one is inserted, since an attribute
    // given twice makes the XML ill-formed.
    text = withoutRootAttribute(withoutRootAttribute(text, QStringLiteral("show")), QStringLiteral("showMasterSp"));
    qsizetype begin = 0;
    qsizetype end = 0;
    QString prefix;
    // The tag is searched again because the text has changed. With the prefix `p:` the attribute
    // goes 1 + 2 + 3 = 6 characters after the tag's start, right behind the name.
    if (rootTag(text, &begin, &end, &prefix))
        text.insert(begin + 1 + prefix.size() + 3, QStringLiteral(" showMasterSp=\"0\""));
    static const QRegularExpression commonSlideData(QStringLiteral("<(\\w+:)?cSld\\b[^>]*>"));
    const QRegularExpressionMatch data = commonSlideData.match(text);
    if (data.hasMatch()) {
        // The background must come before the shape tree, hence directly after the start tag. It
        // declares the drawing namespace itself and so does not depend on the slide's prefixes.
        const QString p = data.captured(1);
        text.insert(data.capturedEnd(),
                    QStringLiteral("<%1bg><%1bgPr><a:solidFill xmlns:a=\"%2\"><a:srgbClr val=\"%3\"/></a:solidFill>"
                                   "<a:effectLst xmlns:a=\"%2\"/></%1bgPr></%1bg>")
                        .arg(p, DrawingNs, entry.background));
    }
    return text;
}

bool MvPresentationCopy::write(const QString &path, QString *error) const
{
    const QDir folder(m_source.folder());
    QHash<QString, QString> replaced;
    for (int slide = 0; slide < m_source.slideCount(); ++slide)
        replaced.insert(m_source.slidePart(slide), slideCopy(slide));

    // The shape slides: parts of their own, listed after the slides of the show.
    QHash<QString, QString> added;
    if (!m_shapeSlides.isEmpty()) {
        const QString presentationPart = QStringLiteral("ppt/presentation.xml");
        const QString presentationRels = QStringLiteral("ppt/_rels/presentation.xml.rels");
        QString presentation = readText(folder.filePath(presentationPart));
        QString rels = readText(folder.filePath(presentationRels));
        QString types = readText(folder.filePath(ContentTypes));
        static const QRegularExpression ids(QStringLiteral("<(\\w+:)?sldId\\b[^>]*\\bid\\s*=\\s*\"(\\d+)\""));
        // Slide ids start at 256 in this format. With 256 and 257 in use, the new slides get 258,
        // 259 and so on.
        qint64 nextId = 256;
        QString prefix;
        for (const QRegularExpressionMatch &match : ids.globalMatch(presentation)) {
            nextId = std::max(nextId, match.captured(2).toLongLong() + 1);
            prefix = match.captured(1);
        }
        static const QRegularExpression listEnd(QStringLiteral("</(\\w+:)?sldIdLst>"));
        const qsizetype listAt = presentation.indexOf(listEnd);
        // A list written as one self-closed element ends here too, as it has no end tag to insert
        // before.
        if (listAt < 0 || rels.isEmpty() || types.isEmpty()) {
            *error = QStringLiteral("the presentation's slide list can not be extended");
            return false;
        }
        QString entries;
        QString relationships;
        QString overrides;
        for (qsizetype k = 0; k < m_shapeSlides.size(); ++k) {
            const ShapeSlide &entry = m_shapeSlides.at(k);
            const QString name = QStringLiteral("mvshape%1.xml").arg(k + 1);
            const QString part = QStringLiteral("ppt/slides/") + name;
            const QString relId = QStringLiteral("rIdMvShape%1").arg(k + 1);
            added.insert(part, shapeSlideText(entry));
            // The shape's pictures come from the relationships of its slide; notes stay behind.
            const QString source = m_source.slidePart(entry.slide);
            // The relationships of `ppt/slides/slide3.xml` are in
            // `ppt/slides/_rels/slide3.xml.rels`. Their ids are kept, because the copied slide
            // text refers to them.
            const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
            QString slideRels =
                readText(folder.filePath(source.left(slash) + QStringLiteral("/_rels/") + source.mid(slash + 1) + QStringLiteral(".rels")));
            slideRels.remove(QRegularExpression(QStringLiteral("<Relationship\\b[^>]*/notesSlide\"[^>]*>")));
            if (!slideRels.isEmpty())
                added.insert(QStringLiteral("ppt/slides/_rels/") + name + QStringLiteral(".rels"),
                             withoutExternalRelationships(slideRels));
            // Three entries make the new part a slide: the list entry and the relationship share
            // `relId`, and the override gives the part its content type.
            entries += QStringLiteral("<%1sldId id=\"%2\" r:id=\"%3\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>")
                           .arg(prefix).arg(nextId + k).arg(relId);
            relationships += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"slides/%3\"/>").arg(relId, SlideType, name);
            overrides += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>").arg(part, SlideContentType);
        }
        presentation.insert(listAt, entries);
        rels.insert(rels.lastIndexOf(QLatin1String("</Relationships>")), relationships);
        types.insert(types.lastIndexOf(QLatin1String("</Types>")), overrides);
        replaced.insert(presentationPart, presentation);
        replaced.insert(presentationRels, withoutExternalRelationships(rels));
        replaced.insert(ContentTypes, types);
    }

    // `QSaveFile` leaves a file already at `path` as it was unless the save is committed, so the
    // early returns do not damage it.
    QSaveFile file(path);
    MvArchive archive;
    if (!archive.openForWriting(&file)) {
        *error = archive.errorString();
        return false;
    }
    // The package's own files: the content types at the top, everything in its folders; what
    // the reader wrote beside them (pictures, the converted copy) stays out.
    QStringList names{ContentTypes};
    // `Hidden` is needed for `_rels/.rels`, whose name starts with a dot and which leads a reader
    // to the presentation part.
    QDirIterator it(folder.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = folder.relativeFilePath(it.next());
        if (name.contains(QLatin1Char('/')))
            names.append(name);
    }
    bool ok = true;
    for (const QString &name : std::as_const(names)) {
        // Replacements are tested first: the presentation's relationships also end in `.rels`, and
        // the next branch would take them from the folder without the new slides.
        if (replaced.contains(name)) {
            ok = ok && archive.addData(name, replaced.value(name).toUtf8());
        } else if (name.endsWith(QLatin1String(".rels"))) {
            ok = ok && archive.addData(name, withoutExternalRelationships(readText(folder.filePath(name))).toUtf8());
        } else if (QFileInfo(folder.filePath(name)).isFile()) {
            ok = ok && archive.addFile(name, folder.filePath(name));
        }
    }
    // The order of a hash does no harm here, since the slide list sets the order of the pages.
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        ok = ok && archive.addData(it.key(), it.value().toUtf8());
    if (!ok || !archive.commit()) {
        *error = archive.errorString();
        return false;
    }
    return true;
}
