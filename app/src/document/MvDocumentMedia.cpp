/*
 * Streams through an XML document and lists the files in its media folders that its attributes
 * name. namedMedia() picks out the attributes, and Collector::add() passes each reference through
 * mediaName(), which returns an empty string for what does not count. Names come out once each, in
 * the order they first appear, and collecting stops at MaxNames.
 */
#include "MvDocumentMedia.h"

#include <QFile>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include "MvSafePath.h"

namespace {

// Attributes that hold one media reference, and those that hold a comma-separated list.
const QSet<QString> MediaAttributes = {QStringLiteral("href"), QStringLiteral("src"),
                                       QStringLiteral("thumbnail"), QStringLiteral("favicon"),
                                       QStringLiteral("background-image")};
const QSet<QString> MediaListAttributes = {QStringLiteral("pages"), QStringLiteral("document-page")};

// A reference as a name inside one of the media folders, or empty.
QString mediaName(const QString &reference)
{
    const QString name = MvSafePath::cleanName(reference);
    if (name.isEmpty())
        return {};
    // "images/a/b.png" passes on its first part; "other/b.png" is refused, and so is a bare
    // "images", which names the folder and no file.
    const QString folder = name.section(QLatin1Char('/'), 0, 0);
    if (!MvDocumentMedia::folders().contains(folder) || folder == name)
        return {};
    return name;
}

class Collector
{
public:
    QStringList names;

    bool isFull() const { return names.size() >= MvDocumentMedia::MaxNames; }

    // References are written plain or percent-encoded; either spelling may name the file.
    void add(const QString &reference)
    {
        // "images/my%20cat.png" adds that name and "images/my cat.png" as well. Without an escape
        // both spellings are equal, and m_seen drops the second.
        const QString decoded = QUrl::fromPercentEncoding(reference.toUtf8());
        for (const QString &candidate : {reference, decoded}) {
            const QString name = mediaName(candidate);
            if (!name.isEmpty() && !isFull() && !m_seen.contains(name)) {
                m_seen.insert(name);
                names.append(name);
            }
        }
    }

private:
    QSet<QString> m_seen;
};

} // namespace

const QStringList &MvDocumentMedia::folders()
{
    static const QStringList names = {QStringLiteral("images"), QStringLiteral("videos"),
                                      QStringLiteral("audios"), QStringLiteral("models")};
    return names;
}

QStringList MvDocumentMedia::namedMedia(QIODevice *document)
{
    Collector collector;
    QXmlStreamReader xml(document);
    // atEnd() is also true after a parse error, so a damaged document gives the names found up to
    // there.
    while (!xml.atEnd() && !collector.isFull()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A link anchor points at another document, which is not part of this one.
        if (xml.name() == QLatin1String("a"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            // name() leaves out the namespace prefix, so "xlink:href" matches "href".
            const QString key = attribute.name().toString();
            if (MediaAttributes.contains(key)) {
                collector.add(attribute.value().toString());
            } else if (MediaListAttributes.contains(key)) {
                const QStringList parts =
                    attribute.value().toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                for (const QString &part : parts)
                    collector.add(part.trimmed());
            }
        }
    }
    return collector.names;
}

QStringList MvDocumentMedia::namedMedia(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty list, the same as a document that names no
    // media.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return namedMedia(&file);
}
