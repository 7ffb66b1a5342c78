/*
 * Reads a presentation into the scene: the archive is unpacked into the data folder, a ppt after
 * conversion to pptx, and its slides become pages. Shapes that get items of their own are taken
 * out of a working copy of the presentation; that copy is converted to PDF and drawn by pdftoppm,
 * and what is left on a slide becomes a picture beneath its items. Shapes that need the renderer
 * get two pages of their own in the copy, from which matte() recovers their transparency.
 * Intermediate files live in m_jobFolder, which exists while onStart() runs.
 */
#include "MvMsOfficeReader.h"

#include <QCollator>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <csignal>
#include <memory>
#include <vector>

#include "KelboPolygon.h"
#include "MvConvertError.h"
#include "MvImageModel.h"
#include "MvItemModelList.h"
#include "MvOfficeBackend.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPresentationCopy.h"
#include "MvPresetOutlines.h"
#include "MvSceneModel.h"
#include "MvSolidShapeModel.h"
#include "MvTextModel.h"
#include "MvToolProcess.h"
#include "XS.h"

#include <sys/types.h>

namespace {

using Shape = MvPresentationSource::Shape;

// How often a wait for a child looks for a stop.
constexpr int PollMs = 50;

// An invalid colour, as a shape without a fill or line has, becomes transparent black, so that
// nothing is painted for it. A valid colour passes through with its alpha.
QColor opaqueWithAlpha(const QColor &color)
{
    return color.isValid() ? color : QColor(0, 0, 0, 0);
}

// Numbers without a case here, 1 among them, fall back to left alignment.
MvTextModel::Alignment textAlignment(int alignment)
{
    switch (alignment) {
    case 2:
        return MvTextModel::AlignCenter;
    case 3:
        return MvTextModel::AlignRight;
    case 4:
        return MvTextModel::AlignJustify;
    default:
        return MvTextModel::AlignLeft;
    }
}

// The text PowerPoint's paragraphs give: bullets as "N. " or U+2022, paragraphs ending in a
// carriage return and line feed.
QString paragraphText(const QList<MvPresentationSource::Paragraph> &paragraphs)
{
    QString text;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const MvPresentationSource::Paragraph &paragraph = paragraphs.at(i);
        if (paragraph.bulletType == MvPresentationSource::BulletNumbered)
            text += QString::number(paragraph.bulletNumber) + QStringLiteral(". ");
        else if (paragraph.bulletType == MvPresentationSource::BulletUnnumbered)
            text += QChar(0x2022);
        text += paragraph.text;
        // The break goes between paragraphs, never after the last: a numbered paragraph "a"
        // followed by a plain "b" gives "1. a", one break, then "b".
        if (i + 1 < paragraphs.size())
            text += QStringLiteral("\r\n");
    }
    return text;
}

// The outline of a polygon preset in page coordinates, open; empty for other presets.
QPolygonF presetOutline(const Shape &shape)
{
    const QRectF &r = shape.rect;
    // An empty result makes shapeItem() return false; the shape then stays in the working copy and
    // is drawn as part of the slide picture.
    switch (shape.autoShapeType) {
    case 2:
        return MvPresetOutlines::parallelogramOutline(r, shape.horizontalFlip);
    case 3:
        return MvPresetOutlines::trapezoidOutline(r);
    case 6:
        return KelboPolygon::polygonFromRegular(r, 8);
    case 7:
        return KelboPolygon::polygonFromRegular(r, 3);
    case 8:
        return MvPresetOutlines::rightTriangleOutline(r, shape.horizontalFlip);
    case 10:
        return KelboPolygon::polygonFromRegular(r, 6);
    case 12:
        return KelboPolygon::polygonFromRegular(r, 5);
    default:
        return {};
    }
}

// One NaN or infinite value among the four is enough to fail the rectangle.
bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

} // namespace

