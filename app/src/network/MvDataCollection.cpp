/*
 * Turns user actions into analytics events and hands them to KelboAnalytics, tagged with the
 * device and its location. The fire() overloads and the helpers such as select() and color() build
 * a property map and end in the three-argument fire(), which moves to the object's own thread,
 * checks consent and adds the device properties. From there an event is posted at once when the
 * location lookup has ended, or waits in m_waiting until onLocationFinished() empties the queue.
 * m_active gates the whole path, so it has to be set before a lookup is started.
 */
#include "MvDataCollection.h"

#include "KelboAnalytics.h"
#include "KelboContext.h"
#include "MvLocationLookup.h"
#include "MvModuleItem.h"
#include "XEnvironment.h"
#include "XMatomoAnalyticsService.h"
#include "XPlatform.h"
#include "XS.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QMetaEnum>
#include <QMutex>
#include <QSettings>
#include <QThread>

#include <cmath>  // for std::round, std::isfinite

namespace {

// Guards the creation and the deletion of collectionInstance, since the first call of instance()
// may come from any thread.
QMutex instanceMutex;
MvDataCollection *collectionInstance = nullptr;
// Empty means the system clock; see now().
MvDataCollection::Clock eventClock;

// The value of "agreePrivacyPolicy" that means the user agreed.
constexpr int privacyAgreed = 2;

// The selection kinds are named after the registry's item kinds (numbers stored in documents).
using enum MvModuleItem::Type;

qint64 now()
{
    return eventClock ? eventClock() : QDateTime::currentSecsSinceEpoch();
}

}  // namespace

MvDataCollection *MvDataCollection::instance()
{
    // Held for the whole function, so two threads asking first at the same moment still get one
    // object.
    QMutexLocker locker(&instanceMutex);
    if (!collectionInstance) {
        collectionInstance = new MvDataCollection;
        // The first caller may be a worker thread. Queued calls and the lookup's signals need a
        // running event loop, so the new object goes to the application's thread. Without an
        // application object it stays on the thread that made it.
        if (QCoreApplication *app = QCoreApplication::instance())
            collectionInstance->moveToThread(app->thread());
        // The cleanup takes the same non-recursive mutex, so it must not run before instance() has
        // returned. It resets the pointer, and a later instance() would therefore build a new
        // object.
        XS::initSingleton(collectionInstance, [] {
            QMutexLocker cleanupLocker(&instanceMutex);
            delete collectionInstance;
            collectionInstance = nullptr;
        });
    }
    return collectionInstance;
}

MvDataCollection::MvDataCollection(QObject *parent)
    : QObject(parent)
    , m_service(new XMatomoAnalyticsService(this))
    , m_lookup(new MvLocationLookup(this))
{
    m_version = XEnvironment::versionName();
    m_model = XEnvironment::varDeviceChoice(QStringLiteral("modelID")).toString();
    // The device model is the fallback when the environment names no model.
    if (m_model.isEmpty())
        m_model = XPlatform::deviceModel();
    // A missing setting converts to 0, so a user who has not answered yet counts as not having
    // agreed.
    m_active = QSettings().value(QStringLiteral("agreePrivacyPolicy")).toInt() == privacyAgreed;
    m_reverseAddress =
        XEnvironment::var(QStringLiteral("analytics.openstreetmap.api.reverse")).toString();
    m_lookup->setReverseUrl(QUrl(m_reverseAddress.trimmed()));
    connect(m_lookup, &MvLocationLookup::finished, this, &MvDataCollection::onLocationFinished);

    m_service->setRunning(true);
    settleDeviceId();
    // From the event loop: the object may still move to the main thread (instance()).
    QMetaObject::invokeMethod(this, &MvDataCollection::startLocationLookup, Qt::QueuedConnection);
}

// The service and the lookup have this object as their parent, so QObject deletes them.
MvDataCollection::~MvDataCollection() = default;

// The clock is shared by the whole process, not kept per object. Passing an empty function goes
// back to the system clock.
void MvDataCollection::setClock(Clock newClock)
{
    eventClock = std::move(newClock);
}

QString MvDataCollection::sharedDeviceId()
{
    // The Windows registry key shared by the maker's software, kept in a settings file.
    QSettings shared(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Varo"),
                     QStringLiteral("Common"));
    return shared.value(QStringLiteral("ExtraInfo/UUID")).toString().trimmed();
}

