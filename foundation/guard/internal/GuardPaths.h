#pragma once

#include <QtCore/QString>

namespace purgo::internal {

/// The well-known folders the guard uses, as physical paths (from the paths manager).
struct GuardPaths
{
    QString home;
    QString applicationSupportFolder; ///< the program's own folder in Application Support
    QString safeLogsFolder;           ///< the program's diagnostic-log folder
    QString downloads;
    QString desktop;
    QString documents;

    /// The folders of this process.
    [[nodiscard]] static GuardPaths current();
};

} // namespace purgo::internal
