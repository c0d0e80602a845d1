#pragma once

#include <QtCore/QString>

namespace purgo::internal {

/// The text for `key` in the table `table` of the package's resources, or `english`.
[[nodiscard]] QString guardText(const QString &table, const QString &key, const QString &english);

/// Fills the one object placeholder ("%@" or "%1$@") of `format` with `value`. A translated
/// format whose placeholders differ from the English one is not trusted: `englishFormat` is used.
[[nodiscard]] QString formatWithObject(const QString &format, const QString &englishFormat, const QString &value);

} // namespace purgo::internal
