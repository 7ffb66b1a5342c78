// MQTT packets byte for byte: what the client writes, what the parser reads from a broker, and
// that no received bytes, however damaged, crash the parser or make it say more than it should.
#include "MvTestFamily.h"
#include "QMqttConnectControlPacket.h"
#include "QMqttControlPacket.h"
#include "QMqttDisconnectControlPacket.h"
#include "QMqttPacketParser.h"
#include "QMqttPingReqControlPacket.h"
#include "QMqttPubAckControlPacket.h"
#include "QMqttPubCompControlPacket.h"
#include "QMqttPubRecControlPacket.h"
#include "QMqttPublishControlPacket.h"
#include "QMqttSubscribeControlPacket.h"
#include "QMqttUnsubscribeControlPacket.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>  // for std::shared_ptr

namespace {

// Lets packets be written as spaced byte pairs: "40 02 12 34" gives four bytes. fromHex skips
// characters that are not hex digits, so a typing slip changes the bytes without any complaint.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Every signal of one parse, in order, as text.
struct ParserEvents
{
    // The connections last as long as the parser and write into this object, so it must not be
    // copied or moved, and nothing may be parsed after it is gone. Tests declare it right after
    // the parser.
    explicit ParserEvents(QMqttPacketParser &parser)
    {
        QObject::connect(&parser, &QMqttPacketParser::error,
                         [this](QMqttProtocol::Error code, const QString &text) {
                             // The code and text are kept apart from the event line as well, for
                             // tests that check the code alone or compare the texts with the log.
                             errors.append({code, text});
                             events.append(QStringLiteral("error %1 %2").arg(int(code)).arg(text));
                         });
        QObject::connect(&parser, &QMqttPacketParser::connack,
                         [this](QMqttProtocol::Error code, bool present) {
                             // The bool prints as 0 or 1: an accepted connection with a session
                             // present reads "connack 0 1".
                             events.append(QStringLiteral("connack %1 %2").arg(int(code)).arg(present));
                         });
        QObject::connect(&parser, &QMqttPacketParser::publish,
                         [this](QMqttProtocol::QoS qos, uint16_t id, const QString &topic,
                                const QByteArray &message) {
                             // The payload is shown as hex so that arbitrary bytes fit in a
                             // string. Topic and payload go in through one arg call, which
                             // replaces both markers in a single pass; a topic that itself held
                             // "%4" would otherwise be filled in by the next call.
                             events.append(QStringLiteral("publish %1 %2 %3 %4")
                                               .arg(int(qos))
                                               .arg(id)
                                               .arg(topic, QString::fromLatin1(message.toHex())));
                         });
        QObject::connect(&parser, &QMqttPacketParser::puback, [this](uint16_t id) {
            events.append(QStringLiteral("puback %1").arg(id));
        });
        QObject::connect(&parser, &QMqttPacketParser::pubrel, [this](uint16_t id) {
            events.append(QStringLiteral("pubrel %1").arg(id));
        });
        QObject::connect(&parser, &QMqttPacketParser::suback,
                         [this](uint16_t id, const QList<QMqttProtocol::QoS> &granted) {
                             // The codes are the parser's QoS values, not the bytes received: the
                             // failure byte 80 is shown as 3, so "01 80" reads [1,3].
                             QStringList codes;
                             for (QMqttProtocol::QoS qos : granted)
                                 codes.append(QString::number(int(qos)));
                             events.append(QStringLiteral("suback %1 [%2]").arg(id).arg(codes.join(',')));
                         });
        QObject::connect(&parser, &QMqttPacketParser::unsuback, [this](uint16_t id) {
            events.append(QStringLiteral("unsuback %1").arg(id));
        });
        QObject::connect(&parser, &QMqttPacketParser::pong, [this] { events.append(QStringLiteral("pong")); });
    }

    // Lets one parser and its connections serve many messages; the loops call it before each parse
    // so that events do not add up.
    void clear()
    {
        events.clear();
        errors.clear();
    }

