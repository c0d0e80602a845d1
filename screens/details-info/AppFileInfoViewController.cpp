/*
 * Builds the view that shows a file's version and dates, its permissions and a summary text, and
 * keeps it in step with one stored configuration. loadView makes the empty widgets, viewDidLoad
 * fills them, and setConfig stores a configuration and repeats the same section updates, so a
 * configuration may arrive before or after the view is loaded. The summary section also changes
 * later: a settings notice, a closed help popup or a late summary answer leads back into it. The
 * factory at the end loads the view before handing the controller out and turns an item's version
 * and dates into texts.
 */
#include "screens/details-info/AppFileInfoViewController.h"

#include "screens/details/AIHelpPopup.h"
#include "engine/details-core/AIAppAppInfoConfig.h"
#include "engine/details-core/AIFileInsightRequest.h"
#include "screens/details-info/InformationTable.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "screens/permissions/AppPermissionsVC.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QUrl>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

constexpr int SectionSpacing = 12;

QWidget *filled(QWidget *container, QWidget *child)
{
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    return container;
}

} // namespace

/// Hands the summary text's link clicks to the controller while it lives.
class AppFileInfoViewControllerImpl::LinkDelegate final : public TQTextViewContainerDelegate
{
public:
    explicit LinkDelegate(AppFileInfoViewControllerImpl *owner) : m_owner(owner) {}
    bool onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link) override
    {
        return m_owner ? m_owner->onTQTextViewContainerClickedOnLink(container, link) : true;
    }

private:
    // The text container is handed this delegate as a shared pointer and may keep it past the
    // controller's end, hence a pointer that turns null.
    QPointer<AppFileInfoViewControllerImpl> m_owner;
};

const QString AppFileInfoViewControllerImpl::openInstructionPopupLink = QStringLiteral("userAction://openInstructionPopup");

AppFileInfoPresenterConfig defaultFileInfoConfig()
{
    // The summary source is an object and not null because updateAISection dereferences it without
    // a test. The closing 0 is the app type for which the permissions and summary sections can
    // appear.
    return {{}, std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{}, AppPermissionTypeSet{}),
            std::make_shared<const AIAppAppInfoConfig>(), 0};
}

AppFileInfoViewControllerImpl::AppFileInfoViewControllerImpl(const QString &nibName, AppFileInfoEnvironment environment)
    : ViewController(nibName), m_environment(std::move(environment)), m_infoTableController(std::make_shared<InformationTable>()),
      m_appPermissionsVC(std::make_shared<AppPermissionsVC>()), m_linkDelegate(std::make_shared<LinkDelegate>(this)),
      m_sectionsTitleStyle(MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail,
                                                               std::nullopt, std::nullopt, FigmaTextStyle::body_104)),
      m_config(defaultFileInfoConfig())
{
    // Empty callbacks are filled in here once, so the later calls need no test. The default for
    // the setting reads it at the time of the call, which is how a changed setting is seen at the
    // next evaluation.
    if (!m_environment.presentHelpPopup)
        m_environment.presentHelpPopup = [](std::function<void()> completion) {
            AIHelpPopupPresenterImpl::showWithCompletion(std::move(completion));
        };
    if (!m_environment.isAISummaryEnabled)
        m_environment.isAISummaryEnabled = [] { return UserDefaultsSettings::isAISummaryEnabled(); };
}

AppFileInfoViewControllerImpl::~AppFileInfoViewControllerImpl() = default;

// The table and permissions containers stay empty here and get their contents in viewDidLoad. The
// second separator sits inside the permissions section, so hiding that section takes its line
// along.
void AppFileInfoViewControllerImpl::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("AppFileInfoViewController"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SectionSpacing);

    informationTitleLabel = new TQTextField(root);
    column->addWidget(informationTitleLabel);
    informationTableContainer = new QWidget(root);
    column->addWidget(informationTableContainer);
    separator = new ColoredView(root);
    separator->setFixedHeight(1);
    column->addWidget(separator);

    permissionsSectionContainer = new QWidget(root);
    auto *permissions = new QVBoxLayout(permissionsSectionContainer);
    permissions->setContentsMargins(0, 0, 0, 0);
    permissions->setSpacing(SectionSpacing);
    appPermissionsTitle = new TQTextField(permissionsSectionContainer);
    permissions->addWidget(appPermissionsTitle);
    accessInfoContainer = new QWidget(permissionsSectionContainer);
    permissions->addWidget(accessInfoContainer);
    separator2 = new ColoredView(permissionsSectionContainer);
    separator2->setFixedHeight(1);
    permissions->addWidget(separator2);
    column->addWidget(permissionsSectionContainer);

    aiAppInfoContainer = new QWidget(root);
    auto *summary = new QVBoxLayout(aiAppInfoContainer);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(8);
    aiAppSummary = new TQTextField(aiAppInfoContainer);
    summary->addWidget(aiAppSummary);
    aiAppInfoTextContainer = new TQTextViewContainer(aiAppInfoContainer);
    summary->addWidget(aiAppInfoTextContainer);
    column->addWidget(aiAppInfoContainer);
    column->addStretch(1);
    aiAppInfoTextContainer->awakeFromNib();
    setView(root);
}

