#pragma once

#include "toolkit/common-controls/diskaccess/DiskAccessActions.h"
#include "toolkit/common-controls/diskaccess/DiskAccessTimer.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/WindowController.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Receives the actions of the alert's window controller (its presenter).
class TQDiskAccessAlertWCDelegate
{
public:
    virtual ~TQDiskAccessAlertWCDelegate() = default;
    virtual void onAlertWCAction(const TQDiskAccessAlertAction &action) = 0;
};

/// The "Full Disk Access not provided" alert: an image, the title, the application's message
/// (with a link to further reading), the open-settings button, the "Proceed with notifications"
/// text button and a round close button. While it is shown its disk-access timer watches for the
/// grant and closes it.
///
/// Made by `create()`, which builds the form "TQDiskAccessAlertWC" of the package; the outlets
/// are null when the form lacks them. GUI thread.
class TQDiskAccessAlertWC final : public WindowController,
                                  public TQDiskAccessTimerDelegate,
                                  public TQTextViewContainerDelegate,
                                  public std::enable_shared_from_this<TQDiskAccessAlertWC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDiskAccessAlertWC)

public:
    struct Configurator
    {
        QString message;
        double windowCornerRadius = 0.0;
        CustomButtonStyleModifierPtr grantAccessButtonStyle;
        CustomButtonStyleModifierPtr normalShowNotificationsButtonStyle;
        CustomButtonStyleModifierPtr hoverShowNotificationsButtonStyle;
        AttributedStringGeneratorPtr titleLabelStyle;
        AttributedStringGeneratorPtr messageTextStyle;
        DynamicColor backgroundColor = QColor(Qt::white);
        std::optional<DynamicColor> mainBorderColor;
        double mainBorderWidth = 0.0;
        HoverCustomButton::ImagesSet grantAccessButtonImageSet;
        QVariantMap linkTextAttributes;
        QImage alertImage;
        std::function<void()> openDiskAccessAction;
    };

    /// The name of the alert's form.
    [[nodiscard]] static QString nibName() { return QStringLiteral("TQDiskAccessAlertWC"); }
    /// The width of the message, in points.
    static constexpr double messageWidth = 461.0;

    /// A controller with its window loaded from the package's form; no delegate, no configurator.
    [[nodiscard]] static std::shared_ptr<TQDiskAccessAlertWC> create(const TQDiskAccessGuidanceEnvironment &environment = {});
    /// A controller whose form is missing (the paths that must cope without a window).
    [[nodiscard]] static std::shared_ptr<TQDiskAccessAlertWC> createWithoutWindow(
        const TQDiskAccessGuidanceEnvironment &environment = {});
    /// Stops the timer.
    ~TQDiskAccessAlertWC() override;

    [[nodiscard]] std::shared_ptr<TQDiskAccessAlertWCDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TQDiskAccessAlertWCDelegate> delegate) { m_delegate = std::move(delegate); }
    [[nodiscard]] TQDiskAccessTimer &diskAccessTimer() const { return *m_diskAccessTimer; }

    // Outlets.
    QPointer<ColoredView> backgroundView;
    QPointer<ImageView> alertImageView;
    QPointer<TQTextField> alertTitle;
    QPointer<TQUnsmoothableTextViewContainer> messageTextView;
    QPointer<HoverCustomButton> grantAccessButton;
    QPointer<HoverCustomButton> showNotificationsButton;
    QPointer<HoverCustomButton> closeBtn;
    /// The message's width, a length of the form (the configurator makes it `messageWidth`).
    [[nodiscard]] double textContainerWidthConstraint() const { return m_textContainerWidth; }
    void setTextContainerWidthConstraint(double width);

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it at once.
    void setConfigurator(std::optional<Configurator> configurator);
    /// Applies the configurator to the loaded window; nothing without either.
    void applyConfigurator();

    // TQDiskAccessTimerDelegate
    void diskAccessGranted() override;
    // TQTextViewContainerDelegate: reports a link of the message and lets the text view open it.
    bool onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link) override;

    void onLinkClicked(TQTextViewContainer &container, const QVariant &link);
    /// The round close button and "Proceed with notifications".
    void onClose();
    /// The open-settings button.
    void onGrantAccess();

    /// Lays the form out after a change of its texts or lengths.
    void relayout();

private:
    explicit TQDiskAccessAlertWC(const TQDiskAccessGuidanceEnvironment &environment);
    void loadForm();
    void awakeFromNib();
    void report(const TQDiskAccessAlertAction &action);

    friend struct TQDiskAccessAlertForm;

    std::weak_ptr<TQDiskAccessAlertWCDelegate> m_delegate;
    std::unique_ptr<TQDiskAccessTimer> m_diskAccessTimer;
    TQDiskAccessGuidanceEnvironment m_environment;
    double m_textContainerWidth = 0.0;
    std::optional<Configurator> m_configurator;
};

/// How the start-up sequence shows the alert.
class TQDiskAccessAlertPresenter
{
public:
    virtual ~TQDiskAccessAlertPresenter() = default;
    /// Shows the alert as a sheet of `window`.
    virtual void show(QWidget *window) = 0;
    [[nodiscard]] virtual std::shared_ptr<TQDiskAccessAlertDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<TQDiskAccessAlertDelegate> delegate) = 0;
};

/// Shows the alert as a sheet, starts its timer, and passes its actions on. Closing acts once:
/// the first `openSettings` or `close` stops the timer, ends the sheet and is passed on; later
/// ones of a showing (a timer notice after a button, a button after a notice) are dropped.
class TQDiskAccessAlertPresenterImpl final : public TQDiskAccessAlertPresenter,
                                             public TQDiskAccessAlertWCDelegate,
                                             public std::enable_shared_from_this<TQDiskAccessAlertPresenterImpl>
{
public:
    [[nodiscard]] static std::shared_ptr<TQDiskAccessAlertPresenterImpl> create(
        const TQDiskAccessAlertWC::Configurator &configurator, const TQDiskAccessGuidanceEnvironment &environment = {});
    /// With a controller of the caller's (tests of the missing window).
    [[nodiscard]] static std::shared_ptr<TQDiskAccessAlertPresenterImpl> create(
        std::shared_ptr<TQDiskAccessAlertWC> alertWC, const TQDiskAccessAlertWC::Configurator &configurator);

    [[nodiscard]] const std::shared_ptr<TQDiskAccessAlertWC> &alertWC() const { return m_alertWC; }

    void show(QWidget *window) override;
    [[nodiscard]] std::shared_ptr<TQDiskAccessAlertDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TQDiskAccessAlertDelegate> delegate) override { m_delegate = std::move(delegate); }

    void onAlertWCAction(const TQDiskAccessAlertAction &action) override;

    TQDiskAccessAlertPresenterImpl() = default; // through create()

private:
    void passOn(const TQDiskAccessAlertAction &action);

    std::shared_ptr<TQDiskAccessAlertWC> m_alertWC;
    std::weak_ptr<TQDiskAccessAlertDelegate> m_delegate;
    bool m_closed = false; // the current showing has closed
};

} // namespace purgo
