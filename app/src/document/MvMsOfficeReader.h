#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional> // for function

#include "MvDocumentReader.h"
#include "MvPresentationSource.h"

class MvImageModel;
class MvItemModel;
class MvOfficeBackend;
class MvPresentationCopy;
class MvToolProcess;

// Reads a PowerPoint presentation (".pptx", or ".ppt" through a converted copy) into a scene:
// a page per slide with the slide's background colour; rectangles, ovals and the polygon
// presets as shape items, pictures as image items, text of any shape as a text item above it;
// and beneath them one picture of everything else on the slide (background pictures, master
// and layout graphics, lines, tables, charts, other presets).
//
// The package is read by MvPresentationSource. The office suite, run headless with a private
// profile, does what needs a renderer, once per import: it converts a ".ppt" into "temp.pptx"
// in the data folder, and renders one working copy of the package (MvPresentationCopy) to PDF,
// whose pages poppler turns into the slide pictures and the pictures of freeforms, ink and
// vector pictures (each drawn on black and on white, which gives its coverage). Without the suite a ".pptx" still gives its items, on plain coloured pages,
// with one warning; a ".ppt" cannot be read.
//
// Every failure signalled by failed(int) is also recorded as an error of the read, so that the
// loader reports it (base failed(url, warnings, errors)). A stop or a time-out ends the office
// suite with everything it started.
class MvMsOfficeReader : public MvDocumentReader
{
    Q_OBJECT

public:
    enum Error {
        ErrorOK = 0,
        ErrorNotSupported = 1,
        ErrorAborted = 2,
        ErrorOpenSource = 3,
        ErrorOpenOutput = 4,
        ErrorPermission = 5,
        ErrorUnknown = 6,
    };
    Q_ENUM(Error)

    // Pixels per inch of the slide pictures: two pixels a point.
    static constexpr double RenderDpi = 144;
    // Shares of the read's progress after unpacking: the slides, then the rendering.
    static constexpr double SlidesShare = 0.4;
    // The most rasteriser runs drawing the pages side by side.
    static constexpr int MaxRasterRuns = 4;

    explicit MvMsOfficeReader(QObject *parent = nullptr);
    ~MvMsOfficeReader() override;

    // A drawing with its coverage, from two pictures of it: on black and on white.
    static QImage matte(const QImage &onBlack, const QImage &onWhite);

Q_SIGNALS:
    void failed(int error);

protected:
    void onStart() override;
    void onBeforeCompleted() override {}
    void onReset() override {}

private:
    struct ItemPlan;
    struct Rendered;
    struct SlidePage;

    void fail(Error error, const QString &text);
    bool convertPpt(const QString &path);
    bool readPresentation(MvPresentationSource &source);
    void readShapes(int slide, SlidePage &page, const MvPresentationSource &source, MvPresentationCopy &copy,
                    QList<Rendered> &rendered, bool canRender);
    bool shapeItem(const MvPresentationSource::Shape &shape, ItemPlan *plan);
    bool pictureFile(const MvPresentationSource::Shape &shape, const QString &path);
    void render(const MvPresentationSource &source, const MvPresentationCopy &copy, const QList<SlidePage> &pages,
                const QList<Rendered> &rendered);
    // Cuts the shape out of its pictures on black and on white into its file.
    bool renderShape(const QString &onBlack, const QString &onWhite, const Rendered &shape);
    void dropItems(const QList<Rendered> &rendered);
    // Runs the suite on `sourcePath` into `format` inside the job folder; the output's path, or
    // empty with the reason in *reason.
    QString runOffice(const QString &sourcePath, const QString &format, QString *reason);
    // Runs a poppler tool once per argument list, side by side, to their ends; false with the
    // reason when one fails.
    bool runTool(const QString &program, const QList<QStringList> &runs, QString *reason);
    // Waits for a child to end while watching for a stop and the time limit; `kill` ends it.
    bool waitForChild(const std::function<bool(int)> &waitStep, const std::function<void()> &kill,
                      QString *reason);

    QString m_jobFolder;
};
