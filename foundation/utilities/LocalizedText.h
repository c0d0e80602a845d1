#pragma once

#include <QtCore/QString>

namespace purgo::internal {

/// The text of `key` in the string table `table` for the user's language, or `english` when the
/// table has none. Looked up afresh on every call.
[[nodiscard]] QString localizedText(const QString &table, const QString &key, const QString &english);

} // namespace purgo::internal
