#include "XGzip.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <zlib.h>

namespace {

constexpr qint64 ChunkSize = 256 * 1024;
// 15 bits of window plus 16: a gzip header and trailer instead of zlib's.
constexpr int GzipWindowBits = 15 + 16;
constexpr int ZlibWindowBits = 15;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool XGzip::hasMagic(const QByteArray &head)
{
    return head.size() >= 2 && quint8(head.at(0)) == 0x1f && quint8(head.at(1)) == 0x8b;
}

bool XGzip::isGzipFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && hasMagic(file.read(2));
}

QByteArray XGzip::gzip(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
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
    return inflateBuffer(data, maxSize, GzipWindowBits, out, error);
}

bool XGzip::zlibInflate(QByteArrayView data, qint64 maxSize, QByteArray *out, QString *error)
{
    return inflateBuffer(data, maxSize, ZlibWindowBits, out, error);
}

bool XGzip::inflateBuffer(QByteArrayView data, qint64 maxSize, int windowBits, QByteArray *out,
                          QString *error)
{
    out->clear();
    // Raw data: the buffer reads the caller's bytes in place instead of copying them.
    QByteArray source = QByteArray::fromRawData(data.constData(), data.size());
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QBuffer sink(out);
    sink.open(QIODevice::WriteOnly);
    if (inflateFramed(&in, &sink, maxSize, windowBits, error))
        return true;
    sink.close();
    out->clear();
    return false;
}

bool XGzip::inflate(QIODevice *in, QIODevice *out, qint64 maxSize, QString *error)
{
    return inflateFramed(in, out, maxSize, GzipWindowBits, error);
}

bool XGzip::inflateFramed(QIODevice *in, QIODevice *out, qint64 maxSize, int windowBits,
                          QString *error)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        setError(error, QStringLiteral("can not start inflating"));
        return false;
    }
    QByteArray input(ChunkSize, Qt::Uninitialized);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    qint64 total = 0;
    int result = Z_OK;
    QString reason;
    while (result != Z_STREAM_END && reason.isEmpty()) {
        if (stream.avail_in == 0) {
            const qint64 read = in->read(input.data(), input.size());
            if (read <= 0) {
                reason = read < 0 ? QStringLiteral("can not read the data") : QStringLiteral("data truncated");
                break;
            }
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(read);
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        result = ::inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = chunk.size() - qint64(stream.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && stream.avail_in == 0)) {
            reason = QString::fromUtf8(stream.msg ? stream.msg : "corrupt data");
            break;
        }
        if (total + produced > maxSize) {
            reason = QStringLiteral("data larger than %1 bytes once unpacked").arg(maxSize);
            break;
        }
        if (produced > 0 && out->write(chunk.constData(), produced) != produced) {
            reason = QStringLiteral("can not write the unpacked data");
            break;
        }
        total += produced;
    }
    inflateEnd(&stream);
    if (result == Z_STREAM_END && reason.isEmpty())
        return true;
    setError(error, reason.isEmpty() ? QStringLiteral("corrupt data") : reason);
    return false;
}

bool XGzip::gunzipFile(const QString &source, const QString &target, qint64 maxSize, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("can not read the packed file"));
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("can not write the unpacked file"));
        return false;
    }
    if (!inflate(&in, &out, maxSize, error)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        setError(error, QStringLiteral("can not write the unpacked file"));
        return false;
    }
    return true;
}
