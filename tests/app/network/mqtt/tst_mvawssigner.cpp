// Signature Version 4 against the public AWS test-suite vectors and the IoT upgrade request's own
// values. Runs under a time zone far from UTC, so that a local-time slip shows.
#include "MvAwsSigner.h"
#include "MvMqttTestSeam.h"
#include "MvTestFamily.h"
#include "QAwsIoTNetworkRequest.h"

#include <QDateTime>
#include <QNetworkRequest>
#include <QtTest>

namespace {

// These four values feed both the signer and the expected text in suiteAuthorization, which spells
// the key id, region and service out again, so a change here has to be made there too.
const QString SuiteRegion = QStringLiteral("us-east-1");
const QString SuiteService = QStringLiteral("service");
const QString SuiteKeyId = QStringLiteral("AKIDEXAMPLE");
const QString SuiteSecret = QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY");
// Its '/', '+' and '=' signs matter beyond length: the refusal table reuses this value to show
// that a token may hold characters a region may not.
const QByteArray SuiteToken =
    "AQoDYXdzEPT//////////wEXAMPLEtc764bNrC9SAPBSM22wDOk4x4HIZ8j4FZTwdQWLWsKWHGBuFqwAeMicRXmxfpSPfIeo"
    "IYRqTflfKD8YUuwthAx7mSEI/qkPpKPi/kMcGdQrmGdeehM4IC1NtBmUpp2wUE8phUZampKsburEDy0KPkyQDYwT7WZ0wq5"
    "VSXDvp75YU9HFvlRd8Tx6q6fE8YQcHNVXAkiY9q6d+xo0rKwT38xVqr7ZD0u0iPPkUL64lIZbqBAz+scqKmlzm8FDrypNC9"
    "Yjc8fPOLn9FX9KSYvKTr4rvx3iSIlTJabIQwj2ICCR/oLxBA==";
// 2015-08-30T12:36:00Z
const qint64 SuiteInstant = 1440938160000;

// A bare host name, with no scheme, port or path. The request class adds those, as signsIotRequest
// checks against the full URL.
const QString IotEndpoint = QStringLiteral("abc123-ats.iot.eu-west-1.amazonaws.com");
const QString IotRegion = QStringLiteral("eu-west-1");

// Builds the complete Authorization value a suite row expects. The signed header names must be
// given in lower case, sorted and joined by semicolons, because the result is compared byte for
// byte.
QByteArray suiteAuthorization(const QByteArray &signedHeaders, const QByteArray &signature)
{
    // The scope's date is written out as 20150830, so the helper fits only requests signed at
    // SuiteInstant.
    return "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
           "SignedHeaders="
        + signedHeaders + ", Signature=" + signature;
}

}  // namespace

using HeaderList = QList<MvAwsSigner::Header>;

// Qt Test runs the private slots in declaration order, and a slot ending in _data fills the table
// for the test of the same name. The suite tests drive MvAwsSigner directly, while the IoT tests
// build a QAwsIoTNetworkRequest and read back its headers. Instants are passed in as fixed values,
// so the expected signatures do not depend on the clock.
class TestMvAwsSigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signsSuiteRequests_data();
    void signsSuiteRequests();
    void writesSuiteCanonicalRequest();
    void derivesSigningKey();
    void signsInUtcAtAnyHour_data();
    void signsInUtcAtAnyHour();
    void signsIotRequest();
    void tokenIsSentUnsigned();
    void canonicalHostFollowsTheUrl_data();
    void canonicalHostFollowsTheUrl();
    void refusesValuesUnsafeInHeaders_data();
    void refusesValuesUnsafeInHeaders();
};

// Qt Test runs this before the other tests and skips them if it fails, so the UTC checks cannot
// pass merely because the machine itself runs on UTC.
void TestMvAwsSigner::initTestCase()
{
    // The test's own environment sets it; a run by hand must too.
    QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    // The variable alone does not prove that the zone took effect. Tokyo is nine hours ahead, so
    // the offset here should be 32400 seconds; 0 would mean that local time is still UTC.
    QVERIFY(QDateTime::fromMSecsSinceEpoch(SuiteInstant).offsetFromUtc() != 0);
}

