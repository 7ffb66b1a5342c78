#include "MvMesh.h"

#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QMesh>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QtMath>

#include <cmath>
#include <limits>

namespace {

struct BoundsBuilder
{
    MvMesh::Bounds bounds;
    bool any = false;

    void add(double x, double y, double z)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return;
        const QVector3D p{float(x), float(y), float(z)};
        if (!any) {
            bounds.min = bounds.max = p;
            any = true;
            return;
        }
        bounds.min = QVector3D(qMin(bounds.min.x(), p.x()), qMin(bounds.min.y(), p.y()),
                               qMin(bounds.min.z(), p.z()));
        bounds.max = QVector3D(qMax(bounds.max.x(), p.x()), qMax(bounds.max.y(), p.y()),
                               qMax(bounds.max.z(), p.z()));
    }

    MvMesh::Bounds result() const
    {
        MvMesh::Bounds out = bounds;
        if (!any)
            out.faces = 0;
        return out;
    }
};

MvMesh::Bounds measureObj(QFile &file)
{
    BoundsBuilder builder;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(64 * 1024).trimmed();
        if (line.startsWith("v ") || line.startsWith("v\t")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 4) {
                bool okX = false, okY = false, okZ = false;
                const double x = parts[1].toDouble(&okX), y = parts[2].toDouble(&okY),
                             z = parts[3].toDouble(&okZ);
                if (okX && okY && okZ)
                    builder.add(x, y, z);
            }
        } else if (line.startsWith("f ") || line.startsWith("f\t")) {
            if (line.simplified().split(' ').size() >= 4)
                ++builder.bounds.faces;
        }
    }
    return builder.result();
}

MvMesh::Bounds measureAsciiStl(QFile &file)
{
    BoundsBuilder builder;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(64 * 1024).simplified();
        if (line.startsWith("vertex ")) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() >= 4)
                builder.add(parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
        } else if (line.startsWith("endfacet")) {
            ++builder.bounds.faces;
        }
    }
    return builder.result();
}

MvMesh::Bounds measureBinaryStl(QFile &file)
{
    BoundsBuilder builder;
    file.seek(80);
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 count = 0;
    in >> count;
    // The header's count must match the file's length, or the file is not binary STL.
    if (file.size() != 84 + qint64(count) * 50)
        return {};
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        float v[12];
        for (float &f : v)
            in >> f;
        quint16 attributes = 0;
        in >> attributes;
        for (int k = 1; k < 4; ++k)
            builder.add(v[k * 3], v[k * 3 + 1], v[k * 3 + 2]);
    }
    builder.bounds.faces = count;
    return builder.result();
}

MvMesh::Bounds measureStl(QFile &file)
{
    const QByteArray head = file.peek(512);
    // ASCII files start with "solid" and carry "facet" soon after; binary headers may also start
    // with "solid", so the binary length check decides for those.
    if (head.startsWith("solid") && head.contains("facet"))
        return measureAsciiStl(file);
    return measureBinaryStl(file);
}

int plyTypeSize(const QByteArray &type)
{
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8")
        return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16")
        return 2;
    if (type == "int" || type == "uint" || type == "float" || type == "int32" || type == "uint32"
        || type == "float32")
        return 4;
    if (type == "double" || type == "float64")
        return 8;
    return 0;
}

double readPlyValue(QDataStream &in, const QByteArray &type)
{
    switch (plyTypeSize(type)) {
    case 1: { quint8 v = 0; in >> v; return type.startsWith('u') ? v : double(qint8(v)); }
    case 2: { quint16 v = 0; in >> v; return type.startsWith('u') ? v : double(qint16(v)); }
    case 4:
        if (type.startsWith("float")) {
            in.setFloatingPointPrecision(QDataStream::SinglePrecision);
            float v = 0; in >> v; return v;
        } else {
            quint32 v = 0; in >> v; return type.startsWith('u') ? v : double(qint32(v));
        }
    case 8: {
        in.setFloatingPointPrecision(QDataStream::DoublePrecision);
        double v = 0; in >> v; return v;
    }
    default:
        return 0;
    }
}

