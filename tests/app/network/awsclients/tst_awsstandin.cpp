// The AWS stand-in's own signature check against the published Signature Version 4 vectors, and
// its refusal of a request whose body changed after signing.
#include "AwsStandIn.h"
#include "AwsStandInSigV4.h"
#include "MvAwsSigner.h"
#include "MvTestFamily.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString ExampleSecret = QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY");

}  // namespace

class TestAwsStandIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signingKeyMatchesTheDocumentedExample()
    {
        // The date here is the bare eight-digit day of the credential scope, not a full timestamp.
        // The derived key is raw bytes, hence the hex conversion before comparing.
        QCOMPARE(AwsStandInSigV4::signingKey(ExampleSecret, QStringLiteral("20120215"),
                                             QStringLiteral("us-east-1"), QStringLiteral("iam"))
                     .toHex(),
                 QByteArray("f4780e2d9f65fa895f9c67b32ce1baf0b0d8a43505a000a1a9e090d414db404d"));
    }

    void referenceRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("amzDate");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("service");
        // May be left empty, in which case the row checks only the final signature.
        QTest::addColumn<QByteArray>("canonicalHash");
        QTest::addColumn<QByteArray>("signature");

        QTest::newRow("get-vanilla")
            << QByteArray("GET") << QByteArray("/") << QByteArray("example.amazonaws.com")
            << QByteArray("20150830T123600Z") << QStringLiteral("us-east-1")
            << QStringLiteral("service")
            << QByteArray("bb579772317eb040ac9ed261061d46c1f17a8133879d6129b6e1c25292927e63")
            << QByteArray("5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
        // The signed WebSocket upgrade: explicit port 443 in the canonical host.
        QTest::newRow("iot upgrade")
            << QByteArray("GET") << QByteArray("/mqtt")
            << QByteArray("abc123-ats.iot.eu-west-1.amazonaws.com:443")
            << QByteArray("20240102T030405Z") << QStringLiteral("eu-west-1")
            << QStringLiteral("iotdata") << QByteArray()
            << QByteArray("165b11f10b1e2c0255b8e220d11a4d405479994ba29cf54b4055b406d28e02bd");
    }

    void referenceRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, amzDate);
        QFETCH(QString, region);
        QFETCH(QString, service);
        QFETCH(QByteArray, canonicalHash);
        QFETCH(QByteArray, signature);

        // Header names in the case a client may send them.
        const QList<AwsStandInSigV4::Header> headers{{"Host", host}, {"X-Amz-Date", amzDate}};
        // The signed names are lower case while the headers above are not, so the match between
        // them has to ignore case. The last argument is the body, empty for both rows.
        const QByteArray canonical = AwsStandInSigV4::canonicalRequest(
            method, target, headers, {"host", "x-amz-date"}, QByteArray());
        // Checked ahead of the signature so that a canonicalisation error shows up here,
        // separately from one in key derivation or signing.
        if (!canonicalHash.isEmpty())
            QCOMPARE(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex(),
                     canonicalHash);
        QCOMPARE(AwsStandInSigV4::signature(ExampleSecret, amzDate, region, service, canonical),
                 signature);
    }

    void authorizationHeaderIsParsed()
    {
        const AwsStandInSigV4::Authorization parsed = AwsStandInSigV4::parseAuthorization(
            "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
            "SignedHeaders=host;x-amz-date, "
            "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
        QVERIFY(parsed.valid);
        QCOMPARE(parsed.accessKeyId, QStringLiteral("AKIDEXAMPLE"));
        QCOMPARE(parsed.region, QStringLiteral("us-east-1"));
        QCOMPARE(parsed.service, QStringLiteral("service"));
        QCOMPARE(parsed.signedHeaders, (QList<QByteArray>{"host", "x-amz-date"}));
        // The scheme is right, but the scope has three parts instead of five, and SignedHeaders
        // and Signature are absent.
        QVERIFY(!AwsStandInSigV4::parseAuthorization("AWS4-HMAC-SHA256 Credential=a/b/c").valid);
        QVERIFY(!AwsStandInSigV4::parseAuthorization("Basic dXNlcjpwYXNz").valid);
    }

    // A request signed for one body and sent with another is refused; the same request sent as
    // signed is served. Signed here with the program's signer and checked by the stand-in's.
    void bodyChangedAfterSigningIsRefused()
    {
        AwsStandIn standIn;
        QVERIFY(standIn.listen());
        const QString queue = QStringLiteral("https://sqs.eu-west-1.amazonaws.com/1/q");
        standIn.createQueue(queue);
        const AwsStandIn::IssuedCredentials credentials = standIn.issueCredentials();
        const QByteArray signedBody =
            "{\"QueueUrl\":\"" + queue.toUtf8() + "\",\"MaxNumberOfMessages\":1}";

        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        // Signs signedBody whatever it is given to send, so the argument alone decides whether
        // signature and body agree. Returns the HTTP status, leaving the comparisons to the test
        // function.
        auto post = [&](const QByteArray &sentBody) {
            QNetworkRequest request(standIn.url());
            request.setRawHeader("Content-Type", "application/x-amz-json-1.0");
            request.setRawHeader("X-Amz-Target", "AmazonSQS.ReceiveMessage");
            request.setRawHeader("X-Amz-Security-Token", credentials.sessionToken.toUtf8());
            // Signing comes after the headers are set, because the three named here are covered by
            // the signature.
            MvAwsSigner(standIn.region(), QStringLiteral("sqs"), credentials.accessKeyId,
                        credentials.secretKey)
                .sign(request, "POST", signedBody, QDateTime::currentMSecsSinceEpoch(),
                      {"Content-Type", "X-Amz-Target", "X-Amz-Security-Token"});
            QNetworkReply *reply = manager.post(request, sentBody);
            // The spy is attached before the event loop runs again, so the signal cannot be
            // missed. If five seconds pass without a response, the status attribute is unset and
            // converts to 0, which fails either comparison below.
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(5000);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            return status;
        };
        // The control case: without it, the 403 below could come from a signature that was never
        // acceptable.
        QCOMPARE(post(signedBody), 200);
        // Turns the closing 1} into 9}, so the body keeps its length and stays valid JSON. The
        // edit is made on a copy, since replace works in place.
        QCOMPARE(post(QByteArray(signedBody).replace("1}", "9}")), 403);
        // A 403 alone could have another cause; the newest log entry ties it to the signature.
        QCOMPARE(standIn.requestLog().last().errorCode, QStringLiteral("SignatureDoesNotMatch"));
    }
};

MV_TEST_GUILESS_MAIN(TestAwsStandIn)
#include "tst_awsstandin.moc"
