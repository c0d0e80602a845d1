/*
 * Declares a message-style front for the custom alert window and the older alert window with its
 * configuration types. AlertWindowCore shares ownership of its window and remembers the values its
 * getters return. The older window is described by an AlertWindowConfig and driven through the
 * TQAlertWindow interface, and it reports back through a delegate it holds weakly.
 * AlertWindowFactory makes both kinds already configured.
 */
#pragma once

#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/alert/Alert.h"
#include "toolkit/common-controls/alert/CustomAlertWindow.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// A message-style front for the custom alert window: the whole content in one call with plain
/// string buttons, the answer through one completion block (1000 + index, 0 without a window).
/// It neither presents nor closes the window: its caller does.
class AlertWindowCore final
{
public:
    /// Makes the window, styled with the installed style when there is one. `window` (tests)
    /// replaces the new custom window.
    explicit AlertWindowCore(std::shared_ptr<TQCustomAlertWindowImpl> window = nullptr);

    // The reference stays valid as long as this object or another owner of the shared window
    // lives.
    [[nodiscard]] TQCustomAlertWindowImpl &customAlertWindow() const { return *m_customAlertWindow; }
    [[nodiscard]] QWidget *window() const { return m_customAlertWindow->window(); }
    void setWidth(double width) { m_customAlertWindow->setWidth(width); }

    void userDidCompleteActionWithCompletionHandler(TQAlertCompletionHandler handler);

    // Returns what was last set through this object. A title set directly on the custom window
    // does not show up here.
    [[nodiscard]] const std::optional<QString> &linkButtonTitle() const { return m_linkButtonTitle; }
    void setLinkButtonTitle(const std::optional<QString> &title);
    [[nodiscard]] const std::function<void()> &linkButtonAction() const { return m_linkButtonAction; }
    void setLinkButtonAction(std::function<void()> action);
    [[nodiscard]] bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows);
    // Null when the window was made without its form.
    [[nodiscard]] TQCustomAlertSuppressionButton *m_checkboxButton() const
    {
        return m_customAlertWindow->suppressionButton();
    }
    /// Handed to the window by the next content call.
    [[nodiscard]] const std::function<void()> &customEscButtonActionBlock() const { return m_customEscButtonActionBlock; }
    void setCustomEscButtonActionBlock(std::function<void()> block) { m_customEscButtonActionBlock = std::move(block); }

    // The layout is a raw value: 1 groups the buttons, and other values give the layout with
    // additional space. Only the first three titles get a button on screen.
    void applyContent(const QString &messageText, const QString &informativeText,
                      const std::optional<AttributedString> &informativeTextWithAttr, const QStringList &buttons,
                      std::shared_ptr<TQCustomAlertIconLayoutConfig> iconConfig, int layout,
                      const std::optional<QString> &suppressionButtonTitle);

private:
    // Set once by the constructor and not null, so the methods use it without a check.
    const std::shared_ptr<TQCustomAlertWindowImpl> m_customAlertWindow;
    std::optional<QString> m_linkButtonTitle;
    std::function<void()> m_linkButtonAction;
    bool m_showsSuppressionButton = false;
    std::function<void()> m_customEscButtonActionBlock;
};

/// The controls of the older alert window.
enum class AlertWindowButtonType { m_okButton, m_cancelButton, thirdButton, m_checkboxButton, readMoreButton };
// Lets the scoped enum be a QHash key. The global qualifier is needed because this overload hides
// Qt's own overloads inside the namespace.
[[nodiscard]] inline size_t qHash(AlertWindowButtonType type, size_t seed = 0)
{
    return ::qHash(int(type), seed);
}

// Describes one control. Its presence in the hash is what shows a response button, even with all
// three fields empty.
struct AlertWindowButtonConfig
{
    std::optional<QString> title;
    CustomButtonStyleModifierPtr style;
    std::optional<HoverCustomButton::ImagesSet> imagesSet;
};

// Takes effect only when both images are set.
struct AlertWindowCheckboxConfig
{
    AttributedString titleWithAttr;
    QImage image;
    QImage alternateImage;
};

struct AlertWindowStyleConfig
{
    // Called each time a configuration is applied. The window puts the view in its background
    // container and deletes it once another replaces it.
    std::function<QWidget *()> backgroundView;
    // Runs before the background view is made, on each configuration pass.
    std::function<void(QWidget *window)> backgroundConfigBlock;
    QHash<AlertWindowButtonType, AlertWindowButtonConfig> buttonsConfig;
    std::optional<AlertWindowCheckboxConfig> checkboxConfig;
};

struct AlertWindowConfig
{
    // A null image selects the application's icon.
    QImage icon;
    AttributedString title;
    AttributedString text;
    AlertWindowStyleConfig styleConfig;
};

