#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace purgo {

class SystemSkipList;

namespace internal {
struct PredicateNode;
struct RawNameTest;
struct AheadWalk;
}

/// Attribute names of metadata items (the names the metadata store uses).
namespace MetadataAttribute {
inline const QString Path = QStringLiteral("kMDItemPath");
inline const QString FSName = QStringLiteral("kMDItemFSName");
inline const QString DisplayName = QStringLiteral("kMDItemDisplayName");
/// Allocated bytes on disk; for a folder (an application bundle) everything below it.
inline const QString FSSize = QStringLiteral("kMDItemFSSize");
inline const QString CFBundleIdentifier = QStringLiteral("kMDItemCFBundleIdentifier");
/// The last access of the item (there is no usage index here).
inline const QString LastUsedDate = QStringLiteral("kMDItemLastUsedDate");
inline const QString FSCreationDate = QStringLiteral("kMDItemFSCreationDate");
inline const QString FSContentChangeDate = QStringLiteral("kMDItemFSContentChangeDate");
inline const QString ContentModificationDate = QStringLiteral("kMDItemContentModificationDate");
inline const QString ContentType = QStringLiteral("kMDItemContentType");
} // namespace MetadataAttribute

/// One result of a metadata query: a file or folder, with its attributes read on first request
/// and kept. Thread-safe.
class MetadataItem final
{
public:
    MetadataItem(QString path, bool isDir);
    /// With the file name already known (the walk has it).
    MetadataItem(QString path, QString name, bool isDir)
        : m_path(std::move(path)), m_name(std::move(name)), m_isDir(isDir)
    {
    }
    MetadataItem(const MetadataItem &) = delete;
    MetadataItem &operator=(const MetadataItem &) = delete;

    /// Invalid when the item has no such attribute.
    [[nodiscard]] QVariant valueForAttribute(const QString &name) const;
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    friend class MetadataQuery;
    [[nodiscard]] QVariant compute(const QString &name) const;
    /// An attribute the walk already knows (a folder's size added up from its listings).
    void rememberValue(const QString &name, const QVariant &value) const;

    /// The value kept under `name` (guarded by m_lock); null when none.
    [[nodiscard]] const QVariant *keptValue(const QString &name) const;
    /// Keeps `value` under `name`, in place of what was kept (guarded by m_lock).
    void keepValue(const QString &name, const QVariant &value) const;

    QString m_path;
    QString m_name;
    bool m_isDir;
    mutable std::mutex m_lock;
    /// The few attributes asked or known so far, by name (a hash table would cost a kilobyte an
    /// item, and a walk keeps thousands of items).
    mutable std::vector<std::pair<QString, QVariant>> m_values;
};
using MetadataItemPtr = std::shared_ptr<const MetadataItem>;

class MetadataQuery;

/// A predicate built from values rather than text, so that a caller's value (an identifier with
/// quotes in it) can never change the query. Comparisons are exact and case-sensitive.
///
///     query->setPredicate(MetadataPredicate::equalTo(MetadataAttribute::CFBundleIdentifier, bundleId)
///                         && MetadataPredicate::notEqualTo(MetadataAttribute::Path, QString()));
class MetadataPredicate final
{
public:
    [[nodiscard]] static MetadataPredicate equalTo(const QString &attribute, const QString &value);
    [[nodiscard]] static MetadataPredicate notEqualTo(const QString &attribute, const QString &value);
    [[nodiscard]] MetadataPredicate operator&&(const MetadataPredicate &other) const;

private:
    friend class MetadataQuery;
    explicit MetadataPredicate(std::shared_ptr<const internal::PredicateNode> node) : m_node(std::move(node)) {}
    std::shared_ptr<const internal::PredicateNode> m_node;
};
using MetadataQueryPtr = std::shared_ptr<MetadataQuery>;

/// The stand-in for the system's metadata search: there is no index here, so a query walks its
/// search scopes (the whole system root when none are set) and collects the items its
/// predicate matches.
///
/// Predicates are comparisons of an attribute with a quoted text or a number, joined by AND, OR,
/// NOT and parentheses: `==`, `!=`, `<`, `<=`, `>`, `>=`, BEGINSWITH, ENDSWITH, CONTAINS and LIKE
/// (with `*` and `?`), each optionally followed by `[c]` (ignore case), `[d]` (ignore diacritics) or
/// `[cd]`. Example: "(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')".
///
/// The walk is bounded: it skips hidden entries, never follows symbolic links, stays on the
/// scope's volume, goes at most 64 folders deep and looks at most at two million entries; it
/// descends into packages. It runs on a background thread and announces the end of gathering on
/// the main thread (not after `stopQuery`). Results may be read from any thread; while the query
/// gathers they are the items found so far.
class MetadataQuery final : public std::enable_shared_from_this<MetadataQuery>
{
    struct Private
    {
    };

public:
    using Observer = std::function<void(MetadataQuery &query)>;

