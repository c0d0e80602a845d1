/*
 * Stores paths as a tree with one node per component and answers prefix questions by walking it
 * from the root. The walks split their paths with the same helper, so adding and querying agree on
 * slashes and Unicode spelling. A node's terminator flag separates a listed path from a folder
 * that merely leads to one, and listed paths may nest. Parents own their children through the
 * sorted child array; the link back to the parent is a plain pointer, used to rebuild full paths
 * and to prune.
 */
#include "engine/kb/domains/BundleFilePathPrefixTree.h"

#include "engine/files/SharedSkipList.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace purgo {

namespace {

/// Calls `fn(component)` for each non-empty component; stops when `fn` answers false. Answers
/// whether every component was handed over. Components with characters outside ASCII are
/// brought to the composed Unicode form, so canonically equivalent spellings meet.
template<typename Fn>
bool forEachComponent(QStringView path, Fn &&fn)
{
    qsizetype start = 0;
    const qsizetype size = path.size();
    // Declared outside the loop because `component` may view this string's buffer, which must stay
    // valid while `fn` runs.
    QString normalized;
    while (start < size) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = size;
        if (end > start) {
            QStringView component = path.mid(start, end - start);
            bool ascii = true;
            for (const QChar c : component) {
                if (c.unicode() >= 0x80) {
                    ascii = false;
                    break;
                }
            }
            if (!ascii) {
                normalized = component.toString().normalized(QString::NormalizationForm_C);
                component = normalized;
            }
            if (!fn(component))
                return false;
        }
        start = end + 1;
    }
    // Also reached without a call to `fn` for "" and "/", so those paths end at the root in the
    // walks below.
    return true;
}

// Goes depth first, parent before children. For listed "/a" and "/a/b" it gives both when
// `descendBelowTerminators` is set, otherwise just "/a". It recurses once per level, and the
// component limit in findOrCreateNode bounds that depth.
void collectAll(const PathPrefixTreeNode &node, bool descendBelowTerminators, QStringList &out)
{
    if (node.isTerminator()) {
        out.append(node.fullPath());
        if (!descendBelowTerminators)
            return;
    }
    for (const auto &entry : node.subnodes().entries())
        collectAll(*entry.second, descendBelowTerminators, out);
}

} // namespace

PathPrefixTreeNode::~PathPrefixTreeNode()
{
    // Children that only this subtree holds are emptied one by one, so destroying a node never
    // recurses into its children (a path may be deeper than the stack allows).
    std::vector<std::shared_ptr<PathPrefixTreeNode>> pending;
    auto takeChildren = [&pending](Children &children) {
        for (Children::Entry &entry : children.takeEntries())
            pending.push_back(std::move(entry.second));
    };
    takeChildren(m_subnodes);
    while (!pending.empty()) {
        std::shared_ptr<PathPrefixTreeNode> node = std::move(pending.back());
        pending.pop_back();
        // A higher count means another holder still uses the node, so its children are left in
        // place.
        if (node.use_count() == 1)
            takeChildren(node->m_subnodes);
    }
}

// Binary search in the order that insert keeps. The result is the first entry not less than
// `name`, possibly a different name or the end, so callers compare again.
std::vector<PathPrefixTreeNode::Children::Entry>::const_iterator PathPrefixTreeNode::Children::lowerBound(QStringView name) const
{
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), name,
                            [](const Entry &entry, QStringView key) { return QStringView(entry.first) < key; });
}

PathPrefixTreeNode *PathPrefixTreeNode::Children::find(QStringView name) const
{
    const auto it = lowerBound(name);
    return it != m_entries.cend() && QStringView(it->first) == name ? it->second.get() : nullptr;
}

void PathPrefixTreeNode::Children::insert(const QString &name, std::shared_ptr<PathPrefixTreeNode> child)
{
    const auto at = m_entries.begin() + (lowerBound(name) - m_entries.cbegin());
    if (at != m_entries.end() && at->first == name)
        at->second = std::move(child);
    else
        m_entries.emplace(at, name, std::move(child));
}