// One item to make, filled on the main thread.
struct MvMsOfficeReader::ItemPlan
{
    // readShapes() takes a plan that is still TypeNone, for a shape that has an item of its own,
    // to be a picture.
    MvModuleItem::Type type = MvModuleItem::TypeNone;
    // Runs after the loop that planned it, so it holds its values by copy. It returns false when
    // the item is not of the model class it expects, and the item then counts as not made.
    std::function<bool(MvItemModel *)> fill;
    // Set for a picture the renderer draws: the PDF page and the file it goes to.
    int renderPage = 0;
    // In slide units of 1/72 inch; renderShape() scales it to pixels.
    QRectF renderBox;
    QString renderFile;
    // Where the shape's outermost group starts in its slide, -1 outside groups.
    qsizetype group = -1;
};

// A shape picture the renderer draws, and the item that shows it.
struct MvMsOfficeReader::Rendered
{
    // The page and item pointers are borrowed; the scene side owns both models.
    MvPageModel *page = nullptr;
    MvItemModel *item = nullptr;
    // Counted from 1: the shape on black. The page after it shows the same shape on white.
    int pdfPage = 0;
    QRectF box;
    QString file;
};

// The name is read once on the main queue and then used for file names: "name.png" for the slide
// picture and "name_id.png" for the picture of a shape.
struct MvMsOfficeReader::SlidePage
{
    MvPageModel *page = nullptr;
    QString name;
};

MvMsOfficeReader::MvMsOfficeReader(QObject *parent)
    : MvDocumentReader(parent)
{
}

MvMsOfficeReader::~MvMsOfficeReader()
{
    // The read uses members of this class, such as m_jobFolder, which are gone once this
    // destructor ends, so it has to be over by then.
    stopAndWait();
}

// The text is recorded before the signal goes out, so that a directly connected handler already
// finds it among the errors.
void MvMsOfficeReader::fail(Error error, const QString &text)
{
    // The loader listens to the base's failure only: the error makes the read fail there.
    if (!text.isEmpty())
        addError(text);
    Q_EMIT failed(int(error));
}

void MvMsOfficeReader::onStart()
{
    const QString path = sourceUrl().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString data = dataFolder().toLocalFile();
    // The folder is deleted when this object goes out of scope, on every return path. Whatever the
    // scene refers to later must therefore be in the data folder, not here.
    QTemporaryDir job(MvToolProcess::jobFolderTemplate(QStringLiteral("pptx")));
    m_jobFolder = job.path();

    if (suffix == QLatin1String("pptx")) {
        unzip(path, data);
    } else if (suffix == QLatin1String("ppt")) {
        if (!convertPpt(path))
            return;
    } else {
        fail(ErrorNotSupported, QStringLiteral("not a PowerPoint file: %1").arg(QFileInfo(path).fileName()));
        return;
    }
    if (shouldStop()) {
        Q_EMIT failed(int(ErrorOpenSource)); // the error, if any, is recorded already
        return;
    }
    MvPresentationSource source;
    if (!source.open(data)) {
        fail(ErrorOpenSource, QStringLiteral("can't open powerpoint file: %1").arg(source.errorString()));
        return;
    }
    // A document without pages would open as an empty board with no word of why.
    if (source.slideCount() == 0) {
        fail(ErrorOpenSource, QStringLiteral("can't open powerpoint file: no slide could be read"));
        return;
    }
    readPresentation(source);
    m_jobFolder.clear();
}

