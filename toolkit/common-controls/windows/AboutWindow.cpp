/*
 * Builds the About window in code, dresses it from a configurator and answers its clicks. The
 * constructor loads the form, whose builder creates the widgets, fills the controller's outlets,
 * connects the actions and then wakes the controller. Applying a configurator writes texts,
 * pictures and lengths into those outlets, and relayout turns the lengths into geometry, so a
 * changed length has no effect until relayout runs. Outlets are guarded pointers and are checked
 * before use, because some configurators delete buttons. Actions read the stored configurator at
 * click time to decide whether and what to open.
 */
#include "toolkit/common-controls/windows/AboutWindow.h"

#include "toolkit/common-controls/AboutLocalizable.h"
#include "toolkit/common-controls/PackageLinks.h"
#include "toolkit/common-controls/windows/PackageWindows.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include "foundation/base/BundleInfo.h"

#include "platform/Bundle.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>

#include <algorithm>

namespace purgo {

namespace {

// The form's frame; the application's background is pinned to the whole content.
constexpr int FormWidth = 660;
// With the default lengths the rows and the bottom icons fit this height: the link row ends at 305
// and the icons start at 390 - 24 - 28 = 338.
constexpr int FormHeight = 390;
// relayout measures the lines under the header from this value, so changing it shifts them
// together.
constexpr int HeaderHeight = 60;
constexpr int InformativeButtonHeight = 36;
constexpr int LinkRowHeight = 24;
// Side of a social icon, and also the height of the band in which the logo is centred vertically.
constexpr int IconSize = 28;

// A link without a URL opens nothing. The result of the opening is dropped on purpose with the
// void cast, so a failure is silent. Campaign marks are not added here, as the URL given by
// TQAboutLink already carries them.
void openPage(TQAboutLinks link)
{
    if (const std::optional<QUrl> url = TQAboutLink(link).url())
        (void)platform::Workspace::openURL(*url);
}

// A null style is allowed and gives the bare text with no attributes, so a configurator may leave
// out the styles it does not need.
AttributedString styled(const AttributedStringGeneratorPtr &style, const QString &text)
{
    return style ? style->attributedString(text) : AttributedString{text, {}};
}

/// Takes `view` out of `stack`'s arrangement and deletes it, when it is arranged there.
bool removeArranged(StackView *stack, QWidget *view)
{
    if (!stack || !view || !stack->arrangedSubviews().contains(view))
        return false;
    stack->removeArrangedSubview(view);
    removeFromSuperview(view);
    delete view;
    return true;
}

// A single image goes in through a style modifier, while a set replaces the normal, hover and
// alternative images separately.
void applyPicture(HoverCustomButton *button, const TQAboutWCButtonImageContent &content)
{
    if (!button)
        return;
    if (const auto *image = std::get_if<QImage>(&content)) {
        button->applyStyleModifier(CompoundCustomButtonStyleModifier(
            {sharedModifier(CustomButtonStyleDefaultModifier::customImage(*image))}));
    } else {
        const auto &set = std::get<HoverCustomButton::ImagesSet>(content);
        button->setWithImage(set.image, set.hoverImage, set.alternativeImage);
    }
}

// The form "TQAboutWC": the header, the name, version and copyright lines, the informative row
// between two separators, the link row, the maker's logo and the social icons.
bool buildAboutForm(QObject *owner)
{
    auto *c = qobject_cast<TQAboutWC *>(owner);
    if (!c)
        return false;
    auto *window = new WindowWithCustomControlsCanBecomeKeyWindow(QRect(0, 0, FormWidth, FormHeight),
                                                                  WindowStyleMask::titled | WindowStyleMask::closable);
    auto *content = new ColoredView;
    content->resize(FormWidth, FormHeight);
    window->setContentView(content);

    // Created before its siblings, so Qt stacks it beneath them and the application's background
    // does not cover the controls.
    auto *background = new View(content);
    background->setGeometry(0, 0, FormWidth, FormHeight);
    c->backgroundContainerView = background;
    auto *header = new ColoredView(content);
    c->headerView = header;
    const auto field = [content] { return new TQTextField(content); };
    // The title is a child of the header, unlike the other labels, so relayout gives its position
    // in header coordinates.
    c->titleNameLabel = new TQTextField(header);
    c->logoLabel = field();
    c->versionLabel = field();
    c->copyrightLabel = field();
    c->delimiterColoredView = new TQCustomDrawView(content);
    c->delimiterColoredViewDown = new TQCustomDrawView(content);

    auto *informative = new StackView(StackView::Orientation::horizontal, content);
    informative->setDistribution(StackView::Distribution::fillEqually);
    c->informativeButtonsStackView = informative;
    // Creates one button of the row, stores it in the outlet and connects it to the action. The
    // order of the calls below is the order in which the buttons are arranged.
    const auto informativeButton = [&](QPointer<HoverCustomButton> &outlet, void (TQAboutWC::*action)()) {
        auto *button = new HoverCustomButton;
        button->setFixedHeight(InformativeButtonHeight);
        button->setMinimumWidth(60);
        button->setImagePosition(ImagePosition::imageOverlaps); // the images are the button's background
        button->awakeFromNib();
        informative->addArrangedSubview(button);
        outlet = button;
        QObject::connect(button, &Button::activated, c, action);
    };
    informativeButton(c->aboutQuilloryProductsButton, &TQAboutWC::aboutQuilloryProductsButtonPressed);
    informativeButton(c->aboutCreditsButton, &TQAboutWC::aboutCreditsButtonPressed);
    informativeButton(c->aboutContactUsButton, &TQAboutWC::aboutContactUsButtonPressed);

    auto *links = new StackView(StackView::Orientation::horizontal, content);
    links->setDistribution(StackView::Distribution::fill);
    c->bottomStackView = links;
    // Same pattern for the text links, with plain buttons that have a fixed height but no minimum
    // width.
    const auto linkButton = [&](QPointer<CustomButton> &outlet, void (TQAboutWC::*action)()) {
        auto *button = new CustomButton;
        button->setFixedHeight(LinkRowHeight);
        button->awakeFromNib();
        links->addArrangedSubview(button);
        outlet = button;
        QObject::connect(button, &Button::activated, c, action);
    };
    linkButton(c->termsConditionsButton, &TQAboutWC::termsConditionsButtonPressed);
    linkButton(c->privacyPolicyButton, &TQAboutWC::privacyPolicyButtonPressed);
    linkButton(c->howUninstallButton, &TQAboutWC::howUninstallButtonPressed);

    c->quilloryIcon = new AboutQuilloryBtn(content);
    c->quilloryIcon->setImagePosition(ImagePosition::imageOnly);
    c->quilloryIcon->awakeFromNib();
    QObject::connect(c->quilloryIcon.data(), &Button::activated, c, &TQAboutWC::quilloryLinkButtonPressed);
    // The icons belong to no stack, so relayout places them one by one.
    const auto icon = [&](QPointer<HoverCustomButton> &outlet, void (TQAboutWC::*action)()) {
        auto *button = new HoverCustomButton(content);
        button->setImagePosition(ImagePosition::imageOnly);
        button->awakeFromNib();
        outlet = button;
        QObject::connect(button, &Button::activated, c, action);
    };
    icon(c->faceBookIcon, &TQAboutWC::facebookButtonPressed);
    icon(c->youtubeIcon, &TQAboutWC::youtubeButtonPressed);
    icon(c->twitterIcon, &TQAboutWC::twitterButtonPressed);

    // Escape closes the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, c, &TQAboutWC::enEscButtonPressed);

    // Lets the controller's eventFilter see the content's resize events and lay the form out
    // again.
    content->installEventFilter(c);
    // The window must be set before awakeFromNib, which prepares it through window() and whose
    // relayout returns early without it.
    c->setWindow(window);
    c->awakeFromNib();
    return true;
}

} // namespace

AboutQuilloryBtn::AboutQuilloryBtn(QWidget *parent) : HoverCustomButton(parent)
{
    setUseCursor(Qt::PointingHandCursor);
}

// Calling this again is harmless: once the name is registered, the builder is not registered a
// second time.
void TQAboutWC::registerForm()
{
    if (!NibRegistry::hasNib(formName))
        NibRegistry::registerNib(formName, buildAboutForm);
}

// The form is registered first because loading looks it up by name. No configurator is stored yet,
// so the applyConfigurator call made while the form wakes returns at once.
TQAboutWC::TQAboutWC()
{
    registerForm();
    NibRegistry::loadNib(formName, this);
}

TQAboutWC::~TQAboutWC() = default;

// Sets the texts that do not depend on a configurator. A later applyConfigurator may retitle the
// contact button or take the credits button away.
void TQAboutWC::awakeFromNib()
{
    prepareTransparentWindow(qobject_cast<Window *>(window()));
    applyConfigurator();
    if (aboutContactUsButton)
        aboutContactUsButton->setTitle(AboutLocalizable::contactUs());
    if (aboutCreditsButton)
        aboutCreditsButton->setTitle(AboutLocalizable::credits());
    if (aboutQuilloryProductsButton)
        aboutQuilloryProductsButton->setTitle(AboutLocalizable::moreApps());
    if (termsConditionsButton)
        termsConditionsButton->setTitle(AboutLocalizable::termsAndConditions());
    if (privacyPolicyButton)
        privacyPolicyButton->setTitle(AboutLocalizable::privacyPolicy());
    if (howUninstallButton)
        howUninstallButton->setTitle(AboutLocalizable::howToUninstall());
    if (quilloryIcon)
        quilloryIcon->setAccessibleName(AboutLocalizable::logoAccessibilityLabel());
    if (faceBookIcon)
        faceBookIcon->setAccessibleName(AboutLocalizable::facebookBtnAccessibilityLabel());
    if (youtubeIcon)
        youtubeIcon->setAccessibleName(AboutLocalizable::youtubeBtnAccessibilityLabel());
    if (twitterIcon)
        twitterIcon->setAccessibleName(AboutLocalizable::twitterBtnAccessibilityLabel());
    // The version line answers clicks.
    if (versionLabel)
        versionLabel->installEventFilter(this);
    // Needed even after applyConfigurator, which returns before its own relayout when there is no
    // configurator.
    relayout();
}

// Passing nullopt keeps the looks already applied, because applyConfigurator does nothing without
// a configurator. The actions do notice: products, credits and uninstall stop opening pages, and
// contact falls through to the callback.
void TQAboutWC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

// An empty string counts as missing at both steps, so an empty defaultAppName falls back to the
// bundle and an empty bundle name falls back to the fixed text.
QString TQAboutWC::appName() const
{
    if (m_configurator && m_configurator->defaultAppName && !m_configurator->defaultAppName->isEmpty())
        return *m_configurator->defaultAppName;
    if (const platform::BundlePtr main = platform::Bundle::mainBundle()) {
        if (const auto name = bundleinfo::bundleName(main->infoDictionary()); name && !name->isEmpty())
            return *name;
    }
    return QStringLiteral("App Name");
}

// Pushes the stored configurator into the window and the outlets. It returns without a
// configurator or a window, and otherwise may run repeatedly. Lengths are only stored on the way;
// the relayout at the end makes them visible.
void TQAboutWC::applyConfigurator()
{
    QWidget *w = window();
    if (!m_configurator || !w)
        return;
    const Configurator &c = *m_configurator;
    if (auto *custom = qobject_cast<WindowWithCustomControls *>(w)) {
        custom->setControlsLeading(c.controlsLeading);
        custom->setControlsTop(c.controlsTop);
    }
    const QString name = appName();
    const QString title = AboutLocalizable::aboutApp(name);
    w->setWindowTitle(title);
    if (auto *header = qobject_cast<ColoredView *>(headerView.data()))
        header->setCornerRadius(c.cornerRadius);
    titleTopConstraint.constant = c.titleTopDistance;
    if (auto *frame = qobject_cast<Window *>(w)) {
        if (auto *content = qobject_cast<ColoredView *>(frame->contentView()))
            content->setCornerRadius(c.cornerRadius);
    }
    // Both separators take the same colour and drawing body, then are asked to repaint.
    for (TQCustomDrawView *separator : {delimiterColoredView.data(), delimiterColoredViewDown.data()}) {
        if (!separator)
            continue;
        separator->setBackgroundColor(c.separatorsColor);
        separator->setCustomDrawBody(c.separatorDrawBody);
        separator->setNeedsDisplay();
    }
    if (logoLabel)
        logoLabel->setAttributedStringValue(styled(c.aboutLogoLabelTitle, name));
    // Goes through the setter so that the version line is rendered with the new style. A version
    // text set by hand earlier is therefore replaced at each application.
    setAppReleaseVersionWithBuildNumber(c.getAppReleaseVersionWithBuildNumber);
    if (titleNameLabel)
        titleNameLabel->setAttributedStringValue(styled(c.dialogHeaderTitle, title));
    if (copyrightLabel) {
        const platform::BundlePtr main = platform::Bundle::mainBundle();
        const QVariant notice = main ? main->objectForInfoDictionaryKey(QStringLiteral("NSHumanReadableCopyright")) : QVariant();
        copyrightLabel->setAttributedStringValue(
            styled(c.aboutCopyrightLabel, copyrightText(AboutLocalizable::copyright(), notice)));
    }
    if (quilloryIcon) {
        // The set wins over the single icon, which otherwise serves for the three states alike.
        if (c.companyIconSet)
            quilloryIcon->setWithImage(c.companyIconSet->image, c.companyIconSet->hoverImage, c.companyIconSet->alternativeImage);
        else
            quilloryIcon->setWithImage(c.companyIcon, c.companyIcon, c.companyIcon);
    }
    for (HoverCustomButton *icon : {faceBookIcon.data(), youtubeIcon.data(), twitterIcon.data()}) {
        if (icon)
            icon->setUseCursor(Qt::PointingHandCursor);
    }
    applyPicture(faceBookIcon, c.faceBookIcon);
    applyPicture(youtubeIcon, c.youtubeIcon);
    applyPicture(twitterIcon, c.twitterIcon);
    for (HoverCustomButton *button :
         {aboutQuilloryProductsButton.data(), aboutCreditsButton.data(), aboutContactUsButton.data()}) {
        if (!button)
            continue;
        button->setWithImage(c.buttonsImagesSet.image, c.buttonsImagesSet.hoverImage, c.buttonsImagesSet.alternativeImage);
        if (c.button1Style)
            button->applyStyleModifier(*c.button1Style);
    }
    for (CustomButton *button : {termsConditionsButton.data(), privacyPolicyButton.data(), howUninstallButton.data()}) {
        if (!button)
            continue;
        if (c.button2Style)
            button->applyStyleModifier(*c.button2Style);
        button->setUseCursor(Qt::PointingHandCursor);
    }
    setBackgroundView(c.backgroundView);
    bottomButtonsStackRightWidthConstraint.constant = c.bottomButtonsStackRightWidth;
    // This case is tested first, so it applies whatever haveContactUsWindow says. The second case
    // is reached when it is off and there is no contact window.
    if (c.showOnlyTermsAndConditions) {
        if (aboutContactUsButton)
            aboutContactUsButton->setTitle(AboutLocalizable::privacyPolicy());
        if (privacyPolicyButton)
            privacyPolicyButton->hide();
        if (howUninstallButton)
            howUninstallButton->hide();
    } else if (!c.haveContactUsWindow) {
        // The contact button takes over the privacy policy link, and aboutContactUsButtonPressed
        // opens that page under the same condition. The separate link is hidden so that the policy
        // is not offered twice.
        if (aboutContactUsButton)
            aboutContactUsButton->setTitle(AboutLocalizable::privacyPolicy());
        if (privacyPolicyButton)
            privacyPolicyButton->hide();
        if (bottomStackView)
            bottomStackView->setDistribution(StackView::Distribution::fillEqually);
        // Overrides the right width stored above, so it has to come after it. In a 660 wide form
        // the link row becomes 660 - 2 * 90 = 480 wide and starts at 90 - 2 = 88.
        bottomButtonsStackRightWidthConstraint.constant = 90;
        stackViewCenteringConstraint.constant = -2;
    }
    // On a second application the outlet is already null, because removeArranged deleted the
    // button, and the block is skipped.
    if (c.shouldHideCreditsLink && aboutCreditsButton
        && informativeButtonsStackView && informativeButtonsStackView->arrangedSubviews().contains(aboutCreditsButton.data())) {
        aboutCreditsButton->setTitle(QString());
        removeArranged(informativeButtonsStackView, aboutCreditsButton);
    }
    if (bottomStackView) {
        // A link removed by an earlier application stays removed and keeps the row's wider
        // spacing, so applying the same configurator again lays the row out the same.
        const bool removed = c.isHidenHowToUninstallLink
                             && (removeArranged(bottomStackView, howUninstallButton) || !howUninstallButton);
        bottomStackView->setSpacing(removed ? 50 : c.linksButtonsSpacing);
    }
    buttonsStackViewTopConstraint.constant = c.buttonsStackViewTopDistance;
    buttonsStackViewBottomConstraint.constant = c.buttonsStackViewBottomDistance;
    buttonsStackViewLeftConstraint.constant = c.buttonsStackViewLeftDistance;
    buttonsStackViewRightConstraint.constant = c.buttonsStackViewRightDistance;
    if (informativeButtonsStackView)
        informativeButtonsStackView->setSpacing(c.informativeButtonsSpacing);
    relayout();
}

void TQAboutWC::setAppReleaseVersionWithBuildNumber(const QString &version)
{
    m_appReleaseVersionWithBuildNumber = version;
    renderVersionLine();
}

// Without a configurator there is no style to render with, so the text just stays stored until
// applyConfigurator comes through here.
void TQAboutWC::renderVersionLine()
{
    if (!m_configurator || !versionLabel)
        return;
    versionLabel->setAttributedStringValue(
        styled(m_configurator->aboutVersionLabel, AboutLocalizable::versionDescription(m_appReleaseVersionWithBuildNumber)));
}

void TQAboutWC::setBackgroundView(QWidget *view)
{
    // Applying the same configurator again passes the same view, which then stays where it is.
    if (view == m_backgroundView)
        return;
    if (m_backgroundView)
        removeFromSuperview(m_backgroundView);
    // Stored before the checks, so null clears the background, and a view given without a
    // container is remembered but not placed.
    m_backgroundView = view;
    if (!view || !backgroundContainerView)
        return;
    setTranslatesAutoresizingMaskIntoConstraints(view, false);
    setTranslatesAutoresizingMaskIntoConstraints(backgroundContainerView, false);
    view->setParent(backgroundContainerView);
    // Puts the view under whatever else the container holds.
    view->lower();
    activateEqualConstraints(view,
                             {LayoutAttribute::width, LayoutAttribute::height, LayoutAttribute::leading, LayoutAttribute::top},
                             backgroundContainerView);
    view->setGeometry(backgroundContainerView->rect());
    // Qt hides a widget when its parent changes, so without this call the background would stay
    // invisible.
    view->show();
}

// Word boundaries keep the match off longer runs: "12024" and "v2024" give nothing, while
// "2015-2024" gives 2015, the first match.
std::optional<int> TQAboutWC::yearIn(const QString &text)
{
    static const QRegularExpression year(QStringLiteral("\\b(19|20|21)\\d{2}\\b"));
    const QRegularExpressionMatch match = year.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).toInt();
}

