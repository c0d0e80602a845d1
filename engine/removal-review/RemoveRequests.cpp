/*
 * Carries a removal from its request to the items a review shows, and manages the mode that
 * decides whether files of uncertain ownership may stay selected. An offered path arrives as a
 * dictionary, is checked and becomes a PathForRemove. FastRemoveItem wraps such a path or a
 * dependency item, has missing figures of a path measured in a task, and answers the review row's
 * questions from the result. AppRemoveRequest names the application by its identifier, with an
 * optional URL that is preferred for display. The mode manager stores the mode in the user
 * defaults and refuses another switch for a short time after each one.
 */
#include "engine/removal-review/RemoveRequests.h"

#include "engine/files/SimpleSizeCalculation.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/PathsGenerator.h"
#include "foundation/base/DisplayNameCacher.h"
#include "platform/Dispatch.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/ProtectedFolders.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <limits>
#include <unordered_set>

namespace purgo {

namespace {

const QString ExpertModeKey = QStringLiteral("expertModeKey");

// Returned by reference, so that setBundlePathLookup can assign to the one function kept here. It
// starts empty.
AppRemoveRequest::BundlePathLookup &bundlePathLookup()
{
    static AppRemoveRequest::BundlePathLookup lookup;
    return lookup;
}

// A lookup that has been set replaces Launch Services altogether: when it finds nothing, that is
// the answer. Otherwise the first application listed for the identifier is taken.
std::optional<QString> bundlePathForIdentifier(const QString &bundleIdentifier)
{
    if (const auto &lookup = bundlePathLookup())
        return lookup(bundleIdentifier);
    const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleIdentifier);
    if (urls.isEmpty())
        return std::nullopt;
    return urls.first().toLocalFile();
}

QString lastComponentWithoutExtension(const QString &path)
{
    // Only the part after the last dot is cut: "/Applications/My.Tool.app" gives "My.Tool".
    return QFileInfo(path).completeBaseName();
}

// A Bool counts as a number too, and longLongValue reads it as 0 or 1.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// The 64-bit value of a number, or of a text read as a decimal integer: leading white space and
// a sign allowed, reading stops at the first other character, no digits give 0, values beyond
// the range are clamped.
qint64 longLongValue(const QVariant &value)
{
    if (isText(value)) {
        const QString text = value.toString();
        qsizetype i = 0;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        bool negative = false;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            negative = text.at(i) == QLatin1Char('-');
            ++i;
        }
        // Collected without a sign, because the lowest qint64 has a magnitude one larger than the
        // highest can hold.
        quint64 magnitude = 0;
        bool overflow = false;
        for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
            const quint64 digit = quint64(text.at(i).unicode() - '0');
            // Tested before multiplying, since unsigned arithmetic would wrap silently. After
            // 1844674407370955161 a digit 5 still fits and gives the quint64 maximum; for a digit
            // 6 the limit drops to 1844674407370955160 and overflow is set. The flag stays set for
            // the rest of the digits.
            if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + digit;
        }
        constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
        if (negative) {
            if (overflow || magnitude > maxPositive + 1)
                return std::numeric_limits<qint64>::min();
            // 9223372036854775808 has no positive qint64, so its negative is returned directly and
            // not through the conversion and minus sign.
            return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
        }
        if (overflow || magnitude > maxPositive)
            return std::numeric_limits<qint64>::max();
        return qint64(magnitude);
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Only NaN differs from itself; it gives 0.
        if (!(d == d))
            return 0;
        // Converting a double outside the range of qint64 is undefined, so both ends are clamped
        // first. The bound is 2 to the power of 63. Values in between lose their fraction: 2.9
        // gives 2 and -2.9 gives -2.
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 u = value.toULongLong();
        // Clamped, because a plain conversion would turn a large unsigned value negative.
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    default:
        return value.toLongLong();
    }
}

