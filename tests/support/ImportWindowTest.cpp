/*
 * Keeps one application window open for a whole test class, loads scenes into it through its QML
 * tool bar and compares pictures with stored references. The helpers depend on initTestCase having
 * succeeded, because they use the window and the canvas pointer it sets.
 */
#include "ImportWindowTest.h"

#include "MvCanvasView.h"
#include "MvPageModel.h"
#include "MvSceneModel.h"
#include "QmlWarnings.h"

#include <QtTest>

ImportWindowTest::ImportWindowTest(const QString &referenceDir, const QString &outputDir)
    : m_references(referenceDir, outputDir)
{
}

ImportWindowTest::~ImportWindowTest() = default;

void ImportWindowTest::initTestCase()
{
    QVERIFY(m_home.isValid() && m_files.isValid());
    QmlWarnings::instance().install();
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QSize(1920, 1080)), qPrintable(m_app->errorString()));
    m_canvas = eval(QStringLiteral("canvas")).value<MvCanvasView *>();
    QVERIFY(m_canvas);
}

void ImportWindowTest::cleanupTestCase()
{
    // The canvas pointer came from the window, so it is cleared before the window goes.
    m_canvas = nullptr;
    m_app.reset();
}

MvSceneModel *ImportWindowTest::openThroughLoader(const QString &path, int timeoutMs)
{
    const QUrl url = QUrl::fromLocalFile(path);
    eval(QStringLiteral("toolBar.loadScene('%1', function(ok) {})").arg(url.toString()));
    const auto shown = [&] {
        return m_canvas->pageModel() && m_canvas->pageModel()->scene()
               && m_canvas->pageModel()->scene()->sourceUrl() == url;
    };
    // The loader's callback is empty, so the canvas is polled; comparing source URLs keeps an
    // earlier scene from counting.
    return QTest::qWaitFor(shown, timeoutMs) ? m_canvas->pageModel()->scene() : nullptr;
}

bool ImportWindowTest::looksAsReviewed(const QImage &picture, const QString &name, QString *why) const
{
    const double share = m_references.differingShare(picture, name, 24, 0.01);
    if (why)
        *why = QStringLiteral("%1 of the pixels differ").arg(share);
    return share <= 0.01;
}
