#include "MvTestFamily.h"
#include "LogCapture.h"
#include "MvMesh.h"
#include "MvPaintedTextureImage.h"
#include "TestAppContext.h"
#include "TestSupport.h"

#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QDiffuseMapMaterial>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QTexture>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <memory>

// The 3D model loader on model files the test writes (OBJ with MTL, glTF, a Quake model with a
// painted skin, an FBX made by the assimp command), inspected as the entity trees it builds; no
// frame is drawn, so modelLoaded comes from the loader's fallback timer.
namespace {

using Qt3DCore::QAttribute;

// A root entity with a camera as the three-D item view has them, and the loader.
struct MeshScene
{
    MeshScene()
        : root(std::make_unique<Qt3DCore::QEntity>())
        , camera(new Qt3DRender::QCamera(root.get()))
    {
        camera->setFieldOfView(45);
        camera->setNearPlane(0.01f);
        camera->setFarPlane(100000);
        camera->setPosition(QVector3D(0, 0, 0));
        camera->setViewCenter(QVector3D(0, 0, 0));
    }

    int load(const QString &path) { return load(path, {QUrl::fromLocalFile(path)}); }
    int load(const QString &path, const QList<QUrl> &assets)
    {
        return mesh.loadModelFromFile(root.get(), camera, QUrl::fromLocalFile(path).toString(), assets);
    }

    // The entities that draw a mesh, in tree order.
    QList<Qt3DCore::QEntity *> meshEntities() const
    {
        QList<Qt3DCore::QEntity *> found;
        for (Qt3DCore::QEntity *entity : root->findChildren<Qt3DCore::QEntity *>()) {
            if (!entity->componentsOfType<Qt3DRender::QGeometryRenderer>().isEmpty())
                found << entity;
        }
        return found;
    }

    std::unique_ptr<Qt3DCore::QEntity> root;
    Qt3DRender::QCamera *camera;
    MvMesh mesh;
};

Qt3DCore::QGeometry *geometryOf(Qt3DCore::QEntity *entity)
{
    const auto renderers = entity->componentsOfType<Qt3DRender::QGeometryRenderer>();
    return renderers.isEmpty() ? nullptr : renderers.first()->geometry();
}

QAttribute *attributeOf(Qt3DCore::QEntity *entity, const QString &name)
{
    Qt3DCore::QGeometry *geometry = geometryOf(entity);
    for (QAttribute *attribute : geometry ? geometry->attributes() : QList<QAttribute *>()) {
        if (attribute->name() == name)
            return attribute;
    }
    return nullptr;
}

QList<QVector3D> vectorsOf(const QAttribute *attribute)
{
    QList<QVector3D> vectors;
    const QByteArray data = attribute->buffer()->data();
    const auto *f = reinterpret_cast<const float *>(data.constData());
    for (uint i = 0; i < attribute->count() && (i + 1) * 12 <= uint(data.size()); ++i)
        vectors << QVector3D(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    return vectors;
}

QList<QVector3D> vectorsOf(Qt3DCore::QEntity *entity, const QString &name)
{
    const QAttribute *attribute = attributeOf(entity, name);
    return attribute ? vectorsOf(attribute) : QList<QVector3D>();
}

// The picture of the diffuse texture a mesh draws with (the last one applied), as it is handed
// to the renderer (mirrored); null when it has none of the loader's own.
QImage diffuseImage(Qt3DCore::QEntity *entity)
{
    const auto materials = entity->componentsOfType<Qt3DExtras::QDiffuseMapMaterial>();
    if (materials.isEmpty() || !materials.first()->diffuse())
        return {};
    const auto images = materials.first()->diffuse()->textureImages();
    const auto *painted = images.isEmpty() ? nullptr : dynamic_cast<const MvPaintedTextureImage *>(images.first());
    return painted ? painted->image() : QImage();
}

QByteArray pictureAsPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage plainPicture(const QColor &colour, const QSize &size = QSize(4, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A cube of side 2 around the origin without texture coordinates, with `mtl` as its material.
QByteArray cubeObj(const QByteArray &material = {})
{
    QByteArray obj = material.isEmpty() ? QByteArray() : "mtllib cube.mtl\nusemtl m\n";
    return obj + "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                 "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 5 8 4 1\n";
}

// A little-endian Quake model (version 6) of one triangle whose 8 x 8 skin holds palette
// colour 79 in its upper half and 208 in its lower half: the importer hands such skins over as
// raw texels, not as a compressed picture.
QByteArray quakeModelWithSkin()
{
    QByteArray data("IDPO");
    const auto putInt = [&data](qint32 v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); };
    const auto putFloat = [&data](float v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); };
    putInt(6);
    for (float v : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f})
        putFloat(v);  // scale, origin, radius, eye position
    for (qint32 v : {1, 8, 8, 3, 1, 1, 0, 0})
        putInt(v);  // skins, skin width and height, vertices, triangles, frames, sync, flags
    putFloat(1.0f);
    putInt(0);  // one plain skin
    for (int y = 0; y < 8; ++y)
        data.append(QByteArray(8, char(y < 4 ? 79 : 208)));
    for (qint32 v : {0, 0, 0, 0, 7, 0, 0, 0, 7})
        putInt(v);  // texture coordinates: on seam, s, t
    for (qint32 v : {1, 0, 1, 2})
        putInt(v);  // front-facing triangle
    putInt(0);  // a plain frame
    data.append("\x00\x00\x00\x00\x0a\x0a\x00\x00", 8);
    data.append(QByteArray("frame").leftJustified(16, '\0'));
    data.append("\x00\x00\x00\x00\x0a\x00\x00\x00\x00\x0a\x00\x00", 12);
    return data;
}

} // namespace

