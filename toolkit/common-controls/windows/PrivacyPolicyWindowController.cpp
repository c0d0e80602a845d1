#include "toolkit/common-controls/windows/PrivacyPolicyWindowController.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/windows/PackageWindows.h"
#include "toolkit/common-controls/windows/PrivacyPolicyLocalizable.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QUrl>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace purgo {

namespace {

const QString &alternativePrivacyNibName()
{
    static const QString name = QStringLiteral("TQPrivacyPolicyWindowController");
    return name;
}

AttributedString styledPrivacyText(const AttributedStringGeneratorPtr &style, const QString &text)
{
    return style ? style->attributedString(text) : AttributedString{text, {}};
}

// The form "TQPrivacyPolicyWindowController": a frameless window with the background image over
// the central area, the name, the text, a separator and the bottom bar with Quit and Accept,
// framed by the border view.
bool buildAlternativePrivacyForm(QObject *owner)
{
    auto *controller = qobject_cast<TQPrivacyPolicyWindowController *>(owner);
    if (!controller)
        return false;
    auto *window = new AlertWindowCanBecomeKeyWindow(QRect(0, 0, 460, 320), WindowStyleMask::titled);
    auto *content = new View;
    content->resize(460, 320);
    window->setContentView(content);

    auto *background = new View;
    addToContainer(background, content);
    controller->backgroundContainerView = background;
    auto *central = new ColoredView(content);
    central->setGeometry(0, 0, 460, 244);
    controller->centralBakgroundView = central;
    auto *image = new ImageView(central);
    image->setGeometry(0, 0, 460, 244);
    controller->bgImageView = image;
    auto *title = new TQTextField(central);
    title->setGeometry(30, 40, 400, 26);
    controller->titleLabel = title;
    auto *text = new TQTextViewContainer(central);
    text->setGeometry(30, 90, 400, 60);
    text->awakeFromNib();
    if (TQTextView *view = text->textView()) {
        view->setLinkHandler([](const QVariant &link, qsizetype) {
            const QUrl url = link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl() : QUrl(link.toString());
            if (url.isValid() && !url.isRelative())
                (void)platform::Workspace::openURL(url);
            return true;
        });
    }
    controller->buttonsTitleTextViewContainer = text;

    auto *bottom = new ColoredView(content);
    bottom->setGeometry(0, 244, 460, 76);
    controller->bottomBakgroundView = bottom;
    auto *bar = new ColoredView(bottom);
    bar->setGeometry(0, 0, 460, 76);
    controller->bottomBarColoredView = bar;
    auto *separator = new TQCustomDrawView(content);
    separator->setGeometry(0, 244, 460, 1);
    controller->separateLineColoredView = separator;
    auto *quit = new HoverCustomButton(bottom);
    quit->setGeometry(30, 20, 190, 36);
    quit->awakeFromNib();
    controller->quitButton = quit;
    QObject::connect(quit, &Button::activated, controller, &TQPrivacyPolicyWindowController::quitButtonAction);
    auto *accept = new HoverCustomButton(bottom);
    accept->setGeometry(240, 20, 190, 36);
    accept->awakeFromNib();
    controller->acceptButton = accept;
    QObject::connect(accept, &Button::activated, controller, &TQPrivacyPolicyWindowController::acceptButtonAction);
    auto *border = new ColoredView;
    addToContainer(border, content);
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    controller->borderView = border;

    controller->setWindow(window);
    controller->awakeFromNib();
    return true;
}

} // namespace

TQPrivacyPolicyWindowController::TQPrivacyPolicyWindowController()
{
    if (!NibRegistry::hasNib(alternativePrivacyNibName()))
        NibRegistry::registerNib(alternativePrivacyNibName(), buildAlternativePrivacyForm);
    NibRegistry::loadNib(alternativePrivacyNibName(), this);
}

