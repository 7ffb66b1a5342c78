// Writes the 3D library at build time: each model is put together from simple solids (boxes,
// cylinders, cones, spheres) in a few colours, written as a Wavefront OBJ with its MTL file, and
// drawn as a preview picture (flat shading through a depth buffer). The build turns each OBJ
// into the FBX file the program ships.
//
// Usage: threedlibrarytool <model folder> <preview folder>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMatrix4x4>
#include <QTextStream>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Position and normal go in pairs, since writeObj gives both the same index in a face. A point
// where flat faces meet at an edge is therefore stored once per face.
struct Vertex
{
    QVector3D position;
    QVector3D normal;
};

// Indices into the vertices of the same Part, counted from 0, with the corners counterclockwise as
// seen from outside the solid. writeObj shifts them to numbers that run through the whole file.
struct Triangle
{
    int a, b, c;
};

// One solid in one colour.
struct Part
{
    // Has to be the name of one of the model's materials: drawPreview falls back to grey for an
    // unknown name, and the OBJ would refer to a material its MTL file lacks.
    QString material;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
};

struct Material
{
    QString name;
    QColor colour;
};

// The name is also the stem of the .obj, .mtl and .png files, so two models sharing one would
// overwrite each other.
struct Model
{
    QString name;
    std::vector<Material> materials;
    std::vector<Part> parts;
};

// Builds a model's parts, each placed by a transform of the unit solid.
class ModelBuilder
{
public:
    explicit ModelBuilder(const QString &name) { m_model.name = name; }

    ModelBuilder &material(const QString &name, const QColor &colour)
    {
        m_model.materials.push_back({name, colour});
        return *this;
    }

    // A box of `size` centred at `centre`, turned by `turn` (degrees about x, y, z).
    ModelBuilder &box(const QString &material, const QVector3D &centre, const QVector3D &size,
                      const QVector3D &turn = {})
    {
        Part part{material, {}, {}};
        static const QVector3D normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const QVector3D &n : normals) {
            // Two axes across the face, ordered so that the face turns outwards.
            const QVector3D u = std::abs(n.y()) > 0.5f ? QVector3D(0, 0, n.y()) : QVector3D(-n.z(), 0, n.x());
            // u x (n x u) gives n back, so the corner order below runs counterclockwise seen from
            // outside. For n = (1, 0, 0), u is (0, 0, 1) and v is (0, -1, 0).
            const QVector3D v = QVector3D::crossProduct(n, u);
            const int first = int(part.vertices.size());
            // The corners lie on a cube of side 1 about the origin, which makes size the full edge
            // lengths. Each face has four vertices of its own, 24 in all, so that the normals stay
            // flat up to the edges.
            for (const auto &[s, t] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                part.vertices.push_back({(n + u * float(s) + v * float(t)) * 0.5f, n});
            part.triangles.push_back({first, first + 1, first + 2});
            part.triangles.push_back({first, first + 2, first + 3});
        }
        add(std::move(part), place(centre, size, turn));
        return *this;
    }

    // A cylinder (or a cone, with a top radius of 0) of height size.y and radii size.x (bottom)
    // and topRadius x size.x, standing on the x-z plane at `centre` before the turn.
    ModelBuilder &cylinder(const QString &material, const QVector3D &centre, const QVector3D &size,
                           const QVector3D &turn = {}, float topRadius = 1.0f, int segments = 32)
    {
        Part part{material, {}, {}};
        // Positive when the solid narrows upwards, which tilts the side normals up; a top radius
        // above 1 makes it negative and tilts them down.
        const float slope = 1.0f - topRadius;
        // One column more than there are segments: the last repeats the first, so the loop below
        // reaches k + 3 without wrapping round. With 32 segments that is 33 columns and 66
        // vertices, bottom ones at even and top ones at odd indices.
        for (int i = 0; i <= segments; ++i) {
            const float a = float(2 * M_PI * i / segments);
            const QVector3D out(std::cos(a), 0, std::sin(a));
            const QVector3D normal = (out + QVector3D(0, slope, 0)).normalized();
            // The unit solid has a radius of 0.5, so size.x and size.z act as diameters: 2.2 gives
            // a radius of 1.1. Unequal values give an ellipse, as in the waterfall's pool.
            part.vertices.push_back({out * 0.5f, normal});
            part.vertices.push_back({out * 0.5f * topRadius + QVector3D(0, 1, 0), normal});
        }
        for (int i = 0; i < segments; ++i) {
            const int k = 2 * i;
            // A cone's side is one triangle per segment: the second would have no area.
            if (topRadius > 0)
                part.triangles.push_back({k, k + 1, k + 3});
            part.triangles.push_back({k, k + 3, k + 2});
        }
        // The caps come after the side because their vertices are appended; the side's indices
        // above count from 0.
        cap(part, 0.0f, 0.5f, {0, -1, 0}, segments);
        if (topRadius > 0)
            cap(part, 1.0f, 0.5f * topRadius, {0, 1, 0}, segments);
        add(std::move(part), place(centre, size, turn));
        return *this;
    }