    QStringList events;
    QList<QPair<QMqttProtocol::Error, QString>> errors;
};

// The frame shared by errors about packet structure, as against errors about the content of a
// whole packet. readError("Packet is empty") gives "error 7 Error reading packet: 7 (Packet is
// empty).".
QString readError(const char *inner)
{
    return QStringLiteral("error 7 Error reading packet: 7 (%1).").arg(QLatin1String(inner));
}

// The texts an error may carry, with the code that goes with each.
const QList<QPair<QMqttProtocol::Error, QRegularExpression>> &knownErrors()
{
    // Built once, since compiling the expressions on each of many calls would be slow. The
    // patterns are anchored at both ends and as narrow as the parser allows: a command can be
    // refused as 0 or 15, and a short read of an identifier can have found 0 or 1 bytes. A new
    // parser message needs an entry here or the mutation test fails.
    static const QList<QPair<QMqttProtocol::Error, QRegularExpression>> list = {
        {QMqttProtocol::INVALID_PACKET,
         QRegularExpression(QStringLiteral(
             "^Error reading packet: 7 \\((Packet is empty|Invalid command detected (0|15)|"
             "Invalid qos value detected 3|Packet does not contain complete length field|"
             "Packet length field is longer than four bytes|Payload of packet is too small)\\)\\.$"))},
        {QMqttProtocol::INVALID_PACKET,
         QRegularExpression(QStringLiteral(
             "^(Invalid (CONNACK|PUBLISH|PUBACK|PUBREC|PUBREL|PUBCOMP|SUBACK|UNSUBACK|PINGRESP) "
             "packet received|"
             "Invalid acknowledge flags detected: \\d+\\. Upper 7 bits must be zero\\.|"
             "Invalid return code detected: \\d+\\.|"
             "Invalid PUBLISH packet received\\. Invalid topic name\\.|"
             "Invalid return code detected in SUBACK packet: \\d+)$"))},
        {QMqttProtocol::PARSE_ERROR,
         QRegularExpression(QStringLiteral("^Error reading from packet buffer\\. Bytes read = [01] <> 2$"))},
        {QMqttProtocol::PROTOCOL_VIOLATION,
         QRegularExpression(QStringLiteral(
             "^(Invalid flags in (CONNACK|PUBACK|PUBREC|PUBREL|PUBCOMP|SUBACK|UNSUBACK|PINGRESP) "
             "packet\\.|Invalid PUBLISH packet received\\. (Topic name holds a wildcard, NUL or "
             "invalid UTF-8|Packet identifier 0 at QoS [12]|DUP flag set at QoS 0)\\.)$"))},
    };
    return list;
}

bool isKnownError(QMqttProtocol::Error code, const QString &text)
{
    // The search goes on after a code matches but its text does not, because INVALID_PACKET has
    // two entries.
    for (const auto &known : knownErrors()) {
        if (known.first == code && known.second.match(text).hasMatch())
            return true;
    }
    return false;
}

// Collects the warnings logged while it lives.
class WarningCapture
{
public:
    // Clears what an earlier capture left, then takes over the message handler of the whole
    // process. The handler is a plain function and the list is static, so two captures must not
    // live at the same time.
    WarningCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    // Puts the previous handler back, also when a failed check returns from the test early.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }

    QStringList messages() const { return s_messages; }

private:
    // Messages are not passed on to the previous handler. While a capture lives, QtTest sees no
    // log output, and messages of other types than warning are dropped.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            s_messages.append(text);
    }

    // Static because a message handler gets no pointer to an object it could store into.
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// Valid packets a broker sends, the seeds of the damage tests.
QList<QByteArray> brokerPackets()
{
    // Covers PUBLISH at the three QoS levels, accepted and refused CONNACK, and the
    // acknowledgements. Each entry must be one complete packet whose length byte matches what
    // follows: everyCutOfAValidPacketIsOneError counts on each shorter piece being a framing
    // error. "34 08" is followed by eight bytes: topic length, "ab", identifier 9 and "xy".
    return {hex("20 02 01 00"), hex("20 02 00 05"), hex("30 05 00 01 74 68 69"),
            hex("32 07 00 01 74 00 05 68 69"), hex("34 08 00 02 61 62 00 09 78 79"),
            hex("40 02 12 34"), hex("62 02 00 09"), hex("90 04 00 07 01 80"),
            hex("90 05 00 0A 00 02 80"), hex("B0 02 00 03"), hex("D0 00"),
            hex("50 02 00 01"), hex("70 02 00 01")};
}

}  // namespace

// The table tests take their rows from the slot with the same name and _data. The other three make
// their input by cutting known packets or from fixed random seeds, so a failure comes back on the
// next run.
class TestMqttPackets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serializesPackets_data();
    void serializesPackets();
    void encodesRemainingLength_data();
    void encodesRemainingLength();
    void oversizedFieldGivesNoPacket_data();
    void oversizedFieldGivesNoPacket();
    void parsesBrokerPackets_data();
    void parsesBrokerPackets();
    void roundTripsSeededPublishes();
    void refusesMalformedMessages_data();
    void refusesMalformedMessages();
    void everyCutOfAValidPacketIsOneError();
    void survivesMutatedMessages();
};

