/*
 * Builds the Advanced preferences tab and carries its choices to the stored settings. The document
 * view creates its controls once, puts the fixed texts into them in awakeFromNib and reads the
 * current values in updateData. A control's handler writes the setting first and posts its
 * notification, where it has one, afterwards. Reset and uninstall ask through a sheet before they
 * act, and their callbacks hold a QPointer to the view because the answer can come after the view
 * is gone. The outer view wraps the document in a scroll area and passes refresh calls on.
 */
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "screens/preferences/PreferencesAdvancedView.h"

#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"
#include "toolkit/common-controls/windows/CommonPreferencesLocalizable.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesServices.h"
#include "screens/preferences/PreferencesShellPanes.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDebug>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

/// The pop-up button as the interval helper fills it.
class PopupFiller final : public UnusedFilterPopupButton
{
public:
    explicit PopupFiller(TQPopupButton &button) : m_button(button) {}
    void removeAllItems() override { m_button.removeAllItems(); }
    void addItemWithTitle(const QString &title) override { m_button.addItem(title); }

private:
    // A plain reference, so the filler must not outlive the button; updateData keeps it on the
    // stack for one fill.
    TQPopupButton &m_button;
};

// Makes a pop-up of the pane's common look and fixed size. The parent owns it, and its items are
// added later by the caller.
TQPopupButton *choiceButton(QWidget *parent)
{
    auto *button = new TQPopupButton(parent);
    button->setFixedSize(250, 26);
    button->awakeFromNib();
    button->setBackgroundColor(color(FigmaColor::preferences_combobox_bg));
    button->setBorderColor(color(FigmaColor::preferences_combobox_stroke));
    button->setBorderWidth(1);
    button->setRadius(6);
    // The shared pop-up look: the preferences' body text in the title colour.
    QVariantMap attributes = textAttributes(FigmaTextStyle::preferences_body2);
    attributes.insert(TextAttribute::foregroundColor, colourAttribute(color(FigmaColor::preferences_text_title)));
    button->setTitleAttributes(attributes);
    return button;
}

// A button without a menu counts as 0 items, which makes updateData treat every appearance value
// as unknown.
int itemCount(const TQPopupButton &button)
{
    return button.privateMenu() ? static_cast<int>(button.privateMenu()->actions().size()) : 0;
}

// The style is left-aligned; the captions of the left column change that to right alignment on the
// returned bridge.
std::shared_ptr<MarkupStyleBridge> textStyle(FigmaColor colour, FigmaTextStyle text)
{
    return MarkupStyleBridge::attributedString(colour, TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt,
                                               std::nullopt, text);
}

} // namespace

// Passes link clicks from the text container to the view. The view keeps this object alive through
// m_linkDelegate, and the pointer back does not own the view, so the two form no ownership cycle.
// Once the view is gone, a click is answered with true and nothing else happens.
class PreferencesAdvancedDocumentView::LinkDelegate final : public TQTextViewContainerDelegate
{
public:
    explicit LinkDelegate(PreferencesAdvancedDocumentView *view) : m_view(view) {}
    bool onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link) override
    {
        return m_view ? m_view->onTQTextViewContainer(container, link) : true;
    }

private:
    QPointer<PreferencesAdvancedDocumentView> m_view;
};