// Needs the widgets of loadView. Step 5 shows whatever configuration is stored by then, be it the
// default or one passed to setConfig earlier.
void AppFileInfoViewControllerImpl::viewDidLoad()
{
    // 1. The summary text.
    aiAppInfoTextContainer->setDelegate(m_linkDelegate);
    aiAppInfoTextContainer->disableTextSelection();
    // 2. Separators.
    separator->setBackgroundColor(color(FigmaColor::stroke_1));
    separator2->setBackgroundColor(color(FigmaColor::stroke_1));
    // 3. Table and permissions.
    filled(informationTableContainer, m_infoTableController->view());
    filled(accessInfoContainer, m_appPermissionsVC->view());
    m_appPermissionsVC->setFixedWidth(permissionsFixedWidth);
    // 4. Titles.
    appPermissionsTitle->setAttributedStringValue(
        m_sectionsTitleStyle->convertString(AppDependenciesLocalizable::appPermissionsSectionTitle()));
    // 5. Content.
    updateInformationTable();
    updatePermissionsSection();
    updateAISection();
    // 6. General.
    informationTitleLabel->setAttributedStringValue(m_sectionsTitleStyle->convertString(AppDependenciesLocalizable::generalSectionTitle()));
    // 7. The settings notice.
    m_settingsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::AIAppSummarySettingsChangedNotificationName(), {},
        [self = QPointer<AppFileInfoViewControllerImpl>(this)](const platform::Notification &) {
            // The notice is handled through the main queue, where the controller may already be
            // gone; the weak pointer then makes it a no-op.
            if (self)
                self->updateAIAppInfo();
        },
        platform::DispatchQueue::main());
}

void AppFileInfoViewControllerImpl::setConfig(const AppFileInfoPresenterConfig &config)
{
    m_config = config;
    // A missing summary source becomes a new empty object, not a shared one. updateAISection
    // compares sources by pointer, so an answer still pending for the previous source no longer
    // matches.
    if (!m_config.aiAppInfoConfig)
        m_config.aiAppInfoConfig = std::make_shared<const AIAppAppInfoConfig>();
    if (!isViewLoaded())
        return;
    updateInformationTable();
    updatePermissionsSection();
    updateAISection();
}

void AppFileInfoViewControllerImpl::updateAIAppInfo()
{
    if (isViewLoaded())
        updateAISection();
}

void AppFileInfoViewControllerImpl::updateInformationTable()
{
    const AppFileGeneralInfoPresenterConfig &general = m_config.generalInfoConfig;
    m_infoTableController->setDatas({
        {AppDependenciesLocalizable::versionTitle(), general.version},
        {AppDependenciesLocalizable::modified(), general.modifiedDate},
        {AppDependenciesLocalizable::lastOpened(), general.lastOpenedDate},
        {AppDependenciesLocalizable::created(), general.createdDate},
    });
}

void AppFileInfoViewControllerImpl::updatePermissionsSection()
{
    const AppPermissionsInfo none(AppPermissionTypeSet{}, AppPermissionTypeSet{});
    const AppPermissionsInfo &info = m_config.permissionsInfoConfig ? *m_config.permissionsInfoConfig : none;
    const bool show = m_config.appType == 0 && info.permissionsAmount() >= 1;
    permissionsSectionContainer->setHidden(!show);
    if (show)
        m_appPermissionsVC->updateWithInfo(info);
}

// Builds the summary's text style at the first call and returns the same one afterwards. The first
// call also changes the link attributes of the text container, so loadView must have run.
const MarkupStyleBridge &AppFileInfoViewControllerImpl::aiSectionTextStyle()
{
    if (!m_aiSectionTextStyle) {
        auto bridge = std::make_shared<MarkupStyleBridge>();
        const QColor link = appropriateAppearance_cgColor(color(FigmaColor::link_state));
        bridge->setForegroundColor(link, QStringLiteral("link"));
        bridge->setLink(QUrl(openInstructionPopupLink), QStringLiteral("link"));
        QVariantMap attributes = aiAppInfoTextContainer->linkTextAttributes();
        attributes.insert(TextAttribute::foregroundColor, link);
        attributes.remove(TextAttribute::underlineStyle);
        aiAppInfoTextContainer->setLinkTextAttributes(attributes);
        bridge->applyFigmaStyle(MarkupStyleBridge::DefaultTag(), FigmaTextStyle::footnote_2, FigmaColor::text_7, TextAlignment::left,
                                LineBreakMode::byWordWrapping, std::nullopt);
        m_aiSectionTextStyle = bridge;
    }
    return *m_aiSectionTextStyle;
}

