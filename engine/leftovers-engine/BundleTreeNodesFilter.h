#pragma once

#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/NamePreparedForSeparators.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <concepts>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace purgo {

/// The full name a node is filtered by; `BundleTreeNode` gives its reverse-domain name.
[[nodiscard]] inline std::optional<QString> separationFullName(const BundleTreeNode &node)
{
    return node.getFullName();
}

/// What the edition filter needs of a node: a full name through `separationFullName`. Nodes are
/// held by shared pointer and compared by identity.
template<typename Node>
concept BundleTreeNodeProtocol = requires(const Node &node) {
    { separationFullName(node) } -> std::convertible_to<std::optional<QString>>;
};

/// A node with the edition words that occur as whole components of its full name (none for a
/// node without a full name).
template<BundleTreeNodeProtocol Node>
class BundleTreeNodeSeparationItem final
{
public:
    BundleTreeNodeSeparationItem(std::shared_ptr<Node> node, const MutuallyExclusiveLowercasedWords &words)
        : m_node(std::move(node))
    {
        if (const std::optional<QString> fullName = separationFullName(*m_node))
            m_nameExclusiveComponents = words.matchingWords(splitIntoNameComponents(fullName->toLower()));
    }

    [[nodiscard]] const std::shared_ptr<Node> &node() const { return m_node; }
    [[nodiscard]] const QSet<QString> &nameExclusiveComponents() const { return m_nameExclusiveComponents; }

private:
    std::shared_ptr<Node> m_node;
    QSet<QString> m_nameExclusiveComponents;
};

/// Keeps the nodes whose edition ("pro", "free", "trial") agrees with the edition an item's name
/// names; returns the nodes unchanged where it cannot decide. Stateless and pure.
class BundleTreeNodesFilter final
{
public:
    template<BundleTreeNodeProtocol Node>
    using NodeSet = std::unordered_set<std::shared_ptr<Node>>;

    /// `nodesWithNodes:filteredBy:for:`: always a subset of `nodes`.
    template<BundleTreeNodeProtocol Node>
    [[nodiscard]] static NodeSet<Node> nodesWithNodes(const NodeSet<Node> &nodes, const MutuallyExclusiveLowercasedWords &words,
                                                      const NamePreparedForSeparators &name)
    {
        const QSet<QString> named = words.matchingWords(name.nameComponents());
        if (named.size() >= 2 || nodes.empty())
            return nodes;

        std::vector<BundleTreeNodeSeparationItem<Node>> items;
        items.reserve(nodes.size());
        bool allNeutral = true;
        bool noneNeutral = true;
        for (const auto &node : nodes) {
            if (!node)
                continue;
            items.emplace_back(node, words);
            const bool neutral = items.back().nameExclusiveComponents().isEmpty();
            allNeutral = allNeutral && neutral;
            noneNeutral = noneNeutral && !neutral;
        }
        if (allNeutral)
            return nodes;

        NodeSet<Node> neutralNodes;
        for (const auto &item : items) {
            if (item.nameExclusiveComponents().isEmpty())
                neutralNodes.insert(item.node());
        }

        if (named.size() == 1) {
            const QString &word = *named.cbegin();
            NodeSet<Node> naming;
            for (const auto &item : items) {
                if (item.nameExclusiveComponents().contains(word))
                    naming.insert(item.node());
            }
            if (!naming.empty())
                return naming;
            return noneNeutral ? NodeSet<Node>() : neutralNodes;
        }

        // The item names no edition: a mix keeps the edition-neutral nodes.
        if (noneNeutral)
            return nodes;
        return neutralNodes;
    }
};

} // namespace purgo
