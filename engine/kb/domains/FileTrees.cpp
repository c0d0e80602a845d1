/*
 * Stores added paths as chains of nodes, one node per component, and answers both containment
 * questions by walking a queried path down the same chains. Insertion and lookup split their paths
 * through componentViews, which falls back on components for anything that needs standardising, so
 * "/a/./b/" and "/a/b" reach the same node. A node marked terminal ends its chain and has no
 * children.
 */
#include "engine/kb/domains/FileTrees.h"

#include "platform/SystemRoot.h"

namespace purgo {

SimpleFilesTree::SimpleFilesTree(QString homeDirectory)
    : m_home(homeDirectory.isEmpty() ? platform::SystemRoot::home() : std::move(homeDirectory))
    , m_root(std::make_unique<Node>())
{
}

SimpleFilesTree::~SimpleFilesTree() = default;

QStringList SimpleFilesTree::components(const QString &path) const
{
    if (path.isEmpty())
        return {};
    QString expanded = path;
    // Only a bare "~" or a leading "~/" is expanded; "~bob/x" keeps its first component as
    // written.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = m_home + expanded.mid(1);
    const bool absolute = expanded.startsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString &piece : expanded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        // In "/a/../../b" the first ".." drops "a", the second finds nothing left to drop, and the
        // result is "/", "b". A relative path keeps its ".." because the folder above it is not
        // known here.
        if (absolute && piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    if (absolute)
        parts.prepend(QStringLiteral("/"));
    return parts;
}

// The views own no text: they point into `path`, `storage` or the static root, so both arguments
// must outlive the result and stay unchanged while it is used.
std::vector<QStringView> SimpleFilesTree::componentViews(const QString &path, QStringList *storage) const
{
    static const QString root = QStringLiteral("/");
    std::vector<QStringView> views;
    // Names that merely begin with a dot, as in "/a/.b", still count as plain.
    const bool plain = path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String("//"))
                       && !path.contains(QLatin1String("/./")) && !path.contains(QLatin1String("/../"))
                       && (path.size() == 1 || !path.endsWith(QLatin1Char('/'))) && !path.endsWith(QLatin1String("/."))
                       && !path.endsWith(QLatin1String("/.."));
    if (!plain) {
        *storage = components(path);
        views.reserve(std::size_t(storage->size()));
        for (const QString &component : std::as_const(*storage))
            views.emplace_back(component);
        return views;
    }
    views.emplace_back(root);
    // "/a/b" yields "a" from index 1 to 2, then "b" from 3 to the end; a lone "/" skips the loop
    // and leaves just the root view.
    for (qsizetype start = 1; start < path.size();) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        views.push_back(QStringView(path).mid(start, end - start));
        start = end + 1;
    }
    return views;
}

void SimpleFilesTree::addWithPath(const QString &path)
{
    QStringList storage;
    Node *node = m_root.get();
    for (const QStringView component : componentViews(path, &storage)) {
        if (node->isTerminal)
            return; // inside a path added already
        auto it = node->children.find(component);
        if (it == node->children.end())
            it = node->children.emplace(component.toString(), std::make_unique<Node>()).first;
        node = it->second.get();
    }
    node->isTerminal = true;
    node->children.clear();
}

bool SimpleFilesTree::isPathInsideAnyAdded(const QString &path) const
{
    QStringList storage;
    const std::vector<QStringView> parts = componentViews(path, &storage);
    const Node *node = m_root.get();
    for (const QStringView component : parts) {
        // Tested before descending: with "/a" added, the query "/a/b" succeeds at "a" although no
        // node "b" exists. The return after the loop handles an equal path.
        if (node->isTerminal)
            return true;
        if (node->children.empty())
            return false;
        const auto it = node->children.find(component);
        if (it == node->children.end())
            return false;
        node = it->second.get();
    }
    return node->isTerminal;
}

bool SimpleFilesTree::hasTerminal(const Node &node)
{
    if (node.isTerminal)
        return true;
    for (const auto &[name, child] : node.children) {
        if (hasTerminal(*child))
            return true;
    }
    return false;
}

bool SimpleFilesTree::doesPathContainAnyAdded(const QString &path) const
{
    QStringList storage;
    const Node *node = m_root.get();
    for (const QStringView component : componentViews(path, &storage)) {
        // A query below an added path ends here: with "/a" added, "/a/b" finds no children and
        // gives false, while "/" goes on to hasTerminal and gives true.
        if (node->children.empty())
            return false;
        const auto it = node->children.find(component);
        if (it == node->children.end())
            return false;
        node = it->second.get();
    }
    return hasTerminal(*node);
}

} // namespace purgo
