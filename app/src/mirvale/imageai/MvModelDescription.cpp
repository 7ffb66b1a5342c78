/*
 * Reads and checks the JSON description of a model, then checks the network file against it.
 * read() stores values as it goes and stops at the first one it refuses, so the getters and
 * verifyChecksum() are to be used only after it has returned true. verifyChecksum() hashes the
 * file that read() located.
 */
#include "MvModelDescription.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The largest description read; a real one is a few hundred bytes.
constexpr qint64 MaxDescriptionBytes = 64 * 1024;
// Inclusive limit for "inputSize": 4096 passes, 4097 is refused.
constexpr int MaxModelInputSize = 4096;

// An absent key is no error and leaves `out` as it was. A value that is not an array counts as an
// empty one and fails the length check; an entry that is not a number becomes 0.
bool readChannelTriple(const QJsonObject &object, const char *key, std::array<float, 3> &out, QString *error)
{
    if (!object.contains(QLatin1String(key)))
        return true;
    const QJsonArray values = object.value(QLatin1String(key)).toArray();
    if (values.size() != 3) {
        *error = QStringLiteral("\"%1\" needs three numbers").arg(QLatin1String(key));
        return false;
    }
    for (int c = 0; c < 3; ++c)
        out[c] = float(values.at(c).toDouble());
    return true;
}

} // namespace

bool MvModelDescription::read(const QString &folder, int inputCount, QString *error)
{
    const QDir dir(folder);
    QFile file(dir.filePath(QLatin1String(fileName)));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no %1 in %2").arg(QLatin1String(fileName), folder);
        return false;
    }
    // Checked before readAll(), so an oversized file is not taken into memory.
    if (file.size() > MaxDescriptionBytes) {
        *error = QStringLiteral("%1 is too large").arg(file.fileName());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1: %2").arg(file.fileName(), parseError.errorString());
        return false;
    }
    const QJsonObject object = doc.object();
    // The network must be a plain file name inside the model folder.
    const QString model = object.value(QLatin1String("model")).toString();
    if (model.isEmpty() || model.contains(QLatin1Char('/')) || model.contains(QLatin1Char('\\'))
        || model == QLatin1String("..") || model == QLatin1String(".")) {
        *error = QStringLiteral("%1 names no model file in its folder").arg(file.fileName());
        return false;
    }
    m_modelFile = dir.filePath(model);
    // Lower case because verifyChecksum() compares with toHex(), which writes lower-case digits.
    // Only the length is checked here; a wrong digit shows up in that comparison.
    m_sha256 = object.value(QLatin1String("sha256")).toString().toLower();
    if (m_sha256.size() != 64) {
        *error = QStringLiteral("%1 has no SHA-256 checksum").arg(file.fileName());
        return false;
    }
    // read() can run again on the same object, so names from an earlier attempt must go first.
    m_inputs.clear();
    for (const QJsonValue &name : object.value(QLatin1String("inputs")).toArray())
        m_inputs.append(name.toString());
    m_output = object.value(QLatin1String("output")).toString();
    // An entry that is not a string was stored as an empty one and is caught here. Names beyond
    // inputCount are accepted.
    if (m_inputs.size() < inputCount || m_inputs.contains(QString()) || m_output.isEmpty()) {
        *error = QStringLiteral("%1 needs %2 input names and an output name").arg(file.fileName()).arg(inputCount);
        return false;
    }
    // A missing value, one that is not a number and one that is not whole all give 320.
    m_inputSize = object.value(QLatin1String("inputSize")).toInt(320);
    if (m_inputSize <= 0 || m_inputSize > MaxModelInputSize) {
        *error = QStringLiteral("%1: input size out of range").arg(file.fileName());
        return false;
    }
    if (!readChannelTriple(object, "mean", m_norm.mean, error) || !readChannelTriple(object, "std", m_norm.std, error))
        return false;
    for (float s : m_norm.std) {
        // imageToFloats() divides by these. The test is on the float, so 1e-60 in the file, which
        // becomes 0 as a float, is refused too.
        if (s == 0.f) {
            *error = QStringLiteral("%1: a \"std\" of 0").arg(file.fileName());
            return false;
        }
    }
    return true;
}

bool MvModelDescription::verifyChecksum(QString *error) const
{
    QFile file(m_modelFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(m_modelFile);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the device in pieces up to its end, so the network need not fit in memory at once.
    if (!hash.addData(&file)) {
        *error = QStringLiteral("cannot read %1").arg(m_modelFile);
        return false;
    }
    if (QString::fromLatin1(hash.result().toHex()) != m_sha256) {
        *error = QStringLiteral("%1 does not match its checksum").arg(m_modelFile);
        return false;
    }
    return true;
}
