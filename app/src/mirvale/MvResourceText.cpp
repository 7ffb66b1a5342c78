/*
 * Reads texts built into the program. exists() and read() both pass their URL through
 * resourcePath() first, and its empty result is what keeps files outside the resources from being
 * opened.
 */
#include "MvResourceText.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

MvResourceText::MvResourceText(QObject *parent)
    : QObject(parent)
{
}

QString MvResourceText::resourcePath(const QUrl &url)
{
    // Both "qrc:/a.txt" and "qrc:a.txt" give ":/a.txt", since a missing slash is put in.
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + (url.path().startsWith(QLatin1Char('/')) ? url.path()
                                                                           : QLatin1Char('/') + url.path());
    if (url.scheme().isEmpty() && url.path().startsWith(QLatin1String(":/")))
        return url.path();
    return {};
}

bool MvResourceText::exists(const QUrl &url) const
{
    const QString path = resourcePath(url);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString MvResourceText::read(const QUrl &url) const
{
    const QString path = resourcePath(url);
    if (path.isEmpty()) {
        qWarning() << "[FAIL] not a resource:" << url;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[FAIL] can not read" << url << file.errorString();
        return {};
    }
    // Checked before readAll(), so an overlong text is never loaded into memory.
    if (file.size() > MaxSize) {
        qWarning() << "[FAIL] text too long:" << url << file.size();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
