/*
 * Compares decimal texts without converting them to integers: both are normalized, then the longer
 * one is larger, and equal lengths are decided digit by digit from the left.
 */
#include "MvSequenceNumber.h"

QString MvSequenceNumber::normalized(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0");
    qsizetype first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return QStringLiteral("0");
        if (first < 0 && c != u'0')
            first = i;
    }
    return first < 0 ? QStringLiteral("0") : text.mid(first);
}

int MvSequenceNumber::compare(const QString &a, const QString &b)
{
    const QString left = normalized(a);
    const QString right = normalized(b);
    // Works only because leading zeros are gone: "0010" becomes "10", which is longer than "9" and
    // so greater.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    const int order = left.compare(right);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool MvSequenceNumber::isGreater(const QString &a, const QString &b)
{
    return compare(a, b) > 0;
}

bool MvSequenceNumber::isPositive(const QString &text)
{
    return normalized(text) != QLatin1String("0");
}
