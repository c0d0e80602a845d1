/*
 * Holds the state of one extension item and tells listeners when it changes. Names, paths, the
 * group, dependents and the listener list share one mutex, while sizes and the selection are
 * atomic. A size change runs through checkTotalSize, which compares the new total with the old one
 * and then notifies the listeners. They are called from a copied list with the mutex released, so
 * they may call back into the item. The group, if given, is the first listener and is held weakly.
 */
#include "extensions/model/ExtItem.h"

#include "extensions/model/ExtGroup.h"
#include "extensions/model/ExtModelServices.h"
#include "leftovers/files/UserExtSkipList.h"
#include "platform/Bundle.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace purgo::extensions {

namespace {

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

// Copies the group's type, so groupType() and the skip identifier still work after the group is
// gone. Without a group the type is ExtGroupAllExtensions and the listener list starts empty.
GenericExtItem::GenericExtItem(const std::shared_ptr<GenericExtGroup> &group)
    : m_groupType(group ? group->type() : ExtGroupAllExtensions)
    , m_group(group)
{
    if (group)
        m_listeners.push_back(std::static_pointer_cast<GenericExtItemListener>(group));
}

GenericExtItem::~GenericExtItem() = default;

// Name and path are set before createItemWithPath, which leaves them alone if no bundle can be
// opened there: /A/Foo.plugin is then called "Foo.plugin". For a bundle the name may be replaced
// from its info dictionary.
void GenericExtItem::initWithContentPath(bool enabled, const QString &path)
{
    setName(QFileInfo(path).fileName());
    setExecutablePath(path);
    m_isEnabled = enabled;
    m_isBroken = false;
    m_canBeDisabled = true;
    createItemWithPath(path);
}

void GenericExtItem::createItemWithPath(const QString &path)
{
    const auto bundle = platform::Bundle::atPath(path);
    if (!bundle)
        return;
    const auto name = infoText(bundle, nameInfoKey());
    setName(name ? name : std::optional<QString>(QFileInfo(path).fileName()));
    const QString identifier = bundle->bundleIdentifier();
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

// The placeholder stands in for an unset name; a name set to an empty string is shown empty.
// Searches use name(), so the placeholder does not match a query.
QString GenericExtItem::displayName() const
{
    std::lock_guard guard(m_mutex);
    return m_name.value_or(QStringLiteral("No name yet"));
}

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

// An empty query matches every item, as contains is true for an empty string.
bool GenericExtItem::conformToSearchQuery(const QString &query) const
{
    return name().toLower().contains(query.toLower());
}

// Calls the listeners even if the value stays the same, and through a callback of its own rather
// than the will/was pair.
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

StartupItemsExtGroupItemKind GenericExtItem::getGroupKind() const
{
    return isSystem() && isDaemon() ? StartupItemsExtGroupItemKind::systemDaemon
                                    : StartupItemsExtGroupItemKind::launchAgent;
}

void GenericExtItem::applySelectionState(bool selected)
{
    if (!isCanBeSelected() || m_isSelected.load() == selected)
        return;
    notifyWillChange();
    m_isSelected = selected;
    notifyWasChanged();
    ExtModelServices::postItemSelectionChanged();
}

void GenericExtItem::setItemSize(qint64 bytes)
{
    m_fileSize = bytes;
    m_fileSizeCalculated = true;
    checkTotalSize();
}

// Refuses an empty path and the item's own path, whose size is already counted as the file size. A
// dependent without a size is kept as unknown, and the total stays incomplete until setDepItemSize
// supplies it.
bool GenericExtItem::addDepItem(const QString &path, std::optional<qint64> size)
{
    if (path.isEmpty() || path == pathToDelete())
        return false;
    {
        std::lock_guard guard(m_mutex);
        m_depItems.push_back({path, size.value_or(0), size.has_value()});
    }
    // The lock has to be released first, because checkTotalSize takes the same mutex and then
    // calls listeners.
    checkTotalSize();
    return true;
}

void GenericExtItem::setDepItemSize(const QString &path, qint64 size)
{
    {
        std::lock_guard guard(m_mutex);
        for (DepItem &dep : m_depItems) {
            if (dep.path == path) {
                dep.size = size;
                dep.sizeKnown = true;
            }
        }
    }
    checkTotalSize();
}

void GenericExtItem::clearDepItems()
{
    {
        std::lock_guard guard(m_mutex);
        m_depItems.clear();
    }
    checkTotalSize();
}

std::vector<QString> GenericExtItem::depItemPaths() const
{
    std::lock_guard guard(m_mutex);
    std::vector<QString> paths;
    for (const DepItem &dep : m_depItems)
        paths.push_back(dep.path);
    return paths;
}

qint64 GenericExtItem::countOfDepItems() const
{
    std::lock_guard guard(m_mutex);
    return static_cast<qint64>(m_depItems.size());
}

// Sums until the first unknown size. With a file of 100 and dependents of 20 and unknown, the
// total is 120 and incomplete; setDepItemSize with 30 makes it 150 and complete. While the file's
// own size is unknown, dependents are not added at all.
void GenericExtItem::checkTotalSize()
{
    qint64 total = m_fileSize.load();
    bool complete = m_fileSizeCalculated.load();
    if (complete) {
        std::lock_guard guard(m_mutex);
        for (const DepItem &dep : m_depItems) {
            if (!dep.sizeKnown) {
                complete = false;
                break;
            }
            total += dep.size;
        }
    }
    if (complete == m_totalSizeCalculated.load() && total == m_totalSize.load())
        return;
    notifyWillChange();
    m_totalSize = total;
    m_totalSizeCalculated = complete;
    notifyWasChanged();
    if (m_isSelected.load())
        ExtModelServices::postItemSelectionChanged();
}

// No path to delete counts as removed. A link with a missing target does not, because the link
// itself is still there.
bool GenericExtItem::isRemoved() const
{
    const auto path = pathToDelete();
    if (!path)
        return true;
    const QFileInfo info(*path);
    return !info.exists() && !info.isSymLink();
}

// Works once: the group is reset at the end, so a second call returns at the first test. Listeners
// are told before that, while extGroup() can still answer.
void GenericExtItem::notifyListenersThatItemRemoved()
{
    if (!isRemoved() || !extGroup())
        return;
    for (const auto &listener : liveListeners())
        listener->onExtItemWasRemoved(*this);
    std::lock_guard guard(m_mutex);
    m_listeners.clear();
    m_group.reset();
}

qint64 GenericExtItem::deepCount() const
{
    return countOfDepItems() + (pathToDelete() ? 1 : 0);
}

QString GenericExtItem::buildIcon() const
{
    return executablePath().value_or(QString());
}

std::optional<QString> GenericExtItem::skipItemUniqueIdentifier() const
{
    const auto part = skipItemUniqueIdentifierPartOfSpecificItem();
    if (!part)
        return std::nullopt;
    const auto group = UserExtSkipList::convertGroupIdentifierFromGroupType(m_groupType);
    // Both values go in with one arg call, so a "%1" inside a path is left as it is. A type
    // without an identifier gives a leading colon, as in ":/A/Foo".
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
    if (!listener)
        return;
    std::lock_guard guard(m_mutex);
    for (const auto &entry : m_listeners)
        if (entry.lock() == listener)
            return;
    m_listeners.push_back(listener);
}

// Compares locked pointers, so expired entries equal null: passing null clears out listeners that
// no longer exist.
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

// Strong references keep the listeners alive through the callbacks, and a listener may remove
// itself meanwhile because the loop runs over this copy.
std::vector<std::shared_ptr<GenericExtItemListener>> GenericExtItem::liveListeners() const
{
    std::lock_guard guard(m_mutex);
    std::vector<std::shared_ptr<GenericExtItemListener>> live;
    for (const auto &entry : m_listeners)
        if (auto listener = entry.lock())
            live.push_back(std::move(listener));
    return live;
}

// Starts out disabled. The .ipa test ignores case, so App.IPA also counts.
InstallationExtItem::InstallationExtItem(const std::shared_ptr<GenericExtGroup> &group, const QString &path)
    : GenericExtItem(group)
{
    initWithContentPath(false, path);
    m_isIOSInstallation = path.endsWith(QStringLiteral(".ipa"), Qt::CaseInsensitive);
}

} // namespace purgo::extensions
