#pragma once

#include <QtCore/QString>

namespace purgo {

/// Compares two texts the way version numbers are read: runs of ASCII digits by their value ("10"
/// after "9", "007" equal to "7"), everything else (digits of other scripts too) character by
/// character; a text that continues after the other ends is the greater. Answers -1, 0 or 1; the
/// answers order any texts (antisymmetric and transitive).
[[nodiscard]] int compareNumerically(const QString &a, const QString &b);

} // namespace purgo