// Gets the ppt to where a pptx would be: converted in the job folder, then unzipped into the data
// folder, so that onStart() goes on the same way for both formats.
bool MvMsOfficeReader::convertPpt(const QString &path)
{
    const QString data = dataFolder().toLocalFile();
    if (!MvOfficeBackend::isAvailable()) {
        fail(ErrorNotSupported, QStringLiteral("can't read ppt files without %1").arg(MvOfficeBackend::programName()));
        return false;
    }
    QString reason;
    const QString converted = runOffice(path, QStringLiteral("pptx"), &reason);
    if (converted.isEmpty()) {
        // A stop without a recorded error ends quietly, with neither an error text nor a failed
        // signal from here.
        if (!shouldStop() || !errors().isEmpty())
            fail(ErrorOpenSource, QStringLiteral("can't open save as powerpoint file: %1").arg(reason));
        return false;
    }
    // The copy is what is read from here on; it stays in the data folder beside the pictures.
    if (!unzip(converted, data))
        return false;
    // QFile::copy() refuses to overwrite, so a copy left from an earlier read has to go first.
    // Failing to keep the file is just logged, because the unzipped content is already in place.
    QFile::remove(QDir(data).filePath(QStringLiteral("temp.pptx")));
    if (!QFile::copy(converted, QDir(data).filePath(QStringLiteral("temp.pptx"))))
        qWarning().noquote() << "[FAIL] can't keep temp.pptx in" << data;
    return true;
}

// Builds the pages slide by slide while readShapes() strips the working copy and collects the
// shapes to render, then has render() make the pictures in one go. Returns false when stopped or
// when a page can't be created.
bool MvMsOfficeReader::readPresentation(MvPresentationSource &source)
{
    const QSizeF size = source.slideSize();
    runOnMainQueue([&] { scene()->setViewport(size); });
    for (const QString &warning : source.warnings())
        addWarning(warning);

    // Asked once, so that readShapes() and the end of this method agree: without the renderer no
    // item may be made for a shape whose picture would never be drawn.
    const bool canRender = MvOfficeBackend::isAvailable();
    MvPresentationCopy copy(source);
    QList<SlidePage> pages;
    QList<Rendered> rendered;
    setProgressPhase(UnpackShare, SlidesShare);
    const int count = source.slideCount();
    for (int slide = 0; slide < count; ++slide) {
        if (shouldStop())
            return false;
        SlidePage page;
        page.page = createPageModel(scene());
        if (!page.page)
            return false;
        const QColor background = source.backgroundColor(slide);
        // The lambda fills page.name by reference and the next lines read it, so this relies on
        // the call coming back after the lambda has run.
        runOnMainQueue([&] {
            page.name = page.page->objectName();
            page.page->setBackgroundColor(background);
        });
        // The name becomes part of file names, so it must not stay empty: the first slide gets
        // "slide1".
        if (page.name.isEmpty())
            page.name = QStringLiteral("slide%1").arg(slide + 1);
        readShapes(slide, page, source, copy, rendered, canRender);
        pages.append(page);
        reportProgress(slide + 1, count);
    }
    for (const QString &warning : source.warnings())
        addWarning(warning);
    if (shouldStop())
        return false;
    // The pictures take the share of the progress that unpacking and slides leave over.
    setProgressPhase(UnpackShare + SlidesShare, 1 - UnpackShare - SlidesShare);
    if (!canRender) {
        addWarning(QStringLiteral("slide pictures need %1, which is not installed: only the shapes were read")
                       .arg(MvOfficeBackend::programName()));
        return true;
    }
    render(source, copy, pages, rendered);
    return !shouldStop();
}

