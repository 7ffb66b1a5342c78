#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Environment options of the application: a built-in options file (":/<appName>.env"), further
// files loaded on top of it (the command-line option env) and values set at run time.
//
// Options file format (XML):
//   <environment>
//     <option key="K">value</option>       one option; later files override earlier ones
//     <device model="M" soc="S"/>          the chipset of a device model, for device choices
//   </environment>
//
// All functions are thread-safe: readers on background threads look options up too.
class XEnvironment
{
public:
    XEnvironment() = delete;

    // Remembers the name and loads ":/<appName>.env" and ":/<appName>.version" (JSON with
    // "version" and "versionCode"). Missing resources are logged and tolerated.
    static void initialize(const QString &appName);
    static bool isInitialized();

    // Loads another options file on top of the current options; its keys override. False, with a
    // "[FAIL]" log, when the file is unreadable or malformed; the options are then unchanged.
    static bool loadVars(const QString &file);

    // The option's text; with a default, converted to the default's type ("false"/"0"/"" are false
    // for bool; numbers for int, qint64 and double). The default when the key is absent or the
    // text does not convert.
    static QVariant var(const QString &key, const QVariant &def = {});

    // "<key>.<value of option choiceKey>" first, then key; e.g. choiceKey "server.location".
    static QVariant varChoice(const QString &key, const QString &choiceKey,
                              const QVariant &def = {});

    // First present of deviceChoiceKeys(key): "<key>.<manufacturer>.<model>", "<key>.<soc>",
    // "<key>.<platform>.<arch>", "<key>.<platform>.host-<arch>", "<key>.<platform>", "<key>".
    // Forms whose parts are unknown (no model, no soc) are skipped. At most six hash lookups.
    static QVariant varDeviceChoice(const QString &key, const QVariant &def = {});
    static QStringList deviceChoiceKeys(const QString &key);

    // Sets one option (tests, run-time overrides); an invalid value removes the option.
    static void setVar(const QString &key, const QVariant &value);
    static bool hasVar(const QString &key);

    // Overrides the device identity used by device choices (tests; empty texts restore what
    // the platform reports). The soc is still taken from the <device> table.
    static void setDeviceIdentity(const QString &manufacturer, const QString &model);

    static QString appName();
    // The application's own data folder: $MIRVALE_HOME when set, else the AppDataLocation. Neither
    // the root nor the user's home folder itself is used (the folder's "temp" is emptied at
    // start): those give the AppDataLocation, and without one a folder of userTempFolder().
    // Created when missing; never empty.
    static QString homeDirPath();
    // "<name>-<user id>" in `parent` (a folder every user may write, such as the temporary
    // folder), made with mode 0700; used only when it is a real folder owned by this user, else
    // a fresh private folder beside it. Empty when none can be made.
    static QString userTempFolder(const QString &parent, const QString &name);
    static QString applicationDirPath();
    static int versionCode();
    static QString versionName();
};
