/*
 * Builds the type identifiers for images and media as two sets, each filled on first use and then
 * shared by reference, with typeId joining every entry.
 */
#include "MvIwbFormat.h"

namespace {

constexpr QLatin1String ImageKind{"image"};
constexpr QLatin1String VideoKind{"video"};
constexpr QLatin1String AudioKind{"audio"};

} // namespace

QString MvIwbFormat::typeId(QLatin1String ns, QLatin1String kind, QLatin1String type)
{
    return ns + QLatin1Char('/') + kind + QLatin1Char('/') + type;
}

const QSet<QString> &MvIwbFormat::imageTypeIds()
{
    // Initialised once even when threads race here; holds 2 namespaces times 4 types, plus svg, so
    // 9 identifiers.
    static const QSet<QString> ids = [] {
        QSet<QString> set;
        for (const QLatin1String ns : {Namespace, EarlierNamespace}) {
            for (const char *type : {"jpg", "bmp", "gif", "png"})
                set.insert(typeId(ns, ImageKind, QLatin1String(type)));
        }
        // Stays outside the loop, or the earlier namespace would gain an svg identifier too.
        set.insert(typeId(Namespace, ImageKind, QLatin1String("svg")));
        return set;
    }();
    return ids;
}

const QSet<QString> &MvIwbFormat::mediaTypeIds()
{
    static const QSet<QString> ids = [] {
        QSet<QString> set;
        for (const QLatin1String ns : {Namespace, EarlierNamespace}) {
            // The kind is part of the identifier, so mp4 matches only under video, not audio.
            for (const char *type : {"mpg", "mp4"})
                set.insert(typeId(ns, VideoKind, QLatin1String(type)));
            for (const char *type : {"mp3", "wav"})
                set.insert(typeId(ns, AudioKind, QLatin1String(type)));
        }
        return set;
    }();
    return ids;
}