// A path an offer may name: absolute and clean, under the root or the home folder, and neither
// a protected folder nor one that holds one.
/// Whether `path` lies in the system's own folders, which the system keeps read-only (its
/// volume and the folders System Integrity Protection guards): no companion ever offers them,
/// and "/usr/local" belongs to the user.
bool isInsideSystemOwnedFolder(const QString &path)
{
    using platform::SystemRoot;
    // Has to come before the loop: "/usr/local" also lies inside "/usr" and would be refused
    // there.
    if (SystemRoot::isInside(path, SystemRoot::resolve(QStringLiteral("/usr/local"))))
        return false;
    for (const char *logical : {"/System", "/usr", "/bin", "/sbin"}) {
        if (SystemRoot::isInside(path, SystemRoot::resolve(QString::fromLatin1(logical))))
            return true;
    }
    return false;
}

bool isAcceptableOfferedPath(const QString &path)
{
    // The check for a clean path comes first because isProtected expects one: it compares the last
    // component and the parent as text, and a trailing slash would mislead it. With the root at
    // "/", "/Applications" and "/Library/A" are refused, while "/Applications/A.app" and
    // "/Library/A/b" pass.
    return ProtectedFolders::isCleanAbsolutePath(path) && ProtectedFolders::isInsideRootOrHome(path)
        && !ProtectedFolders::isProtected(path) && !isInsideSystemOwnedFolder(path);
}

// Returned by reference so that shared() can fill it on first use and setShared() can replace it.
std::shared_ptr<AppsRemoveModeManager> &sharedModeManager()
{
    static std::shared_ptr<AppsRemoveModeManager> manager;
    return manager;
}

} // namespace

// --- AppRemoveRequest -------------------------------------------------------------------------

std::optional<AppRemoveRequest> AppRemoveRequest::make(const QString &uniqueIdentifier, const std::optional<QUrl> &url,
                                                       AppRemoveRequestType type)
{
    // A request made here has an identifier: if the text cannot be restored to one, there is no
    // request, even with a URL at hand.
    DomainIdentifierPtr identifier = DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(uniqueIdentifier);
    if (!identifier)
        return std::nullopt;
    AppRemoveRequest request(std::move(identifier), type);
    request.m_url = url;
    return request;
}

void AppRemoveRequest::setBundlePathLookup(BundlePathLookup lookup)
{
    // Setting an empty function brings back the search through Launch Services.
    bundlePathLookup() = std::move(lookup);
}

QString AppRemoveRequest::displayName() const
{
    // The URL comes first: it gives the name without looking up any application.
    if (m_url)
        return lastComponentWithoutExtension(m_url->path());
    if (!m_domainIdentifier)
        return QString(QLatin1String(""));
    DomainIdentifierPtr independent = m_domainIdentifier;
    // A child is named after its independent identifier; if it has none, it stands for itself.
    if (const auto child = std::dynamic_pointer_cast<const DomainChildIdentifier>(m_domainIdentifier))
        independent = child->independentDomainIdentifier() ? child->independentDomainIdentifier() : m_domainIdentifier;
    if (const auto bundle = std::dynamic_pointer_cast<const DomainBundleIdentifier>(independent)) {
        // A bundle without a known path is not an error: it falls through to the unique identifier
        // at the end.
        if (const auto path = bundlePathForIdentifier(bundle->bundleIdentifier()); path && !path->isEmpty())
            return lastComponentWithoutExtension(*path);
    } else if (std::dynamic_pointer_cast<const DomainGroupIdentifier>(independent)) {
        const QString unique = independent->uniqueIdentifier();
        // The prefix is dropped and the part after the last slash is kept: "g:A/B" gives "B", and
        // "g:A" gives "A".
        if (unique.startsWith(QLatin1String("g:")))
            return unique.mid(2).section(QLatin1Char('/'), -1);
    }
    // The last resort is the identifier the request was made with, not the independent one found
    // above.
    return m_domainIdentifier->uniqueIdentifier();
}

