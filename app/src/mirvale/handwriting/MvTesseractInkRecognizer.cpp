/*
 * Reads pen strokes by drawing them as black ink on white and passing the picture to Tesseract.
 * installed makes one recogniser per suitable language without loading any data. recognize draws
 * first and calls open only when there is ink, so a language is loaded at its first real use and
 * then kept until destruction.
 */
#include "MvTesseractInkRecognizer.h"

#include <algorithm>

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>

#include <tesseract/baseapi.h>

namespace {

// Writing lower than this is scaled up, and no side of the picture exceeds the limit.
constexpr int MinWritingHeight = 40;
constexpr int MaxPictureSide = 4000;
constexpr int PictureMargin = 24;

QLocale::Language languageOf(const QString &code)
{
    return QLocale::codeToLanguage(code, QLocale::ISO639Part2);
}

} // namespace

std::vector<std::unique_ptr<MvInkRecognizer>> MvTesseractInkRecognizer::installed(const QString &folder)
{
    std::vector<std::unique_ptr<MvInkRecognizer>> found;
    for (const QString &code : MvOcrBackend::installedLanguages(folder)) {
        const QLocale::Language language = languageOf(code);
        // Codes that QLocale does not know, such as "chi_sim", give AnyLanguage and are skipped,
        // as is "rus", whose script is Cyrillic.
        if (language == QLocale::AnyLanguage || QLocale(language).script() != QLocale::LatinScript)
            continue;
        found.push_back(std::make_unique<MvTesseractInkRecognizer>(folder, code));
    }
    return found;
}

MvTesseractInkRecognizer::MvTesseractInkRecognizer(const QString &dataFolder, const QString &code)
    : m_dataFolder(dataFolder), m_code(code)
{
}

MvTesseractInkRecognizer::~MvTesseractInkRecognizer()
{
    if (m_api)
        m_api->End();
}

QString MvTesseractInkRecognizer::name() const
{
    return QLocale::languageToString(languageOf(m_code)) + QStringLiteral(" (printed handwriting)");
}

QString MvTesseractInkRecognizer::languageName() const
{
    // Without the territory "de_DE" becomes "de", which matches a user's German of any country.
    return QLocale(languageOf(m_code)).name().section(QLatin1Char('_'), 0, 0);
}

QImage MvTesseractInkRecognizer::render(const QList<Stroke> &strokes)
{
    QPainterPath ink;
    QRectF bounds;
    qreal widest = 1;
    for (const Stroke &stroke : strokes) {
        // Each point counts as one pixel square, so a single dot still has an area; bounds stay
        // empty only when there are no points at all.
        for (const QPoint &p : stroke.points)
            bounds |= QRectF(p, QSizeF(1, 1));
        widest = std::max(widest, stroke.width);
    }
    if (bounds.isEmpty())
        return {};
    // Room for the thickest pen, whose ink reaches beyond the points.
    bounds.adjust(-widest, -widest, widest, widest);
    qreal scale = 1;
    if (bounds.height() < MinWritingHeight)
        scale = MinWritingHeight / bounds.height();
    // The side limit wins over the enlargement. A lone dot with pen width 1 has bounds of 3x3,
    // scale 40/3 and a picture of 88x88; bounds 7904 wide are halved to 3952, plus margins 4000.
    scale = std::min(scale, (MaxPictureSide - 2 * PictureMargin) / std::max(bounds.width(), bounds.height()));
    const QSize size = (bounds.size() * scale).toSize() + QSize(2 * PictureMargin, 2 * PictureMargin);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The last transform applies first: a point is moved to the origin, scaled, then shifted by
    // the margin.
    painter.translate(PictureMargin, PictureMargin);
    painter.scale(scale, scale);
    painter.translate(-bounds.topLeft());
    for (const Stroke &stroke : strokes) {
        // The pen is scaled too, so 1 / scale is the width that still gives one picture pixel.
        painter.setPen(QPen(Qt::black, std::max(stroke.width, 1 / scale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (stroke.points.size() == 1)
            painter.drawPoint(stroke.points.first());
        else
            painter.drawPolyline(stroke.points.constData(), int(stroke.points.size()));
    }
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

bool MvTesseractInkRecognizer::open()
{
    if (m_api)
        return true;
    // A failed load is remembered, so it is tried and logged only once.
    if (m_failed)
        return false;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(QFile::encodeName(m_dataFolder).constData(), m_code.toLatin1().constData()) != 0) {
        qWarning() << "[FAIL] handwriting: tesseract cannot load the language" << m_code << "from" << m_dataFolder;
        m_failed = true;
        return false;
    }
    api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    m_api = std::move(api);
    return true;
}

QString MvTesseractInkRecognizer::recognize(const QList<Stroke> &strokes)
{
    const QImage image = render(strokes);
    if (image.isNull() || !open())
        return {};
    // One byte per pixel matches Grayscale8. The row length is passed because QImage pads rows to
    // four bytes: 89 pixels take 92.
    m_api->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    // The caller owns the returned array and must free it with delete[].
    const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    // Frees the picture and results but keeps the language loaded for the next call.
    m_api->Clear();
    return text ? QString::fromUtf8(text.get()).trimmed() : QString();
}
