#pragma once

#include <QImage>
#include <QString>

// A picture compared with a reviewed reference file: the share of pixels whose colour differs by
// more than `channelTolerance` in a channel (1 when the sizes differ or the reference is
// missing). Above `maxShare` the actual picture and a difference picture (differing pixels red)
// are kept in `outputDir` as <name>.actual.png and <name>.diff.png, and a "[FAIL]" warning says
// where. With MIRVALE_UPDATE_REFERENCE=1 in the environment the reference is written instead and
// 0 returned (1 when it could not be written).
class ReferencePicture
{
public:
    ReferencePicture(const QString &referenceDir, const QString &outputDir);

    double differingShare(const QImage &actual, const QString &name, int channelTolerance,
                          double maxShare) const;

private:
    QString m_referenceDir;
    QString m_outputDir;
};
