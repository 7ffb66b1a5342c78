#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>  // for std::function

class QObject;

// JSON, string, file and hash helpers shared by the whole program. All are thread-safe.
class XS
{
public:
    XS() = delete;

    // A name unique in the running program. With unique, a UUID (32 hex digits) that does not
    // clash across runs either; without, a shorter name from the time and a sequence number.
    static QString makeUniqueName(bool unique = true);
    static QString makeUuid();

    // The local path of a file URL, ":<path>" for a qrc URL, the path of a scheme-less absolute
    // URL; empty for anything else (http, relative, empty).
    static QString resolveLocalFile(const QUrl &url);
    // The URL itself, ending with exactly one "/" when withSlash, without a trailing "/" otherwise
    // (the root "/" stays).
    static QUrl baseUrl(const QUrl &url, bool withSlash);
    // A local file URL as a relative URL from base's folder (base itself when it ends with "/",
    // else the folder of the file it names): "images/a.png", "../b.png". Anything else (remote
    // or relative URLs, a base that is not a local file) comes back unchanged.
    static QUrl relativeUrl(const QUrl &url, const QUrl &base);

    // The colour with its alpha multiplied by factor, the factor clamped to [0, 1] (a NaN counts 0).
    static QColor blendColor(const QColor &color, qreal factor);

    // Creates the folder with its parents; false for an empty path or on failure.
    static bool makePath(const QString &path);
    // The whole file (local or ":/" resource); empty with a "[FAIL]" log when unreadable.
    static QByteArray loadData(const QString &path);
    // Writes the file atomically, creating its folder; false with a "[FAIL]" log on failure.
    static bool saveData(const QString &path, const QByteArray &data);

    // Text of a value: objects and arrays as JSON (indented or compact), strings as they are,
    // numbers as by toString(double), booleans "true"/"false", null and invalid as "".
    static QString toString(const QVariant &value, bool indented = false);
    static QString toString(const QJsonValue &value, bool indented = false);
    // UTF-8 JSON of an object or array, compact by default (the form sent to peers and stored in
    // room snapshots); a string as its UTF-8 text, other values as toString gives them.
    static QByteArray toByteArray(const QJsonValue &value, bool indented = false);
    // The shortest text that reads back as the same double, without exponent for ordinary
    // magnitudes; "0" for NaN and infinities (documents cannot hold them).
    static QString toString(double value);
    // Appends toString(value) to text without making a string of its own: long number lists
    // (stroke points) are written one number at a time.
    static void appendNumber(QString &text, double value);
    // false for invalid, false booleans, zero numbers and the texts "", "0", "false" (any case,
    // surrounding blanks ignored); true otherwise.
    static bool toBool(const QVariant &value);
    static bool toBool(const QJsonValue &value);

    // Typed reads of a JSON member; numbers and booleans written as text read back as such.
    // The default when the member is absent or does not convert.
    static int optInt(const QJsonObject &object, const QString &key, int def = 0);
    static double optDouble(const QJsonObject &object, const QString &key, double def = 0.0);
    static bool optBool(const QJsonObject &object, const QString &key, bool def = false);
    static QString optString(const QJsonObject &object, const QString &key,
                             const QString &def = {});

    // Hex MD5 digest of the UTF-8 text: 32 lower-case hex digits, usable in a file name.
    static QString md5(const QString &text);
    // Hex MD5 digest of the file's bytes in the same form (read in chunks, never whole); empty
    // when the file cannot be read.
    static QString md5OfFile(const QString &path);
    // HMAC-SHA256 of data keyed with key, as 64 lower-case hex digits (the form request
    // signatures travel in).
    static QString hmacSha256(const QByteArray &data, const QByteArray &key);

    // Runs cleanup (default: delete object) when the QCoreApplication is destroyed, in reverse
    // order of registration; skipped when the object is already gone.
    static void initSingleton(QObject *object, std::function<void()> cleanup = {});
};