enum class AlertWindowLayoutSize { standard, withOneActionButton, withCheckbox, withReadMoreLink };

class TQAlertWindow;

/// Told when the older window's OK, Cancel, third or Esc button was used.
class TQAlertsControllerDelegate
{
public:
    virtual ~TQAlertsControllerDelegate() = default;
    // Called after the checkbox decision and before the button's own closure; the read-more link
    // does not call it.
    virtual void alertWindowDidFinish(TQAlertWindow &window) = 0;
};

// The face of the window that the delegate and callers see. The third button's closure and the
// checkbox setter exist only on the implementation.
class TQAlertWindow
{
public:
    virtual ~TQAlertWindow() = default;
    [[nodiscard]] virtual QWidget *alertWindow() const = 0;
    std::function<void()> firstButtonAction;
    std::function<void()> secondButtonAction;
    std::function<void()> escAction;
    std::function<void(bool userDecision)> checkboxActionWithUserDesision;
    virtual void setReadMoreButton(const std::optional<QString> &title, std::function<void()> action) = 0;
};

/// The older alert window ("AlertWindowLayout2"): title and text, up to three buttons keyed by
/// `AlertWindowButtonType`, a checkbox, a read-more link, four fixed sizes, per-button closures.
class TQAlertWindowImpl final : public WindowController, public TQAlertWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQAlertWindowImpl)

public:
    TQAlertWindowImpl();

    // The views belong to the window's content, so these guarded pointers turn null when it is
    // destroyed; hence the checks before each use.
    QPointer<TQTextField> m_alertTitleField;
    QPointer<TQTextField> m_alertSubtitleField;
    QPointer<HoverCustomButton> firstButton;
    QPointer<HoverCustomButton> secondButton;
    QPointer<HoverCustomButton> thirdButton;
    QPointer<TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth> m_checkboxButton;
    QPointer<ImageView> alertIcon;
    QPointer<CustomButton> readMoreButton;
    QPointer<QWidget> backgroundContainerView;

    // Plain numbers, not live constraints: the layout pass writes them and then sets each view's
    // geometry from them.
    struct Constraints
    {
        double checkboxTop = 0, checkboxBottom = 0, iconLeft = 0, iconTop = 0, iconWidth = 0, iconHeight = 0,
               titleTop = 0, textTop = 0, textLeft = 0, mostRightButtonWidth = 0;
        bool checkboxEnabled = false;
    };
    [[nodiscard]] const Constraints &constraints() const { return m_constraints; }

    // Held weakly so that the window does not keep its controller alive; once the controller is
    // gone, the button closures still run.
    std::weak_ptr<TQAlertsControllerDelegate> controller;
    std::function<void()> thirdButtonAction;
    std::function<void()> infoButtonAction;

    [[nodiscard]] QWidget *alertWindow() const override { return window(); }
    [[nodiscard]] const AlertWindowConfig &config() const { return m_config; }
    void setConfig(const AlertWindowConfig &config);
    // Applies the current configuration again; the constructor calls it once the window is in
    // place.
    void windowDidLoad();
    void setReadMoreButton(const std::optional<QString> &title, std::function<void()> action) override;
    // Prefer this to assigning the inherited member, since it also updates the checkbox and the
    // window size.
    void setCheckboxActionWithUserDesision(std::function<void(bool)> action);
    [[nodiscard]] bool isReadMoreButtonPresent() const { return m_isReadMoreButtonPresent; }

    // Derived anew from the configuration, the link flag and the checkbox closure on each call.
    [[nodiscard]] AlertWindowLayoutSize layoutSize() const;
    /// The window size of a layout size.
    [[nodiscard]] static QSize windowSize(AlertWindowLayoutSize size);

    // The form's actions.
    void okButtonPressed();
    void cancelButtonPressed();
    void escPressed();
    void thirdButtonPressed();
    void readMoreButtonSelector();

private:
    void applyConfiguration();
    void configureButtons();
    void layout();
    void finish(bool consultCheckbox, bool checkboxValue, const std::function<void()> &action);

    Constraints m_constraints;
    bool m_isReadMoreButtonPresent = false;
    AlertWindowConfig m_config;
    // The view made by the last configuration pass, kept so that the next pass can tell a new one
    // from the same one.
    QPointer<QWidget> m_backgroundView;
};

class AlertWindowFactory final
{
public:
    AlertWindowFactory() = delete;
    [[nodiscard]] static std::unique_ptr<TQAlertWindowImpl>
    makeAlertWindow(const AlertWindowConfig &config, std::weak_ptr<TQAlertsControllerDelegate> controller);
    [[nodiscard]] static std::shared_ptr<TQCustomAlertWindowImpl> makeCustomAlertWindow(const TQCustomAlertWindowConfig &config);
};

} // namespace purgo
