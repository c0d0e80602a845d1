/*
 * Reads the facts of one update feed item and decides whether the update may be offered on this
 * Mac. canonicalizeNamespaces has to run over the document first, because itemFacts looks elements
 * and attributes up by fixed names such as "sparkle:version". The resulting ItemFacts then go to
 * refusal, which returns the first reason against the item or nothing. resolvedAddress and
 * shipsUpdateKey stand apart: one turns an address from the feed into an absolute web address, the
 * other looks for an update key in an installed bundle.
 */
#include "engine/updates-core/AppcastItemRules.h"

#include "engine/updates-core/ProcessorRule.h"

#include "platform/HttpClient.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/XPath.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace purgo::AppcastItemRules {

namespace {

/// The framework's element names, as a feed may write them in its default namespace.
bool isFrameworkElement(const QByteArray &local)
{
    static const char *const names[] = {
        "version",           "shortVersionString",  "releaseNotesLink", "fullReleaseNotesLink", "minimumSystemVersion",
        "maximumSystemVersion", "minimumAutoupdateVersion", "ignoreSkippedUpgradesBelowVersion", "informationalUpdate",
        "criticalUpdate",    "channel",             "tags",             "deltas",               "phasedRolloutInterval",
        "os",                "installationType",    "hardwareRequirements", "dsaSignature",     "edSignature",
    };
    for (const char *name : names) {
        if (local == name)
            return true;
    }
    return false;
}

/// The namespaces in scope while the walk goes down the document: for each prefix (empty: the
/// default namespace) its bindings, innermost last, each with the depth of the element that
/// made it. Each binding is added and dropped once, and a lookup is one step, so a document of
/// any number of bindings costs what it holds.
class Bindings
{
public:
    // Drops the bindings made at this depth or deeper, which belong to elements the walk has left.
    // Call it for each node before binding its own: moving from one sibling at depth 3 to the next
    // removes the first one's bindings and keeps those of depths 1 and 2.
    void enter(size_t depth)
    {
        while (!m_order.empty() && m_order.back().second >= depth) {
            m_byPrefix[m_order.back().first].pop_back();
            m_order.pop_back();
        }
    }
    void bind(const QByteArray &prefix, const QByteArray &uri, size_t depth)
    {
        m_byPrefix[prefix].push_back(uri);
        m_order.emplace_back(prefix, depth);
    }
    /// The URI bound to `prefix` at the innermost scope, or nothing when it is not declared.
    [[nodiscard]] const QByteArray *lookup(const QByteArray &prefix) const
    {
        const auto it = m_byPrefix.constFind(prefix);
        return it == m_byPrefix.cend() || it->empty() ? nullptr : &it->back();
    }

private:
    QHash<QByteArray, std::vector<QByteArray>> m_byPrefix;
    // The order in which bindings were made, with depths that never fall from front to back. That
    // lets enter stop at the first shallower one, and the last entry for a prefix matches the end
    // of that prefix's list.
    std::vector<std::pair<QByteArray, size_t>> m_order;
};

/// What a name written with the "sparkle:" prefix becomes when the feed bound that prefix to
/// another namespace: a name no reader looks for.
constexpr const char *foreignSparklePrefix = "sparkle-foreign:";

// Splits at the first colon: "sparkle:version" gives "sparkle" and "version", while "version"
// gives an empty prefix, the same key under which the default namespace is bound.
std::pair<QByteArray, QByteArray> split(const char *qualified)
{
    const QByteArray name(qualified);
    const qsizetype colon = name.indexOf(':');
    if (colon < 0)
        return {QByteArray(), name};
    return {name.left(colon), name.mid(colon + 1)};
}

pugi::xml_node firstElement(const pugi::xml_node &node, const char *name)
{
    for (pugi::xml_node child = node.child(name); child; child = child.next_sibling(name)) {
        if (child.type() == pugi::node_element)
            return child;
    }
    return {};
}

// Tries the names in order of preference and returns the trimmed text of the first one present.
// Without nonEmpty an empty element also counts and ends the search; with it the next name is
// tried. For each name just the first element is read.
std::optional<QString> childText(const pugi::xml_node &item, std::initializer_list<const char *> names, bool nonEmpty = false)
{
    for (const char *name : names) {
        if (const pugi::xml_node child = firstElement(item, name)) {
            // The string value of the element: a CDATA section or nested text counts too.
            const QString value = XPath::stringValue(child).trimmed();
            if (nonEmpty && value.isEmpty())
                continue;
            return value;
        }
    }
    return std::nullopt;
}

// Works like childText on the attributes of the item's first enclosure. The value is returned with
// its white space; trimming serves the nonEmpty test alone.
std::optional<QString> enclosureAttribute(const pugi::xml_node &item, std::initializer_list<const char *> names, bool nonEmpty = false)
{
    const pugi::xml_node enclosure = firstElement(item, "enclosure");
    if (!enclosure)
        return std::nullopt;
    for (const char *name : names) {
        if (const pugi::xml_attribute attribute = enclosure.attribute(name)) {
            const QString value = QString::fromUtf8(attribute.value());
            if (nonEmpty && value.trimmed().isEmpty())
                continue;
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

// Gives names in the framework's namespace the prefix "sparkle:", whatever prefix the feed chose,
// and renames those that use "sparkle:" for another namespace. The walk keeps its own stack
// instead of recursing, so deep nesting does not use up the call stack.
void canonicalizeNamespaces(pugi::xml_node document)
{
    Bindings bindings;
    // (node, depth); children are pushed in reverse so the walk keeps document order.
    std::vector<std::pair<pugi::xml_node, size_t>> pending;
    for (pugi::xml_node child = document.last_child(); child; child = child.previous_sibling())
        pending.emplace_back(child, 1);
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        bindings.enter(depth);
        if (node.type() != pugi::node_element)
            continue;
        // All declarations of the element are collected before any name is resolved, because a
        // declaration also applies to its own element and to attributes written ahead of it.
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const QByteArray name(attribute.name());
            if (name == "xmlns")
                bindings.bind(QByteArray(), QByteArray(attribute.value()), depth);
            else if (name.startsWith("xmlns:"))
                bindings.bind(name.mid(6), QByteArray(attribute.value()), depth);
        }
        // With "sp" bound to the framework's namespace, "sp:version" becomes "sparkle:version". A
        // prefix that is not declared leaves the name as it is.
        const auto [prefix, local] = split(node.name());
        const QByteArray *uri = bindings.lookup(prefix);
        if (uri && *uri == sparkleNamespace && !local.isEmpty()) {
            if (!prefix.isEmpty())
                node.set_name(("sparkle:" + local).constData());
            else if (isFrameworkElement(local) && !(local == "channel" && std::strcmp(node.parent().name(), "rss") == 0))
                node.set_name(("sparkle:" + local).constData());
        } else if (uri && prefix == "sparkle") {
            node.set_name((foreignSparklePrefix + local).constData());
        }
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const auto [attributePrefix, attributeLocal] = split(attribute.name());
            // By the XML namespace rules the default namespace does not apply to attributes, so
            // one without a prefix, such as "url", keeps its name.
            if (attributePrefix.isEmpty() || attributePrefix == "xmlns" || attributeLocal.isEmpty())
                continue;
            const QByteArray *attributeUri = bindings.lookup(attributePrefix);
            if (!attributeUri)
                continue; // undeclared: as written ("sparkle:" still counts)
            if (*attributeUri == sparkleNamespace) {
                if (attributePrefix != "sparkle")
                    attribute.set_name(("sparkle:" + attributeLocal).constData());
            } else if (attributePrefix == "sparkle") {
                attribute.set_name((foreignSparklePrefix + attributeLocal).constData());
            }
        }
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            pending.emplace_back(child, depth + 1);
    }
}

// Returns an absolute web address or nothing. A relative text needs a feed that is itself a web
// address: with a feed at "/a/feed.xml", "b.zip" becomes "/a/b.zip" on the same host. The check is
// repeated after resolving, so absolute texts pass through it too.
std::optional<QUrl> resolvedAddress(const QString &text, const QUrl &feedAddress)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl address(trimmed, QUrl::TolerantMode);
    if (!address.isValid())
        return std::nullopt;
    if (address.isRelative()) {
        if (!platform::HttpClient::isWebAddress(feedAddress))
            return std::nullopt;
        address = feedAddress.resolved(address);
    }
    if (!platform::HttpClient::isWebAddress(address))
        return std::nullopt;
    return address;
}

