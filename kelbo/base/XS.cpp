/*
 * Converts between Qt values, JSON and text, reads and writes files, computes digests and runs
 * cleanups when the application ends. Doubles that stand outside a JSON object or array are
 * spelled by appendNumber(), whichever overload they enter by. The typed readers check the JSON
 * type first and hand back the caller's default when nothing fits. The state kept between calls is
 * the name counter, which is atomic, and the singleton list, which a mutex guards.
 */
#include "XS.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

QString XS::makeUniqueName(bool unique)
{
    if (unique)
        return makeUuid();
    // Two calls in the same millisecond get the same time text, so the atomic counter, shared by
    // all threads, keeps their names apart.
    static QAtomicInteger<quint64> sequence;
    return QStringLiteral("%1_%2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
        .arg(++sequence);
}

QString XS::makeUuid()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString XS::resolveLocalFile(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return {};
    if (url.isLocalFile())
        return url.toLocalFile();
    const QString scheme = url.scheme();
    // "qrc:/icons/a.png" has the path "/icons/a.png" and becomes ":/icons/a.png", the form QFile
    // opens.
    if (scheme == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (scheme.isEmpty() && QDir::isAbsolutePath(url.path()))
        return url.path();
    return {};
}

QUrl XS::baseUrl(const QUrl &url, bool withSlash)
{
    // The path is taken encoded and put back in StrictMode, so an escaped "%2F" inside a name does
    // not turn into a separator.
    QString path = url.path(QUrl::FullyEncoded);
    // "/a//" shrinks to "/a" and the size test stops at the root "/"; an empty path stays empty
    // here and becomes "/" with withSlash.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (withSlash && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Starting from a copy keeps the scheme, host, query and fragment.
    QUrl result(url);
    result.setPath(path, QUrl::StrictMode);
    return result;
}

QUrl XS::relativeUrl(const QUrl &url, const QUrl &base)
{
    if (!url.isLocalFile() || !base.isLocalFile())
        return url;
    const QString basePath = base.toLocalFile();
    // With base "/docs/page.xml" the folder is "/docs", so "/docs/images/a.png" becomes
    // "images/a.png".
    const QString folder = basePath.endsWith(QLatin1Char('/')) ? basePath
                                                               : QFileInfo(basePath).path();
    QUrl relative;
    relative.setPath(QDir(folder).relativeFilePath(url.toLocalFile()));
    return relative;
}

QColor XS::blendColor(const QColor &color, qreal factor)
{
    // Written as a negation because comparisons with NaN are false: a test for factor <= 0.0 would
    // let NaN through.
    if (!(factor > 0.0))
        factor = 0.0;  // also NaN
    QColor blended(color);
    blended.setAlphaF(float(color.alphaF() * std::min(factor, 1.0)));
    return blended;
}

bool XS::makePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // mkpath() also succeeds when the folder already exists, so callers need no check of their
    // own.
    if (!QDir().mkpath(path)) {
        qWarning().noquote() << "[FAIL] can not create folder:" << path;
        return false;
    }
    return true;
}

QByteArray XS::loadData(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[FAIL] can not read file:" << path << file.errorString();
        return {};
    }
    return file.readAll();
}

bool XS::saveData(const QString &path, const QByteArray &data)
{
    if (path.isEmpty()) {
        qWarning().noquote() << "[FAIL] can not save data: empty path";
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePath(folder))
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit() renames over the target. A short write
    // stops before commit(), so the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qWarning().noquote() << "[FAIL] can not save file:" << path << file.errorString();
        return false;
    }
    return true;
}

QString XS::toString(const QVariant &value, bool indented)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Maps and lists become JSON objects and arrays here and share the JSON overload; scalars are
    // formatted below from the variant's own type.
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject() || json.isArray())
        return toString(json, indented);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    // A float is widened first, so 0.1f is written with the digits of its double value,
    // 0.10000000149011612.
    case QMetaType::Float:
        return toString(value.toDouble());
    default:
        return value.toString();
    }
}

QString XS::toString(const QJsonValue &value, bool indented)
{
    const QJsonDocument::JsonFormat format = indented ? QJsonDocument::Indented
                                                      : QJsonDocument::Compact;
    switch (value.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(format));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(format));
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return toString(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    default:
        return {};
    }
}

