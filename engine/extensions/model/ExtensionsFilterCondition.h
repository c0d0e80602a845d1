#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo::extensions {

class GenericExtItem;

/// A filter of the items an extension group shows. Every set of one of its values calls
/// `stateChanged` (also when the value did not change), so that the owner filters anew.
class ExtensionsFilterCondition
{
public:
    using StateChanged = std::function<void(const ExtensionsFilterCondition &)>;

    virtual ~ExtensionsFilterCondition() = default;
    [[nodiscard]] const StateChanged &stateChanged() const { return m_stateChanged; }
    /// Stores the closure; calls nothing.
    void setStateChanged(StateChanged closure) { m_stateChanged = std::move(closure); }
    [[nodiscard]] virtual bool isEmpty() const = 0;
    [[nodiscard]] virtual bool conform(const GenericExtItem &item) const = 0;

    [[nodiscard]] const std::optional<QString> &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(std::optional<QString> query);

protected:
    void changed() const;
    std::optional<QString> m_searchQuery;

private:
    StateChanged m_stateChanged;
};

/// The search text of the extensions screens.
class ExtensionDefaultFilterCondition final : public ExtensionsFilterCondition
{
public:
    /// True without a text or with an empty one.
    [[nodiscard]] bool isEmpty() const override;
    /// The item's own test of the text (its lower-cased name contains the lower-cased text).
    [[nodiscard]] bool conform(const GenericExtItem &item) const override;
};

enum class StartupProgramStateFilter { all = 0, active = 1, disabled = 2 };

/// The search text and the state filter of the startup-programs screen.
class StartupPrrogramFilterCondition final : public ExtensionsFilterCondition
{
public:
    [[nodiscard]] StartupProgramStateFilter stateFilter() const { return m_stateFilter; }
    void setStateFilter(StartupProgramStateFilter filter);
    /// True without text and with the state filter `all`.
    [[nodiscard]] bool isEmpty() const override;
    /// The state first (active: enabled items, disabled: the others), then the text.
    [[nodiscard]] bool conform(const GenericExtItem &item) const override;
    /// Same text and state; the closures are not compared.
    [[nodiscard]] bool operator==(const StartupPrrogramFilterCondition &other) const;

private:
    StartupProgramStateFilter m_stateFilter = StartupProgramStateFilter::all;
};

} // namespace purgo::extensions
