/*
 * Gives clipboard items their own copies of the local files they refer to. A caller makes one
 * folder with makeFolder, then calls copyInto for each item with a slot number; it walks the
 * item's writable properties, and copyValue finds the URLs in them, nested lists included. Where a
 * file cannot be copied, the original URL stays, so an item is never left without one.
 */
#include "MvClipboardMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include "KelboContext.h"
#include "MvItemModel.h"
#include "MvSafePath.h"
#include "XS.h"

namespace {

// Copies the files of one item into its own folder, each source once.
class ItemFiles
{
public:
    // Only stores the path. The folder is made at the first copy, so an item without local files
    // leaves no empty folder.
    explicit ItemFiles(QString folder) : m_folder(std::move(folder)) {}

    // The URL of the copy of a local file, or the URL itself when there is nothing to copy.
    QUrl copy(const QUrl &url)
    {
        if (!url.isLocalFile())
            return url;
        const QFileInfo source(url.toLocalFile());
        if (!source.isFile())
            return url;
        // The absolute path is the key, so an image used by several properties is copied once and
        // they all get the same URL. Failed copies are not remembered and are tried again at the
        // next use.
        const QString key = source.absoluteFilePath();
        if (auto found = m_copies.constFind(key); found != m_copies.cend())
            return *found;
        if (!XS::makePath(m_folder)) {
            qWarning("[FAIL] cannot make the clipboard folder %s", qPrintable(m_folder));
            return url;
        }
        QString error;
        const QString target = MvSafePath::resolve(m_folder, freeName(source.fileName()), &error);
        if (target.isEmpty() || !QFile::copy(key, target)) {
            qWarning("[FAIL] cannot copy %s to the clipboard: %s", qPrintable(key),
                     qPrintable(error.isEmpty() ? QStringLiteral("copy failed") : error));
            return url;
        }
        const QUrl copied = QUrl::fromLocalFile(target);
        m_copies.insert(key, copied);
        return copied;
    }

private:
    // The file name, prefixed with a number when another source of the item took it.
    QString freeName(const QString &name) const
    {
        QString candidate = name;
        // With a.png taken, the next source of that name becomes 1_a.png and the one after it
        // 2_a.png. QFile::copy refuses to overwrite, so the name must be free.
        for (int n = 1; QFileInfo::exists(m_folder + QLatin1Char('/') + candidate); ++n)
            candidate = QStringLiteral("%1_%2").arg(n).arg(name);
        return candidate;
    }

    QString m_folder;
    QHash<QString, QUrl> m_copies;
};

QVariant copyValue(ItemFiles &files, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QUrl:
        return files.copy(value.toUrl());
    case QMetaType::QVariantMap: {
        // A slide: its image under "url".
        QVariantMap map = value.toMap();
        const auto url = map.find(QStringLiteral("url"));
        if (url != map.end())
            *url = QVariant(files.copy(url->toUrl()));
        return map;
    }
    case QMetaType::QVariantList: {
        // Entries go through copyValue again, which handles lists of URLs, of slides and of
        // further lists.
        QVariantList list = value.toList();
        for (QVariant &entry : list)
            entry = copyValue(files, entry);
        return list;
    }
    default:
        // QList<QUrl> has no constant of its own in QMetaType, so it cannot be a case label and is
        // compared here.
        if (value.metaType() == QMetaType::fromType<QList<QUrl>>()) {
            QList<QUrl> urls = value.value<QList<QUrl>>();
            for (QUrl &url : urls)
                url = files.copy(url);
            return QVariant::fromValue(urls);
        }
        return value;
    }
}

} // namespace

// Each call makes a new, uniquely named folder. An empty result means failure, and copyInto then
// does nothing.
QString MvClipboardMedia::makeFolder()
{
    const QString folder = KelboContext::instance()->tempDir().absolutePath()
                           + QStringLiteral("/clipboard/") + XS::makeUniqueName(true);
    if (!XS::makePath(folder)) {
        qWarning("[FAIL] cannot make the clipboard folder %s", qPrintable(folder));
        return QString();
    }
    return folder;
}

void MvClipboardMedia::copyInto(MvItemModel *item, const QString &folder, int slot)
{
    if (!item || folder.isEmpty())
        return;
    // Slot 2 copies into `folder`/2, so equal file names in different items cannot clash. Give
    // each item its own slot.
    ItemFiles files(folder + QLatin1Char('/') + QString::number(slot));
    const QMetaObject *meta = item->metaObject();
    // Starting at 0 includes inherited properties. "linkUrl" is passed over by name and keeps its
    // value even when it is a local file.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable() || qstrcmp(property.name(), "linkUrl") == 0)
            continue;
        const int type = property.typeId();
        const bool urls = type == QMetaType::QUrl || type == QMetaType::QVariantList
                          || property.metaType() == QMetaType::fromType<QList<QUrl>>();
        if (!urls)
            continue;
        const QVariant value = property.read(item);
        const QVariant copied = copyValue(files, value);
        // Writing only on a change spares the setters of properties in which no file was copied.
        if (copied != value)
            property.write(item, copied);
    }
}
