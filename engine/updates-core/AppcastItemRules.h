#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <pugixml.hpp>

#include <optional>

namespace purgo {

/// What finding an appcast update and installing it must agree on: how the update framework's
/// names are recognised in a feed, and which items may be offered for installation.
namespace AppcastItemRules {

/// The namespace of the update framework's elements and attributes.
inline constexpr const char *sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

/// Renames every element and attribute of the update framework's namespace to the "sparkle:"
/// prefix, whichever prefix the feed bound to it ("xmlns:customNS=…" then "customNS:version"),
/// and names elements of the framework that a feed writes in it as its default namespace the
/// same way ("<version xmlns=…>"); RSS's own elements in that default namespace keep their
/// plain names. A "sparkle:" prefix that the feed binds to another namespace, at the root or
/// inside one item, is renamed away, so that such a name never counts as the framework's; one
/// that is not declared at all counts, as it stands. Other names are left as they are. Walks
/// without recursion, so any depth of nesting and any number of bindings is safe.
void canonicalizeNamespaces(pugi::xml_node document);

/// An address an appcast names (an enclosure, release notes, a delta), read as the update
/// framework reads it: relative to the address the feed was answered from (after redirects),
/// so "App_1.0.7.dmg" in a feed at "https://example.org/updates/appcast.xml" is
/// "https://example.org/updates/App_1.0.7.dmg". Surrounding white space is dropped; nothing when
/// the result is no http(s) address (a relative one without a feed address included).
[[nodiscard]] std::optional<QUrl> resolvedAddress(const QString &text, const QUrl &feedAddress);

/// What the item says about where it may be installed, read as both readers read it.
struct ItemFacts
{
    /// "sparkle:version" of the item or its enclosure; when the item states none, the version its
    /// enclosure's file name carries (`versionFromFileName`), as the framework's older releases
    /// take it; empty when none.
    QString version;
    std::optional<QString> shortVersion; ///< the display version, when given
    QString channel;                    ///< "sparkle:channel"; empty for the default channel
    std::optional<QString> minimumSystemVersion;
    bool minimumFromEnclosure = false;  ///< the minimum came from the enclosure's attribute
    std::optional<QString> maximumSystemVersion;
    std::optional<QString> os;          ///< "sparkle:os" of the item or its enclosure
    /// What the item states about the processor its build needs, for `ProcessorRule`: each
    /// requirement of "sparkle:hardwareRequirements" (a list separated by commas or white space)
    /// and the enclosure's address as written.
    QStringList processors;
    /// "sparkle:informationalUpdate", or no enclosure with an address: a release note only.
    bool informational = false;
};

/// The version an archive's file name carries, as the update framework takes it: what stands
/// between the name's last "_" and its last "." after it, or its end ("Yarg_0.3.1.dmg" gives
/// "0.3.1", "Tool_1.2.7z" "1.2", "App_5.zip" "5"); empty when the name has no "_"
/// ("Viewer-1.3.0-Win64.exe", "App-2.0-arm64.zip"), and the item then states no version. `address`
/// is the enclosure's address as written; only its path's last segment counts, so an "_" in a
/// folder gives nothing.
[[nodiscard]] QString versionFromFileName(const QString &address);

/// The facts of one `<item>` of a canonicalised feed.
[[nodiscard]] ItemFacts itemFacts(const pugi::xml_node &item);

/// True when the application names a key its updates are signed with ("SUPublicEDKey",
/// "SUPublicDSAKeyFile" or "SUPublicDSAKey"), so that its installer verifies what any feed offers.
[[nodiscard]] bool shipsUpdateKey(const platform::Bundle &bundle);

/// Why an item is not offered for installation; nothing when it is.
enum class Refusal { otherSystem, systemTooOld, systemTooNew, channel, prerelease, otherProcessor, informational };

/// Whether the item may be offered on this system: its limits admit the running system, it has
/// no channel or one of `allowed` (letter case aside; `SparkleChannels::allowedChannels` unless
/// the application opted into more), its display version names no beta or
/// release candidate (a candidate only to who runs one, `installedShortVersion`), its build runs on
/// this Mac's processor (`ProcessorRule`), and it is no informational item. `minimumOverride`
/// replaces the item's minimum system when given.
[[nodiscard]] std::optional<Refusal> refusal(const ItemFacts &facts, const QStringList &allowed, const QString &installedShortVersion,
                                             const std::optional<QString> &minimumOverride = std::nullopt);

} // namespace AppcastItemRules

} // namespace purgo
