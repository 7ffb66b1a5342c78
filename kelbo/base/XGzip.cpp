/*
 * Packs a whole byte array into one gzip stream, and unpacks such a stream again under a size cap.
 * Each call keeps its zlib stream on the stack, so calls share nothing. Packing sizes its output
 * once for the worst case, while unpacking appends chunk by chunk, because the final size is not
 * known beforehand.
 */
#include "XGzip.h"

#include <zlib.h>

namespace {

constexpr qsizetype ChunkSize = 256 * 1024;
// 15 bits of window plus 16: a gzip header and trailer instead of zlib's.
constexpr int GzipWindowBits = 15 + 16;

} // namespace

QByteArray XGzip::gzip(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound covers the worst case for these settings, so a single deflate call with
    // Z_FINISH can write data and trailer; any result but Z_STREAM_END means it did not finish.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

bool XGzip::gunzip(const QByteArray &data, qint64 maxSize, QByteArray *out, QString *error)
{
    out->clear();
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) {
        if (error)
            *error = QStringLiteral("can not start inflating");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    int result = Z_OK;
    QString reason;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = chunk.size() - qsizetype(stream.avail_out);
        // Checked before the append, so *out never grows past maxSize. With maxSize 300000, a
        // first full chunk of 262144 bytes is kept; a second would make 524288 and ends the loop.
        if (out->size() + produced > maxSize) {
            reason = QStringLiteral("data larger than %1 bytes once unpacked").arg(maxSize);
            break;
        }
        out->append(chunk.constData(), produced);
        // With the input used up before the stream's end, inflate can make no progress and returns
        // Z_BUF_ERROR. Empty input ends here too.
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            reason = QStringLiteral("data truncated");
        else if (result != Z_OK && result != Z_STREAM_END)
            reason = QString::fromUtf8(stream.msg ? stream.msg : "corrupt data");
    }
    inflateEnd(&stream);
    // The stream can end in the very chunk that breaks the cap, so Z_STREAM_END alone does not
    // mean success.
    if (result == Z_STREAM_END && reason.isEmpty())
        return true;
    out->clear();
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("corrupt data") : reason;
    return false;
}

bool XGzip::isGzip(const QByteArray &data)
{
    return data.size() >= 2 && quint8(data.at(0)) == 0x1f && quint8(data.at(1)) == 0x8b;
}