    ModelBuilder &cone(const QString &material, const QVector3D &centre, const QVector3D &size,
                       const QVector3D &turn = {})
    {
        // A top radius of 0 draws the top ring together into one point, and cylinder() then leaves
        // out the top cap.
        return cylinder(material, centre, size, turn, 0.0f);
    }

    // An ellipsoid of diameters `size` centred at `centre`.
    ModelBuilder &sphere(const QString &material, const QVector3D &centre, const QVector3D &size,
                         const QVector3D &turn = {}, int rings = 16, int segments = 32)
    {
        Part part{material, {}, {}};
        // Rings run from the pole at +y down to the one at -y, each with its first column repeated
        // at the end: by default 17 rings of 33 vertices, 561 in all.
        for (int r = 0; r <= rings; ++r) {
            const float polar = float(M_PI * r / rings);
            for (int s = 0; s <= segments; ++s) {
                const float a = float(2 * M_PI * s / segments);
                const QVector3D n(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
                part.vertices.push_back({n * 0.5f, n});
            }
        }
        for (int r = 0; r < rings; ++r) {
            for (int s = 0; s < segments; ++s) {
                // Index of the quad's upper corner; the ring below starts segments + 1 further on.
                // At each pole a whole ring shares one point, so one of the quad's two triangles
                // has next to no area there.
                const int k = r * (segments + 1) + s;
                part.triangles.push_back({k, k + 1, k + segments + 2});
                part.triangles.push_back({k, k + segments + 2, k + segments + 1});
            }
        }
        add(std::move(part), place(centre, size, turn));
        return *this;
    }

    // Moves the model out, so this is the last call on a builder.
    Model take() { return std::move(m_model); }

private:
    // Adds a disc as a fan round its centre. It has vertices of its own rather than the side's,
    // because the normal here points straight along y.
    static void cap(Part &part, float y, float radius, const QVector3D &normal, int segments)
    {
        const int centre = int(part.vertices.size());
        part.vertices.push_back({{0, y, 0}, normal});
        for (int i = 0; i <= segments; ++i) {
            const float a = float(2 * M_PI * i / segments);
            part.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, normal});
        }
        for (int i = 0; i < segments; ++i) {
            // The angle runs from x towards z, an order that faces down when seen as a fan; a cap
            // that faces up needs its last two corners swapped.
            if (normal.y() > 0)
                part.triangles.push_back({centre, centre + i + 2, centre + i + 1});
            else
                part.triangles.push_back({centre, centre + i + 1, centre + i + 2});
        }
    }

    // Boxes and spheres are centred on `centre`; cylinders and cones stand on it.
    static QMatrix4x4 place(const QVector3D &centre, const QVector3D &size, const QVector3D &turn)
    {
        // Each call multiplies on the right, so a vertex meets them in reverse: scaled first, then
        // turned about x, y and z, then moved. Scaling after the turn would skew the solid. The
        // turn pivots on the unit solid's origin, which for a cylinder is the middle of its base.
        QMatrix4x4 m;
        m.translate(centre);
        m.rotate(turn.z(), 0, 0, 1);
        m.rotate(turn.y(), 0, 1, 0);
        m.rotate(turn.x(), 1, 0, 0);
        m.scale(size);
        return m;
    }

    void add(Part part, const QMatrix4x4 &placement)
    {
        // The inverse transpose keeps normals at right angles to surfaces that are scaled
        // unevenly; the placement itself would tilt them. It needs an inverse, so no size may be
        // 0.
        const QMatrix3x3 normalMatrix = placement.normalMatrix();
        for (Vertex &v : part.vertices) {
            v.position = placement.map(v.position);
            const float *m = normalMatrix.constData();
            const QVector3D n = v.normal;
            // QMatrix3x3 is column-major.
            v.normal = QVector3D(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(),
                                 m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                                 m[2] * n.x() + m[5] * n.y() + m[8] * n.z()).normalized();
        }
        m_model.parts.push_back(std::move(part));
    }

    Model m_model;
};

