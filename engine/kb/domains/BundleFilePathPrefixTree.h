#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace purgo {

/// One node of a prefix tree: a path component and its children.
class PathPrefixTreeNode final
{
public:
    /// The children of a node by name, which it owns: a sorted array, since most nodes have one
    /// child or a few and a hash table per node would cost far more memory than its entries (a
    /// tree holds a node per folder of every found file). `entries()` gives them in name order.
    class Children final
    {
    public:
        using Entry = std::pair<QString, std::shared_ptr<PathPrefixTreeNode>>;

        [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
        [[nodiscard]] qsizetype size() const { return qsizetype(m_entries.size()); }
        /// The child named `name`, or null.
        [[nodiscard]] PathPrefixTreeNode *find(QStringView name) const;
        /// Adds the child under `name`, replacing one of that name.
        void insert(const QString &name, std::shared_ptr<PathPrefixTreeNode> child);
        /// Removes (and so destroys, unless held elsewhere) the child named `name`.
        void remove(QStringView name);
        void clear() { m_entries.clear(); }
        /// The entries as (name, child) pairs, in name order.
        [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }
        /// Removes every entry and hands them over.
        [[nodiscard]] std::vector<Entry> takeEntries() { return std::exchange(m_entries, {}); }

    private:
        [[nodiscard]] std::vector<Entry>::const_iterator lowerBound(QStringView name) const;
        std::vector<Entry> m_entries; // sorted by name
    };

    PathPrefixTreeNode(PathPrefixTreeNode *parent, QString name) : m_parent(parent), m_name(std::move(name)) {}
    /// Frees the subtree without recursion, however deep it is.
    ~PathPrefixTreeNode();
    PathPrefixTreeNode(const PathPrefixTreeNode &) = delete;
    PathPrefixTreeNode &operator=(const PathPrefixTreeNode &) = delete;

    [[nodiscard]] PathPrefixTreeNode *parent() const { return m_parent; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] bool isTerminator() const { return m_isTerminator; }
    void setTerminator(bool terminator) { m_isTerminator = terminator; }
    [[nodiscard]] Children &subnodes() { return m_subnodes; }
    [[nodiscard]] const Children &subnodes() const { return m_subnodes; }
    [[nodiscard]] PathPrefixTreeNode *child(QStringView name) const;

    /// "/" for the root, else the parent's full path, "/" and the name.
    [[nodiscard]] QString fullPath() const;
    /// The outermost listed paths below this node, relative to it.
    [[nodiscard]] QStringList relativeTerminatorPaths() const;

private:
    PathPrefixTreeNode *m_parent; // Not owned; null for the root.
    QString m_name;
    bool m_isTerminator = false;
    Children m_subnodes;
};

/// An index of absolute paths, stored as a tree of components, that answers whether a path lies
/// at or below a listed path (a terminator), which listed paths lie below a folder, and whether a
/// path is known at all.
///
/// Components are compared whole and exactly (case-sensitive; canonically equivalent Unicode
/// spellings are equal): "/tmpdir" is not below "/tmp". Empty components are ignored, so
/// "/a//b/" and "a/b" are the same path; "." and ".." are not resolved and links are not
/// followed: callers pass absolute, expanded paths. Each query costs one hashed lookup per
/// component, whatever the number of listed paths.
///
/// A path of more than `MaxPathComponents` components is not listed (no real path has that
/// many, and each one is a node).
///
/// No locking: fill, then share read-only.
///
///     BundleFilePathPrefixTree tree;
///     tree.addPath(QStringLiteral("/Users/me/Library/Caches"));
///     tree.hasTerminatorPrefixForPath(QStringLiteral("/Users/me/Library/Caches/x"));  // true
class BundleFilePathPrefixTree
{
public:
    static constexpr qsizetype MaxPathComponents = 1024;

    BundleFilePathPrefixTree();
    virtual ~BundleFilePathPrefixTree();
    BundleFilePathPrefixTree(const BundleFilePathPrefixTree &) = delete;
    BundleFilePathPrefixTree &operator=(const BundleFilePathPrefixTree &) = delete;

    /// Marks the path as listed; "/" or "" lists the root, so every path is then below it. A
    /// path of more than `MaxPathComponents` components is ignored.
    virtual void addPath(const QString &path);
    /// Removes the path's node with everything below it, then prunes empty folders upwards.
    virtual void removePath(const QString &path);
    /// The path is a node: listed, or a folder on the way to a listed path. "/" is always.
    [[nodiscard]] virtual bool containsPath(const QString &path) const;
    /// Every listed path strictly below `path`, at any depth (full paths, no order).
    [[nodiscard]] virtual QStringList subpathsForPath(const QString &path) const;
    [[nodiscard]] virtual bool hasTerminatorPrefixForPath(const QString &path) const;
    /// The outermost listed path equal to `path` or above it (the shortest wins), or nothing.
    [[nodiscard]] virtual std::optional<QString> terminatorPrefixForPath(const QString &path) const;
    /// The outermost listed paths below `path`, relative to it; nothing when `path` or a folder
    /// above it is listed, or `path` is not in the tree.
    [[nodiscard]] virtual std::optional<QStringList> subpathsOfPath(const QString &path) const;
    [[nodiscard]] virtual QStringList getAllPaths() const;
    [[nodiscard]] virtual QStringList getTopLevelPaths() const;

    [[nodiscard]] const PathPrefixTreeNode &rootNode() const { return *m_rootNode; }

protected:
    /// The node at the end of `path`, or null when the walk leaves the tree.
    [[nodiscard]] const PathPrefixTreeNode *findNode(QStringView path) const;
    /// The outermost listed node at or above the end of `path`, or null.
    [[nodiscard]] const PathPrefixTreeNode *findTerminatorNode(QStringView path) const;
    /// The node at the end of `path`, made where missing; null for a path of too many components.
    PathPrefixTreeNode *findOrCreateNode(const QString &path);
    static void detachNode(PathPrefixTreeNode *node);

private:
    std::unique_ptr<PathPrefixTreeNode> m_rootNode;
};

/// The tree of the user's skip list and of an application's found files. Asking whether a path
/// is skipped also reports the path to the process-wide skipped-applications flag.
class UserBundleFilePathPrefixTree final : public BundleFilePathPrefixTree
{
public:
    [[nodiscard]] bool hasTerminatorPrefixForPath(const QString &path) const override;
};

} // namespace purgo
