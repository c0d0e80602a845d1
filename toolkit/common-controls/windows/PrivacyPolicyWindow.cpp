/*
 * Shows a privacy policy text in a frameless window and turns the user's answer into a single yes
 * or no. The buttons and keyboard shortcuts end in `decide`, which passes the answer to a weakly
 * held delegate; the presenter is that delegate, and it closes the window, ends the sheet and then
 * runs its completion. The form fills the outlets and sets the window before `awakeFromNib`, which
 * needs both. A presenter has to be owned by a shared pointer, as `make` arranges, and its holder
 * must keep it while the window is up, since it also owns the window's controller.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/windows/PrivacyPolicyWindow.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/windows/PackageWindows.h"
#include "toolkit/common-controls/windows/PrivacyPolicyLocalizable.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QUrl>
#include <QtGui/QShortcut>

namespace purgo {

namespace {

const QString &privacyPolicyNibName()
{
    static const QString name = QStringLiteral("TQPrivacyPolicyWC");
    return name;
}

// Links of the text open through the desktop (the user's browser); the text view's own course.
bool openPrivacyPolicyLink(const QVariant &link)
{
    // A link may arrive as a URL or as plain text, and both are brought to one form.
    const QUrl url = link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl() : QUrl(link.toString());
    // Only absolute URLs are opened: "terms.html" has no scheme, counts as relative and opens
    // nothing. The result is true in either case.
    if (url.isValid() && !url.isRelative())
        (void)platform::Workspace::openURL(url);
    return true;
}

// The form "TQPrivacyPolicyWC": a frameless window whose rounded, bordered body holds the close
// button, the application icon, the name, the text with the links, Quit and Accept.
bool buildPrivacyPolicyForm(QObject *owner)
{
    // The cast works although the owner is still being constructed, because the form is loaded
    // from the body of its own class's constructor.
    auto *controller = qobject_cast<TQPrivacyPolicyWC *>(owner);
    if (!controller)
        return false;
    auto *window = new AlertWindowCanBecomeKeyWindow(QRect(0, 0, 460, 300), WindowStyleMask::titled);
    auto *content = new View;
    content->resize(460, 300);
    window->setContentView(content);

    auto *body = new ColoredView;
    addToContainer(body, content);
    controller->backgroundView = body;

    auto *close = new Button(body);
    close->setGeometry(14, 14, 16, 16);
    controller->closeBtn = close;
    QObject::connect(close, &Button::activated, controller, &TQPrivacyPolicyWC::onCloseBtnPressed);

    auto *icon = new ImageView(body);
    // Centred by its numbers: 198 on the left, 64 of icon and 198 on the right make up the width
    // of 460.
    icon->setGeometry(198, 28, 64, 64);
    controller->appIcon = icon;

    auto *title = new TQTextField(body);
    title->setGeometry(30, 104, 400, 26);
    controller->titleLabel = title;

    auto *text = new TQUnsmoothableTextViewContainer(body);
    text->setGeometry(30, 140, 400, 60);
    text->awakeFromNib();
    // Links get their handler on the inner text view, so the container is woken first and then
    // asked for it.
    if (TQTextView *view = text->textView())
        view->setLinkHandler([](const QVariant &link, qsizetype) { return openPrivacyPolicyLink(link); });
    controller->buttonsTitleTextViewContainer = text;

    auto *quit = new HoverCustomButton(body);
    // The two buttons share the text's edges: 30 to 220 and 240 to 430, with 20 between them and
    // 30 left on either side of 460.
    quit->setGeometry(30, 236, 190, 36);
    quit->setImagePosition(ImagePosition::imageOverlaps); // the images are the button's background
    quit->awakeFromNib();
    controller->quitButton = quit;
    QObject::connect(quit, &Button::activated, controller, &TQPrivacyPolicyWC::quitButtonAction);

    auto *accept = new HoverCustomButton(body);
    accept->setGeometry(240, 236, 190, 36);
    accept->setImagePosition(ImagePosition::imageOverlaps);
    accept->awakeFromNib();
    controller->acceptButton = accept;
    QObject::connect(accept, &Button::activated, controller, &TQPrivacyPolicyWC::acceptButtonAction);

    // The keyboard answers too: Return (or Enter) accepts, Escape quits.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
        // They are children of the window and are deleted with it.
        auto *accepting = new QShortcut(QKeySequence(key), window);
        QObject::connect(accepting, &QShortcut::activated, controller, &TQPrivacyPolicyWC::acceptButtonAction);
    }
    auto *quitting = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(quitting, &QShortcut::activated, controller, &TQPrivacyPolicyWC::quitButtonAction);

    // Has to come before `awakeFromNib`, which reads `window()` and would otherwise skip the
    // window's own settings.
    controller->setWindow(window);
    controller->awakeFromNib();
    return true;
}

} // namespace

TQPrivacyPolicyWC::TQPrivacyPolicyWC()
{
    // The builder is registered by the first controller and shared by later ones.
    if (!NibRegistry::hasNib(privacyPolicyNibName()))
        NibRegistry::registerNib(privacyPolicyNibName(), buildPrivacyPolicyForm);
    NibRegistry::loadNib(privacyPolicyNibName(), this);
}

void TQPrivacyPolicyWC::awakeFromNib()
{
    if (auto *w = qobject_cast<Window *>(window())) {
        w->setObjectName(QStringLiteral("LegalWindow"));
        w->setAccessibleName(QStringLiteral("LegalWindow"));
        w->setBackgroundColor(QColor(Qt::transparent));
        w->setOpaque(true);
        w->setTitlebarAppearsTransparent(true);
    }
    // Changes nothing while the form loads, as no configurator is set yet; `setConfigurator`
    // applies the look later.
    applyConfigurator();
    if (acceptButton) {
        // The button titles are set only here; applying a configurator later does not set them
        // again.
        acceptButton->setTitle(PrivacyPolicyLocalizable::accept());
        acceptButton->setObjectName(QStringLiteral("LegalWindow.AcceptButton"));
    }
    if (quitButton) {
        quitButton->setTitle(PrivacyPolicyLocalizable::quit());
        quitButton->setObjectName(QStringLiteral("LegalWindow.QuitButton"));
    }
    if (buttonsTitleTextViewContainer)
        buttonsTitleTextViewContainer->disableTextSelection();
}

void TQPrivacyPolicyWC::setConfigurator(std::optional<Configurator> configurator)
{
    // An empty configurator is stored, but what is on screen stays as the previous one left it.
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQPrivacyPolicyWC::applyConfigurator()
{
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    // An absent button style leaves the former style in place, unlike the images and background
    // values further down, which are overwritten on each call.
    if (quitButton && c.quitButtonStyle)
        quitButton->applyStyleModifier(*c.quitButtonStyle);
    if (acceptButton && c.acceptButtonStyle)
        acceptButton->applyStyleModifier(*c.acceptButtonStyle);
    // The name can be centred only after its text is set, since its width depends on it: a name
    // 100 wide in a body of 460 is moved to x 180, with its y unchanged.
    if (titleLabel) {
        titleLabel->setAttributedStringValue(c.titleLabelStyle ? c.titleLabelStyle->attributedString(c.defaultAppName)
                                                               : AttributedString{c.defaultAppName, {}});
        // The field takes its text's width: the name stands centred in the window.
        if (const QWidget *body = titleLabel->parentWidget())
            titleLabel->move((body->width() - titleLabel->width()) / 2, titleLabel->y());
    }
    if (buttonsTitleTextViewContainer) {
        const QString text = PrivacyPolicyLocalizable::descriptionText();
        buttonsTitleTextViewContainer->setText(c.buttonsTitleTextViewContainerTextStyle
                                                   ? c.buttonsTitleTextViewContainerTextStyle->attributedString(text)
                                                   : AttributedString{text, {}});
    }
    if (acceptButton)
        acceptButton->setImages(c.acceptButtonImageSet);
    if (quitButton)
        quitButton->setImages(c.quitButtonImageSet);
    // A missing image sets an empty one, which clears an image from an earlier configurator.
    if (closeBtn)
        closeBtn->setImage(c.closeButtonImage.value_or(QImage()));
    if (buttonsTitleTextViewContainer)
        buttonsTitleTextViewContainer->setLinkTextAttributes(c.linkTextAttributes);
    if (backgroundView) {
        backgroundView->setBackgroundColor(c.backgroundColor);
        backgroundView->setCornerRadius(c.windowCornerRadius);
        backgroundView->setBorderWidth(c.mainBorderWidth);
        backgroundView->setBorderColor(c.mainBorderColor);
    }
}

void TQPrivacyPolicyWC::decide(bool accepted)
{
    // The lock keeps the delegate alive during the call. Without a delegate the answer is dropped
    // and the window stays open, because closing it is the delegate's job.
    if (const auto delegate = m_delegate.lock())
        delegate->privacyPolicyWindowUserDidDecisionTo(accepted, *this);
}

void TQPrivacyPolicyWC::acceptButtonAction()
{
    decide(true);
}

void TQPrivacyPolicyWC::quitButtonAction()
{
    decide(false);
}

void TQPrivacyPolicyWC::onCloseBtnPressed()
{
    // Closing the window without a choice counts as a refusal, the same as Quit.
    decide(false);
}

// ---- TQPrivacyPolicyPresenterImpl

TQPrivacyPolicyPresenterImpl::TQPrivacyPolicyPresenterImpl() : m_privacyPolicyWC(std::make_unique<TQPrivacyPolicyWC>()) {}

std::shared_ptr<TQPrivacyPolicyPresenterImpl>
TQPrivacyPolicyPresenterImpl::make(const TQPrivacyPolicyWC::Configurator &configurator)
{
    // The delegate link needs a shared pointer to the presenter, which does not exist yet inside
    // its constructor; that is why it is made here and connected afterwards.
    auto presenter = std::make_shared<TQPrivacyPolicyPresenterImpl>();
    TQPrivacyPolicyWC &wc = *presenter->m_privacyPolicyWC;
    if (auto *w = qobject_cast<Window *>(wc.window()))
        (void)w->contentView();
    wc.setConfigurator(configurator);
    // The controller holds its delegate weakly, so presenter and controller do not keep each other
    // alive.
    wc.setDelegate(presenter);
    return presenter;
}

void TQPrivacyPolicyPresenterImpl::privacyPolicyWindowUserDidDecisionTo(bool accepted, TQPrivacyPolicyWC &wc)
{
    QWidget *window = wc.window();
    if (!window)
        return;
    // Kept alive through the completion, which may release the presenter.
    const auto self = shared_from_this();
    // The window is closed and its sheet ended before the completion runs, so the host can open
    // another window from there.
    window->close();
    tq_endSheet(window);
    if (m_completion) {
        // Called through a copy, so the completion may replace the stored one while it runs.
        const auto completion = m_completion;
        completion(accepted);
    }
}

} // namespace purgo
