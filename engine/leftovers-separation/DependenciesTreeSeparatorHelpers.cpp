// What an installed application writes under other names: the identifiers and process names of
// its helpers, joined to the application before the files are handed out.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/kb/core/LibraryPlaces.h"

#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"
#include "engine/files/internal/ParallelTasks.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace purgo {

namespace {

constexpr std::int32_t kLoginItemsGroup = 14;
constexpr qint64 kLaunchJobMaxBytes = 256 * 1024;

/// "com.acme" of "com.acme.notes", lower case; empty for fewer than three parts.
QString vendorOf(const QString &identifier)
{
    const QStringList parts = identifier.toLower().split(QLatin1Char('.'));
    return parts.size() >= 3 ? parts.mid(0, 2).join(QLatin1Char('.')) : QString();
}

/// True for text shaped like a bundle identifier: three or more parts of letters, digits and
/// "-", nothing else.
bool isIdentifierShaped(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+){2,}$"));
    return text.size() <= 200 && shape.match(text).hasMatch();
}

/// Every text of a property list (keys and values), at most `limit` of them.
void collectTexts(const QVariant &value, QStringList &out, int depth = 0, int limit = 4000)
{
    if (out.size() >= limit || depth > 8)
        return;
    switch (value.typeId()) {
    case QMetaType::QString:
        out.append(value.toString());
        break;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend() && out.size() < limit; ++it) {
            out.append(it.key());
            collectTexts(it.value(), out, depth + 1, limit);
        }
        break;
    }
    case QMetaType::QVariantList:
        for (const QVariant &element : value.toList()) {
            if (out.size() >= limit)
                break;
            collectTexts(element, out, depth + 1, limit);
        }
        break;
    default:
        break;
    }
}

} // namespace

QHash<QString, DomainIdentifierPtr> DependenciesTreeSeparator::installedApplicationBundles() const
{
    QHash<QString, DomainIdentifierPtr> installed;
    for (const SeparatedBundleItemPtr &separated : m_arrAllAddedApps) {
        const BundleDepFileItemPtr bundle = separated ? separated->bundle() : nullptr;
        if (!bundle || !separated->domainIdentifier() || bundle->isInOtherApp() || bundle->isSystem())
            continue;
        if (bundle->isVisibleByUser() || bundle->isInSkipList)
            installed.insert(QDir::cleanPath(bundle->getPath()), separated->domainIdentifier());
    }
    return installed;
}

DomainIdentifierPtr DependenciesTreeSeparator::installedApplicationAround(const QHash<QString, DomainIdentifierPtr> &installed,
                                                                         const QString &path)
{
    DomainIdentifierPtr outermost;
    for (std::optional<QString> at = QDir::cleanPath(path); at && !at->isEmpty(); at = BundleDepFileItem::parentBundlePathForPath(*at)) {
        if (const DomainIdentifierPtr owner = installed.value(QDir::cleanPath(*at)))
            outermost = owner;
    }
    return outermost;
}

void DependenciesTreeSeparator::registerNestedApplicationNames()
{
    m_nestedOwners.clear();
    // By path: a name the first of two bundles registers stays with it, so every run registers
    // in one order.
    std::sort(m_nestedBundles.begin(), m_nestedBundles.end(), [](const BundleDepFileItemPtr &a, const BundleDepFileItemPtr &b) {
        return (a ? a->getPath() : QString()) < (b ? b->getPath() : QString());
    });
    // A helper's process writes crash reports under its own name ("Notes Helper (Renderer)_…"):
    // the names of the bundles inside an installed application name the application, whatever
    // the nested-applications index is set to, and also for helpers inside a framework folder.
    const QHash<QString, DomainIdentifierPtr> installed = installedApplicationBundles();
    for (const BundleDepFileItemPtr &nested : m_nestedBundles) {
        if (!nested)
            continue;
        const DomainIdentifierPtr owner = installedApplicationAround(installed, nested->getPath());
        const BundleTreeNodePtr node = owner ? getTreeWithDomainIdentifier(owner, false) : nullptr;
        if (!node)
            continue;
        if (const BundleTreeNodePtr own = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(nested->getBundleID().toLower()), false);
            own && own != node)
            m_nestedOwners.insert(own.get(), node);
        // A name the nested-applications index already gave the nested bundle's own domain
        // stays there: that domain follows the application.
        for (const QString &name : {nested->getBinaryName(), nested->getDisplayName()}) {
            const auto known = name.isEmpty() ? std::nullopt : m_pSeparatorByName->findTreeNodeUsingFullNameSearch(name);
            if (!known || known->empty())
                m_pSeparatorByName->registerRelationBetweenBundleTree(node, name);
        }
    }
}

