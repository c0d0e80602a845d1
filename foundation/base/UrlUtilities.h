#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// Gives the first query item called `name` (exact, case-sensitive) the value `value`; without
/// one, adds (name, value) at the front when `insertFirst` and the query is not empty, else at
/// the end. An invalid URL stays unchanged.
void addQueryItem(QUrl &url, const QString &name, const QString &value, bool insertFirst = false);

/// Sets the query item "z" to a fresh random unsigned 32-bit number in decimal (replacing an
/// existing "z", else appended last), so that every request differs from the previous one.
void addRandomZAttribute(QUrl &url);
[[nodiscard]] QUrl urlByAddingRandomZAttribute(const QUrl &url);

/// The text of capture group 1 of the first match of `expression` in `text`, or nothing (no
/// match, no such group, or the group did not take part in the match).
[[nodiscard]] std::optional<QString> firstCaptureGroup(const QRegularExpression &expression,
                                                       const QString &text);

/// A string of the single character U+00A0.
[[nodiscard]] inline QString nonBreakingSpace()
{
    return QString(QChar(0x00A0));
}

} // namespace purgo
