/*
 * Compares a picture pixel by pixel with a stored PNG and returns the share that differs, from 0
 * to 1. With the update variable set to 1 it overwrites the reference instead and compares
 * nothing. A share above maxShare also leaves the actual picture and a diff in the output
 * directory, but the verdict stays with the caller, who gets the share either way.
 */
#include "ReferencePicture.h"

#include <QColor>
#include <QDir>
#include <QtDebug>

#include <cstdlib>

ReferencePicture::ReferencePicture(const QString &referenceDir, const QString &outputDir)
    : m_referenceDir(referenceDir), m_outputDir(outputDir)
{
}

// The tolerance is inclusive and applies to each channel alone; alpha is ignored. With tolerance
// 2, reds of 100 and 102 match, while 100 and 103 differ.
static bool channelsDiffer(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
        || std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

double ReferencePicture::differingShare(const QImage &picture, const QString &name,
                                        int channelTolerance, double maxShare) const
{
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    const QString reference = QDir(m_referenceDir).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("MIRVALE_UPDATE_REFERENCE") == 1) {
        // A reference that could not be written must not pass as written.
        if (!QDir().mkpath(m_referenceDir) || !actual.save(reference)) {
            qWarning().noquote() << "[FAIL] could not write the reference picture" << reference;
            return 1;
        }
        return 0;
    }
    // Both pictures are brought to 32-bit pixels, which lets the loop read their scan lines as
    // QRgb.
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    // Stays 1 when the reference is missing, the sizes differ or the picture is null, so these
    // count as wholly different. The diff is then left without red marks.
    double share = 1;
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    if (!expected.isNull() && expected.size() == actual.size() && !actual.isNull()) {
        qint64 differing = 0;
        for (int y = 0; y < actual.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
            const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            auto *d = reinterpret_cast<QRgb *>(diff.scanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                if (channelsDiffer(a[x], e[x], channelTolerance)) {
                    ++differing;
                    d[x] = qRgb(255, 0, 0);
                }
            }
        }
        // For example, 50 differing pixels in a 100 by 50 picture give 0.01.
        share = double(differing) / (double(actual.width()) * actual.height());
    }
    if (share > maxShare) {
        QDir().mkpath(m_outputDir);
        const QString output = QDir(m_outputDir).filePath(name);
        actual.save(output + QStringLiteral(".actual.png"));
        diff.save(output + QStringLiteral(".diff.png"));
        qWarning().noquote() << "[FAIL] picture differs from" << reference << "in" << share
                             << "of its pixels - wrote" << output + QStringLiteral(".actual.png")
                             << "and .diff.png";
    }
    return share;
}
