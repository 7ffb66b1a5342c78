/*
 * Builds the working folders, chooses the default font, tracks the preferred screen and gives QML
 * a flat set of calls for images, files, export, keyboard and calculator. Methods here mostly turn
 * a URL into a local path, add a limit or folder from the context, and delegate to a helper class
 * or to one of the tool objects the context owns. Slow image work goes to MvBackgroundJob and
 * returns through a wrapped QML callback. Order matters in the constructor: the folder paths come
 * first, because folder preparation and the export service read them. The factory must be
 * installed before the framework's context is first asked for, or the QML singleton resolves to
 * null.
 */
#include "MvContext.h"

#include "MvBackgroundJob.h"
#include "MvCalculator.h"
#include "MvCanvasView.h"
#include "MvDataCollection.h"
#include "MvExportService.h"
#include "MvGeometry.h"
#include "MvImageHelpers.h"
#include "MvItemModel.h"
#include "MvKeyboard.h"
#include "MvMailSender.h"
#include "MvSceneImport.h"
#include "MvToolAnalytics.h"
#include "MvWatermarkFiles.h"

#include "XEnvironment.h"
#include "XPlatform.h"
#include "XQml.h"
#include "XQmlCallback.h"
#include "XS.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>
#include <QKeySequence>
#include <QLocale>
#include <QNetworkInformation>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocumentFragment>

namespace {

// Sizes of imported and exported images: 0 is full HD, 1 is ultra HD.
constexpr int FileQualityFHD = 0;
// Answer to the privacy policy: 0 none yet, 1 disagree, 2 agree.
constexpr int PrivacySelectionNone = 0;

QUrl folderUrl(const QDir &dir)
{
    return XS::baseUrl(QUrl::fromLocalFile(dir.absolutePath()), true);
}

} // namespace

MvContext::MvContext(QObject *parent)
    : KelboContext(parent)
{
    const QString home = XEnvironment::homeDirPath();
    m_tempDir = QDir(home + QStringLiteral("/temp"));
    m_templateDir = QDir(home + QStringLiteral("/template"));
    m_watermarkDir = QDir(home + QStringLiteral("/watermark"));
    // Needs the three folder members above; with default ones it would work on the current folder
    // instead.
    prepareFolders();

    // Called once by hand, since the signal connected below reports later changes and not the
    // screen in use now.
    followPreferredScreen();
    connect(this, &KelboContext::preferredScreenChanged, this, &MvContext::followPreferredScreen);

    m_defaultFont = fontForLocale(QLocale().name());
    // Must follow the folder set-up: the export service receives the temporary path as a string
    // here and would not notice a later change of m_tempDir.
    setUpDesktopTools();

    // The canvas knows nothing of analytics; its hotkey usage ("spacebar" panning) reaches the
    // collection, and so its consent gate, through this hook.
    MvCanvasView::setHotkeyReporter([](const QString &name) {
        // The hook captures nothing, so it holds no pointer to this context; the collection is
        // looked up at the time of the report.
        MvDataCollection::instance()->fire(MvDataCollection::B_HOTKEYS,
                                           MvDataCollection::HOTKEYS_AND_SHORTCUT, name);
    });
    // ---- erasers, laser pointer, select ----
    // The select tool's shortcuts and its finished resizes and rotations, through the same gate.
    MvToolAnalytics::setHotkeyReporter([](const QString &name) {
        MvDataCollection::instance()->fire(MvDataCollection::B_HOTKEYS,
                                           MvDataCollection::HOTKEYS_AND_SHORTCUT, name);
    });
    // Anything other than SelectRotate is reported as a resize, so a new SelectAction needs its
    // own case here.
    MvToolAnalytics::setSelectReporter(
        [](const QList<MvItemModel *> &items, MvToolAnalytics::SelectAction action, const QString &value) {
            // A list of MvItemModel pointers does not convert to a list of QObject pointers, so it
            // is rebuilt element by element.
            const QList<QObject *> objects(items.cbegin(), items.cend());
            MvDataCollection::instance()->select(objects,
                                                 action == MvToolAnalytics::SelectRotate
                                                     ? MvDataCollection::SELECT_ROTATE
                                                     : MvDataCollection::SELECT_RESIZE,
                                                 value);
        });
}

// The reporters are static and would outlive this object. Empty functions take them out again, so
// the canvas and the select tool no longer report once the context is gone.
MvContext::~MvContext()
{
    MvCanvasView::setHotkeyReporter({});
    MvToolAnalytics::setHotkeyReporter({});
    MvToolAnalytics::setSelectReporter({});
}

