/*
 * Explains why an item is still there after a removal and supplies the two buttons of that
 * explanation. UnremovedInfoBuilder classifies the error in its constructor, and build() turns the
 * class, the path and the error into texts, button styles and actions stored in an
 * UnremovedInfoImpl. UnremovedSystemExtension offers the same interface with fixed texts and a
 * restart action. The builder reaches outside services through the shared hooks(), where an empty
 * hook falls back to a built-in service, except for the administrator-permissions guide, which
 * then does nothing.
 */
#include "screens/extensions/UnremovedInfo.h"

#include "foundation/links/PGLink.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "foundation/cocoa-core/FullDiskAccessManager.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/Workspace.h"
#include "engine/removal-tasks/AppleScriptStandIn.h"
#include "foundation/utilities/AppErrors.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/UrlExtensions.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcUnremovedInfo, "purgo.extensions.unremoved")

constexpr int kWritePermissionDenied = 513;

// Used with "10.14" to decide whether full disk access matters, and with "13.0" to choose the
// wording of the request for it.
bool isAtLeast(const QString &version)
{
    // The root's version file, read now: the answer follows the system the program runs on.
    return MacOSVersion().isMacOSHasVersion(version, false, true);
}

// Title and style go together: with no button or no modifier neither is touched, so an explanation
// whose style was never set leaves the button's old title in place.
void applyTitleAndStyle(CustomButton *button, const QString &title, const CustomButtonStyleModifierPtr &modifier)
{
    if (!button || !modifier)
        return;
    button->setTitle(title);
    button->applyStyleModifier(*modifier);
}

} // namespace

// Lists the ordinary action style first and then a modifier that changes only the two images. The
// images are looked up inside the lambda, when the modifier runs, and not when this function is
// called.
CustomButtonStyleModifierPtr howToImagesActionButtonStyle()
{
    auto images = std::make_shared<CustomButtonStyleModifierImp>([](CustomButtonStyle &style) {
        style.image = namedImage(QStringLiteral("unremoved_files_hint_btn_Howto"));
        style.alternateImage = namedImage(QStringLiteral("unremoved_files_hint_btn_Howto_click"));
    });
    return std::make_shared<CompoundCustomButtonStyleModifier>(
        QList<CustomButtonStyleModifierPtr>{CustomButtonStyleModifierImp::actionButtonStyle(), images});
}

UnremovedInfoImpl::UnremovedInfoImpl(QString path, std::optional<platform::Error> error)
    : m_path(std::move(path)), m_error(std::move(error))
{
}

void UnremovedInfoImpl::leftActionApplyStyle(CustomButton *button)
{
    applyTitleAndStyle(button, m_leftActionTitle, m_leftStyle);
}

void UnremovedInfoImpl::rightButtonApplyStyle(CustomButton *button)
{
    applyTitleAndStyle(button, m_rightActionTitle, m_rightStyle);
}

// One instance for the whole process, created on first use and handed out for changing. The hooks
// are read at different times: fullAccessGranted in the builder's constructor, the popup hooks in
// build(), and the URL, guide and reveal hooks only at the click, so replacing one of those last
// three still affects explanations already built.
UnremovedInfoHooks &UnremovedInfoBuilder::hooks()
{
    static UnremovedInfoHooks installed;
    return installed;
}

// Guards the cast: 2 gives needFullDiskAccess, while -1 and 3 give no value. The upper bound has
// to grow with the enum.
std::optional<UnremovedInfoBuilder::InfoType> UnremovedInfoBuilder::infoTypeFromRawValue(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<InfoType>(rawValue);
}

// Builders must be owned by a shared_ptr, because build() calls shared_from_this(), which throws
// std::bad_weak_ptr for an object that has no such owner.
std::shared_ptr<UnremovedInfoBuilder> UnremovedInfoBuilder::make(const QString &path, const platform::Error &error,
                                                                 QWidget *window)
{
    return std::make_shared<UnremovedInfoBuilder>(path, error, window);
}

// Fixes the type once. For example, code 513 on 10.15 without full disk access gives
// needFullDiskAccess; the same error on 10.13, or with access granted, keeps defaultType.
UnremovedInfoBuilder::UnremovedInfoBuilder(QString path, platform::Error error, QWidget *window)
    : m_path(std::move(path)), m_error(std::move(error)), m_window(window)
{
    // Error codes are unique only within a domain, so both are compared. This test comes first so
    // that the sudoers error is never treated as a question of disk access.
    if (m_error.domain() == ErrorExtra::quilloryErrorDomain()
        && m_error.code() == ErrorExtra::sudoersFileHasWrongPermissionsErrorCode) {
        m_type = InfoType::wrongSudoPermissions;
    } else if (isAtLeast(QStringLiteral("10.14"))
               && (ErrorExtra::isPermissionError(m_error) || m_error.code() == kWritePermissionDenied)) {
        const auto &granted = hooks().fullAccessGranted;
        const bool hasAccess = granted ? granted() : TQFullDiskAccessManager::fullAccessGranted();
        // If access is already granted, asking for it could not help, so the general explanation
        // is used.
        m_type = hasAccess ? InfoType::defaultType : InfoType::needFullDiskAccess;
    }
}