MvMesh::Bounds measurePly(QFile &file)
{
    if (file.readLine(64).trimmed() != "ply")
        return {};
    QByteArray format;
    qint64 vertices = 0, faces = 0;
    QList<QByteArray> vertexTypes;
    QList<QByteArray> vertexNames;
    bool inVertex = false;
    for (int lines = 0; lines < 1000 && !file.atEnd(); ++lines) {
        const QList<QByteArray> parts = file.readLine(4096).simplified().split(' ');
        if (parts.isEmpty())
            continue;
        if (parts[0] == "end_header")
            break;
        if (parts[0] == "format" && parts.size() > 1) {
            format = parts[1];
        } else if (parts[0] == "element" && parts.size() > 2) {
            inVertex = parts[1] == "vertex";
            if (inVertex)
                vertices = parts[2].toLongLong();
            else if (parts[1] == "face")
                faces = parts[2].toLongLong();
        } else if (parts[0] == "property" && inVertex && parts.size() > 2) {
            if (parts[1] == "list")
                return {};
            vertexTypes.append(parts[1]);
            vertexNames.append(parts[2]);
        }
    }
    const int ix = int(vertexNames.indexOf("x")), iy = int(vertexNames.indexOf("y")),
              iz = int(vertexNames.indexOf("z"));
    if (vertices <= 0 || faces <= 0 || ix < 0 || iy < 0 || iz < 0)
        return {};
    // Every vertex takes at least a byte: a larger count than the file can hold is a lie.
    if (vertices > file.size())
        return {};
    BoundsBuilder builder;
    if (format == "ascii") {
        for (qint64 i = 0; i < vertices && !file.atEnd(); ++i) {
            const QList<QByteArray> values = file.readLine(4096).simplified().split(' ');
            if (values.size() < vertexNames.size())
                return {};
            builder.add(values[ix].toDouble(), values[iy].toDouble(), values[iz].toDouble());
        }
    } else if (format == "binary_little_endian" || format == "binary_big_endian") {
        QDataStream in(&file);
        in.setByteOrder(format == "binary_little_endian" ? QDataStream::LittleEndian
                                                         : QDataStream::BigEndian);
        for (qint64 i = 0; i < vertices && in.status() == QDataStream::Ok; ++i) {
            double xyz[3] = {0, 0, 0};
            for (int p = 0; p < vertexTypes.size(); ++p) {
                if (plyTypeSize(vertexTypes[p]) == 0)
                    return {};
                const double v = readPlyValue(in, vertexTypes[p]);
                if (p == ix) xyz[0] = v;
                if (p == iy) xyz[1] = v;
                if (p == iz) xyz[2] = v;
            }
            builder.add(xyz[0], xyz[1], xyz[2]);
        }
        if (in.status() != QDataStream::Ok)
            return {};
    } else {
        return {};
    }
    builder.bounds.faces = faces;
    return builder.result();
}

QString localPath(const QVariant &path)
{
    if (path.metaType().id() == QMetaType::QUrl)
        return path.toUrl().isLocalFile() ? path.toUrl().toLocalFile() : QString();
    const QString text = path.toString();
    if (text.startsWith(u"file:"))
        return QUrl(text).toLocalFile();
    return text;
}