void MvContext::installFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Nothing is constructed yet; the context comes into being when the framework calls the
    // factory. It gets no QObject parent.
    KelboContext::setFactory([] { return new MvContext(nullptr); });
}

MvContext *MvContext::create(QQmlEngine *, QJSEngine *)
{
    // The cast yields null when there is no context or when it is of another class, as happens if
    // the framework made its own before installFactory() ran. QML then gets null rather than a
    // second context.
    auto *context = qobject_cast<MvContext *>(KelboContext::instance());
    // Without this the QML engine would take the singleton as its own and delete it on shutdown,
    // while C++ code still reaches it through KelboContext::instance().
    if (context)
        QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

void MvContext::prepareFolders()
{
    // The temporary folder holds only what this run makes; the single-instance lock makes sure
    // no other running instance still uses it. Never touch a folder outside an absolute home.
    const QString home = XEnvironment::homeDirPath();
    // The test is on the home folder and not on m_tempDir, because joining hides a bad home: an
    // empty home gives "/temp", which looks absolute. cleanPath also catches disguised roots, such
    // as "/home/.." which becomes "/".
    if (QDir::isAbsolutePath(home) && QDir::cleanPath(home) != QStringLiteral("/"))
        QDir(m_tempDir.absolutePath()).removeRecursively();
    else
        qWarning() << "[FAIL] home folder is not usable:" << home;

    // Must come after the removal, so that the temporary folder exists again, now empty. The
    // template and watermark folders are not cleared above, so their files last from run to run.
    for (const QDir &dir : {m_tempDir, m_templateDir, m_watermarkDir})
        XS::makePath(dir.absolutePath());
}

void MvContext::followPreferredScreen()
{
    QScreen *screen = XPlatform::preferredScreen();
    // Connecting again to the same screen would deliver each DPI change twice.
    if (screen == m_preferredScreen)
        return;
    // Drops the old screen's connections to this object; otherwise its DPI changes would still be
    // passed on. The QPointer is already null if that screen was destroyed, and Qt has then
    // removed the connections itself.
    if (m_preferredScreen)
        disconnect(m_preferredScreen, nullptr, this, nullptr);
    m_preferredScreen = screen;
    // There may be no screen at all; the null is stored, and the next call that finds a screen
    // connects to it.
    if (screen)
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &MvContext::screenDpiChanged);
}

QUrl MvContext::tempFolder() const
{
    return folderUrl(m_tempDir);
}

QUrl MvContext::templateFolder() const
{
    return folderUrl(m_templateDir);
}

QUrl MvContext::watermarkFolder() const
{
    return folderUrl(m_watermarkDir);
}

QUrl MvContext::applicationResourceFolder() const
{
    return folderUrl(QDir(XEnvironment::applicationDirPath()));
}

QString MvContext::defaultFont() const
{
    return m_defaultFont;
}

QString MvContext::fontForLocale(const QString &localeName)
{
    // Option names use lower case and a hyphen: "zh_TW" becomes "zh-tw", with the language "zh".
    // The lookups are then "font.sans-serif.zh-tw" and "font.sans-serif.zh", so an option spelt
    // with "zh_TW" is not asked for.
    const QString name = localeName.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString language = name.section(QLatin1Char('-'), 0, 0);
    const QString prefix = QStringLiteral("font.sans-serif.");

    QString family = XEnvironment::var(prefix + name).toString();
    if (family.isEmpty())
        family = XEnvironment::var(prefix + language).toString();
    // Reached when neither option names a family, so the result is never empty.
    if (family.isEmpty())
        family = QStringLiteral("Be Vietnam Pro");
    return family;
}