bool operator==(const AppRemoveRequest &a, const AppRemoveRequest &b)
{
    // When both have an identifier it alone decides, so requests for one application are equal
    // even if their URLs differ. URLs are compared only when an identifier is absent, and requests
    // with no kind of value in common are unequal.
    if (a.m_domainIdentifier && b.m_domainIdentifier)
        return a.m_domainIdentifier->uniqueIdentifier() == b.m_domainIdentifier->uniqueIdentifier();
    if (a.m_url && b.m_url)
        return *a.m_url == *b.m_url;
    return false;
}

// --- PathForRemove ----------------------------------------------------------------------------

PathForRemove::PathForRemove(QString path, std::int32_t type, QString bundleId)
    : m_type(type), m_bundleId(bundleId.toLower()), m_path(std::move(path))
{
}

PathForRemovePtr PathForRemove::make(const QString &path, std::int32_t type, const QString &bundleId)
{
    // Only null strings are refused; an empty path or identifier passes this point.
    if (path.isNull() || bundleId.isNull())
        return nullptr;
    return std::make_shared<PathForRemove>(path, type, bundleId);
}

PathForRemovePtr PathForRemove::initFromDictionary(const QVariant &object)
{
    if (object.typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap dictionary = object.toMap();
    const QVariant type = dictionary.value(QStringLiteral("type"));
    // A missing "type" gives an invalid variant, which is neither number nor text, so the key is
    // required.
    if (!isNumber(type) && !isText(type))
        return nullptr;
    const auto sizeIt = dictionary.constFind(QStringLiteral("size"));
    // "size" may be left out, but one of the wrong kind rejects the whole entry.
    if (sizeIt != dictionary.constEnd() && !isNumber(*sizeIt) && !isText(*sizeIt))
        return nullptr;
    const QVariant path = dictionary.value(QStringLiteral("path"));
    const QVariant bundleId = dictionary.value(QStringLiteral("bundleId"));
    if (!isText(path) || !isText(bundleId))
        return nullptr;
    // Only the low 32 bits count: 4294967299 is read as 3, while -1 becomes 4294967295 and is
    // refused by the limit below.
    const quint32 lowBits = quint32(quint64(longLongValue(type)) & 0xffffffffu);
    if (lowBits > 17)
        return nullptr;
    // -1 stands for a missing size. Any size below 1 leaves the path without a known size, so
    // makeWithPathForRemove has it measured.
    const qint64 size = sizeIt == dictionary.constEnd() ? -1 : longLongValue(*sizeIt);
    const QString pathText = path.toString();
    if (!isAcceptableOfferedPath(pathText))
        return nullptr;
    PathForRemovePtr result = make(pathText, std::int32_t(lowBits), bundleId.toString());
    if (result && size >= 1)
        result->setSize(quint64(size));
    return result;
}

QVariantMap PathForRemove::toDictionary() const
{
    QVariantMap dictionary;
    // Numbers are written as decimal text, which initFromDictionary reads back.
    dictionary.insert(QStringLiteral("type"), QString::number(m_type));
    // A size not yet known is left out and does not appear as 0. A known size of 0 is written, but
    // reading it back gives an unknown size again.
    if (m_bIsSizeCalculated)
        dictionary.insert(QStringLiteral("size"), QString::number(m_nSize));
    dictionary.insert(QStringLiteral("path"), m_path);
    dictionary.insert(QStringLiteral("bundleId"), m_bundleId);
    return dictionary;
}

void PathForRemove::setSize(quint64 size)
{
    m_nSize = size;
    m_bIsSizeCalculated = true;
}

bool PathForRemove::checkIsRemovedByUser() const
{
    if (m_path.isNull())
        return true;
    // The entry itself is looked for, not the target of a link, so a broken link still counts as
    // present. What is still present counts as removed only when it lies in the Trash.
    if (FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(m_path))
        return PathsGenerator::GetInstance().pathInTrash(m_path);
    return true;
}

// --- FastRemoveItem ---------------------------------------------------------------------------

FastRemoveItemPtr FastRemoveItem::makeWithPathForRemove(const PathForRemovePtr &path)
{
    auto item = std::make_shared<FastRemoveItem>(Private{});
    item->m_pathForRemove = path;
    if (path) {
        // Anything but a folder (a link to one too) is one entry: nothing to wait for.
        if (!path->isDeepCountCalculated()) {
            const QFileInfo info(path->path());
            // isDir() follows links, so a link to a folder has to be singled out by isSymLink().
            if (!info.isDir() || info.isSymLink())
                path->setDeepCount(1);
        }
        // A single file whose size came with the path needs no task; a folder with a known size
        // still needs one for its count. The task is given this item, which is why it is created
        // here, after the shared pointer exists.
        if (!path->isSizeCalculated() || !path->isDeepCountCalculated()) {
            auto task = std::make_shared<SimpleSizeCalculationTask>(item, path->path());
            task->countsEntries = true;
            // Measured as the list and the offers measure: the same files give the same figure.
            task->measuresAsTheList = true;
            // Comes last, so that the task already has both settings when it is handed over.
            SimpleSizeCalculation::GetInstance()->addTask(task);
        }
        item->m_sGroupName = AppDependencyGroup::GetGroupNameByType(path->type());
        item->m_domainIdentifier = DomainBundleIdentifier::make(path->bundleId());
    }
    return item;
}

FastRemoveItemPtr FastRemoveItem::makeWithDependencyItem(const std::shared_ptr<AppDependencyItem> &dependency,
                                                         const QString &groupName)
{
    auto item = std::make_shared<FastRemoveItem>(Private{});
    item->m_depItem = dependency;
    item->m_sGroupName = groupName;
    if (dependency) {
        std::unordered_set<std::shared_ptr<AppsContainer>> apps;
        dependency->addAppItemsToSet(apps);
        // The first application that is not null gives the identifier. The set is unordered, so
        // with several applications it can be any of them; with none the identifier stays unset.
        for (const auto &app : apps) {
            if (app) {
                item->m_domainIdentifier = app->domainIdentifier();
                break;
            }
        }
    }
    return item;
}

std::optional<QString> FastRemoveItem::removeItemPath() const
{
    // The path is asked before the dependency item here and when the row is built, so both speak
    // of the same source.
    if (m_pathForRemove)
        return m_pathForRemove->path();
    if (m_depItem)
        return m_depItem->getPath();
    return std::nullopt;
}

std::shared_ptr<ReviewDisplayItem> FastRemoveItem::buildReviewDisplayItem()
{
    // A path's row gets this item itself and draws its figures from it; a dependency's row gets a
    // display source made from the dependency.
    if (m_pathForRemove)
        return ReviewDisplayItem::create<RemoveDisplayFileItem>(shared_from_this());
    if (m_depItem)
        return ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(AppDependencyDisplaySource::make(m_depItem));
    return nullptr;
}

std::int32_t FastRemoveItem::getGroupType() const
{
    // Only the name is stored, so the type is found from it at each call.
    return AppDependencyGroup::GetGroupTypeByName(m_sGroupName);
}

void FastRemoveItem::onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task)
{
    if (!m_pathForRemove || !task)
        return;
    // The count first: a known size makes the row ready to go. A size given with the path stays.
    if (!m_pathForRemove->isDeepCountCalculated())
        m_pathForRemove->setDeepCount(task->itemDeepCount());
    // Checked apart from the count, because a path may have come with only one of the two figures.
    if (!m_pathForRemove->isSizeCalculated())
        m_pathForRemove->setSize(task->itemSize());
}

