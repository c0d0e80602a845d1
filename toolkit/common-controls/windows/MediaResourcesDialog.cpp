#include "toolkit/common-controls/windows/MediaResourcesDialog.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/windows/PackageWindows.h"

namespace purgo {

namespace {

const QString &mediaResourcesNibName()
{
    static const QString name = QStringLiteral("TQMediaResourcesRemoveDialogWC");
    return name;
}

AttributedString styledMediaText(const AttributedStringGeneratorPtr &style, const QString &text)
{
    return style ? style->attributedString(text) : AttributedString{text, {}};
}

// Puts `view` into `container` in place of `previous`, below the container's other subviews and
// pinned by leading, top, width and height.
void replacePinnedView(QWidget *container, QWidget *previous, QWidget *view)
{
    if (previous == view)
        return;
    if (previous)
        removeFromSuperview(previous);
    if (!view || !container)
        return;
    setTranslatesAutoresizingMaskIntoConstraints(view, false);
    addPinnedSubview(container, view);
    view->lower();
    view->show();
}

// The form "TQMediaResourcesRemoveDialogWC": a window with custom controls; the window title
// line, icon, title, subtitle, message and illustration above a footer with the checkbox, the
// status line with its spinner, Skip and Continue.
bool buildMediaResourcesForm(QObject *owner)
{
    auto *controller = qobject_cast<TQMediaResourcesRemoveDialogWC *>(owner);
    if (!controller)
        return false;
    auto *window = new WindowWithCustomControls(QRect(0, 0, 560, 460),
                                                WindowStyleMask::titled | WindowStyleMask::closable);
    auto *content = new View;
    content->resize(560, 460);
    window->setContentView(content);

    auto *background = new View;
    addToContainer(background, content);
    controller->backgroundContainerView = background;

    auto *windowTitle = new TQTextField(content);
    windowTitle->setGeometry(80, 14, 400, 20);
    controller->windowTitle = windowTitle;
    auto *icon = new ImageView(content);
    icon->setGeometry(32, 52, 56, 56);
    controller->applicationIconImgView = icon;
    auto *title = new TQTextField(content);
    title->setGeometry(104, 54, 424, 24);
    controller->titleLabel = title;
    auto *subtitle = new TQTextField(content);
    subtitle->setGeometry(104, 82, 424, 20);
    controller->subTitleLabel = subtitle;
    auto *message = new TQTextField(content);
    message->setGeometry(32, 124, 496, 60);
    message->setPreferredMaxLayoutWidth(496);
    controller->bodyMessageLabel = message;
    auto *illustration = new ImageView(content);
    illustration->setGeometry(180, 196, 200, 140);
    controller->bodyImageView = illustration;

    auto *footer = new ColoredView(content);
    footer->setGeometry(0, 356, 560, 104);
    controller->footerView = footer;
    auto *footerFill = new ColoredView(footer);
    footerFill->setGeometry(0, 0, 560, 104);
    controller->footerBackgroundView = footerFill;
    auto *checkbox = new TQMediaResourcesCheckboxButtton(footer);
    auto cell = std::make_unique<TQMediaResourcesCheckboxCell>();
    cell->awakeFromNib();
    checkbox->setCell(std::move(cell));
    checkbox->setGeometry(32, 16, 300, 22);
    controller->dontShowAgainBtn = checkbox;
    setTranslatesAutoresizingMaskIntoConstraints(checkbox, false);
    controller->footerContentTopSpace = LayoutConstraint::make(checkbox, LayoutAttribute::top, LayoutRelation::equal,
                                                               footer, LayoutAttribute::top, 1.0, 16.0);
    LayoutConstraint::activate({controller->footerContentTopSpace});

    auto *spinnerHolder = new View(footer);
    spinnerHolder->setGeometry(32, 60, 20, 20);
    controller->spinnerView = spinnerHolder;
    auto *status = new TQTextField(footer);
    status->setGeometry(60, 60, 200, 20);
    controller->statusLabel = status;
    auto *skip = new HoverCustomButton(footer);
    skip->setGeometry(290, 54, 112, 32);
    skip->awakeFromNib();
    controller->skipBtn = skip;
    QObject::connect(skip, &Button::activated, controller, &TQMediaResourcesRemoveDialogWC::onSkipButtonPressed);
    auto *proceed = new HoverCustomButton(footer);
    proceed->setGeometry(416, 54, 112, 32);
    proceed->awakeFromNib();
    controller->continueBtn = proceed;
    QObject::connect(proceed, &Button::activated, controller, &TQMediaResourcesRemoveDialogWC::onConttinueButtonPressed);

    controller->setWindow(window);
    controller->awakeFromNib();
    return true;
}

} // namespace

// ---- the checkbox

void TQMediaResourcesCheckboxCell::awakeFromNib()
{
    ButtonCellWithPadding::awakeFromNib();
    textPaddingLeft = m_customTextPaddingLeft;
    textPaddingTop = customTextPaddingTop;
}

TQMediaResourcesCheckboxButtton::TQMediaResourcesCheckboxButtton(QWidget *parent)
    : TQCheckboxButton(parent), m_cellClass(std::make_unique<TQMediaResourcesCheckboxCell>())
{
}

TQMediaResourcesCheckboxButtton::~TQMediaResourcesCheckboxButtton() = default;

QSizeF TQMediaResourcesCheckboxButtton::intrinsicContentSize() const
{
    const QSizeF base = TQCheckboxButton::intrinsicContentSize();
    return QSizeF(base.width() + 2 * m_cellClass->customTextPaddingLeft(), base.height());
}

// ---- the dialog

TQMediaResourcesRemoveDialogWC::TQMediaResourcesRemoveDialogWC()
{
    if (!NibRegistry::hasNib(mediaResourcesNibName()))
        NibRegistry::registerNib(mediaResourcesNibName(), buildMediaResourcesForm);
    NibRegistry::loadNib(mediaResourcesNibName(), this);
}

void TQMediaResourcesRemoveDialogWC::awakeFromNib()
{
    prepareTransparentWindow(qobject_cast<Window *>(window()));
    if (spinnerView)
        spinnerView->setHidden(true);
    if (statusLabel)
        statusLabel->setHidden(true);
    applyConfigurator();
    if (auto *custom = qobject_cast<WindowWithCustomControls *>(window()))
        custom->setTarget(this, [this] { performClose(); }, WindowButton::close);
}

void TQMediaResourcesRemoveDialogWC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQMediaResourcesRemoveDialogWC::applyConfigurator()
{
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    if (auto *custom = qobject_cast<WindowWithCustomControls *>(window())) {
        custom->setControlsLeading(c.controlsLeading);
        custom->setControlsTop(c.controlsTop);
    }
    if (continueBtn)
        continueBtn->setTitle(c.continueBtnTitle);
    if (skipBtn)
        skipBtn->setTitle(c.skipBtnTitle);
    if (dontShowAgainBtn)
        setBothStatesAttributedTitle(*dontShowAgainBtn, styledMediaText(c.checkBoxTextStyle, c.checkBoxTitle));
    if (titleLabel)
        titleLabel->setAttributedStringValue(styledMediaText(c.titleStyle, c.generalTitle));
    if (subTitleLabel)
        subTitleLabel->setAttributedStringValue(styledMediaText(c.subTitleStyle, c.subTitle.value_or(QString())));
    if (applicationIconImgView)
        applicationIconImgView->setImage(c.applicationIcon.value_or(QImage()));
    if (bodyMessageLabel) {
        bodyMessageLabel->setAttributedStringValue(styledMediaText(c.bodyMessageLabelStyle, c.message));
        bodyMessageLabel->updateGeometry();
    }
    if (bodyImageView)
        bodyImageView->setImage(c.bodyImageView.value_or(QImage()));
    QWidget *previousBackground = m_backgroundView;
    m_backgroundView = c.backgroundView;
    replacePinnedView(backgroundContainerView, previousBackground, m_backgroundView);
    if (windowTitle)
        windowTitle->setAttributedStringValue(styledMediaText(c.windowTitleStyle, c.generalTitle));
    if (dontShowAgainBtn) {
        dontShowAgainBtn->setImage(c.checkboxImage.value_or(QImage()));
        dontShowAgainBtn->setAlternateImage(c.checkboxAlternateImage.value_or(QImage()));
    }
    if (footerBackgroundView)
        footerBackgroundView->setBackgroundColor(c.footerViewColor);
    if (skipBtn) {
        if (c.skipButtonStyle)
            skipBtn->applyStyleModifier(*c.skipButtonStyle);
        skipBtn->setImages(c.skipButtonImgSet);
    }
    if (continueBtn) {
        if (c.continueButtonStyle)
            continueBtn->applyStyleModifier(*c.continueButtonStyle);
        continueBtn->setImages(c.continueButtonImgSet);
    }
    QWidget *previousSpinner = m_spinner;
    m_spinner = c.spinnerView;
    replacePinnedView(spinnerView, previousSpinner, m_spinner);
    if (footerView)
        footerView->setBackgroundColor(QColor(Qt::transparent));
    if (footerBackgroundView)
        footerBackgroundView->setCornerRadius(c.windowCornerRadius);
    if (footerContentTopSpace)
        footerContentTopSpace->setConstant(0.0);
}

void TQMediaResourcesRemoveDialogWC::setWorking(const QString &status, bool isWorking)
{
    if (continueBtn)
        continueBtn->setEnabled(!isWorking);
    if (skipBtn)
        skipBtn->setEnabled(!isWorking);
    if (statusLabel) {
        statusLabel->setHidden(!isWorking);
        statusLabel->setAttributedStringValue(m_configurator ? styledMediaText(m_configurator->statusLabelStyle, status)
                                                             : AttributedString{status, {}});
    }
    if (spinnerView)
        spinnerView->setHidden(!isWorking);
    if (auto *spinner = dynamic_cast<TQCustomSpinner *>(m_spinner.data())) {
        if (isWorking)
            spinner->startAnimation();
        else
            spinner->stopAnimation();
    }
}

void TQMediaResourcesRemoveDialogWC::report(bool didChooseContinue)
{
    const auto listener = m_listener.lock();
    if (!listener)
        return;
    listener->mediaResourcesRemoveDialog(*this, didChooseContinue, dontShowAgainBtn && dontShowAgainBtn->isOn());
}

void TQMediaResourcesRemoveDialogWC::onConttinueButtonPressed()
{
    report(true);
}

void TQMediaResourcesRemoveDialogWC::onSkipButtonPressed()
{
    report(false);
}

void TQMediaResourcesRemoveDialogWC::performClose()
{
    report(false);
}

} // namespace purgo
