#include "MvMeshFileSystem.h"

#include "MvSafePath.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

MvMeshFileSystem::MvMeshFileSystem(const QString &modelFolder, qint64 maxFileSize)
    : m_folder(modelFolder)
    , m_maxFileSize(maxFileSize)
{
}

bool MvMeshFileSystem::isAllowed(const char *file) const
{
    if (!file || !*file)
        return false;
    // The importer joins names to the model's folder as they are written, "../" included:
    // judge the cleaned absolute path.
    const QString path = QDir::cleanPath(QFileInfo(QString::fromUtf8(file)).absoluteFilePath());
    if (!MvSafePath::isInside(m_folder, path))
        return false;
    const QFileInfo info(path);
    return !info.exists() || info.size() <= m_maxFileSize;
}

bool MvMeshFileSystem::Exists(const char *file) const
{
    return isAllowed(file) && Assimp::DefaultIOSystem::Exists(file);
}

Assimp::IOStream *MvMeshFileSystem::Open(const char *file, const char *mode)
{
    // Only reading: an import never writes.
    if (!mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))
        return nullptr;
    if (!isAllowed(file))
        return nullptr;
    return Assimp::DefaultIOSystem::Open(file, mode);
}
