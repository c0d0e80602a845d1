#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/EventAnnouncerView.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/cocoa/WeakDelegate.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/FormLength.h"
#include "toolkit/common-controls/windows/PreferencesViewProtocol.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One item of the icon toolbar: a template icon, a title, and the content its owner shows.
struct SignedIconsToolBarItem
{
    QImage templateIcon;
    QString title;
    /// Content given as a view controller (should adopt `PreferencesViewProtocol`).
    ViewControllerPtr tabVC;
    /// Content given as a plain view (should adopt `PreferencesViewProtocol`).
    QPointer<QWidget> tabView;

    /// The flags an item is drawn from.
    struct State
    {
        bool isSelected = false;
        bool isInKeyWindow = false;
        bool isHovered = false;
        bool isPressed = false;
        bool isDisabled = false;
        friend bool operator==(const State &, const State &) = default;
    };
};

enum class SignedIconsToolBarDistribution { center, fill };

/// The look of every item in every state; the host supplies it.
class SignedIconsToolBarItemStateConfigurator
{
public:
    using State = SignedIconsToolBarItem::State;
    virtual ~SignedIconsToolBarItemStateConfigurator() = default;
    [[nodiscard]] virtual DynamicColor titleColorForState(const State &state) const = 0;
    [[nodiscard]] virtual DynamicColor iconColorForState(const State &state) const = 0;
    [[nodiscard]] virtual DynamicColor backgroundColorForState(const State &state) const = 0;
    [[nodiscard]] virtual DynamicColor borderColorForState(const State &state) const = 0;
    [[nodiscard]] virtual double borderWidth() const = 0;
    [[nodiscard]] virtual EdgeInsets itemInsets() const = 0;
    [[nodiscard]] virtual QSizeF iconFrameSize() const = 0;
    [[nodiscard]] virtual double iconTitleOffset() const = 0;
    [[nodiscard]] virtual double cornerRadius() const = 0;
    [[nodiscard]] virtual AttributedStringGeneratorPtr titleStyleWithColor(const DynamicColor &colour) const = 0;
};
using SignedIconsToolBarItemStateConfiguratorPtr = std::shared_ptr<const SignedIconsToolBarItemStateConfigurator>;

class SignedIconsToolBarItemViewController;
class SignedIconsToolBarViewController;

/// The toolbar side of an item's requests.
class SignedIconsToolBarItemViewControllerDelegate
{
public:
    virtual ~SignedIconsToolBarItemViewControllerDelegate() = default;
    virtual void itemViewControllerDidRequestSelection(SignedIconsToolBarItemViewController &controller) = 0;
    virtual void itemViewControllerWasPressed(SignedIconsToolBarItemViewController &controller) = 0;
};

/// The toolbar's owner.
class SignedIconsToolBarDelegate
{
public:
    virtual ~SignedIconsToolBarDelegate() = default;
    virtual void toolBarDidChangeSelection(SignedIconsToolBarViewController &toolBar, std::optional<int> index) = 0;
    virtual void toolBarDidPressItem(SignedIconsToolBarViewController &toolBar, std::optional<int> index) = 0;
};

/// An item's view: an event announcer (hover, press, key window, select) that assistive
/// technologies see as a page tab with a press action.
class SignedIconsToolBarItemView : public TQEventAnnouncerView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignedIconsToolBarItemView)

public:
    explicit SignedIconsToolBarItemView(QWidget *parent = nullptr);

    [[nodiscard]] bool isAccessibilitySelected() const { return m_accessibilitySelected; }
    void setAccessibilitySelected(bool selected) { m_accessibilitySelected = selected; }
    /// The accessibility press: `shouldSelect` to the event delegate when there is one. Succeeds.
    bool accessibilityPerformPress();
    /// The bounds in global coordinates; empty when the view is in no window.
    [[nodiscard]] QRect accessibilityFrame() const;

    /// The size the item's content asks for (set by its controller).
    void setNaturalSize(const QSize &size);
    [[nodiscard]] QSize sizeHint() const override { return m_naturalSize; }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_naturalSize; }
    /// Runs at every layout pass (the controller places the icon and the title).
    std::function<void()> onLayout;
    void layoutView() override;

