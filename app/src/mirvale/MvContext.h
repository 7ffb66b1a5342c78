#pragma once

#include "KelboContext.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QRectF>
#include <QSizeF>
#include <QScreen>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class MvCalculator;
class MvExportService;
class MvKeyboard;
class MvMailSender;

// The application context of Mirvale: the one object through which QML and the program reach
// user settings, environment options, the working folders under the home folder and the helpers
// of the context. QML sees it as the singleton MVLContext; C++ reaches it through
// KelboContext::instance() once installFactory() has run.
class MvContext : public KelboContext
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MVLContext)
    QML_SINGLETON

    Q_PROPERTY(QUrl tempFolder READ tempFolder CONSTANT)
    Q_PROPERTY(QUrl templateFolder READ templateFolder CONSTANT)
    Q_PROPERTY(QUrl watermarkFolder READ watermarkFolder CONSTANT)
    Q_PROPERTY(QUrl applicationResourceFolder READ applicationResourceFolder CONSTANT)
    Q_PROPERTY(QString defaultFont READ defaultFont CONSTANT)
    // ---- keyboard, calculator, export and sharing ----
    Q_PROPERTY(bool keyboardAvailable READ keyboardAvailable CONSTANT)
    Q_PROPERTY(bool keyboardEnabled READ keyboardEnabled NOTIFY keyboardEnabledChanged)
    // ---- network status ----
    Q_PROPERTY(NetworkStatus networkStatus READ networkStatus NOTIFY networkStatusChanged)

