/*
 * Decides which node of the bundle tree a file belongs to, either from the words of its name
 * (SeparatorByName) or from its dotted identifier (SeparatorByDomain). The name side keeps four
 * maps from a key to tree nodes, filled from the knowledge base's tables and from registered
 * application and domain names, then pruned of keys too general to tell anything; the searches
 * only read them. Filling has to be finished before pruning, since a later registration would
 * bring a removed key back. The domain side walks the tree itself on each call. Items already
 * assigned are passed over and ambiguous matches leave an item unassigned, so the order in which
 * separators run decides which one claims it.
 */
#include "engine/leftovers-engine/NameSeparators.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "engine/leftovers-engine/BundleTreeNodesFilter.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/PathsGenerator.h"

#include <QtCore/QChar>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <vector>

namespace purgo {

namespace {

// A null table excludes nothing, so without a knowledge base the searches run on registered names
// alone.
bool separatorTableExcludes(const KBSeparatorPtr &table, const QString &key)
{
    return table && table->isExcludedSeparatorData(key);
}

// Returns a copy of the set, so the caller may filter it without touching the map; a key the map
// doesn't hold gives nullopt.
std::optional<SeparatorByName::NodeSet> separatorSetUnder(const SeparatorByName::Multimap &map, const QString &key)
{
    if (const auto *set = map.setOfObjectsWithSeparatorKey(key))
        return *set;
    return std::nullopt;
}

/// The lower-case letters and digits of each word of `name` with a single letter glued to its end
/// by a hyphen ("dosbox-x" of "com.dosbox-x" gives "dosboxx"): such a letter is part of the
/// product's name ("Tool-X" is another product than Tool), never a word that may be missing.
QStringList wordsWithAGluedLetter(const QString &name)
{
    QStringList glued;
    for (qsizetype at = name.indexOf(QLatin1Char('-')); at >= 0; at = name.indexOf(QLatin1Char('-'), at + 1)) {
        const qsizetype end = at + 2;
        // Skips a hyphen at the very end, one followed by a non-letter, and one followed by more
        // than a single letter. In "Wi-Fi" the hyphen is at 2 and the character at 4 is another
        // letter, so nothing is glued. The size test comes first because it also keeps `at + 1`
        // inside the string.
        if (end > name.size() || !name.at(at + 1).isLetter() || (end < name.size() && name.at(end).isLetterOrNumber()))
            continue;
        // Walks back to the start of the word before the hyphen: in "com.dosbox-x" from 10 to 4,
        // just after the dot.
        qsizetype start = at;
        while (start > 0 && name.at(start - 1).isLetterOrNumber())
            --start;
        // At least three characters must stand before the hyphen: "dosbox" has six, while "e-x"
        // has one and gives no word.
        if (at - start >= 3)
            glued.append((name.mid(start, at - start) + name.at(at + 1)).toLower());
    }
    return glued;
}

} // namespace

// A null host name source means the system's, and null separators mean those of the shared
// knowledge base. When there is no knowledge base either, the four tables are left unset, and the
// other methods treat that as "no rules". The computer's name is prepared once here because the
// part-name searches take it out of the names they compare.
SeparatorByName::SeparatorByName(RootTreeNodePtr root, KBSeparatorsPtr separators, platform::HostNameSourcePtr hostName)
    : m_pRootTree(std::move(root)),
      m_computerName((hostName ? hostName : platform::HostNameSource::system())->localizedName()),
      m_exclusiveWords(MutuallyExclusiveLowercasedWords::freeProTrial())
{
    if (!separators) {
        if (const auto knowledgeBase = KnowledgeBase::sharedInstance())
            separators = knowledgeBase->separators();
    }
    if (separators) {
        _separatorOriginalName = separators->originalNameSeparator();
        _separatorLowercaseName = separators->lowercaseNameSeparator();
        _separatorAlphanumericName = separators->alphanumericNameSeparator();
        _separatorNameComponent = separators->nameComponentSeparator();
    }
}

// Seeds each map from the table of the same kind. Keys added here do not pass through
// `addRelation`, so they are not checked against the table's exclusions.
void SeparatorByName::doInitContent()
{
    addSeparatorsData(_separatorOriginalName, m_arrAppNamesWithoutChanges);
    addSeparatorsData(_separatorLowercaseName, m_arrAppNamesLowerCase);
    addSeparatorsData(_separatorAlphanumericName, m_arrAppNamesOnlyLettersAndNumbers);
    addSeparatorsData(_separatorNameComponent, m_arrAppNameAndDomainComponents);
}

// Finds the tree node of each domain in the table and files the keys of that domain's records
// under it. A domain that yields no node or has no records is passed over, and a null table or
// tree leaves the map as it was.
void SeparatorByName::addSeparatorsData(const KBSeparatorPtr &table, Multimap &map)
{
    if (!table || !m_pRootTree)
        return;
    for (const DomainIdentifierPtr &identifier : table->domainIdentifiers()) {
        const BundleTreeNodePtr node = BundleTreeNode::GetTreeWithDomainIdentifier(identifier, m_pRootTree, true);
        const auto *records = table->setOfRecordsForDomainIdentifier(identifier.get());
        if (!node || !records)
            continue;
        for (const KBSeparatorRecordPtr &record : *records)
            map.addObject(node, record->separatorData());
    }
}

// The rule table outranks registered names: a key it excludes, or already gives to some domain, is
// not added for the node. Without this an installed application that shares a name with a table
// entry would make that key ambiguous.
void SeparatorByName::addRelation(const QString &key, Multimap &map, const KBSeparatorPtr &table, const BundleTreeNodePtr &node)
{
    if (table && (table->isExcludedSeparatorData(key) || table->domainIdentifierForSeparatorData(key)))
        return;
    map.addObject(node, key);
}

// Files an application's name under its node in all four maps. "Meter 7" gives "Meter 7", "meter
// 7" and "meter7" as whole names; of its words "meter" is filed and "7" is too short. The name is
// prepared without the computer's name, so it is registered in full.
void SeparatorByName::registerRelationBetweenBundleTree(const BundleTreeNodePtr &node, const std::optional<QString> &appName)
{
    if (!node || !appName || appName->isEmpty())
        return;
    const NamePreparedForSeparators prepared(*appName);
    addRelation(prepared.originalName(), m_arrAppNamesWithoutChanges, _separatorOriginalName, node);
    addRelation(prepared.lowercaseName(), m_arrAppNamesLowerCase, _separatorLowercaseName, node);
    addRelation(prepared.alphanumericName(), m_arrAppNamesOnlyLettersAndNumbers, _separatorAlphanumericName, node);
    for (const QString &component : prepared.nameComponents()) {
        if (isReliableComponent(component))
            addRelation(component, m_arrAppNameAndDomainComponents, _separatorNameComponent, node);
    }
}

// Files a domain component's name in the word map only, so the whole-name maps keep to application
// names and table keys. Level 2 is the first that can name a vendor ("acme" in com.acme). A level
// name "photo-kit" gives the keys "photo-kit", "photokit", "photo" and "kit"; the run-together
// form is what lets a whole name find the domain.
void SeparatorByName::registerRelationWithBundleTree(const BundleTreeNodePtr &node)
{
    if (!node || node->getLevel() < 2)
        return;
    const NamePreparedForSeparators prepared(node->getLevelName());
    if (isReliableComponent(prepared.lowercaseName()))
        addRelation(prepared.lowercaseName(), m_arrAppNameAndDomainComponents, _separatorNameComponent, node);
    if (isReliableComponent(prepared.alphanumericName()))
        addRelation(prepared.alphanumericName(), m_arrAppNameAndDomainComponents, _separatorNameComponent, node);
    for (const QString &component : prepared.nameComponents()) {
        if (isReliableComponent(component))
            addRelation(component, m_arrAppNameAndDomainComponents, _separatorNameComponent, node);
    }
}

void SeparatorByName::prepareForStartFindAllDependenciesFiles()
{
    prepareForStartFindAllDependenciesFiles(PathsGenerator::GetInstance().userName());
}

// Removes the keys that would match far too much: first components of identifiers and the user's
// own name. Call it after all registrations and before the searches, as it removes only keys
// present at that moment.
void SeparatorByName::prepareForStartFindAllDependenciesFiles(const QString &userName)
{
    if (m_pRootTree) {
        for (const BundleTreeNodePtr &subRoot : m_pRootTree->getSubTrees()) {
            if (!subRoot || subRoot->getLevel() != 0)
                continue;
            for (const BundleTreeNodePtr &child : subRoot->getSubTrees()) {
                // A first component is too general to name anything (com, org), unless it is
                // an application's whole identifier ("Fenn"): its name is then the application's.
                if (!child || child->getLevel() != 1 || !child->getAppInfos().empty())
                    continue;
                // Component keys are lower-case; the level name is removed in both forms.
                m_arrAppNameAndDomainComponents.removeObjectsWithSeparatorKey(child->getLevelName());
                m_arrAppNameAndDomainComponents.removeObjectsWithSeparatorKey(child->getLevelName().toLower());
            }
        }
    }
    // Without a user name the pruning of first components above still stands.
    if (userName.isEmpty())
        return;
    // The user's name is taken out of every map in the form that map uses, and its words out of
    // the word map. The keys go for all nodes, so an application of the same name is no longer
    // found by them. Only the maps change: such a word in a file's name still counts as wanted in
    // the search by words.
    const NamePreparedForSeparators user(userName);
    m_arrAppNamesWithoutChanges.removeObjectsWithSeparatorKey(user.originalName());
    m_arrAppNamesLowerCase.removeObjectsWithSeparatorKey(user.lowercaseName());
    m_arrAppNamesOnlyLettersAndNumbers.removeObjectsWithSeparatorKey(user.alphanumericName());
    for (const QString &component : user.nameComponents())
        m_arrAppNameAndDomainComponents.removeObjectsWithSeparatorKey(component);
}

std::optional<SeparatorByName::NodeSet> SeparatorByName::findTreeNodeUsingFullNameSearchForItem(const DepFileItem &item) const
{
    return findTreeNodeUsingFullNameSearch(item.getNameUsedToSeparateItem());
}

// Matches the complete name, first with its exact case and then in lower case. The result may hold
// several nodes; choosing among them is left to the caller.
std::optional<SeparatorByName::NodeSet> SeparatorByName::findTreeNodeUsingFullNameSearch(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    // An exclusion here skips only the exact-case step, and the lower-case lookup is still tried.
    // An exclusion in the lower-case table below ends the search.
    if (!separatorTableExcludes(_separatorOriginalName, name)) {
        if (auto set = separatorSetUnder(m_arrAppNamesWithoutChanges, name))
            return set;
    }
    const QString lower = name.toLower();
    if (separatorTableExcludes(_separatorLowercaseName, lower))
        return std::nullopt;
    return separatorSetUnder(m_arrAppNamesLowerCase, lower);
}

std::optional<SeparatorByName::NodeSet> SeparatorByName::findTreeNodesUsingPartNameSearchForItem(const DepFileItem &item) const
{
    return findTreeNodesUsingPartNameSearch(item.getNameUsedToSeparateItem());
}

std::optional<SeparatorByName::NodeSet> SeparatorByName::findTreeNodesUsingPartNameSearch(const QString &name) const
{
    return findTreeNodesUsingPartNameSearch(name, nullptr);
}

// Runs the expanded search and narrows its result by the exclusive words and then by release
// channel. If nothing remains, the whole sequence is repeated on the name without its trailing
// version. `droppedByChannel` may be null; it is written only when the channel step rejected every
// node, so the caller can tell "only other editions match" from "nothing matches".
std::optional<SeparatorByName::NodeSet> SeparatorByName::findTreeNodesUsingPartNameSearch(const QString &name, NodeSet *droppedByChannel) const
{
    if (name.isEmpty())
        return std::nullopt;
    // Only the prepared form loses the computer's name. The raw name is passed on as well, since
    // the glued-letter, channel and executable-name checks read its original spelling.
    const NamePreparedForSeparators prepared(name, m_computerName);
    auto found = findTreeNodesUsingPartNameSearchExpanded(name, prepared);
    if (found && !found->empty() && m_exclusiveWords)
        found = BundleTreeNodesFilter::nodesWithNodes(*found, *m_exclusiveWords, prepared);
    if (found && !found->empty()) {
        // Kept as a copy because `found` is overwritten by the filtered set, and the rejected
        // nodes may have to be reported.
        const NodeSet matched = *found;
        found = nodesOfTheSameChannel(matched, releaseChannelsOfName(name));
        if (found->empty() && droppedByChannel)
            *droppedByChannel = matched;
    }
    if (found && !found->empty())
        return found;
    // A version at the end of a name is the product's own ("Meter 7", "Board2025.2"): the name
    // without it, when nothing carries the name with it.
    const QString unversioned = nameWithoutTrailingVersion(name);
    // The comparison ends the recursion: "Meter 7" is retried as "Meter", which comes back
    // unchanged and stops there. A result found with the version in place wins, because this point
    // is reached only when none was left.
    if (unversioned != name)
        return findTreeNodesUsingPartNameSearch(unversioned, droppedByChannel);
    return found;
}

QSet<QString> SeparatorByName::releaseChannelsOfNode(const BundleTreeNode &node)
{
    QSet<QString> channels = releaseChannelsOfWords(splitIntoNameComponents(node.getFullName()));
    for (const BundleDepFileItemPtr &app : node.getAppInfos()) {
        if (app)
            channels.unite(releaseChannelsOfName(app->getBinaryName()));
    }
    return channels;
}

SeparatorByName::NodeSet SeparatorByName::nodesOfTheSameChannel(const NodeSet &nodes, const QSet<QString> &channels)
{
    // "Orbit Browser Beta" is the Beta's, never the plain browser's; "Orbit Browser" is the plain
    // browser's, never the Beta's: a name match takes no edition word as missing.
    NodeSet kept;
    // The two sets must be equal, not merely overlap. A name with {"beta"} rejects a node with no
    // channel, and a name with no channel rejects a node with {"beta"}. The result may be empty,
    // which the caller handles apart from nullopt.
    for (const BundleTreeNodePtr &node : nodes) {
        if (node && releaseChannelsOfNode(*node) == channels)
            kept.insert(node);
    }
    return kept;
}

// Tries three stages, from strongest to weakest evidence: the whole name as an application's, the
// whole name as a domain component's, then the single words. An ambiguous whole name ends the
// search instead of falling through, as its words would only be vaguer.
std::optional<SeparatorByName::NodeSet>
SeparatorByName::findTreeNodesUsingPartNameSearchExpanded(const QString &name, const NamePreparedForSeparators &prepared) const
{
    const QString &alphanumeric = prepared.alphanumericName();
    // Reduces a set to one node: its only member, or the member above all the others. Nullopt
    // means the set is empty or has no single top.
    const auto oneOrTop = [](const NodeSet &set) -> std::optional<NodeSet> {
        if (set.size() == 1)
            return set;
        if (set.size() > 1) {
            if (BundleTreeNodePtr top = tryGetTopBundleTreeFromSet(set))
                return NodeSet{top};
        }
        return std::nullopt;
    };
    // A whole name that several applications or domains carry, none above the others
    // ("harborvaultpro" of two vendors), names no one of them; a word of it names no one either.
    if (!separatorTableExcludes(_separatorAlphanumericName, alphanumeric)) {
        if (const auto *set = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(alphanumeric)) {
            if (auto answer = oneOrTop(*set))
                return answer;
            if (!set->empty())
                return std::nullopt;
        }
    }
    // Unlike an exclusion in the alphanumeric table, which skips one stage, an exclusion of the
    // whole name as a component ends the search, words included.
    if (separatorTableExcludes(_separatorNameComponent, alphanumeric))
        return std::nullopt;
    if (const auto *set = m_arrAppNameAndDomainComponents.setOfObjectsWithSeparatorKey(alphanumeric)) {
        if (auto answer = oneOrTop(*set))
            return answer;
        // The domains named by the whole name, not by one of their words: one of them is the
        // one the name names; several name no one.
        NodeSet named;
        // The word map also holds nodes that have the key merely as one word of a longer name.
        // Those are set aside here by comparing the node's complete level name: "notes" keeps
        // com.acme.notes and drops com.bolt.notes-sync.
        for (const BundleTreeNodePtr &node : *set) {
            if (node && NamePreparedForSeparators(node->getLevelName()).alphanumericName() == alphanumeric)
                named.insert(node);
        }
        // A product's front end under a framework's default identifier ("com.electron.notes")
        // carries its name too, and names no product of its own beside the product's domain.
        if (named.size() >= 2) {
            // Drops nodes whose parent is a common domain at level 2 or deeper. The level test
            // matters because a first component such as "com" may be a common domain too, and the
            // vendors directly beneath it must stay.
            NodeSet products;
            for (const BundleTreeNodePtr &node : named) {
                const BundleTreeNodePtr parent = node->getParent();
                if (!parent || !parent->isCommonDomain() || parent->getLevel() < 2)
                    products.insert(node);
            }
            // Of the rest, the top of a chain ("com.acme" above "com.acme.acme").
            if (auto answer = oneOrTop(products))
                return answer;
        }
        // One domain bears exactly this name, so it wins over nodes that only contain the word.
        // With no such domain the search goes on by words.
        if (named.size() == 1)
            return named;
        if (named.size() >= 2)
            return std::nullopt;
    }

    // By words: a node must carry every word of the name that could name a product ("Photo
    // Scope" is not Photo Reader's for its "photo"), unless the name holds an executable name of
    // the node's; words of a service role ("Helper"), edition words (which the edition filter
    // weighs) and words the rule file excludes may be missing.
    // A word with a letter glued on that no application or domain carries names a product not
    // installed: the installed application of the plain word is not it.
    const QStringList gluedWords = wordsWithAGluedLetter(name);
    // "dosbox-x" gives "dosboxx"; if neither map knows that key, the name is taken for a product
    // that is not installed.
    const bool namesAnotherProduct = std::any_of(gluedWords.cbegin(), gluedWords.cend(), [this](const QString &word) {
        return !m_arrAppNameAndDomainComponents.setOfObjectsWithSeparatorKey(word)
               && !m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(word);
    });
    // Wraps the results of the search by words. For a name of another product it withholds a
    // result in which any node has an application; nodes that are only domains may still be
    // returned.
    const auto notAnInstalledOne = [namesAnotherProduct](std::optional<NodeSet> found) -> std::optional<NodeSet> {
        if (!namesAnotherProduct || !found)
            return found;
        const bool installed = std::any_of(found->cbegin(), found->cend(), [](const BundleTreeNodePtr &node) {
            return node && !node->getAppInfos().empty();
        });
        return installed ? std::nullopt : found;
    };
    // Counts the matching words per node. The raw pointer is only the key; the shared pointer in
    // the value keeps the node alive and is what gets returned.
    QHash<BundleTreeNode *, std::pair<BundleTreeNodePtr, int>> counts;
    QHash<BundleTreeNode *, QSet<QString>> carried;
    int wanted = 0;
    QSet<QString> wantedWords;
    for (const QString &component : prepared.nameComponents()) {
        if (!isReliableComponent(component) || separatorTableExcludes(_separatorNameComponent, component))
            continue;
        // A role or exclusive word is not demanded of a node but still adds to its count below, so
        // it can decide between nodes. "Photo Helper" wants one word, yet a node carrying both
        // "photo" and "helper" reaches 2 and beats one with "photo" alone.
        if (!isServiceRoleName(component) && !(m_exclusiveWords && !m_exclusiveWords->matchingWords({component}).isEmpty())) {
            ++wanted;
            wantedWords.insert(component);
        }
        // Name components keep duplicates, so a repeated word raises both sides alike: "Acme Acme"
        // wants 2, and a node with "acme" counts 2.
        if (const auto *set = m_arrAppNameAndDomainComponents.setOfObjectsWithSeparatorKey(component)) {
            for (const BundleTreeNodePtr &node : *set) {
                auto &entry = counts[node.get()];
                entry.first = node;
                ++entry.second;
                carried[node.get()].insert(component);
            }
        }
    }
    if (counts.isEmpty())
        return std::nullopt;
    int best = 0;
    for (const auto &entry : std::as_const(counts))
        best = std::max(best, entry.second);
    NodeSet winners;
    // A name made up only of role or exclusive words has no product word to ask for, so the
    // condition is met from the start.
    bool carriesTheProduct = wantedWords.isEmpty();
    for (auto entry = counts.cbegin(); entry != counts.cend(); ++entry) {
        // A node of another tier is dropped without lowering `best`, so a node with fewer matching
        // words never moves up to take its place.
        if (entry->second == best && !isAnotherTierOf(*entry->first, prepared)) {
            winners.insert(entry->first);
            carriesTheProduct = carriesTheProduct || carried.value(entry.key()).intersects(wantedWords);
        }
    }
    // Nodes that carry only words of a role ("Updater" of org.mozilla.updater beside "Driftwood
    // Updater") carry nothing of the name's product: they name no one.
    if (winners.empty() || !carriesTheProduct)
        return std::nullopt;
    // The winners need more proof when they are several or lack a wanted word. "Photo Scope" wants
    // 2; a node with only "photo" reaches 1, its executable "Photo Reader" is not in the name, and
    // its branch has no "scope", so the answer is nullopt.
    if (winners.size() > 1 || best < wanted) {
        if (BundleTreeNodePtr only = tryToGetOnlyOneTreeNode(name, winners))
            return notAnInstalledOne(NodeSet{only});
        if (best < wanted)
            return notAnInstalledOne(nodeCarryingWordsAlongItsBranch(counts, carried, wantedWords));
    }
    // Reached when the best count covers the wanted number. Several winners may be returned
    // together; `separateItem` then sorts out whether they form one chain.
    return notAnInstalledOne(winners);
}

// Handles a name whose words are spread over a node and its ancestors. It gives an answer only
// when the lowest complete nodes come down to a single one.
std::optional<SeparatorByName::NodeSet>
SeparatorByName::nodeCarryingWordsAlongItsBranch(const QHash<BundleTreeNode *, std::pair<BundleTreeNodePtr, int>> &counts,
                                                 const QHash<BundleTreeNode *, QSet<QString>> &carried, const QSet<QString> &wanted)
{
    // "Quarry Mail": "quarry" is the vendor's domain's name (com.quarry), "mail" its product's
    // (com.quarry.mail); together along the branch they are the product's whole name.
    std::vector<BundleTreeNodePtr> complete;
    // Climbs from each matched node to the root, uniting the words found on the way. An ancestor
    // that matched nothing adds an empty set. For "Quarry Mail", com.quarry ends with {quarry} and
    // is incomplete, while com.quarry.mail ends with {mail, quarry} and is complete.
    for (const auto &entry : counts) {
        QSet<QString> words;
        for (BundleTreeNodePtr at = entry.first; at; at = at->getParent())
            words.unite(carried.value(at.get()));
        if (words.contains(wanted))
            complete.push_back(entry.first);
    }
    // Complete nodes with another complete node beneath them are skipped, since whatever lies
    // under a complete node tends to be complete as well. If two are still left they lie on
    // different branches, and the name belongs to neither.
    BundleTreeNodePtr deepest;
    for (const BundleTreeNodePtr &node : complete) {
        const bool above = std::any_of(complete.cbegin(), complete.cend(),
                                       [&node](const BundleTreeNodePtr &other) { return other != node && node->isHasChildTreeNode(other.get()); });
        if (above)
            continue;
        if (deepest)
            return std::nullopt;
        deepest = node;
    }
    if (!deepest)
        return std::nullopt;
    return NodeSet{deepest};
}

// True when every application of the node has a tier word that the name lacks. A node without
// applications is never another tier, and one application without an extra tier word is enough to
// keep the node.
bool SeparatorByName::isAnotherTierOf(const BundleTreeNode &node, const NamePreparedForSeparators &name)
{
    // "Tide Clock" is not installed Tide Clock Plus's: a tier's word more makes another product.
    static const QSet<QString> tiers{QStringLiteral("pro"),     QStringLiteral("plus"),    QStringLiteral("lite"),
                                     QStringLiteral("free"),    QStringLiteral("trial"),   QStringLiteral("premium"),
                                     QStringLiteral("max"),     QStringLiteral("mini"),    QStringLiteral("express"),
                                     QStringLiteral("ultimate"), QStringLiteral("enterprise")};
    const QStringList words = wordsOfName(name.originalName());
    const auto &apps = node.getAppInfos();
    return !apps.empty() && std::all_of(apps.cbegin(), apps.cend(), [&](const BundleDepFileItemPtr &app) {
        const QStringList own = app ? wordsOfName(app->getBinaryName()) : QStringList();
        // Occurrences are compared, not mere presence: "Tide Clock Plus" has "plus" once and "Tide
        // Clock" has it zero times, so 1 > 0 marks another tier. Against "Tide Clock Plus Helper"
        // it is 1 to 1 and the node stays.
        return std::any_of(own.cbegin(), own.cend(), [&](const QString &word) { return tiers.contains(word) && own.count(word) > words.count(word); });
    });
}

// Finds the one domain whose complete level name equals the given name, letters and digits only.
// It is stricter than the part-name search: a second such domain gives null even if one lies above
// the other, and no word, version or edition is weighed.
BundleTreeNodePtr SeparatorByName::findTreeNodeNamedByWholeName(const QString &name) const
{
    const QString alphanumeric = NamePreparedForSeparators(name, m_computerName).alphanumericName();
    if (alphanumeric.isEmpty() || !isReliableComponent(alphanumeric))
        return nullptr;
    const auto *set = m_arrAppNameAndDomainComponents.setOfObjectsWithSeparatorKey(alphanumeric);
    if (!set)
        return nullptr;
    BundleTreeNodePtr named;
    for (const BundleTreeNodePtr &node : *set) {
        if (!node || NamePreparedForSeparators(node->getLevelName()).alphanumericName() != alphanumeric)
            continue;
        if (named)
            return nullptr;
        named = node;
    }
    return named;
}

// Picks the node of the lowest level and requires all the others to lie beneath it. com.acme with
// com.acme.notes and com.acme.mail gives com.acme, for the others need not form a chain among
// themselves. com.acme with com.bolt gives null, as the two share a level; this also makes the
// result independent of the set's order.
BundleTreeNodePtr SeparatorByName::tryGetTopBundleTreeFromSet(const NodeSet &set)
{
    BundleTreeNodePtr top;
    for (const BundleTreeNodePtr &node : set) {
        if (node && (!top || node->getLevel() < top->getLevel()))
            top = node;
    }
    if (!top)
        return nullptr;
    for (const BundleTreeNodePtr &node : set) {
        if (!node || node == top)
            continue;
        if (node->getLevel() == top->getLevel() || !top->isHasChildTreeNode(node.get()))
            return nullptr;
    }
    return top;
}

// Picks the one node with an application whose executable name stands in the given name, matched
// case-sensitively: "Photo Reader Helper" holds "Photo Reader". Two such nodes give null. Nodes in
// the set must not be null.
BundleTreeNodePtr SeparatorByName::tryToGetOnlyOneTreeNode(const QString &name, const NodeSet &set)
{
    const QSet<QString> channels = releaseChannelsOfName(name);
    BundleTreeNodePtr qualifying;
    for (const BundleTreeNodePtr &node : set) {
        const auto &apps = node->getAppInfos();
        // An edition's word more in the name names another product ("Orbit Browser Beta").
        const bool named = std::any_of(apps.cbegin(), apps.cend(), [&name, &channels](const BundleDepFileItemPtr &app) {
            // The test for an empty executable name is needed because every string contains the
            // empty one, which would make the node qualify for any name.
            return app && !app->getBinaryName().isEmpty() && name.contains(app->getBinaryName(), Qt::CaseSensitive)
                   && releaseChannelsOfName(app->getBinaryName()) == channels;
        });
        if (!named)
            continue;
        if (qualifying)
            return nullptr;
        qualifying = node;
    }
    return qualifying;
}

// Assigns an unassigned item by the full-name or part-name search; any other type is ignored. An
// item with no match, or with matches on different branches, stays unassigned for later
// separators.
void SeparatorByName::separateItem(const DepFileItemPtr &item, std::int32_t type)
{
    if (!item || item->getCurrentSeparatorType() != SeparatorType::NotAssigned)
        return;
    std::optional<NodeSet> found;
    NodeSet droppedByChannel;
    if (type == NameSeparatorType::FullName)
        found = findTreeNodeUsingFullNameSearchForItem(*item);
    else if (type == NameSeparatorType::PartName)
        found = findTreeNodesUsingPartNameSearch(item->getNameUsedToSeparateItem(), &droppedByChannel);
    else
        return;
    if (!found || found->empty()) {
        // Reports that only other editions of the product matched, and leaves the item unassigned.
        // Sorting by full name gives the callback a stable order whatever the order of the set.
        if (!droppedByChannel.empty() && onEditionOnlyMatch) {
            std::vector<BundleTreeNodePtr> editions(droppedByChannel.cbegin(), droppedByChannel.cend());
            std::sort(editions.begin(), editions.end(), [](const BundleTreeNodePtr &a, const BundleTreeNodePtr &b) { return a->getFullName() < b->getFullName(); });
            onEditionOnlyMatch(item, editions);
        }
        return;
    }
    const std::vector<BundleTreeNodePtr> chain = chainOf(*found);
    if (chain.empty())
        return;
    // Words shared along a chain (a vendor's name is its domain's level name and a word of its
    // application's name) do not make a file the application's: "Acme Sketch" matches com.acme
    // and the application com.acme.notes by "acme" alone. A part-name match goes down to an
    // application's node only when the name holds that application's name; otherwise it stays
    // on the top of the chain, where the result distribution keeps it apart from the application.
    if (type == NameSeparatorType::PartName && chain.size() > 1 && !namesAnApplicationOf(item->getNameUsedToSeparateItem(), *chain.back())) {
        // The front of the chain is its highest node, such as the vendor's domain, and the back
        // its deepest, such as an application's.
        item->addToBundleTreeNode(chain.front(), type);
        return;
    }
    item->addToBundleTreeNode(chain.back(), type);
}

// Orders the nodes from top to bottom and returns them only if each lies beneath the one before.
// com.acme with com.acme.notes gives both in that order; add com.acme.mail and the result is
// empty, because the two products are siblings. A single node is a chain by itself. Null nodes are
// not allowed.
std::vector<BundleTreeNodePtr> SeparatorByName::chainOf(const NodeSet &set)
{
    std::vector<BundleTreeNodePtr> chain(set.cbegin(), set.cend());
    std::sort(chain.begin(), chain.end(), [](const BundleTreeNodePtr &a, const BundleTreeNodePtr &b) {
        return a->getLevel() < b->getLevel();
    });
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (!chain[i - 1]->isHasChildTreeNode(chain[i].get()))
            return {};
    }
    return chain;
}