// Returns a new explanation on each call. The type dates from construction, but the path is
// examined again now, so a folder that has vanished in the meantime is described as a file.
std::shared_ptr<UnremovedInfoImpl> UnremovedInfoBuilder::build()
{
    auto info = std::make_shared<UnremovedInfoImpl>(m_path, m_error);
    const bool isApplication = ApplicationDirectoryUtils::isApplicationAtPath(m_path);
    const QFileInfo file(m_path);
    // QFileInfo follows links, so a link to a folder counts as a folder.
    const bool isDirectory = file.exists() && file.isDir();

    // With wrongSudoPermissions an application skips this branch, and a bundle that is a folder on
    // disk gets the folder title.
    if (isApplication && m_type != InfoType::wrongSudoPermissions)
        info->setTitle(SelectedFilesLocalizable::unremovedFileHintTitleAboutApp());
    else if (isDirectory)
        info->setTitle(SelectedFilesLocalizable::unremovedFileHintTitleAboutFolder());
    else
        info->setTitle(SelectedFilesLocalizable::unremovedFileHintTitleAboutFile());

    // The name is text, never markup: escaped, then enclosed in its tag.
    const QString tag = Styles::unremovedFileStyleTag();
    // The two-argument arg() replaces all markers in one pass, so a file name that itself contains
    // "%1" is kept as it is. Chained arg() calls would fill in the marker inside the name.
    const QString name = QStringLiteral("<%1>%2</%1>").arg(tag, MarkupStyleBridge::prepareString(file.fileName()));
    // An error's description is outside text as well (it may name files).
    const QString description = MarkupStyleBridge::prepareString(m_error.message());
    QString subtitle;
    switch (m_type) {
    case InfoType::defaultType:
        // For this code the error's own description says more than the general text, so it comes
        // before the application, folder and file variants.
        if (m_error.code() == ErrorExtra::dontConfirmUnclokFilesErrorCode)
            subtitle = description;
        else if (isApplication)
            subtitle = SelectedFilesLocalizable::unremovedFileHintMessageAboutAppWithName(name);
        else if (isDirectory)
            subtitle = SelectedFilesLocalizable::unremovedFileHintMessageAboutFolderWithName(name);
        else
            subtitle = SelectedFilesLocalizable::unremovedFileHintMessageAboutFileWithName(name);
        break;
    case InfoType::wrongSudoPermissions:
        subtitle = description;
        break;
    case InfoType::needFullDiskAccess:
        subtitle = isAtLeast(QStringLiteral("13.0"))
                       ? SelectedFilesLocalizable::unremovedFileHintGrantAccessMessageLPSettingsWithFileName(name)
                       : SelectedFilesLocalizable::unremovedFileHintGrantAccessMessageWithFileName(name);
        break;
    }
    // The bridge needs both styles before it converts: one for the running text, and one for the
    // tag put around the name above, which gives the name the link colour.
    MarkupStyleBridge bridge;
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::popups_subtitle101, FigmaColor::text_10, TextAlignment::center,
                                   LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::body_302, FigmaColor::link_state, TextAlignment::center,
                                   LineBreakMode::byWordWrapping, tag);
    info->setAttributedSubtitle(bridge.convertString(subtitle));

    info->setLeftActionTitle(SelectedFilesLocalizable::unremovedFileHintButtonReadMore());
    info->setLeftActionStyleModifer(CustomButtonStyleModifierImp::actionButtonStyle());
    // This type has its own guide, opened through a hook with no fallback: if the hook is empty at
    // the click, nothing happens.
    if (m_type == InfoType::wrongSudoPermissions) {
        info->setLeftAction([] {
            if (const auto &open = hooks().openRestoreSudoPermissionsGuideURL)
                open();
        });
    } else {
        // Worked out here so that the action captures just a string and needs neither the builder
        // nor the error later.
        const QString tagForCode =
            m_error.code() == ErrorExtra::dontConfirmUnclokFilesErrorCode ? QStringLiteral("#1") : QString();
        info->setLeftAction([tagForCode] {
            const QString address = PGLinkItem::info(PGLink::protectedAppsHowTo).linkStrValue;
            const std::optional<QUrl> url = UrlExtensions::URLWithUTMmarksFromString(address, tagForCode);
            // No usable address means the click is silently ignored.
            if (!url)
                return;
            if (const auto &open = hooks().openURL)
                open(*url);
            else
                (void)platform::Workspace::openURL(*url);
        });
    }

    // The right-hand action holds the builder through this pointer, so path and window stay
    // reachable after the caller has dropped its own. No ownership cycle arises, because the
    // builder does not store the explanation.
    auto self = shared_from_this();
    if (m_type == InfoType::needFullDiskAccess) {
        info->setRightActionTitle(SelectedFilesLocalizable::unremovedFileHintButtonGrantFullAccess());
        info->setRightActionStyleModifer(howToImagesActionButtonStyle());
        // The configuration and the presenter are made during build(), not at the click; without a
        // hook a default configuration is used.
        const auto &configure = hooks().diskAccessInstructionPopupConfigurator;
        const TQDiskAccessInstructionPopupWC::Configurator configurator =
            configure ? configure() : TQDiskAccessInstructionPopupWC::Configurator{};
        const auto &makePresenter = hooks().makePresenter;
        std::shared_ptr<TQDiskAccessInstructionPopupPresenter> presenter =
            makePresenter ? makePresenter(configurator) : TQDiskAccessInstructionPopupPresenterImpl::create(configurator);
        info->setFullDiskAccessPresenter(presenter);
        // The explanation owns the presenter while the action only observes it, so an action
        // copied out and run after the presenter is gone does nothing.
        std::weak_ptr<TQDiskAccessInstructionPopupPresenter> weakPresenter = presenter;
        info->setRightAction([self, weakPresenter] {
            // m_window is a QPointer, so a window destroyed in the meantime arrives here as null
            // and not as a dangling pointer.
            if (const auto shown = weakPresenter.lock())
                shown->showAsSheet(self->m_window, {});
        });
    } else {
        info->setRightActionTitle(SelectedFilesLocalizable::unremovedFileHintButtonShowInFinder());
        info->setRightActionStyleModifer(CustomButtonStyleModifierImp::wideActionButtonStyle());
        info->setRightAction([self] {
            const QUrl url = QUrl::fromLocalFile(self->m_path);
            if (const auto &reveal = hooks().revealInFinder)
                reveal(url);
            else
                Workspace::revealInFinderUrl(url);
        });
    }
    return info;
}

