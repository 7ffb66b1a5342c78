/*
 * Holds the application's options, version and device identity in one process-wide state behind a
 * read-write lock, and chooses the folder for the application's data. Options files are parsed
 * into a separate set and merged under the write lock, so readers never see half a file. Options
 * are kept as text and converted on lookup to the type of the caller's default. Device choices try
 * a key with a cached list of suffixes, most specific first; a change of identity or of the device
 * table has to invalidate that list. The application name given to initialize() also names the
 * fallback home folder.
 */
#include "XEnvironment.h"

#include "XPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QStandardPaths>
#include <QSysInfo>
#include <QXmlStreamReader>

#include <sys/stat.h>  // for lstat, mkdir and chmod of the per-user temporary folder
#include <sys/types.h>
#include <unistd.h>    // for getuid

#include <cerrno>
#include <cstdlib>     // for mkdtemp

namespace {

// The variable that points the home folder elsewhere (tests, portable installs).
const char kHomeVariable[] = "MIRVALE_HOME";

struct Options
{
    QHash<QString, QString> values;
    // Device model to chipset, from the device elements; it feeds the soc suffix of the device
    // choices.
    QHash<QString, QString> socOfModel;
};

struct State
{
    // Mutable so that a const State can be locked for reading. It is not recursive: code holding
    // it must not call the public functions, which lock it again.
    mutable QReadWriteLock lock;
    bool initialized = false;
    QString appName;
    Options options;
    QString versionName;
    int versionCode = 0;
    QString manufacturerOverride;
    QString modelOverride;
    // Suffixes of the device-choice keys, in lookup order; rebuilt when the identity changes.
    QStringList deviceSuffixes;
    bool deviceSuffixesValid = false;
};

State &state()
{
    static State s;
    return s;
}

// Parses an options file; false (with the reason in error) when it is not one.
bool parseOptions(const QByteArray &data, Options &out, QString &error)
{
    // Entries go into out as they are read, so after a failure it may be partly filled; the caller
    // passes a temporary and discards it.
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement()) {
        error = xml.hasError() ? xml.errorString() : QStringLiteral("empty document");
        return false;
    }
    if (xml.name() != QLatin1String("environment")) {
        error = QStringLiteral("root element is not <environment>");
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("option")) {
            // The attributes are read first, because readElementText moves the reader on to the
            // end of the element. A key repeated within one file keeps its last value.
            const QString key = xml.attributes().value(QLatin1String("key")).toString().trimmed();
            const QString value = xml.readElementText().trimmed();
            if (key.isEmpty()) {
                error = QStringLiteral("option without key at line %1").arg(xml.lineNumber());
                return false;
            }
            out.values.insert(key, value);
        } else if (xml.name() == QLatin1String("device")) {
            // An incomplete device element is ignored, whereas an option without a key rejects the
            // whole file.
            const QString model = xml.attributes().value(QLatin1String("model")).toString().trimmed();
            const QString soc = xml.attributes().value(QLatin1String("soc")).toString().trimmed();
            if (!model.isEmpty() && !soc.isEmpty())
                out.socOfModel.insert(model, soc);
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop ends both at the closing root tag and on a syntax error; only this check tells them
    // apart.
    if (xml.hasError()) {
        error = QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    return true;
}

bool loadOptionsFile(const QString &file, State &s)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[FAIL] can not read environment file:" << file << f.errorString();
        return false;
    }
    // Reading and parsing happen before the lock is taken, so file access does not hold up
    // readers.
    Options loaded;
    QString error;
    if (!parseOptions(f.readAll(), loaded, error)) {
        qWarning().noquote() << "[FAIL] malformed environment file:" << file << error;
        return false;
    }
    QWriteLocker locker(&s.lock);
    // Merges key by key: with a=1, b=2 loaded, a file holding b=3 gives a=1, b=3.
    for (auto it = loaded.values.cbegin(); it != loaded.values.cend(); ++it)
        s.options.values.insert(it.key(), it.value());
    for (auto it = loaded.socOfModel.cbegin(); it != loaded.socOfModel.cend(); ++it)
        s.options.socOfModel.insert(it.key(), it.value());
    // The file may have changed the chipset of the current model, and with it the soc suffix.
    s.deviceSuffixesValid = false;
    return true;
}

void loadVersionFile(const QString &file, State &s)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[FAIL] can not read version file:" << file;
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (!doc.isObject()) {
        qWarning().noquote() << "[FAIL] malformed version file:" << file << error.errorString();
        return;
    }
    const QJsonObject object = doc.object();
    QWriteLocker locker(&s.lock);
    // A missing version becomes an empty text, which makes versionName() fall back to Qt's
    // application version; a missing or non-numeric versionCode becomes 0.
    s.versionName = object.value(QLatin1String("version")).toString();
    s.versionCode = object.value(QLatin1String("versionCode")).toInt();
}

