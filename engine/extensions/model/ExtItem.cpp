/*
 * Models one extension on disk: its identity and paths, its enabled, selected and newest states,
 * its dependency files and their combined size. The item's own measured size and each change of a
 * dependency lead to checkTotalSize(), which tells the listeners only when the total or its
 * completeness has changed. One mutex guards the texts, the group, the listeners and the
 * dependencies; listeners are copied under it and called after it is released, so they can call
 * back into the item. Removal detaches the item from its group and listeners, and the review rows
 * are built from the item together with its dependencies.
 */
#include "engine/extensions/model/ExtItem.h"

#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/ExtensionDependencyItem.h"
#include "engine/files/UserExtSkipList.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/desktop/Workspace.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/GroupedExtensionItem.h"
#include "foundation/utilities/BundleExtensions.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <algorithm>

namespace purgo::extensions {

namespace {

// An entry that is present but empty is returned as an empty string, not as no value, so callers
// that test for a value accept it.
std::optional<QString> infoText(const platform::BundlePtr &bundle, const QString &key)
{
    if (!bundle)
        return std::nullopt;
    const QVariant value = bundle->objectForInfoDictionaryKey(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

// The type is copied so that it stays available after the group is gone, as the group itself is
// held weakly. The group is also the first listener.
GenericExtItem::GenericExtItem(const std::shared_ptr<GenericExtGroup> &group)
    : m_groupType(group ? group->type() : ExtGroupAllExtensions)
    , m_group(group)
{
    if (group)
        m_listeners.push_back(std::static_pointer_cast<GenericExtItemListener>(group));
}

GenericExtItem::~GenericExtItem() = default;

// File name and path are set first as defaults. createItemWithPath() replaces them if the path is
// a bundle and otherwise returns without touching them, so an item for a plain file still has a
// name.
void GenericExtItem::initWithContentPath(bool enabled, const QString &path)
{
    setName(QFileInfo(path).fileName());
    setExecutablePath(path);
    m_isEnabled = enabled;
    m_isBroken = false;
    m_canBeDisabled = true;
    createItemWithPath(path);
    calculateSize();
}

void GenericExtItem::createItemWithPath(const QString &path)
{
    const auto bundle = platform::Bundle::atPath(path);
    if (!bundle)
        return;
    const auto name = infoText(bundle, nameInfoKey());
    setName(name ? name : std::optional<QString>(QFileInfo(path).fileName()));
    const QString identifier = bundle->bundleIdentifier();
    // An empty identifier is stored as no value, so that users of bundleID() have one case for
    // "unknown".
    setBundleID(identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier));
    setExecutablePath(path);
    setMainAppPath(std::nullopt);
}

QString GenericExtItem::name() const
{
    std::lock_guard guard(m_mutex);
    return m_name.value_or(QString());
}

bool GenericExtItem::hasName() const
{
    std::lock_guard guard(m_mutex);
    return m_name.has_value();
}

void GenericExtItem::setName(std::optional<QString> name)
{
    std::lock_guard guard(m_mutex);
    m_name = std::move(name);
}

std::optional<QString> GenericExtItem::bundleID() const
{
    std::lock_guard guard(m_mutex);
    return m_bundleID;
}

void GenericExtItem::setBundleID(std::optional<QString> bundleID)
{
    std::lock_guard guard(m_mutex);
    m_bundleID = std::move(bundleID);
}

std::optional<QString> GenericExtItem::executablePath() const
{
    std::lock_guard guard(m_mutex);
    return m_executablePath;
}

void GenericExtItem::setExecutablePath(std::optional<QString> path)
{
    std::lock_guard guard(m_mutex);
    m_executablePath = std::move(path);
}

std::optional<QString> GenericExtItem::mainAppPath() const
{
    std::lock_guard guard(m_mutex);
    return m_mainAppPath;
}

void GenericExtItem::setMainAppPath(std::optional<QString> path)
{
    std::lock_guard guard(m_mutex);
    m_mainAppPath = std::move(path);
}

std::shared_ptr<GenericExtGroup> GenericExtItem::extGroup() const
{
    std::lock_guard guard(m_mutex);
    return m_group.lock();
}

// Differs from name(), which gives an empty string for an item without a name; the placeholder is
// for display, and hasName() tells the two cases apart.
QString GenericExtItem::displayName() const
{
    std::lock_guard guard(m_mutex);
    return m_name.value_or(QStringLiteral("No name yet"));
}

// The build version is used only if the short version is absent or not a string. An empty short
// version counts as present and is returned.
std::optional<QString> GenericExtItem::getVersion() const
{
    const auto path = executablePath();
    if (!path)
        return std::nullopt;
    const auto bundle = platform::Bundle::atPath(*path);
    if (auto version = infoText(bundle, QStringLiteral("CFBundleShortVersionString")))
        return version;
    return infoText(bundle, QStringLiteral("CFBundleVersion"));
}

// Both sides are lowered, so "FLASH" finds "Flash Player". An empty query matches each item,
// because every string contains the empty one.
bool GenericExtItem::conformToSearchQuery(const QString &query) const
{
    return name().toLower().contains(query.toLower());
}

// Sends a single notice after the change, without the will/was pair of the other setters, and
// sends it even if the value stays the same.
void GenericExtItem::setIsEnabled(bool enabled)
{
    m_isEnabled = enabled;
    for (const auto &listener : liveListeners())
        listener->onExtItemChangedEnableState(*this);
}

void GenericExtItem::setIsNewest(bool value)
{
    notifyWillChange();
    m_isNewest = value;
    notifyWasChanged();
}

// Both conditions are needed for a system daemon: a system item that is not a daemon, or a daemon
// that is not a system item, counts as a launch agent.
StartupItemsExtGroupItemKind GenericExtItem::getGroupKind() const
{
    return isSystem() && isDaemon() ? StartupItemsExtGroupItemKind::systemDaemon
                                    : StartupItemsExtGroupItemKind::launchAgent;
}

void GenericExtItem::applySelectionState(bool selected)
{
    // Leaving early on an unchanged state spares the listeners and the selection notice a run
    // without effect. Past this point the first notice goes out with the old state still readable,
    // the second with the new one.
    if (!isCanBeSelected() || m_isSelected.load() == selected)
        return;
    notifyWillChange();
    m_isSelected = selected;
    notifyWasChanged();
    ExtModelServices::postItemSelectionChanged();
}

// Without a path to delete the size is known at once to be 0. Otherwise a task measures it, and
// the result comes back through onSimpleSizeCalculationTaskComplete().
void GenericExtItem::calculateSize()
{
    const auto path = pathToDelete();
    if (!path) {
        setItemSize(0);
        return;
    }
    // Measured only for an item owned by a shared pointer: the task holds its listener.
    auto self = weak_from_this().lock();
    // The size stays marked as not calculated here, so the total remains incomplete until
    // calculateSize() is called again on an owned item.
    if (!self)
        return;
    ExtModelServices::calculateSize(std::make_shared<SimpleSizeCalculationTask>(std::move(self), *path));
}

// A null task still marks the size as calculated, with 0 bytes, so the total can be completed.
void GenericExtItem::onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task)
{
    setItemSize(task ? static_cast<qint64>(task->itemSize()) : 0);
}

void GenericExtItem::setItemSize(qint64 bytes)
{
    m_fileSize = bytes;
    m_fileSizeCalculated = true;
    checkTotalSize();
}

// No result leaves the present dependencies alone, while an empty result clears them.
void GenericExtItem::updateDepItems()
{
    const auto files = ExtModelServices::dependencyFiles(*this);
    if (!files)
        return;
    clearDepItems();
    for (const auto &file : *files)
        addDepItem(file);
}

// The item's own file is refused as a dependency, since checkTotalSize() would otherwise add its
// size twice. An item without a path to delete has nothing to compare and accepts the file.
bool GenericExtItem::canAddDependencyItem(const DepFileItem &file) const
{
    const auto own = pathToDelete();
    return !own || file.getPath() != *own;
}

bool GenericExtItem::addDepItem(const DepFileItemPtr &file)
{
    if (!file || !file->isExist() || !canAddDependencyItem(*file))
        return false;
    // The dependency refers to its parent weakly, which avoids an ownership cycle with m_depItems.
    // If no shared pointer owns this item, the parent reference is empty.
    const auto self = weak_from_this();
    auto dependency = ExtensionDependencyItem::make(file, std::weak_ptr<ExtensionDependencyItemParent>(self.lock()));
    {
        std::lock_guard guard(m_mutex);
        m_depItems.push_back(std::move(dependency));
    }
    // Called after the lock's scope has ended, because it takes the same mutex in depItemsCopy()
    // and may call listeners.
    checkTotalSize();
    return true;
}

void GenericExtItem::clearDepItems()
{
    {
        std::lock_guard guard(m_mutex);
        m_depItems.clear();
    }
    checkTotalSize();
}

qint64 GenericExtItem::countOfDepItems() const
{
    std::lock_guard guard(m_mutex);
    return static_cast<qint64>(m_depItems.size());
}

ExtensionDependencyItemPtr GenericExtItem::depItemAtIndex(qint64 index) const
{
    std::lock_guard guard(m_mutex);
    if (index < 0 || index >= static_cast<qint64>(m_depItems.size()))
        return nullptr;
    return m_depItems[static_cast<std::size_t>(index)];
}

std::vector<ExtensionDependencyItemPtr> GenericExtItem::depItemsCopy() const
{
    std::lock_guard guard(m_mutex);
    return m_depItems;
}

// The entry goes only if the dependency reports itself as removed; a call for one that still
// exists changes nothing. Entries are matched by address, not by path.
void GenericExtItem::removeDepItem(const ExtensionDependencyItem &item)
{
    if (!item.isRemoved())
        return;
    {
        std::lock_guard guard(m_mutex);
        std::erase_if(m_depItems, [&](const auto &entry) { return entry.get() == &item; });
    }
    checkTotalSize();
}

void GenericExtItem::onExtensionDependencyItemCalculatedSize(ExtensionDependencyItem &)
{
    checkTotalSize();
}

void GenericExtItem::onExtensionDependencyItemRemoved(ExtensionDependencyItem &item)
{
    removeDepItem(item);
}

void GenericExtItem::checkRemovedItems()
{
    // The walk uses a copy because removeDepItem() erases from the real list. The copy also keeps
    // each dependency alive until its turn is over.
    const auto dependencies = depItemsCopy();
    for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
        removeDepItem(**it);
}

// Adds the item's own size and those of its dependencies. Own size 100 with dependencies of 30 and
// 20 gives 150, complete; if the second is not measured yet, the loop stops at 130 and the total
// is marked incomplete. While the own size is unknown, dependencies are not added at all.
void GenericExtItem::checkTotalSize()
{
    qint64 total = m_fileSize.load();
    bool complete = m_fileSizeCalculated.load();
    if (complete) {
        for (const auto &dependency : depItemsCopy()) {
            if (!dependency->isFileSizeCalculated()) {
                complete = false;
                break;
            }
            total += dependency->fileSize();
        }
    }
    // Several paths lead here without a real change, so an equal result ends quietly and sends no
    // notices.
    if (complete == m_totalSizeCalculated.load() && total == m_totalSize.load())
        return;
    notifyWillChange();
    m_totalSize = total;
    m_totalSizeCalculated = complete;
    notifyWasChanged();
    if (m_isSelected.load())
        ExtModelServices::postItemSelectionChanged();
}

// An item without a path to delete counts as removed. The link test is needed because exists()
// follows symbolic links: a link whose target is gone reports false although the link itself is
// still on disk.
bool GenericExtItem::isRemoved() const
{
    const auto path = pathToDelete();
    if (!path)
        return true;
    const QFileInfo info(*path);
    return !info.exists() && !info.isSymLink();
}

void GenericExtItem::notifyListenersThatItemRemoved()
{
    // The group doubles as the mark that the removal has not been reported yet. It is reset below,
    // so a second call returns here and the listeners hear of the removal once.
    if (!isRemoved() || !extGroup())
        return;
    for (const auto &listener : liveListeners())
        listener->onExtItemWasRemoved(*this);
    // Cleared after the calls, so that listeners can still reach the group through extGroup()
    // while they handle the removal.
    std::lock_guard guard(m_mutex);
    m_listeners.clear();
    m_group.reset();
}

// The row takes the item as its delegate by shared pointer. shared_from_this() throws for an item
// that no shared pointer owns, so such an item must not get this far with a path to delete.
std::shared_ptr<ReviewDisplayItem> GenericExtItem::buildReviewDisplayItem()
{
    if (!pathToDelete())
        return nullptr;
    return ReviewDisplayItem::create<RemoveDisplayFileItem>(
        std::static_pointer_cast<RemoveDisplayFileItemDelegate>(shared_from_this()));
}

// Adds at most one entry. Two dependency rows and an own row become a grouped entry of three with
// the own row last; an item without dependency rows is added as its plain row; with neither, the
// sink gets nothing.
void GenericExtItem::addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &sink)
{
    ReviewDisplayItemPtr own = buildReviewDisplayItem();
    QList<ReviewDisplayItemPtr> rows;
    for (const auto &dependency : depItemsCopy())
        if (auto row = dependency->buildReviewDisplayItem())
            rows.append(std::move(row));
    ReviewDisplayItemPtr entry = own;
    if (!rows.isEmpty()) {
        if (own)
            rows.append(own);
        entry = ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(
            std::static_pointer_cast<purgo::GenericExtItem>(shared_from_this()), rows);
    }
    if (entry)
        sink.addReviewDisplayItem(entry);
}

// Builds the review row just to count it. Three dependencies and a row that counts as 1 give 4; an
// item without a path to delete counts its dependencies alone.
qint64 GenericExtItem::deepCount() const
{
    const auto row = const_cast<GenericExtItem *>(this)->buildReviewDisplayItem();
    return countOfDepItems() + (row ? row->calculateCountOfUnifiedRemoveItems() : 0);
}

QString GenericExtItem::buildIcon(bool large) const
{
    if (const auto source = iconSourcePath())
        return *source;
    QString icon = iconWithoutSourcePath(large);
    // The default picture is reserved for items without an executable path. An item that has one
    // may return an empty string.
    if (!executablePath() && icon.isEmpty())
        icon = ExtGroupConstData::imagePath(large ? QStringLiteral("startup_item_default_icon_large")
                                                  : QStringLiteral("startup_item_default_icon"));
    return icon;
}

QString GenericExtItem::iconWithoutSourcePath(bool) const
{
    // The workspace's icon of a property list: the views draw it for an empty path.
    return {};
}

QString GenericExtItem::messageInfo() const
{
    return ExtensionsLocalizable::sandboxedLoginItemCantBeRemovedMessage();
}

// Modes 1 and 2 open a settings page, and each other mode has nothing to open. The wrapper accepts
// an empty completion, and each branch either calls it or hands it on, so the caller can wait for
// it in all modes.
void GenericExtItem::manageInSystemPreferencesUsingWindowForDialogue(const std::shared_ptr<AlertSheetHost> &window,
                                                                     std::function<void()> completion)
{
    const auto done = [completion = std::move(completion)] {
        if (completion)
            completion();
    };
    switch (manageInSystemPreferencesMode()) {
    case 2:
        CustomBashScript::openPrefPaneInSystemPreferencesById(bundleID().value_or(QString()),
                                                              executablePath().value_or(QString()), window, done);
        return;
    case 1:
        if (MacOSVersion().isMacOSHasVersion(QStringLiteral("13"), false, true)) {
            // Nothing on this system handles the settings' address; the workspace logs it.
            (void)platform::Workspace::openURL(
                QUrl(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension")));
            done();
        } else {
            CustomBashScript::openLoginItemsInSystemPreferencesWithCompletion(done);
        }
        return;
    default:
        done();
    }
}

RemovedItemDataCollected GenericExtItem::makeRemoveRecord(std::optional<QString> version, std::int32_t type) const
{
    return RemovedItemDataCollected::CreateWithName(kbextName(), std::move(version), bundleID(), type,
                                                    RemovedItemDataCollected::GenerateSourceKeyUsingObject(this));
}

// Tries the most specific identity first: skip identifier, bundle identifier, name, then a fixed
// text, so the result is never empty. As the skip identifier already holds group and path, it
// gives the form "ext:group:/path".
QString GenericExtItem::removeLogGroupIdentifier() const
{
    if (const auto skip = skipItemUniqueIdentifier())
        return QStringLiteral("ext:") + *skip;
    if (const auto bundle = bundleID(); bundle && !bundle->isEmpty())
        return QStringLiteral("ext:") + *bundle;
    const QString own = name();
    return own.isEmpty() ? QStringLiteral("ext:unknown") : QStringLiteral("ext:") + own;
}

// The group part keeps equal paths in different groups apart. A group type without an identifier
// leaves the text before the colon empty, as in ":/path".
std::optional<QString> GenericExtItem::skipItemUniqueIdentifier() const
{
    const auto part = skipItemUniqueIdentifierPartOfSpecificItem();
    if (!part)
        return std::nullopt;
    const auto group = UserExtSkipList::convertGroupIdentifierFromGroupType(m_groupType);
    return QStringLiteral("%1:%2").arg(group.value_or(QString()), *part);
}

std::optional<QString> GenericExtItem::skipItemUniqueIdentifierPartOfSpecificItem() const
{
    if (auto path = pathToDelete())
        return path;
    return executablePath();
}

ExtGroupType GenericExtItem::groupType() const
{
    return m_groupType;
}

void GenericExtItem::addListener(const std::shared_ptr<GenericExtItemListener> &listener)
{
    // A null listener would also compare equal to any expired entry in the loop below.
    if (!listener)
        return;
    std::lock_guard guard(m_mutex);
    // A listener that is already registered is not added again, so it gets each notice once.
    for (const auto &entry : m_listeners)
        if (entry.lock() == listener)
            return;
    m_listeners.push_back(listener);
}

void GenericExtItem::removeListener(const std::shared_ptr<GenericExtItemListener> &listener)
{
    std::lock_guard guard(m_mutex);
    std::erase_if(m_listeners, [&](const auto &entry) { return entry.lock() == listener; });
}

void GenericExtItem::notifyWillChange()
{
    for (const auto &listener : liveListeners())
        listener->onExtItemWillChanged(*this);
}

void GenericExtItem::notifyWasChanged()
{
    for (const auto &listener : liveListeners())
        listener->onExtItemWasChanged(*this);
}

// Locks the weak entries into shared pointers, so a listener cannot be destroyed while it is being
// notified. Expired entries are passed over but stay in the list.
std::vector<std::shared_ptr<GenericExtItemListener>> GenericExtItem::liveListeners() const
{
    std::lock_guard guard(m_mutex);
    std::vector<std::shared_ptr<GenericExtItemListener>> live;
    for (const auto &entry : m_listeners)
        if (auto listener = entry.lock())
            live.push_back(std::move(listener));
    return live;
}

// Installation files start as not enabled. No shared pointer owns the item during construction, so
// the size request inside initWithContentPath() cannot start a measurement.
InstallationExtItem::InstallationExtItem(const std::shared_ptr<GenericExtGroup> &group, const QString &path)
    : GenericExtItem(group)
{
    initWithContentPath(false, path);
    m_isIOSInstallation = path.endsWith(QStringLiteral(".ipa"), Qt::CaseInsensitive);
}

std::shared_ptr<InstallationExtItem> InstallationExtItem::make(const std::shared_ptr<GenericExtGroup> &group,
                                                               const QString &path)
{
    auto item = std::make_shared<InstallationExtItem>(group, path);
    // Repeats the size request now that the shared pointer exists, which lets the task hold the
    // item as its listener.
    item->calculateSize();
    return item;
}

std::optional<QString> PreferencePanesExtItem::iconPath() const
{
    const auto path = executablePath();
    const auto bundle = path ? platform::Bundle::atPath(*path) : nullptr;
    return bundle ? BundleExtensions::preferencesPaneIconPath(*bundle) : std::nullopt;
}

// Prefers the pane's own icon file and then the path of the pane itself. The base class is reached
// only without an executable path, the case in which it can fall back to the default picture.
QString PreferencePanesExtItem::buildIcon(bool large) const
{
    if (const auto icon = iconPath())
        return *icon;
    if (const auto path = executablePath())
        return *path;
    return GenericExtItem::buildIcon(large);
}

} // namespace purgo::extensions
