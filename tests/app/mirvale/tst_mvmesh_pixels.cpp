// A textured cube in the real three-D item view, drawn by Qt 3D through Mesa on the suite's
// virtual X server and compared with a reviewed picture: the texture's four colours on the
// faces the turned camera sees, lit from the front. modelLoaded (the view's isLoaded) must
// arrive from the drawing. With MIRVALE_UPDATE_REFERENCE=1 the run writes a new reference.

#include "MvMesh.h"
#include "PixelWindow.h"
#include "ReferencePicture.h"
#include "TestAppContext.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuaternion>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestMvMeshPixels : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    std::unique_ptr<PixelWindow> m_window;
    ReferencePicture m_references{QStringLiteral(MESH_REFERENCE_DIR), QStringLiteral(MESH_OUTPUT_DIR)};

    // A cube of side 2 whose every face shows the whole texture, and a texture of four colour
    // quarters (red, green, blue, yellow from the top left, clockwise).
    bool writeTexturedCube()
    {
        QImage texture(64, 64, QImage::Format_RGB32);
        QPainter painter(&texture);
        painter.fillRect(0, 0, 32, 32, QColor(220, 40, 40));
        painter.fillRect(32, 0, 32, 32, QColor(40, 180, 60));
        painter.fillRect(32, 32, 32, 32, QColor(40, 80, 220));
        painter.fillRect(0, 32, 32, 32, QColor(240, 200, 40));
        painter.end();
        return QDir().mkpath(m_dir.filePath(QStringLiteral("textures")))
            && texture.save(m_dir.filePath(QStringLiteral("textures/quarters.png")))
            && TestSupport::writeBytes(m_dir.filePath(QStringLiteral("cube.mtl")),
                                       "newmtl faces\nKd 0.6 0.6 0.6\nmap_Kd textures/quarters.png\n")
            && TestSupport::writeBytes(m_dir.filePath(QStringLiteral("cube.obj")),
                                       "mtllib cube.mtl\n"
                                       "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl faces\n"
                                       "f 1/1 4/2 3/3 2/4\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\n"
                                       "f 2/1 3/2 7/3 6/4\nf 3/1 4/2 8/3 7/4\nf 5/1 8/2 4/3 1/4\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_dir.isValid());
        installTestAppContext(m_home.path());
        QVERIFY(writeTexturedCube());
        m_window = std::make_unique<PixelWindow>();
        QVERIFY2(m_window->load("import QtQuick\nimport Mirvale.Views\n"
                                "Rectangle { color: \"white\"; width: 360; height: 360\n"
                                "  MVLThreeDView { objectName: \"view\"; anchors.fill: parent } }",
                                QUrl()),
                 qPrintable(m_window->errorString()));
        QVERIFY(m_window->show(QSize(360, 360)));
    }

    void cleanupTestCase() { m_window.reset(); }

    void texturedCube()
    {
        auto *view = m_window->root()->findChild<QQuickItem *>(QStringLiteral("view"));
        QVERIFY(view);
        auto *mesh = view->property("mesh").value<MvMesh *>();
        QVERIFY(mesh);
        // A view of no size draws nothing and leaves the window white.
        QCOMPARE(view->size(), QSizeF(360, 360));
        QSignalSpy loaded(mesh, &MvMesh::modelLoaded);
        const QUrl cube = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("cube.obj")));
        view->setProperty("rotations", QVariant::fromValue(QQuaternion::fromEulerAngles(-25, 35, 0)));
        view->setProperty("assets", QVariant::fromValue(QList<QUrl>{cube}));
        view->setProperty("url", cube);
        QCOMPARE(view->property("loadResult").toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
        QVERIFY(view->property("isLoaded").toBool());
        // The texture is painted and uploaded a frame or two after the geometry.
        QTest::qWait(500);
        const QImage frame = m_window->grab().convertToFormat(QImage::Format_RGB32);
        const double share = m_references.differingShare(frame, QStringLiteral("textured-cube"), 40, 0.01);
        QVERIFY2(share <= 0.01, qPrintable(QStringLiteral("%1 of the pixels differ").arg(share)));
    }
};

QTEST_MAIN(TestMvMeshPixels)
#include "tst_mvmesh_pixels.moc"
