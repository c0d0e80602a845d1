/*
 * Maps the rows of a pop-up button to intervals in seconds and back, and fills the button with the
 * matching titles. One table drives all three, so a row's place in the table, plus one for the
 * leading entry without a limit, is its index.
 */
#include "engine/apps-list/UnusedFilterHelper.h"

#include "foundation/preferences/PreferencesWCLocalizable.h"

#include <array>

namespace purgo {

namespace {

struct UnusedChoice
{
    UnusedFilterHelper::Unit unit;
    int amount;
    std::uint64_t seconds;
};

constexpr std::uint64_t kUnusedDay = 86400;
// Indexes 1 to 8 of the pop-up button; index 0 is "whole time" (interval 0).
constexpr std::array<UnusedChoice, 8> kUnusedChoices{{
    {UnusedFilterHelper::Unit::day, 1, kUnusedDay},
    {UnusedFilterHelper::Unit::week, 1, 7 * kUnusedDay},
    {UnusedFilterHelper::Unit::week, 2, 14 * kUnusedDay},
    {UnusedFilterHelper::Unit::month, 1, 31 * kUnusedDay},
    {UnusedFilterHelper::Unit::month, 3, 93 * kUnusedDay},
    {UnusedFilterHelper::Unit::month, 6, 186 * kUnusedDay},
    {UnusedFilterHelper::Unit::year, 1, 372 * kUnusedDay},
    {UnusedFilterHelper::Unit::year, 2, 744 * kUnusedDay},
}};

} // namespace

std::optional<QString> UnusedFilterHelper::formattedComponent(Unit unit, int amount)
{
    if (amount < 1)
        return std::nullopt;
    QString name;
    switch (unit) {
    case Unit::day:
        name = QStringLiteral("day");
        break;
    case Unit::week:
        name = QStringLiteral("week");
        break;
    case Unit::month:
        name = QStringLiteral("month");
        break;
    case Unit::year:
        name = QStringLiteral("year");
        break;
    }
    // The first arg fills %1, so the two-text call after it fills %2 and %3: "2 weeks", but "1
    // day".
    return QStringLiteral("%1 %2%3").arg(amount).arg(name, amount == 1 ? QString() : QStringLiteral("s"));
}

void UnusedFilterHelper::fillPopupButton(UnusedFilterPopupButton &button) const
{
    button.removeAllItems();
    button.addItemWithTitle(PreferencesWCLocalizable::filterFilesOfAllAge());
    // A choice left out here would shift the rows after it away from their table indexes; the
    // amounts in the table are all at least 1, so none is.
    for (const UnusedChoice &choice : kUnusedChoices)
        if (const std::optional<QString> text = formattedComponent(choice.unit, choice.amount))
            button.addItemWithTitle(PreferencesWCLocalizable::valuePopUpItemStringWithPrefixMoreThanFor(*text));
}

std::int64_t UnusedFilterHelper::indexForInterval(std::uint64_t interval) const
{
    // Only an exact match counts: 1209600 seconds gives index 3, one second more gives 0.
    for (std::size_t i = 0; i < kUnusedChoices.size(); ++i)
        if (kUnusedChoices[i].seconds == interval)
            return std::int64_t(i) + 1;
    return 0;
}

std::uint64_t UnusedFilterHelper::intervalForIndex(std::int64_t index) const
{
    // The check comes before the subtraction and the cast to unsigned, so index 0 or a negative
    // one never reaches the table.
    if (index < 1 || index > std::int64_t(kUnusedChoices.size()))
        return 0;
    return kUnusedChoices[std::size_t(index - 1)].seconds;
}

} // namespace purgo
