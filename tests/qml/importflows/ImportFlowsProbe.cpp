/*
 * Gives QML tests the fixtures and the evidence for import flows. One group of methods writes
 * sample files (pictures, PDFs, sound, text) under "files" in m_files and hands back local URLs,
 * which the tests can feed to the importer. Another queues replies on a loopback HTTP server and
 * later reads back the requests it received. A fake xdg-email in "bin" and a recording coordinator
 * note what the program asked of them. The constructor prepares the server, the folders and the
 * mail tool first, because the later calls rely on them. Failure is reported through empty URLs,
 * strings or lists, or false.
 */
#include "ImportFlowsProbe.h"

#include "XEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QQmlEngine>
#include <QtEndian>

ImportFlowsProbe::ImportFlowsProbe(QObject *parent)
    : QObject(parent)
{
    m_server.listen();
    // Handed to QML by coordinator(): it stays ours.
    QQmlEngine::setObjectOwnership(&m_coordinator, QQmlEngine::CppOwnership);
    // The folders come before writeMailTool(), since opening a QFile for writing does not create
    // missing parent folders.
    QDir(m_files.path()).mkpath(QStringLiteral("bin"));
    QDir(m_files.path()).mkpath(QStringLiteral("files"));
    writeMailTool(0);
}

QString ImportFlowsProbe::toolFolder() const
{
    return m_files.filePath(QStringLiteral("bin"));
}

void ImportFlowsProbe::writeMailTool(int exitCode)
{
    // Each run appends its arguments, one per line, and a line "--end--".
    const QString log = m_files.filePath(QStringLiteral("mail.log"));
    const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                          "printf '%s\\n' --end-- >> '%1'\nexit %2\n")
                               .arg(log)
                               .arg(exitCode);
    QFile file(QDir(toolFolder()).filePath(QStringLiteral("xdg-email")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(script.toUtf8());
    file.close();
    // A new file has no execute permission, and without it the script could not be started as a
    // program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ImportFlowsProbe::setMailExitCode(int code)
{
    writeMailTool(code);
}

// Turns the log into one string list per run and then deletes it, so a second call returns only
// runs made since. For example, the lines "a", "b", "--end--", "c", "--end--" give [[a, b], [c]].
// No log means no run yet and gives an empty list.
QVariantList ImportFlowsProbe::takeMailRuns()
{
    QFile file(m_files.filePath(QStringLiteral("mail.log")));
    QVariantList runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    QStringList current;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line == "--end--") {
            runs.append(current);
            // Blank lines are skipped, which covers the empty piece that split() leaves after the
            // last newline; an empty argument therefore leaves no entry either.
            current.clear();
        } else if (!line.isEmpty()) {
            current.append(QString::fromUtf8(line));
        }
    }
    file.close();
    file.remove();
    return runs;
}

QUrl ImportFlowsProbe::url(const QString &path) const
{
    return m_server.url(path);
}

void ImportFlowsProbe::enqueueJson(const QString &path, const QVariantMap &object, int status)
{
    m_server.enqueue(path, LoopbackHttpServer::Response::json(QJsonObject::fromVariantMap(object), status));
}

// The reply has an empty body, for cases where only the status matters.
void ImportFlowsProbe::enqueueStatus(const QString &path, int status)
{
    m_server.enqueue(path, LoopbackHttpServer::Response::text(QByteArray(), status));
}

void ImportFlowsProbe::enqueueHang(const QString &path)
{
    m_server.enqueue(path, LoopbackHttpServer::Response::hanging());
}

QVariantList ImportFlowsProbe::requests() const
{
    QVariantList list;
    for (const LoopbackHttpServer::Request &request : m_server.requests()) {
        list.append(QVariantMap{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                                {QStringLiteral("path"), request.path},
                                {QStringLiteral("contentType"),
                                 QString::fromLatin1(request.headers.value("content-type"))},
                                {QStringLiteral("body"), QString::fromUtf8(request.body)}});
    }
    return list;
}

void ImportFlowsProbe::clearRequests()
{
    m_server.clearRequests();
}

void ImportFlowsProbe::setEnv(const QString &key, const QVariant &value)
{
    XEnvironment::setVar(key, value);
}

// The file format follows the suffix of `name`, as QImage::save() is given none. `color` is
// whatever QColor can parse, such as "red" or "#ff0000".
QUrl ImportFlowsProbe::writeImage(const QString &name, int w, int h, const QString &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(color));
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    image.save(path);
    return QUrl::fromLocalFile(path);
}

QUrl ImportFlowsProbe::writeSizedFile(const QString &name, qint64 bytes)
{
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Growing the file by resize() sets its length without writing the content, so a test of a
    // size limit can ask for a large file cheaply. It reads back as zeros.
    file.resize(bytes);
    return QUrl::fromLocalFile(path);
}

