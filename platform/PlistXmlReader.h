#pragma once

#include "platform/Error.h"
#include "platform/PlistScan.h"

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

namespace purgo::platform::internal {

/// Reads an XML property list into a QVariant tree in one streaming pass over the one XML
/// reader's events (platform/XmlDocument.h), without recursion and without a tree of its own.
///
/// The grammar is the property-list one, read strictly: a `<plist>` root holding exactly one
/// value; `<dict>` holds `<key>` and value pairs (a later equal key replaces the earlier one);
/// `<array>` holds values; between elements only white space, comments and processing
/// instructions. A comment ends at its first "-->" and what it holds is never read, as the
/// platform's own reader has it, so "--" inside one is no error. Leaves: `<string>` and `<key>` text as written (entities, character references
/// and CDATA resolved); `<integer>` decimal or 0x hexadecimal with an optional sign, from
/// -2^63 to 2^64 - 1; `<real>` a decimal number, "nan" or "[+-]inf[inity]"; `<date>`
/// "YYYY-MM-DDTHH:MM:SS[.fraction][Z]" in UTC, kept to the second; `<data>` base64 with white
/// space anywhere; `<true/>` and `<false/>`. A dictionary whose only key is "CF$UID" with a
/// non-negative integer is a PlistUid.
///
/// Refused (InvalidData): what the one XML reader refuses (malformed XML, a DOCTYPE with an
/// internal subset, which real lists never carry, any entity but the predefined ones; the
/// standard DOCTYPE is accepted and never loaded),
/// anything after the root value, keys outside dictionaries, unknown elements, leaves that do
/// not parse, containers nested deeper than `limits.maxDepth`; more than `limits.maxNodes`
/// elements is TooLarge.
[[nodiscard]] Result<QVariant> readXmlPlist(const QByteArray &data, const PlistLimits &limits);

} // namespace purgo::platform::internal
