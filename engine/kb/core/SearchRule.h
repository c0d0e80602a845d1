#pragma once

#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {

class KBXMLRule;
class KBXMLRuleFilter;
class SystemSkipList;

/// What a search rule reports its findings to: the separation engine, the simple search of one
/// application, or the locking proxy in front of the engine. Not safe for concurrent calls. An
/// accepted item becomes the parent of the items the rule finds below it.
class SearchRuleSeparator
{
public:
    virtual ~SearchRuleSeparator() = default;
    /// The root of a folder tree a rule loaded, before the rule walks it.
    virtual void saveFileItemsTree(const FileItemPtr &root) = 0;
    virtual bool addSystemDepItem(const DepFileItemPtr &item) = 0;
    virtual bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier) = 0;
    /// `parent`: the accepted item of the nearest enclosing folder, or null (pass a typed null:
    /// the two overloads take different pointer types).
    virtual bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) = 0;
};

using SearchRuleSeparatorPtr = std::shared_ptr<SearchRuleSeparator>;

/// Gives the scanned tree of a folder to a depth (negative: unlimited), or null.
using SearchRuleFileFactory = std::function<FileItemPtr(const QString &path, qint64 deep)>;

/// Which files of a rule's tree a rule decides about, and how.
class SearchRuleFilter final
{
public:
    enum Type : std::uint64_t { Any = 0, File = 1, Folder = 2, Package = 3 };

    SearchRuleFilter() = default;
    explicit SearchRuleFilter(const KBXMLRuleFilter &element);

    std::optional<bool> separate;
    std::optional<bool> goDeeper;
    DomainIdentifierPtr domainIdentifier;
    std::int32_t group = 0;
    std::optional<bool> isSystemItem;
    std::int64_t deep = -1;
    std::uint64_t type = Any;
    std::optional<QString> name;
    std::optional<QString> namePrefix;
    std::optional<QString> nameSuffix;

    /// True when the filter applies to an item of this name, kind and depth.
    [[nodiscard]] bool appliesTo(const QString &itemName, bool isDir, bool isPackage, bool isBackup, std::int64_t itemDeep) const;
    [[nodiscard]] QString description() const;
};

/// The decision of a rule about one item. Cleared: separate, go deeper, not system, group -1,
/// no domain.
class SearchRuleResult final
{
public:
    explicit SearchRuleResult(const std::vector<SearchRuleFilter> *filters = nullptr) : m_filters(filters) {}

    void clearResult();
    /// Clears, then applies every filter that applies to the item, later ones winning.
    void updateForFileItem(const FileItem *item, std::int64_t deep);

    [[nodiscard]] bool separate() const { return m_separate; }
    [[nodiscard]] bool goDeeper() const { return m_goDeeper; }
    [[nodiscard]] bool isSystemItem() const { return m_isSystemItem; }
    [[nodiscard]] std::int32_t group() const { return m_group; }
    [[nodiscard]] const DomainIdentifierPtr &domainIdentifier() const { return m_domainIdentifier; }
    [[nodiscard]] QString description() const;

private:
    const std::vector<SearchRuleFilter> *m_filters; // Not owned: the rule's filters.
    QString m_name;
    bool m_isDir = false;
    bool m_isPackage = false;
    bool m_isBackup = false;
    std::int64_t m_deep = 0;
    bool m_separate = true;
    bool m_goDeeper = true;
    bool m_isSystemItem = false;
    std::int32_t m_group = -1;
    DomainIdentifierPtr m_domainIdentifier;
};

class SearchSubRule;

/// What one run of a search rule hands its separator, in the order it hands it over, found
/// without a separator: the folder trees the run loaded and every item it decided to separate,
/// each with the decision (system item, explicit domain, or placed by the separator under the
/// item of its nearest enclosing folder). Only which item becomes the parent of the items found
/// below it depends on the separator (an accepted item does), so that is settled while the
/// findings are handed over. Finding and handing over are therefore separable: the walks of
/// several rules can run side by side while their findings reach one separator in order.
class SearchRuleFindings final
{
public:
    /// Hands everything over to `separator`, in order, as the run would have during its walk.
    void handTo(SearchRuleSeparator &separator) const;
    [[nodiscard]] std::size_t size() const { return m_findings.size(); }

private:
    friend class SearchRule;
    enum class Kind { tree, system, domain, placed };
    struct Finding
    {
        Kind kind = Kind::tree;
        FileItemPtr tree;                // Kind::tree
        DepFileItemPtr item;             // the others
        DomainIdentifierPtr domain;      // Kind::domain
        /// The finding of the item of the nearest enclosing folder in the same run, -1 for none:
        /// when it was accepted it is the parent, else its own parent is.
        std::ptrdiff_t enclosing = -1;
        /// The parent when no enclosing item stands for one (the run's own parent).
        DepFileItemPtr runParent;
    };
    std::vector<Finding> m_findings;
};