std::optional<BundleTreeNodePtr> DependenciesTreeSeparator::nodeOfProcessName(const QString &process) const
{
    const std::optional<SeparatorByName::NodeSet> found = m_pSeparatorByName->findTreeNodeUsingFullNameSearch(process);
    if (!found || found->empty())
        return std::nullopt;
    const std::vector<BundleTreeNodePtr> chain = SeparatorByName::chainOf(*found);
    if (!chain.empty())
        return chain.back();
    // The application and its helpers carry the name ("Notes Helper" of a login item and of a
    // helper process): one application.
    BundleTreeNodePtr owner;
    for (const BundleTreeNodePtr &node : *found) {
        const BundleTreeNodePtr application = m_nestedOwners.value(node.get(), node);
        if (owner && owner != application)
            return BundleTreeNodePtr();
        owner = application;
    }
    return owner;
}

void DependenciesTreeSeparator::separateByProcessName(const DepFileItemPtr &item)
{
    if (!item || item->getCurrentSeparatorType() != SeparatorType::NotAssigned)
        return;
    const QString name = item->getNameUsedToSeparateItem();
    for (qsizetype at = name.lastIndexOf(QLatin1Char('_')); at > 0; at = name.lastIndexOf(QLatin1Char('_'), at - 1)) {
        if (const std::optional<BundleTreeNodePtr> node = nodeOfProcessName(name.left(at))) {
            if (*node)
                item->addToBundleTreeNode(*node, NameSeparatorType::FullName);
            return;
        }
    }
    // No application has that process name: a helper's process of one ("Notes Helper
    // (Renderer)" is Notes'), else the product whose domain it names, installed or gone
    // ("TideClock" of "com.acme.TideClock").
    const qsizetype first = name.indexOf(QLatin1Char('_'));
    const QString process = first > 0 ? name.left(first) : name;
    static const QRegularExpression role(QStringLiteral("^(.*\\S)\\s+(helper|agent|launcher|updater|crash ?reporter|daemon|service)(\\s*\\(.*\\))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = role.match(process);
    const QString base = match.hasMatch() ? match.captured(1) : QString();
    if (!base.isEmpty()) {
        if (const std::optional<BundleTreeNodePtr> node = nodeOfProcessName(base)) {
            if (*node)
                item->addToBundleTreeNode(*node, NameSeparatorType::FullName);
            return;
        }
    }
    for (const QString &candidate : {process, base}) {
        if (const BundleTreeNodePtr node = candidate.isEmpty() ? nullptr : m_pSeparatorByName->findTreeNodeNamedByWholeName(candidate)) {
            item->addToBundleTreeNode(node, NameSeparatorType::PartName);
            return;
        }
    }
}

bool DependenciesTreeSeparator::isUpdaterLog(const DepFileItem &item)
{
    const FileItemPtr &file = item.getFileItem();
    if (!file || file->isDir())
        return false;
    const QString &name = file->getNameWithExt();
    return name.endsWith(QLatin1String("_stdout.log"), Qt::CaseInsensitive) || name.endsWith(QLatin1String("_stderr.log"), Qt::CaseInsensitive);
}

void DependenciesTreeSeparator::separateUpdaterLog(const DepFileItemPtr &item)
{
    // "ShipIt_stdout.log" names no one; its first line names the application it updates
    // ("Installing update for com.acme.notes"), a product's domain, not a vendor's.
    constexpr qint64 kFirstLineBytes = 1024;
    const auto data = platform::FileSystem::readFile(item->getPath(), kFirstLineBytes);
    if (!data)
        return;
    const QString line = QString::fromUtf8(data->left(data->indexOf('\n') < 0 ? data->size() : data->indexOf('\n')));
    const BundleTreeNodePtr node = m_pSeparatorByDomain->findTreeNodeUsingPartDomainSearchForItemWithName(line);
    if (node && node->getLevel() >= 3 && !node->isActuallySystem())
        item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
}

std::vector<DepFileItemPtr> DependenciesTreeSeparator::launchJobItems() const
{
    std::vector<DepFileItemPtr> jobs;
    const auto isJob = [](const DepFileItemPtr &item) {
        return item && item->getGroupType() == kLoginItemsGroup && item->getPath().endsWith(QLatin1String(".plist"));
    };
    const std::function<void(const BundleTreeNodePtr &)> collect = [&](const BundleTreeNodePtr &node) {
        for (const DepFileItemPtr &item : node->getDependencies()) {
            if (isJob(item))
                jobs.push_back(item);
        }
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (child)
                collect(child);
        }
    };
    collect(m_rootTreeElement);
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (isJob(item))
            jobs.push_back(item);
    }
    std::sort(jobs.begin(), jobs.end(), [](const DepFileItemPtr &a, const DepFileItemPtr &b) { return a->getPath() < b->getPath(); });
    return jobs;
}