void PathPrefixTreeNode::Children::remove(QStringView name)
{
    const auto at = m_entries.begin() + (lowerBound(name) - m_entries.cbegin());
    if (at != m_entries.end() && QStringView(at->first) == name)
        m_entries.erase(at);
}

PathPrefixTreeNode *PathPrefixTreeNode::child(QStringView name) const
{
    return m_subnodes.find(name);
}

// Climbs twice: first to sum each name's length plus one slash, then to fill the string from its
// end. For "/a/bc" the length is 3 + 2 = 5; "bc" goes to index 3, its slash to 2, "a" to 1 and the
// first slash to 0.
QString PathPrefixTreeNode::fullPath() const
{
    if (!m_parent)
        return QStringLiteral("/");
    qsizetype length = 0;
    for (const PathPrefixTreeNode *node = this; node->m_parent; node = node->m_parent)
        length += node->m_name.size() + 1;
    QString path(length, Qt::Uninitialized);
    qsizetype end = length;
    for (const PathPrefixTreeNode *node = this; node->m_parent; node = node->m_parent) {
        end -= node->m_name.size();
        std::copy(node->m_name.cbegin(), node->m_name.cend(), path.begin() + end);
        path[--end] = QLatin1Char('/');
    }
    return path;
}

QStringList PathPrefixTreeNode::relativeTerminatorPaths() const
{
    QStringList out;
    for (const auto &[name, child] : m_subnodes.entries()) {
        // A listed child ends its branch: listed "b", "b/x" and "c/d" below this node give "b" and
        // "c/d".
        if (child->isTerminator()) {
            out.append(name);
            continue;
        }
        for (const QString &below : child->relativeTerminatorPaths())
            out.append(name + QLatin1Char('/') + below);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

BundleFilePathPrefixTree::BundleFilePathPrefixTree()
    : m_rootNode(std::make_unique<PathPrefixTreeNode>(nullptr, QStringLiteral("/")))
{
}

BundleFilePathPrefixTree::~BundleFilePathPrefixTree() = default;

const PathPrefixTreeNode *BundleFilePathPrefixTree::findNode(QStringView path) const
{
    const PathPrefixTreeNode *node = m_rootNode.get();
    const bool found = forEachComponent(path, [&](QStringView component) {
        node = node->child(component);
        return node != nullptr;
    });
    return found ? node : nullptr;
}

PathPrefixTreeNode *BundleFilePathPrefixTree::findOrCreateNode(const QString &path)
{
    // A path has at most one component more than it has slashes: only a path of that many
    // slashes has its components counted.
    if (path.count(QLatin1Char('/')) >= MaxPathComponents) {
        qsizetype components = 0;
        // Repeated slashes can reach the limit with few real components, hence the exact count,
        // which stops at 1025. It runs before any node is made, so a refused path leaves no
        // partial branch.
        forEachComponent(path, [&](QStringView) { return ++components <= MaxPathComponents; });
        if (components > MaxPathComponents)
            return nullptr;
    }
    PathPrefixTreeNode *node = m_rootNode.get();
    forEachComponent(path, [&](QStringView component) {
        PathPrefixTreeNode *next = node->child(component);
        if (!next) {
            auto created = std::make_shared<PathPrefixTreeNode>(node, component.toString());
            // Taken before the pointer moves into the parent's array. The node keeps its address
            // when that array grows, so `next` and the parent pointers of its children stay valid.
            next = created.get();
            node->subnodes().insert(next->name(), std::move(created));
        }
        node = next;
        return true;
    });
    return node;
}

void BundleFilePathPrefixTree::detachNode(PathPrefixTreeNode *node)
{
    PathPrefixTreeNode *parent = node->parent();
    if (!parent)
        return;
    // A copy, because the node holding the name can be destroyed inside remove.
    const QString name = node->name();
    parent->subnodes().remove(name); // destroys the node and its subtree
}

void BundleFilePathPrefixTree::addPath(const QString &path)
{
    if (PathPrefixTreeNode *node = findOrCreateNode(path))
        node->setTerminator(true);
}

void BundleFilePathPrefixTree::removePath(const QString &path)
{
    PathPrefixTreeNode *node = const_cast<PathPrefixTreeNode *>(findNode(path));
    if (!node || !node->parent())
        return; // not in the tree, or the root, which stays
    // Read before detachNode, after which `node` may no longer exist.
    PathPrefixTreeNode *parent = node->parent();
    detachNode(node);
    // With "/a/b/c" and "/a/d" listed, removing "/a/b/c" also drops "b" but keeps "a", which still
    // has "d".
    while (parent && parent->parent() && parent->subnodes().isEmpty() && !parent->isTerminator()) {
        PathPrefixTreeNode *above = parent->parent();
        detachNode(parent);
        parent = above;
    }
}

bool BundleFilePathPrefixTree::containsPath(const QString &path) const
{
    return findNode(path) != nullptr;
}

QStringList BundleFilePathPrefixTree::subpathsForPath(const QString &path) const
{
    QStringList out;
    const PathPrefixTreeNode *node = findNode(path);
    if (!node)
        return out;
    // Starts at the children, so `path` itself is left out even when it is listed.
    for (const auto &entry : node->subnodes().entries())
        collectAll(*entry.second, true, out);
    return out;
}

const PathPrefixTreeNode *BundleFilePathPrefixTree::findTerminatorNode(QStringView path) const
{
    // The walk below tests a node only after stepping to a child, so the root needs its own test.
    if (m_rootNode->isTerminator())
        return m_rootNode.get();
    const PathPrefixTreeNode *node = m_rootNode.get();
    const PathPrefixTreeNode *terminator = nullptr;
    // The walk's answer is ignored, since false can mean a hit or a missing child; `terminator`
    // tells them apart.
    forEachComponent(path, [&](QStringView component) {
        node = node->child(component);
        if (!node)
            return false;
        if (node->isTerminator()) {
            terminator = node;
            return false;
        }
        return true;
    });
    return terminator;
}

bool BundleFilePathPrefixTree::hasTerminatorPrefixForPath(const QString &path) const
{
    // The same walk as terminatorPrefixForPath, without building the answer's text.
    return findTerminatorNode(path) != nullptr;
}

std::optional<QString> BundleFilePathPrefixTree::terminatorPrefixForPath(const QString &path) const
{
    const PathPrefixTreeNode *terminator = findTerminatorNode(path);
    if (!terminator)
        return std::nullopt;
    return terminator->fullPath();
}

std::optional<QStringList> BundleFilePathPrefixTree::subpathsOfPath(const QString &path) const
{
    if (m_rootNode->isTerminator())
        return std::nullopt;
    const PathPrefixTreeNode *node = m_rootNode.get();
    // Stops at a missing or a listed node alike. An empty list, unlike nothing, means the walk
    // succeeded, as for "/" in a tree without listed paths.
    const bool reached = forEachComponent(path, [&](QStringView component) {
        node = node->child(component);
        return node && !node->isTerminator();
    });
    if (!reached)
        return std::nullopt;
    return node->relativeTerminatorPaths();
}

QStringList BundleFilePathPrefixTree::getAllPaths() const
{
    QStringList out;
    collectAll(*m_rootNode, true, out);
    return out;
}

QStringList BundleFilePathPrefixTree::getTopLevelPaths() const
{
    QStringList out;
    // No returned path lies below another one; with the root listed the result is just "/".
    collectAll(*m_rootNode, false, out);
    return out;
}

bool UserBundleFilePathPrefixTree::hasTerminatorPrefixForPath(const QString &path) const
{
    // Runs before the lookup and whatever its answer, so this query has a side effect that
    // terminatorPrefixForPath, which does the same walk, lacks.
    SharedSkipList::shared().onSkippedWithPath(path);
    return BundleFilePathPrefixTree::hasTerminatorPrefixForPath(path);
}

} // namespace purgo
