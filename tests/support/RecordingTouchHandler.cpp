/*
 * Turns each call into one line of text and appends it to a log held by shared pointer, so
 * handlers given the same log interleave their lines in call order. The format helpers make the
 * arguments stable enough to compare as strings, and write() puts name, operation and arguments
 * together. Hover, touch and finish calls report true; the other answers come from the public
 * fields, read at the time of the call.
 */
#include "RecordingTouchHandler.h"

#include <cmath> // for round

// A null log is replaced by a new private one, so write() can append without checking.
RecordingTouchHandler::RecordingTouchHandler(const QString &name, Log log)
    : m_name(name)
    , m_log(log ? std::move(log) : std::make_shared<QStringList>())
{
}

bool RecordingTouchHandler::acceptsHover()
{
    write(QStringLiteral("acceptsHover"));
    return acceptsHoverAnswer;
}

bool RecordingTouchHandler::hover(const QPointF &pos, int modifiers)
{
    write(QStringLiteral("hover"), formatPoint(pos) + formatModifiers(modifiers));
    return true;
}

bool RecordingTouchHandler::click(const QPointF &pos, int tapCount, int modifiers)
{
    write(QStringLiteral("click"),
          formatPoint(pos) + QStringLiteral(" n%1").arg(tapCount) + formatModifiers(modifiers));
    return clickAnswer;
}

bool RecordingTouchHandler::longPress(const QPointF &pos)
{
    write(QStringLiteral("longPress"), formatPoint(pos));
    return longPressAnswer;
}

bool RecordingTouchHandler::touchBegin(int id, const QPointF &pos, double width,
                                       const MvTouchContext &context)
{
    QStringList ids;
    for (auto it = context.points.cbegin(); it != context.points.cend(); ++it)
        ids << formatId(it.key());
    // The first arg() fills %1 to %5 in a single pass and leaves %6 for the device type. The
    // modifiers follow the bracket directly because their text brings its own leading space.
    write(QStringLiteral("touchBegin"),
          QStringLiteral("%1 %2 w%3 [%4]%5 d%6")
              .arg(formatId(id), formatPoint(pos), formatNumber(width), ids.join(QLatin1Char(',')),
                   formatModifiers(context.modifiers))
              .arg(context.deviceType));
    return true;
}

bool RecordingTouchHandler::touchUpdate(int id, const QPointF &pos, double width, int modifiers)
{
    write(QStringLiteral("touchUpdate"),
          QStringLiteral("%1 %2 w%3%4")
              .arg(formatId(id), formatPoint(pos), formatNumber(width), formatModifiers(modifiers)));
    return true;
}

bool RecordingTouchHandler::touchEnd(int id, const QPointF &pos, double width, int modifiers)
{
    write(QStringLiteral("touchEnd"),
          QStringLiteral("%1 %2 w%3%4")
              .arg(formatId(id), formatPoint(pos), formatNumber(width), formatModifiers(modifiers)));
    return true;
}

bool RecordingTouchHandler::finish(bool commit)
{
    write(QStringLiteral("finish"), commit ? QStringLiteral("true") : QStringLiteral("false"));
    return true;
}

QString RecordingTouchHandler::formatId(int id)
{
    // The low 24 bits are the point id and the bits above them the device type: 33554433 is 2 *
    // 16777216 + 1 and gives "2:1".
    return QStringLiteral("%1:%2").arg(id >> 24).arg(id & 0xffffff);
}

QString RecordingTouchHandler::formatPoint(const QPointF &pos)
{
    return formatNumber(pos.x()) + QLatin1Char(',') + formatNumber(pos.y());
}

QString RecordingTouchHandler::formatNumber(double value)
{
    // Rounding hides floating-point noise: 5.499 becomes 550 / 100 and prints as "5.5". A tiny
    // negative such as -0.001 rounds to minus zero, which the next line turns into plain zero so
    // that it does not print as "-0".
    const double rounded = std::round(value * 100.0) / 100.0;
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'g', 12);
}

QString RecordingTouchHandler::formatModifiers(int modifiers)
{
    QString text;
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral(" shift");
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral(" ctrl");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral(" alt");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral(" meta");
    return text;
}

QStringList RecordingTouchHandler::without(const QStringList &log, const QString &operation)
{
    QStringList kept;
    const QString marker = QLatin1Char('.') + operation;
    for (const QString &line : log) {
        const qsizetype at = line.indexOf(marker);
        // The operation must end the line or be followed by its arguments, so "touch" does not
        // drop "pen.touchBegin(...)". The size test comes first and keeps at() from reading past
        // the end.
        const bool isOperation = at >= 0 && (line.size() == at + marker.size()
                                             || line.at(at + marker.size()) == QLatin1Char('('));
        if (!isOperation)
            kept << line;
    }
    return kept;
}

void RecordingTouchHandler::write(const QString &operation, const QString &arguments)
{
    QString line = m_name + QLatin1Char('.') + operation;
    // Null, not empty, means no arguments: the default gives "pen.acceptsHover", while an empty
    // but non-null string would give "()".
    if (!arguments.isNull())
        line += QLatin1Char('(') + arguments + QLatin1Char(')');
    m_log->append(line);
}