// An identifier already stored wins; otherwise the service's one is taken and stored, so the next
// start reads the same value. The settings names and the key must match those in sharedDeviceId().
// That function trims, so a stored value of blanks counts as empty and is replaced.
void MvDataCollection::settleDeviceId()
{
    m_deviceId = sharedDeviceId();
    if (!m_deviceId.isEmpty())
        return;
    m_deviceId = XMatomoAnalyticsService::uuid();
    QSettings shared(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Varo"),
                     QStringLiteral("Common"));
    shared.setValue(QStringLiteral("ExtraInfo/UUID"), m_deviceId);
}

// Returns true when the task was queued, and the caller must then return without doing the work
// itself. The task calls the same public method again on the object's thread, where this returns
// false and the body runs. Using the object as context drops the task if the object is deleted
// first.
bool MvDataCollection::runOnOwnThread(std::function<void()> task)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    return true;
}

bool MvDataCollection::isActive() const
{
    return m_active;
}

void MvDataCollection::setActive(bool active)
{
    if (runOnOwnThread([this, active] { setActive(active); }))
        return;
    // Setting the current value again does nothing, so no second lookup starts and no signal is
    // sent.
    if (active == m_active)
        return;
    qInfo().noquote() << "[DataCollection] isActive:" << active;
    // Set before startLocationLookup(), which does nothing while m_active is false.
    m_active = active;
    if (active) {
        startLocationLookup();
    } else {
        // Consent withdrawn: nothing collected before may leave any more.
        m_waiting.clear();
        m_lookup->stop();
        KelboAnalytics::instance()->discardPending();
    }
    // Sent last, so that a slot sees the new flag and, after a withdrawal, the emptied queue.
    Q_EMIT isActiveChanged();
}

void MvDataCollection::setLocationTimeout(int ms)
{
    m_lookup->setTimeout(ms);
}

int MvDataCollection::waitingCount() const
{
    return int(m_waiting.size());
}

bool MvDataCollection::isLocationSettled() const
{
    return m_lookup->isFinished();
}

QString MvDataCollection::deviceId() const
{
    return m_deviceId;
}

QString MvDataCollection::model() const
{
    return m_model;
}

XMatomoAnalyticsService *MvDataCollection::service() const
{
    return m_service;
}

// Consent is checked here and not where the call is queued: the constructor's queued call runs
// later, when the answer may have changed.
void MvDataCollection::startLocationLookup()
{
    if (m_active)
        m_lookup->start();
}

QString MvDataCollection::categoryName(int category)
{
    // Indexed by category minus 1, so A_START (1) reads the first entry and FLOATINGTOOL (29) the
    // last. The assertion below checks the number of names but not their order: a new category
    // needs its name at the same position.
    static const char *const names[] = {
        "A_start",      "A_exit",         "A_export",    "A_menu",          "A_newwhiteboard",
        "A_openfile",   "A_record",       "A_save_whiteboard", "A_settings", "B_camera",
        "B_eraser",     "B_hotkeys",      "B_import",    "B_lasso",         "B_pen",
        "B_select",     "B_shapes",       "B_stickynote", "B_text",         "B_toolbox",
        "B_video",      "B_audio",        "B_live",      "C_background",    "C_page",
        "C_previewcanvas", "C_undo",      "D_cw",        "Floating tool",
    };
    static_assert(std::size(names) == FLOATINGTOOL);
    if (category < A_START || category > FLOATINGTOOL)
        return {};
    return QString::fromLatin1(names[category - 1]);
}

// The name comes from the enumerator itself, so SELECT_RESIZE is sent as "select_resize" and
// renaming an enumerator changes what is reported. An unknown number has no key and gives an empty
// string, which fire() refuses.
QString MvDataCollection::actionName(int action)
{
    const char *name = QMetaEnum::fromType<Event>().valueToKey(action);
    return name ? QString::fromLatin1(name).toLower() : QString();
}

// Several items give "multiple" even when they are all of one kind. For an empty list value(0)
// yields 0 instead of reading out of range.
QString MvDataCollection::selectionKind(const QList<int> &itemTypes)
{
    if (itemTypes.size() > 1)
        return QStringLiteral("multiple");
    switch (MvModuleItem::Type(itemTypes.value(0))) {
    case TypePolyline:
        return QStringLiteral("draw");
    case TypePolygon:
    case TypeLine:
    case TypeRect:
    case TypeOval:
    case TypeVectorImage:
        return QStringLiteral("shapes");
    case TypeText:
        return QStringLiteral("text");
    case TypeVideo:
        return QStringLiteral("video");
    case TypeImage:
        return QStringLiteral("image");
    case TypeMemo:
        return QStringLiteral("stickynote");
    case TypeAudio:
        return QStringLiteral("audio");
    case TypeBookmark:
        return QStringLiteral("link");
    case TypeYoutube:
        return QStringLiteral("youtube");
    case TypeSlides:
        return QStringLiteral("googlefile");
    default:
        return QStringLiteral("none");
    }
}