// Works in two steps: first each shape is turned into plans, at most one for the shape and one for
// its text, then the items for all plans are created together. Whatever gets a plan is removed
// from the working copy, or it would appear twice, as an item and in the slide picture. Shapes
// without a plan stay in the copy and show up in that picture.
void MvMsOfficeReader::readShapes(int slide, SlidePage &page, const MvPresentationSource &source,
                                  MvPresentationCopy &copy, QList<Rendered> &rendered, bool canRender)
{
    const QString data = dataFolder().toLocalFile();
    QList<ItemPlan> plans;
    for (const Shape &shape : source.shapes(slide)) {
        // Such a shape gets no item and is left untouched in the copy.
        if (!isFinite(shape.rect) || !std::isfinite(shape.rotation))
            continue;
        ItemPlan plan;
        bool own = false;
        if (shape.needsRendering()) {
            if (canRender && shape.rect.width() > 0 && shape.rect.height() > 0) {
                plan.renderFile = QDir(data).filePath(page.name + QLatin1Char('_') + shape.id + QStringLiteral(".png"));
                plan.renderBox = shape.rect;
                plan.renderPage = copy.addShapeSlide(slide, shape);
                own = true;
            }
        } else if (shape.type == MvPresentationSource::TypePicture && !shape.mediaPath.isEmpty()) {
            const QString file = page.name + QLatin1Char('_') + shape.id + QStringLiteral(".png");
            // When the picture can't be read or written, own stays false and the shape is left to
            // the slide picture.
            own = pictureFile(shape, QDir(data).filePath(file));
        } else if (shape.type == MvPresentationSource::TypeAutoShape) {
            own = shapeItem(shape, &plan);
        }
        // The outermost group's start serves as its key, so shapes in nested groups all end up
        // under the same number.
        const qsizetype group = shape.groups.isEmpty() ? -1 : shape.groups.first().begin;
        plan.group = group;
        if (own) {
            if (plan.type == MvModuleItem::TypeNone) {
                // A picture: its PNG holds the shape unrotated; the item turns it.
                const QString file = plan.renderFile.isEmpty()
                                         ? QDir(data).filePath(page.name + QLatin1Char('_') + shape.id + QStringLiteral(".png"))
                                         : plan.renderFile;
                // For a rendered shape the file does not exist yet: renderShape() writes it later,
                // and dropItems() takes the item out again if the drawing fails.
                const QUrl url = QUrl::fromLocalFile(file);
                plan.type = MvModuleItem::TypeImage;
                plan.fill = [=](MvItemModel *item) {
                    auto *image = qobject_cast<MvImageModel *>(item);
                    if (!image)
                        return false;
                    image->setUrl(url);
                    image->setSize(shape.rect.size(), true);
                    image->setPosition(shape.rect.topLeft());
                    image->setRotation(shape.rotation);
                    return true;
                };
            }
            plans.append(plan);
            copy.removeShape(slide, shape);
        }
        const QString text = shape.text();
        if (!shape.hasTextFrame || text.isEmpty())
            continue;
        ItemPlan textPlan;
        textPlan.type = MvModuleItem::TypeText;
        textPlan.group = group;
        const QString content = paragraphText(shape.paragraphs);
        // A text item has one alignment, so the first paragraph decides for all of them; without
        // paragraphs 1 stands for left.
        const MvTextModel::Alignment alignment =
            textAlignment(shape.paragraphs.isEmpty() ? 1 : shape.paragraphs.first().alignment);
        textPlan.fill = [=](MvItemModel *item) {
            auto *model = qobject_cast<MvTextModel *>(item);
            if (!model)
                return false;
            model->setAlignment(alignment);
            model->setText(content);
            model->setPosition(shape.rect.topLeft());
            model->setSize(shape.rect.size(), true);
            return true;
        };
        plans.append(textPlan);
        // When the shape has its own item, removeShape() has already taken it out of the copy as a
        // whole. Otherwise just the text goes, and the rest of the shape remains for the slide
        // picture.
        if (!own)
            copy.removeText(slide, shape);
    }

    QList<MvModuleItem::Type> types;
    for (const ItemPlan &plan : std::as_const(plans))
        types.append(plan.type);
    // Runs parallel to plans; an entry stays null when its item was not created or its fill
    // function refused it.
    QList<MvItemModel *> made(plans.size(), nullptr);
    createItemModels(page.page, types, [&](qsizetype index, MvItemModel *item) {
        if (item && plans.at(index).fill(item))
            made[index] = item;
    });
    QMap<qsizetype, QList<MvItemModel *>> groups;
    for (qsizetype i = 0; i < plans.size(); ++i) {
        if (!made.at(i)) {
            if (!shouldStop())
                addWarning(QStringLiteral("can't create item of type %1").arg(int(plans.at(i).type)));
            continue;
        }
        // Only plans drawn by the renderer have a page number above 0; other pictures already have
        // their file.
        if (plans.at(i).renderPage > 0)
            rendered.append({page.page, made.at(i), plans.at(i).renderPage, plans.at(i).renderBox, plans.at(i).renderFile});
        if (plans.at(i).group >= 0)
            groups[plans.at(i).group].append(made.at(i));
    }
    // The items of a slide's group, nested groups included, stay together as one group.
    for (const QList<MvItemModel *> &members : std::as_const(groups)) {
        // A lone item needs no group. A rectangle with text that is the only shape of its group
        // still makes two items, so those two are grouped.
        if (members.size() >= 2)
            runOnMainQueue([&] { page.page->createGroup(members); });
    }
}