private:
    bool m_accessibilitySelected = false;
    QSize m_naturalSize{112, 60};
};

/// The toolbar's view: a bordered box that assistive technologies see as a toolbar whose children
/// are the items (once the view has been shown).
class SignedIconsToolBarView : public BorderedView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignedIconsToolBarView)

public:
    explicit SignedIconsToolBarView(QWidget *parent = nullptr);

    [[nodiscard]] SignedIconsToolBarViewController *controller() const { return m_controller; }
    void setController(SignedIconsToolBarViewController *controller) { m_controller = controller; }
    [[nodiscard]] StackView *stackView() const { return m_stackView; }
    void setStackView(StackView *stack) { m_stackView = stack; }
    /// The views assistive technologies see as children: the arranged items once shown.
    [[nodiscard]] QList<QWidget *> accessibilityChildren() const;
    [[nodiscard]] bool hasAppeared() const { return m_appeared; }
    [[nodiscard]] QRect accessibilityFrame() const;

    void layoutView() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<SignedIconsToolBarViewController> m_controller;
    QPointer<StackView> m_stackView;
    bool m_appeared = false;
};

/// One item of the toolbar: draws the item's state through the configurator and turns its view's
/// events into selection and press requests to the toolbar.
class SignedIconsToolBarItemViewController : public ViewController, public TQEventAnnouncerViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignedIconsToolBarItemViewController)

public:
    SignedIconsToolBarItemViewController();

    [[nodiscard]] SignedIconsToolBarItemViewControllerDelegate *delegate() const { return m_delegate.get(); }
    /// Held weakly; must be a QObject.
    void setDelegate(SignedIconsToolBarItemViewControllerDelegate *delegate) { m_delegate.set(delegate); }
    [[nodiscard]] const std::optional<SignedIconsToolBarItem> &item() const { return m_item; }
    void setItem(std::optional<SignedIconsToolBarItem> item) { m_item = std::move(item); }
    [[nodiscard]] const SignedIconsToolBarItemStateConfiguratorPtr &configurator() const { return m_configurator; }
    void setConfigurator(SignedIconsToolBarItemStateConfiguratorPtr configurator) { m_configurator = std::move(configurator); }
    [[nodiscard]] const SignedIconsToolBarItem::State &state() const { return m_state; }
    SignedIconsToolBarItem::State &mutableState() { return m_state; }
    [[nodiscard]] const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    // Outlets (filled by the form).
    FormLength leadingConstraint, trailingConstraint, topConstraint, bottomConstraint;
    FormLength imageWidthConstraint, imageHeightConstraint, imageViewToLabelConstraint;
    QPointer<ImageView> imageView;
    QPointer<TQTextField> titleLabel;

    [[nodiscard]] SignedIconsToolBarItemView *itemView();
    /// Draws the state: nothing without a loaded view, an item or a configurator.
    void updateAppearance();
    /// Lays the icon and the title out inside the view by the form's lengths.
    void layoutContent();

    // TQEventAnnouncerViewDelegate
    void isPressedChanged(TQEventAnnouncerView *view) override;
    void isHoveredChanged(TQEventAnnouncerView *view) override;
    void isInKeyWindowChanged(TQEventAnnouncerView *view) override;
    void shouldSelect(TQEventAnnouncerView *view) override;

private:
    WeakDelegate<SignedIconsToolBarItemViewControllerDelegate> m_delegate;
    std::optional<SignedIconsToolBarItem> m_item;
    SignedIconsToolBarItemStateConfiguratorPtr m_configurator;
    SignedIconsToolBarItem::State m_state;
    QString m_identifier;
};
using SignedIconsToolBarItemViewControllerPtr = std::shared_ptr<SignedIconsToolBarItemViewController>;

/// A horizontal toolbar of items that behave like tabs: one selected at a time, hover and press
/// looks, disabled items, and callbacks to its owner on selection changes and presses.
class SignedIconsToolBarViewController : public ViewController, public SignedIconsToolBarItemViewControllerDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignedIconsToolBarViewController)

