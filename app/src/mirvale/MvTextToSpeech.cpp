/*
 * Picks a speech engine before the QTextToSpeech base is built, by testing whether a local socket
 * accepts a connection. The constructor's initialiser calls chooseEngine, which asks
 * serviceAnswers, which takes its path from serviceSocket. No object exists at that point, so the
 * three share no state and must not use members. The test runs once per object, so a service that
 * starts later goes unnoticed here.
 */
#include "MvTextToSpeech.h"

#include <QDir>
#include <QLocalSocket>

namespace {

const QString ServiceEngine = QStringLiteral("speechd");
const QString BuiltInEngine = QStringLiteral("flite");
const QString UnixSocketPrefix = QStringLiteral("unix_socket:");
// A running service accepts at once; a stale socket file refuses at once.
constexpr int ConnectTimeoutMs = 250;

} // namespace

MvTextToSpeech::MvTextToSpeech(QObject *parent)
    : QTextToSpeech(chooseEngine(), parent)
{
    if (state() == QTextToSpeech::Error)
        qWarning().noquote() << "[FAIL] text to speech: no engine works:" << errorString();
}

QString MvTextToSpeech::chooseEngine()
{
    const QStringList engines = availableEngines();
    if (engines.contains(ServiceEngine)) {
        // An installed engine plugin does not prove that the service runs, hence the second test.
        if (serviceAnswers())
            return ServiceEngine;
        qInfo("[SKIP] text to speech: the speech service does not answer; built-in English voices only");
    } else {
        qInfo("[SKIP] text to speech: no speech service; built-in English voices only");
    }
    return engines.contains(BuiltInEngine) ? BuiltInEngine : QString();
}

QString MvTextToSpeech::serviceSocket()
{
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    if (address.startsWith(UnixSocketPrefix))
        return address.mid(UnixSocketPrefix.size());
    // An address of another kind gives an empty path, which serviceAnswers takes as a yes without
    // testing.
    if (!address.isEmpty())
        return QString();
    // The service's own default: the user's runtime folder, else the cache folder.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/speech-dispatcher/speechd.sock");
}

bool MvTextToSpeech::serviceAnswers()
{
    const QString path = serviceSocket();
    if (path.isEmpty())
        return true; // a network address: the service's client finds out itself
    // connectToServer only begins the connection; waitForConnected blocks the caller, for 250 ms
    // at most.
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(ConnectTimeoutMs);
}