// Fills the plan for a rectangle, an oval or one of the presets presetOutline() knows. Returns
// false for any other preset and leaves the plan as it was.
bool MvMsOfficeReader::shapeItem(const Shape &shape, ItemPlan *plan)
{
    const QColor fill = opaqueWithAlpha(shape.fillColor);
    const QColor line = opaqueWithAlpha(shape.lineColor);
    // A negative weight counts as no width.
    const double width = std::max(0.0, shape.lineWeight);
    if (shape.autoShapeType == 1 || shape.autoShapeType == 9) {
        plan->type = shape.autoShapeType == 1 ? MvModuleItem::TypeRect : MvModuleItem::TypeOval;
        plan->fill = [=](MvItemModel *item) {
            auto *model = qobject_cast<MvSolidShapeModel *>(item);
            if (!model)
                return false;
            model->setFillColor(fill);
            model->setLineColor(line);
            model->setLineWidth(width, true);
            model->setPosition(shape.rect.topLeft());
            model->setSize(shape.rect.size(), true);
            model->setRotation(shape.rotation);
            return true;
        };
        return true;
    }
    QPolygonF outline = presetOutline(shape);
    if (outline.isEmpty())
        return false;
    // presetOutline() gives open outlines, and the polygon is built from a closed one.
    outline = KelboPolygon::makeClosed(outline);
    plan->type = MvModuleItem::TypePolygon;
    // A polygon turns by whole degrees.
    const int rotation = int(std::lround(shape.rotation));
    plan->fill = [=](MvItemModel *item) {
        auto *model = qobject_cast<MvPolygonModel *>(item);
        if (!model)
            return false;
        model->setFillColor(fill);
        model->setLineColor(line);
        model->setLineWidth(width, true);
        model->fitToPoints(outline, QPointF(0, 0));
        model->setRotation(rotation);
        model->setPosition(shape.rect.topLeft());
        model->setSize(shape.rect.size(), true);
        return true;
    };
    return true;
}

// Writes the shape's picture as a PNG at the given path, cropped but not rotated. On failure it
// adds a warning and returns false, which does not end the read.
bool MvMsOfficeReader::pictureFile(const Shape &shape, const QString &path)
{
    const QString media = QDir(dataFolder().toLocalFile()).filePath(shape.mediaPath);
    QImageReader reader(media);
    QImage image = reader.read();
    if (image.isNull()) {
        addWarning(QStringLiteral("picture unreadable: %1").arg(shape.mediaPath));
        return false;
    }
    if (!shape.crop.isNull()) {
        // The crop margins are fractions of the image: at 200 pixels width, 0.1 off the left and
        // 0.25 off the right keep 130 pixels starting at x = 20.
        const QRect kept(int(std::round(image.width() * shape.crop.left())), int(std::round(image.height() * shape.crop.top())),
                         int(std::round(image.width() * (1 - shape.crop.left() - shape.crop.right()))),
                         int(std::round(image.height() * (1 - shape.crop.top() - shape.crop.bottom()))));
        if (kept.width() <= 0 || kept.height() <= 0) {
            addWarning(QStringLiteral("picture cropped away: %1").arg(shape.mediaPath));
            return false;
        }
        image = image.copy(kept);
    }
    if (!image.save(path, "PNG")) {
        addWarning(QStringLiteral("can't write picture %1").arg(QFileInfo(path).fileName()));
        return false;
    }
    return true;
}

