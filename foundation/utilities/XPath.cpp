/*
 * Runs pugixml queries and turns each kind of failure into an empty optional. Both query functions
 * share one helper that compiles, evaluates and sorts, then apply their own element test to its
 * result. The nodes they return are handles into the caller's document, which must outlive them.
 */
#include "foundation/utilities/XPath.h"

#include <exception>

namespace purgo::XPath {

namespace {

/// The nodes the query finds, in document order; nothing when the query fails.
std::optional<pugi::xpath_node_set> select(const pugi::xml_node &node, const QString &xpath)
{
    if (!node || xpath.isEmpty())
        return std::nullopt;
    // pugixml reports a malformed expression by throwing, or by a query that tests false when
    // built without exceptions; both end in nothing.
    try {
        const QByteArray expression = xpath.toUtf8();
        const pugi::xpath_query query(expression.constData());
        if (!query || query.return_type() != pugi::xpath_type_node_set)
            return std::nullopt;
        pugi::xpath_node_set found = query.evaluate_node_set(node);
        // pugixml may return a set unsorted, and nodesForXPath iterates it as stored, so document
        // order is established here.
        found.sort();
        return found;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isElement(const pugi::xpath_node &found)
{
    return !found.attribute() && found.node().type() == pugi::node_element;
}

} // namespace

std::optional<pugi::xml_node> elementsForXPath(const pugi::xml_node &node, const QString &xpath)
{
    const auto found = select(node, xpath);
    if (!found || found->empty() || !isElement(found->first()))
        return std::nullopt;
    return found->first().node();
}

std::optional<std::vector<pugi::xml_node>> nodesForXPath(const pugi::xml_node &node, const QString &xpath)
{
    const auto found = select(node, xpath);
    if (!found || found->empty())
        return std::nullopt;
    std::vector<pugi::xml_node> elements;
    elements.reserve(found->size());
    for (const pugi::xpath_node &each : *found) {
        // One text or attribute match discards the whole result: "//a | //a/text()" gives nothing
        // once some a holds text.
        if (!isElement(each))
            return std::nullopt;
        elements.push_back(each.node());
    }
    return elements;
}

QString stringValue(const pugi::xml_node &node)
{
    if (node.type() != pugi::node_element && node.type() != pugi::node_document)
        return QString::fromUtf8(node.value());
    QByteArray text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata)
            text += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling, but never above the start node,
        // whose own siblings must not be visited. For <a>x<b>y</b>z</a> the walk takes x, enters b
        // for y, climbs back to b, moves on to z, then reaches a and stops with "xyz".
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node)
            break;
        current = current.next_sibling();
    }
    return QString::fromUtf8(text);
}

} // namespace purgo::XPath