UnremovedSystemExtension::UnremovedSystemExtension(QString path, std::optional<platform::Error> error)
    : m_path(std::move(path)), m_error(std::move(error))
{
}

// The leading "/" yields no part when splitting, so the five components count as four.
// "/Library/SystemExtensions/ABC/com.ex.net.systemextension" matches; a file inside that bundle
// has five parts and does not. Only the form of the path is tested, not whether anything exists
// there.
bool UnremovedSystemExtension::isSystemExtensionPath(const QString &path)
{
    // "/", "Library", "SystemExtensions", the identifier folder and the bundle, on the system
    // the root stands for.
    const QString logical = platform::SystemRoot::toLogical(path);
    const QStringList parts = logical.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.size() == 4 && logical.startsWith(QStringLiteral("/Library/SystemExtensions/"))
           && QFileInfo(logical).suffix() == QLatin1String("systemextension");
}

QString UnremovedSystemExtension::restartScript()
{
    return QStringLiteral("tell application \"System Events\"\n    restart\nend tell");
}

QString UnremovedSystemExtension::title() const
{
    return SelectedFilesLocalizable::unremovedSystemExtensionDialogueTitle();
}

// The text is fixed and contains no file name, so one default style is enough and nothing has to
// be escaped.
AttributedString UnremovedSystemExtension::attributedSubtitle() const
{
    return MarkupStyleBridge::attributedString(FigmaColor::text_10, TextAlignment::center, LineBreakMode::byWordWrapping,
                                               std::nullopt, std::nullopt, FigmaTextStyle::footnote3)
        ->convertString(SelectedFilesLocalizable::unremovedSystemExtensionDialogueDescription());
}

QString UnremovedSystemExtension::leftActionTitle() const
{
    return SelectedFilesLocalizable::unremovedFileCloseButtonTitle();
}

QString UnremovedSystemExtension::rightActionTitle() const
{
    return SelectedFilesLocalizable::unremovedFileCloseButtonRestartMac();
}

// The action captures nothing, so it may outlive this object. A failed restart is only logged; the
// caller gets no result.
OperationErrorInfo::Action UnremovedSystemExtension::rightAction() const
{
    return [] {
        // The AppleScript stand-in has no System Events: the script reports -1708 and nothing
        // restarts; the outcome is written as a diagnostic line either way.
        const AppleScriptStandIn::Outcome outcome = AppleScriptStandIn::run(restartScript());
        if (outcome.exitStatus != 0)
            qCWarning(lcUnremovedInfo) << "restart failed:" << QString::fromUtf8(outcome.standardError).trimmed();
        else
            qCInfo(lcUnremovedInfo) << "Restart requested";
    };
}

// Sets a title and a style although leftAction() is empty for this class, so whoever runs the
// action must allow for an empty one.
void UnremovedSystemExtension::leftActionApplyStyle(CustomButton *button)
{
    applyTitleAndStyle(button, leftActionTitle(), CustomButtonStyleModifierImp::actionButtonStyle());
}

// The restart button has the same look as the button that grants full disk access.
void UnremovedSystemExtension::rightButtonApplyStyle(CustomButton *button)
{
    applyTitleAndStyle(button, rightActionTitle(), howToImagesActionButtonStyle());
}

} // namespace purgo