double MvDataCollection::roundValue(double value)
{
    // For example 0.125 becomes 12.5, rounds to 13 and gives 0.13; -0.125 gives -0.13.
    return std::round(value * 100.0) / 100.0;
}

void MvDataCollection::fire(int category, int action, const QVariantMap &props)
{
    // The arguments are captured by value because the caller's map may be gone when the task runs.
    if (runOnOwnThread([=, this] { fire(category, action, props); }))
        return;
    // Checked on the object's thread, so an event queued from another thread before consent was
    // withdrawn is dropped as well.
    if (!m_active)
        return;
    if (categoryName(category).isEmpty() || actionName(action).isEmpty()) {
        qWarning().noquote() << "[FAIL] analytics event ignored, unknown category or action:"
                             << category << action;
        return;
    }
    // Inserting into a copy replaces the caller's entries of the same name, so dimension1 to
    // dimension4 are the device's own values.
    QVariantMap properties = props;
    properties.insert(QStringLiteral("dimension1"), m_deviceId);
    properties.insert(QStringLiteral("dimension2"), m_model);
    properties.insert(QStringLiteral("dimension3"), m_version);
    properties.insert(QStringLiteral("dimension4"), XPlatform::platform());
    // The start time is kept in memory for the matching exit. With a start at 1000 and an exit at
    // 1090, the exit event carries "e_v" 90, in seconds. A start fired without consent has
    // returned above and leaves no time.
    if (category == A_START) {
        m_startTime = now();
    } else if (category == A_EXIT) {
        // Without a start seen in this run there is no duration to report.
        if (m_startTime > 0)
            properties.insert(QStringLiteral("e_v"), now() - m_startTime);
    }
    if (m_lookup->isFinished()) {
        addLocation(properties);
        // The event name travels in the property "e_n".
        post(category, action, QString(), properties);
        return;
    }
    // With 200 events waiting the next one is dropped, and the oldest ones stay.
    if (m_waiting.size() >= MaxWaitingEvents) {
        if (!m_overflowLogged)
            qWarning().noquote() << "[FAIL] analytics events dropped: the location is not settled"
                                 << "and" << MaxWaitingEvents << "events wait already";
        m_overflowLogged = true;
        return;
    }
    m_waiting.append({category, action, properties});
}

void MvDataCollection::fire(int category, int action)
{
    fire(category, action, QVariantMap());
}

void MvDataCollection::fire(int category, int action, const QString &name)
{
    fire(category, action, QVariantMap{{QStringLiteral("e_n"), name}});
}

// A value that is not finite costs the event its "e_v" but not the event itself.
void MvDataCollection::fire(int category, int action, double value)
{
    if (!std::isfinite(value)) {
        qWarning().noquote() << "[FAIL] analytics value is not a number, left out";
        fire(category, action, QVariantMap());
        return;
    }
    fire(category, action, QVariantMap{{QStringLiteral("e_v"), roundValue(value)}});
}

void MvDataCollection::fire(int category, int action, const QString &name, double value)
{
    QVariantMap properties{{QStringLiteral("e_n"), name}};
    if (std::isfinite(value))
        properties.insert(QStringLiteral("e_v"), roundValue(value));
    else
        qWarning().noquote() << "[FAIL] analytics value is not a number, left out";
    fire(category, action, properties);
}

void MvDataCollection::select(const QList<QObject *> &selectedItems, int action,
                              const QString &valueName)
{
    // An early way out that spares building the properties; fire() checks consent again.
    if (!m_active || selectedItems.isEmpty())
        return;
    // Relies on the order of the Event enumerators: one inserted between these two would be let
    // through as a selection action.
    if (action < SELECT_RESIZE || action > OBJECT_FUNCTION)
        return;
    QList<int> types;
    // The types are read here, on the caller's thread, so that no item pointer is kept when fire()
    // queues the event. A null item counts as type 0 and still adds to the number of items.
    for (QObject *item : selectedItems)
        types.append(item ? item->property("type").toInt() : 0);
    QVariantMap properties{{QStringLiteral("dimension7"), selectionKind(types)}};
    // Resize and rotate send a number in "e_v", unrounded, duplicate and delete send no value, and
    // the other actions send the text as "e_n".
    switch (action) {
    case SELECT_RESIZE:
    case SELECT_ROTATE: {
        bool ok = false;
        const double number = valueName.toDouble(&ok);
        if (ok && std::isfinite(number))
            properties.insert(QStringLiteral("e_v"), number);
        else
            qWarning().noquote() << "[FAIL] selection value is not a number, left out:"
                                 << valueName;
        break;
    }
    case SELECT_DUPLICATE:
    case SELECT_DELETE:
        break;
    default:
        properties.insert(QStringLiteral("e_n"), valueName);
        break;
    }
    fire(B_SELECT, action, properties);
}

