#pragma once

#include "screens/main-window-search/SearchBarPresenter.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QHash>
#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <optional>

namespace purgo {

/// The pill behind the search bar: outlined while hovered or active, clickable while enabled.
class SearchBarInteractiveAreaView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchBarInteractiveAreaView)

public:
    explicit SearchBarInteractiveAreaView(QWidget *parent = nullptr);

    std::function<void()> actionBlock;
    [[nodiscard]] bool userInteractionsEnabled() const { return m_enabled; }
    void setUserInteractionsEnabled(bool enabled);
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] bool isHovered() const { return m_hovered; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_enabled = true;
    bool m_active = false;
    bool m_hovered = false;
};

/// The search field of a list screen: at rest a 34-point magnifier button; a click (or
/// `makeSearchFieldActive`) grows it over 0.2 s into a full-width field with the keyboard focus,
/// and leaving it empty (Esc, end of editing, a click elsewhere, the window losing focus) shrinks
/// it back. Each change of the text is told to the delegate at once. Queries are saved and
/// restored by key in one process-wide table.
///
///     auto bar = std::make_shared<SearchBarViewController>();
///     bar->setDelegate(screen);
///     bar->setNextKeyView(table);
///
/// Main thread only; the delegate and the next key view are held weakly.
class SearchBarViewController final : public ViewController, public SearchBarPresenter
{
    Q_OBJECT

public:
    explicit SearchBarViewController(const QString &nibName = QStringLiteral("SearchBarViewController"));
    ~SearchBarViewController() override;

    static constexpr double animationDuration = 0.2;

    // SearchBarPresenter
    [[nodiscard]] SearchBarPresenterDelegate *delegate() const override { return m_delegate; }
    void setDelegate(SearchBarPresenterDelegate *delegate) override { m_delegate = delegate; }
    [[nodiscard]] QWidget *view() const override;
    void makeSearchFieldActive() override;
    void makeSearchFieldHidden(bool hidden) override;
    [[nodiscard]] QString searchQuery() const override;
    [[nodiscard]] bool isActive() const override { return m_isActive; }
    [[nodiscard]] bool isInFocus() const override;
    [[nodiscard]] QWidget *highlightViewForOverlay() const override;
    [[nodiscard]] QWidget *nextKeyView() const override { return m_nextKeyView; }
    void setNextKeyView(QWidget *view) override { m_nextKeyView = view; }
    void saveStateWithKey(const QString &key) override;
    void restoreStateWithKey(const QString &key) override;
    void clearSearchField() override;

    void expand(bool animated);
    void collapse(bool animated);
    void clearSearchTextPressed();
    void setButtonXPosition(double x, bool animated);
    [[nodiscard]] double buttonXPosition() const { return m_buttonXPosition; }
    void setButtonSize(double size);
    [[nodiscard]] double buttonSize() const { return m_buttonSize; }
    void setNeedToHideButtonImage(bool hide) { m_needToHideButtonImage = hide; }

    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    [[nodiscard]] bool isExpanding() const { return m_isExpanding; }
    [[nodiscard]] bool isCollapsing() const { return m_isCollapsing; }
    [[nodiscard]] QLineEdit *searchTextField() const { return m_textField; }
    [[nodiscard]] Button *clearButton() const { return m_clearButton; }
    [[nodiscard]] QLabel *imageView() const { return m_imageView; }
    [[nodiscard]] SearchBarInteractiveAreaView *interactiveArea() const { return m_area; }
    [[nodiscard]] QWidget *searchBarContainer() const { return m_container; }
    /// The running grow or shrink, if any.
    [[nodiscard]] QParallelAnimationGroup *runningAnimation() const { return m_animation; }

    /// The queries saved by key, shared by every search bar of the process.
    [[nodiscard]] static QHash<QString, QString> &savedSearchQueries();

    void loadView() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textDidChange();
    void editingDidEnd();
    void setActiveState(bool active);
    void scheduleActiveStateUpdate();
    void handleOutsideClick(const QPoint &globalPosition);
    void applyExpandedLayout(bool animated, std::function<void()> done);
    void applyCollapsedLayout(bool animated, std::function<void()> done);
    void animateTo(const QRect &area, const QRect &image, bool animated, std::function<void()> done);
    void layoutContent();
    /// The text's, the placeholder's and the pictures' colours in the application's appearance,
    /// again after each switch of appearance.
    void applyAppearanceColours();

    SearchBarPresenterDelegate *m_delegate = nullptr;
    std::optional<Appearance> m_colouredFor;
    QPointer<QWidget> m_nextKeyView;
    QPointer<QWidget> m_root;
    QPointer<SearchBarInteractiveAreaView> m_area;
    QPointer<QLabel> m_imageView;
    QPointer<QWidget> m_container;
    platform::WatchedPointer<QLineEdit> m_textField;
    QPointer<Button> m_clearButton;
    QPointer<QParallelAnimationGroup> m_animation;
    std::function<void()> m_pendingDone; // completion of the running transition
    QPointer<QWidget> m_observedWindow;
    bool m_isExpanded = false;
    bool m_isExpanding = false;
    bool m_isCollapsing = false;
    bool m_isActive = false;
    bool m_needToHideButtonImage = true;
    bool m_monitoringClicks = false;
    double m_buttonXPosition = 0;
    double m_buttonSize = 34.0;
};

} // namespace purgo