void TestMqttPackets::serializesPackets_data()
{
    // Rows hold pointers to the base class so that different packet types share one column;
    // shared_ptr makes the column copyable, as QFETCH needs, and frees the packets with the table.
    QTest::addColumn<std::shared_ptr<QMqttControlPacket>>("packet");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("PINGREQ") << std::shared_ptr<QMqttControlPacket>(new QMqttPingReqControlPacket)
                             << hex("C0 00");
    QTest::newRow("DISCONNECT")
        << std::shared_ptr<QMqttControlPacket>(new QMqttDisconnectControlPacket) << hex("E0 00");
    // An identifier with two different bytes shows the order, high byte first; 7 alone would not
    // tell a swapped zero from a missing one as clearly.
    QTest::newRow("PUBACK 0x1234")
        << std::shared_ptr<QMqttControlPacket>(new QMqttPubAckControlPacket(0x1234))
        << hex("40 02 12 34");
    QTest::newRow("PUBREC 7") << std::shared_ptr<QMqttControlPacket>(new QMqttPubRecControlPacket(7))
                              << hex("50 02 00 07");
    QTest::newRow("PUBCOMP 7")
        << std::shared_ptr<QMqttControlPacket>(new QMqttPubCompControlPacket(7)) << hex("70 02 00 07");
    // The length 0F is 15: ten bytes up to the keep-alive (00 04 "MQTT", level 04, flags 02 for a
    // clean session, 00 1E for 30 seconds) and five for the client id with its two-byte length.
    QTest::newRow("CONNECT abc")
        << std::shared_ptr<QMqttControlPacket>(new QMqttConnectControlPacket(QStringLiteral("abc")))
        << hex("10 0F 00 04 4D 51 54 54 04 02 00 1E 00 03 61 62 63");
    // The low half of 82 is fixed by MQTT: SUBSCRIBE and UNSUBSCRIBE must carry flags 0010. The
    // length 8 is two bytes of identifier, five for the filter with its length and one for the
    // QoS.
    QTest::newRow("SUBSCRIBE 1 a/b QoS 1")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttSubscribeControlPacket(1, {{QStringLiteral("a/b"), 1}}))
        << hex("82 08 00 01 00 03 61 2F 62 01");
    QTest::newRow("UNSUBSCRIBE 2 a/b")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttUnsubscribeControlPacket(2, {QStringLiteral("a/b")}))
        << hex("A2 07 00 02 00 03 61 2F 62");
    // The QoS sits in bits 1 and 2 of the first byte, so QoS 1 turns 30 into 32. The payload has
    // no length of its own; it is whatever remains of the 7 bytes after topic (3) and identifier
    // (2).
    QTest::newRow("PUBLISH QoS 1 id 5 t hi")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttPublishControlPacket(QStringLiteral("t"), "hi", 1, false, 5))
        << hex("32 07 00 01 74 00 05 68 69");
    // The identifier 5 is passed in but must not be written, as a QoS 0 message carries none. Bit
    // 0 of 31 is the retain flag.
    QTest::newRow("PUBLISH QoS 0 retained, no identifier")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttPublishControlPacket(QStringLiteral("t"), "hi", 0, true, 5))
        << hex("31 05 00 01 74 68 69");
    // An empty payload is valid: the packet ends right after the identifier, with length 5 for
    // topic (3) and identifier (2).
    QTest::newRow("PUBLISH QoS 2")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttPublishControlPacket(QStringLiteral("t"), "", 2, false, 0x0102))
        << hex("34 05 00 01 74 01 02");
    // MQTT 3.1.1, 3.3.2.3: topic a/b, packet identifier 10.
    QTest::newRow("standard PUBLISH example")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttPublishControlPacket(QStringLiteral("a/b"), "", 1, false, 10))
        << hex("32 07 00 03 61 2F 62 00 0A");
    // MQTT 3.1.1, 1.5.3: "A" and U+2A6D4 as a two-byte length and five UTF-8 bytes.
    QTest::newRow("standard UTF-8 string example")
        << std::shared_ptr<QMqttControlPacket>(new QMqttPublishControlPacket(
               QStringLiteral("A") + QString::fromUcs4(U"\U0002A6D4"), "", 0, false, 0))
        << hex("30 07 00 05 41 F0 AA 9B 94");
    // MQTT 3.1.1, 3.8.3.1: a/b at QoS 1 and c/d at QoS 2, identifier 10.
    QTest::newRow("standard SUBSCRIBE example")
        << std::shared_ptr<QMqttControlPacket>(new QMqttSubscribeControlPacket(
               10, {{QStringLiteral("a/b"), 1}, {QStringLiteral("c/d"), 2}}))
        << hex("82 0E 00 0A 00 03 61 2F 62 01 00 03 63 2F 64 02");
    // MQTT 3.1.1, 3.10.3.1: a/b and c/d, identifier 10.
    QTest::newRow("standard UNSUBSCRIBE example")
        << std::shared_ptr<QMqttControlPacket>(new QMqttUnsubscribeControlPacket(
               10, {QStringLiteral("a/b"), QStringLiteral("c/d")}))
        << hex("A2 0C 00 0A 00 03 61 2F 62 00 03 63 2F 64");

    // A null user name or password leaves the field and its flag out. The fields that are present
    // follow the client id in a fixed order: will topic, will message, user name, password.
    auto connectWith = [](const QMqttWill &will, const QString &user, const QByteArray &password) {
        auto packet = std::make_shared<QMqttConnectControlPacket>(QStringLiteral("c"));
        packet->setWill(will);
        packet->setUserName(user);
        packet->setPassword(password);
        return std::shared_ptr<QMqttControlPacket>(packet);
    };
    QMqttWill qos1(QStringLiteral("w"), "x");
    qos1.qos = 1;
    // Flags 0E are clean session (02), will present (04) and will QoS 1 in bits 3 and 4 (08). The
    // length 13 is 19 in decimal: ten header bytes and three fields of three bytes each.
    QTest::newRow("CONNECT will QoS 1")
        << connectWith(qos1, QString(), QByteArray())
        << hex("10 13 00 04 4D 51 54 54 04 0E 00 1E 00 01 63 00 01 77 00 01 78");
    QMqttWill qos2Retained(QStringLiteral("w"), "x");
    qos2Retained.qos = 2;
    qos2Retained.retain = true;
    // Flags 36 are clean session (02), will (04), will QoS 2 (10) and will retain (20). The
    // payload is the same as for QoS 1, since both settings live in the flags alone.
    QTest::newRow("CONNECT will QoS 2 retained")
        << connectWith(qos2Retained, QString(), QByteArray())
        << hex("10 13 00 04 4D 51 54 54 04 36 00 1E 00 01 63 00 01 77 00 01 78");
    // MQTT 3.1.1, 3.1.2.11's example flags: user name, password, will QoS 1, clean session.
    QTest::newRow("CONNECT user, password, will (standard flags CE)")
        << connectWith(qos1, QStringLiteral("u"), "p")
        << hex("10 19 00 04 4D 51 54 54 04 CE 00 1E 00 01 63 00 01 77 00 01 78 00 01 75 00 01 70");
    // QByteArray("") is empty but not null, unlike the QByteArray() used above. It sets the
    // password flag (40, with 02 making 42) and writes a field of length 00 00.
    QTest::newRow("CONNECT empty but present password")
        << connectWith(QMqttWill(), QString(), QByteArray(""))
        << hex("10 0F 00 04 4D 51 54 54 04 42 00 1E 00 01 63 00 00");
}

