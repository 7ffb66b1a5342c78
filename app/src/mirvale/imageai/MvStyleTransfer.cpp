/*
 * Runs a two-input network on a content and a style picture and saves the repainted content as a
 * PNG. predictModel() settles the content's size first, because the tensor shape, the expected
 * output count and the final scaling all derive from the same width, height and rounded width. A
 * step that fails returns before the next one starts, so succeed() follows only a completed save.
 */
#include "MvStyleTransfer.h"

#include "MvImageHelpers.h"
#include "MvImageTensors.h"
#include "XPlatform.h"
#include "XS.h"

#include <QDebug>

namespace {

MvImageAiTool::Names styleTransferNames()
{
    return {QStringLiteral("Style Transfer"), QStringLiteral("style transfer"),
            QStringLiteral("StyleTransfer/"), 2};
}

} // namespace

MvStyleTransfer::MvStyleTransfer(QObject *parent)
    : MvStyleTransfer(XPlatform::applicationResPath(QStringLiteral("styletransfer")), parent)
{
}

MvStyleTransfer::MvStyleTransfer(const QString &modelFolder, QObject *parent)
    : MvImageAiTool(modelFolder, styleTransferNames(), parent)
{
}

void MvStyleTransfer::predictModel(const QUrl &contentPath, const QUrl &tmpDirPath, const QString &stylePath)
{
    if (!ensureModel())
        return;
    QString readError;
    QImage content = MvImageHelpers::readImage(contentPath.toLocalFile(), {}, &readError);
    if (content.isNull()) {
        fail(QStringLiteral("Failed to load content image. %1").arg(readError), tr("The image could not be read."));
        return;
    }
    // Capping comes before the width is rounded: 4096 is itself a multiple of 4, so rounding a
    // capped width up, say from 4093 to 4096, cannot pass the limit.
    const QSize capped = MvImageTensors::cappedSize(content.size(), MaxContentSide);
    if (capped != content.size()) {
        qInfo().noquote() << QStringLiteral("style transfer: content %1x%2 shrunk to %3x%4")
                                 .arg(content.width()).arg(content.height()).arg(capped.width()).arg(capped.height());
        content = content.scaled(capped, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The network wants a width that is a multiple of 4; the height stays, so the scaled
    // picture has at least as many rows as the tensor takes.
    const int width = content.width();
    const int height = content.height();
    const int roundedWidth = MvImageTensors::roundedWidth(width);
    // Scaling by width keeps the proportions, so 1001 x 500 becomes 1004 wide and slightly more
    // than 500 high; passing height to imageToFloats() then limits the values to 500 rows.
    const QImage scaled = content.scaledToWidth(roundedWidth, Qt::FastTransformation);
    const MvImageTensors::Normalisation &norm = m_model.normalisation();
    std::vector<float> contentValues = MvImageTensors::imageToFloats(scaled, height, norm);
    // The shape given to setInput() is built from these numbers and not from the vector, so a
    // vector of another length would not match the tensor it is meant to fill.
    if (contentValues.size() != size_t(roundedWidth) * size_t(height) * 3) {
        fail(QStringLiteral("Style transfer: content %1x%2 cannot be scaled to width %3")
                 .arg(width).arg(height).arg(roundedWidth),
             tr("The image could not be read."));
        return;
    }

    const QImage style = MvImageHelpers::readImage(XS::resolveLocalFile(QUrl(stylePath)), {}, &readError);
    if (style.isNull()) {
        fail(QStringLiteral("Failed to load style image. %1").arg(readError), tr("The style picture could not be read."));
        return;
    }
    std::vector<float> styleValues = MvImageTensors::imageToFloats(
        style.scaled(StyleSide, StyleSide, Qt::IgnoreAspectRatio, Qt::FastTransformation), norm);

    // Inputs are matched by position: the model has to list the content first and the style
    // second. Both shapes are channels-last, with height before width, so the floats go in without
    // being reordered into planes.
    m_session.setInput(m_model.inputs().at(0), contentValues.data(), {1, height, roundedWidth, 3});
    m_session.setInput(m_model.inputs().at(1), styleValues.data(), {1, StyleSide, StyleSide, 3});
    QString runError;
    if (!m_session.run(m_model.output(), &runError)) {
        fail(QStringLiteral("Style transfer result is empty: %1").arg(runError), tr("The style could not be applied."));
        return;
    }
    const MvInferenceSession::Output output = m_session.output();
    // The output has to match the content tensor value for value, since it is turned into an image
    // of that size: 1004 x 500 needs 1,506,000 values.
    const qsizetype expected = qsizetype(roundedWidth) * height * 3;
    if (output.count != expected) {
        fail(QStringLiteral("Style transfer result has %1 values, expected %2").arg(output.count).arg(expected),
             tr("The style could not be applied."));
        return;
    }
    qInfo() << "style transfer done";

    const QString file = resultFile(tmpDirPath);
    if (file.isEmpty())
        return;
    const QImage result = MvImageTensors::floatsToImage(output.data, output.count, roundedWidth, height)
                              .scaledToWidth(width, Qt::FastTransformation);
    if (!result.save(file, "PNG")) {
        fail(QStringLiteral("Style transfer: cannot write %1").arg(file), tr("The result could not be saved."));
        return;
    }
    succeed(file);
}
