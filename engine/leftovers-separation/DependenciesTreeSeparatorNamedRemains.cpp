// What only a name ties to a deleted product: a file or folder named as the remains already found
// of that product name it ("paperleaf-reader" beside the remains of "xyz.paperleaf.Paperleaf",
// "Quarry Backup" beside those holding "Application Support/Quarry"), wherever it lies.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace purgo {

namespace {

QString alphanumeric(const QString &text)
{
    return NamePreparedForSeparators(text).alphanumericName();
}

/// True when a name could be a product's of its own: four letters or more, no service role, no
/// release channel, no top domain.
bool couldNameAProduct(const QString &name)
{
    return name.size() >= 4 && !isServiceRoleName(name) && releaseChannelOfComponent(name).isEmpty() && !SeparatorByDomain::isTopDomain(name);
}

/// True when a name could be a product's edition: a name that could be a product's with a release
/// channel glued to its end ("silverframecanary").
bool couldNameAnEdition(const QString &name)
{
    const QString channel = releaseChannelOfComponent(name);
    return !channel.isEmpty() && channel != name && couldNameAProduct(name.chopped(channel.size()));
}

/// The names a product's own component gives it: the component, and the component without the
/// release channel or the version glued to its end ("notesinsiders", "notes3": "notes").
QStringList namesOfProduct(const QString &own)
{
    QStringList names{own};
    if (const QString channel = releaseChannelOfComponent(own); !channel.isEmpty() && channel != own)
        names.append(own.chopped(channel.size()));
    names.append(nameWithoutTrailingVersion(own));
    names.removeIf([](const QString &name) { return !couldNameAProduct(name); });
    names.removeDuplicates();
    return names;
}

} // namespace

QStringList DependenciesTreeSeparator::namesOfInstalledSoftware(const InstalledNames &installed)
{
    QStringList names = installed.byName.keys();
    names += installed.byProductWord.keys();
    names += makersOfInstalledApplications(installed).keys();
    for (const DomainIdentifierPtr &app : installed.byBundlePath) {
        const QStringList components = app->uniqueIdentifier().section(QLatin1Char(':'), -1).split(QLatin1Char('.'));
        for (const QString &component : components.mid(components.size() > 1 ? 1 : 0))
            names.append(alphanumeric(component));
    }
    // The bundles inside an installed application go by their own names too ("Tool Helper").
    const QHash<QString, DomainIdentifierPtr> bundles = installedApplicationBundles();
    for (const BundleDepFileItemPtr &nested : m_nestedBundles) {
        if (!nested || !installedApplicationAround(bundles, nested->getPath()))
            continue;
        names.append(alphanumeric(nested->getBinaryName()));
        names.append(alphanumeric(nested->getDisplayName()));
    }
    names.removeIf([](const QString &name) { return name.size() < 4; });
    names.sort();
    names.removeDuplicates();
    return names;
}

bool DependenciesTreeSeparator::isNamedLikeInstalledSoftware(const QString &shown, const QStringList &installedNames)
{
    // The whole name, and its first word of four letters or more, the word a product's name
    // begins with: holding an installed name, or held in one, they may be that application's
    // own. A word after it is any product's to use ("Notes Meet" beside installed "MeetingDock");
    // one that is an installed name whole the whole name holds.
    const auto like = [&installedNames](const QString &name) {
        return std::any_of(installedNames.cbegin(), installedNames.cend(),
                           [&name](const QString &installed) { return installed.contains(name) || name.contains(installed); });
    };
    if (like(alphanumeric(shown)))
        return true;
    const QStringList words = wordsOfName(shown);
    const auto first = std::find_if(words.cbegin(), words.cend(), [](const QString &word) { return alphanumeric(word).size() >= 4; });
    return first != words.cend() && like(alphanumeric(*first));
}

