#pragma once

#include "engine/apps-list/AppItemInfo.h"
#include "engine/apps-list/TimeAgoAnalyzer.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "platform/Clock.h"
#include "foundation/utilities/BaseSectionsDivider.h"

#include <QtCore/QtGlobal>

#include <cstdint>
#include <functional>

namespace purgo {

/// `qHash` of the size bands, for the dividers' title tables.
[[nodiscard]] inline size_t qHash(SizeCategory category, size_t seed = 0)
{
    return ::qHash(static_cast<int>(category), seed);
}

/// Sections by the total size of an entry and its found files, in decimal units: largest first,
/// or smallest first when `ascending`.
///
///     const SizeSectionsDivider divider(false);
///     divider.sectionTitleFor(entry); // "From 1 MB to 10 MB"
class SizeSectionsDivider final : public BaseSectionsDivider<SizeCategory, AppsContainerPtr>
{
public:
    explicit SizeSectionsDivider(bool ascending);

    [[nodiscard]] bool ascending() const { return m_ascending; }
    [[nodiscard]] std::optional<SizeCategory> sectionKey(const AppsContainerPtr &item) const override;
    [[nodiscard]] bool isReversed() const override { return !m_ascending; }

private:
    bool m_ascending;
};

/// The newly found entries first, in "Newest Items", then the others by size, largest first.
class SizeWithNewestSectionsDivider final : public BaseSectionsDivider<SizeCategory, AppsContainerPtr>
{
public:
    /// `isNewest` says which entries go to "Newest Items"; without it, those marked new now.
    explicit SizeWithNewestSectionsDivider(std::function<bool(const AppsContainerPtr &)> isNewest = {});

    [[nodiscard]] std::optional<SizeCategory> sectionKey(const AppsContainerPtr &item) const override;

private:
    std::function<bool(const AppsContainerPtr &)> m_isNewest;
    [[nodiscard]] bool isReversed() const override { return true; }
};

/// "Unused" (last used at least the unused interval ago) and "Other" (used since, or never).
/// The interval is read from the settings, and "now" from the clock, when the divider is made
/// (one divider serves one build of the list).
class UnusedDateSectionDivider final : public BaseSectionsDivider<bool, AppsContainerPtr>
{
public:
    explicit UnusedDateSectionDivider(platform::ClockPtr clock = platform::Clock::defaultClock());
    /// With an interval in seconds instead of the setting's.
    UnusedDateSectionDivider(std::uint64_t unusedMinDateInterval, platform::ClockPtr clock);

    /// True ("Other") for no date or a use within the interval, false ("Unused") otherwise.
    [[nodiscard]] std::optional<bool> sectionKey(const AppsContainerPtr &item) const override;

private:
    std::uint64_t m_interval;
    QDateTime m_now;
};

/// Sections by the date of last use in time-ago buckets: today at the top, or at the bottom when
/// `ascending`. Entries without a date, or whose bucket has no section, are "Over a Year Ago".
class DateSectionsDivider final : public BaseSectionsDivider<TimeAgoAnalyzerResult, AppsContainerPtr>
{
public:
    explicit DateSectionsDivider(bool ascending, platform::ClockPtr clock = platform::Clock::defaultClock());

    [[nodiscard]] const TimeAgoAnalyzer &timeAgoAnalyzer() const { return m_timeAgoAnalyzer; }
    [[nodiscard]] bool ascending() const { return m_ascending; }
    [[nodiscard]] std::optional<TimeAgoAnalyzerResult> sectionKey(const AppsContainerPtr &item) const override;
    [[nodiscard]] bool isReversed() const override { return m_ascending; }

private:
    DateSectionsDivider(TimeAgoAnalyzer analyzer, bool ascending);

    TimeAgoAnalyzer m_timeAgoAnalyzer;
    bool m_ascending;
};

/// "Verified" (no security finding) and "Not verified": verified first, or last when
/// `verifiedFirst` is false. An entry without display information is not verified.
class VerificationSectionDivider final : public BaseSectionsDivider<bool, AppsContainerPtr>
{
public:
    explicit VerificationSectionDivider(bool verifiedFirst);

    [[nodiscard]] bool verifiedFirst() const { return m_verifiedFirst; }
    [[nodiscard]] std::optional<bool> sectionKey(const AppsContainerPtr &item) const override;
    [[nodiscard]] bool isReversed() const override { return !m_verifiedFirst; }

private:
    const bool m_verifiedFirst;
};

/// "With Permissions" (at least one privacy permission) and "No Permissions": with first, or
/// last when `mostFirst` is false. An entry without a permissions item has none.
class PermissionsSectionDivider final : public BaseSectionsDivider<bool, AppsContainerPtr>
{
public:
    explicit PermissionsSectionDivider(bool mostFirst);

    [[nodiscard]] bool mostFirst() const { return m_mostFirst; }
    [[nodiscard]] std::optional<bool> sectionKey(const AppsContainerPtr &item) const override;
    [[nodiscard]] bool isReversed() const override { return !m_mostFirst; }

private:
    const bool m_mostFirst;
};

/// "Selected" (any of the entry's files in the remove list) before "Not Selected".
class SelectionSectionDivider final : public BaseSectionsDivider<bool, AppsContainerPtr>
{
public:
    SelectionSectionDivider();

    [[nodiscard]] std::optional<bool> sectionKey(const AppsContainerPtr &item) const override;
};

} // namespace purgo
