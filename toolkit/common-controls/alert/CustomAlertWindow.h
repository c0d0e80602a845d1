#pragma once

#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/alert/AlertButtons.h"
#include "toolkit/common-controls/alert/AlertControls.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The modifier keys held now, as the platform's bits (`TQModifierFlag`). Tests replace the
/// source; none goes back to the keyboard.
[[nodiscard]] quint64 currentModifierFlags();
void setModifierFlagsSourceForTesting(std::function<quint64()> source);
/// Qt's keyboard modifiers as the platform's bits: Shift 17, Control 18, Option (Alt) 19,
/// Command (Meta) 20.
[[nodiscard]] quint64 macModifierFlags(Qt::KeyboardModifiers modifiers);

/// Style of a response button of the alert.
struct TQCustomAlertButtonConfig
{
    CustomButtonStyleModifierPtr style;
    HoverCustomButton::ImagesSet imagesSet;
};

struct AlertWindowSuppressionButtonConfig
{
    AttributedString titleWithAttr;
    QImage image;
    QImage alternateImage;
    /// Styles a title the caller sets.
    AttributedStringGeneratorPtr titleStyle;
};

struct AlertWindowLinkButtonConfig
{
    CustomButtonStyleModifierPtr style;
};

/// The look of the custom alert window, installed by the application at launch.
struct TQCustomAlertWindowConfig
{
    AttributedStringGeneratorPtr messageTextStyle;
    AttributedStringGeneratorPtr informativeTextStyle;
    TQCustomAlertButtonConfig mainButtonStyle;
    TQCustomAlertButtonConfig standartButtonStyle;
    std::function<QWidget *()> backgroundViewCreater;
    std::function<void(QWidget *window)> backgroundConfigBlock;
    std::optional<AlertWindowSuppressionButtonConfig> suppressionButtonConfig;
    std::optional<AlertWindowLinkButtonConfig> linkButtonConfig;

    /// What every window starts with: text styles that give empty texts, button styles that do
    /// nothing, no closures, no checkbox or link style.
    [[nodiscard]] static TQCustomAlertWindowConfig empty();
};

/// An `AttributedStringGenerator` that ignores its text and gives an empty one.
class MASGenerator final : public AttributedStringGenerator
{
public:
    [[nodiscard]] AttributedString attributedString(const QString &) const override { return {}; }
    [[nodiscard]] QString prepare(const QString &) const override { return QString(); }
};

/// A style modifier that changes nothing.
class CBStyleModifier final : public CustomButtonStyleModifier
{
public:
    void apply(CustomButtonStyle &) const override {}
};

/// Which icon the alert shows: a custom image (the application icon without one) or the
/// application icon.
struct TQCustomAlertIconTypeLayoutConfig
{
    enum class Kind { custom, appIcon };
    Kind kind = Kind::appIcon;
    QImage image;
};

/// The icon's place and size; one per window.
class TQCustomAlertIconLayoutConfig final
{
public:
    TQCustomAlertIconLayoutConfig(TQCustomAlertIconTypeLayoutConfig iconImageType, double left, double top,
                                  double right, double width, double height)
        : iconImageType(std::move(iconImageType)), iconLeftConstraintConstant(left), iconTopConstraintConstant(top),
          iconRightConstraintConstant(right), iconWidthConstraintConstant(width), iconHeightConstraintConstant(height)
    {
    }
    /// The defaults every window starts with: the application icon, 14, 14, 8, 108 × 108.
    [[nodiscard]] static std::shared_ptr<TQCustomAlertIconLayoutConfig> defaults();

    TQCustomAlertIconTypeLayoutConfig iconImageType;
    double iconLeftConstraintConstant;
    double iconTopConstraintConstant;
    double iconRightConstraintConstant;
    double iconWidthConstraintConstant;
    double iconHeightConstraintConstant;
};

