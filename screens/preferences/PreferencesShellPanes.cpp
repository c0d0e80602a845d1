/*
 * Builds the General and Remove tabs in code, with section titles on the left and controls on the
 * right, and keeps the controls in step with the stored settings. Press handlers write the
 * settings and updateData reads them back. The General pane leaves its constructor without texts
 * or states: loadDefaultInformation must follow, which subscribes to the monitor's notification,
 * reads the settings and fills in the texts. The Remove pane does its own filling, since its
 * constructor ends in awakeFromNib. Both use the style builders and layout helpers at the top.
 */
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesShellPanes.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "foundation/preferences/ShellDefaults.h"
#include "screens/preferences/PreferencesServices.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

// Descriptions wrap at this width and the text view with the link is fixed to it, so both kinds of
// text fill the same column width.
constexpr double kControlsWidth = 560;

PreferencesCheckbox *checkbox(QWidget *parent)
{
    auto *box = new PreferencesCheckbox(parent);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

// Passing the pane to the constructor installs the grid as the pane's layout, so call this once
// per pane. Column 0 keeps at least 170 pixels for the section titles, however short they are, and
// column 1 takes the spare width.
QGridLayout *paneGrid(QWidget *pane)
{
    auto *grid = new QGridLayout(pane);
    grid->setContentsMargins(40, 24, 40, 28);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(22);
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace

namespace PreferencesPaneStyles {

std::shared_ptr<MarkupStyleBridge> checkboxTitle()
{
    return MarkupStyleBridge::attributedString(FigmaColor::preferences_text_title, TextAlignment::left,
                                               LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt,
                                               FigmaTextStyle::preferences_body2);
}

std::shared_ptr<MarkupStyleBridge> description()
{
    return MarkupStyleBridge::attributedString(FigmaColor::preferences_text_subtitle, TextAlignment::left,
                                               LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                               FigmaTextStyle::preferences_callout1);
}

// Put together by hand, not through attributedString like the two above: the text style and the
// right alignment are set one after the other, both under DefaultTag so that they meet on the same
// text.
std::shared_ptr<MarkupStyleBridge> sectionTitle()
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->objcApplyWithFigmaStyle(FigmaTextStyle::preferences_body2, FigmaColor::preferences_text_category,
                                    MarkupStyleBridge::DefaultTag());
    bridge->setDefaultParagraphStyleWithAlignment(TextAlignment::right, MarkupStyleBridge::DefaultTag());
    return bridge;
}

void addSection(QGridLayout *grid, TQTextField *title, const QList<QWidget *> &controls)
{
    // An empty QGridLayout already counts one row, so the first section lands in row 1 and the
    // next ones in rows 2 and 3. Add sections before the stretch row is set, because setRowStretch
    // on a new row raises the count too.
    const int row = grid->rowCount();
    grid->addWidget(title, row, 0, Qt::AlignRight | Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        column->addWidget(control, 0, Qt::AlignLeft);
    grid->addLayout(column, row, 1, Qt::AlignTop);
}

TQTextField *wrappingLabel(QWidget *parent, double width)
{
    auto *label = new TQTextField(parent);
    label->setPreferredMaxLayoutWidth(width);
    return label;
}

} // namespace PreferencesPaneStyles

using namespace PreferencesPaneStyles;

// ---- General

PreferencesGeneralView::PreferencesGeneralView(QWidget *parent) : NSViewWindowNotDraggableOldObjc(parent)
{
    setObjectName(QStringLiteral("PreferencesGeneralView"));
    auto *grid = paneGrid(this);
    firstSectionTitle = new TQTextField(this);
    secondSectionTitle = new TQTextField(this);
    thirdSectionTitle = new TQTextField(this);
    m_pMonitorTrashFolder = checkbox(this);
    m_pMonitorTrashFolderDescriptionLabel = wrappingLabel(this, kControlsWidth);
    m_pUnsafeUninstallMode = checkbox(this);
    m_pUnsafeUninstallModeDescriptionLabel = wrappingLabel(this, kControlsWidth);
    m_pSendAnonymousData = checkbox(this);
    sendAnonymousDataTextView = new TQTextViewContainer(this);
    sendAnonymousDataTextView->awakeFromNib();
    sendAnonymousDataTextView->setFixedWidth(static_cast<int>(kControlsWidth));
    addSection(grid, firstSectionTitle, {m_pMonitorTrashFolder, m_pMonitorTrashFolderDescriptionLabel});
    addSection(grid, secondSectionTitle, {m_pUnsafeUninstallMode, m_pUnsafeUninstallModeDescriptionLabel});
    addSection(grid, thirdSectionTitle, {m_pSendAnonymousData, sendAnonymousDataTextView});
    // With three sections in rows 1 to 3 the count is 4, so the stretch goes to the unused row 4.
    // It takes the spare height and keeps the sections packed at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    // The system-applications switch is hidden until the pane is loaded.
    m_pUnsafeUninstallMode->setHidden(true);
    m_pUnsafeUninstallModeDescriptionLabel->setHidden(true);

    connect(m_pMonitorTrashFolder, &Button::activated, this, [this] { onMonitorTrashFolderButtonPressed(); });
    connect(m_pUnsafeUninstallMode, &Button::activated, this, [this] { onUnsafeUninstallModeButtonPressed(); });
    connect(m_pSendAnonymousData, &Button::activated, this, [this] { onSendAnonymousDataButtonPressed(); });
}

PreferencesGeneralView::~PreferencesGeneralView() = default;

void PreferencesGeneralView::loadDefaultInformation()
{
    // Subscribed before updateData reads the state, so a change that falls between the two still
    // reaches the pane. The callback runs from the main queue, where it may touch widgets, and can
    // still be waiting there when the view is gone, hence the QPointer.
    m_monitorObserver = platform::NotificationCenter::defaultCenter().addObserver(
        MonitorTrashActivatorController::valueChangedNotificationName(), {},
        [self = QPointer<PreferencesGeneralView>(this)](const platform::Notification &) {
            if (self)
                self->onMonitorTrashFolderValueChanged();
        },
        platform::DispatchQueue::main());
    updateData();
    m_pUnsafeUninstallMode->setHidden(false);
    m_pUnsafeUninstallModeDescriptionLabel->setHidden(false);

    const auto title = checkboxTitle();
    const auto text = description();
    const auto section = sectionTitle();
    m_pMonitorTrashFolder->setStyledTitle(PreferencesWCLocalizable::firstSectionButtonTitle(), title);
    m_pUnsafeUninstallMode->setStyledTitle(PreferencesWCLocalizable::secondSectionButtonTitle(), title);
    m_pSendAnonymousData->setStyledTitle(PreferencesWCLocalizable::thirdSectionButtonTitle(), title);
    m_pMonitorTrashFolderDescriptionLabel->setAttributedStringValue(
        text->convertString(PreferencesWCLocalizable::firstSectionDescription()));
    m_pUnsafeUninstallModeDescriptionLabel->setAttributedStringValue(
        text->convertString(PreferencesWCLocalizable::secondSectionDescription()));
    firstSectionTitle->setAttributedStringValue(section->convertString(PreferencesWCLocalizable::generalTabFirstSectionTitle()));
    secondSectionTitle->setAttributedStringValue(section->convertString(PreferencesWCLocalizable::generalTabSecondSectionTitle()));
    thirdSectionTitle->setAttributedStringValue(section->convertString(PreferencesWCLocalizable::generalTabThirdSectionTitle()));
    configureSendAnonymousDataDescriptionTextField();
}

void PreferencesGeneralView::updateData()
{
    const PreferencesServices &services = PreferencesServices::current();
    // Both conditions must hold: with the monitor running but the program outside the Applications
    // folder, the box shows off.
    m_pMonitorTrashFolder->setOn(services.isAppInApplicationsFolder() && services.monitorTrashFolderIsActive());
    m_pUnsafeUninstallMode->setOn(UserDefaultsSettings::unsafeUninstallMode());
    m_pSendAnonymousData->setOn(AnalyticsDefaults().sendAnonymousData());
}

void PreferencesGeneralView::onMonitorTrashFolderButtonPressed()
{
    const PreferencesServices &services = PreferencesServices::current();
    ShellDefaults::setShowMonitorTrashFolderAlertButton(false);
    // Stays disabled until the completion comes back, so a second press cannot start another
    // switch while the first is under way.
    m_pMonitorTrashFolder->setEnabled(false);
    if (!services.isAppInApplicationsFolder())
        m_pMonitorTrashFolder->setOn(false);
    const bool on = m_pMonitorTrashFolder->isOn();
    const QPointer<PreferencesGeneralView> self(this);
    // Nothing here relies on when the completion comes or on which thread: it hops to the main
    // thread before touching a widget and checks there whether the view still exists.
    services.setMonitorActivated(on, windowOf(this), true, [self](ActivationModificationResult result) {
        platform::onMain([self, result] {
            if (!self)
                return;
            self->m_pMonitorTrashFolder->setEnabled(true);
            // On notChanged the box still shows what the user clicked, so the real state is read
            // back. Another result leaves the box as clicked.
            if (result == ActivationModificationResult::notChanged)
                self->updateData();
        });
    });
}

// Unlike updateData, this touches just the monitor's box. Outside the Applications folder the
// change is ignored and the box keeps its state, which updateData has set to off.
void PreferencesGeneralView::onMonitorTrashFolderValueChanged()
{
    const PreferencesServices &services = PreferencesServices::current();
    if (services.isAppInApplicationsFolder())
        m_pMonitorTrashFolder->setOn(services.monitorTrashFolderIsActive());
}

void PreferencesGeneralView::onUnsafeUninstallModeButtonPressed()
{
    // Stored before the notification goes out, so a rescan it starts reads the new value.
    UserDefaultsSettings::setUnsafeUninstallMode(m_pUnsafeUninstallMode->isOn());
    AppNotification::CreateStartRescanNotification();
}

void PreferencesGeneralView::onSendAnonymousDataButtonPressed()
{
    AnalyticsDefaults().setSendAnonymousData(m_pSendAnonymousData->isOn());
}

void PreferencesGeneralView::configureSendAnonymousDataDescriptionTextField()
{
    // The bridge doubles as the first-call flag. The link's target and look are set up once, and
    // later calls just convert the text again.
    if (!m_descriptionStyleBridge) {
        m_descriptionStyleBridge = description();
        if (const auto url = PreferencesServices::current().anonymousDataTermsURL())
            m_descriptionStyleBridge->setLink(*url, QStringLiteral("link"));
        // Starts from the present attributes, so whatever else the text view has set for links
        // survives.
        QVariantMap attributes = sendAnonymousDataTextView->linkTextAttributes();
        attributes.insert(TextAttribute::foregroundColor, colourAttribute(color(FigmaColor::link_state)));
        attributes.insert(TextAttribute::underlineStyle, 0);
        sendAnonymousDataTextView->setLinkTextAttributes(attributes);
    }
    sendAnonymousDataTextView->setText(m_descriptionStyleBridge->convertString(PreferencesWCLocalizable::thirdSectionDescription()));
}

// ---- Remove

PreferencesRemoveView::PreferencesRemoveView(QWidget *parent) : NSViewWindowNotDraggableOldObjc(parent)
{
    setObjectName(QStringLiteral("PreferencesRemoveView"));
    auto *grid = paneGrid(this);
    firstSectionTitle = new TQTextField(this);
    secondSectionTitle = new TQTextField(this);
    thirdSectionTitle = new TQTextField(this);
    moveToTrashButton = new TQPreferencesRadioButton(this);
    moveToTrashDescriptionTextField = wrappingLabel(this, kControlsWidth);
    deleteWithoutTrashButton = new TQPreferencesRadioButton(this);
    deleteWithoutTrashDescriptionTextField = wrappingLabel(this, kControlsWidth);
    showSuccessfulRemoveWindow = checkbox(this);
    remindToCheckButton = checkbox(this);
    remindToCheckDescriptionTextField = wrappingLabel(this, kControlsWidth);
    addSection(grid, firstSectionTitle,
               {moveToTrashButton, moveToTrashDescriptionTextField, deleteWithoutTrashButton, deleteWithoutTrashDescriptionTextField});
    addSection(grid, secondSectionTitle, {showSuccessfulRemoveWindow});
    addSection(grid, thirdSectionTitle, {remindToCheckButton, remindToCheckDescriptionTextField});
    grid->setRowStretch(grid->rowCount(), 1);

    connect(moveToTrashButton, &Button::activated, this, [this] { removePermanentlyButtonSelector(moveToTrashButton); });
    connect(deleteWithoutTrashButton, &Button::activated, this,
            [this] { removePermanentlyButtonSelector(deleteWithoutTrashButton); });
    // bindCheckbox ties these boxes to their settings, which is why they have no press handler and
    // updateData leaves them out.
    bindCheckbox(*showSuccessfulRemoveWindow, ShellDefaults::settings().showSuccessfulRemoveWindow);
    bindCheckbox(*remindToCheckButton, PreferencesModel::shared()->showAdviceToClean());
    // The radios follow a change made elsewhere (the reset of all settings).
    connect(ShellDefaults::settings().removeFilesPermanently.get(), &PreferenceItemBase::changed, this, [this] { updateData(); });
    // Must stay last, as it fills the controls created above. A virtual call from a constructor
    // runs this class's version, so an override in a subclass would not be reached here.
    awakeFromNib();
}

PreferencesRemoveView::~PreferencesRemoveView() = default;

void PreferencesRemoveView::awakeFromNib()
{
    NSViewWindowNotDraggableOldObjc::awakeFromNib();
    const auto title = checkboxTitle();
    const auto text = description();
    const auto section = sectionTitle();
    moveToTrashButton->setTitle(PreferencesWCLocalizable::moveToTrashTitle());
    deleteWithoutTrashButton->setTitle(PreferencesWCLocalizable::deleteWithoutTrashTitle());
    showSuccessfulRemoveWindow->setStyledTitle(PreferencesWCLocalizable::showSuccessfulRemoveWindowTitle(), title);
    remindToCheckButton->setStyledTitle(PreferencesWCLocalizable::remindToRegularlyCleanUpUnusedApplicationsTitle(), title);
    moveToTrashDescriptionTextField->setAttributedStringValue(text->convertString(PreferencesWCLocalizable::moveToTrashDescription()));
    deleteWithoutTrashDescriptionTextField->setAttributedStringValue(
        text->convertString(PreferencesWCLocalizable::deleteWithoutTrashDescription()));
    // The application's name is asked for while the pane is being constructed, so replacement
    // services have to be in place through PreferencesServices::set before that.
    remindToCheckDescriptionTextField->setAttributedStringValue(text->convertString(
        PreferencesWCLocalizable::remindToRegularlyCleanUpUnusedApplicationsDescriptionFor(PreferencesServices::current().appName())));
    firstSectionTitle->setAttributedStringValue(section->convertString(PreferencesWCLocalizable::removeTabFirstSectionTitle()));
    secondSectionTitle->setAttributedStringValue(section->convertString(PreferencesWCLocalizable::removeTabSecondSectionTitle()));
    thirdSectionTitle->setAttributedStringValue(section->convertString(PreferencesWCLocalizable::removeTabThirdSectionTitle()));
    loadDefaultInformation();
}

void PreferencesRemoveView::loadDefaultInformation()
{
    updateData();
}

void PreferencesRemoveView::updateData()
{
    // One stored flag drives both radios in opposite states, so exactly one is on: true gives 0
    // for the Trash and 1 for permanent deletion.
    const bool permanently = ShellDefaults::removeFilesPermanently();
    moveToTrashButton->setState(permanently ? 0 : 1);
    deleteWithoutTrashButton->setState(permanently ? 1 : 0);
}

void PreferencesRemoveView::removePermanentlyButtonSelector(QObject *sender)
{
    if (sender == moveToTrashButton)
        ShellDefaults::setRemoveFilesPermanently(false);
    else if (sender == deleteWithoutTrashButton)
        ShellDefaults::setRemoveFilesPermanently(true);
    // Needed even when the stored value did not change: pressing the radio that is already chosen
    // stores the same value, and this puts both buttons back to the state the flag calls for.
    updateData();
}

} // namespace purgo