// Creates and places the controls, connects them and ends with awakeFromNib. The stored settings
// are not read here, so the owner has to call updateData before the controls show real values.
PreferencesAdvancedDocumentView::PreferencesAdvancedDocumentView(QWidget *parent)
    : NSViewWindowNotDraggable(parent), m_linkDelegate(std::make_shared<LinkDelegate>(this))
{
    setObjectName(QStringLiteral("PreferencesAdvancedDocumentView"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(40, 24, 40, 28);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(20);
    // The same 170 minimum and 20 spacing are used in the inner grid of the summary section. While
    // no caption is wider than 170, the second column of both grids starts 170 + 20 = 190 from the
    // left edge of the content, so the controls line up. Change the numbers in both places
    // together.
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnStretch(1, 1);

    titleLabel = new TQTextField(this);
    intervalValuePopUpButton = choiceButton(this);
    chooseAppearanceModeLabel = new TQTextField(this);
    appearencePopUpButtonContainer = new QWidget(this);
    auto *appearanceLayout = new QHBoxLayout(appearencePopUpButtonContainer);
    appearanceLayout->setContentsMargins(0, 0, 0, 0);
    chooseAppearanceModePopUpButton = choiceButton(appearencePopUpButtonContainer);
    appearanceLayout->addWidget(chooseAppearanceModePopUpButton);
    rightContainer = new QWidget(this);

    // The section has a container and a grid of its own so that its title, checkbox and
    // description can be hidden with one call.
    aiSettingContainer = new QWidget(this);
    auto *aiLayout = new QGridLayout(aiSettingContainer);
    aiLayout->setContentsMargins(0, 0, 0, 0);
    aiLayout->setHorizontalSpacing(20);
    aiLayout->setColumnMinimumWidth(0, 170);
    aiLayout->setColumnStretch(1, 1);
    aiSettingTitle = new TQTextField(aiSettingContainer);
    aiSettingCheckbox = new PreferencesCheckbox(aiSettingContainer);
    aiSettingDescriptionLabel = PreferencesPaneStyles::wrappingLabel(aiSettingContainer, 540);
    auto *aiColumn = new QVBoxLayout;
    aiColumn->setSpacing(6);
    aiColumn->addWidget(aiSettingCheckbox, 0, Qt::AlignLeft);
    aiColumn->addWidget(aiSettingDescriptionLabel, 0, Qt::AlignLeft);
    aiLayout->addWidget(aiSettingTitle, 0, 0, Qt::AlignRight | Qt::AlignTop);
    aiLayout->addLayout(aiColumn, 0, 1);

    resetApplicationSettingsButton = new SettingsActionButton(this);
    uninstallTitleLabel = new TQTextField(this);
    uninstallTextViewContainer = new TQTextViewContainer(this);
    uninstallTextViewContainer->awakeFromNib();
    uninstallTextViewContainer->setFixedWidth(540);

    grid->addWidget(titleLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(intervalValuePopUpButton, 0, 1, Qt::AlignLeft);
    grid->addWidget(chooseAppearanceModeLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(appearencePopUpButtonContainer, 1, 1, Qt::AlignLeft);
    grid->addWidget(aiSettingContainer, 2, 0, 1, 2);
    grid->addWidget(resetApplicationSettingsButton, 3, 1, Qt::AlignLeft);
    grid->addWidget(uninstallTitleLabel, 4, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(uninstallTextViewContainer, 4, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(rightContainer, 5, 1);
    // The empty last row takes all spare height, which keeps the rows above it together at the
    // top.
    grid->setRowStretch(5, 1);

    connect(intervalValuePopUpButton, &TQPopupButton::action, this, [this] { onIntervalValuePopUpButtonChanged(); });
    connect(chooseAppearanceModePopUpButton, &TQPopupButton::action, this, [this] { onAppearanceModeValuePopUpButtonChanged(); });
    connect(aiSettingCheckbox, &Button::activated, this, [this] { onAISettingButtonPressed(); });
    connect(resetApplicationSettingsButton, &Button::activated, this, [this] { resetApplicationSettingsAction(); });
    // Must come last, because it fills the controls made above. Called from a constructor, it runs
    // this class's version even when a subclass overrides it.
    awakeFromNib();
}

PreferencesAdvancedDocumentView::~PreferencesAdvancedDocumentView() = default;

// Sets what does not depend on the stored settings: texts, styles, the appearance choices and
// whether the summary section is shown. It needs every control to exist already.
void PreferencesAdvancedDocumentView::awakeFromNib()
{
    NSViewWindowNotDraggable::awakeFromNib();
    const PreferencesServices &services = PreferencesServices::current();
    const auto category = textStyle(FigmaColor::preferences_text_category, FigmaTextStyle::preferences_body2);
    // The captions stand to the left of their controls, so their text is aligned to the right,
    // towards the control.
    category->setDefaultParagraphStyleWithAlignment(TextAlignment::right, MarkupStyleBridge::DefaultTag());

    // Clearing first keeps a second call from listing the choices twice.
    chooseAppearanceModePopUpButton->removeAllItems();
    // The order matters: an item's index serves as the raw value of the appearance type, both when
    // updateData selects an item and when a choice is stored. Picking the third item gives index
    // 2, and 2 is what appAppearanceTypeFromRawValue receives. A reordered list would store the
    // wrong appearance.
    for (const QString &title : {PreferencesWCLocalizable::appearanceOptionAuto(), PreferencesWCLocalizable::appearanceOptionLight(),
                                 PreferencesWCLocalizable::appearanceOptionDark()})
        chooseAppearanceModePopUpButton->addItem(title);
    chooseAppearanceModeLabel->setAttributedStringValue(category->convertString(PreferencesWCLocalizable::appearanceSectionTitle()));
    appearencePopUpButtonContainer->setHidden(false);
    chooseAppearanceModePopUpButton->setHidden(false);
    chooseAppearanceModeLabel->setHidden(false);
    chooseAppearanceModePopUpButton->setEnabled(true);

    rightContainer->setAttribute(Qt::WA_TranslucentBackground);

    uninstallTextViewContainer->setDelegate(m_linkDelegate);
    resetApplicationSettingsButton->awakeFromNib();
    resetApplicationSettingsButton->setTitle(PreferencesWCLocalizable::resetApplicationSettingsButtonTitle());
    resetApplicationSettingsButton->setFixedHeight(28);
    titleLabel->setAttributedStringValue(category->convertString(PreferencesWCLocalizable::unusedApplicationsLabel()));
    intervalValuePopUpButton->setAccessibleName(PreferencesWCLocalizable::unusedApplicationsLabel());
    chooseAppearanceModePopUpButton->setAccessibleName(PreferencesWCLocalizable::appearanceSectionTitle());

    aiSettingTitle->setAttributedStringValue(category->convertString(PreferencesWCLocalizable::aiSettingSectionTitle()));
    aiSettingCheckbox->setStyledTitle(PreferencesWCLocalizable::aiSettingCheckboxTitle(),
                                      textStyle(FigmaColor::preferences_text_title, FigmaTextStyle::preferences_body2));
    aiSettingDescriptionLabel->setAttributedStringValue(textStyle(FigmaColor::preferences_text_subtitle, FigmaTextStyle::preferences_callout1)
                                                            ->convertString(PreferencesWCLocalizable::aiSettingDescription()));
    // Both conditions must hold, and the result is kept so that the accessor can report it without
    // asking the services again.
    m_aiConstraintActive = services.systemIsAtLeast(QStringLiteral("16.0")) && services.isAppleIntelligenceSupported();
    aiSettingContainer->setHidden(!m_aiConstraintActive);
}

// Reloads every control from the stored settings, so it can be called at any time after
// awakeFromNib; the reset uses it to show the defaults. Nothing is written back here.
void PreferencesAdvancedDocumentView::updateData()
{
    const PreferencesServices &services = PreferencesServices::current();
    aiSettingCheckbox->setOn(UserDefaultsSettings::isAISummaryEnabled());

    const int appearance = static_cast<int>(AppAppearanceManager::shared().appearanceType());
    // A stored value selects an item only when it is a valid index. With the three items, 0 to 2
    // are selected as they are, while 3 would select nothing (-1) and disable the pop-up.
    const bool known = appearance >= 0 && appearance < itemCount(*chooseAppearanceModePopUpButton);
    chooseAppearanceModePopUpButton->setIndexOfSelectedItem(known ? appearance : -1);
    chooseAppearanceModePopUpButton->setEnabled(known);

    PopupFiller filler(*intervalValuePopUpButton);
    // The intervals are filled in before one is selected, because the index below refers to the
    // helper's own list of items.
    m_helper.fillPopupButton(filler);
    intervalValuePopUpButton->setIndexOfSelectedItem(
        static_cast<int>(m_helper.indexForInterval(UserDefaultsSettings::unusedMinDateInterval())));

    auto bridge = textStyle(FigmaColor::preferences_text_category, FigmaTextStyle::footnote_2);
    // The tag name "link" must be the same here and in the text built at the end of this method;
    // the URL is tied to that tag.
    if (unninstallPurgoUserActionLink)
        bridge->setLink(*unninstallPurgoUserActionLink, QStringLiteral("link"));
    const QString appName = services.appName();
    const auto category = textStyle(FigmaColor::preferences_text_category, FigmaTextStyle::preferences_body2);
    category->setDefaultParagraphStyleWithAlignment(TextAlignment::right, MarkupStyleBridge::DefaultTag());
    uninstallTitleLabel->setAttributedStringValue(category->convertString(PreferencesWCLocalizable::uninstallAppButtonDescriptionFor(appName)));
    // Starts from the container's present link attributes, so those other than the two colours
    // stay as they were.
    QVariantMap attributes = uninstallTextViewContainer->linkTextAttributes();
    attributes.insert(TextAttribute::foregroundColor, colourAttribute(color(FigmaColor::link_state)));
    attributes.insert(QStringLiteral("underlineColor"), colourAttribute(color(FigmaColor::link_state)));
    uninstallTextViewContainer->setLinkTextAttributes(attributes);
    uninstallTextViewContainer->setText(
        bridge->convertString(PreferencesWCLocalizable::completelyUninstallPurgoWithLinkTag(QStringLiteral("link"))));
}

void PreferencesAdvancedDocumentView::onIntervalValuePopUpButtonChanged()
{
    // The clicked item is preferred, and the selected one is used when the clicked index is
    // negative. The helper then turns the index back into an interval, the reverse of what
    // updateData does.
    const int index = intervalValuePopUpButton->clickedItemIndex() >= 0 ? intervalValuePopUpButton->clickedItemIndex()
                                                                         : intervalValuePopUpButton->indexOfSelectedItem();
    UserDefaultsSettings::setUnusedMinDateInterval(m_helper.intervalForIndex(index));
    // Posted after the setting is stored, so a listener that reads it gets the new interval.
    AppNotification::CreateUnusedFilterChangedNotification();
}

void PreferencesAdvancedDocumentView::onAppearanceModeValuePopUpButtonChanged()
{
    const int index = chooseAppearanceModePopUpButton->clickedItemIndex() >= 0 ? chooseAppearanceModePopUpButton->clickedItemIndex()
                                                                               : chooseAppearanceModePopUpButton->indexOfSelectedItem();
    // An index that stands for no appearance type leaves the setting unchanged.
    if (const auto type = appAppearanceTypeFromRawValue(index))
        AppAppearanceManager::shared().setAppearanceType(*type);
}

void PreferencesAdvancedDocumentView::onAISettingButtonPressed()
{
    const PreferencesServices &services = PreferencesServices::current();
    const bool on = aiSettingCheckbox->isOn();
    UserDefaultsSettings::setIsAISummaryEnabled(on);
    AppNotification::CreateAIAppSummarySettingsChangedNotification();
    // Help appears only when the box was just switched on, the system is recent enough and
    // supports the feature, yet its model is not available. Switching the box off only stores the
    // choice and posts the notification.
    if (on && services.systemIsAtLeast(QStringLiteral("16.0")) && !services.isSystemLanguageModelAvailable()
        && services.isAppleIntelligenceSupported())
        services.showIntelligenceHelp(windowOf(this));
}

// Asks before resetting. Without a window there is nothing to attach the sheet to, so nothing is
// reset.
void PreferencesAdvancedDocumentView::resetApplicationSettingsAction()
{
    QWidget *window = windowOf(this);
    if (!window)
        return;
    // Kept in a member while the sheet is open, so that confirmResetApplicationSettingsAlert can
    // return it; the callback clears it before it looks at the answer.
    m_confirmResetAlert = ColoredAlert::ColoredAlertWithMessageText(
        CommonPreferencesLocalizable::prefResetSettinsAlertTitle(), CommonPreferencesLocalizable::prefResetSettinsAlertResetBtnTitle(),
        TQCustomAlertWindowLocalizable::cancelButtonTitle(), CommonPreferencesLocalizable::prefResetSettinsAlertDescription());
    const QPointer<PreferencesAdvancedDocumentView> self(this);
    PreferencesServices::current().presentSheet(m_confirmResetAlert, window, [self](ModalResponse response) {
        if (!self)
            return;
        self->m_confirmResetAlert.reset();
        // Only the response 1 leads to the reset; with any other the settings stay as they are.
        if (response == 1)
            self->performReset();
    });
}

// Runs once the sheet is confirmed. The stores go back to their defaults first, and the controls
// and listeners are brought up to date after that.
void PreferencesAdvancedDocumentView::performReset()
{
    const PreferencesServices &services = PreferencesServices::current();
    // Turns the monitor back on if it is off and there is a window. The result is ignored and the
    // reset goes on either way.
    if (QWidget *window = windowOf(this); window && !services.isMonitorActivated())
        services.setMonitorActivated(true, window, false, [](ActivationModificationResult) {});
    AppAppearanceManager::shared().resetToDefault();
    UserDefaultsSettings::resetToDefaults();
    services.resetMoveOfferDontShowState();
    // Has to follow the resets above, or the controls would keep showing the old values.
    updateData();
    AppNotification::CreateShowApplicationsAndRescanNotification();
    HelperSettings::setHelperIsNeedResetWindowSize(true);
}

// Starts the uninstall only for this view's own container and its own action link. Every other
// click ends early, also with true.
bool PreferencesAdvancedDocumentView::onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link)
{
    if (&container != uninstallTextViewContainer.data() || !unninstallPurgoUserActionLink)
        return true;
    // QVariant can convert a string to a QUrl as well, so canConvert alone does not show that the
    // link really holds a URL. The type check picks out real URLs, and anything else is parsed
    // from its text.
    const QUrl url = link.canConvert<QUrl>() && link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl()
                                                                                           : QUrl(link.toString());
    // QUrl turns schemes into lower case, so "userAction" comes back as "useraction"; a
    // case-sensitive comparison would reject the view's own link.
    if (url.scheme().compare(QStringLiteral("userAction"), Qt::CaseInsensitive) != 0)
        return true;
    // Both sides have passed through QUrl, so they were normalised in the same way before the
    // texts are compared.
    if (url.toString() != unninstallPurgoUserActionLink->toString())
        return true;
    uninstall();
    return true;
}

// Asks for confirmation and then hands over to the uninstaller. Nothing happens when the view has
// no window.
void PreferencesAdvancedDocumentView::uninstall()
{
    QWidget *window = windowOf(this);
    if (!window)
        return;
    const QString appName = PreferencesServices::current().appName();
    m_uninstallAlert = SystemAlert::make();
    m_uninstallAlert->setMessageText(PreferencesWCLocalizable::uninstallAppAlertMessageFor(appName));
    m_uninstallAlert->setInformativeText(PreferencesWCLocalizable::uninstallAppAlertTextFor(appName));
    // The perform button has to be added first: the callback goes on only for
    // alertFirstButtonReturn. With the two calls swapped, Cancel would start the uninstall.
    m_uninstallAlert->addButtonWithTitle(PreferencesWCLocalizable::uninstallAppAlertPerformButton());
    m_uninstallAlert->addButtonWithTitle(PreferencesWCLocalizable::uninstallAppAlertCancelButton());
    // Return must not uninstall: the first button has no key equivalent.
    m_uninstallAlert->setReturnButtonIndex(std::nullopt);
    ColoredAlert::applyDarkColorCustomizationIfNeeded(*m_uninstallAlert);
    const QPointer<PreferencesAdvancedDocumentView> self(this);
    PreferencesServices::current().presentSheet(m_uninstallAlert, window, [self](ModalResponse response) {
        if (!self)
            return;
        self->m_uninstallAlert.reset();
        if (response != ModalResponseCode::alertFirstButtonReturn)
            return;
        // The registered notifications are removed before the uninstaller starts, and only once
        // the user has confirmed.
        PreferencesServices::current().removeAllRegisteredNotifications();
        self->m_rudivavevor.uninstall([self](const BashTaskExecutionResult &result) {
            // Two outcomes count as failure: the task did not run at all, or it ran and reported
            // an error. The view is checked again because it may have gone while the task was
            // running.
            if (self && (!result.taskPerformed || result.firstError()))
                self->showUninstallFailure(result);
        });
    });
}

// The reason stays empty when the task did not run and left no error. The warning is logged before
// the window check, so a failure leaves a trace even when no sheet can be shown.
void PreferencesAdvancedDocumentView::showUninstallFailure(const BashTaskExecutionResult &result)
{
    QWidget *window = windowOf(this);
    const QString reason = result.firstError() ? result.firstError()->message() : QString();
    qWarning() << "The uninstallation did not finish:" << reason;
    if (!window)
        return;
    const QString appName = PreferencesServices::current().appName();
    const auto alert = ColoredAlert::ColoredAlertWithMessageText(PreferencesWCLocalizable::uninstallAppAlertMessageFor(appName),
                                                                 QStringLiteral("OK"), reason);
    PreferencesServices::current().presentSheet(alert, window, [](ModalResponse) {});
}

PreferencesAdvancedView::PreferencesAdvancedView(QWidget *parent) : NSViewWindowNotDraggable(parent)
{
    setObjectName(QStringLiteral("PreferencesAdvancedView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollView = new QScrollArea(this);
    scrollView->setFrameShape(QFrame::NoFrame);
    // Lets the document follow the width of the frame; as the horizontal bar is off, content that
    // is too wide could not be scrolled to.
    scrollView->setWidgetResizable(true);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->viewport()->setAutoFillBackground(false);
    documentView = new PreferencesAdvancedDocumentView;
    // The scroll area takes ownership of the document, which is why it was created without a
    // parent.
    scrollView->setWidget(documentView);
    // Must follow setWidget, because QScrollArea switches the background fill of its widget on
    // there.
    documentView->setAutoFillBackground(false);
    // The frame is as tall as the controls.
    scrollView->setMinimumHeight(documentView->sizeHint().height());
    layout->addWidget(scrollView);
    // The first load of the stored values, so the tab is already filled in when the constructor
    // returns.
    documentView->updateData();
}

// Does the same as updateData. The pointer is checked because a QPointer turns null when the
// document is destroyed.
void PreferencesAdvancedView::loadDefaultInformation()
{
    if (documentView)
        documentView->updateData();
}

void PreferencesAdvancedView::updateData()
{
    if (documentView)
        documentView->updateData();
}

} // namespace purgo
