#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The operating-system version, read once from the version file, with cached at-least tests.
class MacOSVersion final
{
public:
    /// Reads "ProductVersion" of the version file under the system root now.
    MacOSVersion();

    [[nodiscard]] static const MacOSVersion &GetInstance();

    /// With both `lower` and `higher`, without a version, or while the system version is
    /// unknown: true. Otherwise `higher`: the system is `version` or later; `lower`: `version`
    /// or earlier; neither: exactly `version`. Components compare numerically ("10.9" < "10.10").
    [[nodiscard]] bool isMacOSHasVersion(const std::optional<QString> &version, bool lower, bool higher) const;

    [[nodiscard]] bool is_10_9_orHigher() const { return m_bIs_10_9_orHigher; }
    [[nodiscard]] bool is_10_10_orHigher() const { return m_bIs_10_10_orHigher; }
    [[nodiscard]] bool is_10_11_orHigher() const { return m_bIs_10_11_orHigher; }
    [[nodiscard]] bool is_10_12_orHigher() const { return m_bIs_10_12_orHigher; }
    [[nodiscard]] bool is_10_14_orHigher() const { return _is_10_14_orHigher; }
    [[nodiscard]] bool is_10_15_orHigher() const { return _is_10_15_orHigher; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_sMacOSVersion; }

    /// Compares like a numeric string search: runs of digits by value, other characters as
    /// they are. Negative, zero or positive.
    [[nodiscard]] static int compareNumeric(const QString &a, const QString &b);

private:
    std::optional<QString> m_sMacOSVersion;
    bool m_bIs_10_9_orHigher = true;
    bool m_bIs_10_10_orHigher = true;
    bool m_bIs_10_11_orHigher = true;
    bool m_bIs_10_12_orHigher = true;
    bool _is_10_14_orHigher = true;
    bool _is_10_15_orHigher = true;
};

} // namespace purgo