using V = QVector3D;

// Faces +z: a turn of 90 about x lays a cylinder's axis along z. The rim reaches from z -0.12 to
// 0.04 and the face from -0.05 to 0.07, so the face stands 0.03 proud of the rim.
Model clockModel()
{
    ModelBuilder b(QStringLiteral("math_1_clock"));
    b.material("rim", QColor(180, 40, 40)).material("face", QColor(250, 248, 240)).material("hand", QColor(30, 30, 40));
    b.cylinder("rim", V(0, 0, -0.12f), V(2.2f, 0.16f, 2.2f), V(90, 0, 0), 1, 64);
    b.cylinder("face", V(0, 0, -0.05f), V(2.0f, 0.12f, 2.0f), V(90, 0, 0), 1, 64);
    for (int h = 0; h < 12; ++h) {
        // Sine for x and cosine for y start at the top and go clockwise: hour 3 lands at x = 0.82,
        // y = 0. The turn of -30 degrees per hour keeps each mark pointing at the centre.
        const float a = float(2 * M_PI * h / 12);
        const float len = h % 3 == 0 ? 0.22f : 0.12f;
        b.box("hand", V(0.82f * std::sin(a), 0.82f * std::cos(a), 0.08f), V(0.05f, len, 0.03f),
              V(0, 0, -float(h) * 30));
    }
    // The hands show half past one. Their centres lie half a length out, so each starts about at
    // the middle, and the different z values keep their front faces at separate depths.
    b.box("hand", V(0.22f, 0.22f, 0.1f), V(0.07f, 0.65f, 0.03f), V(0, 0, -45));
    b.box("hand", V(0, -0.3f, 0.12f), V(0.05f, 0.6f, 0.03f), V(0, 0, 0));
    b.cylinder("rim", V(0, 0, 0.08f), V(0.12f, 0.08f, 0.12f), V(90, 0, 0));
    return b.take();
}

// Stands on y = 0 and looks along +x. The solids overlap on purpose: the legs end at 1.15, inside
// the body, whose underside above them is at about 1.11.
Model deerModel()
{
    ModelBuilder b(QStringLiteral("biology_1_deer"));
    b.material("coat", QColor(150, 95, 50)).material("belly", QColor(225, 200, 160)).material("antler", QColor(110, 80, 55));
    b.sphere("coat", V(0, 1.3f, 0), V(1.8f, 0.8f, 0.7f));
    b.sphere("belly", V(0, 1.15f, 0), V(1.4f, 0.5f, 0.6f));
    for (const float x : {-0.6f, 0.6f}) {
        for (const float z : {-0.2f, 0.2f})
            b.cylinder("coat", V(x, 0, z), V(0.14f, 1.15f, 0.14f));
    }
    b.cylinder("coat", V(0.75f, 1.4f, 0), V(0.3f, 0.8f, 0.3f), V(0, 0, -30));
    b.sphere("coat", V(1.2f, 2.15f, 0), V(0.6f, 0.35f, 0.35f), V(0, 0, -20));
    b.cone("belly", V(-0.9f, 1.4f, 0), V(0.2f, 0.3f, 0.2f), V(0, 0, 60));
    for (const float z : {-0.12f, 0.12f}) {
        b.cylinder("antler", V(1.1f, 2.3f, z), V(0.05f, 0.6f, 0.05f), V(z * 150, 0, 10));
        // The branch starts about where the main antler has got to: for z = 0.12 that one leans 18
        // degrees outwards and is near z = 0.22 at height 2.6, against 0.12 * 1.8 = 0.216 here.
        b.cylinder("antler", V(1.08f, 2.6f, z * 1.8f), V(0.04f, 0.35f, 0.04f), V(z * 250, 0, 40));
    }
    return b.take();
}