QVariant MvContext::settingDefault(const QString &key) const
{
    // Built on the first call and shared afterwards. Empty strings and lists are still valid
    // variants, so a caller can tell a known setting with an empty default from an unknown key.
    static const QHash<QString, QVariant> defaults = {
        {QStringLiteral("importQuality"), FileQualityFHD},
        {QStringLiteral("exportQuality"), FileQualityFHD},
        {QStringLiteral("drawAuxiliaryLine"), true},
        {QStringLiteral("usingFloatingTool"), false},
        {QStringLiteral("usingWatermark"), false},
        {QStringLiteral("WatermarkUrl"), QString()},
        {QStringLiteral("isWatermarkOnBottom"), true},
        {QStringLiteral("agreePrivacyPolicy"), PrivacySelectionNone},
        {QStringLiteral("EULAUpdatedDate"), QStringLiteral("0")},
        {QStringLiteral("lastAbandonedVersion"), QString()},
        {QStringLiteral("liveStreamUrl"), QString()},
        {QStringLiteral("liveStreamKey"), QString()},
        {QStringLiteral("isCustomLiveUrl"), false},
        {QStringLiteral("handwritingRecognizer"), QString()},
        {QStringLiteral("ocrRecognizer"), QString()},
        {QStringLiteral("customColorList"), QVariantList()},
        {QStringLiteral("customColorListFT"), QVariantList()},
        {QStringLiteral("customBgColorList"), QVariantList()},
        {QStringLiteral("customTemplateList"), QVariantList()},
        {QStringLiteral("scoreBoard"), QVariantList()},
        {QStringLiteral("spinnerWheel"), QVariantList()},
    };
    return defaults.value(key);
}

bool MvContext::urlValid(const QString &path) const
{
    const QUrl url(path, QUrl::TolerantMode);
    return url.isValid() && !url.scheme().isEmpty();
}

bool MvContext::urlIsLocalFile(const QString &path) const
{
    return QUrl(path).isLocalFile();
}

QStringList MvContext::urlFolderEntryList(const QUrl &folder, const QStringList &filter) const
{
    const QString path = XS::resolveLocalFile(folder);
    // An empty path would make QDir list the program's working folder.
    if (path.isEmpty())
        return {};
    // "." and ".." are no entries a caller can use.
    return QDir(path).entryList(filter, QDir::AllEntries | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
}

bool MvContext::urlFolderDelete(const QUrl &folder) const
{
    // QDir("") is the working folder: an empty, non-local or relative URL must delete nothing.
    const QString path = XS::resolveLocalFile(folder);
    // The path is cleaned before the comparison, so that spellings such as "/home/.." are
    // recognised as the root too.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) == QStringLiteral("/"))
        return false;
    QDir dir(path);
    // removeRecursively() reports success for a folder that does not exist; this check makes that
    // case false for the caller.
    if (!dir.exists())
        return false;
    // False can also mean a partial deletion: Qt carries on past entries it cannot remove.
    return dir.removeRecursively();
}

QDir MvContext::tempDir() const
{
    return m_tempDir;
}

void MvContext::onQmlFeatures(QStringList &selectors)
{
    // The recorder grabs the screen with ffmpeg's x11grab, which sees only an X11 display.
    if (!XEnvironment::varDeviceChoice(QStringLiteral("using.screen.recorder"), false).toBool()) {
        // Selectors here are negative: they are added when an option does not read as true. The
        // two recorder cases exclude each other, so "no_recorder" is appended once at most.
        selectors.append(QStringLiteral("no_recorder"));
    } else if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        qInfo().noquote() << "[SKIP] screen recorder off: recording needs X11, the platform is"
                          << QGuiApplication::platformName();
        selectors.append(QStringLiteral("no_recorder"));
    }
    if (!XEnvironment::varDeviceChoice(QStringLiteral("using.pdf-tool"), false).toBool())
        selectors.append(QStringLiteral("no_importor"));
    // Called last, so the base class receives the list with this application's selectors already
    // in it.
    KelboContext::onQmlFeatures(selectors);
}

// ---- image helpers ----

double MvContext::monotonicTime() const
{
    // JavaScript numbers are doubles, which hold whole milliseconds exactly up to 2^53. The value
    // is good for differences, not as a date.
    return double(QDeadlineTimer::current().deadline());
}

bool MvContext::isLightColor(const QColor &color) const
{
    return MvImageHelpers::isLightColor(color);
}

QUrl MvContext::screenshot(double x, double y, double width, double height, const QUrl &url)
{
    // Prefers the screen that shows the window, and falls back on the preferred one while there is
    // no window or it has no screen.
    QScreen *screen = window() && window()->screen() ? window()->screen() : XPlatform::preferredScreen();
    // The conversion cuts off fractions: x 10.9 becomes 10, and a width of 99.9 becomes 99.
    const QImage shot = MvImageHelpers::grabScreen(screen, QRect(int(x), int(y), int(width), int(height)));
    if (shot.isNull()) {
        qWarning() << "[FAIL] can not take screenshot";
        return {};
    }
    // A local target is used as given. Any other URL, the empty one included, gets a reserved PNG
    // name in the temporary folder.
    const QString path = url.isLocalFile()
        ? url.toLocalFile()
        : MvImageHelpers::reserveFile(m_tempDir, MvImageHelpers::timedStem(QStringLiteral("screenshot")),
                                      QStringLiteral("png"));
    // The empty path must be ruled out first; it means that no file name could be had.
    if (path.isEmpty() || !MvImageHelpers::saveImage(shot, path)) {
        qWarning() << "[FAIL] can not save screenshot to:" << path;
        return {};
    }
    return QUrl::fromLocalFile(path);
}

