// Projects handed to the real root window once it is ready: a file that cannot be read leaves
// the scene as it was and tells the user why; a readable one replaces the scene.

#include "MvCanvasView.h"
#include "MvSceneLoader.h"
#include "MvSceneModel.h"
#include "RootCanvasTest.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

// Every row works on the one window opened in initTestCase, and the slots run in the order they
// are declared. A warning left open by an unreadable file would therefore still be there when the
// last test asks for none.
class TestOpenProject : public RootCanvasTest
{
    Q_OBJECT

private:
    MvSceneLoader *loader() const { return m_window->findChild<MvSceneLoader *>(); }

    // The text of the warning the toolbar shows, or empty while none is open.
    QString openWarning() const
    {
        // Message dialogs carry their message as "text", the toolbar's own popups as "contentText".
        const QList<QObject *> all = m_window->findChildren<QObject *>();
        for (QObject *object : all) {
            if (!object->inherits("QQuickPopup") || !object->property("opened").toBool())
                continue;
            // A property the popup does not have reads as an invalid QVariant, whose text is
            // empty, so both names can be tried on any popup.
            for (const char *name : {"text", "contentText"}) {
                const QString text = object->property(name).toString();
                if (!text.isEmpty())
                    return text;
            }
        }
        return {};
    }

    void closeWarnings()
    {
        const QList<QObject *> all = m_window->findChildren<QObject *>();
        for (QObject *object : all) {
            if (object->inherits("QQuickPopup"))
                QMetaObject::invokeMethod(object, "close");
        }
    }

    // The argument travels as a QVariant because the QML function takes an untyped parameter. A
    // true result means only that the function was called, not that the project opened, so the
    // callers wait for the outcome themselves.
    void openProject(const QString &path)
    {
        QVERIFY(QMetaObject::invokeMethod(m_window, "openProject",
                                          Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(path)))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        openWindow(Wait::Exposed);
        // A failed check inside a helper returns from that helper alone, so the failure has to be
        // asked for here before the window is used.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(m_window->property("readyToRead").toBool());
        QVERIFY(loader());
    }

    void cleanupTestCase() { closeWindow(); }

    void unreadableFilesKeepTheSceneAndSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // Empty content means that no file is written at all, which is how this row gets its
        // missing path.
        QTest::newRow("missing") << "missing.mirvale" << QByteArray();
        // The first four bytes are the signature of a zip entry, so the file looks like an archive
        // until its contents are read.
        QTest::newRow("corrupt") << "corrupt.iwb" << QByteArray("PK\x03\x04 not really a zip");
    }

    void unreadableFilesKeepTheSceneAndSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = QDir(m_home.path()).filePath(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Kept to show afterwards that it is still the same scene object, not an equal one loaded
        // in its place.
        MvSceneModel *scene = loader()->scene();
        QVERIFY(scene);
        const int pages = scene->pageCount();

        openProject(path);
        QTRY_VERIFY(!openWarning().isEmpty());
        QCOMPARE(loader()->scene(), scene);
        QCOMPARE(scene->pageCount(), pages);
        closeWarnings();
    }

    void readableFileReplacesTheScene()
    {
        const QString document = QDir(m_home.path()).filePath(QStringLiteral("lesson/content.xml"));
        QVERIFY(QDir().mkpath(QFileInfo(document).absolutePath()));
        QFile content(document);
        QVERIFY(content.open(QIODevice::WriteOnly));
        content.write("<?xml version='1.0' encoding='UTF-8'?>"
                      "<iwb xmlns='http://www.imsglobal.org/xsd/iwb_v1p0' xmlns:svg='http://www.w3.org/2000/svg'"
                      " xmlns:xlink='http://www.w3.org/1999/xlink' version='1.0'>"
                      "<svg:svg width='1920' height='1080' viewbox='0 0 1920 1080'><svg:pageset>"
                      "<svg:page id='one'><svg:polyline id='ink' points='0,0 10,0 10,10' stroke='#ff0000' stroke-width='4'/></svg:page>"
                      "<svg:page id='two'/>"
                      "</svg:pageset></svg:svg></iwb>");
        // The write is buffered, so the file must be closed before the window reads it by its
        // path.
        content.close();
        MvSceneModel *before = loader()->scene();

        openProject(document);
        // A null scene would also differ from the old one, hence the separate check that follows.
        QTRY_VERIFY(loader()->scene() != before);
        MvSceneModel *opened = loader()->scene();
        QVERIFY(opened);
        QCOMPARE(opened->pageCount(), 2);
        // The canvas may take up the new scene later than the loader does, so this is polled.
        QTRY_COMPARE(m_window->findChild<MvCanvasView *>()->sceneModel(), opened);
        QVERIFY(openWarning().isEmpty());
    }
};

QTEST_MAIN(TestOpenProject)
#include "tst_openproject.moc"