void TestMvAwsSigner::signsSuiteRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<HeaderList>("headers");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("authorization");

    const QUrl root(QStringLiteral("https://example.amazonaws.com/"));
    // The header list is empty, yet host and x-amz-date are expected among the signed names: the
    // signer contributes those two itself.
    QTest::newRow("get-vanilla")
        << QByteArray("GET") << root << HeaderList() << QByteArray()
        << suiteAuthorization("host;x-amz-date",
                              "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
    // The URL names Param2 before Param1. The expected signature is that of the sorted query,
    // Param1=value1&Param2=value2, so signing the query in URL order would fail here.
    QTest::newRow("get-vanilla-query-order-key-case")
        << QByteArray("GET")
        << QUrl(QStringLiteral("https://example.amazonaws.com/?Param2=value2&Param1=value1"))
        << HeaderList() << QByteArray()
        << suiteAuthorization("host;x-amz-date",
                              "b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500");
    // Covers a body and an extra header together. Content-Type is expected in lower case and ahead
    // of host, since the signed names are sorted.
    QTest::newRow("post-x-www-form-urlencoded")
        << QByteArray("POST") << root
        << HeaderList{{"Content-Type", "application/x-www-form-urlencoded"}}
        << QByteArray("Param1=value1")
        << suiteAuthorization("content-type;host;x-amz-date",
                              "ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a");
    // Here the token is a header before signing, so it joins the signed names, and it comes last
    // because x-amz-security-token sorts after x-amz-date.
    QTest::newRow("post-sts-header-before")
        << QByteArray("POST") << root << HeaderList{{"X-Amz-Security-Token", SuiteToken}}
        << QByteArray()
        << suiteAuthorization("host;x-amz-date;x-amz-security-token",
                              "85d96828115b5dc0cfc3bd16ad9e210dd772bbebba041836c64533a82be05ead");
    // The token goes in after signing: the signature is that of the request without it.
    QTest::newRow("post-sts-header-after")
        << QByteArray("POST") << root << HeaderList() << QByteArray()
        << suiteAuthorization("host;x-amz-date",
                              "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b");
}

void TestMvAwsSigner::signsSuiteRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QUrl, url);
    QFETCH(HeaderList, headers);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, authorization);

    // Through the request form the HTTP layer uses: the named raw headers are signed.
    QNetworkRequest request(url);
    // Collects the names in table order and in their original case; lowering and sorting them is
    // left to the signer, which the expected SignedHeaders text then checks.
    QList<QByteArray> signedNames;
    for (const MvAwsSigner::Header &header : headers) {
        request.setRawHeader(header.first, header.second);
        signedNames.append(header.first);
    }
    // The result of sign() is not looked at here. A refusal would still show, because rawHeader()
    // gives an empty value for a header that was not set and both comparisons below would fail.
    MvAwsSigner(SuiteRegion, SuiteService, SuiteKeyId, SuiteSecret)
        .sign(request, method, payload, SuiteInstant, signedNames);
    QCOMPARE(request.rawHeader("X-Amz-Date"), QByteArray("20150830T123600Z"));
    QCOMPARE(request.rawHeader("Authorization"), authorization);
}

// Checks the text that goes into the signature rather than the signature. When a suite signature
// stops matching, this tells a wrong canonical form apart from a wrong key or HMAC step.
void TestMvAwsSigner::writesSuiteCanonicalRequest()
{
    const MvAwsSigner signer(SuiteRegion, SuiteService, SuiteKeyId, SuiteSecret);
    const MvAwsSigner::Request request{"POST",
                                       QUrl(QStringLiteral("https://example.amazonaws.com/")),
                                       {{"Content-Type", "application/x-www-form-urlencoded"}},
                                       "Param1=value1"};
    // The parts are the method, the path, an empty line for the absent query, one line per header,
    // a blank line, the signed names and the SHA-256 of the body Param1=value1 in hex. The last
    // line has no newline after it, and adding one would change the hash.
    QCOMPARE(signer.canonicalRequest(request, QStringLiteral("20150830T123600Z")),
             QByteArray("POST\n/\n\ncontent-type:application/x-www-form-urlencoded\n"
                        "host:example.amazonaws.com\nx-amz-date:20150830T123600Z\n\n"
                        "content-type;host;x-amz-date\n"
                        "9095672bbd1f56dfc5b65f3e153adc8731a4a654192329106275f4c7b24d0b6e"));
    // The same path as the get-vanilla row, but stopped at the SHA-256 of the canonical request,
    // the value that goes into the string to sign.
    const MvAwsSigner::Request vanilla{"GET", QUrl(QStringLiteral("https://example.amazonaws.com/")), {}, {}};
    QCOMPARE(signer.canonicalRequestHash(vanilla, QStringLiteral("20150830T123600Z")),
             QByteArray("bb579772317eb040ac9ed261061d46c1f17a8133879d6129b6e1c25292927e63"));
}

