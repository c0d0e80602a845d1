#pragma once

#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/FormLength.h"

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/WindowController.h"

#include "foundation/base/SmallUtilities.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>
#include <optional>
#include <variant>

namespace purgo {

/// The picture of one of the About window's social-media buttons: one image for every state, or
/// one per state.
using TQAboutWCButtonImageContent = std::variant<QImage, HoverCustomButton::ImagesSet>;

/// The maker's logo button of the About window: a hover button with the pointing hand over its
/// whole bounds.
class AboutQuilloryBtn final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutQuilloryBtn)

public:
    explicit AboutQuilloryBtn(QWidget *parent = nullptr);
};

/// The suite's About window (form "TQAboutWC"): on a background the application supplies, the
/// header "About <name>", the name, the version line, the copyright line, three informative
/// buttons (the maker's products, credits, contact), three text links (terms, privacy policy, how
/// to uninstall), the maker's logo and three social-media icons. A click on the version line
/// copies the build information to the general pasteboard. The application decides the looks and
/// which elements show through the configurator; every assignment applies it at once. GUI thread.
///
///     auto about = std::make_unique<TQAboutWC>();
///     about->setOnContactUs([] { showSupportDialog(); });
///     about->setConfigurator(makeAboutConfigurator());
///     about->showWindow(nullptr);
class TQAboutWC : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQAboutWC)

public:
    struct Configurator
    {
        double cornerRadius = 0.0;
        QString getAppReleaseVersionWithBuildNumber;
        AttributedStringGeneratorPtr aboutLogoLabelTitle;
        AttributedStringGeneratorPtr aboutVersionLabel;
        AttributedStringGeneratorPtr aboutCopyrightLabel;
        AttributedStringGeneratorPtr dialogHeaderTitle;
        HoverCustomButton::ImagesSet buttonsImagesSet;
        CustomButtonStyleModifierPtr button1Style;
        CustomButtonStyleModifierPtr button2Style;
        /// Owned by the window once applied.
        QPointer<QWidget> backgroundView;
        std::optional<DynamicColor> separatorsColor;
        QImage companyIcon;
        std::optional<HoverCustomButton::ImagesSet> companyIconSet;
        TQAboutWCButtonImageContent faceBookIcon;
        TQAboutWCButtonImageContent youtubeIcon;
        TQAboutWCButtonImageContent twitterIcon;
        double controlsLeading = 0.0;
        double controlsTop = 0.0;
        std::optional<QUrl> howUninstallURL;
        double bottomButtonsStackRightWidth = 0.0;
        TQCustomDrawView::DrawBody separatorDrawBody;
        double titleTopDistance = 0.0;
        bool haveContactUsWindow = false;
        bool showOnlyTermsAndConditions = false;
        /// Empty: the main bundle's name.
        std::optional<QString> defaultAppName;
        bool isHidenHowToUninstallLink = false;
        bool shouldHideCreditsLink = false;
        double buttonsStackViewTopDistance = 0.0;
        double buttonsStackViewBottomDistance = 0.0;
        double buttonsStackViewLeftDistance = 0.0;
        double buttonsStackViewRightDistance = 0.0;
        double informativeButtonsSpacing = 0.0;
        double linksButtonsSpacing = 0.0;
    };

    static inline const QString formName = QStringLiteral("TQAboutWC");

    /// Loads the form "TQAboutWC" with the controller as its owner (no configurator yet).
    TQAboutWC();
    ~TQAboutWC() override;
    /// Registers the form's builder (once; the constructor registers it too).
    static void registerForm();

    [[nodiscard]] virtual const std::optional<Configurator> &configurator() const { return m_configurator; }
    /// Stores the configurator and applies it.
    virtual void setConfigurator(std::optional<Configurator> configurator);
    [[nodiscard]] virtual const std::function<void()> &onContactUs() const { return m_onContactUs; }
    virtual void setOnContactUs(std::function<void()> action) { m_onContactUs = std::move(action); }

    // Outlets (filled by the form).
    QPointer<TQTextField> titleNameLabel, logoLabel, copyrightLabel;
    platform::WatchedPointer<TQTextField> versionLabel;  // the filter compares it with `watched`
    QPointer<HoverCustomButton> aboutQuilloryProductsButton, aboutCreditsButton, aboutContactUsButton;
    QPointer<StackView> bottomStackView;
    QPointer<CustomButton> termsConditionsButton, privacyPolicyButton, howUninstallButton;
    QPointer<TQCustomDrawView> delimiterColoredView, delimiterColoredViewDown;
    QPointer<QWidget> backgroundContainerView, headerView;
    QPointer<AboutQuilloryBtn> quilloryIcon;
    QPointer<HoverCustomButton> faceBookIcon, youtubeIcon, twitterIcon;
    FormLength bottomButtonsStackRightWidthConstraint{28.0}, titleTopConstraint{15.0}, stackViewCenteringConstraint{0.0};
    QPointer<StackView> informativeButtonsStackView;
    FormLength buttonsStackViewTopConstraint{24.0}, buttonsStackViewBottomConstraint{22.0},
        buttonsStackViewLeftConstraint{24.0}, buttonsStackViewRightConstraint{24.0};

    [[nodiscard]] const QString &appReleaseVersionWithBuildNumber() const { return m_appReleaseVersionWithBuildNumber; }
    /// Stores the text and renders the version line again.
    void setAppReleaseVersionWithBuildNumber(const QString &version);
    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }
    /// Moves a new view into the background container (the old one leaves).
    void setBackgroundView(QWidget *view);

    /// The name shown: `defaultAppName`, else the main bundle's name, else "App Name".
    [[nodiscard]] QString appName() const;
    /// The table's copyright text with its year replaced by the year of the main bundle's
    /// "NSHumanReadableCopyright" when that is a text naming another year.
    [[nodiscard]] static QString copyrightText(const QString &text, const QVariant &infoNotice);
    /// The first year (1900–2199, a word of its own) in `text`; none without one.
    [[nodiscard]] static std::optional<int> yearIn(const QString &text);
    /// The five build lines of `info`, a missing or non-text value shown as "—".
    [[nodiscard]] static QString buildInformation(const QVariantMap &info);

    void applyConfigurator();
    void awakeFromNib();
    /// Places the outlets by the lengths (the form's layout).
    void relayout();

    // Actions.
    void aboutQuilloryProductsButtonPressed();
    void aboutCreditsButtonPressed();
    void aboutContactUsButtonPressed();
    void quilloryLinkButtonPressed();
    void facebookButtonPressed();
    void youtubeButtonPressed();
    void twitterButtonPressed();
    void termsConditionsButtonPressed();
    void privacyPolicyButtonPressed();
    void howUninstallButtonPressed();
    void enEscButtonPressed();
    /// Puts the build information of the main bundle on the general pasteboard.
    void versionLabelClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderVersionLine();

    std::optional<Configurator> m_configurator;
    std::function<void()> m_onContactUs;
    QString m_appReleaseVersionWithBuildNumber;
    QPointer<QWidget> m_backgroundView;
};

} // namespace purgo
