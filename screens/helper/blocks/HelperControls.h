#pragma once

#include "screens/helper/blocks/HelperBlockListeners.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>

#include <functional>

class QGraphicsOpacityEffect;

namespace purgo::helper {

/// An image view that lets every mouse event through to the view behind it.
class TransparentImageView final : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransparentImageView)

public:
    explicit TransparentImageView(QWidget *parent = nullptr);
};

/// A label that lets every mouse event through to the view behind it.
class TransparentTextField final : public TQTextField
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransparentTextField)

public:
    explicit TransparentTextField(QWidget *parent = nullptr);
};

/// A new transparent label: not editable, borderless, not selectable.
[[nodiscard]] TransparentTextField *makeTransparentLabel(QWidget *parent = nullptr);

/// The small action button at the right end of a list row ("Uninstall", "Update"): only its
/// icon shows until the pointer is over it; then a rounded, outlined box with its title fades in
/// (0.2 s on the main queue's clock), and a press shows the pressed look and fires the action
/// 0.1 s later, on the next turn of the main queue after that. A disabled button neither hovers
/// nor acts.
///
/// A press while a firing is already on its way, or while the action is pending, fires nothing
/// more: a double click runs the action once.
///
///     button->setTitle(HelperLocalizable::removeButtonTitle());
///     button->setActionBlock([this] { uninstall(); });
///     button->updateAppearance();
class HelperActionButton final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperActionButton)

public:
    using ButtonState = HelperActionButtonDelegate::ButtonState;
    static constexpr qint64 fadeDurationMs = 200;
    static constexpr int fadeSteps = 5;
    static constexpr qint64 clickDelayMs = 100;

    explicit HelperActionButton(QWidget *parent = nullptr);
    ~HelperActionButton() override;

    /// Builds the box, the icon and the title (once).
    void awakeFromNib() override;

    [[nodiscard]] ColoredView *backgroundView() const { return m_backgroundView; }
    [[nodiscard]] TransparentTextField *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] TransparentImageView *imageView() const { return m_imageView; }

    /// The row; held weakly. It must implement `HelperActionButtonDelegate`.
    void setDelegate(QObject *delegate) { m_delegate = delegate; }
    [[nodiscard]] const std::function<void()> &actionBlock() const { return m_actionBlock; }
    void setActionBlock(std::function<void()> block) { m_actionBlock = std::move(block); }
    [[nodiscard]] const QString &title() const { return m_title; }
    /// Shown at the next `updateAppearance`.
    /// Its title is also its accessible name: a screen reader (or a test) names the button by
    /// it while only its icon shows.
    void setTitle(const QString &title)
    {
        m_title = title;
        setAccessibleName(title);
    }
    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool enabled);
    /// The width at `height` that shows the whole title (as `setTitle` set it) before the icon.
    [[nodiscard]] int fittingWidth(int height) const;

    [[nodiscard]] ButtonState currentState() const { return m_currentState; }
    [[nodiscard]] bool isHovered() const { return m_isHovered; }
    [[nodiscard]] bool isClicked() const { return m_isClicked; }
    [[nodiscard]] bool isPending() const { return m_isPending; }
    /// The opacity of the box and the title now (0 hidden, 1 shown).
    [[nodiscard]] double boxAlpha() const;

    /// The state from the flags, its look, the title; tells the delegate of a new state.
    void updateAppearance();
    /// Fires the action as a press would, at once.
    void performActionIfPossible();

    /// The pointer events (Qt's enter, leave, move and press land here).
    void mouseEntered();
    void mouseExited();
    void mouseMoved();
    void mouseDown();
    void viewDidMoveToWindow() override;
    void layoutView() override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void hoverTest();
    void setAlpha(double alpha);
    void fadeTo(double target);

    ColoredView *m_backgroundView;
    TransparentTextField *m_titleLabel;
    TransparentImageView *m_imageView;
    QGraphicsOpacityEffect *m_backgroundOpacity = nullptr;
    QGraphicsOpacityEffect *m_titleOpacity = nullptr;
    QPointer<QObject> m_delegate;
    std::function<void()> m_actionBlock;
    QString m_title;
    ButtonState m_currentState = ButtonState::none;
    bool m_isEnabled = true;
    bool m_isHovered = false;
    bool m_isClicked = false;
    bool m_isPending = false;
    bool m_fireScheduled = false;
    bool m_built = false;
    double m_alpha = 0.0;
    quint64 m_fadeGeneration = 0;
};

/// The helper window's button that opens the main application: the kit's hover button with the
/// "launch_btn" images and the helper's title look.
class LaunchMainAppButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaunchMainAppButton)

public:
    explicit LaunchMainAppButton(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The look of a block's section action button ("Update All"): the "helper_action_button"
/// images and a blue title.
class HelperSectionActionButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelperSectionActionButton)

public:
    explicit HelperSectionActionButton(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo::helper