void TestMqttPackets::serializesPackets()
{
    QFETCH(std::shared_ptr<QMqttControlPacket>, packet);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex so that a failure prints bytes that can be read against the table.
    QCOMPARE(packet->serialize().toHex(' '), bytes.toHex(' '));
}

void TestMqttPackets::encodesRemainingLength_data()
{
    // The size column is 64 bits wide so that values outside the permitted range, on both sides,
    // can be passed in unchanged.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("bytes");
    // MQTT 3.1.1, 2.2.3: the edges of one to four bytes.
    QTest::newRow("0") << qint64(0) << hex("00");
    QTest::newRow("127") << qint64(127) << hex("7F");
    // Each byte carries seven bits, the lowest group first, and its top bit says that another
    // follows. 128 is 0 plus 1 times 128, hence 80 01.
    QTest::newRow("128") << qint64(128) << hex("80 01");
    QTest::newRow("16383") << qint64(16383) << hex("FF 7F");
    QTest::newRow("16384") << qint64(16384) << hex("80 80 01");
    QTest::newRow("2097151") << qint64(2097151) << hex("FF FF 7F");
    QTest::newRow("2097152") << qint64(2097152) << hex("80 80 80 01");
    QTest::newRow("268435455") << qint64(268435455) << hex("FF FF FF 7F");
    // 268435456 is 128 to the fourth power and would need a fifth byte. The encoder answers a size
    // it cannot express with an empty array, not with a shortened length.
    QTest::newRow("268435456 is too big") << qint64(268435456) << QByteArray();
    QTest::newRow("negative") << qint64(-1) << QByteArray();
}

void TestMqttPackets::encodesRemainingLength()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QMqttControlPacket::encodeRemainingLength(size).toHex(' '), bytes.toHex(' '));
}

void TestMqttPackets::oversizedFieldGivesNoPacket_data()
{
    QTest::addColumn<std::shared_ptr<QMqttControlPacket>>("packet");
    QTest::addColumn<QByteArray>("expectedStart");

    // A string field states its size in two bytes, so 65,535 is the largest that fits and one more
    // must be refused.
    const QString longest(65535, QLatin1Char('a'));
    const QString tooLong(65536, QLatin1Char('a'));
    // The longest topic must still go out whole. Its remaining length 84 80 04 is 4 plus 4 times
    // 16,384, or 65,540: two bytes of topic length, 65,535 of topic, two of identifier and one of
    // message. FF FF then opens the topic field.
    QTest::newRow("topic of 65,535 bytes")
        << std::shared_ptr<QMqttControlPacket>(new QMqttPublishControlPacket(longest, "m", 1, false, 1))
        << hex("32 84 80 04 FF FF");
    QTest::newRow("topic of 65,536 bytes")
        << std::shared_ptr<QMqttControlPacket>(new QMqttPublishControlPacket(tooLong, "m", 1, false, 1))
        << QByteArray();
    // Multi-byte characters count by their UTF-8 bytes: 21,846 three-byte characters.
    QTest::newRow("topic of 65,538 UTF-8 bytes")
        << std::shared_ptr<QMqttControlPacket>(
               new QMqttPublishControlPacket(QString(21846, QChar(0x20AC)), "m", 1, false, 1))
        << QByteArray();
    // One filter that is too long must suppress the whole packet; leaving out just that filter
    // would give a packet that does not match the request.
    QTest::newRow("subscription filter")
        << std::shared_ptr<QMqttControlPacket>(new QMqttSubscribeControlPacket(1, {{tooLong, 1}}))
        << QByteArray();
    QTest::newRow("unsubscription filter")
        << std::shared_ptr<QMqttControlPacket>(new QMqttUnsubscribeControlPacket(1, {tooLong}))
        << QByteArray();
    // The will message and the password are CONNECT fields with a two-byte length, so the 65,535
    // limit applies to them. A PUBLISH payload has no such prefix and is not bound by it;
    // roundTripsSeededPublishes sends 70,000 bytes.
    auto connect = std::make_shared<QMqttConnectControlPacket>(QStringLiteral("c"));
    connect->setWill(QMqttWill(QStringLiteral("w"), QByteArray(65536, 'x')));
    QTest::newRow("will message") << std::shared_ptr<QMqttControlPacket>(connect) << QByteArray();
    auto password = std::make_shared<QMqttConnectControlPacket>(QStringLiteral("c"));
    password->setPassword(QByteArray(65536, 'x'));
    QTest::newRow("password") << std::shared_ptr<QMqttControlPacket>(password) << QByteArray();
}

