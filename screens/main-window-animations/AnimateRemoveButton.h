#pragma once

#include "toolkit/cocoa/ImageView.h"
#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "toolkit/cocoa/View.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <functional>
#include <optional>

namespace purgo {

class ImageView;
class RemoveAnimationViewBase;
class TQTextField;

/// The trash icon of the animated Remove button. Callers pass the raw value.
enum class TrashIconState : int {
    hidden = 0,    ///< title only, the icon slot collapsed
    shown = 1,     ///< still trash icon left of the title
    animating = 2, ///< trash icon with its running animation
};
/// The state of a raw value; none outside 0…2.
[[nodiscard]] std::optional<TrashIconState> trashIconStateFromRawValue(qint64 rawValue);
/// True for `shown` and `animating`.
[[nodiscard]] bool showsIcon(TrashIconState state);

/// The background look of the animated Remove button.
enum class BackgroundState : int { normal = 0, hover = 1, pressed = 2 };

/// The content of the animated Remove button: a title label with a 30 × 38 icon slot on its
/// left. Without the icon the slot slides 30 points out to the left, so the view is as wide as
/// 2 + the label (30 + 2 + the label with the icon). The icon view follows the setting
/// "remove files permanently" and is rebuilt when it changes.
class AnimationButtonTitleView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationButtonTitleView)

public:
    static constexpr double trashWidth = 30.0;
    static constexpr double trashHeight = 38.0;

    explicit AnimationButtonTitleView(QWidget *parent = nullptr);
    ~AnimationButtonTitleView() override;

    /// The label gets the text (styled by `titleAttributes` when set); the slot shows or collapses.
    void setTitle(const QString &title, bool showIcon);

    [[nodiscard]] bool isAnimating() const { return m_isAnimating; }
    /// Starts or stops the icon's animation when the value changes.
    void setIsAnimating(bool animating);
    [[nodiscard]] bool isTrashOpen() const { return m_isTrashOpen; }
    void setIsTrashOpen(bool open) { m_isTrashOpen = open; }
    [[nodiscard]] const std::optional<QVariantMap> &titleAttributes() const { return m_titleAttributes; }
    void setTitleAttributes(const std::optional<QVariantMap> &attributes) { m_titleAttributes = attributes; }

    /// Makes a new icon view by the setting (permanent removal: the still icon; else the trash
    /// can), closed and still, in place of the old one.
    void rebuildIcon();

    [[nodiscard]] TQTextField *titleLabel() const;
    [[nodiscard]] View *trashViewContainer() const;
    /// The current icon view (owned by the slot), or null.
    [[nodiscard]] RemoveAnimationViewBase *iconView() const;
    /// The slot's leading offset: 0 with the icon, −30 without it.
    [[nodiscard]] double iconLeadingConstant() const { return m_iconLeadingConstant; }
    /// The width the content needs.
    [[nodiscard]] double intrinsicWidth() const;

    void layoutView() override;

private:
    bool m_isTrashOpen = false;
    TQTextField *m_titleLabel;        // child
    View *m_trashViewContainer;       // child
    double m_iconLeadingConstant = 0; // slot leading to the view's leading
    QPointer<RemoveAnimationViewBase> m_tV;
    bool m_isAnimating = false;
    std::optional<QVariantMap> m_titleAttributes;
    platform::ObserverToken m_removalModeObserver;
};

/// The review panel's main action button: a rounded, layer-backed view (not a push button) with
/// a title and an optional trash icon. It tints on hover and press, dims when disabled, opens
/// the lid while hovered, pressed or animating, lets lines fall into the trash while a removal
/// runs, and cross-fades its content when the title or icon changes.
///
/// The action is sent on the release of a single click that lands on the button, while enabled.
///
///     button->setTitleAttributes(attributes);
///     button->setAction([this](AnimateRemoveButton &) { startRemoval(); });
///     button->setTitle(tr("Remove"), int(TrashIconState::shown), false);
class AnimateRemoveButton final : public NSViewWithTrackingArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimateRemoveButton)

public:
    using Action = std::function<void(AnimateRemoveButton &sender)>;

    static constexpr double cornerRadius = 14.0;
    /// How long an animated title change cross-fades, seconds.
    static constexpr double crossFadeDuration = 0.45;

    explicit AnimateRemoveButton(QWidget *parent = nullptr);
    ~AnimateRemoveButton() override;

    /// Sets the title and the icon state (a raw `TrashIconState` value), cross-faded when
    /// `animated`. A raw value outside 0…2 is a caller's mistake: logged, the call ignored.
    void setTitle(const QString &title, qint64 iconState, bool animated);
    void setTitle(const QString &title, TrashIconState iconState, bool animated)
    {
        setTitle(title, qint64(iconState), animated);
    }

    [[nodiscard]] const std::optional<QVariantMap> &titleAttributes() const { return m_titleAttributes; }
    /// Stores the attributes, hands them to the title view and shows the current text again.
    void setTitleAttributes(const std::optional<QVariantMap> &attributes);

    /// The object the action is for. Once set, the action is sent only while it lives.
    [[nodiscard]] QObject *target() const;
    void setTarget(QObject *target);
    [[nodiscard]] const Action &action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }

    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    /// Stores the value and updates background and title (also when unchanged).
    void setIsEnabled(bool enabled);

    [[nodiscard]] TrashIconState iconState() const { return m_iconState; }
    [[nodiscard]] BackgroundState backgroundState() const { return m_backgroundState; }
    /// The colour the background shows now (the state's colour, half transparent when disabled).
    [[nodiscard]] const QColor &layerBackgroundColor() const { return m_layerBackgroundColor; }
    /// The state colours: normal, hover and pressed from the palette.
    [[nodiscard]] const QHash<BackgroundState, QColor> &colors() const { return m_colors; }
    [[nodiscard]] AnimationButtonTitleView *titleView() const;
    /// The snapshot of the content before the last animated change, or null.
    [[nodiscard]] ImageView *captureImageView() const;

    [[nodiscard]] bool wantsUpdateLayer() const { return true; }
    void updateLayer() { updateBackground(); }

    /// The platform's press and release, with the click count of the event (2 for the second
    /// press of a double click).
    void mouseDown(int clickCount);
    /// `inside`: the pointer is over the button at the release.
    void mouseUp(int clickCount, bool inside);

    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void layoutView() override;

Q_SIGNALS:
    /// The title or its attributes changed (the title view's `intrinsicWidth` may differ).
    void titleChanged();

protected:
    void mouseOverStateDidChange() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateBackground();
    void updateTitleState();
    void setBackgroundState(BackgroundState state);

    QHash<BackgroundState, QColor> m_colors;
    AnimationButtonTitleView *m_titleView; // child
    std::optional<QVariantMap> m_titleAttributes;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    Action m_action;
    TrashIconState m_iconState = TrashIconState::shown;
    QPointer<ImageView> m_captureImageView;
    BackgroundState m_backgroundState = BackgroundState::normal;
    bool m_isEnabled = true;
    QColor m_layerBackgroundColor;
    int m_clickCount = 0;
};

} // namespace purgo