QUrl MvContext::screenshot(double x, double y, double width, double height)
{
    // An empty URL is not a local file, so the picture lands in the temporary folder.
    return screenshot(x, y, width, height, QUrl());
}

QColor MvContext::grabScreenColor(const QPoint &pos) const
{
    return MvImageHelpers::grabScreenColor(pos);
}

QUrl MvContext::cropImage(const QUrl &image, double x, double y, double width, double height) const
{
    // Runs on the calling thread and returns the result directly; the overload with a callback
    // does the same work in the background.
    return MvImageHelpers::cropImageUrl(image, QRectF(x, y, width, height), m_tempDir);
}

void MvContext::cropImage(const QUrl &image, double x, double y, double width, double height,
                          const QJSValue &callback)
{
    const XQmlCallback done(callback);
    // The job receives copies of the URL, the rectangle and the folder, so it does not read this
    // object's members from another thread. The callback gets the URL as a string.
    MvBackgroundJob::run(this, [image, rect = QRectF(x, y, width, height), dir = m_tempDir] {
        return MvImageHelpers::cropImageUrl(image, rect, dir).toString();
    }, [done](const QString &url) { done.call({url}); });
}

void MvContext::compressImage(const QUrl &url, const QSizeF &maxSize, const QJSValue &callback)
{
    const XQmlCallback done(callback);
    const QString path = XS::resolveLocalFile(url);
    // The limit and the path are worked out here, before the job starts, so that the option is not
    // read in the background.
    const qint64 limit = imageSizeLimit();
    MvBackgroundJob::run(this, [path, maxSize, limit, dir = m_tempDir] {
        const QString out = MvImageHelpers::compressImage(path, maxSize, limit, dir);
        // No output path turns into an empty string, which is how the callback learns that there
        // is no compressed file.
        return out.isEmpty() ? QString() : QUrl::fromLocalFile(out).toString();
    }, [done](const QString &out) { done.call({out}); });
}

void MvContext::checkImageReadable(const QUrl &url, const QJSValue &callback)
{
    const XQmlCallback done(callback);
    const QString path = XS::resolveLocalFile(url);
    MvBackgroundJob::run(this, [path] {
        // Small is enough to know that the whole file decodes.
        const bool readable = !path.isEmpty() && !MvImageHelpers::readImage(path, QSizeF(64, 64)).isNull();
        // Jobs here hand over a string, so the answer travels as "1" or empty and becomes a bool
        // again in the completion function below.
        return readable ? QStringLiteral("1") : QString();
    }, [done](const QString &readable) { done.call({!readable.isEmpty()}); });
}

bool MvContext::isCompressImageRequired(const QUrl &url) const
{
    // Two limits take part: the file size in bytes from the options and the picture size from the
    // user's "importQuality".
    return MvImageHelpers::isCompressImageRequired(XS::resolveLocalFile(url), imageSizeLimit(),
                                                   importSizeLimit());
}

void MvContext::imageFileClone(const QUrl &url, const QSizeF &size, const QJSValue &callback, bool force)
{
    // Without a function to receive the copy's URL, no copy is made at all.
    if (!callback.isCallable())
        return;
    const XQmlCallback done(callback, XQml::engine(this));
    MvSceneImport::instance()->cloneFile(url, size, true, force, [done](const QUrl &copy) { done.call({copy}); });
}

void MvContext::urlFileClone(const QUrl &url, const QJSValue &callback, bool force)
{
    if (!callback.isCallable())
        return;
    const XQmlCallback done(callback, XQml::engine(this));
    // Goes the same way as imageFileClone, but with an empty size and the flag after it off.
    MvSceneImport::instance()->cloneFile(url, {}, false, force, [done](const QUrl &copy) { done.call({copy}); });
}

bool MvContext::hasEnoughMemory() const
{
    return MvImageHelpers::hasEnoughMemory(XPlatform::queryHardwareUsage());
}

