/*
 * Loads an SVG file, takes its main colours and stroke width into the item's properties, and
 * serves a rewritten copy for a requested size. A URL change runs load(), which stores the file's
 * bytes, fills in the properties not yet written and builds the first output. Later property
 * writes only set changed flags; svgData() does the rewrite when it next finds a relevant flag set
 * or another size. The mutex is not recursive, so signals are emitted and locking setters called
 * only after it has been released.
 */
#include "MvVectorImageModel.h"

#include <QMutexLocker>
#include <QRectF>

#include <cmath> // for round, isfinite

#include "MvUndoable.h"
#include "XS.h"

MvVectorImageModel::MvVectorImageModel(QObject *parent) : MvImageModel(parent)
{
    // Direct: a writer's temporary model on a thread without an event loop loads too.
    connect(this, &MvImageModel::urlChanged, this, &MvVectorImageModel::load, Qt::DirectConnection);
}

bool MvVectorImageModel::canFill() const
{
    // The flag is also read by svgData() on other threads, so even this plain read takes the lock.
    QMutexLocker lock(&m_mutex);
    return m_canFill;
}

bool MvVectorImageModel::canStroke() const
{
    QMutexLocker lock(&m_mutex);
    return m_canStroke;
}

void MvVectorImageModel::setFillColor(const QColor &color)
{
    // The comparison reads the member without the lock, which holds up because colours are written
    // only on the model's thread, the one this setter runs on.
    MvUndoable::set(this, QStringLiteral("fillColor"), m_fillColor, color,
                    [this](const QColor &c) { applyFillColor(c); });
}

void MvVectorImageModel::applyFillColor(const QColor &color)
{
    {
        QMutexLocker lock(&m_mutex);
        m_fillColor = color;
        // The flag has two readers: svgData() takes it as a reason to rewrite, and load() as a
        // sign that the colour was written beforehand and must not be replaced by the file's.
        m_fillColorChanged = true;
    }
    Q_EMIT fillColorChanged();
    bumpRevision();
}

void MvVectorImageModel::setLineColor(const QColor &color)
{
    MvUndoable::set(this, QStringLiteral("lineColor"), m_lineColor, color,
                    [this](const QColor &c) { applyLineColor(c); });
}

void MvVectorImageModel::applyLineColor(const QColor &color)
{
    {
        QMutexLocker lock(&m_mutex);
        m_lineColor = color;
        m_lineColorChanged = true;
    }
    Q_EMIT lineColorChanged();
    bumpRevision();
}

void MvVectorImageModel::setLineWidth(double width)
{
    MvUndoable::set(this, QStringLiteral("lineWidth"), m_lineWidth, width,
                    [this](double w) { applyLineWidth(w); });
}

void MvVectorImageModel::applyLineWidth(double width)
{
    {
        QMutexLocker lock(&m_mutex);
        m_lineWidth = width;
        m_lineWidthChanged = true;
    }
    Q_EMIT lineWidthChanged();
    bumpRevision();
}

void MvVectorImageModel::updateCanFill(bool on)
{
    {
        // Test and write share one lock. The inner scope ends before the signal, because a slot
        // that calls canFill() would otherwise wait for the mutex its own thread holds.
        QMutexLocker lock(&m_mutex);
        if (m_canFill == on)
            return;
        m_canFill = on;
    }
    Q_EMIT canFillChanged();
}

void MvVectorImageModel::updateCanStroke(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_canStroke == on)
            return;
        m_canStroke = on;
    }
    Q_EMIT canStrokeChanged();
}

MvSvgRecolor::Style MvVectorImageModel::style() const
{
    // The values are matched by position to the fields of Style. The two colours share a type, as
    // do the two widths, so a swapped pair would still compile.
    return {m_fillColor, m_lineColor, m_lineWidth, m_fileStrokeWidth};
}

void MvVectorImageModel::regenerate(const QSizeF &size)
{
    // Once a rewrite has been refused, the file's own bytes are served for every size without
    // another attempt, until load() resets the flag.
    if (m_fileTooLarge) {
        m_svg = m_file;
    } else {
        const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(m_file, size, style());
        m_svg = result.bytes;
        m_svgStrokeWidth = result.strokeWidth;
        m_fileTooLarge = result.tooLarge;
    }
    // Also after a refused rewrite: the size is remembered so that a repaint at the same size
    // does not try again every frame.
    m_svgSize = size;
}