/// How the response buttons sit: side by side at the right, or the third pinned at the left.
enum class TQCustomAlertWindowLayoutType : int { buttonsGrouped = 1, additionalSpace = 2 };
[[nodiscard]] std::optional<TQCustomAlertWindowLayoutType> layoutTypeFromRawValue(int rawValue);

/// A constraint of the alert's form: its constant and whether it takes part in the layout.
struct TQAlertConstraint
{
    double constant = 0.0;
    bool active = true;
};

/// The contract between an alert object and its window.
class TQCustomAlertWindow
{
public:
    using Completion = std::function<void(TQAlertButtonType::Response response, bool alternate)>;

    virtual ~TQCustomAlertWindow() = default;
    [[nodiscard]] virtual QWidget *window() const = 0;
    [[nodiscard]] virtual TQCustomAlertSuppressionButton *suppressionButton() const = 0;
    [[nodiscard]] virtual bool showsSuppressionButton() const = 0;
    virtual void setShowsSuppressionButton(bool shows) = 0;
    [[nodiscard]] virtual const std::optional<QString> &linkButtonTitle() const = 0;
    virtual void setLinkButtonTitle(const std::optional<QString> &title) = 0;
    [[nodiscard]] virtual const std::function<void()> &linkButtonAction() const = 0;
    virtual void setLinkButtonAction(std::function<void()> action) = 0;
    virtual void applyConfig(const TQCustomAlertWindowConfig &config) = 0;
    virtual void setContent(const QString &message, const QString &informative, const QList<TQAlertButton> &buttons,
                            TQAlertButtonType::Response mainButton) = 0;
    virtual void setContentWithAttributedInformativeText(const QString &message, const AttributedString &informative,
                                                         const QList<TQAlertButton> &buttons,
                                                         TQAlertButtonType::Response mainButton) = 0;
    [[nodiscard]] virtual const Completion &completion() const = 0;
    virtual void setCompletion(Completion completion) = 0;
    virtual void setWidth(double width) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isResponseAlternated(ModalResponse response) const = 0;
};

/// A Touch Bar button: remembers the identifier of the item that holds it.
class TouchBarButton final : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TouchBarButton)

public:
    explicit TouchBarButton(QWidget *parent = nullptr) : Button(parent) {}
    std::optional<QString> tbItemIdentifier;
    /// The system blue for the main item; none otherwise.
    std::optional<QColor> bezelColor;
};

/// The Touch Bar as a model (no hardware draws it): the default identifiers and the items made
/// for them.
struct TQTouchBarModel
{
    /// Spacer identifiers as the platform names them.
    static inline const QString flexibleSpace = QStringLiteral("NSTouchBarItemIdentifierFlexibleSpace");
    static inline const QString fixedSpaceLarge = QStringLiteral("NSTouchBarItemIdentifierFixedSpaceLarge");
    QStringList defaultItemIdentifiers;
};

/// The window controller that draws every alert: icon, message, informative text, up to three
/// response buttons, a link button, a do-not-show-again checkbox and invisible Esc and Return
/// buttons; alternate titles while modifier keys are held; answers through `completion`.
///
/// The form ("TQCustomAlertWindowLayout") is built in code; its constraints are records whose
/// constants the window retunes for each combination of checkbox, link and button count, and
/// the form's layout places its views from them. The window is `width` wide and at least 182
/// points high; it grows when the texts need more, so a text is never cut off.
class TQCustomAlertWindowImpl : public WindowController, public TQCustomAlertWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQCustomAlertWindowImpl)

public:
    /// Builds the form. `loadForm` false leaves the window and outlets missing (tests of the
    /// missing-window paths).
    explicit TQCustomAlertWindowImpl(bool loadForm = true);
    ~TQCustomAlertWindowImpl() override;

    /// The least height of the window.
    static constexpr double minimumHeight = 182.0;

    // Outlets (null when the form lacks them).
    QPointer<TQTextField> messageTextLabel;
    QPointer<TQTextField> informativeTextLabel;
    QPointer<HoverCustomButton> firstButton;
    QPointer<HoverCustomButton> secondButton;
    QPointer<HoverCustomButton> thirdButton;
    QPointer<CustomButton> fourthButton;
    QPointer<CustomButton> fivethButton;
    QPointer<TQCustomAlertSuppressionButton> suppressionButtonOutlet;
    QPointer<Button> escButton;
    QPointer<Button> returnButton;
    QPointer<ImageView> iconImageView;
    QPointer<QWidget> backgroundContainerView;

    /// The form's constraints.
    struct Constraints
    {
        TQAlertConstraint informativeTextLabelGreaterOfEqualHeight;
        TQAlertConstraint checkboxTopConstraint;
        TQAlertConstraint checkboxBottomConstraint;
        TQAlertConstraint firstBtnRightConstraint;
        TQAlertConstraint secondBtnRightConstraint;
        TQAlertConstraint thirdBtnRightGreaterOrEqualConstraint;
        TQAlertConstraint thirdBtnRightConstraint;
        TQAlertConstraint thirdBtnLeftConstraint;
        TQAlertConstraint thirdBtnLeftGreaterOrEqualConstraint;
        TQAlertConstraint fourthBtnLeftConstraint;
        TQAlertConstraint fiveBtnTopConstraint;
        TQAlertConstraint bottomConstraint;
        TQAlertConstraint iconLeftConstraint;
        TQAlertConstraint iconTopConstraint;
        TQAlertConstraint iconWidthConstraint;
        TQAlertConstraint iconHeightConstraint;
        TQAlertConstraint titleTopConstraint;
        TQAlertConstraint textTopConstraint;
        TQAlertConstraint textLeftConstraint;
        TQAlertConstraint firstButtonWidthLayoutConstraint;
        TQAlertConstraint secondButtonWidthLayoutConstraint;
        TQAlertConstraint thirdButtonWidthLayoutConstraint;
    };
    [[nodiscard]] const Constraints &constraints() const { return m_constraints; }

    /// The variable constants of the relayout, by checkbox, link title and exactly three buttons.
    struct VariableConstants
    {
        double fiveBtnTop;
        double checkboxTop;
        double checkboxBottom;
        double fourthBtnLeft;
        double informativeMinHeight;
        friend bool operator==(const VariableConstants &, const VariableConstants &) = default;
    };
    [[nodiscard]] static VariableConstants variableConstants(bool checkbox, bool linkTitle, bool threeButtons);

    // TQCustomAlertWindow
    [[nodiscard]] QWidget *window() const override { return WindowController::window(); }
    [[nodiscard]] TQCustomAlertSuppressionButton *suppressionButton() const override { return suppressionButtonOutlet; }
    [[nodiscard]] bool showsSuppressionButton() const override { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) override;
    [[nodiscard]] const std::optional<QString> &linkButtonTitle() const override { return m_linkButtonTitle; }
    void setLinkButtonTitle(const std::optional<QString> &title) override;
    [[nodiscard]] const std::function<void()> &linkButtonAction() const override { return m_linkButtonAction; }
    void setLinkButtonAction(std::function<void()> action) override { m_linkButtonAction = std::move(action); }
    void applyConfig(const TQCustomAlertWindowConfig &config) override;
    void setContent(const QString &message, const QString &informative, const QList<TQAlertButton> &buttons,
                    TQAlertButtonType::Response mainButton) override;
    void setContentWithAttributedInformativeText(const QString &message, const AttributedString &informative,
                                                 const QList<TQAlertButton> &buttons,
                                                 TQAlertButtonType::Response mainButton) override;
    [[nodiscard]] const Completion &completion() const override { return m_completion; }
    void setCompletion(Completion completion) override { m_completion = std::move(completion); }
    void setWidth(double width) override;
    void close() override;
    [[nodiscard]] bool isResponseAlternated(ModalResponse response) const override;

    [[nodiscard]] const TQCustomAlertWindowConfig &config() const { return m_config; }
    [[nodiscard]] const QList<TQAlertButton> &buttons() const { return m_buttons; }
    [[nodiscard]] TQAlertButtonType::Response mainButtonTypeIndex() const { return m_mainButtonTypeIndex; }
    [[nodiscard]] const std::optional<QString> &suppressionButtonTitle() const { return m_suppressionButtonTitle; }
    /// Stores the checkbox title and updates the checkbox when it changed.
    void setSuppressionButtonTitle(const std::optional<QString> &title);
    [[nodiscard]] const std::shared_ptr<TQCustomAlertIconLayoutConfig> &iconLayoutConfig() const
    {
        return m_iconLayoutConfig;
    }
    /// Stores the icon layout and updates the icon and its constraints.
    void setIconLayoutConfig(std::shared_ptr<TQCustomAlertIconLayoutConfig> config);
    [[nodiscard]] const std::optional<TQCustomAlertWindowLayoutType> &currentLayout() const { return m_currentLayout; }
    /// Chooses the layout type; only the first call counts.
    void setLayoutType(int rawValue);
    [[nodiscard]] double width() const { return m_width; }
    [[nodiscard]] const std::function<void()> &customEscButtonActionBlock() const { return m_customEscButtonActionBlock; }
    void setCustomEscButtonActionBlock(std::function<void()> block) { m_customEscButtonActionBlock = std::move(block); }
    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }
    /// The control whose place the link button takes now.
    [[nodiscard]] CustomButton *linkButton() const;

    /// The control of a type, or null.
    [[nodiscard]] QWidget *controlForType(const TQAlertButtonType &type) const;
    /// The type of a control; none for the checkbox and for anything else.
    [[nodiscard]] std::optional<TQAlertButtonType> typeForControl(const QObject *control) const;
    /// What a click, a key or a Touch Bar button of `type` does.
    void dispatch(const TQAlertButtonType &type);
    /// The nib actions: all find the sender's type and dispatch it; unknown senders are ignored.
    void buttonAction(QObject *sender);
    /// A modifier key went down or up: the response titles follow.
    void flagsChanged();

    // Touch Bar
    [[nodiscard]] const std::optional<TQTouchBarModel> &touchBar() const { return m_touchBar; }
    [[nodiscard]] TQTouchBarModel makeTouchBar();
    /// The item's button for `identifier`, or null (unknown identifier, missing control).
    [[nodiscard]] std::unique_ptr<TouchBarButton> makeItemForIdentifier(const QString &identifier);
    void touchBarButtonAction(TouchBarButton &sender);

    /// The height the window takes at its width: at least `minimumHeight`.
    [[nodiscard]] double requiredHeight() const;
    /// The form's layout pass (also run by every relayout).
    void layoutForm();