// The key comes from a chain of HMAC-SHA256 steps: "AWS4" plus the secret keys the date, and each
// result then keys the region, the service and "aws4_request". The date is the eight-digit day,
// not the full time stamp. The function returns raw bytes, hence toHex() before comparing.
void TestMvAwsSigner::derivesSigningKey()
{
    // The key derivation example of the AWS documentation.
    QCOMPARE(MvAwsSigner::signingKey(SuiteSecret, QStringLiteral("20120215"),
                                     QStringLiteral("us-east-1"), QStringLiteral("iam"))
                 .toHex(),
             QByteArray("f4780e2d9f65fa895f9c67b32ce1baf0b0d8a43505a000a1a9e090d414db404d"));
}

// At the first instant Tokyo reads 12:04:05 on the same day, so a local-time slip would show only
// in the time. The second is 72000 seconds later, when Tokyo reads 08:04:05 on 3 January, so a
// slip would spoil the date as well.
void TestMvAwsSigner::signsInUtcAtAnyHour_data()
{
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<QString>("dateStamp");
    QTest::addColumn<QString>("timeStamp");
    QTest::newRow("03:04:05") << qint64(1704164645000) << QStringLiteral("20240102")
                              << QStringLiteral("20240102T030405Z");
    // Past 15:00 UTC Tokyo is already on the next day; the stamp must not be.
    QTest::newRow("23:04:05") << qint64(1704236645000) << QStringLiteral("20240102")
                              << QStringLiteral("20240102T230405Z");
}

// The day appears twice in a signed request, in X-Amz-Date and in the credential scope, and the
// two must agree. Both are checked, since they could be formatted separately.
void TestMvAwsSigner::signsInUtcAtAnyHour()
{
    QFETCH(qint64, instant);
    QFETCH(QString, dateStamp);
    QFETCH(QString, timeStamp);
    const QAwsIoTNetworkRequest request(IotRegion, IotEndpoint, QStringLiteral("AKID"), SuiteSecret,
                                        QString(), instant);
    QCOMPARE(QString::fromLatin1(request.rawHeader("X-Amz-Date")), timeStamp);
    // The comma at the end of the expected text anchors the scope, so nothing can follow
    // aws4_request unnoticed.
    QVERIFY(QString::fromLatin1(request.rawHeader("Authorization"))
                .contains(QStringLiteral("Credential=AKID/%1/eu-west-1/iotdata/aws4_request,").arg(dateStamp)));
}