void MvContext::checkDiskAvailableSpace(const QJSValue &callback) const
{
    if (!callback.isCallable())
        return;
    const qint64 limit = XEnvironment::varDeviceChoice(QStringLiteral("warning.disk-available-size"), qint64(0)).toLongLong();
    // Called straight from here, without a background job, unlike the image methods that take a
    // callback.
    XQmlCallback(callback).call({MvImageHelpers::hasEnoughDisk(XPlatform::queryHardwareUsage(), limit)});
}

QRectF MvContext::mapItemGeometry(QQuickItem *toContainer, QQuickItem *fromItem) const
{
    return itemGeometryIn(toContainer, fromItem);
}

QRectF MvContext::mapItemGeometry(QQuickItem *toContainer, QQuickItem *fromItem, const QRectF &fromRect) const
{
    // Here fromRect is the area to map, where the overload above maps the item without one.
    return rectGeometryIn(toContainer, fromItem, fromRect);
}

QString MvContext::parseYoutubeId(const QUrl &url) const
{
    return MvImageHelpers::parseYoutubeId(url);
}

QString MvContext::updateTextStyle(QQuickTextDocument *textDoc, int posStart, int posEnd,
                                   TextStyle style, const QVariant &newValue) const
{
    // A missing document is passed on as null. The style is cast by number, so both TextStyle
    // enums must keep the same values: 3 has to mean colour in each.
    return MvImageHelpers::updateTextStyle(textDoc ? textDoc->textDocument() : nullptr, posStart, posEnd,
                                           MvImageHelpers::TextStyle(style), newValue);
}

QString MvContext::htmlToPlainText(const QString &str) const
{
    return QTextDocumentFragment::fromHtml(str).toPlainText();
}

qint64 MvContext::imageSizeLimit() const
{
    return XEnvironment::varDeviceChoice(QStringLiteral("warning.image-size"), qint64(0)).toLongLong();
}

QSize MvContext::importSizeLimit() const
{
    // Only 1 selects 3840 x 2160. Every other value, including one that is not a number and so
    // converts to 0, falls back to 1920 x 1080.
    return setting(QStringLiteral("importQuality"), FileQualityFHD).toInt() == 1 ? QSize(3840, 2160)
                                                                                : QSize(1920, 1080);
}

// ---- keyboard, calculator, export and sharing ----

// ---- network status ----
MvContext::NetworkStatus MvContext::networkStatus() const
{
    if (!m_networkWatched) {
        // Set before loading, so a system without a suitable backend is asked once and not on each
        // read, and the signal is connected no more than once. The flag is mutable because a
        // property getter is const.
        m_networkWatched = true;
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                    &MvContext::networkStatusChanged);
    }
    const QNetworkInformation *information = QNetworkInformation::instance();
    // The instance is null as long as no backend is loaded.
    if (!information)
        return StatusUnknown;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return StatusAccessible;
    case QNetworkInformation::Reachability::Disconnected:
    // Local means that just the local network is reachable, which counts as no Internet.
    case QNetworkInformation::Reachability::Local:
        return StatusNotAccessible;
    // Covers Unknown and also Site, where a wider network is reachable but nothing is certain
    // about the Internet.
    default:
        return StatusUnknown;
    }
}

void MvContext::setUpDesktopTools()
{
    // The tools are children of the context and are deleted with it. The methods below use these
    // pointers without a null check, so all four must be created here, within the constructor.
    m_keyboard = new MvKeyboard(this);
    connect(m_keyboard, &MvKeyboard::enabledChanged, this, &MvContext::keyboardEnabledChanged);
    m_calculator = new MvCalculator(this);
    m_export = new MvExportService(m_tempDir.absolutePath(), this);
    m_mail = new MvMailSender(this);
    // Closes the calculator as the application quits, without waiting for this object's
    // destruction. With no application object there is nothing to connect to.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &MvContext::closeScientificCalculator);
    // Has to stay below the creation of m_keyboard, which resetKeyboard() uses directly.
    if (XEnvironment::var(QStringLiteral("target")).toString() == QLatin1String("ops"))
        resetKeyboard();
}

bool MvContext::keyboardAvailable() const
{
    return MvKeyboard::isAvailable();
}

bool MvContext::keyboardEnabled() const
{
    return m_keyboard->isEnabled();
}

void MvContext::openKeyboard()
{
    m_keyboard->open();
}

void MvContext::resetKeyboard()
{
    m_keyboard->reset();
}

bool MvContext::scientificCalculatorAvailable() const
{
    return !MvCalculator::findProgram().isEmpty();
}