private:
    void buildForm();
    void resetControls();
    void relayout();
    void configureResponseButtons();
    void updateResponseTitles();
    void updateLinkButton();
    void updateCheckbox();
    void updateIcon();
    void applyContentLabels(const QString &message);
    [[nodiscard]] QString titleFor(const TQAlertButton &button) const;
    [[nodiscard]] bool isAlternateHeld(qsizetype index) const;
    void respond(TQAlertButtonType::Response response);
    [[nodiscard]] HoverCustomButton *responseOutlet(int index) const;

    Constraints m_constraints;
    Completion m_completion;
    TQCustomAlertWindowConfig m_config;
    QList<TQAlertButton> m_buttons;
    TQAlertButtonType::Response m_mainButtonTypeIndex = TQAlertButtonType::Response::first;
    bool m_showsSuppressionButton = false;
    std::optional<QString> m_suppressionButtonTitle;
    std::optional<QString> m_linkButtonTitle;
    std::function<void()> m_linkButtonAction;
    QPointer<QWidget> m_backgroundView;
    std::shared_ptr<TQCustomAlertIconLayoutConfig> m_iconLayoutConfig;
    std::optional<TQCustomAlertWindowLayoutType> m_currentLayout;
    double m_width = 591.0;
    std::function<void()> m_customEscButtonActionBlock;
    std::optional<TQTouchBarModel> m_touchBar;
};

} // namespace purgo
