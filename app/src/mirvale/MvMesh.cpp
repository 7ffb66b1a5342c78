/*
 * Loads a 3D model file through Assimp, rebuilds it as a tree of Qt3D entities and frames it with
 * the camera. loadModelFromFile() checks and reads the file, then walks its nodes; the meshes met
 * on the way widen the shared bounds and get geometry and material. The walk needs m_modelFolder
 * for textures, and fitCamera() needs the finished bounds. The first frame afterwards, or a timer,
 * reports the load as done. Later, createRotation() turns drags into a stored rotation, from which
 * placeCamera() sets the camera's position and up vector.
 */
#include "MvMesh.h"

#include "MvContext.h"
#include "MvMeshFileSystem.h"
#include "MvPaintedTextureImage.h"
#include "MvSafePath.h"

#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QDiffuseMapMaterial>
#include <Qt3DLogic/QFrameAction>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QTexture>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <QFileInfo>
#include <QImage>
#include <QMatrix4x4>
#include <QTimer>
#include <QtMath>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

// packVectors() copies whole arrays with one memcpy, so a padded or double-precision aiVector3D
// must stop the build.
static_assert(sizeof(aiVector3D) == 3 * sizeof(float), "vertex data is copied as packed floats");

// What one load carries through the node walk.
struct MvMesh::Build
{
    // Borrowed: the importer owns the scene, so this pointer is good only until
    // loadModelFromFile() returns.
    const aiScene *scene = nullptr;
};

