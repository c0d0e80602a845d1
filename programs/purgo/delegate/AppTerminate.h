#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The operating-system compatibility gate the program calls before launching finishes. What the
/// gate checks belongs to a closed framework that is not on this system: the stand-in records
/// its arguments, logs them and returns; it never ends the program.
class AppTerminate final
{
public:
    AppTerminate() = delete;

    struct Call
    {
        QString year;
        QString minUnsupportedVersion;
        bool allowControlPlusOptionPassing = false;
    };

    static void terminateWWDCUpdateYearToBeUpgraded(const QString &year, const QString &minUnsupportedVersion,
                                                    bool allowControlPlusOptionPassing);
    /// The arguments of the last call in this process (tests).
    [[nodiscard]] static std::optional<Call> lastCall();
};

} // namespace purgo