// The stored text converted to the default's type; the default when it does not convert.
QVariant convertToDefault(const QString &text, const QVariant &def)
{
    // Without a default there is no type to aim for, so the stored text is returned as it is.
    if (!def.isValid())
        return text;
    const int type = def.metaType().id();
    if (type == QMetaType::Bool) {
        // Everything except empty, "false" and "0" is true, in any letter case; "no" and "off"
        // therefore count as true.
        const QString t = text.trimmed().toLower();
        return !(t.isEmpty() || t == QLatin1String("false") || t == QLatin1String("0"));
    }
    if (type == QMetaType::QString)
        return text;
    // With a default of 7, " 42 " gives 42 and "4x" gives 7.
    QVariant value(text.trimmed());
    if (!value.convert(def.metaType()))
        return def;
    return value;
}

// Reads the state without locking, so the caller must hold the lock.
QStringList buildDeviceSuffixes(const State &s)
{
    // One override replaces both parts: with just a model set, the manufacturer is empty rather
    // than the platform's, and the suffix is the model alone.
    const bool overridden = !s.manufacturerOverride.isEmpty() || !s.modelOverride.isEmpty();
    const QString manufacturer = overridden ? s.manufacturerOverride : XPlatform::deviceManufacturer();
    const QString model = overridden ? s.modelOverride : XPlatform::deviceModel();
    const QString soc = s.options.socOfModel.value(model);
    const QString platform = XPlatform::platform();
    // The application's own architecture, then the host's (differs under emulation).
    const QString arch = QSysInfo::buildCpuArchitecture();
    const QString hostArch = QSysInfo::currentCpuArchitecture();

    QStringList suffixes;
    if (!model.isEmpty())
        suffixes << (manufacturer.isEmpty() ? model : manufacturer + QLatin1Char('.') + model);
    if (!soc.isEmpty())
        suffixes << soc;
    // These four are added unconditionally, so the list is never empty, which deviceChoiceKeys
    // relies on. The empty suffix stands for the plain key. For manufacturer "maker", model "box",
    // soc "s9", platform "linux" and arch "arm64" on the same host the order is maker.box, s9,
    // linux.arm64, linux.host-arm64, linux, plain key.
    suffixes << platform + QLatin1Char('.') + arch
             << platform + QLatin1String(".host-") + hostArch
             << platform
             << QString();
    return suffixes;
}

} // namespace

void XEnvironment::initialize(const QString &appName)
{
    State &s = state();
    {
        // The lock is released before the files are loaded, because both loaders take it
        // themselves. isInitialized() can thus be true while the options are still being loaded,
        // and stays true if a resource is missing.
        QWriteLocker locker(&s.lock);
        s.appName = appName;
        s.initialized = true;
    }
    loadOptionsFile(QStringLiteral(":/%1.env").arg(appName), s);
    loadVersionFile(QStringLiteral(":/%1.version").arg(appName), s);
}

bool XEnvironment::isInitialized()
{
    QReadLocker locker(&state().lock);
    return state().initialized;
}

bool XEnvironment::loadVars(const QString &file)
{
    return loadOptionsFile(file, state());
}

QVariant XEnvironment::var(const QString &key, const QVariant &def)
{
    const State &s = state();
    QReadLocker locker(&s.lock);
    const auto it = s.options.values.constFind(key);
    if (it == s.options.values.cend())
        return def;
    return convertToDefault(it.value(), def);
}

// With key "url" and the choice option set to "eu", "url.eu" is tried before "url". An absent or
// empty choice goes straight to the plain key. If the chosen key exists but its text does not
// convert, the result is the default, not the plain key's value.
QVariant XEnvironment::varChoice(const QString &key, const QString &choiceKey, const QVariant &def)
{
    const QString choice = var(choiceKey).toString();
    if (!choice.isEmpty()) {
        const QString chosen = key + QLatin1Char('.') + choice;
        if (hasVar(chosen))
            return var(chosen, def);
    }
    return var(key, def);
}

QStringList XEnvironment::deviceChoiceKeys(const QString &key)
{
    State &s = state();
    QStringList suffixes;
    {
        // Most calls need just this shared lock.
        QReadLocker locker(&s.lock);
        if (s.deviceSuffixesValid)
            suffixes = s.deviceSuffixes;
    }
    // A read lock cannot be upgraded, so it is released first and the write lock taken separately.
    // Two threads may both get here; the second simply builds the list again.
    if (suffixes.isEmpty()) {
        // The platform's DMI texts are read once and cached there; this runs once per change.
        QWriteLocker locker(&s.lock);
        s.deviceSuffixes = buildDeviceSuffixes(s);
        s.deviceSuffixesValid = true;
        suffixes = s.deviceSuffixes;
    }
    QStringList keys;
    keys.reserve(suffixes.size());
    for (const QString &suffix : std::as_const(suffixes))
        keys << (suffix.isEmpty() ? key : key + QLatin1Char('.') + suffix);
    return keys;
}