/// In one folder, down to a depth: files of this kind and name belong to this group and
/// domain, are system files, or are searched further (sub-rules).
///
/// Made once from the rule document and kept; one run reports to its separator on the caller's
/// thread. Different rules may run at once; one rule must not run twice at once.
///
///     auto rule = SearchRule::make(xmlRule);
///     rule->findDependenciesForSeparator(separator, skipList, factory);
class SearchRule
{
public:
    /// `initWithKBXMLRule:`; null when the element has no path.
    [[nodiscard]] static std::shared_ptr<SearchRule> make(const KBXMLRule &element);
    virtual ~SearchRule() = default;

    /// The folder searched: physical ("~" expanded, absolute paths below the system root).
    [[nodiscard]] virtual QString path() const { return m_sPath; }
    /// The path as the rule document writes it.
    [[nodiscard]] const QString &sourcePath() const { return m_sourcePath; }
    [[nodiscard]] std::int64_t deep() const { return m_sDeep; }
    /// The document's path did not begin with "~".
    [[nodiscard]] bool isRootPath() const { return m_isRootPath; }
    [[nodiscard]] const std::vector<SearchRuleFilter> &filters() const { return m_filters; }
    [[nodiscard]] const std::vector<std::shared_ptr<SearchSubRule>> &subRules() const { return m_subRules; }

    /// One run with no parent item. The skip list is only handed on to sub-rules (the factory
    /// applies it).
    void findDependenciesForSeparator(SearchRuleSeparator &separator, const SystemSkipList *skipList,
                                      const SearchRuleFileFactory &fileFactory);
    void findDependenciesForSeparator(SearchRuleSeparator &separator, const DepFileItemPtr &parentDepItem,
                                      const SystemSkipList *skipList, const SearchRuleFileFactory &fileFactory);
    /// The walk of one run alone: what it would hand a separator (see SearchRuleFindings). Safe
    /// beside runs of other rules; the two operations above are this followed by `handTo`.
    [[nodiscard]] SearchRuleFindings findDependencies(const DepFileItemPtr &parentDepItem, const SystemSkipList *skipList,
                                                      const SearchRuleFileFactory &fileFactory);

    [[nodiscard]] virtual QString description() const;

protected:
    SearchRule() = default;
    void readElement(const KBXMLRule &element, bool expandPath);

    QString m_sPath;
    QString m_sourcePath;
    std::int64_t m_sDeep = -1;
    bool m_isRootPath = true;
    std::vector<std::shared_ptr<SearchSubRule>> m_subRules;
    std::vector<SearchRuleFilter> m_filters;

private:
    struct Run;
    void runAtPath(const QString &path, SearchRuleFindings &findings, const DepFileItemPtr &parentDepItem,
                   const SystemSkipList *skipList, const SearchRuleFileFactory &fileFactory);
    void walkFolder(Run &run, const FileItemPtr &folder, std::int64_t deep, std::ptrdiff_t enclosing);
    void processItem(Run &run, const FileItemPtr &item, std::int64_t deep, std::ptrdiff_t enclosing);
};

/// A rule that starts inside a folder of its parent rule's tree: at depth `fDeep`, a folder
/// named `fName` (ignoring case).
class SearchSubRule final : public SearchRule
{
public:
    /// Null unless the element has "fdeep" of at least 1 and an "fname".
    [[nodiscard]] static std::shared_ptr<SearchSubRule> make(const KBXMLRule &element);

    [[nodiscard]] bool canStartSubSearchForFileItem(const FileItem &item, std::int64_t deep) const;
    /// The folder of the latest sub-search. Walks of the same rule may run at once (a run's
    /// walks started ahead and left go on beside the next run's), so it is kept under a lock.
    [[nodiscard]] QString path() const override
    {
        const std::lock_guard lock(m_pathLock);
        return m_rulePath;
    }
    void setPath(const QString &path)
    {
        const std::lock_guard lock(m_pathLock);
        m_rulePath = path;
    }
    [[nodiscard]] std::int64_t fDeep() const { return m_fDeep; }
    [[nodiscard]] const QString &fName() const { return m_fName; }
    /// "Deep = <fdeep>, name = <fname>, path = <current folder>".
    [[nodiscard]] QString description() const override;

private:
    SearchSubRule() = default;
    std::int64_t m_fDeep = 0;
    QString m_fName;
    mutable std::mutex m_pathLock;
    QString m_rulePath; // guarded by m_pathLock
};

/// Stands in front of a separator that is not safe for concurrent calls: every call is
/// forwarded under one (non-recursive) lock. The separator must not call back into the proxy.
class SearchRuleSeparatorThreadSafeProxy final : public SearchRuleSeparator
{
public:
    /// `initWithSource:`; the source is held for the proxy's life.
    explicit SearchRuleSeparatorThreadSafeProxy(SearchRuleSeparatorPtr source) : m_source(std::move(source)) {}

    void saveFileItemsTree(const FileItemPtr &root) override;
    bool addSystemDepItem(const DepFileItemPtr &item) override;
    bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier) override;
    bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) override;

private:
    std::mutex m_lock;
    const SearchRuleSeparatorPtr m_source;
};

} // namespace purgo
