/*
 * Forwards the path to QSaveFile and turns close into commit.
 */
#include "MvDocumentSaveFile.h"

MvDocumentSaveFile::MvDocumentSaveFile(const QString &path, QObject *parent)
    : QSaveFile(path, parent)
{
}

void MvDocumentSaveFile::close()
{
    if (isOpen())
        commit();
}