// One export yields two events: the file type with the page choice, then the time stamp switch.
void MvDataCollection::exportFile(const QString &type, bool isSelectAll, bool isShowTimeStamp)
{
    fire(A_EXPORT, EXPORT,
         QVariantMap{{QStringLiteral("e_n"), type},
                     {QStringLiteral("dimension6"), isSelectAll ? QStringLiteral("selectall")
                                                     : QStringLiteral("uncheck")}});
    fire(A_EXPORT, TIMESTAMP,
         QVariantMap{{QStringLiteral("e_n"), isShowTimeStamp ? QStringLiteral("on") : QStringLiteral("off")}});
}

void MvDataCollection::newPage(const QString &pageIndicator)
{
    fire(C_PAGE, PAGE_FUNCTION,
         QVariantMap{{QStringLiteral("e_n"), QStringLiteral("newpage_plus")},
                     {QStringLiteral("dimension6"), pageIndicator}});
}

void MvDataCollection::color(int category, int action, bool isStandard, const QColor &color,
                             const QString &penType)
{
    QVariantMap properties{
        {QStringLiteral("dimension8"), isStandard ? QStringLiteral("default") : QStringLiteral("customize")},
        {QStringLiteral("dimension9"), KelboContext::instance()->colorHex(color).toLower()}};
    if (!penType.isEmpty())
        properties.insert(QStringLiteral("e_n"), penType);
    fire(category, action, properties);
}

void MvDataCollection::record(int action, const QString &location, int duration)
{
    fire(A_RECORD, action, QVariantMap{{QStringLiteral("e_v"), duration}, {QStringLiteral("dimension6"), location}});
}

void MvDataCollection::changeEditable(int editableStudent, int totalStudent, bool isChangeAll,
                                      bool isEditable)
{
    // With 3 of 25 students allowed to edit, "dimension6" reads "3/25".
    QVariantMap properties{
        {QStringLiteral("dimension6"), QStringLiteral("%1/%2").arg(editableStudent).arg(totalStudent)}};
    if (isChangeAll)
        properties.insert(QStringLiteral("e_n"), isEditable ? QStringLiteral("editable_all")
                                                 : QStringLiteral("uneditable_all"));
    fire(D_CW, isChangeAll ? CW_MEMBERLIST_EDITABLE_ALL : CW_MEMBERLIST_EDITABLE, properties);
}

// Country and state are left out when unknown, while the city keys are set even when empty. It
// runs just before posting, because the place is known only once the lookup has ended.
void MvDataCollection::addLocation(QVariantMap &properties) const
{
    const MvLocationLookup::Place place = m_lookup->place();
    if (!place.country.isEmpty()) {
        properties.insert(QStringLiteral("country"), place.countryCode);
        properties.insert(QStringLiteral("dimension11"), place.country);
    }
    if (!place.state.isEmpty())
        properties.insert(QStringLiteral("dimension13"), place.state);
    properties.insert(QStringLiteral("dimension12"), place.city);
    properties.insert(QStringLiteral("city"), place.city);
}

void MvDataCollection::post(int category, int action, const QString &name,
                            const QVariantMap &properties) const
{
    KelboAnalytics::instance()->postEvent(categoryName(category), actionName(action), name,
                                          properties);
}

void MvDataCollection::onLocationFinished()
{
    // The queue is emptied before anything is posted, and also when consent is missing, so no
    // event can go out twice or remain for a later lookup.
    const QList<WaitingEvent> waiting = std::exchange(m_waiting, {});
    // Lets a later wait log its own overflow once.
    m_overflowLogged = false;
    if (!m_active)
        return;
    // A copy per event, because addLocation() writes into its properties.
    for (WaitingEvent event : waiting) {
        addLocation(event.properties);
        post(event.category, event.action,
             event.properties.value(QStringLiteral("e_n")).toString(), event.properties);
    }
}