std::optional<QVariantMap> DependenciesTreeSeparator::readLaunchJob(const QString &path)
{
    const auto data = platform::FileSystem::readFile(path, kLaunchJobMaxBytes);
    if (!data)
        return std::nullopt;
    auto job = platform::PropertyList::readDictionary(*data);
    if (!job)
        return std::nullopt;
    return std::move(*job);
}

QString DependenciesTreeSeparator::programOfLaunchJob(const QVariantMap &job)
{
    const QString program = job.value(QStringLiteral("Program")).toString();
    if (!program.isEmpty())
        return program;
    const QVariantList arguments = job.value(QStringLiteral("ProgramArguments")).toList();
    return arguments.isEmpty() ? QString() : arguments.first().toString();
}

void DependenciesTreeSeparator::attachNamedHelpers()
{
    const QHash<QString, DomainIdentifierPtr> installed = installedApplicationBundles();
    if (installed.isEmpty())
        return;
    // Helper identifier (lower case) → the applications that name it, with how.
    QHash<QString, QHash<QString, QString>> named;
    QHash<QString, DomainIdentifierPtr> domains;
    const auto name = [&](const QString &helper, const DomainIdentifierPtr &owner, const QString &how) {
        if (helper.isEmpty() || !owner)
            return;
        named[helper.toLower()].insert(owner->uniqueIdentifier(), how);
        domains.insert(owner->uniqueIdentifier(), owner);
    };

    // The identifiers of its vendor that an application's Info.plist names: privileged helpers
    // ("SMPrivilegedExecutables"), agents, front ends.
    for (const SeparatedBundleItemPtr &separated : m_arrAllAddedApps) {
        const BundleDepFileItemPtr bundle = separated ? separated->bundle() : nullptr;
        if (!bundle || !installed.contains(QDir::cleanPath(bundle->getPath())))
            continue;
        const QString own = bundle->getBundleID().toLower();
        const QString vendor = vendorOf(own);
        const std::optional<QVariantMap> info = bundle->getBundleInfoDictionary();
        if (vendor.isEmpty() || !info)
            continue;
        QStringList texts;
        collectTexts(*info, texts);
        const QString vendorPrefix = vendor + QLatin1Char('.');
        const QString ownPrefix = own + QLatin1Char('.');
        for (const QString &text : std::as_const(texts)) {
            if (!text.startsWith(vendorPrefix, Qt::CaseInsensitive) || text.startsWith(ownPrefix, Qt::CaseInsensitive)
                || text.compare(own, Qt::CaseInsensitive) == 0 || !isIdentifierShaped(text))
                continue;
            name(text.toLower(), separated->domainIdentifier(), QStringLiteral("its Info.plist"));
        }
    }

    // Launch agents and daemons whose program lies inside an installed application, or that
    // name it as their associated bundle: the job is the application's, and so is its label.
    // A label an earlier job gave its application names it for the later ones: by path, so
    // that every run decides them in one order.
    const std::vector<DepFileItemPtr> jobs = launchJobItems();
    QHash<QString, DomainIdentifierPtr> byIdentifier;
    for (auto it = installed.cbegin(); it != installed.cend(); ++it)
        byIdentifier.insert(it.value()->uniqueIdentifier(), it.value());
    // The one application that names an identifier, or null.
    const auto onlyNamer = [&](const QString &identifier) -> DomainIdentifierPtr {
        const auto found = named.constFind(identifier.toLower());
        return found != named.constEnd() && found->size() == 1 ? domains.value(found->cbegin().key()) : nullptr;
    };
    // Programs of the application's jobs that lie outside every bundle (a privileged helper
    // tool) are its own too.
    // Each job's file is read and parsed side by side with the others (what it says needs no
    // state of the engine); the jobs are then decided one by one in their order, since a label
    // an earlier job gave its application names it for the later ones.
    struct LaunchJob
    {
        bool read = false;
        QString program;
        QString label;
        QStringList associated;
        DomainIdentifierPtr around; // the installed application its program lies in
    };
    std::vector<LaunchJob> parsed(jobs.size());
    {
        const auto parse = [&jobs, &parsed, &installed](std::size_t index) {
            const std::optional<QVariantMap> job = readLaunchJob(jobs[index]->getPath());
            if (!job)
                return;
            LaunchJob &out = parsed[index];
            out.read = true;
            out.program = programOfLaunchJob(*job);
            if (out.program.startsWith(QLatin1Char('/')))
                out.around = installedApplicationAround(installed, platform::SystemRoot::toPhysical(out.program));
            out.label = job->value(QStringLiteral("Label")).toString();
            const QVariant associated = job->value(QStringLiteral("AssociatedBundleIdentifiers"));
            out.associated = associated.typeId() == QMetaType::QString ? QStringList{associated.toString()} : associated.toStringList();
        };
        internal::ParallelTasks::forEachIndex(jobs.size(), 8, parse);
    }
    for (std::size_t index = 0; index < jobs.size(); ++index)
        m_launchJobPrograms.insert(jobs[index]->getPath(), parsed[index].program);
    QHash<QString, DomainIdentifierPtr> programs;
    for (std::size_t index = 0; index < jobs.size(); ++index) {
        const DepFileItemPtr &item = jobs[index];
        const LaunchJob &job = parsed[index];
        if (!job.read)
            continue;
        const QString &program = job.program;
        DomainIdentifierPtr owner = job.around;
        const QString &label = job.label;
        if (!owner) {
            for (const QString &identifier : job.associated) {
                if (const DomainIdentifierPtr domain = DomainBundleIdentifier::make(identifier.toLower()); domain && byIdentifier.contains(domain->uniqueIdentifier())) {
                    owner = byIdentifier.value(domain->uniqueIdentifier());
                    break;
                }
            }
        }
        // A job that names an application no installed one is shows that it was one.
        if (!owner) {
            for (const QString &identifier : job.associated) {
                if (const BundleTreeNodePtr named = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier.toLower()), false);
                    named && named->getLevel() >= 3 && named->getAppInfos().empty())
                    named->markAsTreeWithStrongAppReference();
            }
        }
        if (!owner && !label.isEmpty()) {
            owner = onlyNamer(label);
            if (owner && program.startsWith(QLatin1Char('/')))
                programs.insert(QDir::cleanPath(platform::SystemRoot::toPhysical(program)), owner);
        }
        if (!owner)
            continue;
        const BundleTreeNodePtr appNode = getTreeWithDomainIdentifier(owner, false);
        if (!appNode)
            continue;
        name(label, owner, QStringLiteral("its launch job %1").arg(QDir(item->getPath()).dirName()));
        if (const auto current = std::dynamic_pointer_cast<BundleTreeNode>(item->getCurrentBundleTree());
            current != appNode && !(current && appNode->isHasChildTreeNode(current.get()))) {
            item->addToBundleTreeNode(appNode, SeparatorType::ExplicitDomain, true);
            m_arrFullyNotProcessedItems.erase(item);
            appNode->addReportMark(QStringLiteral("launch job %1 runs the app").arg(item->getPath()), false);
        }
    }

    if (!programs.isEmpty()) {
        std::vector<std::pair<DepFileItemPtr, DomainIdentifierPtr>> moved;
        const std::function<void(const BundleTreeNodePtr &)> find = [&](const BundleTreeNodePtr &node) {
            for (const DepFileItemPtr &item : node->getDependencies()) {
                if (const DomainIdentifierPtr owner = item ? programs.value(QDir::cleanPath(item->getPath())) : nullptr)
                    moved.emplace_back(item, owner);
            }
            for (const BundleTreeNodePtr &child : node->getSubTrees()) {
                if (child)
                    find(child);
            }
        };
        find(m_rootTreeElement);
        for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
            if (const DomainIdentifierPtr owner = item ? programs.value(QDir::cleanPath(item->getPath())) : nullptr)
                moved.emplace_back(item, owner);
        }
        std::sort(moved.begin(), moved.end(), [](const auto &a, const auto &b) { return a.first->getPath() < b.first->getPath(); });
        for (const auto &[item, owner] : moved) {
            if (const BundleTreeNodePtr appNode = getTreeWithDomainIdentifier(owner, false)) {
                item->addToBundleTreeNode(appNode, SeparatorType::ExplicitDomain, true);
                m_arrFullyNotProcessedItems.erase(item);
                appNode->addReportMark(QStringLiteral("program %1 of its launch job").arg(item->getPath()), false);
            }
        }
    }

    // Each identifier one application names goes to it as a bundle nested in it would.
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (it->size() != 1)
            continue;
        const DomainIdentifierPtr owner = domains.value(it->cbegin().key());
        const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(it.key()), false);
        const BundleTreeNodePtr appNode = owner ? getTreeWithDomainIdentifier(owner, false) : nullptr;
        if (!node || !appNode || node == appNode || appNode->isHasChildTreeNode(node.get()) || node->isHasChildTreeNode(appNode.get()))
            continue;
        // Never another application's own domain.
        const std::function<bool(const BundleTreeNode &)> holdsApplication = [&](const BundleTreeNode &at) {
            if (!at.getAppInfos().empty())
                return true;
            const auto children = at.getSubTrees();
            return std::any_of(children.cbegin(), children.cend(), [&](const BundleTreeNodePtr &child) { return child && holdsApplication(*child); });
        };
        if (holdsApplication(*node))
            continue;
        node->addParentDomainIdentifier(owner, QStringLiteral("named by app %1 in %2").arg(owner->uniqueIdentifier(), it->cbegin().value()));
    }
}