public:
    enum TextStyle {
        TextStyleItalic = 0,
        TextStyleBold = 1,
        TextStyleUnderline = 2,
        TextStyleColor = 3,
        TextStyleBgColor = 4,
        TextStyleFontSize = 5,
        TextStyleAlignment = 6,
    };
    Q_ENUM(TextStyle)

    // ---- network status ----
    // Whether the Internet is within reach, as the system's network information tells;
    // StatusUnknown when the system has no way to tell.
    enum NetworkStatus {
        StatusUnknown = 0,
        StatusAccessible = 1,
        StatusNotAccessible = 2,
    };
    Q_ENUM(NetworkStatus)
    NetworkStatus networkStatus() const;

    // No default argument: QML must take the one context through create(), never build its own.
    explicit MvContext(QObject *parent);
    ~MvContext() override;

    // Makes MvContext the framework's context. Only the first call installs the factory.
    static void installFactory();

    // The QML singleton is the framework's context itself, owned by C++.
    static MvContext *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QUrl tempFolder() const;
    QUrl templateFolder() const;
    QUrl watermarkFolder() const;
    // The folder beside the program with the files shipped with it ("default-templates",
    // "default-3DModels"), ending in "/".
    QUrl applicationResourceFolder() const;
    QString defaultFont() const;

    // The font family for a locale name such as "zh_TW": the option "font.sans-serif.<locale>",
    // then "font.sans-serif.<language>", then "Be Vietnam Pro".
    static QString fontForLocale(const QString &localeName);

    // The value that a user setting of this application has when it was never written; invalid
    // for keys the application does not know.
    QVariant settingDefault(const QString &key) const override;

    Q_INVOKABLE bool urlValid(const QString &path) const;
    Q_INVOKABLE bool urlIsLocalFile(const QString &path) const;
    Q_INVOKABLE QStringList urlFolderEntryList(const QUrl &folder, const QStringList &filter = {}) const;
    Q_INVOKABLE bool urlFolderDelete(const QUrl &folder) const;
    // Milliseconds on the system's monotonic clock: for clocks on screen that must neither drift
    // behind late timer ticks nor jump when the wall clock is set.
    Q_INVOKABLE double monotonicTime() const;

    QDir tempDir() const override;
    void onQmlFeatures(QStringList &selectors) override;

    // ---- image helpers ----
    // Files go into the temporary folder; background work calls back on the main thread.
    Q_INVOKABLE bool isLightColor(const QColor &color) const;
    Q_INVOKABLE QUrl screenshot(double x, double y, double width, double height, const QUrl &url);
    Q_INVOKABLE QUrl screenshot(double x, double y, double width, double height);
    Q_INVOKABLE QColor grabScreenColor(const QPoint &pos) const;
    Q_INVOKABLE QUrl cropImage(const QUrl &image, double x, double y, double width, double height) const;
    Q_INVOKABLE void cropImage(const QUrl &image, double x, double y, double width, double height,
                               const QJSValue &callback);
    Q_INVOKABLE void compressImage(const QUrl &url, const QSizeF &maxSize, const QJSValue &callback);
    Q_INVOKABLE bool isCompressImageRequired(const QUrl &url) const;
    // Calls back with whether the image at url can be read, decoding it small off the main
    // thread (a batch of large pictures would otherwise hold the window still).
    Q_INVOKABLE void checkImageReadable(const QUrl &url, const QJSValue &callback);
    Q_INVOKABLE void imageFileClone(const QUrl &url, const QSizeF &size, const QJSValue &callback,
                                    bool force = false);
    Q_INVOKABLE void urlFileClone(const QUrl &url, const QJSValue &callback, bool force = false);
    Q_INVOKABLE bool hasEnoughMemory() const;
    Q_INVOKABLE void checkDiskAvailableSpace(const QJSValue &callback) const;
    Q_INVOKABLE QRectF mapItemGeometry(QQuickItem *toContainer, QQuickItem *fromItem) const;
    Q_INVOKABLE QRectF mapItemGeometry(QQuickItem *toContainer, QQuickItem *fromItem,
                                       const QRectF &fromRect) const;
    Q_INVOKABLE QString parseYoutubeId(const QUrl &url) const;
    Q_INVOKABLE QString updateTextStyle(QQuickTextDocument *textDoc, int posStart, int posEnd,
                                        TextStyle style, const QVariant &newValue) const;
    Q_INVOKABLE QString htmlToPlainText(const QString &str) const;
    // The option "warning.image-size" (bytes; 0: no limit) and the import size of "importQuality".
    qint64 imageSizeLimit() const;
    QSize importSizeLimit() const;
    // ---- keyboard, calculator, export and sharing ----
    // Whether the on-screen keyboard is this process's input method, and whether its panel
    // follows text focus now (openKeyboard) or stays hidden (resetKeyboard).
    bool keyboardAvailable() const;
    bool keyboardEnabled() const;
    Q_INVOKABLE void openKeyboard();
    Q_INVOKABLE void resetKeyboard();

    // Whether a scientific calculator (galculator or gnome-calculator) is on PATH now.
    Q_INVOKABLE bool scientificCalculatorAvailable() const;
    Q_INVOKABLE void openScientificCalculator();
    Q_INVOKABLE void showScientificCalculator();
    Q_INVOKABLE void hideScientificCalculator();
    Q_INVOKABLE void closeScientificCalculator();
    MvCalculator *calculator() const { return m_calculator; }

    Q_INVOKABLE bool saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp,
                                 const QColor &bgColor, const QJSValue &callback);
    Q_INVOKABLE bool saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp,
                                 const QColor &bgColor);
    Q_INVOKABLE bool saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp);
    Q_INVOKABLE bool saveAsPdf(const QUrl &output, const QUrl &sourceFolder, bool showTimestamp,
                               int resolutionFactor, const QList<QColor> &colorList,
                               const QJSValue &callback);
    Q_INVOKABLE bool saveAsPdf(const QUrl &output, const QUrl &sourceFolder, bool showTimestamp,
                               int resolutionFactor, const QList<QColor> &colorList);
    Q_INVOKABLE QUrl generateImageListHtml(const QList<QUrl> &urls);
    Q_INVOKABLE void uploadFile(const QUrl &url, const QUrl &fileUrl, const QJSValue &callback);
    Q_INVOKABLE void takeLog(const QUrl &zipUrl, const QJSValue &callback);
    Q_INVOKABLE void takeLog(const QUrl &zipUrl);
    Q_INVOKABLE void sendFilesByMail(const QList<QUrl> &files, const QJSValue &callback);
    // Sharing of the mobile builds; nothing to do here.
    Q_INVOKABLE bool exportFile(const QUrl &url, const QJSValue &callback);
    Q_INVOKABLE bool shareFiles(const QList<QUrl> &urls);
    Q_INVOKABLE bool startAccessingSecurityScopedResource(const QUrl &url);
    Q_INVOKABLE bool stopAccessingSecurityScopedResource(const QUrl &url);

    // ---- watermark ----
    // Copies the chosen picture into watermarkFolder and deletes the picture it replaces, but
    // only when that lies inside the folder and is not the copy (MvWatermarkFiles). The copy's
    // URL, or an empty URL when nothing was copied.
    Q_INVOKABLE QUrl replaceWatermark(const QUrl &source, const QUrl &previous) const;

    // ---- keyboard shortcuts ----
    // The platform's key sequences of a QKeySequence::StandardKey, in portable text ("Ctrl+D"),
    // so that shortcuts can leave out the ones they bind to something else.
    Q_INVOKABLE QStringList keyBindings(int standardKey) const;

Q_SIGNALS:
    void screenDpiChanged();
    void keyboardEnabledChanged();
    void networkStatusChanged();

private:
    void prepareFolders();
    void followPreferredScreen();

    QDir m_tempDir;
    QDir m_templateDir;
    QDir m_watermarkDir;
    QPointer<QScreen> m_preferredScreen;
    QString m_defaultFont;

    // ---- keyboard, calculator, export and sharing ----
    void setUpDesktopTools();
    MvKeyboard *m_keyboard = nullptr;
    MvCalculator *m_calculator = nullptr;
    MvExportService *m_export = nullptr;
    MvMailSender *m_mail = nullptr;
    // ---- network status ----
    // The system's network information is loaded when first asked for, not at start-up.
    mutable bool m_networkWatched = false;
};