Model skeletonModel()
{
    ModelBuilder b(QStringLiteral("biology_2_human_skeleton"));
    b.material("bone", QColor(235, 228, 205)).material("joint", QColor(200, 190, 165));
    b.sphere("bone", V(0, 3.05f, 0), V(0.5f, 0.6f, 0.55f));
    b.box("bone", V(0, 2.68f, 0.08f), V(0.3f, 0.16f, 0.3f));
    // Vertebrae 0.08 high at steps of 0.11 leave gaps of 0.03 between them.
    for (int i = 0; i < 9; ++i)
        b.box("joint", V(0, 1.55f + i * 0.11f, -0.1f), V(0.12f, 0.08f, 0.12f));
    for (int i = 0; i < 5; ++i) {
        const float y = 2.35f - i * 0.13f;
        const float w = 0.75f - i * 0.04f;
        b.box("bone", V(0, y, 0), V(w, 0.05f, 0.45f));
    }
    b.box("bone", V(0, 2.5f, 0), V(1.0f, 0.07f, 0.12f));
    b.sphere("bone", V(0, 1.45f, 0), V(0.75f, 0.3f, 0.4f));
    // s mirrors the limbs; it also flips the sign of the turns, so that both arms lean outwards
    // towards the shoulder. The knee ball, from 0.645 to 0.795, hides the gap between shin (up to
    // 0.72) and thigh (from 0.75).
    for (const float s : {-1.0f, 1.0f}) {
        b.cylinder("bone", V(s * 0.5f, 1.8f, 0), V(0.09f, 0.7f, 0.09f), V(0, 0, -s * 8));
        b.sphere("joint", V(s * 0.55f, 1.75f, 0), V(0.13f, 0.13f, 0.13f));
        b.cylinder("bone", V(s * 0.55f, 1.1f, 0), V(0.08f, 0.65f, 0.08f), V(0, 0, -s * 5));
        b.cylinder("bone", V(s * 0.25f, 0.75f, 0), V(0.11f, 0.75f, 0.11f));
        b.sphere("joint", V(s * 0.25f, 0.72f, 0), V(0.15f, 0.15f, 0.15f));
        b.cylinder("bone", V(s * 0.25f, 0.05f, 0), V(0.09f, 0.67f, 0.09f));
        b.box("bone", V(s * 0.25f, 0.03f, 0.1f), V(0.16f, 0.06f, 0.3f));
    }
    return b.take();
}

// The front legs lean in towards each other and back by 6 degrees, while the rear leg leans
// forward by 20, so the three draw together at the top. The canvas shares the 6 degrees to lie
// parallel to the front legs.
Model easelModel()
{
    ModelBuilder b(QStringLiteral("art_1_easel"));
    b.material("wood", QColor(170, 120, 70)).material("canvas", QColor(245, 245, 240)).material("paint", QColor(60, 130, 200));
    b.box("wood", V(-0.55f, 1.4f, 0.2f), V(0.1f, 2.9f, 0.1f), V(-6, 0, -10));
    b.box("wood", V(0.55f, 1.4f, 0.2f), V(0.1f, 2.9f, 0.1f), V(-6, 0, 10));
    b.box("wood", V(0, 1.3f, -0.45f), V(0.1f, 2.7f, 0.1f), V(20, 0, 0));
    b.box("wood", V(0, 0.95f, 0.28f), V(1.5f, 0.1f, 0.22f));
    b.box("canvas", V(0, 1.75f, 0.3f), V(1.4f, 1.2f, 0.06f), V(-6, 0, 0));
    b.sphere("paint", V(-0.2f, 1.85f, 0.35f), V(0.5f, 0.35f, 0.04f), V(-6, 0, 15));
    return b.take();
}

Model paintingFrameModel()
{
    ModelBuilder b(QStringLiteral("art_2_painting_frame"));
    b.material("gold", QColor(205, 165, 60)).material("sky", QColor(120, 180, 230)).material("hill", QColor(80, 150, 70));
    // The bars meet without overlap: top and bottom reach in to y = 0.95 either way, exactly the
    // half height of the 1.9 sides. The opening left is 2.0 by 1.9, the size of the sky.
    b.box("gold", V(0, 1.05f, 0), V(2.4f, 0.2f, 0.15f));
    b.box("gold", V(0, -1.05f, 0), V(2.4f, 0.2f, 0.15f));
    b.box("gold", V(-1.1f, 0, 0), V(0.2f, 1.9f, 0.15f));
    b.box("gold", V(1.1f, 0, 0), V(0.2f, 1.9f, 0.15f));
    b.box("sky", V(0, 0, -0.02f), V(2.0f, 1.9f, 0.04f));
    // The hills bulge through the sky's front face at z = 0, to 0.03 and 0.04, which puts them
    // before it in the depth buffer. The frame, with its front at 0.075, hides what hangs below
    // the opening.
    b.sphere("hill", V(-0.3f, -0.7f, 0.01f), V(1.6f, 0.9f, 0.04f));
    b.sphere("hill", V(0.5f, -0.8f, 0.02f), V(1.2f, 0.6f, 0.04f));
    return b.take();
}