void TQPrivacyPolicyWindowController::awakeFromNib()
{
    auto *w = qobject_cast<Window *>(window());
    if (w) {
        w->setBackgroundColor(QColor(Qt::transparent));
        w->setOpaque(true);
        w->setTitlebarAppearsTransparent(true);
    }
    applyConfigurator();
    if (acceptButton) {
        acceptButton->setTitle(PrivacyPolicyLocalizable::accept());
        acceptButton->setObjectName(QStringLiteral("LegalWindow.AcceptButton"));
    }
    if (quitButton) {
        quitButton->setTitle(PrivacyPolicyLocalizable::quit());
        quitButton->setObjectName(QStringLiteral("LegalWindow.QuitButton"));
    }
    if (buttonsTitleTextViewContainer)
        buttonsTitleTextViewContainer->disableTextSelection();
    if (w)
        w->setObjectName(QStringLiteral("LegalWindow"));
}

void TQPrivacyPolicyWindowController::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQPrivacyPolicyWindowController::applyConfigurator()
{
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    if (centralBakgroundView) {
        centralBakgroundView->setCornerRadius(0.0);
        centralBakgroundView->setBackgroundColor(c.centralBakgroundViewColor);
    }
    if (quitButton && c.quitButtonStyle)
        quitButton->applyStyleModifier(*c.quitButtonStyle);
    if (acceptButton && c.acceptButtonStyle)
        acceptButton->applyStyleModifier(*c.acceptButtonStyle);
    if (titleLabel)
        titleLabel->setAttributedStringValue(styledPrivacyText(c.titleLabelStyle, c.defaultAppName));
    if (separateLineColoredView)
        separateLineColoredView->setBackgroundColor(c.separatorColor);
    if (buttonsTitleTextViewContainer) {
        buttonsTitleTextViewContainer->setText(
            styledPrivacyText(c.buttonsTitleTextViewContainerTextStyle, PrivacyPolicyLocalizable::descriptionText()));
    }
    if (c.backgroundView != m_backgroundView) {
        if (m_backgroundView)
            removeFromSuperview(m_backgroundView);
        m_backgroundView = c.backgroundView;
        if (m_backgroundView && backgroundContainerView) {
            setTranslatesAutoresizingMaskIntoConstraints(m_backgroundView, false);
            addPinnedSubview(backgroundContainerView, m_backgroundView);
            m_backgroundView->lower();
            m_backgroundView->show();
        }
    }
    if (quitButton)
        quitButton->setImages(c.quitButtonImageSet);
    if (acceptButton)
        acceptButton->setImages(c.acceptButtonImageSet);
    if (buttonsTitleTextViewContainer)
        buttonsTitleTextViewContainer->setLinkTextAttributes(c.linkTextAttributes);
    if (bgImageView)
        bgImageView->setImage(c.bgImage.value_or(QImage()));
    descriptionTopConstraint.constant = c.descriptionTopDistance;
    if (buttonsTitleTextViewContainer)
        buttonsTitleTextViewContainer->move(buttonsTitleTextViewContainer->x(), int(90 - 24 + c.descriptionTopDistance));
    if (separateLineColoredView) {
        separateLineColoredView->setCustomDrawBody(c.separatorDrawBody);
        separateLineColoredView->setNeedsDisplay();
    }
    if (bottomBarColoredView) {
        auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(bottomBarColoredView->graphicsEffect());
        if (!opacity) {
            opacity = new QGraphicsOpacityEffect(bottomBarColoredView);
            bottomBarColoredView->setGraphicsEffect(opacity);
        }
        opacity->setOpacity(c.bottomBarOpacity);
        bottomBarColoredView->setCornerRadius(c.windowCornerRadius);
        bottomBarColoredView->setBackgroundColor(c.bottomBakgroundViewColor);
    }
    if (borderView) {
        borderView->setBackgroundColor(QColor(Qt::transparent));
        borderView->setCornerRadius(c.windowCornerRadius);
        borderView->setBorderWidth(c.mainBorderWidth);
        borderView->setBorderColor(c.mainBorderColor);
    }
}

void TQPrivacyPolicyWindowController::decide(bool accepted)
{
    if (const auto d = m_delegate.lock())
        d->privacyPolicyWindowUserDidDecisionTo(accepted, *this);
}

void TQPrivacyPolicyWindowController::acceptButtonAction()
{
    decide(true);
}

void TQPrivacyPolicyWindowController::quitButtonAction()
{
    decide(false);
}

} // namespace purgo
