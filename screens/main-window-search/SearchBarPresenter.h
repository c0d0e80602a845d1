#pragma once

#include <QtCore/QString>

class QWidget;

namespace purgo {

/// Empties a search field.
class SearchCleaner
{
public:
    virtual ~SearchCleaner() = default;
    /// Tells the owner only when the field held text.
    virtual void clearSearchField() = 0;
};

class SearchBarPresenter;

/// The screen that owns a search bar.
class SearchBarPresenterDelegate
{
public:
    virtual ~SearchBarPresenterDelegate() = default;
    virtual void onSearhQueryDidChanged() = 0;
    virtual void searchBarIsActiveStateChanged(SearchBarPresenter &presenter, bool active) = 0;
};

/// The search bar of a list screen, as its screen uses it.
class SearchBarPresenter : public SearchCleaner
{
public:
    [[nodiscard]] virtual SearchBarPresenterDelegate *delegate() const = 0;
    /// Held weakly.
    virtual void setDelegate(SearchBarPresenterDelegate *delegate) = 0;
    [[nodiscard]] virtual QWidget *view() const = 0;
    virtual void makeSearchFieldActive() = 0;
    virtual void makeSearchFieldHidden(bool hidden) = 0;
    /// The field's text ("" when empty).
    [[nodiscard]] virtual QString searchQuery() const = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    [[nodiscard]] virtual bool isInFocus() const = 0;
    [[nodiscard]] virtual QWidget *highlightViewForOverlay() const = 0;
    [[nodiscard]] virtual QWidget *nextKeyView() const = 0;
    virtual void setNextKeyView(QWidget *view) = 0;
    virtual void saveStateWithKey(const QString &key) = 0;
    virtual void restoreStateWithKey(const QString &key) = 0;
};

} // namespace purgo