Model batteryModel()
{
    ModelBuilder b(QStringLiteral("chemistry_1_battery"));
    b.material("body", QColor(35, 35, 40)).material("band", QColor(200, 120, 40)).material("metal", QColor(190, 190, 195));
    // Each cylinder starts where the one below ends: 0.08, then 0.08 + 1.6 = 1.68, 2.28 and 2.34.
    // Changing one height means moving all those above it.
    b.cylinder("metal", V(0, 0, 0), V(1.0f, 0.08f, 1.0f));
    b.cylinder("body", V(0, 0.08f, 0), V(1.0f, 1.6f, 1.0f));
    b.cylinder("band", V(0, 1.68f, 0), V(1.0f, 0.6f, 1.0f));
    b.cylinder("metal", V(0, 2.28f, 0), V(1.0f, 0.06f, 1.0f));
    b.cylinder("metal", V(0, 2.34f, 0), V(0.35f, 0.16f, 0.35f));
    return b.take();
}

Model microscopeModel()
{
    ModelBuilder b(QStringLiteral("chemistry_2_microscope"));
    b.material("frame", QColor(235, 235, 235)).material("dark", QColor(45, 45, 55)).material("glass", QColor(140, 190, 220));
    b.box("frame", V(0, 0.1f, 0), V(1.3f, 0.2f, 1.0f));
    b.box("frame", V(-0.4f, 1.0f, 0), V(0.25f, 1.7f, 0.3f), V(0, 0, -8));
    b.box("dark", V(0.15f, 0.95f, 0), V(0.9f, 0.07f, 0.8f));
    // A turn of 20 about z tips the tube towards -x; its top comes to about (-0.18, 2.33), where
    // the eyepiece starts with the same turn. The glass uses 200, which is 20 + 180, to point down
    // along the same slope.
    b.cylinder("dark", V(0.2f, 1.3f, 0), V(0.28f, 1.1f, 0.28f), V(0, 0, 20));
    b.cylinder("frame", V(-0.18f, 2.3f, 0), V(0.2f, 0.35f, 0.2f), V(0, 0, 20));
    b.cylinder("glass", V(0.2f, 1.15f, 0), V(0.12f, 0.2f, 0.12f), V(0, 0, 200));
    b.cylinder("dark", V(-0.45f, 1.2f, 0.2f), V(0.3f, 0.12f, 0.3f), V(90, 0, 0));
    return b.take();
}

Model lightBulbModel()
{
    ModelBuilder b(QStringLiteral("physics_1_light_bulb"));
    b.material("glass", QColor(255, 235, 140)).material("metal", QColor(165, 165, 170)).material("tip", QColor(50, 50, 50));
    b.sphere("glass", V(0, 1.55f, 0), V(1.3f, 1.3f, 1.3f));
    // The top radius is a factor: the neck widens from 0.9 to 0.9 * 1.3 = 1.17 on its way up into
    // the bulb.
    b.cylinder("glass", V(0, 0.7f, 0), V(0.9f, 0.5f, 0.9f), V(0, 0, 0), 1.3f);
    for (int i = 0; i < 4; ++i)
        b.cylinder("metal", V(0, 0.2f + i * 0.13f, 0), V(0.62f - (i % 2) * 0.05f, 0.13f, 0.62f - (i % 2) * 0.05f));
    b.cone("tip", V(0, 0, 0), V(0.4f, 0.22f, 0.4f), V(180, 0, 0));
    return b.take();
}

Model microphoneModel()
{
    ModelBuilder b(QStringLiteral("music_1_microphone"));
    b.material("grille", QColor(170, 175, 180)).material("handle", QColor(30, 30, 35)).material("ring", QColor(200, 60, 60));
    b.sphere("grille", V(0, 2.35f, 0), V(0.8f, 0.8f, 0.8f));
    b.cylinder("ring", V(0, 1.95f, 0), V(0.62f, 0.12f, 0.62f));
    // Widens from 0.32 to 0.512 and ends at 0.2 + 1.75 = 1.95, where the ring begins.
    b.cylinder("handle", V(0, 0.2f, 0), V(0.32f, 1.75f, 0.32f), V(0, 0, 0), 1.6f);
    b.sphere("handle", V(0, 0.2f, 0), V(0.32f, 0.2f, 0.32f));
    return b.take();
}