// Tries the part of the name before each separator, longest first: "Photo-Reader-2024" cut at "-"
// is looked up as "Photo-Reader", then as "Photo". The first part with any match ends the search,
// even when its nodes form no chain, so a shorter and vaguer part cannot override it.
void SeparatorByName::separateItemByNameBefore(const DepFileItemPtr &item, QChar separator)
{
    if (!item || item->getCurrentSeparatorType() != SeparatorType::NotAssigned)
        return;
    const QString name = item->getNameUsedToSeparateItem();
    // Stopping at `at > 0` leaves out an empty prefix. It also keeps `at - 1` from becoming -1,
    // which `lastIndexOf` takes as the end of the string and which would start the search over.
    for (qsizetype at = name.lastIndexOf(separator); at > 0; at = name.lastIndexOf(separator, at - 1)) {
        const std::optional<NodeSet> found = findTreeNodeUsingFullNameSearch(name.left(at));
        if (!found || found->empty())
            continue;
        const std::vector<BundleTreeNodePtr> chain = chainOf(*found);
        if (!chain.empty())
            item->addToBundleTreeNode(chain.back(), NameSeparatorType::FullName);
        return;
    }
}

// Assigns an item only when its whole name, letters and digits run together, is an application's
// or a table's key. It does not go on to words, versions or editions as the part-name search does,
// though the assignment is recorded as PartName.
void SeparatorByName::separateItemByWholeName(const DepFileItemPtr &item)
{
    if (!item || item->getCurrentSeparatorType() != SeparatorType::NotAssigned)
        return;
    const QString name = item->getNameUsedToSeparateItem();
    if (name.isEmpty())
        return;
    const QString alphanumeric = NamePreparedForSeparators(name, m_computerName).alphanumericName();
    if (alphanumeric.isEmpty() || separatorTableExcludes(_separatorAlphanumericName, alphanumeric))
        return;
    const auto *set = m_arrAppNamesOnlyLettersAndNumbers.setOfObjectsWithSeparatorKey(alphanumeric);
    if (!set || set->empty())
        return;
    // Several nodes are accepted only if one stands above the rest; otherwise the item is left
    // unassigned.
    const BundleTreeNodePtr node = set->size() == 1 ? *set->cbegin() : tryGetTopBundleTreeFromSet(*set);
    if (node)
        item->addToBundleTreeNode(node, NameSeparatorType::PartName);
}

