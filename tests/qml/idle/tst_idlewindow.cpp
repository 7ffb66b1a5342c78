#include "AppWindow.h"
#include "MvArchive.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The real main window, once a document is open and has finished loading, draws no more frames
// while nobody touches it: whatever the page holds, nothing may keep the window redrawing
// (a running animation of an item that is not shown, a polling check, a texture uploaded again
// and again). An idle board would otherwise keep a core or more busy on a classroom panel.
class IdleWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void openDocumentDrawsNoFrames_data();
    void openDocumentDrawsNoFrames();

private:
    QVariant eval(const QString &script) const { return m_app->eval(script); }
    // A one-page document in the program's own format holding `items` (and a photo entry).
    QString writeDocument(const QString &name, const QByteArray &items);
    // Frames the window shows during `ms` milliseconds.
    int framesDuring(int ms);

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    std::unique_ptr<AppWindow> m_app;
};

void IdleWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_files.isValid());
    m_app = std::make_unique<AppWindow>(m_home.path());
    QVERIFY2(m_app->open(QGuiApplication::primaryScreen()->size()), qPrintable(m_app->errorString()));
    // The pointer rests outside every control, as a hand away from the board would leave it.
    QTest::mouseMove(m_app->window(), QPoint(m_app->window()->width() / 2, m_app->window()->height() / 2));
}

void IdleWindow::cleanupTestCase()
{
    m_app.reset();
}

QString IdleWindow::writeDocument(const QString &name, const QByteArray &items)
{
    QImage photo(640, 360, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(photo.rect(), gradient);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");

    const QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mvl xmlns=\"http://www.mirvale.org/MirvaleDocumentSchema\" version=\"1.3\">"
                            "<page id=\"p1\" fill=\"rgba(255,255,255,1.00)\" viewbox=\"0 0 1920 1080\">"
                            + items + "</page></mvl>\n";
    const QString path = m_files.filePath(name);
    QSaveFile file(path);
    MvArchive archive;
    if (!archive.openForWriting(&file) || !archive.addData(QStringLiteral("main.xml"), page)
        || !archive.addData(QStringLiteral("images/photo.png"), png, MvArchive::Store) || !archive.commit())
        qWarning() << "document not written:" << archive.errorString();
    return path;
}

int IdleWindow::framesDuring(int ms)
{
    int frames = 0;
    const QMetaObject::Connection counting =
        connect(m_app->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    QTest::qWait(ms);
    disconnect(counting);
    return frames;
}

void IdleWindow::openDocumentDrawsNoFrames_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<int>("pictures");
    QTest::newRow("empty page") << QByteArray() << 0;
    QTest::newRow("rectangle") << QByteArray(
        "<rect id=\"box\" x=\"400\" y=\"300\" width=\"500\" height=\"300\" stroke=\"rgba(0,0,0,1.00)\""
        " stroke-width=\"4\" fill=\"rgba(0,0,255,1.00)\"/>") << 0;
    QTest::newRow("picture") << QByteArray(
        "<image id=\"photo\" src=\"images/photo.png\" x=\"400\" y=\"300\" width=\"640\" height=\"360\"/>") << 1;
    QTest::newRow("two pictures") << QByteArray(
        "<image id=\"one\" src=\"images/photo.png\" x=\"100\" y=\"100\" width=\"640\" height=\"360\"/>"
        "<image id=\"two\" src=\"images/photo.png\" x=\"900\" y=\"500\" width=\"640\" height=\"360\"/>") << 2;
}

void IdleWindow::openDocumentDrawsNoFrames()
{
    QFETCH(QByteArray, items);
    QFETCH(int, pictures);
    const QString path = writeDocument(QStringLiteral("%1.mirvale").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), items);
    const QString url = QUrl::fromLocalFile(path).toString();
    eval(QStringLiteral("loadScene('%1')").arg(url));
    QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("canvas.pageModel !== null && canvas.pageModel.scene.sourceUrl.toString() === '%1'")
                                      .arg(url)).toBool(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(eval(QStringLiteral("canvas.pageModel.items.count")).toInt(), items.isEmpty() ? 0 : pictures ? pictures : 1, 15000);
    // Every picture has been read and shows.
    const QString loaded = QStringLiteral(
        "(function() { let n = 0; const list = canvas.pageModel.items.model;"
        "  for (let i = 0; i < list.length; ++i) {"
        "    const view = canvas.findItemView(list[i]);"
        "    if (view && view.image && view.image.status === Image.Ready && !view.isLoading) ++n }"
        "  return n })()");
    QTRY_COMPARE_WITH_TIMEOUT(eval(loaded).toInt(), pictures, 15000);

    // Late work after an open (page pictures that wait for media, the busy view closing) ends.
    QTest::qWait(2500);
    const int frames = framesDuring(2000);
    QVERIFY2(frames <= 3, qPrintable(QStringLiteral("%1 frames drawn in two idle seconds").arg(frames)));
}

QTEST_MAIN(IdleWindow)
#include "tst_idlewindow.moc"