bool DependenciesTreeSeparator::holdsAnApplication(const BundleTreeNode &node)
{
    if (node.hasVisibleApps() || node.hasSkippedApps() || !node.getAppInfos().empty())
        return true;
    const auto children = node.getSubTrees();
    return std::any_of(children.cbegin(), children.cend(), [](const BundleTreeNodePtr &child) { return child && holdsAnApplication(*child); });
}

QHash<QString, BundleTreeNodePtr> DependenciesTreeSeparator::makersOfInstalledApplications(const InstalledNames &installed)
{
    QHash<QString, BundleTreeNodePtr> makers;
    for (const DomainIdentifierPtr &owner : installed.byBundlePath) {
        BundleTreeNodePtr maker = owner ? getTreeWithDomainIdentifier(owner, false) : nullptr;
        while (maker && maker->getLevel() > 2)
            maker = maker->getParent();
        if (!maker || maker->getLevel() != 2 || maker->isCommonDomain())
            continue;
        const QString name = NamePreparedForSeparators(maker->getLevelName()).alphanumericName();
        // Two makers of one name ("com.belgal", "org.belgal") name neither.
        const auto known = makers.constFind(name);
        makers.insert(name, known == makers.constEnd() || known.value() == maker ? maker : nullptr);
    }
    return makers;
}

