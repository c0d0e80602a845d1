#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

/// The screen and grouping asked for on the command line, stored before the event loop starts
/// and only read afterwards (the first left menu and the applications screen).
///
///     LaunchArgumentsStorage::shared()->readArguments(QCoreApplication::arguments());
///     const auto section = LaunchArgumentsStorage::shared()->initialSectionValue();
///
/// Main thread.
class LaunchArgumentsStorage final
{
public:
    /// The process-wide storage, made on first use.
    [[nodiscard]] static std::shared_ptr<LaunchArgumentsStorage> shared();
    /// Replaces it (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<LaunchArgumentsStorage> storage);

    /// The text that followed "initialSection:"; none when no such argument was given.
    [[nodiscard]] const std::optional<QString> &initialSectionNumber() const { return m_initialSectionNumber; }
    void setInitialSectionNumber(const std::optional<QString> &number) { m_initialSectionNumber = number; }
    [[nodiscard]] bool shouldUseUnusedAppsGrouping() const { return m_shouldUseUnusedAppsGrouping; }
    void setShouldUseUnusedAppsGrouping(bool use) { m_shouldUseUnusedAppsGrouping = use; }

    /// `initialSectionNumber` as a number by `parseSectionNumber`; 0 when absent.
    [[nodiscard]] std::int64_t initialSectionValue() const;

    /// Takes the process arguments in order: one beginning with "initialSection:" stores what is
    /// left after removing every "initialSection:" from it (a later one replaces an earlier one);
    /// one beginning with "useUnusedGrouping" turns the grouping on. Others are left alone.
    void readArguments(const QStringList &arguments);

    /// A screen number from outside: an optional "+" or "-", at least one decimal digit and
    /// nothing else, fitting a signed 64-bit integer. Anything else, empty text included, is 0.
    [[nodiscard]] static std::int64_t parseSectionNumber(QStringView text);
    /// The screen number of an initial-section command as the helper's section request carries
    /// it: every "initialSection:" removed, the rest read by `parseSectionNumber`.
    [[nodiscard]] static std::int64_t sectionOfCommand(const QString &command);

private:
    std::optional<QString> m_initialSectionNumber;
    bool m_shouldUseUnusedAppsGrouping = false;
};

} // namespace purgo