void TestMqttPackets::oversizedFieldGivesNoPacket()
{
    QFETCH(std::shared_ptr<QMqttControlPacket>, packet);
    QFETCH(QByteArray, expectedStart);
    // Has to be registered before serialize() logs. It also makes the warning compulsory, since
    // QtTest fails a test whose expected message never came.
    if (expectedStart.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Data is too big: size = \\d+ maximum size= 65535$")));
    const QByteArray bytes = packet->serialize();
    if (expectedStart.isEmpty()) {
        QVERIFY(bytes.isEmpty());
        return;
    }
    // Checks the header bytes and then the total size, which avoids printing 64 KB of hex on a
    // failure.
    QCOMPARE(bytes.left(expectedStart.size()).toHex(' '), expectedStart.toHex(' '));
    // Fixed header, the three length bytes, the topic field, identifier and message.
    QCOMPARE(bytes.size(), 1 + 3 + 2 + 65535 + 2 + 1);
}

void TestMqttPackets::parsesBrokerPackets_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("events");

    // An empty message is an error of its own rather than a silent success.
    QTest::newRow("empty") << QByteArray() << QStringList{readError("Packet is empty")};
    QTest::newRow("type 0") << hex("00 00") << QStringList{readError("Invalid command detected 0")};
    QTest::newRow("type 15") << hex("F0 00") << QStringList{readError("Invalid command detected 15")};
    QTest::newRow("QoS 3") << hex("36 00") << QStringList{readError("Invalid qos value detected 3")};
    // The QoS bits are checked before the packet type gives them a meaning: the low half of 46 is
    // 0110, which reads as QoS 3, so a PUBACK is refused as badly framed and not for its flags.
    QTest::newRow("QoS 3 on a PUBACK") << hex("46 02 00 01")
                                       << QStringList{readError("Invalid qos value detected 3")};
    // The length says 7 but three bytes follow. A packet must arrive whole in one message; the
    // parser does not keep the piece and wait for the rest.
    QTest::newRow("split packet") << hex("32 07 00 01 74")
                                  << QStringList{readError("Payload of packet is too small")};
    QTest::newRow("length cut") << hex("30 80")
                                << QStringList{readError("Packet does not contain complete length field")};
    // A length byte of 80 adds nothing but announces another. After four of them the parser stops,
    // whatever the fifth byte holds.
    QTest::newRow("fifth length byte") << hex("30 80 80 80 80 01")
                                       << QStringList{readError("Packet length field is longer than four bytes")};
    QTest::newRow("four length bytes, all continued")
        << hex("30 FF FF FF FF") << QStringList{readError("Packet length field is longer than four bytes")};
    QTest::newRow("CONNACK accepted, session present")
        << hex("20 02 01 00") << QStringList{QStringLiteral("connack 0 1")};
    QTest::newRow("CONNACK not authorized") << hex("20 02 00 05") << QStringList{QStringLiteral("connack 5 0")};
    QTest::newRow("CONNACK bad flags")
        << hex("20 02 02 00")
        << QStringList{QStringLiteral("error 7 Invalid acknowledge flags detected: 2. Upper 7 bits must be zero.")};
    // Flags and return code are both wrong here, and the flags are reported alone: one packet
    // gives one error.
    QTest::newRow("CONNACK bad flags before bad code")
        << hex("20 02 80 09")
        << QStringList{QStringLiteral("error 7 Invalid acknowledge flags detected: 128. Upper 7 bits must be zero.")};
    QTest::newRow("CONNACK code 6") << hex("20 02 00 06")
                                    << QStringList{QStringLiteral("error 7 Invalid return code detected: 6.")};
    // The length must match exactly, so a surplus byte is refused even when the first two are
    // valid.
    QTest::newRow("CONNACK three bytes") << hex("20 03 00 00 00")
                                         << QStringList{QStringLiteral("error 7 Invalid CONNACK packet received")};
    QTest::newRow("SUBACK granted and refused")
        << hex("90 04 00 07 01 80") << QStringList{QStringLiteral("suback 7 [1,3]")};
    // MQTT 3.1.1, 3.9.3: QoS 0, QoS 2, failure.
    QTest::newRow("standard SUBACK example")
        << hex("90 05 00 0A 00 02 80") << QStringList{QStringLiteral("suback 10 [0,2,3]")};
    // A SUBACK with an identifier and no codes is passed on with an empty list, so a receiver of
    // the signal cannot assume a first entry.
    QTest::newRow("SUBACK without codes") << hex("90 02 00 07") << QStringList{QStringLiteral("suback 7 []")};
    QTest::newRow("SUBACK bad code")
        << hex("90 04 00 07 03 01")
        << QStringList{QStringLiteral("error 7 Invalid return code detected in SUBACK packet: 3")};
    // The codes 3 and 4 are both invalid. They give a single error naming 4, and no suback signal,
    // although the 1 between them is valid.
    QTest::newRow("SUBACK two bad codes names the last")
        << hex("90 05 00 07 03 01 04")
        << QStringList{QStringLiteral("error 7 Invalid return code detected in SUBACK packet: 4")};
    QTest::newRow("SUBACK short") << hex("90 01 00")
                                  << QStringList{QStringLiteral("error 7 Invalid SUBACK packet received")};
    // PUBREL requires flags 0010, that is a first byte of 62. With 60 the error is 8, a protocol
    // violation, while a wrong length gives 7.
    QTest::newRow("PUBREL flags 0")
        << hex("60 02 00 09") << QStringList{QStringLiteral("error 8 Invalid flags in PUBREL packet.")};
    // Both the length and the flags are wrong; the length is checked first and decides the error.
    QTest::newRow("PUBREL short before flags")
        << hex("60 01 00") << QStringList{QStringLiteral("error 7 Invalid PUBREL packet received")};
    QTest::newRow("PUBREL") << hex("62 02 00 09") << QStringList{QStringLiteral("pubrel 9")};
    QTest::newRow("PUBACK with extra bytes")
        << hex("40 03 12 34 99") << QStringList{QStringLiteral("error 7 Invalid PUBACK packet received")};
    QTest::newRow("PUBACK short") << hex("40 01 12")
                                  << QStringList{QStringLiteral("error 7 Invalid PUBACK packet received")};
    QTest::newRow("UNSUBACK") << hex("B0 02 00 03") << QStringList{QStringLiteral("unsuback 3")};
    QTest::newRow("UNSUBACK short") << hex("B0 00")
                                    << QStringList{QStringLiteral("error 7 Invalid UNSUBACK packet received")};
    QTest::newRow("PINGRESP") << hex("D0 00") << QStringList{QStringLiteral("pong")};
    QTest::newRow("PUBLISH QoS 0") << hex("30 05 00 01 74 68 69")
                                   << QStringList{QStringLiteral("publish 0 0 t 6869")};
    QTest::newRow("PUBLISH QoS 1") << hex("32 07 00 01 74 00 05 68 69")
                                   << QStringList{QStringLiteral("publish 1 5 t 6869")};
    // The low half of 3D is DUP (8), QoS 2 (4) and retain (1). The signal carries the QoS but
    // neither DUP nor retain, so the event looks the same as without them.
    QTest::newRow("PUBLISH QoS 2 retained dup") << hex("3D 07 00 01 74 00 05 68 69")
                                                << QStringList{QStringLiteral("publish 2 5 t 6869")};
    // The three bytes are used up by the topic, which leaves 0 of the 2 identifier bytes. The
    // packet is well framed, so this is error 9 from reading its content and not a framing error.
    QTest::newRow("PUBLISH QoS 1 without identifier")
        << hex("32 03 00 01 74")
        << QStringList{QStringLiteral("error 9 Error reading from packet buffer. Bytes read = 0 <> 2")};
    QTest::newRow("PUBLISH QoS 1 with half an identifier")
        << hex("32 04 00 01 74 00")
        << QStringList{QStringLiteral("error 9 Error reading from packet buffer. Bytes read = 1 <> 2")};
    // The topic claims five bytes and two are left. The topic length must be held against the
    // packet's own end, not against the buffer.
    QTest::newRow("PUBLISH topic longer than packet")
        << hex("30 04 00 05 61 62")
        << QStringList{QStringLiteral("error 7 Invalid PUBLISH packet received. Invalid topic name.")};
    QTest::newRow("PUBLISH one byte") << hex("30 01 00")
                                      << QStringList{QStringLiteral("error 7 Invalid PUBLISH packet received")};
    // The topic length counts UTF-8 bytes: five for two characters, the second of which takes
    // four. Counting characters would move the start of the payload.
    QTest::newRow("PUBLISH multi-byte topic")
        << hex("30 08 00 05 41 F0 AA 9B 94 21")
        << QStringList{QStringLiteral("publish 0 0 A%1 21").arg(QString::fromUcs4(U"\U0002A6D4"))};
    // No signal is expected, but the parser does log a warning for this type, which
    // parsesBrokerPackets checks separately.
    QTest::newRow("PUBREC and PUBCOMP say nothing") << hex("50 02 00 01") << QStringList();
    QTest::newRow("client-only packets are ignored") << hex("C0 00") << QStringList();
    // Several packets in one WebSocket message are all handled, in order.
    QTest::newRow("two PUBACKs") << hex("40 02 00 01 40 02 00 02")
                                 << QStringList{QStringLiteral("puback 1"), QStringLiteral("puback 2")};
    QTest::newRow("PUBLISH, then PINGRESP")
        << hex("30 03 00 01 74 D0 00") << QStringList{QStringLiteral("publish 0 0 t "), QStringLiteral("pong")};
    // A fault in the content ends just that packet. Its length is still good, so the parser knows
    // where the next one starts and reports puback 3 after the error.
    QTest::newRow("a bad packet does not hide the next")
        << hex("20 02 00 06 40 02 00 03")
        << QStringList{QStringLiteral("error 7 Invalid return code detected: 6."), QStringLiteral("puback 3")};
    // What was read before a framing error stands: puback 1 is signalled first, then the
    // incomplete rest gives one error.
    QTest::newRow("trailing partial packet")
        << hex("40 02 00 01 40 02 00")
        << QStringList{QStringLiteral("puback 1"), readError("Payload of packet is too small")};
    QTest::newRow("trailing reserved byte")
        << hex("40 02 00 01 00") << QStringList{QStringLiteral("puback 1"), readError("Invalid command detected 0")};
}

