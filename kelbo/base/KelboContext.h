#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>  // for std::function

class QQmlEngine;
class QQuickWindow;

// The application context: settings, environment options, keyed main-thread posting, URL, file,
// colour and clipboard helpers, and the hooks an application overrides. One instance per
// process, made by the factory given to setFactory() on the first instance() call, which must
// come after XEnvironment::initialize. Lives on the main thread. Needs no QML engine to be made.
class KelboContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString preferredScreen READ preferredScreen WRITE setPreferredScreen NOTIFY preferredScreenChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    // Whether the network can be reached. Follows the system's reachability once read (unknown
    // counts as reachable, so a system without a reachability service never blocks a download).
    Q_PROPERTY(bool isNetworkAccessible READ isNetworkAccessible WRITE setNetworkAccessible
               NOTIFY isNetworkAccessibleChanged)

public:
    using Factory = std::function<KelboContext *()>;
    using Task = std::function<void()>;

    explicit KelboContext(QObject *parent = nullptr);
    ~KelboContext() override;

    // The factory used by the first instance() call; later calls of setFactory replace it but
    // cannot replace an instance already made.
    static void setFactory(Factory factory);
    static KelboContext *instance();
    static bool hasInstance();
    // Deletes the instance (tear-down, tests); the next instance() makes a new one.
    static void destroyInstance();

    void setEngine(QQmlEngine *engine);
    QQmlEngine *engine() const;
    // Also installs the context as the window's event filter (see eventFilter: the Back key and
    // userInteration).
    void setWindow(QQuickWindow *window);
    QQuickWindow *window() const;

    // The user setting from the default QSettings, converted to the default's type (so the INI
    // text "false" reads as bool false, "1" as int 1; a default list keeps the value a list).
    // A QJSValue default or value is made a plain QVariant first. The default when absent or
    // not convertible.
    Q_INVOKABLE QVariant setting(const QString &key, const QVariant &def = {}) const;
    Q_INVOKABLE void setSetting(const QString &key, const QVariant &value);
    // The value a setting has before it was ever written, used by setting() when the caller
    // gives no default. The base knows no keys; applications override it with their catalogue.
    virtual QVariant settingDefault(const QString &key) const;

    Q_INVOKABLE QVariant env(const QString &key, const QVariant &def = {}) const;
    Q_INVOKABLE QVariant envChoice(const QString &key, const QString &choiceKey,
                                   const QVariant &def = {}) const;
    Q_INVOKABLE QVariant envDeviceChoice(const QString &key, const QVariant &def = {}) const;

    // Keyed posting on the main queue; tasks are dropped with their context. The unique forms
    // replace a pending task of the same (context, name): the newest task runs, once, after its
    // own delay.
    void post(QObject *context, const QString &name, Task task);
    void postLater(QObject *context, const QString &name, int ms, Task task);
    void postUnique(QObject *context, const QString &name, Task task);
    void postUniqueLater(QObject *context, const QString &name, int ms, Task task);
    bool postContains(QObject *context, const QString &name) const;
    void postCancel(QObject *context, const QString &name);

    // QML forms: fn is a JavaScript function, called on the main thread when the task runs.
    Q_INVOKABLE void postLater(QObject *context, int ms, const QJSValue &fn);
    Q_INVOKABLE void postLater(QObject *context, const QString &name, int ms, const QJSValue &fn);
    Q_INVOKABLE void postUniqueLater(QObject *context, const QString &name, int ms,
                                     const QJSValue &fn);

    QString preferredScreen() const;
    void setPreferredScreen(const QString &name);
    Q_INVOKABLE void enterFullScreen();
    Q_INVOKABLE void exitFullScreen();

    // File name of the URL's path, with or without its last suffix.
    Q_INVOKABLE QString urlFileName(const QUrl &url, bool withSuffix = true) const;
    Q_INVOKABLE QString urlFileSuffix(const QUrl &url) const;
    // Size of the local file; 0 when it is not a readable local file.
    Q_INVOKABLE qint64 urlFileSize(const QUrl &url) const;
    Q_INVOKABLE bool urlFileExists(const QUrl &url) const;
    // Deletes a local file (not a folder); false for non-local URLs.
    Q_INVOKABLE bool urlFileDelete(const QUrl &url) const;
    // Copies a local or resource file to a local file, replacing it and creating its folder.
    Q_INVOKABLE bool urlFileCopy(const QUrl &from, const QUrl &to) const;
    // The folder holding the URL's file, ending with "/".
    Q_INVOKABLE QUrl urlFolder(const QUrl &url) const;
    // relative resolved inside folder (folder taken as a folder even without a trailing "/").
    Q_INVOKABLE QUrl urlFolderResolved(const QUrl &folder, const QString &relative) const;
    // name resolved against url as a link in that document would be (a sibling of a file).
    Q_INVOKABLE QUrl urlResolved(const QUrl &url, const QString &name) const;
    Q_INVOKABLE QString urlMimeType(const QUrl &url) const;
    // A URL from typed text ("example.org" → "http://example.org"); empty when none.
    Q_INVOKABLE QUrl urlFromUserInput(const QString &text) const;

    // "#rrggbb", or "#aarrggbb" when alpha < 255; lower-case; "" for an invalid colour.
    Q_INVOKABLE QString colorHex(const QColor &color) const;
    // The colour of a text ("#rgb", "#rrggbb", "#aarrggbb", SVG names) or of a colour value;
    // an invalid colour when none.
    Q_INVOKABLE QColor asColor(const QVariant &value) const;

    // Only the CLIPBOARD selection counts: X11's PRIMARY selection changes whenever text is
    // selected anywhere and is never what a paste takes.
    // Whether a paste can take something: a picture, a local image file copied in a file
    // manager, or non-empty text. Other formats are nothing to paste.
    Q_INVOKABLE bool hasClipboardContent() const;
    // The clipboard's picture saved as a PNG with a unique name in tempDir(), else the local
    // image files of a copied file list; empty when there is neither.
    Q_INVOKABLE QList<QUrl> clipboardImages() const;
    // Offers the picture to other programs (as "image/png" among others); false for a null one.
    Q_INVOKABLE bool setClipboardImage(const QImage &image);
    // The offered text; a file list alone is no text.
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void setClipboardText(const QString &text);
    Q_INVOKABLE void clearClipboard();

    Q_INVOKABLE QString makeUniqueName() const;
    Q_INVOKABLE QString version() const;

    // <home>/temp, whatever tempDir() is overridden to.
    QDir homeTempDir() const;
    virtual QDir tempDir() const;

    // Receives the QML file selectors; the base stores them for qmlFeatures(). Overrides add
    // their own and then call the base.
    virtual void onQmlFeatures(QStringList &selectors);
    QStringList qmlFeatures() const;
    // The Back key was released in the window. The base does nothing.
    virtual void onBackKeyEvent();
    // Whether a URL handed over by the system must be refused. The base refuses none.
    virtual bool onBlockIntent(const QUrl &url);

    bool eventFilter(QObject *watched, QEvent *event) override;

    bool isNetworkAccessible() const;
    // Also called by the system's reachability watcher; emits only on a change.
    void setNetworkAccessible(bool accessible);

Q_SIGNALS:
    void preferredScreenChanged();
    void isNetworkAccessibleChanged();
    // The user pressed, touched, typed or scrolled in the window (spelling kept: QML and the
    // room client connect to it by this name).
    void userInteration();
    // The CLIPBOARD selection changed (in this program or another); PRIMARY changes are not
    // reported.
    void clipboardChanged();

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QString m_preferredScreen;
    QStringList m_qmlFeatures;
    bool m_networkAccessible = true;
    // The system's reachability is asked for on the first read only.
    mutable bool m_networkWatched = false;
};