public:
    struct Entry
    {
        SignedIconsToolBarItemViewControllerPtr controller;
        LayoutConstraintPtr minWidth;
    };

    SignedIconsToolBarViewController();
    ~SignedIconsToolBarViewController() override;

    [[nodiscard]] SignedIconsToolBarDelegate *delegate() const { return m_delegate.get(); }
    /// Held weakly; must be a QObject.
    void setDelegate(SignedIconsToolBarDelegate *delegate) { m_delegate.set(delegate); }
    [[nodiscard]] const std::optional<int> &selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(std::optional<int> index);
    [[nodiscard]] const QList<Entry> &controllers() const { return m_controllers; }
    [[nodiscard]] const QList<SignedIconsToolBarItem> &items() const { return m_items; }
    void setItems(QList<SignedIconsToolBarItem> items);
    [[nodiscard]] const SignedIconsToolBarItemStateConfiguratorPtr &itemConfigurator() const { return m_itemConfigurator; }
    void setItemConfigurator(SignedIconsToolBarItemStateConfiguratorPtr configurator);
    [[nodiscard]] double minItemWidth() const { return m_minItemWidth; }
    void setMinItemWidth(double width);
    [[nodiscard]] double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    [[nodiscard]] const EdgeInsets &itemsInsets() const { return m_itemsInsets; }
    void setItemsInsets(const EdgeInsets &insets);
    [[nodiscard]] SignedIconsToolBarDistribution distribution() const { return m_distribution; }
    void setDistribution(SignedIconsToolBarDistribution distribution);
    [[nodiscard]] const DynamicColor &fillColor() const { return m_fillColor; }
    void setFillColor(const DynamicColor &colour);
    [[nodiscard]] const DynamicColor &borderColor() const { return m_borderColor; }
    void setBorderColor(const DynamicColor &colour);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // Outlets (filled by the form).
    QPointer<StackView> stackView;
    FormLength leadingConstraint{10.0, false};
    FormLength greaterThanLeadingConstraint{10.0, true};
    FormLength topConstraint{10.0, true};
    FormLength bottomConstraint{10.0, true};

    /// The item view at `index`; null for an index outside the items.
    [[nodiscard]] QWidget *itemView(int index) const;
    /// Disables or enables the item at `index` and redraws it when the flag changed; an index
    /// outside the items is ignored.
    void setItemDisabled(bool disabled, int index);
    /// The fit check of every layout pass: a stack squeezed to its minimum margins that is
    /// narrower than its items need switches to proportional filling, once.
    void adjustDistributionToFit();
    /// Places the stack in the view by the form's lengths and the distribution.
    void layoutStack();

    void viewDidLoad() override;

    // SignedIconsToolBarItemViewControllerDelegate
    void itemViewControllerDidRequestSelection(SignedIconsToolBarItemViewController &controller) override;
    void itemViewControllerWasPressed(SignedIconsToolBarItemViewController &controller) override;

    /// The decimal integer an item identifier stands for: an optional sign and digits only,
    /// within the integer range; none otherwise.
    [[nodiscard]] static std::optional<int> indexFromIdentifier(const QString &identifier);

private:
    void reloadItems();
    void applyInsets();
    void applyBorderedLook();

    WeakDelegate<SignedIconsToolBarDelegate> m_delegate;
    std::optional<int> m_selectedIndex;
    QList<Entry> m_controllers;
    QList<SignedIconsToolBarItem> m_items;
    SignedIconsToolBarItemStateConfiguratorPtr m_itemConfigurator;
    double m_minItemWidth = 112.0;
    double m_spacing = 10.0;
    EdgeInsets m_itemsInsets{10.0, 10.0, 10.0, 10.0};
    SignedIconsToolBarDistribution m_distribution = SignedIconsToolBarDistribution::center;
    DynamicColor m_fillColor = QColor(Qt::transparent);
    DynamicColor m_borderColor = QColor(Qt::darkGray);
    double m_borderWidth = 1.0;
    double m_cornerRadius = 5.0;
};

/// Installs the accessibility of the toolbar's and the items' views (once per process).
void installIconToolBarAccessibility();

} // namespace purgo