// Tells whether the name contains the executable name of an application the user can see, both
// reduced to letters and digits: "photoreaderhelper" contains "photoreader". A node without a
// visible application answers true, so `separateItem` may still go down to it.
bool SeparatorByName::namesAnApplicationOf(const QString &name, const BundleTreeNode &node)
{
    bool hasVisibleApplication = false;
    const QString alphanumeric = NamePreparedForSeparators(name).alphanumericName();
    for (const BundleDepFileItemPtr &app : node.getAppInfos()) {
        if (!app || !app->isVisibleByUser())
            continue;
        hasVisibleApplication = true;
        const QString executable = NamePreparedForSeparators(app->getBinaryName()).alphanumericName();
        if (!executable.isEmpty() && alphanumeric.contains(executable))
            return true;
    }
    return !hasVisibleApplication;
}

// A key has to be at least three UTF-16 units long and hold something besides decimal digits. "ab"
// and "2024" are refused, "v12" is accepted. Shorter or purely numeric words turn up in too many
// names to point to a product.
bool SeparatorByName::isReliableComponent(const QString &component)
{
    if (component.size() < 3)
        return false;
    for (qsizetype i = 0; i < component.size(); ++i) {
        const QChar c = component[i];
        char32_t scalar = c.unicode();
        // A surrogate pair is judged as one character, so digits outside the basic plane count as
        // digits; half a pair alone would not.
        if (c.isHighSurrogate() && i + 1 < component.size() && component[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, component[i + 1]);
            ++i;
        }
        if (QChar::category(scalar) != QChar::Number_DecimalDigit)
            return true;
    }
    return false;
}