void DependenciesTreeSeparator::placeUnplacedByProductName()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    struct Named
    {
        std::vector<BundleTreeNodePtr> nodes;
        bool installed = false;
    };
    QHash<QString, Named> byName;
    const auto alphanumeric = [](const QString &text) { return alphanumericNameOf(text); };
    // Only the names the items carry are looked for.
    QSet<QString> wanted;
    const std::vector<std::pair<DepFileItemPtr, QString>> items =
        unplacedItemsNamed([&](const DepFileItem &item) { return alphanumeric(QFileInfo(item.getPath()).completeBaseName()); }, wanted);
    if (items.empty())
        return;
    const std::function<void(const BundleTreeNodePtr &)> index = [&](const BundleTreeNodePtr &node) {
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (child)
                index(child);
        }
        if (node->getLevel() < 3)
            return;
        const BundleTreeNodePtr parent = node->getParent();
        const QString own = alphanumeric(node->getLevelName());
        QString unversioned = own;
        while (!unversioned.isEmpty() && unversioned.back().isDigit())
            unversioned.chop(1);
        // The node's names that an item carries, each once; a node named by none is passed by.
        const QString keys[3] = {own, alphanumeric(parent->getLevelName() + node->getLevelName()), unversioned};
        bool useKey[3] = {};
        for (std::size_t at = 0; at < 3; ++at)
            useKey[at] = (at < 2 || unversioned.size() >= 4) && std::find(keys, keys + at, keys[at]) == keys + at && wanted.contains(keys[at]);
        if (std::none_of(std::cbegin(useKey), std::cend(useKey), [](bool use) { return use; }))
            return;
        const bool installed = node->hasVisibleApps() || node->hasSkippedApps() || !node->getAppInfos().empty();
        // A node shown only by records of its own is a product while its maker has no installed
        // application: beside one, those records may be that application's helper's.
        const bool product = node->getLevel() == 3 && !isServiceRoleName(own) && releaseChannelOfComponent(own).isEmpty()
                             && (node->isStrongAppReference()
                                 || (!node->getDependencies().isEmpty() && !holdsAnApplication(*parent)));
        for (std::size_t at = 0; at < 3; ++at) {
            if (!useKey[at])
                continue;
            const QString &key = keys[at];
            Named &named = byName[key];
            named.installed = named.installed || installed;
            if (product && !installed)
                named.nodes.push_back(node);
        }
    };
    if (const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier())
        index(subRoot);
    // An installed application's own names are no deleted product's.
    const InstalledNames installed = gatherInstalledNames();
    for (auto it = installed.byName.cbegin(); it != installed.byName.cend(); ++it) {
        if (wanted.contains(it.key()))
            byName[it.key()].installed = true;
    }
    const QHash<QString, BundleTreeNodePtr> makers = makersOfInstalledApplications(installed);
    for (const auto &[item, name] : items) {
        const auto found = byName.constFind(name);
        if (found == byName.constEnd() || found->installed || found->nodes.empty())
            continue;
        // The name of a maker with installed applications ("Bel Gal" of "com.belgal") is that
        // maker's, never a deleted product's another maker gave that word ("com.verbel.Belgal"):
        // it goes to the maker, whose installed applications' rules settle it.
        if (const auto maker = makers.constFind(name); maker != makers.constEnd()) {
            if (maker.value()) {
                item->addToBundleTreeNode(maker.value(), NameSeparatorType::FullName);
                m_arrFullyNotProcessedItems.erase(item);
                maker.value()->addReportMark(QStringLiteral("%1 named like maker %2 of installed apps, not like deleted product %3")
                                                 .arg(item->getPath(), maker.value()->getFullName(), found->nodes.front()->getFullName()),
                                             false);
            }
            continue;
        }
        const BundleTreeNodePtr vendor = found->nodes.front()->getParent();
        if (!std::all_of(found->nodes.cbegin(), found->nodes.cend(), [&](const BundleTreeNodePtr &node) { return node->getParent() == vendor; }))
            continue;
        BundleTreeNodePtr node = found->nodes.front();
        for (const BundleTreeNodePtr &other : found->nodes) {
            if (other->getFullName() < node->getFullName())
                node = other;
        }
        item->addToBundleTreeNode(node, NameSeparatorType::FullName);
        m_arrFullyNotProcessedItems.erase(item);
        node->addReportMark(QStringLiteral("%1 named like deleted product %2").arg(item->getPath(), node->getFullName()), false);
    }
}