QVariant XEnvironment::varDeviceChoice(const QString &key, const QVariant &def)
{
    // Fetched before locking, because deviceChoiceKeys takes the same lock.
    const QStringList keys = deviceChoiceKeys(key);
    const State &s = state();
    QReadLocker locker(&s.lock);
    for (const QString &candidate : keys) {
        const auto it = s.options.values.constFind(candidate);
        // The first key present decides, even when its text does not convert: the default is
        // returned then and less specific keys are not tried.
        if (it != s.options.values.cend())
            return convertToDefault(it.value(), def);
    }
    return def;
}

// Options do not influence the device suffixes, so the cached list stays valid. A value with no
// text form is stored as empty text, and the key still counts as present.
void XEnvironment::setVar(const QString &key, const QVariant &value)
{
    State &s = state();
    QWriteLocker locker(&s.lock);
    if (!value.isValid())
        s.options.values.remove(key);
    else if (value.metaType().id() == QMetaType::Bool)
        s.options.values.insert(key, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    else
        s.options.values.insert(key, value.toString());
}

bool XEnvironment::hasVar(const QString &key)
{
    QReadLocker locker(&state().lock);
    return state().options.values.contains(key);
}

void XEnvironment::setDeviceIdentity(const QString &manufacturer, const QString &model)
{
    State &s = state();
    QWriteLocker locker(&s.lock);
    s.manufacturerOverride = manufacturer;
    s.modelOverride = model;
    // The next deviceChoiceKeys call builds the list for the new identity.
    s.deviceSuffixesValid = false;
}

QString XEnvironment::appName()
{
    QReadLocker locker(&state().lock);
    return state().appName;
}

namespace {

// Empty input stays empty, since an empty QDir path would mean the current folder. Relative paths
// become absolute, and " /data/app/../x/ " becomes "/data/x".
QString cleanFolder(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.isEmpty() ? QString() : QDir::cleanPath(QDir(trimmed).absolutePath());
}

// The home folder holds "temp", which is emptied at every start: neither the root nor the
// user's own home folder may become it.
bool isUsableHome(const QString &path)
{
    // Compares text, so path has to come from cleanFolder, which gives it the same normal form as
    // the cleaned home path.
    return !path.isEmpty() && !QDir(path).isRoot() && path != QDir::cleanPath(QDir::homePath());
}

// Whether `path` is a real folder (not a link) of this user that no one else may enter, made
// so when it is ours but open to others.
bool isOwnPrivateFolder(const QString &path)
{
    struct stat status;
    const QByteArray encoded = QFile::encodeName(path);
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test.
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::getuid())
        return false;
    // 077 selects the permission bits of group and others: 0700 leaves 0 and passes, 0755 leaves
    // 055 and needs the chmod, whose failure makes the folder unusable.
    return (status.st_mode & 077) == 0 || ::chmod(encoded.constData(), 0700) == 0;
}

} // namespace

QString XEnvironment::userTempFolder(const QString &parent, const QString &name)
{
    // For name "app" and user id 1000 this is "app-1000" below parent.
    const QString path = QDir(parent).filePath(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
    const QByteArray encoded = QFile::encodeName(path);
    // errno is read only after mkdir failed. EEXIST covers a folder from an earlier run as well as
    // a foreign file or link, so the ownership check decides in both cases.
    if (::mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) {
        if (isOwnPrivateFolder(path))
            return path;
    }
    // Someone else holds the name (another user, a link, a file): a fresh folder of our own.
    qWarning().noquote() << "[FAIL] per-user folder not usable, making a fresh one:" << path;
    // mkdtemp replaces the six X characters in place and creates the folder with mode 0700, so it
    // needs a writable buffer, which then holds the final path.
    QByteArray pattern = encoded + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return {};
}

// Nothing is cached: each call reads the variable again and creates the folder if it has
// disappeared.
QString XEnvironment::homeDirPath()
{
    QString path = cleanFolder(qEnvironmentVariable(kHomeVariable));
    // An unset variable gives an empty path, which is not usable, so unset and unsuitable values
    // take the same way on.
    if (!isUsableHome(path))
        path = cleanFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!isUsableHome(path)) {
        // No application-owned location (no application name): a folder of this user's own in
        // the temporary folder, which every user shares.
        const QString name = appName().isEmpty() ? QStringLiteral("kelbo") : appName();
        const QString own = userTempFolder(QDir::tempPath(), name);
        // Never empty: callers build paths below it.
        path = !own.isEmpty() ? own
                              : QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(::getuid()));
    }
    // A failure is only logged and the path is returned regardless, so a caller cannot conclude
    // from the result that the folder exists.
    if (path.isEmpty() || !QDir().mkpath(path))
        qWarning().noquote() << "[FAIL] can not create home folder:" << path;
    return path;
}

QString XEnvironment::applicationDirPath()
{
    return QCoreApplication::applicationDirPath();
}

// 0 until a version file has supplied a number.
int XEnvironment::versionCode()
{
    QReadLocker locker(&state().lock);
    return state().versionCode;
}

QString XEnvironment::versionName()
{
    {
        QReadLocker locker(&state().lock);
        if (!state().versionName.isEmpty())
            return state().versionName;
    }
    return QCoreApplication::applicationVersion();
}