// Pointers to the live maps in the order exact, lower-case, alphanumeric, words. They are valid
// only as long as this object and show later changes.
std::array<const SeparatorByName::Multimap *, 4> SeparatorByName::getInnerData() const
{
    return {&m_arrAppNamesWithoutChanges, &m_arrAppNamesLowerCase, &m_arrAppNamesOnlyLettersAndNumbers,
            &m_arrAppNameAndDomainComponents};
}

// Looks the item up by its identifier as it stands, then by the identifier completed with the
// vendor's top domain. The second attempt also follows when a glued match was discarded.
void SeparatorByDomain::separateItem(const DepFileItemPtr &item, std::int32_t type)
{
    if (!item || item->getCurrentSeparatorType() != SeparatorType::NotAssigned)
        return;
    BundleTreeNodePtr node;
    if (type == NameSeparatorType::FullDomain)
        node = findTreeNodeUsingFullDomainSearchForItem(*item);
    else if (type == NameSeparatorType::PartDomain)
        node = findTreeNodeUsingPartDomainSearchForItem(*item);
    else
        return;
    // A vendor's domain glued into a longer one names another vendor: "com.googlecode.tool" is
    // not "com.google"'s.
    if (node && type == NameSeparatorType::PartDomain && node->getLevel() <= 2 && isGluedInto(node->getFullName(), item->getNameUsedToSeparateItem()))
        node = nullptr;
    // "jetbrains.webstorm.0a1b2c3d.plist" is the vendor's "com.jetbrains.webstorm…".
    if (!node) {
        const QString qualified = withVendorsTopDomain(item->getNameUsedToSeparateItem());
        if (!qualified.isEmpty())
            node = type == NameSeparatorType::FullDomain ? findTreeNodeUsingFullDomainSearch(qualified)
                                                         : findTreeNodeUsingPartDomainSearchForItemWithName(qualified);
    }
    if (node)
        item->addToBundleTreeNode(node, type);
}

