#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

namespace purgo {

/// Reader of ".strings" text tables: `"key" = "value";` entries in UTF-8 or UTF-16 (byte-order
/// mark FF FE or FE FF; UTF-16 without a mark is recognised by its zero bytes), with `/* */`
/// and `//` comments, unquoted keys and values (letters, digits and `_$+/:.-`), `"key";` as a
/// short form of `"key" = "key";`, optional enclosing braces, and the escapes \" \' \\ \n \t
/// \r \a \b \f \v, octal \NNN and \UXXXX / \uXXXX. A later entry replaces an earlier one with the
/// same key. A table stored as an XML or binary property list is read as a dictionary of strings.
///
/// Malformed input gives an error with the line number, never a partial table.
class StringsFile final
{
public:
    using Table = QHash<QString, QString>;

    /// Larger files are refused.
    static constexpr qint64 MaxSize = qint64(16) * 1024 * 1024;

    [[nodiscard]] static platform::Result<Table> parse(const QByteArray &data);
    [[nodiscard]] static platform::Result<Table> readFile(const QString &path);

    /// The text of a file's bytes by its byte-order mark (UTF-8 when there is none and the bytes
    /// are valid UTF-8). Nothing when the bytes are no valid text.
    [[nodiscard]] static std::optional<QString> decodeText(const QByteArray &data);
};

} // namespace purgo
