#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// Gzip packing and unpacking over zlib. Unpacking always takes a limit for the unpacked size,
// since a few kilobytes of packed data can stand for gigabytes: data that would pass it is
// refused as soon as it does, without writing more. All functions are thread-safe.
class XGzip
{
public:
    XGzip() = delete;

    // Whether the bytes begin with the gzip magic (1f 8b).
    static bool hasMagic(const QByteArray &head);
    // Whether the file begins with the gzip magic.
    static bool isGzipFile(const QString &path);

    static QByteArray gzip(const QByteArray &data);
    // False with the reason in *error for bad data or an output larger than maxSize.
    static bool gunzip(const QByteArray &data, qint64 maxSize, QByteArray *out,
                       QString *error = nullptr);
    // The same for a bare zlib stream (zlib header and Adler-32 trailer, no gzip framing). The
    // data is read in place; the output grows as it is inflated, so no size the data claims is
    // ever allocated.
    static bool zlibInflate(QByteArrayView data, qint64 maxSize, QByteArray *out,
                            QString *error = nullptr);
    // Streams one gzip member from in to out, both open; the same refusals as gunzip(). Out
    // may hold a part of the data after a refusal.
    static bool inflate(QIODevice *in, QIODevice *out, qint64 maxSize, QString *error = nullptr);
    // Unpacks the file at source into target (which may be the same path); the target is
    // replaced only on success and left as it was on any refusal.
    static bool gunzipFile(const QString &source, const QString &target, qint64 maxSize,
                           QString *error = nullptr);

private:
    // windowBits as zlib's inflateInit2 takes them: they choose gzip or zlib framing.
    static bool inflateFramed(QIODevice *in, QIODevice *out, qint64 maxSize, int windowBits,
                              QString *error);
    static bool inflateBuffer(QByteArrayView data, qint64 maxSize, int windowBits, QByteArray *out,
                              QString *error);
};
