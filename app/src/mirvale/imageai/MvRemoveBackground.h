#pragma once

#include "MvImageAiTool.h"

// Cuts the subject of a picture out of its background with a salient-object network (the model
// folder "tf_u2netp" among the application's resources): the network's square mask becomes the
// alpha of the result, a PNG at the source's size whose background is fully transparent.
class MvRemoveBackground : public MvImageAiTool
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLRemovebackground)

public:
    explicit MvRemoveBackground(QObject *parent = nullptr);
    // A tool over another model folder (the tests' own models).
    MvRemoveBackground(const QString &modelFolder, QObject *parent);

    // Runs to completion before returning, then emits finished(). tmpDirPath is the temp folder;
    // the result goes to its "RemoveBackground" folder.
    Q_INVOKABLE void predictModel(const QUrl &sourceImagePath, const QUrl &tmpDirPath);
};
