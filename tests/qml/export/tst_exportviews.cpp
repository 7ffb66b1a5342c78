#include "MvPageModel.h"
#include "TestAppContext.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <QtQuickTest>

// Reads exported files back for the QML tests: page images with Qt's readers, PDFs with
// poppler's own tools, so a PDF counts as written only when another program can read it.
class ExportProbe : public QObject
{
    Q_OBJECT

public:
    // Whether pdfinfo and pdftoppm are installed (the PDF checks are skipped otherwise).
    Q_INVOKABLE bool hasPoppler() const
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    }

    // { width, height, red, green, blue } of the picture's centre pixel; empty when unreadable.
    Q_INVOKABLE QVariantMap imageInfo(const QUrl &url) const
    {
        const QImage image(url.toLocalFile());
        if (image.isNull())
            return {};
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        return {{QStringLiteral("width"), image.width()},
                {QStringLiteral("height"), image.height()},
                {QStringLiteral("red"), centre.red()},
                {QStringLiteral("green"), centre.green()},
                {QStringLiteral("blue"), centre.blue()}};
    }

    // The colour of the picture's pixel at (x, y) as "#rrggbb"; empty when unreadable.
    Q_INVOKABLE QString colorAt(const QUrl &url, int x, int y) const
    {
        const QImage image(url.toLocalFile());
        if (image.isNull() || !image.rect().contains(x, y))
            return {};
        return image.pixelColor(x, y).name();
    }

    // { pages, width, height } (the first page's size in points) as pdfinfo reads them; empty
    // when pdfinfo refuses the file.
    Q_INVOKABLE QVariantMap pdfInfo(const QUrl &url) const
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {url.toLocalFile()});
        if (!info.waitForFinished(30000) || info.exitStatus() != QProcess::NormalExit || info.exitCode() != 0)
            return {};
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption).match(text);
        const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                             QRegularExpression::MultilineOption).match(text);
        if (!pages.hasMatch() || !size.hasMatch())
            return {};
        return {{QStringLiteral("pages"), pages.captured(1).toInt()},
                {QStringLiteral("width"), size.captured(1).toDouble()},
                {QStringLiteral("height"), size.captured(2).toDouble()}};
    }

    // The centre colour of every page as pdftoppm draws it, as "#rrggbb" texts in page order.
    Q_INVOKABLE QStringList pdfPageColors(const QUrl &url) const
    {
        QTemporaryDir out;
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), url.toLocalFile(),
                      out.filePath(QStringLiteral("page"))});
        if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
            return {};
        QStringList colors;
        const QStringList files = QDir(out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QImage page(out.filePath(file));
            colors << (page.isNull() ? QString() : page.pixelColor(page.width() / 2, page.height() / 2).name());
        }
        return colors;
    }

    // The names in a folder (files and folders), sorted; empty for a missing folder.
    Q_INVOKABLE QStringList entries(const QUrl &folder) const
    {
        return QDir(folder.toLocalFile()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    Q_INVOKABLE bool exists(const QUrl &url) const
    {
        return QFileInfo::exists(url.toLocalFile());
    }

    // A new empty folder among the user's own files (outside the application's folders),
    // ending in "/".
    Q_INVOKABLE QUrl userFolder(const QString &name) const
    {
        const QString path = m_user.filePath(name);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return QUrl::fromLocalFile(path + QLatin1Char('/'));
    }

    // Makes `page` one that cannot be copied, as a page is whose module went away.
    Q_INVOKABLE void cutFromModule(MvPageModel *page) const
    {
        if (page)
            page->setModule(nullptr);
    }

private:
    QTemporaryDir m_user;
};

// The views in a real engine with the Basic style, and a home folder (temporary folder) and
// user settings of the test's own.
class ExportSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        installQuickTestContext(m_home);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("exportProbe"), &m_probe);
    }

private:
    QTemporaryDir m_home;
    ExportProbe m_probe;
};

QUICK_TEST_MAIN_WITH_SETUP(exportviews, ExportSetup)

#include "tst_exportviews.moc"
