#include "kb/domains/FileTrees.h"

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
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = m_home + expanded.mid(1);
    const bool absolute = expanded.startsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString &piece : expanded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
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

void SimpleFilesTree::addWithPath(const QString &path)
{
    Node *node = m_root.get();
    for (const QString &component : components(path)) {
        if (node->isTerminal)
            return; // inside a path added already
        auto &child = node->children[component];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    node->isTerminal = true;
    node->children.clear();
}

bool SimpleFilesTree::isPathInsideAnyAdded(const QString &path) const
{
    const QStringList parts = components(path);
    const Node *node = m_root.get();
    for (const QString &component : parts) {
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
    const Node *node = m_root.get();
    for (const QString &component : components(path)) {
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