QString FastRemoveItem::removeDisplayName() const
{
    const QString path = pathValueForRemove();
    return path.isEmpty() ? QString() : tq_displayNameAtPath(path);
}

qint64 FastRemoveItem::removeDisplayFileSize() const
{
    return m_pathForRemove ? qint64(m_pathForRemove->getSize()) : 0;
}

qint64 FastRemoveItem::removeDisplayDeepCount() const
{
    // Without a path the count is 1 and the size above is 0.
    return m_pathForRemove ? m_pathForRemove->getDeepCount() : 1;
}

bool FastRemoveItem::isRemoveDisplayFileSizeCalculated() const
{
    // Both figures are needed: a size that came with the offer does not suffice while the entries
    // of a folder are still being counted.
    return m_pathForRemove && m_pathForRemove->isSizeCalculated() && m_pathForRemove->isDeepCountCalculated();
}

bool FastRemoveItem::removeDisplayCheckIsActuallyRemoved() const
{
    return !m_pathForRemove || m_pathForRemove->checkIsRemovedByUser();
}

// --- AppsRemoveModeManager --------------------------------------------------------------------

std::shared_ptr<AppsRemoveModeManager> AppsRemoveModeManager::shared()
{
    auto &manager = sharedModeManager();
    // Created on first use. After setShared(nullptr) the next call makes a new manager.
    if (!manager)
        manager = std::make_shared<AppsRemoveModeManager>();
    return manager;
}