void AppFileInfoViewControllerImpl::showSummaryText(const QString &markup)
{
    // The converter reads tags in its input. The localised texts go in as they are, so that a link
    // tag in them works, while a summary from outside must pass through prepareString first.
    aiAppInfoTextContainer->setText(aiSectionTextStyle().convertString(markup));
}

// Decides in a fixed order: other app types hide the section, a ready description wins over what
// follows, then come the setting and model support, then model readiness, and last the request.
// Example: no description, setting on, model supported but not ready gives the not-enabled text;
// with the setting off the section is hidden.
void AppFileInfoViewControllerImpl::updateAISection()
{
    if (m_config.appType != 0) {
        aiAppInfoContainer->hide();
        return;
    }
    const AISummarySystem &system = m_environment.system;
    const bool modelAvailable = system.isModelReady();
    const bool modelSupported = system.isAtLeast16() && AIFileInsightRequest::isAppleIntelligenceSupported(system.model ? system.model() : nullptr);
    // This copy keeps the source alive to the end of the method, as cached below is a reference
    // into it.
    const std::shared_ptr<const AIAppAppInfoConfig> aiConfig = m_config.aiAppInfoConfig;
    const std::optional<QString> &cached = aiConfig->cachedDescription();
    const bool enabled = m_environment.isAISummaryEnabled();

    const QString title = !cached || (modelAvailable && enabled) ? AppDependenciesLocalizable::aiAppSummaryTitle()
                                                                 : AppDependenciesLocalizable::appSummaryTitle();
    aiAppSummary->setAttributedStringValue(m_sectionsTitleStyle->convertString(title));

    if (!cached && !(enabled && modelSupported)) {
        aiAppInfoContainer->hide();
        return;
    }
    aiAppInfoContainer->show();
    if (cached) {
        showSummaryText(MarkupStyleBridge::prepareString(*cached));
        return;
    }
    if (!modelAvailable) {
        showSummaryText(AppDependenciesLocalizable::aiSummaryNotEnabled());
        return;
    }
    // The progress text goes in before the request, because a getter that answers at once would
    // otherwise have its summary overwritten.
    showSummaryText(AppDependenciesLocalizable::aiSummaryInProgress());
    if (!aiConfig->getAppAIDescription())
        return;
    // The captured source identifies the request: after setConfig has put another in place, the
    // answer is dropped. Holding it also keeps its address from being reused. The answer touches
    // widgets directly, so it has to arrive on the main thread.
    aiConfig->getAppAIDescription()([self = QPointer<AppFileInfoViewControllerImpl>(this), aiConfig](const std::optional<QString> &summary) {
        if (!self || self->m_config.aiAppInfoConfig != aiConfig)
            return;
        if (!summary || summary->isEmpty()) {
            // Nothing to show: the section goes until it is evaluated again.
            self->aiAppInfoContainer->hide();
            return;
        }
        // This sets the text without showing the section, so an answer that comes after the
        // section was hidden leaves it hidden.
        self->showSummaryText(MarkupStyleBridge::prepareString(*summary));
    });
}

bool AppFileInfoViewControllerImpl::onTQTextViewContainerClickedOnLink(TQTextViewContainer &container, const QVariant &link)
{
    if (&container != aiAppInfoTextContainer.data())
        return true;
    const QUrl url = link.canConvert<QUrl>() ? link.toUrl() : QUrl(link.toString());
    // Scheme and host compare without case: the URL type keeps both in lower case.
    if (!url.isValid() || url.scheme().compare(QStringLiteral("userAction"), Qt::CaseInsensitive) != 0
        || url.host().compare(QStringLiteral("openInstructionPopup"), Qt::CaseInsensitive) != 0)
        return true;
    // When the popup closes the section is evaluated anew, so a model that became ready meanwhile
    // moves it from the not-enabled text to the request.
    m_environment.presentHelpPopup([self = QPointer<AppFileInfoViewControllerImpl>(this)] {
        if (self)
            self->updateAIAppInfo();
    });
    return true;
}

// --- factory -----------------------------------------------------------------------------------

std::unique_ptr<AppFileInfoViewController> AppFileInfoViewControllerFactoryImpl::makeViewController()
{
    auto controller = std::make_unique<AppFileInfoViewControllerImpl>();
    // Asking for the view makes the controller load it now, so its widgets exist before the first
    // setConfig.
    static_cast<void>(controller->view());
    return controller;
}

AppFileGeneralInfoPresenterConfig AppFileInfoViewControllerFactoryImpl::makeGeneralInfoConfig(const AppsContainer &item,
                                                                                              const ShortDateTimeFormatter &formatter) const
{
    const auto date = [&formatter](const std::optional<QDateTime> &value) {
        return value ? formatter.stringFromDate(*value) : QString();
    };
    // The values are matched by position: version, modified, last opened, created. Swapping two
    // dates would still compile and mislabel the table rows.
    return {item.getVersion().value_or(QStringLiteral("--")), date(item.getModifDate()), date(item.getLastAccessDate()),
            date(item.getCreationDate())};
}

} // namespace purgo