std::vector<BundleTreeNodePtr> DependenciesTreeSeparator::productsOfDeletedVendor(const BundleTreeNode &vendor) const
{
    // The places an application's process keeps its records or settings in under its identifier.
    const LibraryPlacesPtr places = libraryPlaces();
    const auto namedByIdentifier = [&places](const BundleTreeNode &at) {
        for (const DepFileItemPtr &item : at.getDependencies()) {
            if (!item)
                continue;
            const QFileInfo info(item->getPath());
            const LibraryPlace *place = places->byFolderName(QFileInfo(info.path()).fileName());
            if (!place || !place->keepsEntriesByIdentifier())
                continue;
            QString name = info.fileName();
            if (const std::optional<QString> suffix = place->identifierSuffixOf(name))
                name.chop(suffix->size());
            // Also without its top domain ("maker.Notes.plist" of "de.maker.notes").
            if (name.compare(at.getFullName(), Qt::CaseInsensitive) == 0
                || (at.getLevel() >= 3 && name.compare(at.getFullName().section(QLatin1Char('.'), 1), Qt::CaseInsensitive) == 0))
                return true;
        }
        return false;
    };
    const std::function<bool(const BundleTreeNode &)> shown = [&](const BundleTreeNode &at) {
        if (at.isStrongAppReference() || namedByIdentifier(at))
            return true;
        const auto children = at.getSubTrees();
        return std::any_of(children.cbegin(), children.cend(), [&](const BundleTreeNodePtr &child) { return child && shown(*child); });
    };
    const auto candidate = [&](const BundleTreeNodePtr &node) {
        return node && !node->destinationTree() && !isComponentNode(*node) && !node->isActuallySystem() && !isOwnSuiteNode(*node)
               && !node->hasSkippedApps() && shown(*node);
    };
    std::vector<BundleTreeNodePtr> products;
    for (const BundleTreeNodePtr &child : vendor.getSubTrees()) {
        if (!candidate(child))
            continue;
        // A family of the vendor's products ("com.acme.mac" of "com.acme.mac.notes" and
        // "com.acme.mac.photos"), shown by nothing of its own: each product below it is one.
        std::vector<BundleTreeNodePtr> below;
        if (child->getDependencies().isEmpty() && !child->isStrongAppReference() && !namedByIdentifier(*child)) {
            for (const BundleTreeNodePtr &grandchild : child->getSubTrees()) {
                if (candidate(grandchild))
                    below.push_back(grandchild);
            }
        }
        if (below.size() >= 2)
            products.insert(products.end(), below.cbegin(), below.cend());
        else
            products.push_back(child);
    }
    const auto alphanumeric = [](const BundleTreeNodePtr &node) { return NamePreparedForSeparators(node->getLevelName()).alphanumericName(); };
    std::vector<BundleTreeNodePtr> own;
    for (const BundleTreeNodePtr &product : products) {
        const QString name = alphanumeric(product);
        // Spelled alike ("Disk_Drill", "DiskDrill"), or one the other with a role, a number or
        // a release channel glued on, they are one product: the vendor's entry. A word more
        // ("TideGridPro" of "TideGrid") names another product.
        const bool longer = name.isEmpty() || std::any_of(products.cbegin(), products.cend(), [&](const BundleTreeNodePtr &other) {
                                const QString shorter = alphanumeric(other);
                                if (other == product || shorter.size() < 3 || name.size() < shorter.size() || !name.startsWith(shorter))
                                    return false;
                                const QString rest = name.mid(shorter.size());
                                return rest.isEmpty() || isServiceRoleName(rest) || !releaseChannelOfComponent(rest).isEmpty()
                                       || std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); });
                            });
        if (!longer)
            own.push_back(product);
    }
    return own;
}

} // namespace purgo