// Tells whether the domain appears in the name only as the beginning of a longer word. "com.acme"
// in "com.acmecode.tool" is followed by "c" and is glued; in "com.acme.tool" a dot follows, and
// one such clean occurrence settles it as false. No occurrence gives false too. Only the name is
// lowered here, so the domain has to be lower-case already.
bool SeparatorByDomain::isGluedInto(const QString &domain, const QString &name)
{
    // Glued where every occurrence goes on with a letter or a digit.
    const QString lower = name.toLower();
    bool found = false;
    for (qsizetype at = lower.indexOf(domain); at >= 0; at = lower.indexOf(domain, at + 1)) {
        const qsizetype end = at + domain.size();
        if (end >= lower.size() || !lower.at(end).isLetterOrNumber())
            return false;
        found = true;
    }
    return found;
}

// Goes by length alone up to three characters, so a short vendor name counts as a top domain as
// well, and `withVendorsTopDomain` does not complete an identifier starting with it. The component
// must be lower-case to be found among the longer ones.
bool SeparatorByDomain::isTopDomain(const QString &lowercaseComponent)
{
    // Country codes and the short generic domains, and the longer generic ones makers use.
    if (lowercaseComponent.size() <= 3)
        return true;
    static const QSet<QString> longer{QStringLiteral("info"),   QStringLiteral("name"),    QStringLiteral("mobi"),     QStringLiteral("tech"),
                                      QStringLiteral("cloud"),  QStringLiteral("studio"),  QStringLiteral("design"),   QStringLiteral("software"),
                                      QStringLiteral("systems"), QStringLiteral("works"),  QStringLiteral("tools"),    QStringLiteral("team"),
                                      QStringLiteral("digital"), QStringLiteral("media"),  QStringLiteral("online"),   QStringLiteral("site"),
                                      QStringLiteral("store"),  QStringLiteral("space"),   QStringLiteral("network"),  QStringLiteral("group"),
                                      QStringLiteral("games"),  QStringLiteral("email"),   QStringLiteral("codes"),    QStringLiteral("build")};
    return longer.contains(lowercaseComponent);
}

