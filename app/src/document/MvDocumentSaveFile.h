#pragma once

#include <QSaveFile>

// The file under a zip target: written beside the target and put in its place only when the
// whole archive has been written. Closing it commits (instead of QSaveFile's refusal to close),
// so code that closes its device the usual way still replaces the target atomically; a file
// dropped without a commit leaves the target as it was and no partial file.
class MvDocumentSaveFile : public QSaveFile
{
    Q_OBJECT

public:
    explicit MvDocumentSaveFile(const QString &path, QObject *parent = nullptr);

    // Commits when open; does nothing otherwise. The outcome is in error() and errorString().
    void close() override;
};
