/*
 * Walks the folder tree a rule names, lets the rule's filters decide what becomes of each item,
 * and passes the chosen items to a separator. This happens in two phases: the walk only appends to
 * one list of findings, and the hand-over then replays that list in order, when the separator's
 * answers settle which parent an item gets. Sub-rules start walks of their own at matching items
 * but append to the same list. The proxy at the end puts one lock around a separator that several
 * rules share.
 */
#include "engine/kb/core/SearchRule.h"

#include "engine/kb/core/KBXMLDocument.h"
#include "platform/SystemRoot.h"

namespace purgo {

namespace {
QString boolText(const std::optional<bool> &value)
{
    if (!value)
        return QStringLiteral("(null)");
    return *value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// ---- filter ----

SearchRuleFilter::SearchRuleFilter(const KBXMLRuleFilter &element)
    : separate(element.separate())
    , goDeeper(element.goDeeper())
    , domainIdentifier(element.domainIdentifier())
    , group(element.group())
    , isSystemItem(element.isSystem())
    , deep(element.deep())
    , type(element.fileType())
    , name(element.name())
    , namePrefix(element.namePrefix())
    , nameSuffix(element.nameSuffix())
{
}

// Every condition the filter states must hold; one it leaves out does not restrict. Names are
// compared case-sensitively here, unlike the start name of a sub-rule.
bool SearchRuleFilter::appliesTo(const QString &itemName, bool isDir, bool isPackage, bool isBackup,
                                 std::int64_t itemDeep) const
{
    // A negative depth means any depth. The children of the folder a rule runs at have depth 1.
    if (deep >= 0 && deep != itemDeep)
        return false;
    switch (type) {
    case File:
        if (isDir)
            return false;
        break;
    case Folder:
        // Only a plain folder counts: a package is matched by Package instead, and a backup folder
        // that is no package matches neither of the two.
        if (!isDir || isPackage || isBackup)
            return false;
        break;
    case Package:
        if (!isDir || !isPackage)
            return false;
        break;
    default:
        break;
    }
    // An item without a name matches no filter, not even one that sets no name condition.
    if (itemName.isEmpty())
        return false;
    if (name && *name != itemName)
        return false;
    if (namePrefix && !itemName.startsWith(*namePrefix))
        return false;
    if (nameSuffix && !itemName.endsWith(*nameSuffix))
        return false;
    return true;
}

QString SearchRuleFilter::description() const
{
    return QStringLiteral("<%1: separate=%2, goDeeper=%3, group=%4, isSystemItem=%5, domainIdentifier=%6>")
        .arg(QStringLiteral("SearchRuleFilter"), boolText(separate), boolText(goDeeper))
        .arg(group)
        .arg(boolText(isSystemItem), domainIdentifier ? domainIdentifier->uniqueIdentifier() : QStringLiteral("(null)"));
}

// ---- result ----

void SearchRuleResult::clearResult()
{
    // These defaults hold when no filter matches: the walk goes on into the item, but the group of
    // -1 keeps the item itself from becoming a finding.
    m_separate = true;
    m_goDeeper = true;
    m_isSystemItem = false;
    m_group = -1;
    m_domainIdentifier.reset();
}

void SearchRuleResult::updateForFileItem(const FileItem *item, std::int64_t deep)
{
    // Clearing comes first because one result object serves a whole walk; otherwise the values of
    // the previous item would leak into this one, or remain for a null item.
    clearResult();
    if (!item)
        return;
    m_name = item->getNameWithExt();
    m_isDir = item->isDir();
    m_isPackage = item->isPackage();
    m_isBackup = item->isBackup();
    m_deep = deep;
    if (!m_filters)
        return;
    // Matching filters add up in order, each changing only what it states, so the later one wins.
    // If the first sets group 3 for all items and the second sets separate to false for "Logs",
    // then "Logs" ends with group 3 but not separate, and is not kept.
    for (const SearchRuleFilter &filter : *m_filters) {
        if (!filter.appliesTo(m_name, m_isDir, m_isPackage, m_isBackup, m_deep))
            continue;
        if (filter.separate)
            m_separate = *filter.separate;
        if (filter.goDeeper)
            m_goDeeper = *filter.goDeeper;
        if (filter.domainIdentifier)
            m_domainIdentifier = filter.domainIdentifier;
        // -1 means not stated, so a filter cannot take back a group that an earlier one set.
        if (filter.group != -1)
            m_group = filter.group;
        if (filter.isSystemItem)
            m_isSystemItem = *filter.isSystemItem;
    }
}

QString SearchRuleResult::description() const
{
    QStringList filters;
    if (m_filters) {
        for (const SearchRuleFilter &filter : *m_filters)
            filters.append(filter.description());
    }
    return QStringLiteral("<SearchRuleResult: name=\"%1\", isDir=%2, isPackage=%3, isBackup=%4, deep=%5, filters=(%6)>")
        .arg(m_name)
        .arg(int(m_isDir))
        .arg(int(m_isPackage))
        .arg(int(m_isBackup))
        .arg(m_deep)
        .arg(filters.join(QStringLiteral(", ")));
}

// ---- rule ----

struct SearchRule::Run
{
    // The state of one walk from one starting folder. It borrows the findings, the skip list and
    // the factory by reference or pointer, so it must not outlive the call that made it.
    SearchRuleFindings &findings;
    const SystemSkipList *skipList;
    const SearchRuleFileFactory &fileFactory;
    SearchRuleResult result;
    /// The parent of items with no enclosing item that was handed over.
    DepFileItemPtr parent;
};

std::shared_ptr<SearchRule> SearchRule::make(const KBXMLRule &element)
{
    if (!element.path())
        return nullptr;
    std::shared_ptr<SearchRule> rule(new SearchRule());
    rule->readElement(element, true);
    return rule;
}

// Shared by rules and sub-rules. A sub-rule passes false for `expandPath`, as its path is known
// only once an item matches. Filters and sub-rules are appended, so a second call on the same
// object would add to them and not replace them.
void SearchRule::readElement(const KBXMLRule &element, bool expandPath)
{
    m_sDeep = element.deep();
    if (expandPath) {
        m_sourcePath = element.path().value_or(QString());
        // Any path that does not start with "~" counts as a root path, even a relative one.
        m_isRootPath = !m_sourcePath.startsWith(QLatin1Char('~'));
        if (m_sourcePath == QLatin1String("~") || m_sourcePath.startsWith(QLatin1String("~/"))) {
            m_sPath = platform::SystemRoot::resolve(m_sourcePath);
        } else if (!m_isRootPath) {
            // "~name…": the home folder's macOS name followed by the text, placed under the root
            // like any logical path, so ".." cannot climb out of the tree.
            m_sPath = platform::SystemRoot::resolve(platform::SystemRoot::toLogical(platform::SystemRoot::home())
                                                    + m_sourcePath.mid(1));
        } else if (m_sourcePath.startsWith(QLatin1Char('/'))) {
            m_sPath = platform::SystemRoot::resolve(m_sourcePath);
        } else {
            m_sPath = m_sourcePath;
        }
    }
    element.iterateSubItemsWithSubRulesAction(
        [this](const KBXMLRule &sub) {
            // A nested element that cannot form a sub-rule is left out, and the rest of the rule
            // stays in use.
            if (auto subRule = SearchSubRule::make(sub))
                m_subRules.push_back(std::move(subRule));
        },
        [this](const KBXMLRuleFilter &filter) { m_filters.emplace_back(filter); });
}

void SearchRule::findDependenciesForSeparator(SearchRuleSeparator &separator, const SystemSkipList *skipList,
                                              const SearchRuleFileFactory &fileFactory)
{
    findDependenciesForSeparator(separator, DepFileItemPtr(), skipList, fileFactory);
}

void SearchRule::findDependenciesForSeparator(SearchRuleSeparator &separator, const DepFileItemPtr &parentDepItem,
                                              const SystemSkipList *skipList, const SearchRuleFileFactory &fileFactory)
{
    // The walk is complete before the separator gets its first call, so a slow disk does not hold
    // up a separator that is shared.
    findDependencies(parentDepItem, skipList, fileFactory).handTo(separator);
}

SearchRuleFindings SearchRule::findDependencies(const DepFileItemPtr &parentDepItem, const SystemSkipList *skipList,
                                                const SearchRuleFileFactory &fileFactory)
{
    SearchRuleFindings findings;
    runAtPath(path(), findings, parentDepItem, skipList, fileFactory);
    return findings;
}

void SearchRule::runAtPath(const QString &path, SearchRuleFindings &findings, const DepFileItemPtr &parentDepItem,
                           const SystemSkipList *skipList, const SearchRuleFileFactory &fileFactory)
{
    if (!fileFactory || path.isEmpty())
        return;
    // The depth limit is given to the factory; the walk itself has none and goes as far as the
    // items return children.
    const FileItemPtr root = fileFactory(path, m_sDeep);
    if (!root)
        return;
    SearchRuleFindings::Finding tree;
    tree.tree = root;
    // The tree goes in ahead of the items found in it, so the separator is given the tree before
    // any of them.
    findings.m_findings.push_back(std::move(tree));
    Run run{findings, skipList, fileFactory, SearchRuleResult(&m_filters), parentDepItem};
    // The starting folder is not matched against the filters itself. It has depth 0, and -1 says
    // that no finding encloses its children yet.
    walkFolder(run, root, 0, -1);
}

void SearchRule::walkFolder(Run &run, const FileItemPtr &folder, std::int64_t deep, std::ptrdiff_t enclosing)
{
    if (!folder)
        return;
    const FileItemChildren children = folder->getChildren();
    if (!children)
        return;
    for (const FileItemPtr &child : *children)
        processItem(run, child, deep + 1, enclosing);
}

// Decides about one item, then visits its children, then tries the sub-rules on it. `enclosing` is
// the index of the nearest finding above the item, or -1.
void SearchRule::processItem(Run &run, const FileItemPtr &item, std::int64_t deep, std::ptrdiff_t enclosing)
{
    run.result.updateForFileItem(item.get(), deep);
    // The answers are copied out first, because the walk into the children below overwrites
    // run.result.
    const bool separate = run.result.separate();
    const bool goDeeper = run.result.goDeeper();
    const bool isSystem = run.result.isSystemItem();
    const std::int32_t group = run.result.group();
    const DomainIdentifierPtr domain = run.result.domainIdentifier();

    std::ptrdiff_t enclosingBelow = enclosing;
    // An item without a group is not recorded, but its children may still be; they then get the
    // enclosing finding that this item had.
    if (separate && group != -1) {
        SearchRuleFindings::Finding finding;
        finding.item = DepFileItem::make(item, group);
        // The system flag outranks a domain; an item with neither is placed by its parent.
        finding.kind = isSystem ? SearchRuleFindings::Kind::system
                       : domain ? SearchRuleFindings::Kind::domain
                                : SearchRuleFindings::Kind::placed;
        finding.domain = domain;
        finding.enclosing = enclosing;
        finding.runParent = run.parent;
        // What the separator and the lists ask of the item, read here, beside the other rules.
        finding.item->prepareForSeparation();
        // The size before the push is the index of the new finding. An index stays right while the
        // list grows, where a pointer into it could dangle.
        enclosingBelow = std::ptrdiff_t(run.findings.m_findings.size());
        run.findings.m_findings.push_back(std::move(finding));
    }
    if (goDeeper && item->isDir())
        walkFolder(run, item, deep, enclosingBelow);

    // Sub-rules are tried even when the filters forbid going deeper, so a folder closed to this
    // rule can still be searched by one of them.
    for (const std::shared_ptr<SearchSubRule> &subRule : m_subRules) {
        if (!subRule->canStartSubSearchForFileItem(*item, deep))
            continue;
        const QString subPath = item->buildFullPath();
        // This changes the sub-rule, which belongs to this rule, so one rule object must not run
        // on two threads at once.
        subRule->setPath(subPath);
        // The sub-walk starts with no parent and no enclosing finding, so its items are not
        // attached to the item it started from.
        subRule->runAtPath(subPath, run.findings, DepFileItemPtr(), run.skipList, run.fileFactory);
    }
}

// Replays the findings in the order they were made. A finding comes after the one that encloses
// it, so the entry read from `parentBelow` is already filled.
void SearchRuleFindings::handTo(SearchRuleSeparator &separator) const
{
    // Per finding, the parent of the items found below it: the item itself once accepted,
    // otherwise the parent it got itself.
    std::vector<DepFileItemPtr> parentBelow(m_findings.size());
    for (std::size_t i = 0; i < m_findings.size(); ++i) {
        const Finding &finding = m_findings[i];
        if (finding.kind == Kind::tree) {
            separator.saveFileItemsTree(finding.tree);
            continue;
        }
        // If A at index 1 was refused and B has enclosing 1, B gets the parent that A was given.
        // With no enclosing finding, the parent handed to the walk is used.
        const DepFileItemPtr parent = finding.enclosing >= 0 ? parentBelow[std::size_t(finding.enclosing)] : finding.runParent;
        bool accepted = false;
        switch (finding.kind) {
        case Kind::system:
            accepted = separator.addSystemDepItem(finding.item);
            break;
        case Kind::domain:
            // The separator gets the domain and not the parent here, yet the parent is still
            // needed below for items found under a refused one.
            accepted = separator.addDepItem(finding.item, finding.domain);
            break;
        case Kind::placed:
            accepted = separator.addDepItem(finding.item, parent);
            break;
        case Kind::tree:
            break;
        }
        parentBelow[i] = accepted ? finding.item : parent;
    }
}

QString SearchRule::description() const
{
    QStringList subRules;
    for (const auto &subRule : m_subRules)
        subRules.append(subRule->description());
    QStringList filters;
    for (const SearchRuleFilter &filter : m_filters)
        filters.append(filter.description());
    return QStringLiteral("subRules = (%1),\n filters = (%2),\n result = %3,\n path = %4,\n deep = %5")
        .arg(subRules.join(QStringLiteral(", ")), filters.join(QStringLiteral(", ")),
             SearchRuleResult(&m_filters).description(), path())
        .arg(m_sDeep);
}

// ---- sub-rule ----

std::shared_ptr<SearchSubRule> SearchSubRule::make(const KBXMLRule &element)
{
    // Items are counted from depth 1, so a sub-rule with a smaller start depth could never match;
    // one without a start name is refused as well.
    const std::int64_t fdeep = element.fdeep();
    const std::optional<QString> fname = element.fname();
    if (fdeep < 1 || !fname)
        return nullptr;
    std::shared_ptr<SearchSubRule> rule(new SearchSubRule());
    rule->m_fDeep = fdeep;
    rule->m_fName = *fname;
    rule->readElement(element, false);
    // Reading without a path leaves this flag alone, so it is set here: the path filled in later
    // is the full path of an item.
    rule->m_isRootPath = true;
    return rule;
}

QString SearchSubRule::description() const
{
    return QStringLiteral("Deep = %1, name = %2, path = %3").arg(m_fDeep).arg(m_fName, path());
}

bool SearchSubRule::canStartSubSearchForFileItem(const FileItem &item, std::int64_t deep) const
{
    // The depth is counted from the folder where the owning rule started, not from the system
    // root.
    return m_fDeep == deep && item.getNameWithExt().compare(m_fName, Qt::CaseInsensitive) == 0;
}

// ---- proxy ----

void SearchRuleSeparatorThreadSafeProxy::saveFileItemsTree(const FileItemPtr &root)
{
    // The same lock guards every forwarded call, so the source sees them one at a time, whichever
    // thread they come from.
    std::lock_guard guard(m_lock);
    m_source->saveFileItemsTree(root);
}

bool SearchRuleSeparatorThreadSafeProxy::addSystemDepItem(const DepFileItemPtr &item)
{
    std::lock_guard guard(m_lock);
    return m_source->addSystemDepItem(item);
}

namespace {

/// Reads, on the rule's own thread, what the separator may ask of an item without a domain: the
/// bundle identifier of a container's metadata file, which the item keeps. The separator then
/// finds it known instead of reading the file while every other rule waits for the lock.
void readAssociatedIdentifierAhead(const DepFileItemPtr &item)
{
    if (item)
        (void)item->assosiatedBundleIdentifier();
}

} // namespace

bool SearchRuleSeparatorThreadSafeProxy::addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier)
{
    // With a domain given there is no read ahead. Without one it has to come before the lock, or
    // the other rules would wait for the file.
    if (!domainIdentifier)
        readAssociatedIdentifierAhead(item);
    std::lock_guard guard(m_lock);
    return m_source->addDepItem(item, domainIdentifier);
}

bool SearchRuleSeparatorThreadSafeProxy::addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent)
{
    // This form carries no domain, so the identifier is read ahead each time.
    readAssociatedIdentifierAhead(item);
    std::lock_guard guard(m_lock);
    return m_source->addDepItem(item, parent);
}

} // namespace purgo
