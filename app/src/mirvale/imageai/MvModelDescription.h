#pragma once

#include "MvImageTensors.h"

#include <QString>
#include <QStringList>

// What the program knows of one image model, read from the file "model.json" in the model's
// folder: the network file (an ONNX file in the same folder), its SHA-256 checksum, the names of
// its inputs and of the output read, the side of its square image input where it has one, and
// how it wants its channel values scaled. A model that came from elsewhere (a converted network
// with other names or another input size) is fitted through this file alone.
//
//   { "model": "u2netp.onnx", "sha256": "…", "inputs": ["input.1"], "output": "mask",
//     "inputSize": 320, "mean": [0, 0, 0], "std": [1, 1, 1] }
class MvModelDescription
{
public:
    static constexpr auto fileName = "model.json";

    // Reads folder/model.json; false, with the reason in *error, when it is missing, malformed,
    // names a file outside the folder, or has fewer than `inputCount` inputs.
    bool read(const QString &folder, int inputCount, QString *error);
    // Whether the network file's SHA-256 is the described one.
    bool verifyChecksum(QString *error) const;

    QString modelFile() const { return m_modelFile; }
    QStringList inputs() const { return m_inputs; }
    QString output() const { return m_output; }
    int inputSize() const { return m_inputSize; }
    const MvImageTensors::Normalisation &normalisation() const { return m_norm; }

private:
    QString m_modelFile;
    QString m_sha256;
    QStringList m_inputs;
    QString m_output;
    int m_inputSize = 320;
    MvImageTensors::Normalisation m_norm;
};