// With "© 2021 Maker" in the table and "© 2024 Maker" in the bundle, the result is "© 2024 Maker".
// The table's wording is kept and just the year is taken over. If either text lacks a year, or
// both name the same one, the table's text is returned as it is.
QString TQAboutWC::copyrightText(const QString &text, const QVariant &infoNotice)
{
    const std::optional<int> tableYear = yearIn(text);
    // The notice must really hold a string, as QVariant would otherwise convert a number to text.
    if (!tableYear || infoNotice.metaType() != QMetaType::fromType<QString>())
        return text;
    const std::optional<int> infoYear = yearIn(infoNotice.toString());
    if (!infoYear || *infoYear == *tableYear)
        return text;
    QString replaced = text;
    replaced.replace(QString::number(*tableYear), QString::number(*infoYear));
    return replaced;
}

QString TQAboutWC::buildInformation(const QVariantMap &info)
{
    // The stored type is checked rather than convertibility: a build number held as the integer 12
    // shows as a dash, not as "12". A missing key yields an invalid QVariant and takes the same
    // path.
    const auto value = [&info](const char *key) {
        const QVariant v = info.value(QString::fromLatin1(key));
        return v.metaType() == QMetaType::fromType<QString>() ? v.toString() : QStringLiteral("\u2014");
    };
    return QStringList{QStringLiteral("Version: ") + value("CFBundleShortVersionString"),
                       QStringLiteral("Build: ") + value("CFBundleVersion"),
                       QStringLiteral("Display build: ") + value("TQ_USER_DISPLAYABLE_BUILD_NUMBER"),
                       QStringLiteral("Branch: ") + value("TQBranchName"),
                       QStringLiteral("Commit: ") + value("TQCommitIdentifier")}
        .join(u'\n');
}

