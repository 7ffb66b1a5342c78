#pragma once

#include <QString>

#include <memory>  // for unique_ptr
#include <vector>  // for shapes and outputs

// One loaded neural network and its last run: inputs and outputs by name, float tensors only.
// The network is an ONNX file run by OpenCV's dnn module on the calling thread. Input buffers
// are the caller's own and are not copied here: they must live until run() returns.
class MvInferenceSession
{
public:
    // A tensor read from the last run: its shape and its values, owned by the session until the
    // next run or load.
    struct Output
    {
        std::vector<int> shape;
        const float *data = nullptr;
        qsizetype count = 0;
    };

    MvInferenceSession();
    ~MvInferenceSession();
    MvInferenceSession(const MvInferenceSession &) = delete;
    MvInferenceSession &operator=(const MvInferenceSession &) = delete;

    // Loads the network in `path`; false, with the reason in *error, when it cannot be read.
    bool load(const QString &path, QString *error);
    // Forgets the network (a later load starts afresh).
    void unload();
    bool isLoaded() const;
    bool hasInput(const QString &name) const;
    bool hasOutput(const QString &name) const;

    // Hands `data` (shape's product of floats) to the input `name` for the next run.
    void setInput(const QString &name, float *data, const std::vector<int> &shape);
    // Runs the network up to `output`; false, with the runtime's reason in *error, on failure.
    bool run(const QString &output, QString *error);
    // The output of the last successful run (empty before one).
    Output output() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
