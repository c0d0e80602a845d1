#include "toolkit/common-controls/diskaccess/DiskAccessView.h"

#include "toolkit/common-controls/diskaccess/GuidanceForm.h"
#include "toolkit/common-controls/diskaccess/TQDiskAccessLocalizable.h"

#include <QtCore/QVersionNumber>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

// The form's places, in points: the illustration's size and the text column's margins.
constexpr QSize ScreenshotContainerSize(262, 237);
constexpr int TextColumnInset = 40;
constexpr int TitleToDescription = 10;
constexpr int DescriptionToLink = 6;

/// The form "TQDiskAccessVC": the illustration (picture, help, icon plate) above the title, the
/// description, the link and the button; the note for systems without the permission.
struct TQDiskAccessForm
{
    static void build(TQDiskAccessVC &vc)
    {
        auto *view = new diskaccess_internal::FormView;
        view->resize(TQDiskAccessVC::defaultSize);
        const QPointer<TQDiskAccessVC> owner(&vc);
        view->onLayout = [owner] {
            if (owner)
                owner->relayout();
        };
        vc.leftContainerImageView = new ImageView(view);
        vc.customScreenshotContainerView = new View(view);
        vc.logoBackgroundView = new ColoredView(view);
        vc.logoViewContainer = new View(vc.logoBackgroundView);
        vc.logoContainerHeightConstraint = {120};
        vc.logoContainerWidthConstraint = {120};
        vc.logoContainerBottomConstraint = {24};
        vc.titleField = new TQTextField(view);
        vc.descriptionTextViewContainer = new TQDecorativeTextViewContainer(view);
        vc.instructionBtn = new TQCustomLinkButton(view);
        vc.actionBtn = new HoverCustomButton(view);
        vc.noAccessNeededField = new TQTextField(view);
        vc.descriptionTextViewContainer->awakeFromNib();
        diskaccess_internal::prepareFormButton(*vc.actionBtn, ImagePosition::imageOverlaps);
        QObject::connect(vc.instructionBtn, &Button::activated, &vc, [&vc] { vc.linkButtonPressed(); });
        QObject::connect(vc.actionBtn, &Button::activated, &vc, [&vc] { vc.actionButtonPressed(); });
        vc.setView(view);
    }
};

} // namespace

TQDiskAccessVC::TQDiskAccessVC() : TQAccessViewController(QStringLiteral("TQDiskAccessVC"))
{
    diskaccess_internal::registerForm<TQDiskAccessVC>(nibName(), &TQDiskAccessForm::build);
    static_cast<void>(view());
}

TQDiskAccessVC::~TQDiskAccessVC() = default;

void TQDiskAccessVC::viewDidLoad()
{
    TQAccessViewController::viewDidLoad();
    if (m_configurator)
        apply(*m_configurator);
}

void TQDiskAccessVC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    if (m_configurator)
        apply(*m_configurator);
}

QString TQDiskAccessVC::descriptionText(const Configurator &c) const
{
    if (c.isDiskAccessGranted)
        return TQDiskAccessLocalizable::fullDiskAccessGrantedDescriptionWithAppName(c.appName);
    return m_environment.isNewSystem() ? TQDiskAccessLocalizable::grantDiskAccessStepsDescriptionStartFromVenturaWithAppName(c.appName)
                                       : TQDiskAccessLocalizable::grantDiskAccessStepsWithAppName(c.appName);
}