// Pins the whole upgrade request: URL, header order, date and signature. It then rebuilds the
// canonical text with a plain signer for the same region and service, so that a changed signature
// can be traced to the part that moved.
void TestMvAwsSigner::signsIotRequest()
{
    const QAwsIoTNetworkRequest request(IotRegion, IotEndpoint, SuiteKeyId, SuiteSecret, QString(),
                                        1704164645000);
    QCOMPARE(request.url(), QUrl(QStringLiteral("wss://abc123-ats.iot.eu-west-1.amazonaws.com:443/mqtt")));
    // QUrl::port() gives -1 when a URL names no port, so this proves that 443 is written out and
    // not merely implied by the scheme. The signed host depends on it.
    QCOMPARE(request.url().port(), 443);
    // The list keeps the order in which the headers were set. With an empty token there is no
    // X-Amz-Security-Token entry at all, not even one with an empty value.
    QCOMPARE(request.rawHeaderList(),
             (QList<QByteArray>{"Sec-WebSocket-Protocol", "X-Amz-Date", "Authorization"}));
    // This header is sent but not signed: SignedHeaders below names only host and x-amz-date.
    QCOMPARE(request.rawHeader("Sec-WebSocket-Protocol"), QByteArray("mqttv3.1"));
    QCOMPARE(request.rawHeader("X-Amz-Date"), QByteArray("20240102T030405Z"));
    // Canonical host with the explicit port, computed independently for this request.
    QCOMPARE(request.rawHeader("Authorization"),
             QByteArray("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20240102/eu-west-1/iotdata/"
                        "aws4_request, SignedHeaders=host;x-amz-date, Signature="
                        "165b11f10b1e2c0255b8e220d11a4d405479994ba29cf54b4055b406d28e02bd"));

    const MvAwsSigner signer(IotRegion, QStringLiteral("iotdata"), SuiteKeyId, SuiteSecret);
    const MvAwsSigner::Request signable{"GET", request.url(), {}, {}};
    // The URL comes from the request itself, so its explicit port has to reach the host line. The
    // final line is the SHA-256 of an empty body.
    QCOMPARE(signer.canonicalRequest(signable, QStringLiteral("20240102T030405Z")),
             QByteArray("GET\n/mqtt\n\nhost:abc123-ats.iot.eu-west-1.amazonaws.com:443\n"
                        "x-amz-date:20240102T030405Z\n\nhost;x-amz-date\n"
                        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// Builds two requests that differ only in the token, so any difference between them comes from the
// token alone.
void TestMvAwsSigner::tokenIsSentUnsigned()
{
    const QAwsIoTNetworkRequest without(IotRegion, IotEndpoint, SuiteKeyId, SuiteSecret, QString(),
                                        1704164645000);
    const QAwsIoTNetworkRequest with(IotRegion, IotEndpoint, SuiteKeyId, SuiteSecret,
                                     QString::fromLatin1(SuiteToken), 1704164645000);
    QVERIFY(!without.hasRawHeader("X-Amz-Security-Token"));
    QCOMPARE(with.rawHeader("X-Amz-Security-Token"), SuiteToken);
    // The token stands after Authorization, which matches its being added once the signature is
    // made.
    QCOMPARE(with.rawHeaderList(), (QList<QByteArray>{"Sec-WebSocket-Protocol", "X-Amz-Date",
                                                      "Authorization", "X-Amz-Security-Token"}));
    // Equal signatures show that the token took no part in signing. Signing it would change both
    // SignedHeaders and the signature.
    QCOMPARE(with.rawHeader("Authorization"), without.rawHeader("Authorization"));
    // The credentials travel in headers only, never in the URL (which logs show).
    QVERIFY(!with.url().toString().contains(SuiteKeyId));
    QVERIFY(!with.url().hasQuery());
}

// The canonical host has to match the Host header the server receives. A port is kept when the URL
// names one, even the scheme's default, and is not added when the URL names none.
void TestMvAwsSigner::canonicalHostFollowsTheUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("no port") << QUrl(QStringLiteral("https://Example.AmazonAWS.com/x"))
                             << QStringLiteral("example.amazonaws.com");
    QTest::newRow("default port named") << QUrl(QStringLiteral("wss://h.example:443/mqtt"))
                                        << QStringLiteral("h.example:443");
    QTest::newRow("loopback port") << QUrl(QStringLiteral("ws://127.0.0.1:18083/mqtt"))
                                   << QStringLiteral("127.0.0.1:18083");
    // The name is expected in its ASCII form, since that is how an international host name travels
    // in a request.
    QTest::newRow("international name") << QUrl(QStringLiteral("https://bücher.example/"))
                                        << QStringLiteral("xn--bcher-kva.example");
}

void TestMvAwsSigner::canonicalHostFollowsTheUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QString, host);
    QCOMPARE(MvAwsSigner::canonicalHost(url), host);
}