bool listsFile(const QList<QUrl> &assets, const QString &filePath)
{
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    for (const QUrl &asset : assets) {
        if (asset.isLocalFile() && QFileInfo(asset.toLocalFile()).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

} // namespace

MvMesh::MvMesh(QObject *parent)
    : QObject(parent)
{
}

Qt3DCore::QEntity *MvMesh::rootEntity() const
{
    return m_root;
}

void MvMesh::setRotations(const QQuaternion &rotations)
{
    if (m_rotations == rotations)
        return;
    m_rotations = rotations;
    placeCamera();
    emit rotationsChanged();
}

void MvMesh::setPressPoint(const QPointF &point)
{
    if (m_pressPoint == point)
        return;
    m_pressPoint = point;
    emit pressPointChanged();
}

MvMesh::Bounds MvMesh::measure(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == u"obj")
        return measureObj(file);
    if (suffix == u"stl")
        return measureStl(file);
    if (suffix == u"ply")
        return measurePly(file);
    return {};
}

int MvMesh::loadModelFromFile(Qt3DCore::QEntity *entity, Qt3DRender::QCamera *camera,
                              const QVariant &path, const QList<QUrl> &assets)
{
    const QString filePath = localPath(path);
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix != u"obj" && suffix != u"ply" && suffix != u"stl") {
        qInfo() << "[SKIP] 3D format not supported yet:" << suffix;
        return Unsupported;
    }
    if (!entity || !camera) {
        qWarning("[FAIL] 3D model: no scene to load into");
        return Failed;
    }
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable() || info.size() > MaxFileSize) {
        qWarning() << "[FAIL] 3D model unreadable or too large:" << info.fileName();
        return Failed;
    }
    if (!listsFile(assets, filePath)) {
        qWarning() << "[FAIL] 3D model is not among the item's files:" << info.fileName();
        return Failed;
    }
    const Bounds bounds = measure(filePath);
    if (!bounds.isValid()) {
        qWarning() << "[FAIL] 3D model holds no faces:" << info.fileName();
        return Failed;
    }

    delete m_root;
    m_root = new Qt3DCore::QEntity(entity);
    m_mesh = new Qt3DRender::QMesh(m_root);
    connect(m_mesh, &Qt3DRender::QMesh::statusChanged, this, &MvMesh::onMeshStatus);
    m_mesh->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    auto *material = new Qt3DExtras::QPhongMaterial(m_root);
    material->setAmbient(QColor(90, 90, 90));
    material->setDiffuse(QColor(200, 200, 200));
    m_root->addComponent(m_mesh);
    m_root->addComponent(material);
    m_root->addComponent(new Qt3DCore::QTransform(m_root));

    m_camera = camera;
    m_center = (bounds.min + bounds.max) / 2;
    const float diagonal = (bounds.max - bounds.min).length();
    m_distance = qMax(1e-3f, diagonal * 0.55f / float(std::tan(M_PI / 8)));
    placeCamera();

    m_source = QUrl::fromLocalFile(info.absoluteFilePath());
    m_loaded = false;
    emit rootEntityChanged();
    emit sourceChanged();
    emit isLoadedChanged();
    return Loaded;
}

QQuaternion MvMesh::arcballRotation(const QPointF &from, const QPointF &to, const QSizeF &size)
{
    if (size.width() <= 0 || size.height() <= 0 || from == to)
        return {};
    const auto onBall = [&size](const QPointF &p) {
        QVector3D v(float(2 * p.x() / size.width() - 1), float(1 - 2 * p.y() / size.height()), 0);
        const float d = v.x() * v.x() + v.y() * v.y();
        if (d <= 1)
            v.setZ(std::sqrt(1 - d));
        else
            v.normalize();
        return v;
    };
    const QVector3D a = onBall(from), b = onBall(to);
    const QVector3D axis = QVector3D::crossProduct(a, b);
    if (axis.lengthSquared() < 1e-12f)
        return {};
    const float angle = qRadiansToDegrees(std::acos(qBound(-1.0f, QVector3D::dotProduct(a, b), 1.0f)));
    return QQuaternion::fromAxisAndAngle(axis.normalized(), angle);
}

QQuaternion MvMesh::createRotation(const QPointF &lastPoint, const QPointF &point,
                                   const QSizeF &size, Qt3DRender::QCamera *camera)
{
    if (camera)
        m_camera = camera;
    const QQuaternion turn = arcballRotation(lastPoint, point, size);
    if (!turn.isIdentity()) {
        // Turning the model one way is turning the camera about it the other way.
        setRotations((m_rotations * turn.inverted()).normalized());
    }
    return m_rotations;
}

void MvMesh::placeCamera()
{
    if (!m_camera)
        return;
    m_camera->setViewCenter(m_center);
    m_camera->setUpVector(m_rotations.rotatedVector(QVector3D(0, 1, 0)));
    m_camera->setPosition(m_center + m_rotations.rotatedVector(QVector3D(0, 0, m_distance)));
}

void MvMesh::onMeshStatus()
{
    if (!m_mesh)
        return;
    if (m_mesh->status() == Qt3DRender::QMesh::Ready && !m_loaded) {
        m_loaded = true;
        emit isLoadedChanged();
        emit modelLoaded();
    } else if (m_mesh->status() == Qt3DRender::QMesh::Error) {
        qWarning() << "[FAIL] 3D model could not be read:" << m_source.fileName();
        emit loadFailed();
    }
}
