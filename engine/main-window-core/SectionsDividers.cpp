/*
 * Sorts applications-list entries into titled sections by size, last use, verification,
 * permissions or selection. Each divider hands its base class an ordered table of titles when it
 * is constructed, and later answers sectionKey with the key to look up there. A missing key stands
 * for an entry that cannot be judged and ends under the table's default title, so such an entry
 * still has a section. Table order is display order, unless the divider's isReversed is true, when
 * the table is read from the back.
 */
#include "engine/main-window-core/SectionsDividers.h"

#include "engine/texts/AppsListLocalizable.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/Clock.h"
#include "foundation/preferences/ApplicationSettings.h"

namespace purgo {

namespace {

using SizeTitles = OrderedDictionaryWithDefaultValue<SizeCategory, QString>;

QList<SizeTitles::Pair> sizePairs()
{
    // Smallest band first, and the order matters: largest first is shown by reversing the table,
    // so a misplaced band would be misplaced in both directions.
    return {{SizeCategory::lessThan100KB, AppsListLocalizable::sectionLess100KB()},
            {SizeCategory::lessThan1MB, AppsListLocalizable::sectionLess1MB()},
            {SizeCategory::from1mbTo10MB, AppsListLocalizable::sectionLess10MB()},
            {SizeCategory::from10mbTo100MB, AppsListLocalizable::sectionLess100MB()},
            {SizeCategory::from100mbTo1GB, AppsListLocalizable::sectionLess1GB()},
            {SizeCategory::over1gb, AppsListLocalizable::sectionMore1GB()}};
}

SizeTitles sizeTitles(bool withNewest)
{
    QList<SizeTitles::Pair> pairs = sizePairs();
    // Read last to first (largest first), "Newest Items" leads.
    if (withNewest)
        pairs.append({SizeCategory::newest, AppsListLocalizable::sectionNewest()});
    // An entry without a size key gets the same text as the over1gb band, so it joins that section
    // instead of adding one.
    return SizeTitles(pairs, SizeTitles::Default::value(AppsListLocalizable::sectionMore1GB()));
}

OrderedDictionaryWithDefaultValue<bool, QString> unusedTitles()
{
    using Titles = OrderedDictionaryWithDefaultValue<bool, QString>;
    // The key tells whether the entry counts as used, so false is the unused section and stands
    // first. Entries without a key go to the other section, not among the unused.
    return Titles({{false, AppsListLocalizable::sectionUnused()}, {true, AppsListLocalizable::sectionOther()}},
                  Titles::Default::value(AppsListLocalizable::sectionOther()));
}

OrderedDictionaryWithDefaultValue<TimeAgoAnalyzerResult, QString> dateTitles(const TimeAgoAnalyzer &analyzer)
{
    using Titles = OrderedDictionaryWithDefaultValue<TimeAgoAnalyzerResult, QString>;
    // The sections and their order are the analyzer's; only the fallback for a missing key or a
    // bucket without a section is chosen here.
    return Titles(analyzer.sectionList(), Titles::Default::value(TimeAgoAnalyzer::eldestTitle()));
}

using TwoTitles = OrderedDictionaryWithDefaultValue<bool, QString>;

/// The title of true first; the title of false is also the default.
TwoTitles twoTitles(const QString &whenTrue, const QString &whenFalse)
{
    return TwoTitles({{true, whenTrue}, {false, whenFalse}}, TwoTitles::Default::useLast(whenFalse));
}

} // namespace

SizeSectionsDivider::SizeSectionsDivider(bool ascending) : BaseSectionsDivider(sizeTitles(false)), m_ascending(ascending)
{
}

std::optional<SizeCategory> SizeSectionsDivider::sectionKey(const AppsContainerPtr &item) const
{
    if (!item)
        return std::nullopt;
    // False keeps the newest band out of the answer, as this divider's table was built without a
    // title for it.
    return sizeCategoryOfEntry(*item, false);
}

SizeWithNewestSectionsDivider::SizeWithNewestSectionsDivider(std::function<bool(const AppsContainerPtr &)> isNewest)
    : BaseSectionsDivider(sizeTitles(true)), m_isNewest(std::move(isNewest))
{
}

std::optional<SizeCategory> SizeWithNewestSectionsDivider::sectionKey(const AppsContainerPtr &item) const
{
    if (!item)
        return std::nullopt;
    // A given predicate alone decides what is newest; false then stops the entry's own new mark
    // from counting as well. Without a predicate that mark decides, through the true in the last
    // call.
    if (m_isNewest)
        return m_isNewest(item) ? SizeCategory::newest : sizeCategoryOfEntry(*item, false);
    return sizeCategoryOfEntry(*item, true);
}

UnusedDateSectionDivider::UnusedDateSectionDivider(platform::ClockPtr clock)
    : UnusedDateSectionDivider(UserDefaultsSettings::unusedMinDateInterval(), std::move(clock))
{
}

// The current time is read once, so that the entries of one list are measured against the same
// instant. A null clock is replaced by the system clock.
UnusedDateSectionDivider::UnusedDateSectionDivider(std::uint64_t unusedMinDateInterval, platform::ClockPtr clock)
    : BaseSectionsDivider(unusedTitles()),
      m_interval(unusedMinDateInterval),
      m_now((clock ? clock : platform::Clock::system())->now())
{
}

std::optional<bool> UnusedDateSectionDivider::sectionKey(const AppsContainerPtr &item) const
{
    if (!item)
        return std::nullopt;
    const std::optional<QDateTime> lastUse = item->getLastAccessDate();
    if (!lastUse || !lastUse->isValid())
        return true;
    // With an interval of 100 s, a use 99 s ago gives true and one exactly 100 s ago gives false.
    // The sign is tested before the cast, because -5 as an unsigned 64-bit number would be huge
    // and put the entry among the unused.
    const qint64 elapsed = lastUse->secsTo(m_now);
    // A date in the future is a recent use.
    return elapsed < 0 || std::uint64_t(elapsed) < m_interval;
}

DateSectionsDivider::DateSectionsDivider(bool ascending, platform::ClockPtr clock)
    : DateSectionsDivider(TimeAgoAnalyzer(std::move(clock)), ascending)
{
}

// The base is initialised before the members, so the titles are read from the analyzer while it is
// still whole, and the move into the member comes after. Titles and keys thus come from the same
// analyzer.
DateSectionsDivider::DateSectionsDivider(TimeAgoAnalyzer analyzer, bool ascending)
    : BaseSectionsDivider(dateTitles(analyzer)), m_timeAgoAnalyzer(std::move(analyzer)), m_ascending(ascending)
{
}

std::optional<TimeAgoAnalyzerResult> DateSectionsDivider::sectionKey(const AppsContainerPtr &item) const
{
    if (!item)
        return std::nullopt;
    const std::optional<QDateTime> lastUse = item->getLastAccessDate();
    if (!lastUse || !lastUse->isValid())
        return std::nullopt;
    return m_timeAgoAnalyzer.resultForDate(*lastUse);
}

VerificationSectionDivider::VerificationSectionDivider(bool verifiedFirst)
    : BaseSectionsDivider(twoTitles(AppsListLocalizable::sectionVerified(), AppsListLocalizable::sectionNotVerified())),
      m_verifiedFirst(verifiedFirst)
{
}

std::optional<bool> VerificationSectionDivider::sectionKey(const AppsContainerPtr &item) const
{
    // A null entry and one without display information take the same way out: no key, hence the
    // title of false.
    const auto info = item ? item->displayInfo() : nullptr;
    if (!info)
        return std::nullopt;
    // Any state other than secure counts as not verified.
    return info->securityState() == AppSecurityState::secure;
}

PermissionsSectionDivider::PermissionsSectionDivider(bool mostFirst)
    : BaseSectionsDivider(twoTitles(AppsListLocalizable::sectionWithPermissions(), AppsListLocalizable::sectionNoPermissions())),
      m_mostFirst(mostFirst)
{
}

std::optional<bool> PermissionsSectionDivider::sectionKey(const AppsContainerPtr &item) const
{
    if (!item)
        return std::nullopt;
    const auto permissionsItem = item->permissionsItem();
    const auto permissions = permissionsItem ? permissionsItem->permissions() : nullptr;
    // A missing permissions item or a missing permissions object gives false rather than no key;
    // both lead to the same title, since the title of false is the default.
    return permissions && permissions->permissionsAmount() >= 1;
}

SelectionSectionDivider::SelectionSectionDivider()
    : BaseSectionsDivider(twoTitles(AppsListLocalizable::sectionSelected(), AppsListLocalizable::sectionNotSelected()))
{
}

std::optional<bool> SelectionSectionDivider::sectionKey(const AppsContainerPtr &item) const
{
    const auto container = item ? item->dependenciesContainer() : nullptr;
    // An entry without a container gets no key, which the default title turns into not selected.
    if (!container)
        return std::nullopt;
    // Some of the entry's files count as selected too (-1).
    return container->getRemoveState() != 0;
}

} // namespace purgo
