#pragma once

#include <QtCore/QString>

namespace purgo::internal {

/// A path of the rule file as a physical path: "~/x" below the home folder, an absolute path
/// below the system root; anything else (a lone "~", "~x", a relative path) as written.
[[nodiscard]] QString expandRulePath(const QString &path);

} // namespace purgo::internal
