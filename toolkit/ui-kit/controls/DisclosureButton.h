#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/View.h"

#include "platform/animation/Animation.h"

#include <QtCore/QTimer>

#include <memory>

namespace purgo {

/// The image button inside a disclosure button: it draws its picture through its layer (so the
/// picture turns with the layer) and announces changes of its background style (a highlighted
/// row makes it emphasised).
class DisclosureInnerButton final : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisclosureInnerButton)

public:
    explicit DisclosureInnerButton(QWidget *parent = nullptr);

    [[nodiscard]] BackgroundStyle backgroundStyle() const { return cell()->backgroundStyle(); }
    /// Sets the cell's background style and announces it, also when unchanged.
    void setBackgroundStyle(BackgroundStyle style);
    /// Sets the image and the alternate image, and the layer's picture.
    void showPicture(const QImage &image);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

signals:
    void backgroundStyleChanged();
};

/// The disclosure triangle of expandable rows. A click (or an accessibility press) toggles
/// `isExpanded`, emits `action` and turns the old picture a quarter turn in 0.2 s (clockwise on
/// screen when expanding), after which the new picture stands upright; presses during the turn
/// are ignored and picture updates wait for its end. `setState` stores a control state and
/// expands exactly for on (1); toggles leave the stored state alone. On a highlighted row
/// (emphasised background style) the active pictures show. For accessibility it is a button with
/// expandable/expanded states and the label "Disclosure triangle".
class CustomDisclosureButton : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomDisclosureButton)

public:
    /// Made in code: set up at once.
    explicit CustomDisclosureButton(QWidget *parent = nullptr);
    /// Made by a form: set up in `awakeFromNib`.
    struct FromForm
    {
    };
    CustomDisclosureButton(FromForm, QWidget *parent = nullptr);
    ~CustomDisclosureButton() override;

    [[nodiscard]] DisclosureInnerButton *btn() const { return m_btn; }
    [[nodiscard]] bool isControlEnabled() const { return m_btn->isEnabled(); }
    void setControlEnabled(bool enabled) { m_btn->setEnabled(enabled); }
    [[nodiscard]] int state() const { return m_mState; }
    void setState(int state);
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    /// Stores the state; the picture changes at once unless a toggle is turning.
    void setIsExpanded(bool expanded);
    [[nodiscard]] bool isUserActionPerforming() const { return m_isUserActionPerforming; }
    void setImages(const QImage &collapsed, const QImage &activeCollapsed, const QImage &expanded,
                   const QImage &activeExpanded);
    /// The picture for a state: the active one on an emphasised row.
    [[nodiscard]] QImage currentImage(bool expanded) const;
    bool accessibilityPerformPress();
    [[nodiscard]] bool isAccessibilityExpanded() const { return m_isExpanded; }

    void onBtnPressed();
    void awakeFromNib() override;
    void viewDidMoveToWindow() override;
    /// Advances the turn to the media clock's time (the view does it about sixty times a second
    /// while turning).
    void advanceAnimation();

signals:
    /// The user toggled.
    void action();

private:
    class TurnDelegate;
    void setUpButton();
    void refreshImage();
    void toggleByUser();
    void animateTriangle(bool expanded, bool animated);
    void finishToggleAnimation();

    DisclosureInnerButton *m_btn;
    int m_mState = 0;
    QImage m_colapsedImg;
    QImage m_activeCollapsedImg;
    QImage m_expandedImge;
    QImage m_activeExpandedImg;
    bool m_isExpanded = false;
    bool m_isUserActionPerforming = false;
    bool m_setUp = false;
    QTimer m_frameTimer;
    std::shared_ptr<TurnDelegate> m_turnDelegate;
};

} // namespace purgo