// Takes what stands between the last underscore and the last dot of the file name: "App_1.2.3.zip"
// gives "1.2.3". A dot before the underscore does not count, so "My.App_12" gives "12". Without an
// underscore the result is empty.
QString versionFromFileName(const QString &address)
{
    const QString name = QUrl(address.trimmed()).path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return {};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype end = dot > underscore ? dot : name.size();
    return name.mid(underscore + 1, end - underscore - 1);
}

ItemFacts itemFacts(const pugi::xml_node &item)
{
    ItemFacts facts;
    // The item's own element comes before the enclosure's attribute, and the file name is the last
    // resort. A version element that is present but empty still wins, so the later sources are not
    // read.
    if (auto version = childText(item, {"sparkle:version", "version"}))
        facts.version = *version;
    else if (auto attribute = enclosureAttribute(item, {"sparkle:version", "ns0:version"}))
        facts.version = *attribute;
    else if (auto address = enclosureAttribute(item, {"url"}))
        facts.version = versionFromFileName(*address);
    facts.shortVersion = childText(item, {"sparkle:shortVersionString", "shortVersionString"});
    if (!facts.shortVersion)
        facts.shortVersion = enclosureAttribute(item, {"sparkle:shortVersion", "sparkle:shortVersionString", "ns0:shortVersionString",
                                                       "sparkle:shotVersionString"});
    facts.channel = childText(item, {"sparkle:channel"}).value_or(QString());
    // Blank values are skipped here, so an empty element does not hide a limit given under another
    // name or on the enclosure.
    facts.minimumSystemVersion = childText(item, {"sparkle:minimumSystemVersion", "minimumSystemVersion", "ns0:minimumSystemVersion"}, true);
    if (!facts.minimumSystemVersion) {
        facts.minimumSystemVersion = enclosureAttribute(item, {"sparkle:minimumSystemVersion"}, true);
        // Records that the limit was found on the enclosure, and stays false when an element
        // supplied it or when there is none.
        facts.minimumFromEnclosure = facts.minimumSystemVersion.has_value();
    }
    facts.maximumSystemVersion = childText(item, {"sparkle:maximumSystemVersion", "maximumSystemVersion"}, true);
    if (!facts.maximumSystemVersion)
        facts.maximumSystemVersion = enclosureAttribute(item, {"sparkle:maximumSystemVersion"}, true);
    facts.os = childText(item, {"sparkle:os"});
    if (!facts.os)
        facts.os = enclosureAttribute(item, {"sparkle:os"});
    // "arm64, x86_64" becomes two entries. The download address is added to the same list below,
    // so the processor rule judges both together.
    if (const auto requirements = childText(item, {"sparkle:hardwareRequirements"}))
        facts.processors = requirements->split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    const std::optional<QString> address = enclosureAttribute(item, {"url"});
    if (address)
        facts.processors.append(*address);
    // An item without a usable download address counts as informational even if the feed does not
    // mark it so.
    facts.informational = firstElement(item, "sparkle:informationalUpdate") || !address || address->trimmed().isEmpty();
    return facts;
}