void TQDiskAccessVC::apply(const Configurator &c)
{
    if (!isViewLoaded())
        return;
    // The link, the title, the look of links in the description.
    if (instructionBtn) {
        instructionBtn->setLinkStyle(c.linkBtnStyle);
        instructionBtn->setColor(c.linkBtnColor);
        instructionBtn->setUrl(c.linkBtnURL);
    }
    if (titleField)
        titleField->setAttributedStringValue(diskaccess_internal::styledText(
            c.titleStyle, c.isDiskAccessGranted ? TQDiskAccessLocalizable::fullDiskAccessGrantedTitleWithAppName(c.appName)
                                                : c.titleString));
    if (descriptionTextViewContainer) {
        descriptionTextViewContainer->setLinkTextAttributes(c.linkTextAttributes);
        // The description, its inset and its decorations.
        if (c.descriptionTextInset)
            descriptionTextViewContainer->setCustomTextContainerInset(c.descriptionTextInset->width(),
                                                                     c.descriptionTextInset->height());
        descriptionTextViewContainer->setText(diskaccess_internal::styledText(c.descriptionStyle.attrStringStyle, descriptionText(c)));
        for (auto it = c.descriptionStyle.decorativeTextViewStyles.cbegin(); it != c.descriptionStyle.decorativeTextViewStyles.cend(); ++it)
            descriptionTextViewContainer->setTagStyle(it.value(), it.key());
        descriptionTextViewContainer->updateText();
    }
    // The button and the link's title.
    if (actionBtn) {
        if (c.actionBtnStyle)
            actionBtn->applyStyleModifier(*c.actionBtnStyle);
        actionBtn->setImages(c.actionButtonImgSet);
        actionBtn->setTitle(m_environment.isNewSystem() ? TQDiskAccessLocalizable::btnTitleOpenSettingsToGrantAccess()
                                                        : TQDiskAccessLocalizable::btnTitleOpenPreferencesToGrantAccess());
        actionBtn->applyStyleModifier(CompoundCustomButtonStyleModifier(
            {CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textMargin(25, 25)})}));
    }
    if (instructionBtn)
        instructionBtn->setTitle(TQDiskAccessLocalizable::linkTitleReadDetailedInstruction());
    // The illustration.
    if (leftContainerImageView) {
        leftContainerImageView->setImage(QImage());
        leftContainerImageView->hide();
    }
    if (c.hideLogoView) {
        if (!c.leftContainerImageViewContent.isNull()) {
            dropHelp();
            if (leftContainerImageView) {
                leftContainerImageView->setImage(c.leftContainerImageViewContent);
                leftContainerImageView->show();
            }
        } else {
            showNewHelp(c.grantAccessHelpViewConfig);
        }
    }
    if (logoBackgroundView)
        logoBackgroundView->setVisible(!c.hideLogoView);
    if (actionBtn)
        actionBtn->setVisible(!c.hideActionButton);
    if (noAccessNeededField)
        noAccessNeededField->setAttributedStringValue(
            diskaccess_internal::styledText(c.noAccessNeededStyle, TQDiskAccessLocalizable::fullDiskAccessIsNotRequired()));
    // The plate.
    applyLogoViewConfigurator(c.logoViewConfigurator);
    // Visibility by system, then the lengths of the state.
    updateForSystemVersion(c);
    imageVieTopConstraint.constant = 2;
    descriptionTopConstraint.constant = c.isDiskAccessGranted ? 264 : (!c.leftContainerImageViewContent.isNull() ? 277 : 273);
    screenshotContainerTopConstraint.constant = c.isDiskAccessGranted ? 38 : 26;
    screenshotContainerXCenterConstraint.constant = c.isDiskAccessGranted ? 17 : 29;
    actionButtonTopConstraint.active = c.isDiskAccessGranted ? false : !c.hideLinkButton;
    actionButtonTopSecondaryConstraint.active = c.hideLinkButton;
    relayout();
}

void TQDiskAccessVC::updateForSystemVersion(const Configurator &c)
{
    const bool isNew = m_environment.isAtLeast(QVersionNumber(10, 14));
    if (noAccessNeededField)
        noAccessNeededField->setVisible(!isNew);
    for (QWidget *view : {static_cast<QWidget *>(customScreenshotContainerView), static_cast<QWidget *>(leftContainerImageView),
                          static_cast<QWidget *>(titleField), static_cast<QWidget *>(descriptionTextViewContainer),
                          static_cast<QWidget *>(logoBackgroundView)}) {
        if (view)
            view->setVisible(isNew);
    }
    actionButtonBottomConstraint.active = isNew;
    descriptionTopConstraint.active = isNew;
    if (instructionBtn)
        instructionBtn->setVisible(isNew && !c.hideLinkButton);
    if (!isNew && actionBtn)
        actionBtn->hide();
}

void TQDiskAccessVC::runLogoAnimation()
{
    if (m_configurator)
        animateLogo(m_configurator->logoViewConfigurator);
}

void TQDiskAccessVC::actionButtonPressed()
{
    if (m_configurator && m_configurator->actionBtnAction)
        m_configurator->actionBtnAction();
}