void MvContext::openScientificCalculator()
{
    m_calculator->open();
}

void MvContext::showScientificCalculator()
{
    m_calculator->show();
}

void MvContext::hideScientificCalculator()
{
    m_calculator->hide();
}

void MvContext::closeScientificCalculator()
{
    m_calculator->close();
}

bool MvContext::saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp,
                            const QColor &bgColor, const QJSValue &callback)
{
    // The callback carries a message string, while the result of the call itself is the returned
    // bool. The lambda keeps its own copy of the wrapper, so it does not depend on this stack
    // frame.
    const XQmlCallback fail(callback, engine());
    return m_export->saveAsImage(output, image, showTimestamp, bgColor,
                                 [fail](const QString &message) { fail.call({message}); });
}

bool MvContext::saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp,
                            const QColor &bgColor)
{
    // An empty function stands in for the callback, so a message has no receiver; the returned
    // bool remains.
    return m_export->saveAsImage(output, image, showTimestamp, bgColor, {});
}

bool MvContext::saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp)
{
    return m_export->saveAsImage(output, image, showTimestamp, MvExportService::DefaultBackground, {});
}

bool MvContext::saveAsPdf(const QUrl &output, const QUrl &sourceFolder, bool showTimestamp,
                          int resolutionFactor, const QList<QColor> &colorList,
                          const QJSValue &callback)
{
    const XQmlCallback fail(callback, engine());
    return m_export->saveAsPdf(output, sourceFolder, showTimestamp, resolutionFactor, colorList,
                               [fail](const QString &message) { fail.call({message}); });
}

bool MvContext::saveAsPdf(const QUrl &output, const QUrl &sourceFolder, bool showTimestamp,
                          int resolutionFactor, const QList<QColor> &colorList)
{
    return m_export->saveAsPdf(output, sourceFolder, showTimestamp, resolutionFactor, colorList, {});
}

QUrl MvContext::generateImageListHtml(const QList<QUrl> &urls)
{
    return m_export->generateImageListHtml(urls);
}

void MvContext::uploadFile(const QUrl &url, const QUrl &fileUrl, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    m_export->uploadFile(url, fileUrl, this, [done](bool ok) { done.call({ok}); });
}

void MvContext::takeLog(const QUrl &zipUrl, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    m_export->takeLog(zipUrl, this, [done](bool ok) { done.call({ok}); });
}

void MvContext::takeLog(const QUrl &zipUrl)
{
    // The bool result is dropped here; a caller who needs it must use the overload with a
    // callback.
    m_export->takeLog(zipUrl, this, {});
}

void MvContext::sendFilesByMail(const QList<QUrl> &files, const QJSValue &callback)
{
    const XQmlCallback done(callback, engine());
    m_mail->send(tr("Share file from Mirvale 6"), files, [done](bool ok) { done.call({ok}); });
}

bool MvContext::exportFile(const QUrl &, const QJSValue &)
{
    // The callback is not called either, so code that waits for it would wait forever; the
    // returned false is the only answer.
    return false;
}

bool MvContext::shareFiles(const QList<QUrl> &)
{
    return false;
}

bool MvContext::startAccessingSecurityScopedResource(const QUrl &)
{
    return false;
}

bool MvContext::stopAccessingSecurityScopedResource(const QUrl &)
{
    return false;
}

// ---- watermark ----
QUrl MvContext::replaceWatermark(const QUrl &source, const QUrl &previous) const
{
    // Both URLs become local paths first, as the file helper works on paths. The time is passed in
    // as an argument rather than left to the helper.
    const QString copy = MvWatermarkFiles::replace(m_watermarkDir.absolutePath(), XS::resolveLocalFile(source),
                                                   XS::resolveLocalFile(previous), QDateTime::currentDateTime());
    return copy.isEmpty() ? QUrl() : QUrl::fromLocalFile(copy);
}

// ---- keyboard shortcuts ----
QStringList MvContext::keyBindings(int standardKey) const
{
    QStringList sequences;
    // The number comes from QML as a plain int and is cast unchecked. A key without bindings on
    // this platform gives an empty list.
    const auto bindings = QKeySequence::keyBindings(static_cast<QKeySequence::StandardKey>(standardKey));
    // Portable text reads the same in every interface language, so the strings can be compared
    // with shortcuts written in QML; native text may be translated.
    for (const QKeySequence &sequence : bindings)
        sequences << sequence.toString(QKeySequence::PortableText);
    return sequences;
}