namespace {

using Qt3DCore::QAttribute;

// A model file is given as a file URL; plain local paths are taken as they are.
QString meshLocalPath(const QString &filePath)
{
    const QUrl url(filePath);
    if (url.isLocalFile())
        return url.toLocalFile();
    // A scheme other than file gives an empty path, which the isFile() check in
    // loadModelFromFile() then refuses.
    return url.scheme().isEmpty() ? filePath : QString();
}

bool meshListedAmong(const QList<QUrl> &assets, const QString &filePath)
{
    // Canonical paths resolve links and "..", so two spellings of one file compare equal. A
    // missing file has an empty canonical path and would match any other missing one, so the
    // caller must check isFile() first.
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    for (const QUrl &asset : assets) {
        if (asset.isLocalFile() && QFileInfo(asset.toLocalFile()).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

MvContext *meshContext()
{
    // Null when the instance is of another class; accessMeshFiles() then does nothing.
    return qobject_cast<MvContext *>(KelboContext::instance());
}

// The platform's access to files the user chose: nothing on this platform, but every read of
// them stays between a start and a stop.
void accessMeshFiles(const QList<QUrl> &urls, bool start)
{
    MvContext *context = meshContext();
    if (!context)
        return;
    for (const QUrl &url : urls) {
        if (start)
            context->startAccessingSecurityScopedResource(url);
        else
            context->stopAccessingSecurityScopedResource(url);
    }
}

qint64 meshTriangleCount(const aiScene *scene)
{
    qint64 triangles = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh *mesh = scene->mMeshes[i];
        // Faces are counted without the index checks of packIndices(); the sum only tells an empty
        // model from one worth walking.
        if (mesh && mesh->mNumVertices > 0)
            triangles += mesh->mNumFaces;
    }
    return triangles;
}

QMatrix4x4 aiToMatrix(const aiMatrix4x4 &m)
{
    // Assimp's a1 to a4 are the first row, and this constructor takes its values row by row, so
    // nothing is transposed.
    return QMatrix4x4(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4,
                      m.d1, m.d2, m.d3, m.d4);
}

QVector3D aiToVector(const aiVector3D &v)
{
    return {v.x, v.y, v.z};
}

QVector3D boxMin(const QVector3D &a, const QVector3D &b)
{
    return {qMin(a.x(), b.x()), qMin(a.y(), b.y()), qMin(a.z(), b.z())};
}

QVector3D boxMax(const QVector3D &a, const QVector3D &b)
{
    return {qMax(a.x(), b.x()), qMax(a.y(), b.y()), qMax(a.z(), b.z())};
}

// Needed besides the order test on the bounds: an order test with NaN is false and would let such
// bounds through.
bool isFiniteVector(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// A float vertex attribute of three components, packed in its own buffer.
QAttribute *addVectorAttribute(Qt3DCore::QGeometry *geometry, const QString &name, const QByteArray &data,
                       unsigned count)
{
    // The attribute belongs to the geometry and the buffer to the attribute, so deleting the
    // geometry frees them all.
    auto *attribute = new QAttribute(geometry);
    auto *buffer = new Qt3DCore::QBuffer(attribute);
    buffer->setData(data);
    attribute->setName(name);
    attribute->setAttributeType(QAttribute::VertexAttribute);
    attribute->setVertexBaseType(QAttribute::Float);
    attribute->setVertexSize(3);
    attribute->setByteOffset(0);
    // Twelve bytes from one vertex to the next; the data must hold count times that, so 100
    // vertices need 1200 bytes.
    attribute->setByteStride(3 * sizeof(float));
    attribute->setCount(count);
    attribute->setBuffer(buffer);
    geometry->addAttribute(attribute);
    return attribute;
}

QByteArray packVectors(const aiVector3D *vectors, unsigned count)
{
    // The count is widened before multiplying, so a large mesh does not overflow 32 bits. The
    // memory can start uninitialized because the copy fills all of it.
    QByteArray data(qsizetype(count) * 3 * qsizetype(sizeof(float)), Qt::Uninitialized);
    std::memcpy(data.data(), vectors, size_t(data.size()));
    return data;
}

// Tangents made orthogonal to the normal (Gram-Schmidt) and turned to agree with the
// bitangent's side.
QByteArray packTangents(const aiMesh *mesh)
{
    const unsigned count = mesh->mNumVertices;
    QByteArray data(qsizetype(count) * 3 * qsizetype(sizeof(float)), Qt::Uninitialized);
    auto *out = reinterpret_cast<float *>(data.data());
    for (unsigned i = 0; i < count; ++i) {
        // A mesh without normals uses the z axis, so the projection below still has a direction to
        // work with.
        const QVector3D n = mesh->mNormals ? aiToVector(mesh->mNormals[i]) : QVector3D(0, 0, 1);
        const QVector3D tangent = aiToVector(mesh->mTangents[i]);
        // Taking away the normal's share leaves the part of the tangent that lies in the surface:
        // n = (0, 0, 1) and tangent (0.6, 0, 0.8) give (0.6, 0, 0), normalized to (1, 0, 0). This
        // relies on n having unit length. A tangent parallel to n leaves a null vector, which
        // normalized() returns as null.
        QVector3D t = (tangent - n * QVector3D::dotProduct(n, tangent)).normalized();
        if (QVector3D::dotProduct(QVector3D::crossProduct(t, n), aiToVector(mesh->mBitangents[i])) < 0)
            t = -t;
        out[3 * i] = t.x();
        out[3 * i + 1] = t.y();
        out[3 * i + 2] = t.z();
    }
    return data;
}

// Channel 0 as (u, 1 - v, w).
QByteArray packTextureCoordinates(const aiMesh *mesh)
{
    const unsigned count = mesh->mNumVertices;
    QByteArray data(qsizetype(count) * 3 * qsizetype(sizeof(float)), Qt::Uninitialized);
    auto *out = reinterpret_cast<float *>(data.data());
    const aiVector3D *uv = mesh->mTextureCoords[0];
    for (unsigned i = 0; i < count; ++i) {
        out[3 * i] = uv[i].x;
        // v is counted from the other edge: 0.25 becomes 0.75. packPlanarCoordinates() turns its v
        // the same way, so stored and projected coordinates meet the picture, which
        // applyDiffuseTexture() mirrors, in one orientation.
        out[3 * i + 1] = 1.0f - uv[i].y;
        out[3 * i + 2] = uv[i].z;
    }
    return data;
}

// Coordinates projected onto the mesh's own x-y box. An axis along which the mesh has no
// extent (a flat mesh seen edge-on) gives 0 rather than 0 / 0.
QByteArray packPlanarCoordinates(const aiMesh *mesh)
{
    const unsigned count = mesh->mNumVertices;
    // Limits start inverted, so the first vertex sets both ends of each axis.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (unsigned i = 0; i < count; ++i) {
        minX = qMin(minX, mesh->mVertices[i].x);
        maxX = qMax(maxX, mesh->mVertices[i].x);
        minY = qMin(minY, mesh->mVertices[i].y);
        maxY = qMax(maxY, mesh->mVertices[i].y);
    }
    const float width = maxX - minX, height = maxY - minY;
    QByteArray data(qsizetype(count) * 3 * qsizetype(sizeof(float)), Qt::Uninitialized);
    auto *out = reinterpret_cast<float *>(data.data());
    for (unsigned i = 0; i < count; ++i) {
        // A mesh from x = 2 to x = 6 maps x = 3 to u = 0.25.
        const float u = width > 0 ? (mesh->mVertices[i].x - minX) / width : 0.0f;
        const float v = height > 0 ? (mesh->mVertices[i].y - minY) / height : 0.0f;
        out[3 * i] = u;
        out[3 * i + 1] = 1.0f - v;
        out[3 * i + 2] = 0.0f;
    }
    return data;
}

// The first three indices of every triangle. Faces that are not triangles, or that name a
// vertex the mesh does not have, are left out: the renderer would read past the vertices.
QByteArray packIndices(const aiMesh *mesh, unsigned *count)
{
    // Room for three indices of every face, the most that can be written; the end is cut off below
    // when faces were skipped.
    QByteArray data(qsizetype(mesh->mNumFaces) * 3 * qsizetype(sizeof(quint32)), Qt::Uninitialized);
    auto *out = reinterpret_cast<quint32 *>(data.data());
    // Counts indices, not triangles, as the index attribute's count expects: two accepted faces
    // give 6, and 24 bytes are kept.
    unsigned written = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace &face = mesh->mFaces[f];
        // The length is tested first, since a point or a line has no third index to read.
        if (face.mNumIndices < 3 || face.mIndices[0] >= mesh->mNumVertices
            || face.mIndices[1] >= mesh->mNumVertices || face.mIndices[2] >= mesh->mNumVertices)
            continue;
        out[written++] = face.mIndices[0];
        out[written++] = face.mIndices[1];
        out[written++] = face.mIndices[2];
    }
    data.truncate(qsizetype(written) * qsizetype(sizeof(quint32)));
    *count = written;
    return data;
}

void applyDiffuseTexture(Qt3DExtras::QDiffuseMapMaterial *material, const QImage &image)
{
    auto *texture = new Qt3DRender::QTexture2D(material);
    // Created without a parent; addTextureImage() makes it a child of the texture, which then owns
    // it.
    auto *painted = new MvPaintedTextureImage(image.mirrored(false, true));
    painted->setSize(image.size());
    texture->addTextureImage(painted);
    // A second call for the same material replaces the picture shown. The earlier texture stays a
    // child of the material and is freed with it.
    material->setDiffuse(texture);
    texture->wrapMode()->setX(Qt3DRender::QTextureWrapMode::Repeat);
    texture->wrapMode()->setY(Qt3DRender::QTextureWrapMode::Repeat);
    texture->wrapMode()->setZ(Qt3DRender::QTextureWrapMode::Repeat);
    texture->setMinificationFilter(Qt3DRender::QAbstractTexture::LinearMipMapLinear);
    texture->setMagnificationFilter(Qt3DRender::QAbstractTexture::Linear);
    painted->update();
}

// A material's diffuse colour: the importers' stock greys (0.6 and 0.8) stand for "no colour
// given" and draw white.
QColor meshDiffuseColour(const aiColor4D &c)
{
    // Compared with the exact floats, so a grey only close to these, such as 0.61, keeps its own
    // shade.
    const bool stockGrey = (c.r == 0.6f && c.g == 0.6f && c.b == 0.6f)
                           || (c.r == 0.8f && c.g == 0.8f && c.b == 0.8f);
    if (stockGrey)
        return Qt::white;
    // Clamped because a file may hold values outside 0 to 1: 0.5 becomes 127, 1.5 becomes 255 and
    // -0.2 becomes 0. The material's alpha is dropped, so the colour is opaque.
    const auto channel = [](float value) { return qBound(0, int(value * 255), 255); };
    return QColor(channel(c.r), channel(c.g), channel(c.b), 255);
}

QString textureFileName(const QString &path)
{
    // Both separators count, so "maps\wood.png" and "maps/wood.png" give "wood.png". With neither,
    // both searches return -1 and mid(0) keeps the whole text.
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

} // namespace

// The bounds start inverted, the minimum at the largest float and the maximum at the lowest, so
// the first corner taken in replaces both. loadModelFromFile() puts them back to this state for
// each model it walks.
MvMesh::MvMesh(QObject *parent)
    : QObject(parent)
    , m_boundsMin(FLT_MAX, FLT_MAX, FLT_MAX)
    , m_boundsMax(-FLT_MAX, -FLT_MAX, -FLT_MAX)
{
}

MvMesh::~MvMesh() = default;

Qt3DCore::QEntity *MvMesh::rootEntity() const
{
    return m_rootEntity;
}

Qt3DCore::QTransform *MvMesh::rootTransform() const
{
    return m_rootTransform;
}

void MvMesh::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged(m_source);
}

// Only stores the entity; loadModelFromFile() hangs the model under the root it receives as an
// argument.
void MvMesh::setRootEntity(Qt3DCore::QEntity *entity)
{
    if (m_rootEntity == entity)
        return;
    m_rootEntity = entity;
    emit rootEntityChanged();
}

void MvMesh::setPressPoint(const QVector2D &point)
{
    if (m_pressPoint == point)
        return;
    m_pressPoint = point;
    emit pressPointChanged();
}

void MvMesh::setRotations(const QQuaternion &rotations)
{
    if (m_rotations == rotations)
        return;
    m_rotations = rotations;
    // The camera moves before the signal, so a receiver of rotationsChanged() finds it in place.
    placeCamera();
    emit rotationsChanged();
}

void MvMesh::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    emit isLoadedChanged();
}