void TestMqttPackets::parsesBrokerPackets()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, events);
    QMqttPacketParser parser;
    ParserEvents seen(parser);
    // Must be in place before parse(), as the comparison below needs the warnings of exactly this
    // one message.
    WarningCapture warnings;
    parser.parse(message);
    QCOMPARE(seen.events, events);
    // Every error is logged with the same text before it is signalled.
    QStringList errorTexts;
    for (const auto &error : seen.errors)
        errorTexts.append(error.second);
    // This warning has no error signal to go with it, so it is taken out before log and signals
    // are compared one to one.
    QStringList logged = warnings.messages();
    logged.removeAll(QStringLiteral("PUBREC and PUBCOMP is not supported currently."));
    QCOMPARE(logged, errorTexts);
    // Having been removed above, the notice needs a check of its own: for a message that starts
    // with PUBREC it must be logged once, with nothing else beside it.
    if (message.startsWith(char(0x50)))
        QCOMPARE(warnings.messages(), QStringList{QStringLiteral("PUBREC and PUBCOMP is not supported currently.")});
}

void TestMqttPackets::roundTripsSeededPublishes()
{
    // A fixed seed gives the same 300 messages on each run, so a failing round can be repeated.
    QRandomGenerator random(36);
    QMqttPacketParser parser;
    ParserEvents seen(parser);
    // Sizes around the one-, two- and three-byte length edges.
    const QList<int> sizes = {0, 1, 120, 121, 122, 125, 126, 127, 128, 16370, 16377, 16378, 16379, 16380, 70000};
    for (int round = 0; round < 300; ++round) {
        QString topic;
        // The length can be 0, so the parser must also hand an empty topic back unchanged.
        const int topicLength = random.bounded(40);
        for (int i = 0; i < topicLength; ++i) {
            // About one character in four comes from U+0100 to U+20FF and takes two or three UTF-8
            // bytes; the rest are a to z. Neither range holds a wildcard, NUL or half of a
            // surrogate pair, which the parser refuses or UTF-8 cannot carry.
            const char32_t pick = random.bounded(4) == 0 ? char32_t(0x100 + random.bounded(0x2000))
                                                          : char32_t('a' + random.bounded(26));
            topic += QString::fromUcs4(&pick, 1);
        }
        // The first 15 rounds take the listed sizes and later ones up to 2,999 bytes. The
        // remaining length also counts the topic and identifier, which is why sizes just below the
        // edges are listed: 122 with a one-letter topic and an identifier makes 127.
        const int size = round < sizes.size() ? sizes.at(round) : random.bounded(3000);
        QByteArray message(size, Qt::Uninitialized);
        for (char &byte : message)
            byte = char(random.bounded(256));
        const quint8 qos = quint8(random.bounded(3));
        // Identifier 0 is not allowed above QoS 0, so 1 to 65,535 are drawn there. At QoS 0 none
        // is sent and the parser reports 0, which the expected line repeats.
        const quint16 id = qos ? quint16(1 + random.bounded(65535)) : 0;
        // The retain flag is drawn at random too. The signal does not carry it, so it must make no
        // difference to the event.
        const QByteArray bytes = QMqttPublishControlPacket(topic, message, qos, random.bounded(2), id).serialize();
        seen.clear();
        parser.parse(bytes);
        // Comparing the whole list also proves that the packet was not split, reported twice or
        // followed by an error.
        QCOMPARE(seen.events, QStringList{QStringLiteral("publish %1 %2 %3 %4")
                                              .arg(qos)
                                              .arg(id)
                                              .arg(topic, QString::fromLatin1(message.toHex()))});
    }
}

