#pragma once

#include "AppWindow.h"
#include "ReferencePicture.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <memory>

class MvCanvasView;
class MvSceneModel;

// The base of the tests that open a file written by the test through the program's scene loader
// in its real window (1920 × 1080, on the suite's virtual X server) and compare what the window
// shows with reviewed pictures. It opens the window before the first test and closes it after
// the last; the test writes its files into filePath().
class ImportWindowTest : public QObject
{
    Q_OBJECT

public:
    ImportWindowTest(const QString &referenceDir, const QString &outputDir);
    ~ImportWindowTest() override;

protected:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    AppWindow &app() const { return *m_app; }
    MvCanvasView *canvas() const { return m_canvas; }
    // A path for a file of the test's own.
    QString filePath(const QString &name) const { return m_files.filePath(name); }

    // Opens `path` as the toolbar's open flow does and waits up to `timeoutMs` for the canvas to
    // show its scene; null when it does not come.
    MvSceneModel *openThroughLoader(const QString &path, int timeoutMs = 30000);
    // Whether `picture` matches the reviewed picture `name` (channels within 24, at most 1 % of
    // the pixels apart); `why` says by how much it does not.
    bool looksAsReviewed(const QImage &picture, const QString &name, QString *why) const;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<AppWindow> m_app;
    MvCanvasView *m_canvas = nullptr;
    ReferencePicture m_references;
};
