#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVector2D>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;
struct aiTexture;
class QImage;
class QMatrix4x4;

namespace Qt3DCore {
class QEntity;
class QTransform;
}
namespace Qt3DExtras {
class QDiffuseMapMaterial;
}
namespace Qt3DRender {
class QCamera;
}
namespace Qt3DLogic {
class QFrameAction;
}
Q_MOC_INCLUDE(<Qt3DCore/QEntity>)
Q_MOC_INCLUDE(<Qt3DRender/QCamera>)

// Loads a 3D model file through the assimp importer into a tree of Qt 3D entities under a given
// root entity, fits the camera to it and turns the camera about it under a drag.
//
// Every format the importer reads loads (OBJ with its MTL, FBX, glTF, PLY, STL, ...). The file
// must be listed among the item's `assets` and be no larger than MaxFileSize; the importer then
// reads it on the calling thread and only the files it names inside the model's folder. Each
// mesh becomes an entity with normals, tangents, texture coordinates (projected onto the mesh's
// own x-y box when the file has none), positions and triangle indices, and a diffuse-map
// material with the file's colour or texture. Texture files are looked for only inside the
// model's folder: the path as written, then its file name in "tex/", "texture/" and "textures/".
//
// The model is moved so that its box centre is at the origin and the camera looks at the view
// centre from the distance at which the whole box fits a 45° view. `rotations` is the camera's
// turn about the view centre: setting it places the camera, and a drag (createRotation) turns
// the camera and updates it. modelLoaded() follows a successful load on the first frame Qt 3D
// runs, or after LoadedFallbackMs when no frame comes.
class MvMesh : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLMesh)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Qt3DCore::QEntity *rootEntity READ rootEntity WRITE setRootEntity NOTIFY rootEntityChanged)
    Q_PROPERTY(QVector2D pressPoint READ pressPoint WRITE setPressPoint NOTIFY pressPointChanged)
    Q_PROPERTY(QQuaternion rotations READ rotations WRITE setRotations NOTIFY rotationsChanged)
    // True from modelLoaded() until the next load starts.
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)

public:
    // Larger files are refused before the importer reads them, and so are larger files that a
    // model names (materials, buffers).
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
    // The importer's post-processing steps: tangent space, joined vertices, triangles, smooth
    // normals, transforms baked into the vertices, merged materials, outward normals, points and
    // lines dropped, generated and transformed UVs, merged meshes, flipped UVs, bounding boxes.
    static constexpr unsigned ImportFlags = 0x80acb14bu;
    // modelLoaded() comes at the latest this long after a load, for views whose scene draws no
    // frame (hidden, or no renderer at all).
    static constexpr int LoadedFallbackMs = 1000;

    enum Result { Loaded = 0, Failed = -1 };
    Q_ENUM(Result)

    explicit MvMesh(QObject *parent = nullptr);
    ~MvMesh() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    Qt3DCore::QEntity *rootEntity() const;
    void setRootEntity(Qt3DCore::QEntity *entity);
    QVector2D pressPoint() const { return m_pressPoint; }
    void setPressPoint(const QVector2D &point);
    QQuaternion rotations() const { return m_rotations; }
    void setRotations(const QQuaternion &rotations);
    bool isLoaded() const { return m_loaded; }

    // Reads the model file `filePath` (a file URL, or a local path) and builds its entity tree
    // under `rootEntity`, then fits `camera` to it. The file must be among `assets`. Returns 0
    // when a model was built and -1 when the file was refused, could not be read or holds no
    // triangle; nothing is created then.
    Q_INVOKABLE int loadModelFromFile(Qt3DCore::QEntity *rootEntity, Qt3DRender::QCamera *camera,
                                      const QString &filePath, const QList<QUrl> &assets);
    // Turns `camera` about its view centre for one drag step from firstPoint to nextPoint in a
    // view of `modelSize` (an arcball centred on pressPoint), and updates `rotations`.
    Q_INVOKABLE void createRotation(const QVector2D &firstPoint, const QVector2D &nextPoint,
                                    const QSize &modelSize, Qt3DRender::QCamera *camera);

    // The model's box of the last load, in model space (before its move to the origin).
    QVector3D boundsMin() const { return m_boundsMin; }
    QVector3D boundsMax() const { return m_boundsMax; }
    // The transform of the entity made for the file's root node in the last load, or null.
    Qt3DCore::QTransform *rootTransform() const;
    QString modelFolder() const { return m_modelFolder; }

    // The picture of an embedded texture: a compressed file (height 0) decoded by its own
    // format, or raw ARGB8888 texels of width x height. A null image when it cannot be read.
    static QImage embeddedImage(const aiTexture &texture);

Q_SIGNALS:
    void sourceChanged(const QString &source);
    void rootEntityChanged();
    void pressPointChanged();
    void rotationsChanged();
    void modelLoaded();
    void isLoadedChanged();

private:
    struct Build;

    void walkNode(Build &build, const aiNode *node, const QMatrix4x4 &parentMatrix,
                  Qt3DCore::QEntity *parentEntity);
    void buildMesh(Build &build, const aiMesh *mesh, Qt3DCore::QEntity *entity);
    void applyMaterial(Build &build, const aiMaterial *source, Qt3DExtras::QDiffuseMapMaterial *material);
    QImage findTexture(Build &build, const QString &path);
    QImage embeddedByNumber(const aiScene *scene, const QString &path) const;
    QImage embeddedByName(const aiScene *scene, const QString &path) const;
    QImage textureFile(const QString &path) const;
    void fitCamera(Qt3DRender::QCamera *camera);
    void placeCamera();
    void watchFirstFrame(Qt3DCore::QEntity *rootEntity);
    void setLoaded(bool loaded);

    QString m_source;
    QPointer<Qt3DCore::QEntity> m_rootEntity;
    QVector2D m_pressPoint;
    QQuaternion m_rotations;
    bool m_loaded = false;

    QString m_filePath;
    QString m_modelFolder;
    QPointer<Qt3DCore::QTransform> m_rootTransform;
    QPointer<Qt3DLogic::QFrameAction> m_frameAction;
    QPointer<Qt3DRender::QCamera> m_camera;
    QVector3D m_boundsMin;
    QVector3D m_boundsMax;
    double m_distance = 0;
};