void AppsRemoveModeManager::setShared(std::shared_ptr<AppsRemoveModeManager> manager)
{
    sharedModeManager() = std::move(manager);
}

bool AppsRemoveModeManager::isExpertModeTurnOn() const
{
    // Read from the defaults at each call and not cached, so a value just stored is seen at once;
    // off when nothing is stored.
    return platform::UserDefaults::standard()->boolean(ExpertModeKey, false);
}

void AppsRemoveModeManager::setIsPosibleToChangeMode(bool possible)
{
    // Listeners hear only of real changes. The flag is stored before they are told, so one that
    // asks back gets the new value.
    if (possible == m_isPosibleToChangeMode)
        return;
    m_isPosibleToChangeMode = possible;
    m_listeners.notify([this](const auto &listener) { listener->appsRemoveModeManagerEnabledStateChanged(*this); });
}

void AppsRemoveModeManager::deselectFilesOfUncertainOwnership()
{
    // Only Expert Mode shows them: what the user cannot see is never removed. Every entry
    // (sort -1: in no order).
    const std::shared_ptr<AppsListManager> manager = AppsListManager::sharedManager();
    if (!manager)
        return;
    for (const AppsListPtr &list : {manager->getList(), manager->getLeftovers()}) {
        // A null list is treated as an empty one, so the leftovers are still handled when the main
        // list is absent.
        for (const AppsContainerPtr &app : list ? list->getAppsWithSort(-1) : QList<AppsContainerPtr>()) {
            const std::shared_ptr<AppDependenciesList> dependencies = app ? app->getDependencies() : nullptr;
            if (const AppDependencyGroupPtr group = dependencies ? dependencies->getGroupWithType(AppDependencyGroupName::Uncertain) : nullptr) {
                group->iterateAllDependencyItemsWithBlock([](const AppDependencyItemPtr &item) { item->setSelection(false); });
            }
        }
    }
}

void AppsRemoveModeManager::setIsExpertModeTurnOn(bool on)
{
    // A switch asked for while the lock holds is dropped, not queued.
    if (!m_isPosibleToChangeMode)
        return;
    // Locked before anything else, so a listener that asks for another switch during the
    // notifications below is turned away by the check above.
    setIsPosibleToChangeMode(false);
    platform::UserDefaults::standard()->set(ExpertModeKey, on);
    // Done after the mode is stored and before listeners are told, so that they find the selection
    // already cleared.
    if (!on)
        deselectFilesOfUncertainOwnership();
    m_listeners.notify([this](const auto &listener) { listener->appsRemoveModeManagerModeChanged(*this); });
    // Held weakly, so the pending unlock does not keep a replaced manager alive.
    std::weak_ptr<AppsRemoveModeManager> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(ModeLockMs, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->setIsPosibleToChangeMode(true);
    });
}

} // namespace purgo
