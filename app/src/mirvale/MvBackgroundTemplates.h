#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The files behind the background image chooser: the built-in templates, drawn once per quality
// into the temporary folder, and the user's own background images, kept as copies in the
// template folder.
//
// The stored list of custom images is outside input: an entry may name any path. A custom image
// is only ever deleted when it is a regular file inside the template folder once all links are
// followed; any other entry is merely dropped from the list.
class MvBackgroundTemplates : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLBackgroundTemplates)
    QML_SINGLETON

    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    // What deleteCustomImage did with an entry of the list.
    enum DeleteResult {
        Deleted = 0,   // the file is gone: drop the entry
        Dropped = 1,   // the entry names no file of the template folder: drop it, the file stays
        Kept = 2,      // the file could not be deleted: keep the entry
    };
    Q_ENUM(DeleteResult)

    explicit MvBackgroundTemplates(QObject *parent = nullptr);

    static QStringList names();
    Q_INVOKABLE bool hasAlpha(const QString &name) const;

    // The quality folder of an import quality (0 full HD, else 4K): "FullHD" or "4K".
    Q_INVOKABLE QString qualityFolder(int importQuality) const;
    // The local file of the template for the import quality, "<quality folder>_<name>.png" in
    // the temporary folder, drawn only when it does not exist yet. An empty URL for an unknown
    // name or when the file can not be written.
    Q_INVOKABLE QUrl templateFile(const QString &name, int importQuality) const;

    // The stored entries cut to `max`, without the malformed ones and those whose file is gone,
    // each as { name, displayName, hasAlpha }.
    Q_INVOKABLE QVariantList existingCustomImages(const QVariant &stored, int max) const;
    // Copies the local image file into the template folder under a name of its own and answers
    // its entry { name: file URL, displayName: "MMdd_hhmmss" of now, hasAlpha }, or an empty map
    // when the copy failed.
    Q_INVOKABLE QVariantMap addCustomImage(const QUrl &source) const;
    // Deletes the file of a custom image entry; see DeleteResult.
    Q_INVOKABLE int deleteCustomImage(const QUrl &file) const;

    // The folder-explicit forms, for callers outside QML.
    static QString templatePath(const QString &tempFolder, const QString &name, int importQuality);
    static QVariantMap addCustomImage(const QString &templateFolder, const QString &source, const QDateTime &now);
    static DeleteResult deleteCustomImage(const QString &templateFolder, const QString &file);

private:
    static QString folderPath(const char *property);
};
