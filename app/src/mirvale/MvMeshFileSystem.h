#pragma once

#include <assimp/DefaultIOSystem.h>

#include <QString>

// The file access of one model import: the model file and the files it names (materials,
// buffers, textures the importer reads itself) open only when they lie inside the model's
// folder and are no larger than the size cap. A model that names "../" or an absolute path
// elsewhere on disk reads as if that file were missing.
class MvMeshFileSystem : public Assimp::DefaultIOSystem
{
public:
    MvMeshFileSystem(const QString &modelFolder, qint64 maxFileSize);

    bool Exists(const char *file) const override;
    Assimp::IOStream *Open(const char *file, const char *mode = "rb") override;

    // Whether `file` (as the importer spells it, UTF-8) may be read.
    bool isAllowed(const char *file) const;

private:
    QString m_folder;
    qint64 m_maxFileSize;
};