Model africanDrumModel()
{
    ModelBuilder b(QStringLiteral("music_2_african_drum"));
    b.material("wood", QColor(135, 80, 40)).material("skin", QColor(230, 210, 170)).material("rope", QColor(190, 40, 40));
    // The three wooden pieces join at equal diameters: 0.8 * 0.5 = 0.4 at the waist, then 0.4 *
    // 3.2 = 1.28 at the top, just under the 1.32 of the skin.
    b.cylinder("wood", V(0, 0, 0), V(0.8f, 0.9f, 0.8f), V(0, 0, 0), 0.5f);
    b.cylinder("wood", V(0, 0.9f, 0), V(0.4f, 0.35f, 0.4f));
    b.cylinder("wood", V(0, 1.25f, 0), V(0.4f, 0.85f, 0.4f), V(0, 0, 0), 3.2f);
    b.cylinder("skin", V(0, 2.1f, 0), V(1.32f, 0.06f, 1.32f));
    b.cylinder("rope", V(0, 1.92f, 0), V(1.3f, 0.12f, 1.3f));
    for (int i = 0; i < 12; ++i) {
        const float a = float(2 * M_PI * i / 12);
        // Splitting the 22 degrees between x and z by the angle leans every cord outwards at the
        // top. At a = 0 the turn is -22 about z, towards +x; a quarter round it is 22 about x,
        // towards +z.
        b.box("rope", V(0.48f * std::cos(a), 1.45f, 0.48f * std::sin(a)), V(0.03f, 0.95f, 0.03f),
              V(std::sin(a) * 22, 0, -std::cos(a) * 22));
    }
    return b.take();
}

Model airplaneModel()
{
    ModelBuilder b(QStringLiteral("social_science_1_airplane"));
    b.material("body", QColor(240, 242, 245)).material("stripe", QColor(30, 90, 170)).material("window", QColor(40, 50, 70));
    // Turned by -90 about z, the cylinder runs along +x from -1.6 to 1.6, where the nose sits. The
    // tail cone starts at the same end but turns by +90 and so points the other way.
    b.cylinder("body", V(-1.6f, 0, 0), V(0.5f, 3.2f, 0.5f), V(0, 0, -90));
    b.sphere("body", V(1.6f, 0, 0), V(0.7f, 0.5f, 0.5f));
    b.cone("body", V(-1.6f, 0, 0), V(0.5f, 0.8f, 0.5f), V(0, 0, 90));
    b.box("stripe", V(0, 0, 0), V(0.9f, 0.06f, 3.6f));
    b.box("stripe", V(-2.1f, 0.02f, 0), V(0.5f, 0.05f, 1.3f));
    b.box("stripe", V(-2.15f, 0.45f, 0), V(0.5f, 0.7f, 0.06f), V(0, 0, -15));
    b.box("window", V(1.75f, 0.12f, 0), V(0.2f, 0.12f, 0.42f), V(0, 0, -20));
    for (const float z : {-1.1f, 1.1f})
        b.cylinder("window", V(0.1f, -0.35f, z), V(0.22f, 0.5f, 0.22f), V(0, 0, -90));
    return b.take();
}

Model waterfallModel()
{
    ModelBuilder b(QStringLiteral("geography_1_waterfall"));
    b.material("rock", QColor(120, 110, 100)).material("grass", QColor(90, 160, 70)).material("water", QColor(70, 150, 220));
    b.box("rock", V(-1.2f, 1.0f, 0), V(1.6f, 2.0f, 2.0f));
    b.box("rock", V(1.2f, 1.0f, 0), V(1.6f, 2.0f, 2.0f));
    b.box("rock", V(0, 1.25f, -0.7f), V(0.9f, 2.5f, 0.6f));
    b.box("grass", V(-1.2f, 2.05f, 0), V(1.6f, 0.1f, 2.0f));
    b.box("grass", V(1.2f, 2.05f, 0), V(1.6f, 0.1f, 2.0f));
    b.box("water", V(0, 2.4f, -0.7f), V(0.8f, 0.08f, 0.6f));
    // The tilt brings the foot of the sheet forward, towards the pool. The rocks at either side
    // leave a gap from -0.4 to 0.4, just the sheet's width.
    b.box("water", V(0, 1.2f, -0.35f), V(0.8f, 2.4f, 0.1f), V(-8, 0, 0));
    b.cylinder("water", V(0, 0, 0.6f), V(2.2f, 0.1f, 1.2f));
    return b.take();
}

