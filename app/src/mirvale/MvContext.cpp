#include "MvContext.h"

#include "MvCanvasView.h"
#include "MvDataCollection.h"
#include "MvItemModel.h"
#include "MvToolAnalytics.h"

#include "XEnvironment.h"
#include "XPlatform.h"
#include "XS.h"

#include <QHash>
#include <QJSEngine>
#include <QLocale>
#include <QQmlEngine>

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
    prepareFolders();

    followPreferredScreen();
    connect(this, &KelboContext::preferredScreenChanged, this, &MvContext::followPreferredScreen);

    m_defaultFont = fontForLocale(QLocale().name());

    // The canvas knows nothing of analytics; its hotkey usage ("spacebar" panning) reaches the
    // collection, and so its consent gate, through this hook.
    MvCanvasView::setHotkeyReporter([](const QString &name) {
        MvDataCollection::instance()->fire(MvDataCollection::B_HOTKEYS,
                                           MvDataCollection::HOTKEYS_AND_SHORTCUT, name);
    });
    // ---- erasers, laser pointer, select ----
    // The select tool's shortcuts and its finished resizes and rotations, through the same gate.
    MvToolAnalytics::setHotkeyReporter([](const QString &name) {
        MvDataCollection::instance()->fire(MvDataCollection::B_HOTKEYS,
                                           MvDataCollection::HOTKEYS_AND_SHORTCUT, name);
    });
    MvToolAnalytics::setSelectReporter(
        [](const QList<MvItemModel *> &items, MvToolAnalytics::SelectAction action, const QString &value) {
            const QList<QObject *> objects(items.cbegin(), items.cend());
            MvDataCollection::instance()->select(objects,
                                                 action == MvToolAnalytics::SelectRotate
                                                     ? MvDataCollection::SELECT_ROTATE
                                                     : MvDataCollection::SELECT_RESIZE,
                                                 value);
        });
}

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
    KelboContext::setFactory([] { return new MvContext(nullptr); });
}

MvContext *MvContext::create(QQmlEngine *, QJSEngine *)
{
    auto *context = qobject_cast<MvContext *>(KelboContext::instance());
    if (context)
        QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

void MvContext::prepareFolders()
{
    // The temporary folder holds only what this run makes; the single-instance lock makes sure
    // no other running instance still uses it. Never touch a folder outside an absolute home.
    const QString home = XEnvironment::homeDirPath();
    if (QDir::isAbsolutePath(home) && QDir::cleanPath(home) != QStringLiteral("/"))
        QDir(m_tempDir.absolutePath()).removeRecursively();
    else
        qWarning() << "[FAIL] home folder is not usable:" << home;

    for (const QDir &dir : {m_tempDir, m_templateDir, m_watermarkDir})
        XS::makePath(dir.absolutePath());
}

void MvContext::followPreferredScreen()
{
    QScreen *screen = XPlatform::preferredScreen();
    if (screen == m_preferredScreen)
        return;
    if (m_preferredScreen)
        disconnect(m_preferredScreen, nullptr, this, nullptr);
    m_preferredScreen = screen;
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

QString MvContext::defaultFont() const
{
    return m_defaultFont;
}

QString MvContext::fontForLocale(const QString &localeName)
{
    const QString name = localeName.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString language = name.section(QLatin1Char('-'), 0, 0);
    const QString prefix = QStringLiteral("font.sans-serif.");

    QString family = XEnvironment::var(prefix + name).toString();
    if (family.isEmpty())
        family = XEnvironment::var(prefix + language).toString();
    if (family.isEmpty())
        family = QStringLiteral("Be Vietnam Pro");
    return family;
}

QVariant MvContext::settingDefault(const QString &key) const
{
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
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) == QStringLiteral("/"))
        return false;
    QDir dir(path);
    if (!dir.exists())
        return false;
    return dir.removeRecursively();
}

QDir MvContext::tempDir() const
{
    return m_tempDir;
}

void MvContext::onQmlFeatures(QStringList &selectors)
{
    if (!XEnvironment::varDeviceChoice(QStringLiteral("using.screen.recorder"), false).toBool())
        selectors.append(QStringLiteral("no_recorder"));
    if (!XEnvironment::varDeviceChoice(QStringLiteral("using.pdf-tool"), false).toBool())
        selectors.append(QStringLiteral("no_importor"));
    KelboContext::onQmlFeatures(selectors);
}
