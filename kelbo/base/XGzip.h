#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Whole-buffer gzip (RFC 1952) over zlib, for files that travel or are stored gzip-compressed:
// room snapshots, document texts. Both functions may run on any thread.
class XGzip
{
public:
    XGzip() = delete;

    // The gzip form of the data; empty when zlib fails.
    static QByteArray gzip(const QByteArray &data);
    // The data of a gzip stream in *out. False, with *out empty and the reason in *error, for
    // data that is not gzip, truncated or corrupt, or that unpacks to more than maxSize bytes:
    // inflating stops at the cap, so a small bomb never takes more than maxSize of memory.
    static bool gunzip(const QByteArray &data, qint64 maxSize, QByteArray *out, QString *error = nullptr);
    // Whether the data begins with the gzip magic bytes 1f 8b.
    static bool isGzip(const QByteArray &data);
};
