#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuaternion>
#include <QSizeF>
#include <QUrl>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DRender {
class QCamera;
class QMesh;
}
Q_MOC_INCLUDE(<Qt3DCore/QEntity>)
Q_MOC_INCLUDE(<Qt3DRender/QCamera>)

// Loads a 3D model file into a Qt 3D entity tree and turns the camera about it. Wavefront OBJ,
// PLY and STL files are drawn through Qt 3D's own mesh loader; other formats are refused.
//
// Loading checks the file before handing it to the renderer (a known format, listed among the
// item's assets, readable, within MaxFileSize, with at least one face) and measures its bounds,
// so that the camera can frame the model: it looks at the centre of the box from a distance at
// which the whole box fits a 45° view, turned by `rotations` about that centre. The renderer
// parses the file again on its own thread; modelLoaded() follows once it is ready, and
// loadFailed() if it refuses the file after all.
class MvMesh : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLMesh)
    Q_PROPERTY(Qt3DCore::QEntity *rootEntity READ rootEntity NOTIFY rootEntityChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QQuaternion rotations READ rotations WRITE setRotations NOTIFY rotationsChanged)
    Q_PROPERTY(QPointF pressPoint READ pressPoint WRITE setPressPoint NOTIFY pressPointChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)

public:
    // Larger files are refused: the loader reads them whole on the render thread.
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

    enum Result { Loaded = 0, Failed = -1, Unsupported = 1 };
    Q_ENUM(Result)

    explicit MvMesh(QObject *parent = nullptr);

    Qt3DCore::QEntity *rootEntity() const;
    QUrl source() const { return m_source; }
    QQuaternion rotations() const { return m_rotations; }
    void setRotations(const QQuaternion &rotations);
    QPointF pressPoint() const { return m_pressPoint; }
    void setPressPoint(const QPointF &point);
    bool isLoaded() const { return m_loaded; }

    // Loads the model file `path` (a local path or file URL) under `entity` and frames it in
    // `camera`. The file must be among `assets`. Returns 0 on success and non-zero on failure.
    Q_INVOKABLE int loadModelFromFile(Qt3DCore::QEntity *entity, Qt3DRender::QCamera *camera,
                                      const QVariant &path, const QList<QUrl> &assets);
    // Turns the model by a drag from lastPoint to point in a view of `size` (an arcball) and
    // returns the new rotations.
    Q_INVOKABLE QQuaternion createRotation(const QPointF &lastPoint, const QPointF &point,
                                           const QSizeF &size, Qt3DRender::QCamera *camera);

    // The rotation that a drag from `from` to `to` in a view of `size` asks for, in view space.
    static QQuaternion arcballRotation(const QPointF &from, const QPointF &to, const QSizeF &size);

    struct Bounds
    {
        QVector3D min;
        QVector3D max;
        qint64 faces = 0;
        bool isValid() const { return faces > 0 && min.x() <= max.x(); }
    };
    // Reads the vertex bounds and the face count of an OBJ, PLY or STL file; an invalid result
    // for a file that holds no face or cannot be read.
    static Bounds measure(const QString &filePath);

Q_SIGNALS:
    void rootEntityChanged();
    void sourceChanged();
    void rotationsChanged();
    void pressPointChanged();
    void isLoadedChanged();
    void modelLoaded();
    void loadFailed();

private:
    void placeCamera();
    void onMeshStatus();

    QPointer<Qt3DCore::QEntity> m_root;
    QPointer<Qt3DRender::QCamera> m_camera;
    QPointer<Qt3DRender::QMesh> m_mesh;
    QUrl m_source;
    QQuaternion m_rotations;
    QPointF m_pressPoint;
    QVector3D m_center;
    float m_distance = 1.0f;
    bool m_loaded = false;
};
