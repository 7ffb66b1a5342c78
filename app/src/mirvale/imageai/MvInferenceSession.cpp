#include "MvInferenceSession.h"

#include <QFile>

#include <opencv2/core/utils/logger.hpp>  // for quieting the runtime's own log
#include <opencv2/dnn.hpp>

struct MvInferenceSession::Impl
{
    cv::dnn::Net net;
    bool loaded = false;
    cv::Mat output;
};

MvInferenceSession::MvInferenceSession()
    : d(std::make_unique<Impl>())
{
}

MvInferenceSession::~MvInferenceSession() = default;

bool MvInferenceSession::load(const QString &path, QString *error)
{
    d->loaded = false;
    d->output.release();
    // The runtime prints its errors itself; ours go through Qt's logger with the reason.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    try {
        d->net = cv::dnn::readNetFromONNX(QFile::encodeName(path).toStdString());
    } catch (const cv::Exception &e) {
        *error = QString::fromStdString(e.msg);
        return false;
    }
    if (d->net.empty()) {
        *error = QStringLiteral("the network in %1 is empty").arg(path);
        return false;
    }
    d->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    d->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    d->loaded = true;
    return true;
}

void MvInferenceSession::unload()
{
    d->net = cv::dnn::Net();
    d->output.release();
    d->loaded = false;
}

bool MvInferenceSession::isLoaded() const
{
    return d->loaded;
}

bool MvInferenceSession::hasInput(const QString &name) const
{
    if (!d->loaded)
        return false;
    // The runtime has no list of input names: setting an empty blob succeeds for known names.
    try {
        d->net.setInput(cv::Mat(), name.toStdString());
    } catch (const cv::Exception &) {
        return false;
    }
    return true;
}

bool MvInferenceSession::hasOutput(const QString &name) const
{
    return d->loaded && d->net.getLayerId(name.toStdString()) >= 0;
}

void MvInferenceSession::setInput(const QString &name, float *data, const std::vector<int> &shape)
{
    // A header over the caller's buffer: nothing is copied here.
    const cv::Mat blob(int(shape.size()), shape.data(), CV_32F, data);
    try {
        d->net.setInput(blob, name.toStdString());
    } catch (const cv::Exception &) {
        // An unknown name fails the run that follows, which reports it.
    }
}

bool MvInferenceSession::run(const QString &output, QString *error)
{
    d->output.release();
    if (!d->loaded) {
        *error = QStringLiteral("no network loaded");
        return false;
    }
    try {
        d->output = d->net.forward(output.toStdString());
    } catch (const cv::Exception &e) {
        *error = QString::fromStdString(e.msg);
        return false;
    }
    if (d->output.type() != CV_32F || !d->output.isContinuous()) {
        *error = QStringLiteral("the output is not a dense float tensor");
        d->output.release();
        return false;
    }
    return true;
}

MvInferenceSession::Output MvInferenceSession::output() const
{
    Output out;
    if (d->output.empty())
        return out;
    for (int i = 0; i < d->output.dims; ++i)
        out.shape.push_back(d->output.size[i]);
    out.data = d->output.ptr<float>();
    out.count = qsizetype(d->output.total());
    return out;
}