// Adds the model as a new child of rootEntity and leaves the children already there alone. The
// scene is touched only after the file has been read and found to hold faces, so the failures up
// to that point add no entities.
int MvMesh::loadModelFromFile(Qt3DCore::QEntity *rootEntity, Qt3DRender::QCamera *camera,
                              const QString &filePath, const QList<QUrl> &assets)
{
    if (!rootEntity || !camera) {
        qWarning("[FAIL] 3D model: no scene to load into");
        return Failed;
    }
    const QFileInfo info(meshLocalPath(filePath));
    if (!info.isFile() || !info.isReadable() || info.size() > MaxFileSize) {
        qWarning() << "[FAIL] 3D model unreadable or too large:" << info.fileName();
        return Failed;
    }
    // Comes after the isFile() check, on which the comparison of canonical paths relies.
    if (!meshListedAmong(assets, info.filePath())) {
        qWarning() << "[FAIL] 3D model is not among the item's files:" << info.fileName();
        return Failed;
    }

    m_filePath = filePath;
    // From here on a failure leaves the object marked as not loaded; the refusals above keep the
    // earlier state.
    setLoaded(false);
    // Owns the scene and frees it when this function returns, so what the entities and textures
    // use must be copied out of it during the walk.
    Assimp::Importer importer;
    // Properties have to be set before ReadFile(). Those for post-processing take effect only when
    // ImportFlags asks for the step that reads them.
    importer.SetPropertyInteger("PP_SBP_REMOVE", 3);
    importer.SetPropertyInteger("PP_SLM_TRIANGLE_LIMIT", 10000);
    importer.SetPropertyInteger("PP_FD_REMOVE", 1);
    importer.SetPropertyInteger("PP_RVC_FLAGS", 872);
    // The importer takes ownership of the handler. A handler is needed besides the checks above
    // because a model can make the importer open further files, such as the material library of an
    // OBJ file.
    importer.SetIOHandler(new MvMeshFileSystem(info.absolutePath(), MaxFileSize));
    accessMeshFiles(assets, true);
    const aiScene *scene = importer.ReadFile(info.absoluteFilePath().toStdString(), ImportFlags);
    // No return stands between start and stop, so the access ends whether or not the read worked.
    accessMeshFiles(assets, false);
    if (!scene || scene->mFlags == AI_SCENE_FLAGS_INCOMPLETE || !scene->mRootNode) {
        qDebug().noquote() << "Error:Model::loadModel, description: "
                                  + QString::fromUtf8(importer.GetErrorString());
        qWarning() << "[FAIL] 3D model could not be read:" << info.fileName();
        return Failed;
    }
    if (meshTriangleCount(scene) == 0) {
        qWarning() << "[FAIL] 3D model holds no faces:" << info.fileName();
        return Failed;
    }

    // Set before the walk, because textureFile() resolves texture names against it.
    m_modelFolder = info.absolutePath();
    if (scene->mNumAnimations > 0) {
        const aiAnimation *animation = scene->mAnimations[0];
        qDebug() << "animation" << animation->mDuration << animation->mTicksPerSecond
                 << QString::fromUtf8(animation->mName.C_Str());
    }
    if (scene->mNumMaterials > 0)
        qDebug() << "material" << QString::fromUtf8(scene->mMaterials[0]->GetName().C_Str());
    if (scene->mNumMeshes > 0)
        qDebug() << "mesh" << QString::fromUtf8(scene->mMeshes[0]->mName.C_Str());

    // Each load frames its own model.
    m_boundsMin = QVector3D(FLT_MAX, FLT_MAX, FLT_MAX);
    m_boundsMax = QVector3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    m_rootTransform = nullptr;
    // One entity holds all that this load creates, so a model that turns out to have nothing to
    // frame can be deleted in one step.
    auto *model = new Qt3DCore::QEntity(rootEntity);
    model->addComponent(new Qt3DCore::QTransform(model));
    Build build;
    build.scene = scene;
    walkNode(build, scene->mRootNode, QMatrix4x4(), model);
    // Testing x is enough to see that no mesh was met, since the axes are widened together: the
    // minimum is then still FLT_MAX and the maximum -FLT_MAX.
    if (!isFiniteVector(m_boundsMin) || !isFiniteVector(m_boundsMax) || m_boundsMin.x() > m_boundsMax.x()) {
        // Nothing drawable was reached, or the vertices are not numbers: nothing to frame.
        delete model;
        // walkNode() had pointed this at a transform that was deleted with the model.
        m_rootTransform = nullptr;
        qWarning() << "[FAIL] 3D model holds no faces:" << info.fileName();
        return Failed;
    }
    // Only now are the bounds complete, with every node visited.
    fitCamera(camera);
    watchFirstFrame(rootEntity);
    return Loaded;
}