    explicit MetadataQuery(Private);
    ~MetadataQuery();
    [[nodiscard]] static MetadataQueryPtr make();

    /// False when the text is no predicate this query understands.
    [[nodiscard]] bool setPredicateFormat(const QString &format);
    /// One LIKE pattern given as values: `wildcards` (whose `*` and `?` are wildcards) followed
    /// by `literal`, matched character for character whatever it holds.
    struct LikePattern
    {
        QString wildcards;
        QString literal;
    };
    /// A predicate built from values, never from predicate text: `attribute` LIKE (ignoring
    /// case when asked) any of `patterns`, joined by OR. False for no patterns.
    [[nodiscard]] bool setPredicateLikeAny(const QString &attribute, const QList<LikePattern> &patterns, bool caseInsensitive);
    /// The same from a predicate built from values.
    void setPredicate(const MetadataPredicate &predicate);
    void setSearchScopes(const QStringList &folders);
    /// Entries the list holds (exact path) are neither reported nor entered.
    void setSkipList(std::shared_ptr<const SystemSkipList> skipList) { m_skipList = std::move(skipList); }
    /// Keeps every folder the walk reads whole, with what lstat tells of each entry, for the size
    /// measurements that follow (`FolderSizeWalk` with kept folders), which then need not read
    /// them again. What an earlier walk kept is dropped when this one starts. Set before starting.
    void setKeepsFolderListings(bool keeps) { m_keepsFolderListings = keeps; }

    /// Starts gathering; false without a valid predicate or when already started.
    [[nodiscard]] bool startQuery();
    /// Ends gathering (the walk stops soon); the results found so far stay.
    void stopQuery();
    [[nodiscard]] bool isStarted() const { return m_started.load(); }
    [[nodiscard]] bool isStopped() const { return m_stopped.load(); }
    [[nodiscard]] bool isGathering() const;

    [[nodiscard]] int resultCount() const;
    [[nodiscard]] MetadataItemPtr resultAtIndex(int index) const;
    [[nodiscard]] std::vector<MetadataItemPtr> results() const;

    /// Called on the main thread when gathering has finished (the finished-gathering
    /// notification); not called when the query was stopped first.
    void addFinishedGatheringObserver(Observer observer);

    /// Matches one item against the predicate (used by the walk; exposed for tests).
    [[nodiscard]] bool matches(const MetadataItem &item) const;

    /// Starts, now and in the background, the walk that a query keeping its folder listings
    /// with the predicate text `format` over `scopes` (and no skip list) will ask for soon: the
    /// scan starts it before the work that comes ahead of its application search, so that the
    /// two overlap. The first such query started within `KeptFolders::kFreshForMs` takes this
    /// walk's results (when it ends, if it has not yet) instead of walking again; any other
    /// query that keeps listings drops it. Returns at once; false for a predicate it cannot
    /// read.
    static bool walkAhead(const QString &format, const QStringList &scopes);

private:
    void gather();
    void finishGathering();
    /// True when this query took a walk started ahead (see walkAhead).
    [[nodiscard]] bool takeWalkAhead();

    std::shared_ptr<const internal::PredicateNode> m_predicate;
    QString m_predicateFormat; // the text of a predicate set by setPredicateFormat
    QStringList m_scopes;
    std::shared_ptr<const SystemSkipList> m_skipList;
    bool m_keepsFolderListings = false;
    bool m_asksNameOnly = false; // the predicate asks nothing but the name
    std::shared_ptr<const internal::RawNameTest> m_rawNameTest; // the predicate on the name's bytes, when it can be
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_gathering{false};
    mutable std::mutex m_lock;
    std::vector<MetadataItemPtr> m_results;
    std::vector<Observer> m_observers;
    std::shared_ptr<internal::AheadWalk> m_ahead; // the walk taken; set and read on the starting thread
};

} // namespace purgo