void TQAboutWC::versionLabelClicked()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    platform::Pasteboard &board = platform::Pasteboard::general();
    board.clearContents();
    // Without a main bundle an empty map is passed, so the five lines are still copied, each with
    // a dash.
    board.setString(buildInformation(main ? main->infoDictionary() : QVariantMap()));
}

bool TQAboutWC::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid for mouse events only. Returning
    // true consumes the click, so the label does not handle it as well.
    if (watched == versionLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        versionLabelClicked();
        return true;
    }
    // The resize is not consumed and goes on to the base class. relayout moves the content's
    // children and not the content itself, so it does not cause another resize here.
    if (window() && watched == qobject_cast<Window *>(window())->contentView() && event->type() == QEvent::Resize)
        relayout();
    return WindowController::eventFilter(watched, event);
}

// Computes the geometry from the current content size and the stored lengths, without changing
// either, so it can be called at any time. Fractional lengths are cut to whole pixels.
void TQAboutWC::relayout()
{
    auto *w = qobject_cast<Window *>(window());
    QWidget *content = w ? w->contentView() : nullptr;
    if (!content)
        return;
    const int width = content->width();
    if (backgroundContainerView)
        backgroundContainerView->setGeometry(content->rect());
    if (m_backgroundView && backgroundContainerView)
        m_backgroundView->setGeometry(backgroundContainerView->rect());
    if (headerView)
        headerView->setGeometry(0, 0, width, HeaderHeight);
    // Each line has its slot; a font taller than the slot grows the label around the slot's middle
    // rather than cut its letters.
    const auto line = [width](TQTextField *field, int y, int height) {
        if (field) {
            field->setPreferredMaxLayoutWidth(width - 48);
            // A label that needs 30 in the version line's slot of 20 at y 126 gets the height 30
            // at y 126 - 5 = 121, so its middle stays at 136.
            const int needed = std::max(height, field->sizeHint().height());
            field->setGeometry(24, y - (needed - height) / 2, width - 48, needed);
        }
    };
    line(titleNameLabel, int(titleTopConstraint.constant), 26);
    line(logoLabel, HeaderHeight + 22, 40);
    line(versionLabel, HeaderHeight + 66, 20);
    line(copyrightLabel, HeaderHeight + 88, 20);
    // From here y runs down the form. With the default lengths the upper separator is at 184, the
    // buttons at 184 + 1 + 24 = 209, the lower separator at 209 + 36 + 22 = 267 and the links at
    // 281.
    int y = HeaderHeight + 124;
    if (delimiterColoredView)
        delimiterColoredView->setGeometry(24, y, width - 48, 1);
    y += 1 + int(buttonsStackViewTopConstraint.constant);
    if (informativeButtonsStackView) {
        const int left = int(buttonsStackViewLeftConstraint.constant);
        informativeButtonsStackView->setGeometry(left, y, width - left - int(buttonsStackViewRightConstraint.constant),
                                                 InformativeButtonHeight);
    }
    y += InformativeButtonHeight + int(buttonsStackViewBottomConstraint.constant);
    if (delimiterColoredViewDown)
        delimiterColoredViewDown->setGeometry(24, y, width - 48, 1);
    y += 14;
    if (bottomStackView) {
        // Inset by the right-width constant on both sides, its centre moved by the centring one.
        const int inset = int(bottomButtonsStackRightWidthConstraint.constant);
        // The width is held at zero or more, as a large inset in a narrow window would make it
        // negative.
        bottomStackView->setGeometry(inset + int(stackViewCenteringConstraint.constant), y, std::max(0, width - 2 * inset),
                                     LinkRowHeight);
    }
    // Restarts from the bottom edge, so the logo and icons stay there when the window's height
    // changes, whatever the rows above take up.
    y = content->height() - 24 - IconSize;
    if (quilloryIcon) {
        // Uses the size in device-independent pixels: a 220 by 56 image with a pixel ratio of 2
        // takes 110 by 28. Without an image the button keeps a clickable area of 110 by 28.
        const QSize logo = quilloryIcon->image().isNull() ? QSize(110, IconSize)
                                                          : quilloryIcon->image().deviceIndependentSize().toSize();
        quilloryIcon->setGeometry(24, y + (IconSize - logo.height()) / 2, logo.width(), logo.height());
    }
    int x = width - 24 - IconSize;
    // Placed from the right edge towards the left, hence the reversed order. At a width of 660 the
    // icons land at x 608, 570 and 532. A missing icon leaves no gap, as x moves only after one is
    // placed.
    for (HoverCustomButton *icon : {twitterIcon.data(), youtubeIcon.data(), faceBookIcon.data()}) {
        if (!icon)
            continue;
        icon->setGeometry(x, y, IconSize, IconSize);
        x -= IconSize + 10;
    }
}