// Makes one entity per node and recurses into the children, nesting the entities as the nodes are
// nested, so Qt3D combines the local transforms itself. The accumulated matrix serves only the
// bounds, which need all meshes in one coordinate system.
void MvMesh::walkNode(Build &build, const aiNode *node, const QMatrix4x4 &parentMatrix,
                      Qt3DCore::QEntity *parentEntity)
{
    auto *entity = new Qt3DCore::QEntity(parentEntity);
    entity->setObjectName(QString::fromUtf8(node->mName.C_Str()));
    const QMatrix4x4 local = aiToMatrix(node->mTransformation);
    auto *transform = new Qt3DCore::QTransform(entity);
    transform->setMatrix(local);
    entity->addComponent(transform);
    // Remembered for fitCamera(), which shifts the model through this transform.
    if (node == build.scene->mRootNode)
        m_rootTransform = transform;
    // The parent's matrix stands on the left, so a point goes through the node's own transform
    // first: a node moved by 2 under a parent moved by 3 lies at 5.
    const QMatrix4x4 accumulated = parentMatrix * local;

    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        // A node names its meshes by index in the scene's list, and an index past the end is
        // skipped. A mesh named by several nodes is built once for each of them.
        if (node->mMeshes[i] >= build.scene->mNumMeshes)
            continue;
        const aiMesh *mesh = build.scene->mMeshes[node->mMeshes[i]];
        auto *meshEntity = new Qt3DCore::QEntity(entity);
        // Only the two stored corners, mapped: the box of a turned mesh may come out smaller
        // than the mesh, which the camera's margin covers.
        const QVector3D a = accumulated.map(aiToVector(mesh->mAABB.mMin));
        const QVector3D b = accumulated.map(aiToVector(mesh->mAABB.mMax));
        // Turning can swap the order of the corners, so both go through min and max: a half turn
        // about z takes (0, 0, 0) and (1, 2, 3) to (0, 0, 0) and (-1, -2, 3).
        m_boundsMin = boxMin(m_boundsMin, boxMin(a, b));
        m_boundsMax = boxMax(m_boundsMax, boxMax(a, b));
        buildMesh(build, mesh, meshEntity);
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        walkNode(build, node->mChildren[i], accumulated, entity);
}