void TestMqttPackets::refusesMalformedMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("error");
    // Types 0 and 15 are reserved in MQTT 3.1.1. The bytes after the first form a valid length and
    // content, so the type is the one thing wrong.
    for (int type : {0, 15})
        QTest::addRow("reserved type %d", type) << QByteArray(1, char(type << 4)) + hex("02 00 01")
                                                << QStringLiteral("Invalid command detected %1").arg(type);
    // Covers types that a client never receives as well, because the QoS check comes before the
    // type is looked at. For type 4 the first byte is 46.
    for (int type = 1; type < 15; ++type)
        QTest::addRow("QoS 3 on type %d", type) << QByteArray(1, char((type << 4) | 0x06)) + hex("02 00 01")
                                                << QStringLiteral("Invalid qos value detected 3");
    QTest::newRow("five length bytes, PUBLISH") << hex("30 81 81 81 81 01 00")
                                                << QStringLiteral("Packet length field is longer than four bytes");
    // FF FF FF 7F is 268,435,455, the largest length that can be written, with three bytes behind
    // it. The parser has to compare it with what is there before it reads or reserves anything.
    QTest::newRow("largest length, few bytes") << hex("30 FF FF FF 7F 00 01 74")
                                               << QStringLiteral("Payload of packet is too small");
    QTest::newRow("length one beyond") << hex("40 03 00 01")
                                       << QStringLiteral("Payload of packet is too small");
    // The PINGRESP in front is valid and gives a pong before the error, which is why the test
    // looks at the last event and not at the whole list.
    QTest::newRow("length beyond, second packet") << hex("D0 00 40 05 00 01")
                                                  << QStringLiteral("Payload of packet is too small");
}

void TestMqttPackets::refusesMalformedMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, error);
    QMqttPacketParser parser;
    ParserEvents seen(parser);
    WarningCapture warnings;
    parser.parse(message);
    QVERIFY(!seen.events.isEmpty());
    QCOMPARE(seen.events.last(), QStringLiteral("error 7 Error reading packet: 7 (%1).").arg(error));
    // After a framing error there is no known start for another packet, so nothing more may be
    // reported: one error, and it is the final event.
    QCOMPARE(seen.errors.size(), 1);
}

