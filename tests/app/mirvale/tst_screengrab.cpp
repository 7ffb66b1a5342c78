/*
 * Reads pixels back from a real X screen filled by one frameless window, red on the left and blue
 * on the right, to check single colours and screenshots with and without a given target file.
 * initTestCase comes first: it skips the run on platforms other than xcb, makes the context and
 * shows the window. The expected colours hold only while that window covers the screen.
 */
#include <QtTest>

#include "MvContext.h"
#include "XEnvironment.h"

#include <QPainter>
#include <QRasterWindow>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Left half red, right half blue, covering the whole screen.
class SplitWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), Qt::red);
        // The right half takes the odd pixel, so no column stays unpainted: a width of 5 splits
        // into 2 and 3.
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

} // namespace

// Screen capture on an X server of the test's own: nothing but this test's window is on it.
class TestScreenGrab : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    SplitWindow m_window;
    // Borrowed from KelboContext::instance() in initTestCase; not deleted here.
    MvContext *m_context = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        // The home folder, test mode and emptied settings have to be in place before the context
        // is created below.
        qputenv("MIRVALE_HOME", m_home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        XEnvironment::initialize(QStringLiteral("Mirvale"));
        MvContext::installFactory();
        m_context = qobject_cast<MvContext *>(KelboContext::instance());
        QVERIFY(m_context);
        m_window.setFlags(Qt::FramelessWindowHint);
        m_window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        // Exposure only tells that the window may paint; the wait gives its first frame time to
        // reach the screen.
        QTest::qWait(200);
    }

    void screenColor()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(m_context->grabScreenColor(QPoint(10, 10)), QColor(Qt::red));
        QCOMPARE(m_context->grabScreenColor(QPoint(screen.width() - 10, screen.height() - 10)),
                 QColor(Qt::blue));
    }

    void screenshotIntoTemporaryFolder()
    {
        const int middle = QGuiApplication::primaryScreen()->geometry().width() / 2;
        // On a screen 1920 wide the split is at 960 and the shot starts at 939 (from 939.3). Its
        // 40 columns end at 978, so column 0 is red and column 39 is blue.
        const QUrl first = m_context->screenshot(middle - 20.7, 5, 40.9, 30.2);
        const QUrl second = m_context->screenshot(0, 0, 8, 8);
        QVERIFY(first.isLocalFile());
        QVERIFY(QFileInfo(first.toLocalFile()).fileName().startsWith(QLatin1String("screenshot_")));
        QCOMPARE(QFileInfo(first.toLocalFile()).absolutePath(), m_context->tempDir().absolutePath());
        // Two shots within one second keep two files.
        QVERIFY(first != second);
        const QImage shot(first.toLocalFile());
        QCOMPARE(shot.size(), QSize(40, 30));  // integer parts of the arguments
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(39, 29), QColor(Qt::blue));
        QCOMPARE(QImage(second.toLocalFile()).pixelColor(4, 4), QColor(Qt::red));
    }

    void screenshotToGivenFile()
    {
        const QUrl target = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("shot.jpg")));
        QCOMPARE(m_context->screenshot(0, 0, 16, 16, target), target);
        QCOMPARE(QImage(target.toLocalFile()).size(), QSize(16, 16));

        // The folders in this path do not exist, so saving fails; the call then warns and returns
        // an empty url.
        const QUrl unwritable = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("no/such/folder/shot.png")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[FAIL\\] can not save screenshot to:")));
        QCOMPARE(m_context->screenshot(0, 0, 16, 16, unwritable), QUrl());
    }
};

QTEST_MAIN(TestScreenGrab)
#include "tst_screengrab.moc"