// Puts geometry, renderer and material on one entity. The vertex attributes each hold one entry
// per mesh vertex, in the mesh's order, so a single index list serves them all.
void MvMesh::buildMesh(Build &build, const aiMesh *mesh, Qt3DCore::QEntity *entity)
{
    auto *geometry = new Qt3DCore::QGeometry(entity);
    auto *renderer = new Qt3DRender::QGeometryRenderer(entity);
    renderer->setGeometry(geometry);
    renderer->setPrimitiveType(Qt3DRender::QGeometryRenderer::Triangles);

    const unsigned count = mesh->mNumVertices;
    if (mesh->HasNormals())
        addVectorAttribute(geometry, QAttribute::defaultNormalAttributeName(), packVectors(mesh->mNormals, count), count);
    if (mesh->HasTangentsAndBitangents()) {
        addVectorAttribute(geometry, QAttribute::defaultTangentAttributeName(), packTangents(mesh), count);
        addVectorAttribute(geometry, QStringLiteral("vertexBitangent"), packVectors(mesh->mBitangents, count), count);
    }
    // The diffuse map material samples its texture at these coordinates even for a plain colour,
    // so a mesh without its own gets projected ones.
    if (mesh->HasTextureCoords(0)) {
        addVectorAttribute(geometry, QAttribute::defaultTextureCoordinateAttributeName(),
                   packTextureCoordinates(mesh), count);
    } else {
        qDebug("no vt");
        addVectorAttribute(geometry, QAttribute::defaultTextureCoordinateAttributeName(),
                   packPlanarCoordinates(mesh), count);
    }
    QAttribute *positions = addVectorAttribute(geometry, QAttribute::defaultPositionAttributeName(),
                                       packVectors(mesh->mVertices, count), count);
    // Qt3D works out the geometry's bounding volume from this attribute.
    geometry->setBoundingVolumePositionAttribute(positions);

    unsigned indexCount = 0;
    auto *indices = new QAttribute(geometry);
    auto *indexBuffer = new Qt3DCore::QBuffer(indices);
    // Packed before setCount(), because packIndices() reports through indexCount how many indices
    // survived its checks.
    indexBuffer->setData(packIndices(mesh, &indexCount));
    indices->setAttributeType(QAttribute::IndexAttribute);
    indices->setVertexBaseType(QAttribute::UnsignedInt);
    indices->setVertexSize(1);
    indices->setByteOffset(0);
    indices->setByteStride(sizeof(quint32));
    indices->setCount(indexCount);
    indices->setBuffer(indexBuffer);
    geometry->addAttribute(indices);

    auto *material = new Qt3DExtras::QDiffuseMapMaterial(entity);
    // With an index out of range the mesh keeps the material's defaults.
    if (mesh->mMaterialIndex < build.scene->mNumMaterials)
        applyMaterial(build, build.scene->mMaterials[mesh->mMaterialIndex], material);
    entity->addComponent(material);
    entity->addComponent(renderer);
}

