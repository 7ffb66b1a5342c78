#pragma once

#include "MvImageAiTool.h"

// Repaints a picture in the style of another with an arbitrary-style network (the model folder
// "styletransfer" among the application's resources), taking the content picture at its own
// size (width rounded up to a multiple of 4) and the style picture at 256 x 256.
//
// Inference runs on the calling (GUI) thread, so content pictures larger than MaxContentSide on
// their long side are shrunk to it first; the result has the shrunk size.
class MvStyleTransfer : public MvImageAiTool
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLStyletransfer)

public:
    static constexpr int MaxContentSide = 4096;
    static constexpr int StyleSide = 256;

    explicit MvStyleTransfer(QObject *parent = nullptr);
    // A tool over another model folder (the tests' own models).
    MvStyleTransfer(const QString &modelFolder, QObject *parent);

    // Runs to completion before returning, then emits finished(). stylePath is a local or
    // resource url of the style picture; the result goes to the temp folder's "StyleTransfer".
    Q_INVOKABLE void predictModel(const QUrl &contentPath, const QUrl &tmpDirPath, const QString &stylePath);
};
