/*
 * Carries one found update from the reader that makes it to the lists, the selection and the
 * manual update. The reader's values are corrected once at construction, then read and changed
 * under one lock, while the icon and the name are looked up on first use under a second lock. A
 * selection change passes through an atomic flag and is then announced to the listeners on the
 * main thread. A manual update either opens a store page or launches the application, through a
 * replaceable pair of callbacks shared by the whole process.
 */
#include "engine/updates-core/ApplicationUpdate.h"

#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "foundation/base/DisplayNameCacher.h"
#include "foundation/utilities/SystemUtilities.h"

#include "platform/Dispatch.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcApplicationUpdate, "purgo.updates.item")

namespace purgo {

namespace {

// A function-local static is built on first use, and the language makes that thread-safe, so the
// lock and the slot below work even when called during another file's static initialisation.
std::mutex &manualWorkspaceLock()
{
    static std::mutex lock;
    return lock;
}

ApplicationUpdate::ManualUpdateWorkspace &manualWorkspaceSlot()
{
    static ApplicationUpdate::ManualUpdateWorkspace workspace;
    return workspace;
}

// Copies the callbacks under the lock and fills the empty ones only in the copy. The slot itself
// stays empty, so `hasManualUpdateWorkspace` does not mistake a default for something the program
// set, and the callbacks run without the lock held.
ApplicationUpdate::ManualUpdateWorkspace manualWorkspace()
{
    ApplicationUpdate::ManualUpdateWorkspace workspace;
    {
        std::lock_guard guard(manualWorkspaceLock());
        workspace = manualWorkspaceSlot();
    }
    if (!workspace.openURL)
        workspace.openURL = [](const QUrl &url) { return platform::Workspace::openURL(url); };
    if (!workspace.launchApplication) {
        workspace.launchApplication = [](const QUrl &url) {
            const platform::Result<qint64> launched = platform::Workspace::launchApplication(url);
            if (!launched.ok())
                qCInfo(lcApplicationUpdate) << "launching for a manual update failed:" << launched.error().toString();
        };
    }
    return workspace;
}

// Runs before `m_canBeUpdated` is initialised from the result. For example, values with
// `canBeUpdated` true and an `installRefusal` set come out with it false, while the refusal stays
// readable for display.
ApplicationUpdateValues checkedValues(ApplicationUpdateValues values)
{
    if (values.type == UpdaterItemType::testFlight || values.installRefusal)
        values.canBeUpdated = false;
    return values;
}

} // namespace

// The object must be owned by a shared pointer: `notifySelectionChanged` and
// `addRepresentationItemTo` both obtain one from the object itself. `make_shared` needs a public
// constructor, hence the `Private` tag in its signature.
std::shared_ptr<ApplicationUpdate> ApplicationUpdate::make(ApplicationUpdateValues values)
{
    return std::make_shared<ApplicationUpdate>(Private{}, std::move(values));
}

ApplicationUpdate::ApplicationUpdate(Private, ApplicationUpdateValues values)
    : m_values(checkedValues(std::move(values)))
    , m_canBeUpdated(m_values.canBeUpdated)
{
}

// Checks the cache, takes the lookup lock, then checks again, so threads that ask at the same time
// cause one disk lookup and the later ones find its result. Lock order is `m_lookupLock` before
// `m_lock`; taking them the other way round could deadlock.
QString ApplicationUpdate::icon() const
{
    {
        std::lock_guard guard(m_lock);
        if (m_icon)
            return *m_icon;
    }
    std::lock_guard lookup(m_lookupLock);
    // `path()` takes `m_lock` itself and the mutex is not recursive, so this call has to stay
    // outside the guarded blocks.
    const QString bundlePath = path();
    {
        std::lock_guard guard(m_lock);
        if (m_icon)
            return *m_icon;
    }
    // The bundle's own icon file; without one, the path, whose generic picture the view draws.
    QString found = bundlePath;
    if (const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(bundlePath)) {
        if (const std::optional<QString> image = BundleUtils::iconImagePath(*bundle))
            found = *image;
    }
    std::lock_guard guard(m_lock);
    // `setIcon` does not take the lookup lock and may have stored a value meanwhile; that value is
    // kept and the looked-up one dropped.
    if (!m_icon)
        m_icon = found;
    return *m_icon;
}

// Same scheme as `icon()`, sharing its lookup lock, so a slow icon lookup also delays the first
// read of the name. Once the name is cached, only `m_lock` is needed.
QString ApplicationUpdate::name() const
{
    {
        std::lock_guard guard(m_lock);
        if (m_name)
            return *m_name;
    }
    std::lock_guard lookup(m_lookupLock);
    const QString bundlePath = path();
    {
        std::lock_guard guard(m_lock);
        if (m_name)
            return *m_name;
    }
    const QString found = DisplayNameCacher::platformDisplayName(bundlePath);
    std::lock_guard guard(m_lock);
    if (!m_name)
        m_name = found;
    return *m_name;
}

// Returns a copy made while the lock is held, so a caller never holds a reference into values that
// a setter may change. Two getter calls are two separate lockings, not one consistent snapshot. A
// type with a comma outside parentheses would be split into two macro arguments.
#define PURGO_UPDATE_GETTER(Type, getter, field)                                                                      \
    Type ApplicationUpdate::getter() const                                                                            \
    {                                                                                                                 \
        std::lock_guard guard(m_lock);                                                                                \
        return m_values.field;                                                                                        \
    }
#define PURGO_UPDATE_SETTER(Type, setter, field)                                                                      \
    void ApplicationUpdate::setter(Type value)                                                                        \
    {                                                                                                                 \
        std::lock_guard guard(m_lock);                                                                                \
        m_values.field = value;                                                                                       \
    }

PURGO_UPDATE_GETTER(QString, path, path)
PURGO_UPDATE_GETTER(UpdaterItemType, type, type)
PURGO_UPDATE_GETTER(QString, bundleID, bundleID)
PURGO_UPDATE_GETTER(QString, currentVersion, currentVersion)
PURGO_UPDATE_GETTER(QString, currentBuild, currentBuild)
PURGO_UPDATE_GETTER(bool, useBuildNumberInUI, useBuildNumberInUI)
PURGO_UPDATE_GETTER(QString, updateVersion, updateVersion)
PURGO_UPDATE_GETTER(std::optional<QString>, updateBuild, updateBuild)
PURGO_UPDATE_GETTER(quint64, updateSize, updateSize)
PURGO_UPDATE_GETTER(std::optional<QDateTime>, updateDate, updateDate)
PURGO_UPDATE_GETTER(std::optional<QString>, updateDateString, updateDateString)
PURGO_UPDATE_GETTER(std::optional<QString>, description, description)
PURGO_UPDATE_GETTER(SparkleSUFeedURLResolverPtr, sparklerSUFeedURLResolver, sparklerSUFeedURLResolver)
PURGO_UPDATE_GETTER(quint64, trackId, trackId)
PURGO_UPDATE_GETTER(std::optional<QUrl>, trackViewUrl, trackViewUrl)
PURGO_UPDATE_GETTER(std::optional<QUrl>, updateDownloadURL, updateDownloadURL)
PURGO_UPDATE_GETTER(std::optional<DownloadDigest>, downloadDigest, downloadDigest)
PURGO_UPDATE_GETTER(std::optional<UpdateInstallRefusal>, installRefusal, installRefusal)

PURGO_UPDATE_SETTER(UpdaterItemType, setType, type)
PURGO_UPDATE_SETTER(quint64, setUpdateSize, updateSize)

#undef PURGO_UPDATE_GETTER
#undef PURGO_UPDATE_SETTER

void ApplicationUpdate::setIcon(const QString &icon)
{
    std::lock_guard guard(m_lock);
    m_icon = icon;
}

void ApplicationUpdate::setName(const QString &name)
{
    std::lock_guard guard(m_lock);
    m_name = name;
}

// The stored flag is const and needs no lock. The type is read again because `setType` may change
// it: turning an item into `testFlight` makes this false, but turning a `testFlight` item into
// another type does not make it true, since the flag was already cleared at creation.
bool ApplicationUpdate::canBeUpdated() const
{
    return m_canBeUpdated && type() != UpdaterItemType::testFlight;
}

// For an item that cannot be updated, both selecting and deselecting are ignored; `setIsSelected`
// is the way around that test.
void ApplicationUpdate::setWithSelected(bool selected)
{
    if (!canBeUpdated())
        return;
    setIsSelected(selected);
}

void ApplicationUpdate::setIsSelected(bool selected)
{
    // Exchange and comparison form one atomic step, so when two threads both set true on an
    // unselected item, only one of them sees the old false and notifies.
    if (m_isSelected.exchange(selected) != selected)
        notifySelectionChanged();
}

void ApplicationUpdate::notifySelectionChanged()
{
    // The task holds this strong reference, so the item outlives the delivery. The lock gives null
    // when no shared pointer owns the item any more, and then nobody is told.
    const std::shared_ptr<ApplicationUpdate> self = weak_from_this().lock();
    if (!self)
        return;
    platform::onMain([self] {
        const UpdaterItemPtr item = self;
        // Only the item is passed, not the new state; a listener that reads `isSelected()` gets
        // the value of that moment, which may be newer than the change that caused the call.
        self->m_listeners.invoke([&](UpdaterItemListener &listener) { listener.onSelectionStateChangedWithItem(item); });
    });
}

void ApplicationUpdate::addWithListener(const std::shared_ptr<UpdaterItemListener> &listener)
{
    m_listeners.addListener(listener);
}

void ApplicationUpdate::removeWithListener(const std::shared_ptr<UpdaterItemListener> &listener)
{
    m_listeners.removeListener(listener);
}

void ApplicationUpdate::addRepresentationItemTo(ReviewDisplayItemSink &container)
{
    container.addReviewDisplayItem(UpdateAppDisplayItem::initWithUpdateItem(shared_from_this()));
}

QUrl ApplicationUpdate::appStoreProductPage(quint64 trackId)
{
    QUrl url;
    url.setScheme(QStringLiteral("macappstores"));
    url.setHost(QStringLiteral("apps.apple.com"));
    url.setPath(QStringLiteral("/app/id") + QString::number(trackId));
    return url;
}

// Store and iOS items open their product page and stop there; the other types launch the installed
// application, leaving the update to it.
void ApplicationUpdate::doManualUpdate()
{
    const ManualUpdateWorkspace workspace = manualWorkspace();
    const UpdaterItemType updateType = type();
    if (updateType == UpdaterItemType::appStore || updateType == UpdaterItemType::iOS) {
        const QUrl page = appStoreProductPage(trackId());
        if (page.isValid() && !workspace.openURL(page))
            qCInfo(lcApplicationUpdate) << "the App Store page did not open:" << page.toString();
        return;
    }
    const QUrl application = QUrl::fromLocalFile(path());
    // The task captures copies of the callbacks and the address, not the item, so it may run after
    // the item is gone, and a later `setManualUpdateWorkspace` does not affect it.
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([workspace, application] {
        workspace.launchApplication(application);
    });
}

void ApplicationUpdate::setManualUpdateWorkspace(ManualUpdateWorkspace workspace)
{
    std::lock_guard guard(manualWorkspaceLock());
    manualWorkspaceSlot() = std::move(workspace);
}

bool ApplicationUpdate::hasManualUpdateWorkspace()
{
    std::lock_guard guard(manualWorkspaceLock());
    return bool(manualWorkspaceSlot().openURL);
}

} // namespace purgo