void TestMqttPackets::everyCutOfAValidPacketIsOneError()
{
    QMqttPacketParser parser;
    ParserEvents seen(parser);
    // Thousands of expected warnings would bury the test output. The rules hold for the whole
    // process, so they are set again once the loops are done.
    QLoggingCategory::setFilterRules(QStringLiteral("QtMqtt.*.warning=false"));
    for (const QByteArray &packet : brokerPackets()) {
        // Runs from nothing to one byte short of the whole packet. For "40 02 12 34" cut 0 is an
        // empty packet, cut 1 lacks the length field, and cuts 2 and 3 lack content; the code is
        // INVALID_PACKET each time.
        for (qsizetype cut = 0; cut < packet.size(); ++cut) {
            seen.clear();
            parser.parse(packet.left(cut));
            QVERIFY2(seen.events.size() == 1 && seen.errors.size() == 1,
                     qPrintable(packet.left(cut).toHex(' ') + " gave " + seen.events.join(" | ")));
            QCOMPARE(seen.errors.first().first, QMqttProtocol::INVALID_PACKET);
            QVERIFY(seen.errors.first().second.startsWith(QLatin1String("Error reading packet: 7 (")));
        }
    }
    QLoggingCategory::setFilterRules(QString());
}

void TestMqttPackets::survivesMutatedMessages()
{
    // Only counts and error texts: the loop runs a hundred thousand times.
    QMqttPacketParser parser;
    int signalCount = 0;
    bool framingErrorSeen = false;
    bool signalAfterFramingError = false;
    QList<QPair<QMqttProtocol::Error, QString>> errors;
    // Looks at framingErrorSeen as it was before this signal, so it notices any signal that comes
    // after a framing error. The result stays set until the next round.
    auto count = [&] {
        signalAfterFramingError = signalAfterFramingError || framingErrorSeen;
        ++signalCount;
    };
    // count() has to run before the flag is updated, or a framing error would be taken for a
    // signal that follows itself. A later error of another kind may reset the flag, but count()
    // has recorded the breach by then.
    connect(&parser, &QMqttPacketParser::error, this, [&](QMqttProtocol::Error code, const QString &text) {
        count();
        errors.append({code, text});
        framingErrorSeen = text.startsWith(QLatin1String("Error reading packet"));
    });
    // A callable without parameters can be connected to signals that have some. The copies Qt
    // keeps refer to the same local variables, and the connections end with the parser, which is
    // local as well.
    connect(&parser, &QMqttPacketParser::connack, this, count);
    connect(&parser, &QMqttPacketParser::publish, this, count);
    connect(&parser, &QMqttPacketParser::puback, this, count);
    connect(&parser, &QMqttPacketParser::pubrel, this, count);
    connect(&parser, &QMqttPacketParser::suback, this, count);
    connect(&parser, &QMqttPacketParser::unsuback, this, count);
    connect(&parser, &QMqttPacketParser::pong, this, count);
    QLoggingCategory::setFilterRules(QStringLiteral("QtMqtt.*.warning=false"));
    // Remembers the errors already matched, so the expressions run once for each distinct error
    // and not once for each of the many repeats.
    QSet<QString> checkedTexts;
    QRandomGenerator random(3600);
    const QList<QByteArray> seeds = brokerPackets();
    for (int round = 0; round < 100000; ++round) {
        QByteArray message = seeds.at(random.bounded(int(seeds.size())));
        // About a quarter of the messages hold two packets, so damage to the first also tests
        // where the parser looks for the second.
        if (random.bounded(4) == 0)
            message += seeds.at(random.bounded(int(seeds.size())));
        const int edits = 1 + random.bounded(4);
        for (int edit = 0; edit < edits; ++edit) {
            // Removals can empty a message: two of them are enough for "D0 00". Position 0 then
            // avoids drawing from an empty range, and inserting or removing there is still valid.
            const int at = message.isEmpty() ? 0 : random.bounded(int(message.size()));
            switch (random.bounded(4)) {
            case 0:
                if (!message.isEmpty())
                    message[at] = char(random.bounded(256));
                break;
            case 1:
                // Inserting or removing a byte moves what follows, so length fields no longer
                // agree with the content; overwriting leaves the size as it was.
                message.insert(at, char(random.bounded(256)));
                break;
            case 2:
                message.remove(at, 1);
                break;
            // Flipping one bit is the smallest damage and tends to give nearly valid packets, such
            // as D0 becoming D2, which has a known type but wrong flags.
            default:
                if (!message.isEmpty())
                    message[at] = char(message.at(at) ^ (1 << random.bounded(8)));
                break;
            }
        }
        // The counters describe one message, so they start afresh before each parse; checkedTexts
        // alone carries over between rounds.
        signalCount = 0;
        framingErrorSeen = false;
        signalAfterFramingError = false;
        errors.clear();
        // Signals arrive during this call, so the counters are final when it returns. An empty
        // message gives a limit of 0 / 2 + 1 = 1, which is its one "Packet is empty" error.
        parser.parse(message);
        // One signal at most per packet; a packet takes at least two bytes, and a trailing
        // fragment one more error.
        QVERIFY2(signalCount <= message.size() / 2 + 1, qPrintable(message.toHex(' ')));
        // A framing fault ends the message.
        QVERIFY2(!signalAfterFramingError, qPrintable(message.toHex(' ')));
        for (const auto &error : std::as_const(errors)) {
            // The code is part of the key because a text counts as known just together with its
            // own code; the same text under another code must be checked again.
            const QString key = QString::number(int(error.first)) + QLatin1Char(' ') + error.second;
            if (checkedTexts.contains(key))
                continue;
            QVERIFY2(isKnownError(error.first, error.second), qPrintable(message.toHex(' ') + " gave " + error.second));
            checkedTexts.insert(key);
        }
    }
    QLoggingCategory::setFilterRules(QString());
}

MV_TEST_GUILESS_MAIN(TestMqttPackets)
#include "tst_mqttpackets.moc"
