/*
 * Decodes a picture, feeds a square copy of it to a neural network and uses the returned mask as
 * transparency on the untouched original. predictModel() works in a fixed order: model, picture,
 * inference, mask check, output path, save. A step that fails returns at once, so succeed() is
 * reached only after the PNG has been written.
 */
#include "MvRemoveBackground.h"

#include "MvImageHelpers.h"
#include "MvImageTensors.h"
#include "XPlatform.h"

#include <QDebug>

namespace {

MvImageAiTool::Names removeBackgroundNames()
{
    return {QStringLiteral("Remove Background"), QStringLiteral("remove background"),
            QStringLiteral("RemoveBackground/"), 1};
}

} // namespace

MvRemoveBackground::MvRemoveBackground(QObject *parent)
    : MvRemoveBackground(XPlatform::applicationResPath(QStringLiteral("tf_u2netp")), parent)
{
}

MvRemoveBackground::MvRemoveBackground(const QString &modelFolder, QObject *parent)
    : MvImageAiTool(modelFolder, removeBackgroundNames(), parent)
{
}

void MvRemoveBackground::predictModel(const QUrl &sourceImagePath, const QUrl &tmpDirPath)
{
    if (!ensureModel())
        return;
    QString readError;
    const QImage source = MvImageHelpers::readImage(sourceImagePath.toLocalFile(), {}, &readError);
    if (source.isNull()) {
        fail(QStringLiteral("Failed to load image. %1").arg(readError), tr("The image could not be read."));
        return;
    }

    // The whole picture is squashed into the square rather than cropped, so a 1000 x 500 source
    // loses its proportions here; stretching the mask back to the source's size further down
    // undoes that.
    const int side = m_model.inputSize();
    const QImage input = source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<float> planar = MvImageTensors::toChannelsFirst(
        MvImageTensors::imageToFloats(input, m_model.normalisation()), side, side);
    // The call passes a bare pointer without a length, so planar must hold exactly 3 * side * side
    // floats, one full plane per channel: 48 for a side of 4.
    m_session.setInput(m_model.inputs().first(), planar.data(), {1, 3, side, side});
    QString runError;
    if (!m_session.run(m_model.output(), &runError)) {
        fail(QStringLiteral("Remove Background result is empty: %1").arg(runError),
             tr("The background could not be removed."));
        return;
    }
    // Exactly one value per pixel of the square: anything else is another network's output.
    const MvInferenceSession::Output output = m_session.output();
    const QImage mask = MvImageTensors::maskImage(output.data, output.count, side);
    if (mask.isNull()) {
        fail(QStringLiteral("Remove Background result has %1 values, expected %2")
                 .arg(output.count).arg(qsizetype(side) * side),
             tr("The background could not be removed."));
        return;
    }
    qInfo() << "remove background done";

    const QString file = resultFile(tmpDirPath);
    if (file.isEmpty())
        return;
    // The mask goes onto source, not onto input, so the colours keep their full resolution.
    const QImage result = MvImageTensors::applyMask(
        source, mask.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    if (!result.save(file, "PNG")) {
        fail(QStringLiteral("Remove Background: cannot write %1").arg(file), tr("The result could not be saved."));
        return;
    }
    succeed(file);
}
