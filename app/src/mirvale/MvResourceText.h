#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The texts built into the program (agreements, policies, notices) for QML, which cannot read
// resources itself without opening every local file to its XMLHttpRequest. Only resources are
// read: a URL of any other scheme gives nothing.
class MvResourceText : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLResourceText)
    QML_SINGLETON

public:
    // Longer texts are not ours: nothing is read.
    static constexpr qint64 MaxSize = 4 * 1024 * 1024;

    explicit MvResourceText(QObject *parent = nullptr);

    // Whether the resource ("qrc:/…" or ":/…") exists as a file.
    Q_INVOKABLE bool exists(const QUrl &url) const;
    // The resource's UTF-8 text; empty, with a "[FAIL]" log, when it is missing, too long or not
    // a resource.
    Q_INVOKABLE QString read(const QUrl &url) const;

    // The resource path (":/…") of a "qrc:" URL, or of a path that is one already; empty
    // otherwise.
    static QString resourcePath(const QUrl &url);
};