class TestMvMesh : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    bool write(const QString &name, const QByteArray &bytes) const
    {
        return QDir().mkpath(QFileInfo(path(name)).absolutePath()) && TestSupport::writeBytes(path(name), bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        installTestAppContext(m_home.path());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Files outside the model's folder live beside "model/".
        QVERIFY(QDir().mkpath(path(QStringLiteral("model"))));
    }

    // Diffuse colours become a 100 x 100 colour texture; the importers' stock greys draw white.
    void diffuseColourTexture_data()
    {
        QTest::addColumn<QByteArray>("kd");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("stock grey 0.6") << QByteArray("0.6 0.6 0.6") << QColor(Qt::white);
        QTest::newRow("stock grey 0.8") << QByteArray("0.8 0.8 0.8") << QColor(Qt::white);
        QTest::newRow("blue-grey") << QByteArray("0.6 0.6 0.8") << QColor(153, 153, 204);
        QTest::newRow("plain colour") << QByteArray("0.2 0.4 1.0") << QColor(51, 102, 255);
    }

    void diffuseColourTexture()
    {
        QFETCH(QByteArray, kd);
        QFETCH(QColor, colour);

        QVERIFY(write("model/cube.obj", cubeObj("m")));
        QVERIFY(write("model/cube.mtl", "newmtl m\nKd " + kd + "\nNs 25\n"));
        MeshScene scene;
        QCOMPARE(scene.load(path("model/cube.obj")), 0);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        const QImage image = diffuseImage(meshes.first());
        QCOMPARE(image.size(), QSize(100, 100));
        QCOMPARE(image.pixelColor(50, 50), colour);
        const auto material = meshes.first()->componentsOfType<Qt3DExtras::QDiffuseMapMaterial>().first();
        QCOMPARE(material->shininess(), 25.0f);
        auto *texture = qobject_cast<Qt3DRender::QTexture2D *>(material->diffuse());
        QVERIFY(texture);
        QCOMPARE(texture->wrapMode()->x(), Qt3DRender::QTextureWrapMode::Repeat);
        QCOMPARE(texture->wrapMode()->y(), Qt3DRender::QTextureWrapMode::Repeat);
        QCOMPARE(texture->magnificationFilter(), Qt3DRender::QAbstractTexture::Linear);
    }

    // Texture files named by a material are looked for inside the model's folder only: the path
    // as written (backslashes as slashes), then its file name in tex/, texture/ and textures/.
    // A name that leaves the folder reads nothing outside it; "." names only embedded pictures.
    void textureFileLookup_data()
    {
        QTest::addColumn<QByteArray>("mapKd");
        QTest::addColumn<QStringList>("files");  // name=colour, under the test folder
        QTest::addColumn<QColor>("colour");      // white: the colour texture stayed

        const QColor red(220, 20, 20), green(20, 200, 40), blue(30, 60, 220);
        QTest::newRow("backslashes, found in tex/") << QByteArray("textures\\wood.png")
            << QStringList{"model/tex/wood.png=#dc1414"} << red;
        QTest::newRow("path as written comes first") << QByteArray("wood.png")
            << QStringList{"model/wood.png=#14c828", "model/tex/wood.png=#dc1414"} << green;
        QTest::newRow("file name in texture/") << QByteArray("maps/wood.png")
            << QStringList{"model/texture/wood.png=#1e3cdc"} << blue;
        QTest::newRow("file name in textures/") << QByteArray("C:\\art\\wood.png")
            << QStringList{"model/textures/wood.png=#1e3cdc"} << blue;
        QTest::newRow("parent folder is not read") << QByteArray("../secret.png")
            << QStringList{"secret.png=#dc1414"} << QColor(Qt::white);
        QTest::newRow("parent path, file name found inside") << QByteArray("../wood.png")
            << QStringList{"wood.png=#dc1414", "model/tex/wood.png=#14c828"} << green;
        QTest::newRow("absolute path is not read") << QByteArray("@/secret.png")
            << QStringList{"secret.png=#dc1414"} << QColor(Qt::white);
        QTest::newRow("dot path is never a file") << QByteArray("./wood.jpg")
            << QStringList{"model/wood.jpg=#dc1414"} << QColor(Qt::white);
        QTest::newRow("missing everywhere") << QByteArray("wood.png") << QStringList{} << QColor(Qt::white);
        QTest::newRow("embedded number without pictures") << QByteArray("*0")
            << QStringList{"model/*0=#dc1414"} << QColor(Qt::white);
    }

    void textureFileLookup()
    {
        QFETCH(QByteArray, mapKd);
        QFETCH(QStringList, files);
        QFETCH(QColor, colour);

        for (const QString &file : files) {
            const QStringList parts = file.split(u'=');
            QVERIFY(write(parts[0], pictureAsPng(plainPicture(QColor(parts[1])))));
        }
        mapKd.replace("@", m_dir->path().toUtf8());
        QVERIFY(write("model/cube.obj", cubeObj("m")));
        QVERIFY(write("model/cube.mtl", "newmtl m\nKd 0.6 0.6 0.6\nmap_Kd " + mapKd + "\n"));
        LogCapture log;
        MeshScene scene;
        QCOMPARE(scene.load(path("model/cube.obj")), 0);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        QCOMPARE(diffuseImage(meshes.first()).pixelColor(0, 0), colour);
        if (mapKd.startsWith('.') || mapKd.startsWith('*'))
            QCOMPARE(log.count(QStringLiteral("-----no embed image")), 1);
    }

    // glTF pictures in data URIs are embedded textures: "*0" takes the first, "*2" names one the
    // file does not have (no texture), and "./wood.jpg" finds the embedded picture of that name
    // while a file of that name beside the model is not read.
    void gltfEmbeddedTextures()
    {
        const QColor red(200, 30, 30);
        QVERIFY(write("model/wood.jpg", pictureAsPng(plainPicture(QColor(30, 60, 220)))));
        QByteArray geometry;
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) {
            char b[4];
            qToLittleEndian(v, b);
            geometry.append(b, 4);
        }
        geometry.append("\x00\x00\x01\x00\x02\x00", 6);
        const QByteArray gltf =
            QByteArray("{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0, 1, 2]}],"
                       " \"nodes\": [{\"mesh\": 0}, {\"mesh\": 1, \"translation\": [2, 0, 0]},"
                       " {\"mesh\": 2, \"translation\": [4, 0, 0]}],"
                       " \"meshes\": ["
                       "{\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"TEXCOORD_0\": 1}, \"indices\": 2, \"material\": 0}]},"
                       " {\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"TEXCOORD_0\": 1}, \"indices\": 2, \"material\": 1}]},"
                       " {\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"TEXCOORD_0\": 1}, \"indices\": 2, \"material\": 2}]}],"
                       " \"materials\": [{\"pbrMetallicRoughness\": {\"baseColorTexture\": {\"index\": 0}}},"
                       " {\"pbrMetallicRoughness\": {\"baseColorTexture\": {\"index\": 1}}},"
                       " {\"pbrMetallicRoughness\": {\"baseColorTexture\": {\"index\": 2}}}],"
                       " \"textures\": [{\"source\": 0}, {\"source\": 1}, {\"source\": 2}],"
                       " \"images\": [{\"uri\": \"data:image/png;base64,")
            + pictureAsPng(plainPicture(red)).toBase64()
            + "\", \"name\": \"wood.jpg\"}, {\"uri\": \"*2\"}, {\"uri\": \"./wood.jpg\"}],"
              " \"buffers\": [{\"uri\": \"data:application/octet-stream;base64,"
            + geometry.toBase64()
            + "\", \"byteLength\": 66}],"
              " \"bufferViews\": [{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 36},"
              " {\"buffer\": 0, \"byteOffset\": 36, \"byteLength\": 24},"
              " {\"buffer\": 0, \"byteOffset\": 60, \"byteLength\": 6}],"
              " \"accessors\": [{\"bufferView\": 0, \"componentType\": 5126, \"count\": 3, \"type\": \"VEC3\","
              " \"min\": [0, 0, 0], \"max\": [1, 1, 0]},"
              " {\"bufferView\": 1, \"componentType\": 5126, \"count\": 3, \"type\": \"VEC2\"},"
              " {\"bufferView\": 2, \"componentType\": 5123, \"count\": 3, \"type\": \"SCALAR\"}]}";
        QVERIFY(write("model/scene.gltf", gltf));
        LogCapture log;
        MeshScene scene;
        QCOMPARE(scene.load(path("model/scene.gltf")), 0);
        // Each triangle is told by where it lies.
        QMap<int, QColor> colourAt;
        for (Qt3DCore::QEntity *entity : scene.meshEntities()) {
            const QList<QVector3D> positions = vectorsOf(entity, QAttribute::defaultPositionAttributeName());
            QVERIFY(!positions.isEmpty());
            const QImage image = diffuseImage(entity);
            colourAt.insert(qRound(positions.first().x()) / 2 * 2, image.isNull() ? QColor() : image.pixelColor(0, 0));
        }
        QCOMPARE(colourAt.value(0), red);
        QCOMPARE(colourAt.value(2), QColor(Qt::white));
        QCOMPARE(colourAt.value(4), red);
        QCOMPARE(log.count(QStringLiteral("-----no embed image")), 1);
    }

    // A skin of raw texels (height above 0) becomes a picture of those texels, mirrored
    // vertically on its way to the renderer.
    void rawTexelsTexture()
    {
        QVERIFY(write("model/skin.mdl", quakeModelWithSkin()));
        MeshScene scene;
        QCOMPARE(scene.load(path("model/skin.mdl")), 0);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        const QImage image = diffuseImage(meshes.first());
        QCOMPARE(image.size(), QSize(8, 8));
        // The upper half of the skin is dark red and its lower half blue in the default palette.
        QCOMPARE(image.pixelColor(3, 7), QColor(127, 0, 0));
        QCOMPARE(image.pixelColor(3, 0), QColor(0, 0, 255));
    }

    // Every mesh carries its attributes as packed vectors of three floats with their own buffers,
    // positions as its bounds, and three indices per triangle.
    void meshAttributes()
    {
        QVERIFY(write("model/quad.obj",
                      "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nvt 0.25 0.75\nvt 1 0.75\nvt 1 1\nvt 0.25 1\n"
                      "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"));
        MeshScene scene;
        QCOMPARE(scene.load(path("model/quad.obj")), 0);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        Qt3DCore::QGeometry *geometry = geometryOf(meshes.first());
        QStringList names;
        for (const QAttribute *attribute : geometry->attributes()) {
            names << attribute->name();
            if (attribute->attributeType() == QAttribute::VertexAttribute) {
                QCOMPARE(attribute->vertexBaseType(), QAttribute::Float);
                QCOMPARE(attribute->vertexSize(), 3u);
                QCOMPARE(attribute->byteStride(), 12u);
                QCOMPARE(attribute->count(), 4u);
                QCOMPARE(attribute->buffer()->data().size(), 48);
            }
        }
        QCOMPARE(names, (QStringList{QAttribute::defaultNormalAttributeName(), QAttribute::defaultTangentAttributeName(),
                                     QStringLiteral("vertexBitangent"), QAttribute::defaultTextureCoordinateAttributeName(),
                                     QAttribute::defaultPositionAttributeName(), QString()}));
        QCOMPARE(geometry->boundingVolumePositionAttribute(), attributeOf(meshes.first(), QAttribute::defaultPositionAttributeName()));
        const QAttribute *indices = geometry->attributes().last();
        QCOMPARE(indices->attributeType(), QAttribute::IndexAttribute);
        QCOMPARE(indices->vertexBaseType(), QAttribute::UnsignedInt);
        QCOMPARE(indices->count(), 6u);
        QCOMPARE(indices->buffer()->data().size(), 24);

        const QList<QVector3D> positions = vectorsOf(meshes.first(), QAttribute::defaultPositionAttributeName());
        const QList<QVector3D> uvs = vectorsOf(meshes.first(), QAttribute::defaultTextureCoordinateAttributeName());
        const QList<QVector3D> normals = vectorsOf(meshes.first(), QAttribute::defaultNormalAttributeName());
        const QList<QVector3D> tangents = vectorsOf(meshes.first(), QAttribute::defaultTangentAttributeName());
        for (int i = 0; i < positions.size(); ++i) {
            // The file's coordinates come through as written (the importer's flip and the
            // loader's 1 - v cancel out).
            const QVector3D p = positions[i];
            const QVector3D expected(p.x() < 1 ? 0.25f : 1.0f, p.y() < 0.5f ? 0.75f : 1.0f, 0);
            QVERIFY2(qFuzzyCompare(uvs[i], expected), qPrintable(QStringLiteral("vertex %1").arg(i)));
            QVERIFY(qFuzzyCompare(normals[i], QVector3D(0, 0, 1)));
            QVERIFY(std::abs(tangents[i].length() - 1) < 1e-4f);
            QVERIFY(std::abs(QVector3D::dotProduct(tangents[i], normals[i])) < 1e-4f);
        }
    }

    // Without texture coordinates a mesh's pictures are projected onto its own x-y box; an axis
    // along which it has no extent gives 0, never 0 / 0.
    void planarTextureCoordinates_data()
    {
        QTest::addColumn<QByteArray>("obj");
        // Per vertex position, the coordinate it gets (u, 1 - v).
        QTest::addColumn<QList<QPair<QVector3D, QVector3D>>>("expected");

        QTest::newRow("upright triangle") << QByteArray("v 0 0 0\nv 2 0 1\nv 0 4 0\nf 1 2 3\n")
            << QList<QPair<QVector3D, QVector3D>>{{{0, 0, 0}, {0, 1, 0}}, {{2, 0, 1}, {1, 1, 0}}, {{0, 4, 0}, {0, 0, 0}}};
        QTest::newRow("flat quad on the floor") << QByteArray("v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nf 1 4 3 2\n")
            << QList<QPair<QVector3D, QVector3D>>{{{-1, 0, -1}, {0, 1, 0}}, {{1, 0, -1}, {1, 1, 0}},
                                                  {{1, 0, 1}, {1, 1, 0}}, {{-1, 0, 1}, {0, 1, 0}}};
    }

    void planarTextureCoordinates()
    {
        QFETCH(QByteArray, obj);
        using Expected = QList<QPair<QVector3D, QVector3D>>;
        QFETCH(Expected, expected);

        QVERIFY(write("model/flat.obj", obj));
        LogCapture log;
        MeshScene scene;
        QCOMPARE(scene.load(path("model/flat.obj")), 0);
        QCOMPARE(log.count(QStringLiteral("no vt")), 1);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        const QList<QVector3D> positions = vectorsOf(meshes.first(), QAttribute::defaultPositionAttributeName());
        const QList<QVector3D> uvs = vectorsOf(meshes.first(), QAttribute::defaultTextureCoordinateAttributeName());
        QCOMPARE(positions.size(), expected.size());
        QCOMPARE(uvs.size(), expected.size());
        for (const auto &[position, uv] : expected) {
            const qsizetype i = positions.indexOf(position);
            QVERIFY2(i >= 0, "every vertex of the file is drawn");
            QCOMPARE(uvs[i], uv);
        }
    }

    // The camera looks at the model from the distance at which its box fits the 45° view, and
    // the model is moved so that its box centre is at the origin. A second load frames its own
    // model, not the first one's box as well.
    void cameraFitsTheBox_data()
    {
        QTest::addColumn<QVector3D>("centre");
        QTest::addColumn<QVector3D>("size");

        QTest::newRow("unit cube at the origin") << QVector3D(0, 0, 0) << QVector3D(1, 1, 1);
        QTest::newRow("unit cube elsewhere") << QVector3D(5, -3, 2) << QVector3D(1, 1, 1);
        QTest::newRow("long box") << QVector3D(-1, 10, 0) << QVector3D(2, 4, 6);
    }

    void cameraFitsTheBox()
    {
        QFETCH(QVector3D, centre);
        QFETCH(QVector3D, size);

        QByteArray obj;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D p = centre + QVector3D(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                                   corner & 4 ? 0.5f : -0.5f) * size;
            obj += "v " + QByteArray::number(p.x()) + ' ' + QByteArray::number(p.y()) + ' ' + QByteArray::number(p.z()) + '\n';
        }
        obj += "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
        QVERIFY(write("model/box.obj", obj));
        QVERIFY(write("model/big.obj", "v -50 -50 -50\nv 50 -50 -50\nv 0 50 50\nf 1 2 3\n"));
        MeshScene scene;
        QCOMPARE(scene.load(path("model/big.obj")), 0);
        QCOMPARE(scene.load(path("model/box.obj")), 0);

        const double distance = double(size.length()) * 0.55 / std::tan(M_PI / 8);
        QVERIFY(qFuzzyCompare(scene.camera->position(), QVector3D(0, 0, float(distance))));
        QCOMPARE(scene.camera->viewCenter(), QVector3D(0, 0, 0));
        QVERIFY(scene.mesh.rootTransform());
        QVERIFY(qFuzzyCompare(scene.mesh.rootTransform()->translation() + QVector3D(1, 1, 1), -centre + QVector3D(1, 1, 1)));
        QVERIFY(qFuzzyCompare(scene.mesh.boundsMin(), centre - size / 2));
        QVERIFY(qFuzzyCompare(scene.mesh.boundsMax(), centre + size / 2));
    }

    // A drag turns the camera about the view centre at the same distance; a drag of no length
    // turns nothing.
    void dragTurnsTheCamera()
    {
        QVERIFY(write("model/cube.obj", cubeObj()));
        MeshScene scene;
        QCOMPARE(scene.load(path("model/cube.obj")), 0);
        const QVector3D start = scene.camera->position();
        const QSize area(400, 300);
        scene.mesh.setPressPoint(QVector2D(200, 150));
        QSignalSpy turned(&scene.mesh, &MvMesh::rotationsChanged);

        scene.mesh.createRotation(QVector2D(200, 150), QVector2D(200, 150), area, scene.camera);
        QCOMPARE(scene.camera->position(), start);
        QCOMPARE(turned.count(), 0);
        QCOMPARE(scene.mesh.rotations(), QQuaternion());

        // Dragging to the right turns the model to the right: the camera goes to the left.
        scene.mesh.createRotation(QVector2D(200, 150), QVector2D(260, 150), area, scene.camera);
        QCOMPARE(turned.count(), 1);
        const QVector3D moved = scene.camera->position();
        QVERIFY2(moved.x() < -0.1f, qPrintable(QStringLiteral("camera at %1").arg(moved.x())));
        QVERIFY(std::abs(moved.y()) < 1e-3f);
        QVERIFY(std::abs(moved.length() - start.length()) < 1e-3f * start.length());
        const QQuaternion cameraTurn = scene.camera->transform()->rotation();
        // q and -q are the same turn: the camera's transform may hold either.
        const float alignment = std::abs(QQuaternion::dotProduct(scene.mesh.rotations().normalized(), cameraTurn.normalized()));
        QVERIFY2(alignment > 1 - 1e-4f, qPrintable(QStringLiteral("rotations differ from the camera's turn: %1").arg(alignment)));
        QVERIFY(!scene.mesh.rotations().isIdentity());
    }

    // Files the loader refuses or cannot read leave the scene and the camera as they were.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("warning");

        QTest::newRow("not among the item's files") << "cube.obj" << cubeObj() << false << "is not among the item's files";
        QTest::newRow("points only") << "points.obj" << QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\n") << true
                                     << "could not be read";
        QTest::newRow("not a model") << "model.fbx" << QByteArray("Kaydara FBX Binary  \0", 21) << true
                                     << "could not be read";
        QTest::newRow("unknown format") << "notes.txt" << QByteArray("hello") << true << "could not be read";
        QTest::newRow("missing") << "gone.obj" << QByteArray() << true << "unreadable or too large";
    }

    void refusedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, listed);
        QFETCH(QString, warning);

        const QString model = path(QStringLiteral("model/") + file);
        if (!bytes.isEmpty())
            QVERIFY(write(QStringLiteral("model/") + file, bytes));
        MeshScene scene;
        scene.camera->setPosition(QVector3D(1, 2, 3));
        QSignalSpy loaded(&scene.mesh, &MvMesh::modelLoaded);
        LogCapture log;
        const QList<QUrl> assets = listed ? QList<QUrl>{QUrl::fromLocalFile(model)} : QList<QUrl>{};
        QCOMPARE(scene.load(model, assets), -1);
        QVERIFY2(log.count(QStringLiteral("[FAIL] 3D model ") + warning) == 1, qPrintable(log.lines().join(u'\n')));
        QCOMPARE(scene.root->childNodes().size(), 1);  // the camera alone
        QCOMPARE(scene.camera->position(), QVector3D(1, 2, 3));
        QVERIFY(!loaded.wait(MvMesh::LoadedFallbackMs + 300));
    }

    // A file larger than the cap is refused before the importer opens it.
    void oversizedFileIsRefused()
    {
        QFile file(path(QStringLiteral("model/huge.stl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(MvMesh::MaxFileSize + 1));  // sparse: no disk is used
        file.close();
        MeshScene scene;
        LogCapture log;
        QCOMPARE(scene.load(file.fileName()), -1);
        QCOMPARE(log.count(QStringLiteral("[FAIL] 3D model unreadable or too large")), 1);
        QCOMPARE(log.count(QStringLiteral("Error:Model::loadModel")), 0);
    }

    // Material files named outside the model's folder are not read by the importer either.
    void materialOutsideTheFolderIsNotRead()
    {
        QVERIFY(write("other.mtl", "newmtl m\nKd 0.1 0.9 0.1\n"));
        QVERIFY(write("model/cube.obj", "mtllib ../other.mtl\n" + cubeObj().prepend("usemtl m\n")));
        MeshScene scene;
        QCOMPARE(scene.load(path("model/cube.obj")), 0);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        QVERIFY(diffuseImage(meshes.first()).pixelColor(0, 0) != QColor(25, 229, 25));
    }

    // An FBX file as the assimp command writes it loads like the OBJ it was made from.
    void fbxFromTheExportCommand()
    {
        QVERIFY(write("model/cube.obj", cubeObj("m")));
        QVERIFY(write("model/cube.mtl", "newmtl m\nKd 0.2 0.4 1.0\n"));
        QProcess assimp;
        assimp.start(QStringLiteral("assimp"), {QStringLiteral("export"), path(QStringLiteral("model/cube.obj")),
                                                path(QStringLiteral("model/cube.fbx")), QStringLiteral("-ffbxa")});
        QVERIFY2(assimp.waitForFinished(30000) && assimp.exitCode() == 0, "assimp-utils is missing");
        MeshScene scene;
        QCOMPARE(scene.load(path("model/cube.fbx")), 0);
        const auto meshes = scene.meshEntities();
        QCOMPARE(meshes.size(), 1);
        QCOMPARE(attributeOf(meshes.first(), QString())->count(), 36u);
        QCOMPARE(diffuseImage(meshes.first()).pixelColor(0, 0), QColor(51, 102, 255));
        QVERIFY(qFuzzyCompare(scene.mesh.boundsMax() - scene.mesh.boundsMin(), QVector3D(2, 2, 2)));
    }

    // modelLoaded comes once per load, and the loader says it is loaded from then on.
    void modelLoadedOncePerLoad()
    {
        QVERIFY(write("model/cube.obj", cubeObj()));
        MeshScene scene;
        QSignalSpy loaded(&scene.mesh, &MvMesh::modelLoaded);
        QCOMPARE(scene.load(path("model/cube.obj")), 0);
        QVERIFY(!scene.mesh.isLoaded());
        QVERIFY(loaded.wait(MvMesh::LoadedFallbackMs * 3));
        QVERIFY(scene.mesh.isLoaded());
        QTest::qWait(MvMesh::LoadedFallbackMs);
        QCOMPARE(loaded.count(), 1);
    }
};

MV_TEST_MAIN(TestMvMesh)
#include "tst_mvmesh.moc"
