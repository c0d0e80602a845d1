#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace purgo {

/// Plain text from rich text, for release notes that vendors embed as RTF or flattened RTFD.
/// Both readers are bounded: input size and group depth; beyond either they fail.
namespace RichText {

/// The largest document read.
inline constexpr qsizetype kMaxInputBytes = 8 * 1024 * 1024;
/// The deepest nesting of RTF groups read.
inline constexpr int kMaxGroupDepth = 200;

/// The plain characters of an RTF document: control words dropped, "\par" and "\line" as line
/// breaks, "\tab" as a tab, "\'hh" in the document's code page, "\uN" with its fallback
/// characters skipped; the font, colour, style, information, picture, attachment and "\*"
/// destinations left out. Fails for data that is not RTF, too large or too deep.
[[nodiscard]] platform::Result<QString> plainTextFromRTF(const QByteArray &rtf);

/// The "TXT.rtf" member of a flattened RTFD ("rtfd", four bytes, the version and the number of
/// members as 32-bit little-endian numbers, then every member's name length and name, every
/// member's length, and the members' bytes in that order). Data that starts with "{\rtf" is
/// the RTF itself. Fails for anything else.
[[nodiscard]] platform::Result<QByteArray> rtfFromRTFD(const QByteArray &rtfd);

/// `plainTextFromRTF` of `rtfFromRTFD`: the plain characters of an RTFD document.
[[nodiscard]] platform::Result<QString> plainTextFromRTFD(const QByteArray &rtfd);

/// A flattened RTFD of these members (tests and seeds).
[[nodiscard]] QByteArray flattenedRTFD(const QList<QPair<QByteArray, QByteArray>> &members);

} // namespace RichText

} // namespace purgo