// Turns the working copy into pictures: pptx to PDF, PDF to one PNG per page, then the slide
// pictures, then the shapes. A failed step adds a warning and drops the items left without a
// picture; the other items stay.
void MvMsOfficeReader::render(const MvPresentationSource &source, const MvPresentationCopy &copy,
                              const QList<SlidePage> &pages, const QList<Rendered> &rendered)
{
    const QString data = dataFolder().toLocalFile();
    const QString copyPath = QDir(m_jobFolder).filePath(QStringLiteral("slides.pptx"));
    QString reason;
    if (!copy.write(copyPath, &reason)) {
        addWarning(QStringLiteral("slide pictures not made: %1").arg(reason));
        dropItems(rendered);
        return;
    }
    const QString pdf = runOffice(copyPath, QStringLiteral("pdf"), &reason);
    // Checked before the empty result, so that a stop is not reported as a failed conversion.
    if (shouldStop())
        return;
    if (pdf.isEmpty()) {
        addWarning(QStringLiteral("slide pictures not made: %1").arg(reason));
        dropItems(rendered);
        return;
    }
    reportProgress(1, 3);

    // Every page in one run: page i is slide i, hidden ones included, then the shapes' pages.
    const QString prefix = QDir(m_jobFolder).filePath(QStringLiteral("page"));
    QStringList files;
    // The pages go to a few runs side by side: drawing them is most of poppler's time.
    const int pageCount = source.slideCount() + int(rendered.size()) * 2;
    const int runCount = qBound(1, QThread::idealThreadCount(), MaxRasterRuns);
    QList<QStringList> runs;
    for (int run = 0; run < runCount; ++run) {
        // Splits the pages into adjoining ranges without gaps: 10 pages in 4 runs give 1-2, 3-5,
        // 6-7 and 8-10. With fewer pages than runs some ranges come out empty and are skipped.
        const int first = pageCount * run / runCount + 1;
        const int last = pageCount * (run + 1) / runCount;
        if (first > last)
            continue;
        runs.append({QStringLiteral("-png"), QStringLiteral("-r"), QString::number(RenderDpi), QStringLiteral("-f"),
                     QString::number(first), QStringLiteral("-l"), QString::number(last), pdf, prefix});
    }
    // After a failure the file list stays empty: the loop below then makes no slide pictures, and
    // every rendered shape ends up among the missing ones and is dropped.
    if (!runTool(QStringLiteral("pdftoppm"), runs, &reason)) {
        if (shouldStop())
            return;
        addWarning(QStringLiteral("slide pictures not made: %1").arg(reason));
    } else {
        files = QDir(m_jobFolder).entryList({QStringLiteral("page-*.png")}, QDir::Files);
        // Files are matched to pages by their position in the list, so page-2 has to come before
        // page-10, which plain text order would not give.
        QCollator collator;
        collator.setNumericMode(true);
        std::sort(files.begin(), files.end(), collator);
        for (QString &file : files)
            file = QDir(m_jobFolder).filePath(file);
    }
    const QSizeF viewport = source.slideSize();
    for (qsizetype i = 0; i < pages.size() && i < files.size(); ++i) {
        const QString target = QDir(data).filePath(pages.at(i).name + QStringLiteral(".png"));
        // QFile::rename() does not replace an existing file. If the picture can be neither moved
        // nor copied, this slide goes without one and the next is tried.
        QFile::remove(target);
        if (!QFile::rename(files.at(i), target) && !QFile::copy(files.at(i), target))
            continue;
        const QUrl url = QUrl::fromLocalFile(target);
        // Beneath every item of the page.
        createItemModels(pages.at(i).page, {MvModuleItem::TypeImage}, [&](qsizetype, MvItemModel *item) {
            if (auto *image = qobject_cast<MvImageModel *>(item)) {
                image->setUrl(url);
                image->setSize(viewport, true);
                image->setPosition(QPointF(0, 0));
                image->setZ(-1);
            }
        });
    }
    reportProgress(2, 3);

    // The shapes only a renderer draws, each cut from its own two pages, the rest left clear.
    QList<Rendered> missing;
    for (const Rendered &shape : rendered) {
        if (shouldStop())
            return;
        // The page number counts from 1 and the list from 0: page 4 means index 3 on black and
        // index 4 on white, so at least five files are needed.
        if (shape.pdfPage >= files.size() || !renderShape(files.at(shape.pdfPage - 1), files.at(shape.pdfPage), shape))
            missing.append(shape);
    }
    reason = QStringLiteral("not drawn");
    if (!missing.isEmpty()) {
        if (!shouldStop())
            addWarning(QStringLiteral("shape pictures not made: %1").arg(reason));
        dropItems(missing);
    }
    reportProgress(3, 3);
}