// The key id (from the identity service's reply), the token, the region and the service all end
// up in headers: a line break there would inject a header, a '/' or blank would break the scope.
void TestMvAwsSigner::refusesValuesUnsafeInHeaders_data()
{
    // Names the one input that takes the row's value; the test gives the others values that are
    // accepted, so a refusal can come only from the field under test.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    const QString injected = QStringLiteral("\r\nX-Injected: 1");
    QTest::newRow("key id with CR LF") << "key id" << SuiteKeyId + injected << true;
    QTest::newRow("key id with LF") << "key id" << QStringLiteral("AKID\nEXAMPLE") << true;
    // The NUL is appended as a QChar, so it counts towards the length: the value has five
    // characters, not four.
    QTest::newRow("key id with NUL") << "key id" << QStringLiteral("AKID").append(QChar(0)) << true;
    QTest::newRow("key id with tab") << "key id" << QStringLiteral("AKID\tEXAMPLE") << true;
    QTest::newRow("key id with escape") << "key id" << QStringLiteral("AKID\x1b[0m") << true;
    // DEL is 0x7f, above the printable ASCII range, so a check that looks only for codes below
    // 0x20 would let it through.
    QTest::newRow("key id with DEL") << "key id" << QStringLiteral("AKID\x7f") << true;
    QTest::newRow("region with CR LF") << "region" << IotRegion + injected << true;
    // The scope is split at slashes. This region would give
    // 20150830/eu-west-1/x/service/aws4_request, one part too many.
    QTest::newRow("region with a slash") << "region" << QStringLiteral("eu-west-1/x") << true;
    QTest::newRow("region with a space") << "region" << QStringLiteral("eu west-1") << true;
    // U+00A0 is not the ASCII space, but it fits in Latin-1 and would reach the header as a byte,
    // so comparing with ' ' alone is not enough.
    QTest::newRow("region with a no-break space")
        << "region" << QStringLiteral("eu-west-1").append(QChar(0xA0)) << true;
    QTest::newRow("region with DEL") << "region" << QStringLiteral("eu-west-1\x7f") << true;
    QTest::newRow("service with a slash") << "service" << QStringLiteral("iot/data") << true;
    QTest::newRow("service with NUL") << "service" << QStringLiteral("iot").append(QChar(0)) << true;
    QTest::newRow("service with LF") << "service" << QStringLiteral("iot\ndata") << true;
    QTest::newRow("token with CR LF") << "token" << QString::fromLatin1(SuiteToken) + injected << true;
    QTest::newRow("token with DEL") << "token" << QStringLiteral("token\x7f") << true;
    // What real values hold is signed as before.
    QTest::newRow("plain values") << "key id" << SuiteKeyId << false;
    // Guards against too strict a check: the token is not part of the scope, so the slash refused
    // in a region must pass here.
    QTest::newRow("token with base64 signs") << "token" << QString::fromLatin1(SuiteToken) << false;
    QTest::newRow("long region") << "region" << QStringLiteral("us-gov-west-1") << false;
}

// Runs each row through the signer, the IoT request, or both. A key id or region row goes through
// both, a service row only through the signer and a token row only through the IoT request.
void TestMvAwsSigner::refusesValuesUnsafeInHeaders()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    const QString keyId = field == QLatin1String("key id") ? value : SuiteKeyId;
    const QString region = field == QLatin1String("region") ? value : IotRegion;
    const QString service = field == QLatin1String("service") ? value : SuiteService;
    const QString token = field == QLatin1String("token") ? value : QString();
    // The pattern serves both ways: a refused row must log this warning, and an accepted row fails
    // if it appears.
    const QRegularExpression failure(QStringLiteral("^\\[FAIL\\] Request not signed"));
    if (!refused)
        QTest::failOnWarning(failure);

    // The signer itself; it never sees the token.
    if (field != QLatin1String("token")) {
        // An ignored message is used up by one match, and Qt Test fails the test if it never
        // comes. Each block therefore registers its own just before the call that should log it.
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, failure);
        QNetworkRequest request(QUrl(QStringLiteral("https://example.amazonaws.com/")));
        const bool signedOk = MvAwsSigner(region, service, keyId, SuiteSecret)
                                  .sign(request, "GET", QByteArray(), SuiteInstant);
        QCOMPARE(signedOk, !refused);
        QCOMPARE(request.hasRawHeader("Authorization"), !refused);
        // The date is checked along with Authorization because a refusal must leave neither
        // behind, not a half-signed request.
        QCOMPARE(request.hasRawHeader("X-Amz-Date"), !refused);
        if (!refused)
            QVERIFY(request.rawHeader("Authorization").startsWith("AWS4-HMAC-SHA256 Credential=" + keyId.toLatin1() + '/'));
    }

    // The IoT upgrade request, whose service is fixed.
    if (field != QLatin1String("service")) {
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, failure);
        const QAwsIoTNetworkRequest request(region, IotEndpoint, keyId, SuiteSecret, token, SuiteInstant);
        QCOMPARE(request.isSigned(), !refused);
        QCOMPARE(request.hasRawHeader("Authorization"), !refused);
        // The token header needs both a signed request and a token. In the plain values row the
        // request is signed but the token is empty, so the header must be absent.
        QCOMPARE(request.hasRawHeader("X-Amz-Security-Token"), !refused && !token.isEmpty());
        // Goes through whatever headers are present, on refused requests too, so a line break may
        // not slip in through a header that the checks above do not name.
        for (const QByteArray &name : request.rawHeaderList()) {
            const QByteArray header = request.rawHeader(name);
            QVERIFY2(!header.contains('\r') && !header.contains('\n'), header.constData());
        }
    }
}

MV_TEST_GUILESS_MAIN(TestMvAwsSigner)
#include "tst_mvawssigner.moc"
