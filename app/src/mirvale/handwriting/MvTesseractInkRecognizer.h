#pragma once

#include <memory>
#include <vector>

#include <QImage>

#include "MvInkRecognizer.h"
#include "MvOcrBackend.h"

namespace tesseract {
class TessBaseAPI;
}

// Handwriting in a Latin script read as print: the strokes are drawn at their width, black on
// white, and the picture is read by tesseract in one language. Separate letters written like
// print are read; joined-up (cursive) writing is not.
class MvTesseractInkRecognizer : public MvInkRecognizer
{
public:
    // One recogniser per installed language written in the Latin script (tesseract's
    // "<code>.traineddata", the code ISO 639-2), by code; the data folder is the text
    // recognition's.
    static std::vector<std::unique_ptr<MvInkRecognizer>> installed(const QString &folder = MvOcrBackend::dataPath());

    MvTesseractInkRecognizer(const QString &dataFolder, const QString &code);
    ~MvTesseractInkRecognizer() override;

    // "English (printed handwriting)".
    QString name() const override;
    QString languageName() const override;
    QString recognize(const QList<Stroke> &strokes) override;

    // The strokes drawn black on white with a margin, one byte a pixel; scaled so that the
    // writing is neither too small for the reader nor too large to hold.
    static QImage render(const QList<Stroke> &strokes);

private:
    bool open();

    QString m_dataFolder;
    QString m_code;
    // Loaded on first use and kept: loading a language takes longer than reading a few words.
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_failed = false;
};