// Completes an identifier that starts with the vendor's name: "fenn.notes.plist" becomes
// "com.fenn.notes.plist" when com.fenn is in the tree. The result is empty if nothing follows the
// first dot, if the first component is already a top domain or a first level of the tree, or if no
// vendor fits.
QString SeparatorByDomain::withVendorsTopDomain(const QString &identifier) const
{
    const qsizetype dot = identifier.indexOf(QLatin1Char('.'));
    if (!m_pRootTree || dot <= 0 || dot + 1 >= identifier.size())
        return {};
    const QString first = identifier.left(dot).toLower();
    const BundleTreeNodePtr subRoot = m_pRootTree->rootTreeWithBundleIdentifier();
    if (!subRoot || isTopDomain(first) || subRoot->getSubLevelWithLowecaseName(first))
        return {};
    BundleTreeNodePtr vendor;
    for (const BundleTreeNodePtr &top : subRoot->getSubTrees()) {
        const BundleTreeNodePtr candidate = top ? top->getSubLevelWithLowecaseName(first) : nullptr;
        if (!candidate)
            continue;
        // The same vendor name under two top domains, such as com.fenn and org.fenn, leaves no way
        // to choose, so the identifier is not completed.
        if (vendor)
            return {};
        vendor = candidate;
    }
    // Joins the vendor's full name with the rest of the identifier, its leading dot included:
    // "com.fenn" + ".notes.plist".
    return vendor ? vendor->getFullName() + identifier.mid(dot) : QString();
}