void DependenciesTreeSeparator::placeUnplacedByNameOfFoundRemains()
{
    if (m_arrFullyNotProcessedItems.empty())
        return;
    // The unplaced items named by a name with no dot (a dot makes an identifier: the identifiers'
    // rules settle those), and the names they may be a product's by: the whole name, or its first
    // words with more words after them ("paperleaf-reader": "paperleafreader", "paperleaf").
    struct Named
    {
        DepFileItemPtr item;
        QString shown;
        QStringList keys; // the longest first
    };
    std::vector<Named> named;
    QSet<QString> wanted;
    for (const DepFileItemPtr &item : m_arrFullyNotProcessedItems) {
        if (!item || item->isInSkipList)
            continue;
        const QString shown = nameOfUnplacedFile(*item);
        if (shown.contains(QLatin1Char('.')) || alphanumeric(shown).size() < 4)
            continue;
        const QStringList words = wordsOfName(shown);
        QStringList keys;
        QString prefix;
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            prefix += alphanumeric(words.at(i));
            if (couldNameAProduct(prefix))
                keys.prepend(prefix);
        }
        if (couldNameAProduct(alphanumeric(shown)) || couldNameAnEdition(alphanumeric(shown)))
            keys.prepend(alphanumeric(shown));
        if (keys.isEmpty())
            continue;
        for (const QString &key : std::as_const(keys))
            wanted.insert(key);
        named.push_back({item, shown, keys});
    }
    if (named.empty())
        return;
    // The names the remains found so far go by: a deleted product's own component, and the names
    // of the files and folders already placed there by name. Never an installed application's
    // branch, nor the system's.
    QHash<QString, std::vector<BundleTreeNodePtr>> byName;
    const auto add = [&](const QString &name, const BundleTreeNodePtr &node) {
        if (!wanted.contains(name))
            return;
        std::vector<BundleTreeNodePtr> &nodes = byName[name];
        if (std::find(nodes.cbegin(), nodes.cend(), node) == nodes.cend())
            nodes.push_back(node);
    };
    const std::function<void(const BundleTreeNodePtr &)> index = [&](const BundleTreeNodePtr &node) {
        if (node->hasVisibleApps() || node->hasSkippedApps() || !node->getAppInfos().empty() || node->isActuallySystem())
            return;
        for (const BundleTreeNodePtr &child : node->getSubTrees()) {
            if (child)
                index(child);
        }
        // A product the system knew ran (a strong reference) goes by its name before any file is
        // placed there. Beside an installed application of its maker, what is there may be that
        // application's helper's: no deleted product's to name.
        if ((node->getDependencies().empty() && !node->isStrongAppReference()) || node->isCommonDomain() || isOwnSuiteNode(*node))
            return;
        if (const BundleTreeNodePtr parent = node->getParent(); node->getLevel() >= 3 && parent && holdsAnApplication(*parent))
            return;
        if (node->getLevel() >= 3 || node->getSubTrees().empty()) {
            const QString own = alphanumeric(node->getLevelName());
            for (const QString &name : namesOfProduct(own))
                add(name, node);
            // An edition goes by its product's name with its channel: its own component with the
            // channel glued on, or the product's below which its channel is a component
            // ("silverframecanary" of "….SilverFrameCanary" and of "….SilverFrame.Canary").
            if (couldNameAnEdition(own)) {
                add(own, node);
            } else if (const BundleTreeNodePtr product = node->getParent();
                       product && product->getLevel() >= 3 && !own.isEmpty() && releaseChannelOfComponent(own) == own) {
                for (const QString &name : namesOfProduct(alphanumeric(product->getLevelName())))
                    add(name + own, node);
            }
        }
        for (auto it = node->getDependencies().cbegin(); it != node->getDependencies().cend(); ++it) {
            const QString shown = it.value() ? nameOfUnplacedFile(*it.value()) : QString();
            if (!shown.contains(QLatin1Char('.')) && couldNameAProduct(alphanumeric(shown)))
                add(alphanumeric(shown), node);
        }
    };
    if (const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier())
        index(subRoot);
    if (byName.isEmpty())
        return;
    // One product a name: the nodes giving it lie on one branch (a maker holding the product's
    // folder and the product's own node), the deepest of them.
    const auto productOf = [](const std::vector<BundleTreeNodePtr> &nodes) -> BundleTreeNodePtr {
        BundleTreeNodePtr deepest;
        for (const BundleTreeNodePtr &node : nodes) {
            if (!deepest || node->getLevel() > deepest->getLevel())
                deepest = node;
        }
        const bool oneBranch = std::all_of(nodes.cbegin(), nodes.cend(), [&](const BundleTreeNodePtr &node) {
            return node == deepest || node->isHasChildTreeNode(deepest.get());
        });
        return oneBranch ? deepest : nullptr;
    };
    const QStringList installedNames = namesOfInstalledSoftware(gatherInstalledNames());
    std::sort(named.begin(), named.end(), [](const Named &a, const Named &b) { return a.item->getPath() < b.item->getPath(); });
    for (const Named &candidate : named) {
        BundleTreeNodePtr node;
        for (const QString &key : candidate.keys) {
            const auto found = byName.constFind(key);
            if (found != byName.constEnd()) {
                node = productOf(*found);
                break;
            }
        }
        if (!node || isNamedLikeInstalledSoftware(candidate.shown, installedNames))
            continue;
        candidate.item->addToBundleTreeNode(node, NameSeparatorType::FullName);
        m_arrFullyNotProcessedItems.erase(candidate.item);
        node->addReportMark(QStringLiteral("%1 named as the remains of %2").arg(candidate.item->getPath(), node->getFullName()), false);
    }
}

} // namespace purgo
