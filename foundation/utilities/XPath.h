#pragma once

#include <QtCore/QString>

#include <pugixml.hpp>

#include <optional>
#include <vector>

/// XPath queries on XML nodes that answer elements directly. A query that fails (also an
/// invalid expression) answers nothing, as does one that finds nothing: for the callers nothing
/// means "the document has no such element".
///
///     pugi::xml_document feed; feed.load_string(xml);
///     if (auto items = XPath::nodesForXPath(feed, "//channel/item")) ...
namespace purgo::XPath {

/// The first node found when it is an element; nothing when it is another kind of node (text,
/// attribute), even if later nodes are elements.
[[nodiscard]] std::optional<pugi::xml_node> elementsForXPath(const pugi::xml_node &node, const QString &xpath);

/// All nodes found, when there is at least one and every one is an element; nothing otherwise.
[[nodiscard]] std::optional<std::vector<pugi::xml_node>> nodesForXPath(const pugi::xml_node &node, const QString &xpath);

/// The string value of a node: for an element all text (CDATA included) below it in document
/// order, for any other node its own value. Walks without recursion.
[[nodiscard]] QString stringValue(const pugi::xml_node &node);

} // namespace purgo::XPath