void MvVectorImageModel::load()
{
    const QString path = XS::resolveLocalFile(url());
    if (path.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        m_svg.clear();
        m_file.clear();
        return;
    }
    // Reading and analysing happen before the lock is taken, so a thread asking for svgData() does
    // not wait for the disk or the parser.
    const QByteArray file = XS::loadData(path);
    const QVariantMap analysis = MvSvgRecolor::analyse(file);
    const QSizeF viewport = analysis.value(QStringLiteral("viewport")).toSizeF();
    const QRectF viewBox = analysis.value(QStringLiteral("viewbox")).toRectF();
    const bool hasWidth = analysis.contains(QStringLiteral("stroke-width"));
    const double strokeWidth = analysis.value(QStringLiteral("stroke-width")).toDouble();
    {
        QMutexLocker lock(&m_mutex);
        m_file = file;
        m_fileStrokeWidth = hasWidth ? strokeWidth : 0.0;
        m_fileTooLarge = false;
        m_svgSize = viewport;
        m_svgStrokeWidth = m_fileStrokeWidth;
    }

    // A new item takes the drawing's own size.
    const QSizeF current = size();
    // Each axis is filled in separately: a size of (200, -1) with a viewport of (100, 50) becomes
    // (200, 50).
    if (current.width() < 0 || current.height() < 0) {
        setSize(QSizeF(current.width() < 0 ? viewport.width() : current.width(),
                       current.height() < 0 ? viewport.height() : current.height()),
                true);
    }

    // Colours and a width written before the URL (by a creator) win over the file's.
    const QColor fill = analysis.value(QStringLiteral("fill")).value<QColor>();
    const QColor stroke = analysis.value(QStringLiteral("stroke")).value<QColor>();
    bool fillWritten, lineWritten, widthWritten;
    {
        // The flags are copied out and the lock released, because the setters below lock the same
        // mutex in their apply functions.
        QMutexLocker lock(&m_mutex);
        fillWritten = m_fillColorChanged;
        lineWritten = m_lineColorChanged;
        widthWritten = m_lineWidthChanged;
    }
    if (analysis.contains(QStringLiteral("fill")) && !fillWritten)
        setFillColor(fill);
    if (analysis.contains(QStringLiteral("stroke")) && !lineWritten)
        setLineColor(stroke);
    double wholeWidth = 0;
    if (hasWidth) {
        // The stroke width in item units at the drawing's own size; a viewBox without width
        // gives no usable figure.
        const double itemUnits = viewport.width() * strokeWidth / viewBox.width();
        // With a viewport 200 wide, a viewBox 100 wide and a stroke of 1.5, this gives 3. A stroke
        // of 0.2 gives 0.4, which rounds to 0, and a width of 0 turns canStroke off below.
        wholeWidth = std::isfinite(itemUnits) ? std::round(itemUnits) : 0.0;
        if (!widthWritten)
            setLineWidth(wholeWidth);
    }
    // An absent colour reads as invalid, whose alpha is not zero: test presence first.
    updateCanStroke(analysis.contains(QStringLiteral("stroke")) && stroke.alpha() > 0
                    && wholeWidth > 0);
    updateCanFill(analysis.contains(QStringLiteral("fill")) && fill.alpha() > 0);

    // The rewrite comes last, when size, colours and width are settled, so the held bytes match
    // the properties as they now stand. The lock is taken here because regenerate() expects it to
    // be held.
    const QSizeF target = size();
    QMutexLocker lock(&m_mutex);
    regenerate(target);
}

QByteArray MvVectorImageModel::svgData(const QSizeF &size)
{
    QMutexLocker lock(&m_mutex);
    // A changed colour counts only if the drawing has something to recolour; without a visible
    // fill, a new fill colour causes no rewrite. Only one size is held, so callers alternating
    // between two sizes cause a rewrite on each call.
    const bool fillDirty = m_canFill && m_fillColorChanged;
    const bool strokeDirty = m_canStroke && (m_lineColorChanged || m_lineWidthChanged);
    if (fillDirty || strokeDirty || !MvUndoable::same(size, m_svgSize)) {
        regenerate(size);
        // One rewrite uses both colours and the width, so all three flags are cleared together.
        // From then on, loading another file takes over that file's colours and width again.
        m_fillColorChanged = false;
        m_lineColorChanged = false;
        m_lineWidthChanged = false;
    }
    // The returned copy is made before the lock is released, so a later rewrite cannot alter the
    // caller's bytes.
    return m_svg;
}

bool MvVectorImageModel::applyToModel(MvItemModel *model)
{
    if (!MvImageModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvVectorImageModel *>(model);
    if (!target)
        return false;
    // The image step above may have made the target load the file and take its colours. The values
    // copied from here on come after that, so this item's own colours and width prevail.
    target->updateCanFill(canFill());
    target->updateCanStroke(canStroke());
    target->setFillColor(m_fillColor);
    target->setLineColor(m_lineColor);
    target->setLineWidth(m_lineWidth);
    return true;
}
