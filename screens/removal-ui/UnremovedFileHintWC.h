#pragma once

#include "screens/permissions/UnremovedFileHintViews.h"

#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/views/PresetColorViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"

#include "foundation/base/SmallUtilities.h"
#include "platform/Error.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPropertyAnimation;

namespace purgo {

/// What the unremoved-file hint shows for one item that stayed after a removal: a title (may
/// carry markup tags), a styled subtitle, an optional suggestion with links, and up to two
/// actions. Producers build it for a path and the error of its failed removal.
class OperationErrorInfo
{
public:
    using SuggestionClick = std::function<bool(const QUrl &url)>;
    using Action = std::function<void()>;

    virtual ~OperationErrorInfo() = default;

    [[nodiscard]] virtual QString title() const = 0;
    [[nodiscard]] virtual AttributedString attributedSubtitle() const = 0;
    [[nodiscard]] virtual std::optional<AttributedString> suggestionAttibutedString() const = 0;
    [[nodiscard]] virtual std::optional<QVariantMap> linkAttributes() const = 0;
    [[nodiscard]] virtual SuggestionClick suggestionClick() const = 0;
    virtual void setSuggestionClick(SuggestionClick click) = 0;
    /// Width of the window's text area; 0 or less keeps the window's own.
    [[nodiscard]] virtual double hintWindowWidth() const = 0;
    [[nodiscard]] virtual QString rightActionTitle() const = 0;
    [[nodiscard]] virtual Action rightAction() const = 0;
    /// Sets the button's title to `leftActionTitle` and applies the left button's style.
    virtual void leftActionApplyStyle(CustomButton *button) = 0;
    [[nodiscard]] virtual QString leftActionTitle() const = 0;
    [[nodiscard]] virtual Action leftAction() const = 0;
    /// Sets the button's title to `rightActionTitle` and applies the right button's style.
    virtual void rightButtonApplyStyle(CustomButton *button) = 0;
    [[nodiscard]] virtual QString path() const = 0;
    [[nodiscard]] virtual std::optional<platform::Error> error() const = 0;
};
using OperationErrorInfoPtr = std::shared_ptr<OperationErrorInfo>;

/// The hint's window: frameless and translucent, it can become key and main and closes itself at
/// once (without the fade) when it stops being active.
class UnremovedFileHintWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFileHintWindow)

public:
    explicit UnremovedFileHintWindow(QWidget *parent = nullptr);
    [[nodiscard]] static bool canBecomeKeyWindow() { return true; }
    [[nodiscard]] static bool canBecomeMainWindow() { return true; }

protected:
    void changeEvent(QEvent *event) override;
};

/// The popup next to a failed row's status button: shows an `OperationErrorInfo` and runs its
/// actions. The review panel makes one per click and closes the earlier one first.
///
///     auto hint = new UnremovedFileHintWC(panel);
///     hint->showControllerFromView(statusButton, PrefferedHintDirectionAbove, info);
class UnremovedFileHintWC final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnremovedFileHintWC)

public:
    static constexpr double aboveGap = 25.0;
    static constexpr double belowGap = 10.0;
    static constexpr double screenEdgeMargin = 5.0;
    static constexpr int settleMs = 100;
    static constexpr int fadeInMs = 300;
    static constexpr int fadeOutMs = 200;

    explicit UnremovedFileHintWC(QObject *parent = nullptr);
    ~UnremovedFileHintWC() override;

    /// The only entry: the anchor (the status button), the preferred side and what to show.
    void showControllerFromView(QWidget *anchor, quint32 prefferedDirection, const OperationErrorInfoPtr &info);
    /// Fades out and closes; ignored while already closing (its completion is then not called).
    void hideWithCompletion(std::function<void()> completion);
    void hideItself() { hideWithCompletion({}); }

    /// The side chosen for an anchor point (global, y down) and a window of height `height` on a
    /// screen whose available area is `screen`.
    [[nodiscard]] static quint32 checkPrefferedDirection(quint32 preffered, const QPointF &position, double height,
                                                         const QRect &screen);
    /// How far the window moves left (≤ 0) to stay `screenEdgeMargin` inside the screen's right edge.
    [[nodiscard]] static double horizontalShift(double anchorX, double contentWidth, const QRect &screen);

    [[nodiscard]] UnremovedFileHintWindow *window() const { return m_window; }
    [[nodiscard]] quint32 direction() const { return m_direction; }
    [[nodiscard]] bool isClosing() const { return m_isClosing; }
    [[nodiscard]] const OperationErrorInfoPtr &info() const { return m_info; }
    [[nodiscard]] UnremovedFileHintWCBackgroundView *backgroundView() const { return m_backgroundView; }
    [[nodiscard]] UnremovedFileHintTriangle *triangle() const { return m_triangle; }
    [[nodiscard]] TQTextField *titleField() const { return m_title; }
    [[nodiscard]] TQTextField *subtitleField() const { return m_subtitle; }
    [[nodiscard]] CustomButton *howToButton() const { return m_howToButton; }
    [[nodiscard]] CustomButton *showInFinderButton() const { return m_showInFinderButton; }
    [[nodiscard]] ButtonWithTrackingArea *closeButton() const { return m_closeBtn; }
    [[nodiscard]] ColoredView *footerView() const { return m_footerView; }
    [[nodiscard]] ColoredView *separator() const { return m_separator; }
    [[nodiscard]] TQTextViewContainer *suggestionTextViewContainer() const { return m_suggestionTextViewContainer; }
    [[nodiscard]] double descriptionBottomConstraint() const { return m_descriptionBottom; }
    [[nodiscard]] double subtitleHeightConstraint() const { return m_subtitleHeight.value_or(-1); }
    [[nodiscard]] bool subtitleCollapsed() const { return m_subtitleHeight.has_value(); }
    [[nodiscard]] double subTitleBottomConstraint() const { return m_subTitleBottom; }
    [[nodiscard]] double descriptionWidth() const { return m_descriptionWidth; }

    // Button actions.
    void showHelpVideoPressed();
    void showInFindrPressed();
    void closeButtonPressed();
    /// A link of the suggestion was clicked: true when the info's callback handled it.
    bool onTQTextViewContainerClickedOnLink(const QVariant &link);

private:
    void buildWindow();
    void showControllerAtPosition(const QPointF &position, const OperationErrorInfoPtr &info);
    void showControllerAtPosition();
    void appearAtPosition(const QPointF &position);
    void relayout();

    QPointer<UnremovedFileHintWindow> m_window;
    QPointer<UnremovedFileHintWCContentView> m_contentView;
    QPointer<UnremovedFileHintWCBackgroundView> m_backgroundView;
    QPointer<WhiteView> m_visibleView;
    QPointer<TQTextField> m_title;
    QPointer<TQTextField> m_subtitle;
    QPointer<CustomButton> m_howToButton;
    QPointer<CustomButton> m_showInFinderButton;
    QPointer<ButtonWithTrackingArea> m_closeBtn;
    QPointer<ColoredView> m_footerView;
    QPointer<ColoredView> m_separator;
    QPointer<TQTextViewContainer> m_suggestionTextViewContainer;
    QPointer<UnremovedFileHintTriangle> m_triangle;
    std::shared_ptr<class HintSuggestionDelegate> m_suggestionDelegate;
    QPointer<QWidget> m_anchor;
    OperationErrorInfoPtr m_info;
    quint32 m_direction = PrefferedHintDirectionAbove;
    bool m_isClosing = false;
    double m_descriptionWidth = 300;
    double m_descriptionBottom = 30;
    std::optional<double> m_subtitleHeight;
    double m_subTitleBottom = 8;
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace purgo
