// The parts of a PowerPoint package read by the presentation source (presentation, slide,
// layout, master, theme and their relationships), then the working copy for the renderer made
// from what was read. The input holds the parts one after the other, each ended by a line
// "@@@". Besides the sanitizers' findings, it aborts when a shape's span lies outside its slide,
// when the slide size is not a positive finite size, or when the copy is not written.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>

#include "FuzzInput.h"
#include "MvPresentationCopy.h"
#include "MvPresentationSource.h"

namespace {

// Where each part of the input goes, in input order.
const char *const PartNames[] = {
    "ppt/presentation.xml",      "ppt/_rels/presentation.xml.rels",   "ppt/slides/slide1.xml",
    "ppt/slides/_rels/slide1.xml.rels", "ppt/slideLayouts/slideLayout1.xml", "ppt/slideMasters/slideMaster1.xml",
    "ppt/theme/theme1.xml",
};

// The relationships that tie layout, master and theme together, and the package's own.
const char *const FixedParts[][2] = {
    {"_rels/.rels",
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
     "Target=\"ppt/presentation.xml\"/></Relationships>"},
    {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster\" "
     "Target=\"../slideMasters/slideMaster1.xml\"/></Relationships>"},
    {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId2\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" "
     "Target=\"../theme/theme1.xml\"/></Relationships>"},
    {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"></Types>"},
};

bool writePart(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTemporaryDir folder;
    FuzzInput::require(folder.isValid(), "a package folder");
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype at = 0;
    for (const char *name : PartNames) {
        const qsizetype end = input.indexOf("\n@@@\n", at);
        const QByteArray part = input.mid(at, end < 0 ? -1 : end - at);
        writePart(folder.path(), QString::fromLatin1(name), part);
        if (end < 0)
            break;
        at = end + 5;
    }
    for (const auto &fixed : FixedParts)
        writePart(folder.path(), QString::fromLatin1(fixed[0]), QByteArray(fixed[1]));

    MvPresentationSource source;
    if (!source.open(folder.path()))
        return 0;
    const QSizeF slide = source.slideSize();
    FuzzInput::require(std::isfinite(slide.width()) && std::isfinite(slide.height()) && slide.width() > 0
                           && slide.height() > 0,
                       "the slide size is positive and finite");
    MvPresentationCopy copy(source);
    for (int i = 0; i < source.slideCount(); ++i) {
        source.isHidden(i);
        source.backgroundColor(i);
        const qsizetype length = source.slideText(i).size();
        int k = 0;
        for (const MvPresentationSource::Shape &shape : source.shapes(i)) {
            FuzzInput::require(shape.span.begin <= shape.span.end && shape.span.end <= length,
                               "a shape lies inside its slide part");
            for (const MvPresentationSource::Span &span : shape.textSpans)
                FuzzInput::require(span.begin >= shape.span.begin && span.end <= shape.span.end,
                                   "a shape's text lies inside the shape");
            shape.text();
            // Every way a shape leaves or stays in the copy.
            switch (k++ % 3) {
            case 0:
                copy.removeShape(i, shape);
                break;
            case 1:
                copy.removeText(i, shape);
                break;
            default:
                if (shape.needsRendering())
                    copy.addShapeSlide(i, shape);
                break;
            }
        }
    }
    QString error;
    const QString target = folder.filePath(QStringLiteral("copy.pptx"));
    // The copy needs the slide list to extend; a package without one may be refused, never broken.
    if (copy.write(target, &error))
        FuzzInput::require(QFile(target).size() > 0, "the copy is written");
    return 0;
}
