#pragma once

#include <QtCore/QString>

namespace purgo {

/// The operating-system compatibility gate the program calls before launching finishes. What the
/// gate checks belongs to a closed framework that is not on this system: the stand-in logs its
/// arguments and returns; it never ends the program.
class AppTerminate final
{
public:
    AppTerminate() = delete;

    static void terminateWWDCUpdateYearToBeUpgraded(const QString &year, const QString &minUnsupportedVersion,
                                                    bool allowControlPlusOptionPassing);
};

} // namespace purgo