Model icebergModel()
{
    ModelBuilder b(QStringLiteral("geography_2_iceberg"));
    b.material("sea", QColor(40, 100, 170)).material("ice", QColor(235, 245, 252)).material("shade", QColor(170, 215, 240));
    // The disc's upper face is at y = 0, where the cones stand; the sphere's lowest point, -0.05,
    // stays hidden inside the disc.
    b.cylinder("sea", V(0, -0.1f, 0), V(4.0f, 0.1f, 4.0f));
    b.cone("ice", V(0, 0, 0), V(2.2f, 2.2f, 1.8f));
    b.cone("shade", V(0.7f, 0, 0.4f), V(1.4f, 1.4f, 1.2f), V(0, 30, 0));
    b.cone("ice", V(-0.8f, 0, -0.3f), V(1.3f, 1.6f, 1.2f), V(0, 60, 0));
    b.sphere("shade", V(0.2f, 0.3f, 0.3f), V(1.8f, 0.7f, 1.4f));
    return b.take();
}

// Writes the OBJ and its MTL side by side, since the OBJ names the MTL without a folder. The
// folder has to exist already; false also when either file cannot be opened.
bool writeObj(const Model &model, const QString &folder)
{
    QFile obj(folder + QLatin1Char('/') + model.name + QStringLiteral(".obj"));
    QFile mtl(folder + QLatin1Char('/') + model.name + QStringLiteral(".mtl"));
    if (!obj.open(QIODevice::WriteOnly | QIODevice::Text) || !mtl.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream m(&mtl);
    for (const Material &material : model.materials) {
        m << "newmtl " << material.name << '\n'
          << "Kd " << material.colour.redF() << ' ' << material.colour.greenF() << ' ' << material.colour.blueF() << '\n'
          << "Ks 0.2 0.2 0.2\nNs 30\n\n";
    }
    QTextStream o(&obj);
    o << "mtllib " << model.name << ".mtl\n";
    // OBJ counts vertices from 1 and through the whole file, while a Part counts from 0. After a
    // box of 24 vertices the next part's index 0 becomes 25. Normals are written in step with
    // positions, so one number serves for both.
    int base = 1;
    for (const Part &part : model.parts) {
        for (const Vertex &v : part.vertices)
            o << "v " << v.position.x() << ' ' << v.position.y() << ' ' << v.position.z() << '\n';
        for (const Vertex &v : part.vertices)
            o << "vn " << v.normal.x() << ' ' << v.normal.y() << ' ' << v.normal.z() << '\n';
        o << "usemtl " << part.material << '\n';
        for (const Triangle &t : part.triangles) {
            o << "f " << base + t.a << "//" << base + t.a << ' ' << base + t.b << "//" << base + t.b << ' '
              << base + t.c << "//" << base + t.c << '\n';
        }
        base += int(part.vertices.size());
    }
    return o.status() == QTextStream::Ok && m.status() == QTextStream::Ok;
}

// The model seen from the front right and a little above, lit from the upper left, flat
// shaded through a depth buffer at four times the size and then scaled down (smooth edges).
QImage drawPreview(const Model &model, int side)
{
    // A point is turned about y first and then tilted about x. The other order would tilt the
    // model's upright axis sideways in the picture.
    QMatrix4x4 view;
    view.rotate(20, 1, 0, 0);
    view.rotate(-30, 0, 1, 0);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Part &part : model.parts) {
        for (const Vertex &v : part.vertices) {
            const QVector3D p = view.map(v.position);
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    }
    const int big = side * 4;
    // The longer extent fills 86 percent of the picture: for a side of 256, about 881 of 1024
    // pixels, leaving some 72 at each edge. One scale for both axes keeps the proportions; a model
    // without any extent would divide by zero.
    const float scale = big * 0.86f / std::max(maxX - minX, maxY - minY);
    const float midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    // Screen position (y down) and depth (larger is nearer) of a model point.
    const auto project = [&](const QVector3D &point) {
        const QVector3D p = view.map(point);
        return QVector3D((p.x() - midX) * scale + big / 2.0f, (midY - p.y()) * scale + big / 2.0f, p.z());
    };

    QImage image(big, big, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Starts farther away than any model point, so the first triangle over a pixel is taken.
    std::vector<float> depth(size_t(big) * size_t(big), -1e30f);
    const QVector3D light = QVector3D(-0.5f, 0.8f, 0.6f).normalized();
    for (const Part &part : model.parts) {
        QColor colour = Qt::gray;
        for (const Material &material : model.materials) {
            if (material.name == part.material)
                colour = material.colour;
        }
        for (const Triangle &t : part.triangles) {
            // The normal is taken after the view turn, so the light stays fixed to the viewer, not
            // to the model.
            const QVector3D wa = view.map(part.vertices[size_t(t.a)].position);
            const QVector3D wb = view.map(part.vertices[size_t(t.b)].position);
            const QVector3D wc = view.map(part.vertices[size_t(t.c)].position);
            const QVector3D normal = QVector3D::normal(wa, wb, wc);
            // Ranges from 0.45 edge-on to the light up to 1.0 facing it, so no channel can exceed
            // its full colour. The absolute value makes the result independent of the corner
            // order.
            const float lit = 0.45f + 0.55f * std::abs(QVector3D::dotProduct(normal, light));
            const QRgb rgb = qRgb(int(colour.red() * lit), int(colour.green() * lit), int(colour.blue() * lit));
            const QVector3D a = project(part.vertices[size_t(t.a)].position);
            const QVector3D b = project(part.vertices[size_t(t.b)].position);
            const QVector3D c = project(part.vertices[size_t(t.c)].position);
            // Twice the signed area on screen. Triangles facing away are drawn too and lose to
            // nearer ones by depth; only those seen edge-on are dropped, as the weights divide by
            // this value.
            const float area = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
            if (std::abs(area) < 1e-6f)
                continue;
            const int x0 = std::max(0, int(std::floor(std::min({a.x(), b.x(), c.x()}))));
            const int x1 = std::min(big - 1, int(std::ceil(std::max({a.x(), b.x(), c.x()}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.y(), b.y(), c.y()}))));
            const int y1 = std::min(big - 1, int(std::ceil(std::max({a.y(), b.y(), c.y()}))));
            for (int y = y0; y <= y1; ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = x0; x <= x1; ++x) {
                    const float px = x + 0.5f, py = y + 0.5f;
                    // Weights of the corners at the pixel's centre; dividing by the signed area
                    // makes them positive inside for either corner order. For corners (0, 0), (4,
                    // 0), (0, 4) the area is 16, and pixel (0, 0) gets 0.75, 0.125 and 0.125.
                    const float wA = ((b.x() - px) * (c.y() - py) - (c.x() - px) * (b.y() - py)) / area;
                    const float wB = ((c.x() - px) * (a.y() - py) - (a.x() - px) * (c.y() - py)) / area;
                    const float wC = 1 - wA - wB;
                    if (wA < 0 || wB < 0 || wC < 0)
                        continue;
                    // Plain interpolation is exact because the projection has no perspective.
                    const float z = wA * a.z() + wB * b.z() + wC * c.z();
                    float &stored = depth[size_t(y) * size_t(big) + size_t(x)];
                    // At equal depth the earlier triangle stays, so the order of a model's parts
                    // decides between faces in the same plane.
                    if (z <= stored)
                        continue;
                    stored = z;
                    line[x] = rgb;
                }
            }
        }
    }
    // Each final pixel blends a block of 4 by 4, which also turns the hard outline into partly
    // transparent pixels.
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Exits with 2 for a wrong call and 1 when a folder or file cannot be made. It stops at the first
// failure, and models written before that stay on disk.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: threedlibrarytool <model folder> <preview folder>\n");
        return 2;
    }
    const QString modelFolder = QString::fromLocal8Bit(argv[1]);
    const QString previewFolder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(modelFolder) || !QDir().mkpath(previewFolder))
        return 1;
    // A model is written only if its function is listed here.
    const std::vector<std::function<Model()>> library = {
        clockModel, deerModel, skeletonModel, easelModel, paintingFrameModel, batteryModel,
        microscopeModel, lightBulbModel, microphoneModel, africanDrumModel, airplaneModel,
        waterfallModel, icebergModel};
    for (const auto &make : library) {
        const Model model = make();
        if (!writeObj(model, modelFolder)
            || !drawPreview(model, 256).save(previewFolder + QLatin1Char('/') + model.name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(model.name));
            return 1;
        }
    }
    return 0;
}
