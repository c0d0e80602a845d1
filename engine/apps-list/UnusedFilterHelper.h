#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace purgo {

/// The two operations of a pop-up button that the interval choices need (the preferences'
/// pop-up button implements them).
class UnusedFilterPopupButton
{
public:
    virtual ~UnusedFilterPopupButton() = default;
    virtual void removeAllItems() = 0;
    virtual void addItemWithTitle(const QString &title) = 0;
};

class UnusedFilterHelperProtocol
{
public:
    virtual ~UnusedFilterHelperProtocol() = default;
    virtual void fillPopupButton(UnusedFilterPopupButton &button) const = 0;
    /// The choice of an interval in seconds; 0 for any value that is not one of the choices.
    [[nodiscard]] virtual std::int64_t indexForInterval(std::uint64_t interval) const = 0;
    /// The interval in seconds of a choice; 0 for "whole time" and any index outside the choices.
    [[nodiscard]] virtual std::uint64_t intervalForIndex(std::int64_t index) const = 0;
};

/// The nine choices of the unused-applications interval of the preferences: "whole time", then
/// "more than" 1 day, 1 week, 2 weeks, 1 month, 3 months, 6 months, 1 year and 2 years. A month
/// counts 31 days and a year 372, so the stored default 8035200 seconds is three months.
///
///     helper.fillPopupButton(button);
///     button.selectItemAtIndex(helper.indexForInterval(UserDefaultsSettings::unusedMinDateInterval()));
class UnusedFilterHelper final : public UnusedFilterHelperProtocol
{
public:
    /// Date-component units of the choices' texts.
    enum class Unit { day, week, month, year };

    void fillPopupButton(UnusedFilterPopupButton &button) const override;
    [[nodiscard]] std::int64_t indexForInterval(std::uint64_t interval) const override;
    [[nodiscard]] std::uint64_t intervalForIndex(std::int64_t index) const override;

    /// The formatter's text of an amount of one unit: spelled-out unit, no approximation or
    /// remaining-time phrase ("1 day", "2 weeks"); none for an amount below 1.
    [[nodiscard]] static std::optional<QString> formattedComponent(Unit unit, int amount);
};

} // namespace purgo
