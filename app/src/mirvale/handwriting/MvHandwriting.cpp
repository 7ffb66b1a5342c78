/*
 * Chooses among the installed recognisers and carries one selection of pen strokes from page items
 * to text. The constructor lists the recognisers' names and derives the starting index from the
 * stored setting or the default. addStroke binds the chosen recogniser and fills the strokes,
 * colour and area; recognize consumes the strokes once. The colour and the area outlive recognize
 * and deactivate, so the text can still be placed afterwards.
 */
#include "MvHandwriting.h"

#include <cmath>
#include <limits>

#include <QLocale>
#include <QSettings>
#include <QtDebug>

#include "MvGeometry.h"
#include "MvItemModel.h"
#include "MvPolylineModel.h"
#include "MvTesseractInkRecognizer.h"
#include "MvZinniaRecognizer.h"

namespace {

// A page coordinate as the recognisers take it: truncated toward zero into 32 bits.
int toInkCoordinate(qreal value)
{
    // Infinities and NaN become 0, as converting them to int is undefined. Finite values are
    // clamped first: -2.7 gives -2, and 3e9 gives 2147483647.
    if (!std::isfinite(value))
        return 0;
    constexpr qreal low = std::numeric_limits<int>::min();
    constexpr qreal high = std::numeric_limits<int>::max();
    return int(std::trunc(std::clamp(value, low, high)));
}

QList<QPoint> toInkPoints(const QPolygonF &polygon)
{
    QList<QPoint> points;
    points.reserve(polygon.size());
    for (const QPointF &p : polygon)
        points.append(QPoint(toInkCoordinate(p.x()), toInkCoordinate(p.y())));
    return points;
}

// The area an item covers on its page, its rotation included.
QRectF pageBounds(const MvItemModel *item)
{
    // All four corners are mapped, since under rotation any of them can be the outermost: a 10x10
    // item turned by 45 degrees covers about 14.1x14.1.
    const QRectF local(0, 0, item->width(), item->height());
    const QPolygonF corners = {item->mapToPage(local.topLeft()), item->mapToPage(local.topRight()),
                               item->mapToPage(local.bottomRight()), item->mapToPage(local.bottomLeft())};
    return corners.boundingRect();
}

// The order matters: it is the order of the names offered, and chooseDefault takes the first
// match, so Tesseract recognisers win over Zinnia ones for the same language.
std::vector<std::unique_ptr<MvInkRecognizer>> installedRecognizers()
{
    std::vector<std::unique_ptr<MvInkRecognizer>> all = MvTesseractInkRecognizer::installed();
    for (auto &recognizer : MvZinniaRecognizer::installed())
        all.push_back(std::move(recognizer));
    return all;
}

} // namespace

MvHandwriting::MvHandwriting(QObject *parent) : MvHandwriting(installedRecognizers(), parent)
{
}

MvHandwriting::MvHandwriting(std::vector<std::unique_ptr<MvInkRecognizer>> recognizers, QObject *parent)
    : QObject(parent), m_recognizers(std::move(recognizers))
{
    // Names and recognisers stay in step, so an index into one list is valid for the other.
    for (const auto &recognizer : m_recognizers)
        m_availableRecognizers.append(recognizer->name());
    chooseDefault();
    // The same store the application singleton writes the user's choice to.
    const QString chosen = QSettings().value(QStringLiteral("handwritingRecognizer"), m_defaultRecognizer).toString();
    // A stored name that is no longer installed gives -1, and addStroke then does nothing until
    // another index is set.
    m_recognizerIndex = int(m_availableRecognizers.indexOf(chosen));
}

MvHandwriting::~MvHandwriting() = default;

void MvHandwriting::chooseDefault()
{
    // The first recogniser of the first of the user's languages that has one.
    for (const QString &uiLanguage : QLocale::system().uiLanguages()) {
        // The name is matched whole or by its language part: "de-AT" becomes "de_AT" and finds
        // "de", while "zh_CN" must match in full.
        const QString wanted = QLocale(uiLanguage).name();
        for (const auto &recognizer : m_recognizers) {
            const QString language = recognizer->languageName();
            if (wanted == language || wanted.section(QLatin1Char('_'), 0, 0) == language) {
                m_defaultRecognizer = recognizer->name();
                return;
            }
        }
    }
    if (!m_recognizers.empty())
        m_defaultRecognizer = m_recognizers.front()->name();
}

// Takes the index unchecked; addStroke tests its range before using it.
void MvHandwriting::setRecognizerIndex(int index)
{
    if (m_recognizerIndex == index)
        return;
    m_recognizerIndex = index;
    emit recognizerIndexChanged();
}

void MvHandwriting::setStrokeColor(const QColor &color)
{
    if (m_strokeColor == color)
        return;
    m_strokeColor = color;
    emit strokeColorChanged();
}

void MvHandwriting::activate()
{
    m_isActive = true;
    m_context = nullptr;
    m_strokes.clear();
}

void MvHandwriting::addStroke(const QList<QObject *> &items)
{
    if (!m_isActive || m_recognizerIndex < 0 || m_recognizerIndex >= int(m_recognizers.size()))
        return;
    // Bound now, so changing the index before recognize does not switch the recogniser for these
    // strokes.
    m_context = m_recognizers.at(size_t(m_recognizerIndex)).get();
    m_strokes.clear();

    // Polygons and polylines are paired by position below. This relies on polylinePolygonsOnPage
    // giving one polygon per polyline among the items, in the same order.
    const QList<QPolygonF> polygons = polylinePolygonsOnPage(items);
    QList<const MvPolylineModel *> polylines;
    for (QObject *object : items) {
        if (const auto *polyline = qobject_cast<const MvPolylineModel *>(object))
            polylines.append(polyline);
    }
    if (polylines.isEmpty()) {
        // Nothing to read, but whatever is placed for the selection goes where it is, not
        // where an earlier recognition was.
        QRectF bounds;
        for (QObject *object : items) {
            if (const auto *item = qobject_cast<const MvItemModel *>(object))
                bounds = bounds.isNull() ? pageBounds(item) : bounds.united(pageBounds(item));
        }
        if (!bounds.isNull())
            m_selectedRect = bounds;
        return;
    }
    for (qsizetype i = 0; i < polylines.size(); ++i) {
        const MvPolylineModel *polyline = polylines.at(i);
        // The first stroke sets the colour and a differing one turns it black. Red, blue, red ends
        // black: once black, a further red differs again and sets black anew.
        if (i == 0)
            setStrokeColor(polyline->lineColor());
        else if (polyline->lineColor() != m_strokeColor)
            setStrokeColor(Qt::black);
        const QRectF bounds = polygons.at(i).boundingRect();
        m_selectedRect = i == 0 ? bounds : m_selectedRect.united(bounds);
        m_strokes.append({toInkPoints(polygons.at(i)), polyline->lineWidth()});
    }
}

QString MvHandwriting::recognize()
{
    if (!m_context)
        return {};
    const QString text = m_context->recognize(m_strokes);
    // Cleared after use, so a second call returns an empty text until addStroke runs again.
    m_context = nullptr;
    m_strokes.clear();
    return text;
}

void MvHandwriting::deactivate()
{
    m_isActive = false;
    m_context = nullptr;
    m_strokes.clear();
}

void MvHandwriting::openManagementDialog()
{
    qInfo().noquote() << "[SKIP] handwriting languages have no settings page here: they are installed as the"
                         " packages tesseract-ocr-<language> (Latin scripts) and tegaki-zinnia-<language>";
}