void TQDiskAccessVC::relayout()
{
    QWidget *host = isViewLoaded() ? view() : nullptr;
    if (!host)
        return;
    const int width = host->width();
    const int centre = width / 2;
    // The illustration: the picture from its top, the help centred with its offset, the plate
    // above the text block.
    if (leftContainerImageView)
        leftContainerImageView->setGeometry(0, int(imageVieTopConstraint.constant), width,
                                            std::max(0, int(descriptionTopConstraint.constant - imageVieTopConstraint.constant)));
    if (customScreenshotContainerView)
        customScreenshotContainerView->setGeometry(
            centre - ScreenshotContainerSize.width() / 2 + int(screenshotContainerXCenterConstraint.constant) - 17,
            int(screenshotContainerTopConstraint.constant) - 26, ScreenshotContainerSize.width(), ScreenshotContainerSize.height());
    const int top = descriptionTopConstraint.active ? int(descriptionTopConstraint.constant) : 40;
    if (logoBackgroundView) {
        const int w = int(logoContainerWidthConstraint.constant);
        const int h = int(logoContainerHeightConstraint.constant);
        logoBackgroundView->setGeometry(centre - w / 2, top - int(logoContainerBottomConstraint.constant) - h, w, h);
        if (logoViewContainer)
            logoViewContainer->setGeometry(logoBackgroundView->rect());
    }
    // The text block.
    const int column = width - 2 * TextColumnInset;
    int y = top;
    if (titleField && !titleField->isHidden()) {
        titleField->setPreferredMaxLayoutWidth(column);
        const QSize text = titleField->sizeHint();
        titleField->setGeometry(centre - std::min(text.width(), column) / 2, y, std::min(text.width(), column), text.height());
        y += text.height() + TitleToDescription;
    }
    if (descriptionTextViewContainer && !descriptionTextViewContainer->isHidden()) {
        const QSizeF text = descriptionTextViewContainer->sizeForWidth(column);
        const int w = std::min(column, int(std::ceil(text.width())));
        descriptionTextViewContainer->setGeometry(centre - w / 2, y, w, int(std::ceil(text.height())));
        y += int(std::ceil(text.height()));
    }
    const int descriptionBottom = y;
    if (instructionBtn) {
        const QSize link = instructionBtn->sizeHint();
        instructionBtn->setGeometry(centre - link.width() / 2, descriptionBottom + DescriptionToLink, link.width(), link.height());
    }
    if (actionBtn) {
        const QImage &picture = m_configurator ? m_configurator->actionButtonImgSet.image : QImage();
        const int w = picture.isNull() ? int(std::ceil(actionBtn->intrinsicContentSize().width()))
                                       : int(std::ceil(picture.width() / picture.devicePixelRatio()));
        int buttonTop = descriptionBottom;
        if (actionButtonTopConstraint.active && instructionBtn)
            buttonTop = instructionBtn->geometry().bottom() + 1 + int(actionButtonTopConstraint.constant);
        else if (actionButtonTopSecondaryConstraint.active)
            buttonTop = descriptionBottom + int(actionButtonTopSecondaryConstraint.constant);
        else
            buttonTop = descriptionBottom + int(actionButtonTopConstraint.constant);
        actionBtn->setGeometry(centre - w / 2, buttonTop, w, actionButtonHeight);
    }
    if (noAccessNeededField) {
        noAccessNeededField->setPreferredMaxLayoutWidth(column);
        const QSize text = noAccessNeededField->sizeHint();
        noAccessNeededField->setGeometry(centre - text.width() / 2, (host->height() - text.height()) / 2, text.width(), text.height());
    }
}

// ---- the window

TQDiskAccessWC::TQDiskAccessWC() : TQAccessWindowController(QStringLiteral("TQDiskAccessWC")) {}

void TQDiskAccessWC::showDiskAccessView(const TQDiskAccessVC::Configurator &configurator)
{
    m_diskAccessVC = std::make_shared<TQDiskAccessVC>();
    m_diskAccessVC->setEnvironment(environment());
    m_diskAccessVC->setConfigurator(configurator);
    addToContent(m_diskAccessVC->view());
}

} // namespace purgo