QByteArray XS::toByteArray(const QJsonValue &value, bool indented)
{
    const QJsonDocument::JsonFormat format = indented ? QJsonDocument::Indented
                                                      : QJsonDocument::Compact;
    // Straight to bytes: room messages carry thousands of elements, and a detour through a
    // QString would copy each of them twice.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(format);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(format);
    return toString(value, indented).toUtf8();
}

QString XS::toString(double value)
{
    QString text;
    appendNumber(text, value);
    return text;
}

void XS::appendNumber(QString &text, double value)
{
    if (!std::isfinite(value) || value == 0.0) {
        text += u'0';  // also for -0
        return;
    }
    // Plain notation for ordinary magnitudes; the shortest text that reads back exactly.
    const double magnitude = std::abs(value);
    // 1500000 is written as "1500000", while 1e20 falls through to the general format and becomes
    // "1e+20".
    if (magnitude >= 1e-6 && magnitude < 1e15) {
        // At most 15 integer digits, the point and 23 fraction digits (1e-6 has 17 significant
        // digits beyond its 6 leading zeros), and the sign.
        char digits[48];
        const std::to_chars_result end =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
        if (end.ec == std::errc()) {
            text += QLatin1String(digits, end.ptr);
            return;
        }
    }
    text += QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool XS::toBool(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // The whole text is compared, not its numeric value: " FALSE " is false, but "0.0" is
        // true.
        const QString text = value.toString().trimmed().toLower();
        return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"));
    }
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return number != 0.0;
    return value.toBool();
}

bool XS::toBool(const QJsonValue &value)
{
    // JSON null turns into a null variant and undefined into an invalid one, so both read as
    // false.
    return toBool(value.toVariant());
}

int XS::optInt(const QJsonObject &object, const QString &key, int def)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Converting a double outside int's range is undefined behaviour, so the range is tested
        // first. The fraction is cut: 2.9 gives 2 and -2.9 gives -2.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return def;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString()) {
        bool ok = false;
        // Text must be a whole integer: "2.9" does not convert and gives def, unlike the number
        // 2.9.
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? number : def;
    }
    return def;
}

double XS::optDouble(const QJsonObject &object, const QString &key, double def)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : def;
    }
    return def;
}

bool XS::optBool(const QJsonObject &object, const QString &key, bool def)
{
    const QJsonValue value = object.value(key);
    // The type test keeps null, arrays and objects away from toBool(), so a null member gives def
    // and not false.
    if (value.isBool() || value.isDouble() || value.isString())
        return toBool(value);
    return def;
}

QString XS::optString(const QJsonObject &object, const QString &key, const QString &def)
{
    const QJsonValue value = object.value(key);
    if (value.isString() || value.isDouble() || value.isBool())
        return toString(value);
    return def;
}

QString XS::md5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString XS::md5OfFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData() returns false unless the device was read to its end, so a read error gives an
    // empty text and not the digest of a partial file.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString XS::hmacSha256(const QByteArray &data, const QByteArray &key)
{
    // The message comes before the key. Both are QByteArray, so swapped arguments would compile
    // and give another digest.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256).toHex());
}

namespace {

// The QPointer turns null when the object is destroyed elsewhere, which is how cleanupSingletons()
// knows to skip it.
struct SingletonEntry
{
    QPointer<QObject> object;
    std::function<void()> cleanup;
};

QMutex singletonMutex;
// Guarded by singletonMutex. An empty list also tells initSingleton() that the post routine has to
// be registered.
std::vector<SingletonEntry> singletonEntries;

void cleanupSingletons()
{
    // The list is emptied under the lock but walked without it: QMutex is not recursive, so a
    // cleanup that called initSingleton() would otherwise deadlock.
    std::vector<SingletonEntry> entries;
    {
        QMutexLocker locker(&singletonMutex);
        entries.swap(singletonEntries);
    }
    // Last registered goes first, so a singleton can still use those registered before it. The
    // pointer is tested at its turn, as an earlier cleanup may have deleted the object.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->object)
            continue;
        if (it->cleanup)
            it->cleanup();
        else
            delete it->object.data();
    }
}

} // namespace

void XS::initSingleton(QObject *object, std::function<void()> cleanup)
{
    if (!object)
        return;
    // Held across both the empty test and the insertion, so two threads registering first cannot
    // both add the post routine.
    QMutexLocker locker(&singletonMutex);
    // Post routines run once, when the application object is destroyed; register ours with the
    // first singleton of each application's life.
    if (singletonEntries.empty())
        qAddPostRoutine(cleanupSingletons);
    singletonEntries.push_back({object, std::move(cleanup)});
}