// The plain colour goes on first, so a mesh whose picture is missing or unreadable still shows it.
// A picture that loads then replaces the colour; the two are not blended.
void MvMesh::applyMaterial(Build &build, const aiMaterial *source, Qt3DExtras::QDiffuseMapMaterial *material)
{
    float shininess = 0;
    if (source->Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS)
        material->setShininess(shininess);
    aiColor4D diffuse;
    if (source->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) {
        // The colour has to come as a picture, since this material takes its diffuse part only as
        // a texture.
        QImage colour(100, 100, QImage::Format_ARGB32);
        colour.fill(meshDiffuseColour(diffuse));
        applyDiffuseTexture(material, colour);
    }

    aiString path;
    if (aiGetMaterialTexture(source, aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) {
        qDebug() << "get texture fail" << aiGetMaterialTextureCount(source, aiTextureType_DIFFUSE);
        return;
    }
    const QString texturePath = QString::fromUtf8(path.C_Str());
    qInfo() << "texturePathCStr" << texturePath;
    const QImage image = findTexture(build, texturePath);
    if (!image.isNull())
        applyDiffuseTexture(material, image);
}

// Returns the first picture found, or a null image. For "..\maps\wood.png" it looks for an
// embedded picture called "wood.png", then tries the files "../maps/wood.png", "tex/wood.png",
// "texture/wood.png" and "textures/wood.png". A name starting with neither "*" nor "." goes
// straight to the files.
QImage MvMesh::findTexture(Build &build, const QString &path)
{
    if (path.startsWith(u'*') || path.startsWith(u'.')) {
        const QImage image = path.startsWith(u'*') ? embeddedByNumber(build.scene, path)
                                                   : embeddedByName(build.scene, path);
        if (!image.isNull())
            return image;
        qDebug("-----no embed image");
        // "./name" and "*n" name embedded pictures only; "../name" is also a path, whose file
        // name is then looked for inside the model's folder below.
        if (!path.startsWith(QLatin1String("..")))
            return image;
    }
    // Backslashes become slashes first, so that fileName() finds the last part of a path written
    // with either.
    const QString relative = QString(path).replace(u'\\', u'/');
    const QString name = QUrl(relative).fileName();
    for (const QString &candidate : {relative, QStringLiteral("tex/") + name,
                                     QStringLiteral("texture/") + name, QStringLiteral("textures/") + name}) {
        const QImage image = textureFile(candidate);
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage MvMesh::embeddedByNumber(const aiScene *scene, const QString &path) const
{
    bool ok = false;
    const int number = path.mid(1).toInt(&ok);
    // "*2" means the third embedded picture. A negative number must be refused before the cast,
    // which would make it a huge unsigned one.
    if (!ok || number < 0 || unsigned(number) >= scene->mNumTextures || !scene->mTextures[number])
        return {};
    return embeddedImage(*scene->mTextures[number]);
}

QImage MvMesh::embeddedByName(const aiScene *scene, const QString &path) const
{
    // Folders are ignored on both sides, so "./maps/wood.png" finds a picture stored as
    // "wood.png". When several share a name, the first one wins.
    const QString name = textureFileName(path);
    for (unsigned i = 0; i < scene->mNumTextures; ++i) {
        const aiTexture *texture = scene->mTextures[i];
        if (texture && textureFileName(QString::fromUtf8(texture->mFilename.C_Str())) == name)
            return embeddedImage(*texture);
    }
    return {};
}

QImage MvMesh::embeddedImage(const aiTexture &texture)
{
    if (!texture.pcData || texture.mWidth == 0)
        return {};
    // Height 0 marks a whole compressed file, such as a PNG, held in memory; mWidth is then its
    // length in bytes, not a width in pixels.
    if (texture.mHeight == 0) {
        if (texture.mWidth > unsigned(MaxFileSize))
            return {};
        return QImage::fromData(reinterpret_cast<const uchar *>(texture.pcData), int(texture.mWidth));
    }
    // aiTexel is b, g, r, a in memory: ARGB32 on a little-endian machine, byte for byte.
    if (texture.mWidth > 32768 || texture.mHeight > 32768)
        return {};
    // Rows follow each other without padding, four bytes a texel: a width of 256 gives 1024 bytes
    // a row.
    const QImage texels(reinterpret_cast<const uchar *>(texture.pcData), int(texture.mWidth),
                        int(texture.mHeight), qsizetype(texture.mWidth) * 4, QImage::Format_ARGB32);
    // The image above only refers to the scene's memory, which goes with the importer; the copy
    // has its own.
    return texels.copy();
}

QImage MvMesh::textureFile(const QString &relativePath) const
{
    QString refusal;
    const QString path = MvSafePath::resolve(m_modelFolder, relativePath, &refusal);
    // An empty path is the sign of a refusal. It gives a null image, and findTexture() goes on to
    // its next candidate.
    if (path.isEmpty()) {
        qDebug() << "texture outside the model's folder refused:" << relativePath << refusal;
        return {};
    }
    const QUrl url = QUrl::fromLocalFile(path);
    accessMeshFiles({url}, true);
    QImage image;
    if (QFileInfo(path).isFile())
        image.load(path);
    // Reached for a missing file as well, so each start has its stop.
    accessMeshFiles({url}, false);
    return image;
}

void MvMesh::fitCamera(Qt3DRender::QCamera *camera)
{
    const QVector3D extent = m_boundsMax - m_boundsMin;
    const double diagonal = std::sqrt(double(extent.x()) * extent.x() + double(extent.y()) * extent.y()
                                      + double(extent.z()) * extent.z());
    const QVector3D centre = (m_boundsMin + m_boundsMax) / 2;
    // Half the diagonal is the radius of a ball around the box, and 1.1 adds a tenth as margin.
    // Dividing by the tangent of 22.5 degrees gives the distance at which that radius fills half
    // of a 45 degree view: a diagonal of 2 gives 1.1 / 0.414, about 2.66.
    m_distance = diagonal * 0.5 * 1.1 / std::tan(M_PI / 8);
    if (m_rootTransform)
        m_rootTransform->setTranslation(-centre);
    // Kept because setRotations() places the camera later without being given one.
    m_camera = camera;
    placeCamera();
}

// The camera at the fitted distance from the view centre, turned about it by `rotations`.
void MvMesh::placeCamera()
{
    // A model that is a single point has a diagonal of 0, so the camera stays where it is.
    if (!m_camera || m_distance <= 0)
        return;
    const QVector3D centre = m_camera->viewCenter();
    // Up vector and position are turned by the same rotation, so the camera does not roll against
    // its path. With no rotation it stands on the +z side; a quarter turn about y takes it to +x.
    m_camera->setUpVector(m_rotations.rotatedVector(QVector3D(0, 1, 0)));
    m_camera->setPosition(centre + m_rotations.rotatedVector(QVector3D(0, 0, float(m_distance))));
}

// Turns a drag between two points of the view, in pixels with y downwards, into a camera turn by
// the arcball method: both points are lifted onto a ball, and the turn goes about the axis
// perpendicular to them.
void MvMesh::createRotation(const QVector2D &firstPoint, const QVector2D &nextPoint,
                            const QSize &modelSize, Qt3DRender::QCamera *camera)
{
    if (!camera || modelSize.width() <= 0 || modelSize.height() <= 0)
        return;
    const float width = float(modelSize.width()), height = float(modelSize.height());
    // The press point is the middle of the arcball.
    const QVector2D offset = m_pressPoint - QVector2D(float(modelSize.width() / 2), float(modelSize.height() / 2));
    // Pixels become -0.5 to 0.5 with y upwards: in a 200 by 100 view the middle (100, 50) gives
    // (0, 0, 1). Beyond r2 = 0.5 the ball passes into a sheet that flattens outwards, which keeps
    // the root from a negative number. Both forms give z = 0.707 at the seam, so a drag across it
    // does not jump.
    const auto onBall = [width, height](const QVector2D &point) {
        const float x = point.x() / width - 0.5f;
        const float y = (height - point.y()) / height - 0.5f;
        const float r2 = x * x + y * y;
        const float z = r2 <= 0.5f ? std::sqrt(1 - r2) : 0.5f / std::sqrt(r2);
        return QVector3D(x, y, z).normalized();
    };
    const QVector3D va = onBall(firstPoint - offset);
    const QVector3D vb = onBall(nextPoint - offset);
    // vb comes first so that the camera turns against the drag and the model seems to follow it: a
    // drag to the right gives an axis along -y, which takes the camera to the left.
    QVector3D axis = QVector3D::crossProduct(vb, va);
    // No axis, no turn: a quaternion about a zero axis would scale the camera's distance.
    if (axis.isNull())
        return;
    // Rounding can lift the dot product of two unit vectors just above 1, where acos() gives NaN.
    const float d = qBound(-1.0f, QVector3D::dotProduct(va, vb), 1.0f);
    // The turn is twice the angle between the points: 30 degrees on the ball turn the camera by
    // 60.
    const float angle = qRadiansToDegrees(2 * std::acos(d));
    // The axis was found in the camera's own coordinates, while rotateAboutViewCenter() turns in
    // the world's.
    axis = camera->transform()->rotation().rotatedVector(axis);
    // Squares each part but keeps its sign, which leans the axis towards its strongest direction:
    // (0.6, -0.8, 0) becomes (0.36, -0.64, 0).
    axis = QVector3D(axis.x() * std::abs(axis.x()), axis.y() * std::abs(axis.y()), axis.z() * std::abs(axis.z()));
    // Squaring very small parts can round them to zero, so the axis is tested again.
    if (axis.isNull())
        return;
    camera->rotateAboutViewCenter(QQuaternion::fromAxisAndAngle(axis, angle));
    // Set before setRotations(), which places this camera again at the fitted distance.
    m_camera = camera;
    setRotations(camera->transform()->rotation());
}

void MvMesh::watchFirstFrame(Qt3DCore::QEntity *rootEntity)
{
    auto *action = new Qt3DLogic::QFrameAction(rootEntity);
    rootEntity->addComponent(action);
    m_frameAction = action;
    // One modelLoaded() per load: from the first frame, or from the timer when no frame comes.
    auto done = std::make_shared<bool>(false);
    // Shared, because finish is copied into both the signal connection and the timer, and the
    // copies must see the same flag and connection.
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto finish = [this, done, connection] {
        if (*done)
            return;
        *done = true;
        // The action fires on every frame, so it is disconnected after the first.
        disconnect(*connection);
        // The flag is set before the signal, so a receiver of modelLoaded() already sees the model
        // as loaded.
        setLoaded(true);
        emit modelLoaded();
    };
    *connection = connect(action, &Qt3DLogic::QFrameAction::triggered, this, [finish](float) { finish(); });
    // With this object as context, the timer's call is dropped when the object is destroyed first.
    QTimer::singleShot(LoadedFallbackMs, this, finish);
}