// Each entry of `pageInches` is a [width, height] pair and makes one page, with its number in the
// middle. At 300 dots per inch, [8.5, 11] becomes a page of 2550 by 3300 pixels.
QUrl ImportFlowsProbe::writePdf(const QString &name, const QVariantList &pageInches)
{
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    const auto sizeOf = [&pageInches](qsizetype page) {
        const QVariantList inches = pageInches.value(page).toList();
        return QPageSize(QSizeF(inches.value(0).toDouble(), inches.value(1).toDouble()), QPageSize::Inch);
    };
    QPdfWriter writer(path);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    // The first page begins with the painter, so its size has to be set before that.
    writer.setPageSize(sizeOf(0));
    QPainter painter(&writer);
    for (qsizetype page = 0; page < pageInches.size(); ++page) {
        if (page > 0) {
            // A new size takes effect from the next page on, hence the order: size first, then
            // newPage().
            writer.setPageSize(sizeOf(page));
            writer.newPage();
        }
        QFont font = painter.font();
        font.setPixelSize(200);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, QString::number(page + 1));
    }
    // Ending the painter completes the PDF on disk, so the file can be read once the URL is
    // returned.
    painter.end();
    return QUrl::fromLocalFile(path);
}

// The first password is the one for opening the document, the second the owner's, and 256 is the
// key length in bits; "--" closes the encryption options. The URL is empty when qpdf cannot start,
// takes over a minute or exits with anything but 0.
QUrl ImportFlowsProbe::encryptPdf(const QUrl &pdf, const QString &name)
{
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                                        QStringLiteral("256"), QStringLiteral("--"), pdf.toLocalFile(), path});
    return qpdf.waitForFinished(60000) && qpdf.exitCode() == 0 ? QUrl::fromLocalFile(path) : QUrl();
}

// Makes a valid PDF with no pages, which writePdf() is not meant for.
QUrl ImportFlowsProbe::writeEmptyPdf(const QString &name)
{
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--empty"), path});
    return qpdf.waitForFinished(60000) && qpdf.exitCode() == 0 ? QUrl::fromLocalFile(path) : QUrl();
}

// The disk object is kept even when mounting failed, and stays until unmountDisks() or the end of
// the probe.
bool ImportFlowsProbe::mountSmallDisk(const QUrl &folder, qint64 bytes)
{
    m_disks.push_back(std::make_unique<SmallDisk>(folder.toLocalFile(), bytes));
    return m_disks.back()->isMounted();
}

void ImportFlowsProbe::unmountDisks()
{
    m_disks.clear();
}

QUrl ImportFlowsProbe::writeText(const QString &name, const QString &text)
{
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
    return QUrl::fromLocalFile(path);
}

QUrl ImportFlowsProbe::writeWav(const QString &name)
{
    // 0.5 s of 16-bit mono silence at 8000 Hz.
    const quint32 rate = 8000, samples = 4000, dataBytes = samples * 2;
    QByteArray wav;
    // WAV header fields are little-endian, so values are converted before their bytes are
    // appended.
    auto u32 = [&wav](quint32 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&wav](quint16 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header, plus the samples. Here that is 36 + 8000 = 8036, in a
    // file of 8044 bytes.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: 8000 samples of 2 bytes make 16000.
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataBytes);
    wav.append(QByteArray(dataBytes, '\0'));
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(wav);
    return QUrl::fromLocalFile(path);
}

QUrl ImportFlowsProbe::folder(const QString &name)
{
    const QString path = m_files.filePath(QStringLiteral("files/") + name);
    QDir().mkpath(path);
    // With the trailing slash, a relative name resolved against this URL lands inside the folder
    // instead of replacing its last part.
    return QUrl::fromLocalFile(path + QLatin1Char('/'));
}

bool ImportFlowsProbe::exists(const QUrl &url) const
{
    return QFileInfo::exists(url.toLocalFile());
}

bool ImportFlowsProbe::makePath(const QUrl &folder) const
{
    return QDir().mkpath(folder.toLocalFile());
}

// Returns bare names, files and folders together, sorted by name. Hidden entries are left out, and
// a missing folder looks the same as an empty one.
QStringList ImportFlowsProbe::entries(const QUrl &folder) const
{
    return QDir(folder.toLocalFile()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// An unreadable file gives an empty string, just as an empty file does; exists() tells them apart
// when the file is missing.
QString ImportFlowsProbe::readText(const QUrl &url) const
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Takes a plain path, not a URL. "--raw" leaves out the code type before the text, and trimming
// drops the newline zbarimg adds. Finding no code makes zbarimg exit with an error, so that too
// returns an empty string.
QString ImportFlowsProbe::decodeQrCode(const QString &imagePath) const
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), imagePath});
    if (!zbar.waitForFinished(20000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QVariantList ImportFlowsProbe::coordinatorCalls() const
{
    QVariantList list;
    for (const RecordingCoordinator::Call &call : m_coordinator.calls()) {
        // The objects go out as plain QObject pointers, so that QML can compare them with its own
        // items.
        list.append(QVariantMap{{QStringLiteral("hook"), call.hook},
                                {QStringLiteral("page"), QVariant::fromValue<QObject *>(call.page.data())},
                                {QStringLiteral("from"), QVariant::fromValue<QObject *>(call.from.data())},
                                {QStringLiteral("to"), QVariant::fromValue<QObject *>(call.to.data())}});
    }
    return list;
}
