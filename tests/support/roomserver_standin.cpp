// The room server stand-in as a process of its own, for scripts/services.sh: the room server with
// the AWS stand-in behind it and, given the broker's plain MQTT port, the shadow service on it.
// Writes its addresses and signing key as KEY=value lines to --out and an options file that
// points Mirvale at it (--env of the program) to --env-out; runs until terminated.
#include "AwsStandIn.h"
#include "RoomServerStandIn.h"
#include "ShadowService.h"
#include "StorageStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <csignal>  // for the termination handler
#include <memory>   // for the shadow service

namespace {

// Draws 40 characters from 62 letters and digits. None of them needs escaping, so the key can go
// as it is into both the KEY=value lines and the XML options.
QByteArray randomKey()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray key;
    for (int i = 0; i < 40; ++i)
        key.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return key;
}

// QSaveFile puts the file in place only at commit(), so a script that polls for it finds the whole
// text or no new file. A short write skips the commit and the old content stays.
bool write(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    std::signal(SIGINT, [](int) { QCoreApplication::quit(); });

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("mqtt-port"), QStringLiteral("The broker's plain MQTT port (shadows)."), QStringLiteral("port")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("File for the KEY=value lines."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("env-out"), QStringLiteral("File for Mirvale's options."), QStringLiteral("file")});
    // Ends the program by itself for --help and for options it does not know.
    parser.process(app);

    AwsStandIn aws;
    RoomServerStandIn server;
    StorageStandIn storage;
    // A new key for each run; the server and both output files get the same one, so clients
    // started with those files sign with what the server expects.
    const QByteArray key = randomKey();
    server.setSigningKey(key);
    if (!aws.listen() || !server.listen() || !storage.listen()) {
        qCritical("roomserver_standin: cannot listen on loopback");
        return 1;
    }
    const QString pool = QStringLiteral("eu-west-1:pool-of-the-room-server");
    const QString logins = QStringLiteral("cognito-idp.eu-west-1.amazonaws.com/pool");
    const QString idToken = QStringLiteral("id-token-of-the-room-server");
    aws.setIdentityPool(pool, logins, idToken);
    RoomServerStandIn::AwsSettings settings;
    settings.snsTopic = QStringLiteral("arn:aws:sns:eu-west-1:123456789012:room.fifo");
    settings.queuePrefix = QStringLiteral("https://sqs.eu-west-1.amazonaws.com/123456789012/member-");
    settings.cognito = {{QStringLiteral("info"), QJsonObject{{QStringLiteral("IdentityPoolId"), pool},
                                                             {QStringLiteral("Logins"), logins},
                                                             {QStringLiteral("Region"), aws.region()}}},
                        {QStringLiteral("token"), QJsonObject{{QStringLiteral("IdToken"), idToken}}}};
    server.setAws(&aws, settings);
    server.setStorage(&storage);

    // Declared outside the branch because the server is handed a bare pointer: the service has to
    // live as long as the event loop runs.
    std::unique_ptr<ShadowService> shadows;
    if (parser.isSet(QStringLiteral("mqtt-port"))) {
        shadows = std::make_unique<ShadowService>();
        // Text that is not a number turns into port 0 here.
        if (!shadows->start(parser.value(QStringLiteral("mqtt-port")).toInt())) {
            qCritical().noquote() << "roomserver_standin: no shadow service:" << shadows->error();
            return 1;
        }
        server.setShadows(shadows.get());
    }

    // Taken after listen(), when the address is known.
    const QByteArray url = server.baseUrl().toString().toUtf8();
    // Written once every service has started, so the addresses in the file are already bound when
    // a script reads it. The process id lets the script end this program.
    if (parser.isSet(QStringLiteral("out"))
        && !write(parser.value(QStringLiteral("out")),
                  "ROOM_SERVER_URL=" + url + "\nROOM_SERVER_KEY=" + key + "\nAWS_STANDIN_URL="
                      + aws.url().toString().toUtf8() + "\nROOM_SERVER_PID="
                      + QByteArray::number(QCoreApplication::applicationPid()) + '\n'))
        return 1;
    // A failure here ends the program although the --out file may already be in place, so a script
    // should look at the exit status too.
    if (parser.isSet(QStringLiteral("env-out"))
        && !write(parser.value(QStringLiteral("env-out")),
                  "<environment>\n<option key=\"mirvale.server.api.url\">" + url
                      + "</option>\n<option key=\"mirvale.server.api.url.test\">" + url
                      + "</option>\n<option key=\"mirvale.server.api.key\">" + key
                      + "</option>\n<option key=\"apprequest.url\">" + server.urlServiceUrl().toString().toUtf8()
                      + "</option>\n</environment>\n"))
        return 1;
    // Requests are answered from this event loop, until one of the signal handlers above quits it.
    return app.exec();
}
