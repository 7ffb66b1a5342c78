/*
 * Forwards QML calls to the recording coordinator and the loopback server, and measures how far a
 * grabbed picture is from a stored one. The constructor starts the server, so addresses and
 * request counts can be asked for as soon as the probe exists. The picture comparison uses neither
 * of them: it depends on its arguments, one environment variable and the files on disk.
 */
#include "BarsProbe.h"

#include <QDebug>
#include <QImage>
#include <QtGlobal>

#include <cstdlib>

namespace {

bool channelsDiffer(QRgb a, QRgb b, int tolerance)
{
    // The limit itself still passes: at tolerance 48, channel values 100 and 148 match, while 100
    // and 149 differ.
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
           || std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

} // namespace

BarsProbe::BarsProbe(QObject *parent)
    : QObject(parent)
{
    // The body is not image data, so a fetch is counted although no picture can be decoded from
    // it.
    m_server.setDefaultResponse(QStringLiteral("/image.png"),
                                LoopbackHttpServer::Response::text("not a picture", 200, "image/png"));
    if (!m_server.listen())
        qWarning("[FAIL] the loopback server does not listen");
}

QStringList BarsProbe::hooks() const
{
    return m_coordinator.hooks();
}

void BarsProbe::clearHooks()
{
    m_coordinator.clear();
}

void BarsProbe::setAnswer(const QString &answer)
{
    // Any text other than "refuse" grants.
    m_coordinator.setAnswer(answer == QLatin1String("refuse") ? RecordingCoordinator::Answer::Refuse
                                                              : RecordingCoordinator::Answer::Grant);
}

QUrl BarsProbe::serverUrl(const QString &path) const
{
    return m_server.url(path);
}

int BarsProbe::requestCount() const
{
    return int(m_server.requests().size());
}

double BarsProbe::compareWithReference(const QVariant &image, const QString &name, double tolerance) const
{
    const QImage actual = image.value<QImage>().convertToFormat(QImage::Format_RGB32);
    const QString reference = QStringLiteral(BARS_REFERENCE_DIR "/") + name + QStringLiteral(".png");
    const QString output = QStringLiteral(BARS_OUTPUT_DIR "/") + name;
    if (qEnvironmentVariableIntValue("MIRVALE_UPDATE_REFERENCE") == 1) {
        actual.save(reference);
        return 0;
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    // Starting at 1 makes a missing reference or a different size count as wholly different; the
    // null check also keeps the division below from 0 / 0.
    double share = 1;
    if (!actual.isNull() && expected.size() == actual.size()) {
        qint64 differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                if (channelsDiffer(actual.pixel(x, y), expected.pixel(x, y), 48)) {
                    ++differing;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                }
            }
        }
        // For example, 25 differing pixels in a 100 × 50 picture give 25 / 5000 = 0.005.
        share = double(differing) / (double(actual.width()) * actual.height());
    }
    if (share > tolerance) {
        actual.save(output + QStringLiteral(".actual.png"));
        diff.save(output + QStringLiteral(".diff.png"));
        qWarning().noquote() << "[FAIL] picture differs from" << reference << "by" << share << "- wrote"
                             << output + QStringLiteral(".actual.png") << "and .diff.png";
    }
    return share;
}
