/*
 * Keeps files in memory and serves them over loopback HTTP. Making a URL for a path creates its
 * signature and registers a handler; requests then reach handle(), which checks the signature and
 * passes PUT to store() and GET to serve(). Files uploaded and files placed by putFile() share one
 * map. Planned failures are set before the request they should hit and are used up as requests
 * arrive.
 */
#include "StorageStandIn.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

const QString StoragePrefix = QStringLiteral("/storage/");
const QString SignatureKey = QStringLiteral("X-Amz-Signature");

} // namespace

StorageStandIn::StorageStandIn(QObject *parent) : QObject(parent) {}

bool StorageStandIn::listen()
{
    return m_http.listen();
}

LoopbackHttpServer &StorageStandIn::http()
{
    return m_http;
}

QString StorageStandIn::storageRoute(const QString &path)
{
    return StoragePrefix + path;
}

QUrl StorageStandIn::signedUrl(const QString &path)
{
    // Each path keeps one signature, made on first use, so URLs handed out earlier stay valid when
    // another is made.
    QString &signature = m_signatures[path];
    if (signature.isEmpty())
        signature = QString::number(QRandomGenerator::global()->generate64(), 16);
    // The path is captured by value because the handler runs long after this call has returned.
    m_http.setHandler(storageRoute(path), [this, path](const LoopbackHttpServer::Request &request) {
        return handle(path, request);
    });
    QUrl url = m_http.url(storageRoute(path));
    QUrlQuery query;
    // Part of the URL's look only; handle() compares the signature and ignores the expiry.
    query.addQueryItem(QStringLiteral("X-Amz-Expires"), QStringLiteral("300"));
    query.addQueryItem(SignatureKey, signature);
    url.setQuery(query);
    return url;
}

QUrl StorageStandIn::uploadUrl(const QString &path)
{
    // Upload and download URLs of a path are the same; the request's method decides what happens.
    return signedUrl(path);
}

QUrl StorageStandIn::downloadUrl(const QString &path)
{
    return signedUrl(path);
}

bool StorageStandIn::contains(const QString &path) const
{
    return m_files.contains(path);
}

QByteArray StorageStandIn::file(const QString &path) const
{
    return m_files.value(path);
}

void StorageStandIn::putFile(const QString &path, const QByteArray &data)
{
    m_files.insert(path, data);
}

QString StorageStandIn::pathForMd5(const QString &md5) const
{
    // Hashes the files in path order until one matches, so the first path wins among equal
    // contents. toHex() gives lower-case digits, so an upper-case md5 finds nothing.
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex() == md5.toLatin1())
            return it.key();
    }
    return {};
}

void StorageStandIn::failUploads(int httpStatus, int times)
{
    // Replaces an earlier plan; the counts do not add up.
    m_failingUploadStatus = httpStatus;
    m_failingUploads = times;
}

void StorageStandIn::failDownload(const QString &path, int httpStatus)
{
    m_plannedDownloads[path].status = httpStatus;
}

void StorageStandIn::serveWrongBody(const QString &path, const QByteArray &body)
{
    Planned &planned = m_plannedDownloads[path];
    // A flag of its own lets an empty body be served as the wrong one.
    planned.wrongBody = true;
    planned.body = body;
}

void StorageStandIn::announceLength(const QString &path, qint64 length)
{
    m_plannedDownloads[path].declaredLength = length;
}

int StorageStandIn::uploadCount() const
{
    return m_uploads;
}

int StorageStandIn::downloadCount() const
{
    return m_downloads;
}

LoopbackHttpServer::Response StorageStandIn::handle(const QString &path, const LoopbackHttpServer::Request &request)
{
    // Checked first, so a request with a wrong signature is not counted and uses up no planned
    // failure.
    if (request.queryValue(SignatureKey) != m_signatures.value(path))
        return LoopbackHttpServer::Response::text("<Error>SignatureDoesNotMatch</Error>", 403, "application/xml");
    if (request.method == "PUT")
        return store(path, request);
    if (request.method == "GET")
        return serve(path);
    return LoopbackHttpServer::Response::text("<Error>MethodNotAllowed</Error>", 405, "application/xml");
}

LoopbackHttpServer::Response StorageStandIn::store(const QString &path, const LoopbackHttpServer::Request &request)
{
    // Refused uploads count too: after failUploads(503, 2), three PUTs give 503, 503 and 200, and
    // uploadCount() grows by 3.
    ++m_uploads;
    if (m_failingUploads > 0) {
        --m_failingUploads;
        return LoopbackHttpServer::Response::text("<Error>InternalError</Error>", m_failingUploadStatus,
                                                  "application/xml");
    }
    m_files.insert(path, request.body);
    return LoopbackHttpServer::Response::text({}, 200, "application/xml");
}

LoopbackHttpServer::Response StorageStandIn::serve(const QString &path)
{
    ++m_downloads;
    // Taking the plan out limits it to one download. Without a plan the defaults apply: status 0
    // and length -1 mean a normal answer.
    const Planned planned = m_plannedDownloads.take(path);
    if (planned.status != 0)
        return LoopbackHttpServer::Response::text("<Error>AccessDenied</Error>", planned.status, "application/xml");
    // A planned wrong body is served even for a path that holds no file.
    if (!m_files.contains(path) && !planned.wrongBody)
        return LoopbackHttpServer::Response::text("<Error>NoSuchKey</Error>", 404, "application/xml");
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::text(
        planned.wrongBody ? planned.body : m_files.value(path), 200, "application/octet-stream");
    // For a 40-byte file and an announced length of 1000, the client gets 16 bytes and waits for
    // 984 more. Zero is a valid announced length, hence the -1 default.
    if (planned.declaredLength >= 0) {
        response.body = response.body.left(16);
        response.declaredLength = planned.declaredLength;
    }
    return response;
}