void TQAboutWC::aboutQuilloryProductsButtonPressed()
{
    if (m_configurator)
        openPage(TQAboutLinks::downloads);
}

void TQAboutWC::aboutCreditsButtonPressed()
{
    // The flag is checked here too, so the action opens nothing when called directly while the
    // credits link is hidden.
    if (m_configurator && !m_configurator->shouldHideCreditsLink)
        openPage(TQAboutLinks::credits);
}

// Opens the privacy policy when the configurator has no contact window, matching the title given
// in applyConfigurator. In other cases, and also without a configurator, it runs the callback if
// one is set.
void TQAboutWC::aboutContactUsButtonPressed()
{
    if (m_configurator && !m_configurator->haveContactUsWindow) {
        openPage(TQAboutLinks::privacyPolicy);
        return;
    }
    if (m_onContactUs)
        m_onContactUs();
}

// Like the social, terms and privacy actions, this one needs no configurator, since its address
// comes from the link table.
void TQAboutWC::quilloryLinkButtonPressed()
{
    openPage(TQAboutLinks::quillory);
}

void TQAboutWC::facebookButtonPressed()
{
    openPage(TQAboutLinks::facebook);
}

void TQAboutWC::youtubeButtonPressed()
{
    openPage(TQAboutLinks::youtube);
}

void TQAboutWC::twitterButtonPressed()
{
    openPage(TQAboutLinks::twitter);
}

void TQAboutWC::termsConditionsButtonPressed()
{
    openPage(TQAboutLinks::termsConditions);
}

void TQAboutWC::privacyPolicyButtonPressed()
{
    openPage(TQAboutLinks::privacyPolicy);
}

// Does nothing unless a configurator is stored, shows the link and supplies a URL. The address
// comes from the application and not from TQAboutLink, so the campaign marks are added here before
// opening.
void TQAboutWC::howUninstallButtonPressed()
{
    if (!m_configurator || m_configurator->isHidenHowToUninstallLink || !m_configurator->howUninstallURL)
        return;
    const QUrl url = *m_configurator->howUninstallURL;
    if (url.isValid() && !url.isEmpty())
        (void)platform::Workspace::openURL(withUtmMarks(url));
}

void TQAboutWC::enEscButtonPressed()
{
    if (QWidget *w = window())
        w->close();
}

} // namespace purgo
