/*
 * Judges by suffix text alone whether a stored name still fits a URL; without a slash, -1 + 1
 * keeps the whole name.
 */
#include "MvMediaSuffix.h"

QString MvMediaSuffix::suffix(QStringView fileName)
{
    const QStringView segment = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : segment.mid(dot + 1).toString();
}

bool MvMediaSuffix::keepsFileName(const QUrl &url, const QString &fileName)
{
    return suffix(url.fileName(QUrl::FullyDecoded)) == suffix(fileName);
}
