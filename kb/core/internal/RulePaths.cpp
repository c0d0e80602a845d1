#include "kb/core/internal/RulePaths.h"

#include "platform/SystemRoot.h"

namespace purgo::internal {

QString expandRulePath(const QString &path)
{
    if (path.startsWith(QLatin1String("~/"))) {
        QString home = platform::SystemRoot::home();
        if (home.endsWith(QLatin1Char('/')))
            home.chop(1);
        return home + path.mid(1);
    }
    if (path.startsWith(QLatin1Char('/')))
        return platform::SystemRoot::resolve(path);
    return path;
}

} // namespace purgo::internal