// Cuts the same box out of both page pictures and saves the matte of the two as the file the item
// already points to.
bool MvMsOfficeReader::renderShape(const QString &onBlack, const QString &onWhite, const Rendered &shape)
{
    const double scale = RenderDpi / 72.0;
    // Slide units are 1/72 inch, the pictures have RenderDpi pixels to the inch. The box is
    // rounded outwards, so that no partly covered pixel at the edge is lost.
    const QRect box = QRectF(shape.box.x() * scale, shape.box.y() * scale, shape.box.width() * scale,
                             shape.box.height() * scale)
                          .toAlignedRect();
    // What lies off the page is clear: each background continues around its page.
    const auto cut = [&box](const QString &page, Qt::GlobalColor around) {
        QImage part(box.size(), QImage::Format_RGB32);
        part.fill(around);
        QPainter painter(&part);
        painter.drawImage(QPoint(0, 0), QImage(page), box);
        return part;
    };
    const QImage picture = matte(cut(onBlack, Qt::black), cut(onWhite, Qt::white));
    return !picture.isNull() && picture.save(shape.file, "PNG");
}

// Recovers colour and alpha from one drawing on black and one on white. An opaque pixel is the
// same in both, a clear one is black in one and white in the other. Returns a null image when the
// first is null or the sizes differ.
QImage MvMsOfficeReader::matte(const QImage &onBlack, const QImage &onWhite)
{
    if (onBlack.isNull() || onBlack.size() != onWhite.size())
        return {};
    QImage result(onBlack.size(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        const auto *black = reinterpret_cast<const QRgb *>(onBlack.constScanLine(y));
        const auto *white = reinterpret_cast<const QRgb *>(onWhite.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // What the background shows through is the difference between the two pictures.
            const int through = ((qRed(white[x]) - qRed(black[x])) + (qGreen(white[x]) - qGreen(black[x]))
                                 + (qBlue(white[x]) - qBlue(black[x])))
                                / 3;
            const int alpha = qBound(0, 255 - through, 255);
            // On black a channel holds the colour already multiplied by alpha, so it is divided
            // out again: 100 on black and 227 on white give alpha 128 and the colour 100 * 255 /
            // 128 = 199. A fully clear pixel has no colour to recover and must not reach the
            // division.
            const auto channel = [alpha](int value) { return alpha == 0 ? 0 : qBound(0, value * 255 / alpha, 255); };
            out[x] = qRgba(channel(qRed(black[x])), channel(qGreen(black[x])), channel(qBlue(black[x])), alpha);
        }
    }
    return result;
}

void MvMsOfficeReader::dropItems(const QList<Rendered> &rendered)
{
    if (rendered.isEmpty())
        return;
    runOnMainQueue([&] {
        for (const Rendered &shape : rendered) {
            // An item that is no longer in the page's list is not deleted here. deleteLater() puts
            // the deletion off until control is back in the event loop.
            if (shape.page->items()->removeOne(shape.item))
                shape.item->deleteLater();
        }
    });
}

// Converts one file with the office program and returns the path of the result, or an empty text
// with the reason set. The format also names the subfolder, which keeps the output of the pptx and
// pdf conversions apart.
QString MvMsOfficeReader::runOffice(const QString &sourcePath, const QString &format, QString *reason)
{
    MvOfficeBackend office;
    int error = -1;
    QString output;
    // A direct connection, so the lambda runs inside the wait below without needing an event loop.
    // If the signal never comes, the error stays -1 and the output empty, which counts as a
    // failure.
    connect(&office, &MvOfficeBackend::finished, &office, [&](int code, const QString &path) {
        error = code;
        output = path;
    }, Qt::DirectConnection);
    const QString jobFolder = QDir(m_jobFolder).filePath(format);
    if (!office.start(sourcePath, jobFolder, format)) {
        *reason = QStringLiteral("%1 is not installed").arg(MvOfficeBackend::programName());
        return {};
    }
    // Fetched before the wait because it is needed after the process has ended. The check for a
    // positive id matters: kill() with 0 would signal this program's own process group.
    const qint64 group = office.groupId();
    const bool ended = waitForChild([&](int ms) { return office.waitForFinished(ms); }, [&] { office.stop(); }, reason);
    // The suite's helpers may outlive the process that started them; none may stay behind,
    // working in a job folder that is about to go.
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
    if (!ended)
        return {};
    if (error != MvConvertError::ErrorOK || output.isEmpty()) {
        *reason = QStringLiteral("%1 converted nothing (error %2)").arg(MvOfficeBackend::programName()).arg(error);
        return {};
    }
    return output;
}

// Starts all runs at once and waits for them under a single time limit. It succeeds only if each
// one exits normally with code 0; otherwise the reason holds what the first failed one printed.
bool MvMsOfficeReader::runTool(const QString &program, const QList<QStringList> &runs, QString *reason)
{
    std::vector<std::unique_ptr<MvToolProcess>> processes;
    for (const QStringList &arguments : runs) {
        auto process = std::make_unique<MvToolProcess>();
        // Puts the error output into the same stream, so that readAll() below picks it up for the
        // reason.
        process->setProcessChannelMode(QProcess::MergedChannels);
        if (!process->startTool(program, arguments)) {
            *reason = QStringLiteral("%1 is not installed").arg(program);
            return false;
        }
        processes.push_back(std::move(process));
    }
    const auto ended = [&](int ms) {
        // Ended processes are skipped, since waitForFinished() returns false for them too. The
        // wait applies to each running process in turn, so with four of them one step can last up
        // to about 200 ms.
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(ms))
                return false;
        }
        return true;
    };
    const auto kill = [&] {
        for (const auto &process : processes)
            process->stopGroup();
    };
    if (!waitForChild(ended, kill, reason))
        return false;
    for (const auto &process : processes) {
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
            *reason = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process->readAll()).trimmed());
            return false;
        }
    }
    return true;
}

// Repeats short waits until the child has ended, and between them looks for a stop and for the
// time limit. In both of these cases it calls kill, sets the reason and returns false.
bool MvMsOfficeReader::waitForChild(const std::function<bool(int)> &waitStep, const std::function<void()> &kill,
                                    QString *reason)
{
    QElapsedTimer clock;
    clock.start();
    const int limit = MvToolProcess::configuredTimeLimit();
    // The wait comes first, so a child that has ended counts as a success even if a stop arrived
    // meanwhile; callers check for the stop themselves.
    while (!waitStep(PollMs)) {
        if (shouldStop()) {
            kill();
            *reason = QStringLiteral("stopped");
            return false;
        }
        // Both values are in milliseconds; the message gives seconds, so a limit of 90500 reads as
        // 90.5 s.
        if (clock.elapsed() > limit) {
            kill();
            *reason = QStringLiteral("took longer than %1 s").arg(limit / 1000.0);
            return false;
        }
    }
    return true;
}
