/*
 * Keeps one network ready for a derived image tool and reports how its requests end. ensureModel()
 * has to succeed before the network is used, resultFile() supplies the path to save to, and
 * succeed() or fail() closes the request. When ensureModel() returns false or resultFile() returns
 * an empty path, finished() has already been emitted, so the caller must stop without ending the
 * request again.
 */
#include "MvImageAiTool.h"

#include "XS.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

MvImageAiTool::MvImageAiTool(const QString &modelFolder, Names names, QObject *parent)
    : QObject(parent)
    , m_modelFolder(modelFolder)
    , m_names(std::move(names))
{
}

bool MvImageAiTool::isAvailable() const
{
    return QFileInfo(QDir(m_modelFolder).filePath(QLatin1String(MvModelDescription::fileName))).isFile();
}

bool MvImageAiTool::ensureModel()
{
    if (m_session.isLoaded())
        return true;
    // Looked at on every request: a model installed later is found without a restart.
    if (!isAvailable()) {
        qInfo().noquote() << QStringLiteral("[SKIP] Can't find %1 model: no model installed in %2")
                                 .arg(m_names.lower, m_modelFolder);
        m_imageUrl.clear();
        m_errorString = tr("No model for this tool is installed on this computer.");
        emit imageUrlChanged();
        emit finished();
        return false;
    }
    return loadModel();
}

bool MvImageAiTool::loadModel()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    // The order matters: read() supplies the path and checksum that verifyChecksum() needs, and
    // the file goes to the network loader only after its hash has matched.
    if (!m_model.read(m_modelFolder, m_names.inputCount, &error) || !m_model.verifyChecksum(&error)
        || !m_session.load(m_model.modelFile(), &error)) {
        fail(QStringLiteral("Load %1 Model fail: %2").arg(m_names.title, error),
             tr("The model of this tool could not be loaded."));
        return false;
    }
    // read() has made sure of at least inputCount names; further ones are ignored. When several
    // names are unknown, the last one is reported.
    const QStringList inputs = m_model.inputs().mid(0, m_names.inputCount);
    for (const QString &input : inputs) {
        if (!m_session.hasInput(input))
            error = QStringLiteral("no input \"%1\"").arg(input);
    }
    if (error.isEmpty() && !m_session.hasOutput(m_model.output()))
        error = QStringLiteral("no output \"%1\"").arg(m_model.output());
    if (!error.isEmpty()) {
        // A half-fitting network stays unloaded, so the next request tries again.
        m_session.unload();
        fail(QStringLiteral("Load %1 Graph fail: %2").arg(m_names.title, error),
             tr("The model of this tool could not be loaded."));
        return false;
    }
    qInfo().noquote() << "load model done!! take" << double(timer.elapsed()) / 1000.0 << "s\n"
                      << "model path:" << m_modelFolder;
    return true;
}

QString MvImageAiTool::resultFile(const QUrl &tmpDir)
{
    QString base = tmpDir.isLocalFile() ? tmpDir.toLocalFile() : XS::resolveLocalFile(tmpDir);
    // A path starting with ":" lies in Qt's resources, which cannot be written to.
    if (base.isEmpty() || base.startsWith(QLatin1Char(':'))) {
        fail(QStringLiteral("%1: no temp folder in %2").arg(m_names.title, tmpDir.toString()),
             tr("The result could not be saved."));
        return {};
    }
    // The folder's name is joined as a path, whether or not the temp folder's url ends with "/".
    const QDir folder(QDir(base).filePath(m_names.resultFolder));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        fail(QStringLiteral("%1: cannot make %2").arg(m_names.title, folder.path()),
             tr("The result could not be saved."));
        return {};
    }
    // No file is created here, only its path.
    return folder.filePath(XS::makeUniqueName() + QStringLiteral(".png"));
}

void MvImageAiTool::fail(const QString &log, const QString &userText)
{
    qWarning().noquote() << "[FAIL]" << log;
    // Both members are set before the signals go out, so a connected slot reads the new state.
    // errorString has no signal of its own and relies on imageUrlChanged().
    m_imageUrl.clear();
    m_errorString = userText;
    emit imageUrlChanged();
    emit finished();
}

void MvImageAiTool::succeed(const QString &file)
{
    m_imageUrl = QUrl::fromLocalFile(file);
    m_errorString.clear();
    emit imageUrlChanged();
    emit finished();
}
