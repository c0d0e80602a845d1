#include "engine/kb/core/internal/RulePaths.h"

#include "platform/SystemRoot.h"

namespace purgo::internal {

QString expandRulePath(const QString &path)
{
    // Both forms are joined and cleaned alike, so "~/Library/Caches/x/" names the same item
    // as "/Users/<user>/Library/Caches/x" and is indexed under "x".
    if (path.startsWith(QLatin1String("~/")) || path.startsWith(QLatin1Char('/')))
        return platform::SystemRoot::resolve(path);
    return path;
}

} // namespace purgo::internal
