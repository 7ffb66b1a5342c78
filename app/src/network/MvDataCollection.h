#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>  // for std::function

class MvLocationLookup;
class XMatomoAnalyticsService;
class QColor;

// Usage analytics. Builds events of a category and an action with the device's identity
// ("dimension1" identifier, "dimension2" model, "dimension3" version, "dimension4" platform)
// and its location, and posts them to KelboAnalytics, whose Matomo service (a child of this
// object) sends them.
//
// Consent: nothing is queued or sent while isActive is false, and the location lookup (position
// and reverse geocoding) starts only once it is true. Clearing it drops the events waiting for
// the location and those the service has not sent yet, and stops a lookup under way.
//
// Location: events fired before the lookup has ended wait, in firing order, at most
// MaxWaitingEvents of them (later ones are dropped with one log); when it ends they go out, each
// with the place found (or with an empty city). The lookup ends at the latest after its time
// limit.
//
// The process-wide instance() is the QML singleton "MVLDataCollection". Thread-safe entry points:
// calls from other threads are carried out on the object's thread, in order.
class MvDataCollection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)

public:
    enum Category {
        A_START = 1,
        A_EXIT,
        A_EXPORT,
        A_MENU,
        A_NEWWHITEBOARD,
        A_OPENFILE,
        A_RECORD,
        A_SAVE_WHITEBOARD,
        A_SETTINGS,
        B_CAMERA,
        B_ERASER,
        B_HOTKEYS,
        B_IMPORT,
        B_LASSO,
        B_PEN,
        B_SELECT,
        B_SHAPES,
        B_STICKYNOTE,
        B_TEXT,
        B_TOOLBOX,
        B_VIDEO,
        B_AUDIO,
        B_LIVE,
        C_BACKGROUND,
        C_PAGE,
        C_PREVIEWCANVAS,
        C_UNDO,
        D_CW,
        FLOATINGTOOL,
    };
    Q_ENUM(Category)

    // Sent as the enumerator in lower case.
    enum Event {
        START = 1,
        EXIT,
        EXPORT,
        TIMESTAMP,
        MENU,
        NEWWHITEBOARD,
        OPENFILE,
        RECORD_START,
        RECORD_STOP,
        RECORD_NOTI,
        SAVE_QUICK,
        SETTINGS,
        SET_REPORTISSUE,
        SET_COPYRIGHTNOTICE,
        SET_CHECKFORUPDATES,
        SET_AUDIOINPUT,
        SET_FILES_IMPORTMAXQUALITY,
        SET_FILES_EXPORTMAXQUALITY,
        OTA_INSTALL,
        OTA_DOWNLOAD,
        CAMERA_LAUNCH,
        CAMERA_MIRROR,
        CAMERA_ROTATE,
        CAMERA_BRIGHTNESS,
        CAMERA_ZOOM,
        CAMERA_TAKEPHOTO,
        CAMERA_FREEZE,
        VIDEO,
        VIDEO_SPEED,
        VIDEO_VOLUME,
        VIDEO_TAKEPHOTO,
        AUDIO,
        AUDIO_VOLUME,
        AUDIO_SPEED,
        ERASER,
        HOTKEYS_AND_SHORTCUT,
        IMPORT_FILE,
        IMPORT_FILE_FAIL,
        LASSO,
        PEN_TYPE,
        PEN_STROKESIZE,
        PEN_COLOR,
        SELECT_RESIZE,
        SELECT_ROTATE,
        SELECT_LOCK,
        SELECT_ORDER,
        SELECT_DUPLICATE,
        SELECT_DELETE,
        HYPERLINK_CREATE,
        HYPERLINK_CLICK,
        OBJECT_FUNCTION,
        TEMPLATE_CREATE,
        CROP,
        SHAPES_CREATE,
        SHAPES_FILL_COLOR,
        SHAPES_BORDER_COLOR,
        SHAPES_BORDER_THICKNESS,
        STICKYNOTE_CREATE,
        STICKYNOTE_BG,
        STICKYNOTE_FONTSIZE,
        STICKYNOTE_STYLE,
        STICKYNOTE_ALIGNMENT,
        TEXT_CREATE,
        TEXT_FONTSIZE,
        TEXT_ALIGNMENT,
        TEXT_STYLE,
        TEXT_COLOR,
        TIMER,
        TEAMPOST,
        TEAMPOST_EXPORT,
        TEAMPOST_DELETE,
        TEAMPOST_QA,
        STOPWATCH,
        SCOREBOARD,
        RULER,
        HALFCIRCLE,
        HALFCIRCLE_DRAW,
        DRAW,
        COMPASS,
        SETSQUARE,
        CALCULATOR,
        ENGINEERING_CALCULATOR,
        MATH_PANEL,
        BUILT_IN_BROWSER,
        BACKGROUND,
        PAGE_NUMBER,
        PAGE_FUNCTION,
        PREVIEWCANVAS_ZOOM,
        PREVIEWCANVAS_FITTOSCREEN,
        PREVIEWCANVAS_RESET,
        PREVIEWCANVAS_MOVE,
        UNDO,
        REDO,
        GO_LIVE_START,
        GO_LIVE_STOP,
        FLOATING_TOOL,
        FLOATING_SCREENSHOT,
        FLOATING_SCREENSHOT_SELECTAREA,
        FLOATING_SCREENSHOT_IMPORT_TO_WB,
        FLOATING_SCREENSHOT_SAVE,
        FLOATING_PEN,
        FLOATING_HIGHLIGHTER,
        FLOATING_STROKESIZE,
        FLOATING_COLOR,
        FLOATING_ERASER,
        FLOATING_ERASER_CLEARALL,
        FLOATING_LASER,
        FLOATING_CONTROL,
        CW_START,
        CW_COPYLINK,
        CW_CONNECTION_LOST,
        CW_LIMITREACHED,
        CW_SCREENSHARE,
        CW_MEMBERLIST_EDITABLE,
        CW_MEMBERLIST_EDITABLE_ALL,
        CW_MEMBERLIST_REFRESH,
        CW_CLASSROOM_TEACHERISOFFLINE,
    };
    Q_ENUM(Event)

    static constexpr int MaxWaitingEvents = 200;

    // Seconds since the epoch; the system clock unless set (tests).
    using Clock = std::function<qint64()>;

    // The process-wide instance, made on first use on the main thread's side.
    static MvDataCollection *instance();

    // Reads consent ("agreePrivacyPolicy" == 2 in the default settings store), version, model,
    // the reverse-geocoding address and the device identifier, and starts the Matomo service.
    // The location lookup starts from the event loop once active. Use instance() outside tests:
    // every collection starts a service of its own.
    explicit MvDataCollection(QObject *parent = nullptr);
    ~MvDataCollection() override;

    static void setClock(Clock clock);

    bool isActive() const;
    void setActive(bool active);

    // The time limit of the location lookup (position fix, then the service's answer).
    void setLocationTimeout(int ms);
    int waitingCount() const;
    bool isLocationSettled() const;
    QString deviceId() const;
    QString model() const;
    XMatomoAnalyticsService *service() const;

    Q_INVOKABLE void fire(int category, int action, const QVariantMap &props);
    Q_INVOKABLE void fire(int category, int action);
    Q_INVOKABLE void fire(int category, int action, const QString &name);
    // "e_v" is the value rounded to two decimals, halves away from zero.
    Q_INVOKABLE void fire(int category, int action, double value);
    Q_INVOKABLE void fire(int category, int action, const QString &name, double value);

    // A selection event of category B_SELECT. Each item's kind is read from its "type" property
    // (the item-type number, which never changes); "dimension7" names the selection's kind.
    // Only the actions SELECT_RESIZE to OBJECT_FUNCTION are sent.
    Q_INVOKABLE void select(const QList<QObject *> &selectedItems, int action,
                            const QString &valueName = QString());
    Q_INVOKABLE void exportFile(const QString &type, bool isSelectAll, bool isShowTimeStamp);
    Q_INVOKABLE void newPage(const QString &pageIndicator);
    Q_INVOKABLE void color(int category, int action, bool isStandard, const QColor &color,
                           const QString &penType = QString());
    Q_INVOKABLE void record(int action, const QString &location, int duration = 0);
    Q_INVOKABLE void changeEditable(int editableStudent, int totalStudent, bool isChangeAll = false,
                                    bool isEditable = false);

    // The name sent for a category or an action; empty outside the enumerations.
    static QString categoryName(int category);
    static QString actionName(int action);
    // "dimension7" for items of these item-type numbers: "multiple" for more than one item.
    static QString selectionKind(const QList<int> &itemTypes);
    // The value times 100, rounded half away from zero, divided by 100.
    static double roundValue(double value);
    // The identifier shared with the maker's other software on this machine ("ExtraInfo/UUID"
    // of the user settings "Varo/Common"); written from the service's identifier when empty.
    static QString sharedDeviceId();

Q_SIGNALS:
    void isActiveChanged();

private:
    void settleDeviceId();
    void startLocationLookup();
    void onLocationFinished();
    void addLocation(QVariantMap &properties) const;
    void post(int category, int action, const QString &name, const QVariantMap &properties) const;
    bool runOnOwnThread(std::function<void()> task);

    QString m_deviceId;
    QString m_model;
    QString m_version;
    QString m_reverseAddress;
    bool m_active = false;
    bool m_overflowLogged = false;
    qint64 m_startTime = 0;
    XMatomoAnalyticsService *m_service = nullptr;
    MvLocationLookup *m_lookup = nullptr;
    struct WaitingEvent
    {
        int category;
        int action;
        QVariantMap properties;
    };
    QList<WaitingEvent> m_waiting;
};