// True when one of the three entries holds text that is not blank. The key itself is not examined,
// and a value that cannot be read as a string counts as missing.
bool shipsUpdateKey(const platform::Bundle &bundle)
{
    for (const char *key : {"SUPublicEDKey", "SUPublicDSAKeyFile", "SUPublicDSAKey"}) {
        if (!bundle.objectForInfoDictionaryKey(QLatin1String(key)).toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

// The order of the checks decides which reason is reported when several apply: an item for a newer
// system that also has no download gives systemTooOld, not informational.
std::optional<Refusal> refusal(const ItemFacts &facts, const QStringList &allowed, const QString &installedShortVersion,
                               const std::optional<QString> &minimumOverride)
{
    if (facts.os && !facts.os->isEmpty()) {
        for (const char *other : {"windows", "linux", "ios", "android"}) {
            if (facts.os->contains(QLatin1String(other)))
                return Refusal::otherSystem;
        }
    }
    // An override replaces the item's own minimum completely, whether it is lower or higher.
    const std::optional<QString> &minimum = minimumOverride ? minimumOverride : facts.minimumSystemVersion;
    if (minimum && !OSVersion::isCurrentVersionAtLeast(*minimum, true))
        return Refusal::systemTooOld;
    if (facts.maximumSystemVersion && !OSVersion::isCurrentVersionAtMost(*facts.maximumSystemVersion, true))
        return Refusal::systemTooNew;
    // An item without a channel is open to everyone; a named channel has to be in the allowed
    // list, in any letter case.
    if (!facts.channel.isEmpty() && !allowed.contains(facts.channel, Qt::CaseInsensitive))
        return Refusal::channel;
    if (facts.shortVersion) {
        if (facts.shortVersion->contains(QLatin1String("beta")))
            return Refusal::prerelease;
        // A release candidate is offered only to someone who already runs one: "2.0-RC1" is
        // refused over "1.9" but passes this check over "2.0-rc0".
        if (!installedShortVersion.toLower().contains(QLatin1String("-rc")) && facts.shortVersion->toLower().contains(QLatin1String("-rc")))
            return Refusal::prerelease;
    }
    if (!ProcessorRule::runsHere(facts.processors))
        return Refusal::otherProcessor;
    if (facts.informational)
        return Refusal::informational;
    return std::nullopt;
}

} // namespace purgo::AppcastItemRules