BundleTreeNodePtr SeparatorByDomain::findTreeNodeUsingFullDomainSearchForItem(const DepFileItem &item) const
{
    return findTreeNodeUsingFullDomainSearch(item.getNameUsedToSeparateItem());
}

// Walks down the tree one component at a time, and every component has to be found; a single miss
// gives null.
BundleTreeNodePtr SeparatorByDomain::findTreeNodeUsingFullDomainSearch(const QString &name) const
{
    if (!m_pRootTree || name.isEmpty())
        return nullptr;
    BundleTreeNodePtr node = m_pRootTree->rootTreeWithBundleIdentifier();
    for (const QString &component : name.split(QLatin1Char('.'))) {
        if (!node)
            return nullptr;
        BundleTreeNodePtr child = node->getSubLevelWithName(component);
        if (!child) {
            // A component not found as written is tried once more without spaces and hyphens, so
            // "photo-kit" also reaches a node named "photokit".
            QString squeezed = component;
            squeezed.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
            child = node->getSubLevelWithName(squeezed);
        }
        node = child;
    }
    // The walk must end at level 2 or deeper: "com" alone is a valid path but names no vendor.
    return node && node->getLevel() >= 2 ? node : nullptr;
}

BundleTreeNodePtr SeparatorByDomain::findTreeNodeUsingPartDomainSearchForItem(const DepFileItem &item) const
{
    return findTreeNodeUsingPartDomainSearchForItemWithName(item.getNameUsedToSeparateItem());
}

// Of all tree nodes whose names are found in the string, takes the one with the longest full name,
// which is the most specific. For "com.acme.notes.helper", com.acme.notes with 14 characters beats
// com.acme with 8. No name, no tree or no match gives null.
BundleTreeNodePtr SeparatorByDomain::findTreeNodeUsingPartDomainSearchForItemWithName(const std::optional<QString> &name) const
{
    if (!name || !m_pRootTree)
        return nullptr;
    // Of two as long, the first by name: the same node on every run.
    BundleTreeNodePtr longest;
    for (const BundleTreeNodePtr &node : m_pRootTree->findSubBundleTreesThatInString(name)) {
        if (node
            && (!longest || node->getFullName().size() > longest->getFullName().size()
                || (node->getFullName().size() == longest->getFullName().size() && node->getFullName() < longest->getFullName())))
            longest = node;
    }
    return longest;
}

} // namespace purgo
