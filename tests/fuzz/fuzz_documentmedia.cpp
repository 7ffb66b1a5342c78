// Bare documents (content.xml, main.xml) as the remover scans them for the media to delete with
// them. Whatever the bytes, every name found is plain, relative, inside a media folder, listed
// once, and the list stays within its cap.
#include "FuzzInput.h"
#include "MvDocumentMedia.h"
#include "MvSafePath.h"

#include <QBuffer>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QStringList names = MvDocumentMedia::namedMedia(&buffer);
    FuzzInput::require(names.size() <= MvDocumentMedia::MaxNames, "too many names");
    QSet<QString> seen;
    for (const QString &name : names) {
        FuzzInput::require(MvSafePath::cleanName(name) == name, "name not plain");
        FuzzInput::require(MvDocumentMedia::folders().contains(name.section(QLatin1Char('/'), 0, 0)),
                           "name outside the media folders");
        FuzzInput::require(!seen.contains(name), "name listed twice");
        seen.insert(name);
    }
    return 0;
}
