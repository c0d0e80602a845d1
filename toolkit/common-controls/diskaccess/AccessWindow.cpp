/*
 * Builds the window and the shared view logic behind the grant-access and disk-access screens. The
 * window controller's constructor registers a form built in code and loads it, which creates the
 * window and fills the outlets; awakeFromNib then strips the title bar and starts watching for
 * application activation. A configurator dresses the loaded window, and addToContent sizes it
 * around a view; both then have layoutAccessWindow place the parts again. Embedded views go
 * through placeSubview, which remembers the current one in a QPointer slot. The close button, a
 * logo drag that brought access and an activation with access all end in closeSelf.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/AccessWindow.h"

#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include "toolkit/common-controls/LinkButton.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include "platform/desktop/ApplicationActivation.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccessWindow, "purgo.diskaccess.window")

namespace purgo {

namespace {

constexpr QSize AccessWindowDefaultSize(760, 480);

void layoutAccessWindow(TQAccessWindowController &wc);

/// The window form: background colour, corner fixer, background view area, title, content.
struct TQAccessWindowForm
{
    // Children of one Qt parent stack in the order they are made, so the colour lies at the bottom
    // and the content container on top. The outlets are filled before setWindow; the layout
    // function tests each of them for null.
    static void build(TQAccessWindowController &wc)
    {
        auto *window = new WindowWithCustomControls(QRect(QPoint(0, 0), AccessWindowDefaultSize),
                                                    WindowStyleMask::titled | WindowStyleMask::closable
                                                        | WindowStyleMask::fullSizeContentView);
        window->setObjectName(QStringLiteral("TQAccessWindow"));
        auto *content = new diskaccess_internal::FormView;
        content->resize(AccessWindowDefaultSize);
        // The layout callback lives in the content view, so it holds the controller through a
        // QPointer and does nothing once the controller is destroyed.
        const QPointer<TQAccessWindowController> owner(&wc);
        content->onLayout = [owner] {
            if (owner)
                layoutAccessWindow(*owner);
        };
        wc.windowBGColoredView = new ColoredView(content);
        wc.cornersFixer = new ColoredView(content);
        wc.backgroundViewContainer = new View(content);
        wc.title = new TQTextField(content);
        wc.contentContainer = new View(content);
        window->setContentView(content);
        wc.setWindow(window);
    }
};

void layoutAccessWindow(TQAccessWindowController &wc)
{
    QWidget *window = wc.window();
    auto *w = qobject_cast<Window *>(window);
    QWidget *content = w ? w->contentView() : nullptr;
    if (!content)
        return;
    const QRect bounds = content->rect();
    if (wc.windowBGColoredView)
        wc.windowBGColoredView->setGeometry(bounds);
    if (wc.cornersFixer) {
        // A strip of the background's colour under the title, inside the rounded shape.
        const int radius = int(wc.windowBGColoredView ? wc.windowBGColoredView->cornerRadius() : 0.0);
        // The strip starts one radius down and is one radius high: a radius of 10.5 is cut to 10
        // and covers rows 10 to 19 over the full width. A radius of 0 gives it no height.
        wc.cornersFixer->setGeometry(0, radius, bounds.width(), radius);
    }
    if (wc.backgroundViewContainer)
        wc.backgroundViewContainer->setGeometry(bounds);
    if (wc.title) {
        const QSize text = wc.title->sizeHint();
        // Centred by the text's own size: a 200 by 20 title in a window 760 wide lands at x 280, y
        // 12.
        wc.title->setGeometry((bounds.width() - text.width()) / 2, (TQAccessWindowController::titleAreaHeight - text.height()) / 2,
                              text.width(), text.height());
    }
    if (wc.contentContainer)
        wc.contentContainer->setGeometry(0, TQAccessWindowController::titleAreaHeight, bounds.width(),
                                         bounds.height() - TQAccessWindowController::titleAreaHeight);
}

} // namespace

void applyLogoPlate(const TQLogoViewConfigurator &logo, ColoredView *plate, QPointer<QWidget> &slot, QWidget *container,
                    FormLength &width, FormLength &height, FormLength &bottom)
{
    if (plate) {
        plate->setBackgroundColor(logo.logoContainerColor);
        plate->setCornerRadius(logo.logoContainerCornerRadius);
    }
    placeSubview(slot, logo.logoView, container);
    width.constant = logo.logoContainerWidth;
    height.constant = logo.logoContainerHeight;
    bottom.constant = logo.logoContainerBottomDistance;
}

void runLogoAnimation(const std::optional<TQLogoViewConfigurator> &logo, QWidget *logoView)
{
    if (logo && logo->logoAnimationAction)
        logo->logoAnimationAction(logoView);
}

void openLink(const std::optional<QUrl> &url)
{
    // An unset address ends the test early and logs nothing; the log line is for an address that
    // openURL turned down.
    if (url && !platform::Workspace::openURL(*url))
        qCInfo(lcAccessWindow) << "the page did not open:" << url->toDisplayString();
}

void placeSubview(QPointer<QWidget> &slot, QWidget *view, QWidget *container)
{
    if (slot == view)
        return;
    // The slot is a QPointer, so a view deleted elsewhere reads as null here and needs no removal.
    if (slot)
        removeFromSuperview(slot);
    slot = view;
    if (!view || !container)
        return;
    setTranslatesAutoresizingMaskIntoConstraints(view, false);
    setTranslatesAutoresizingMaskIntoConstraints(container, false);
    // Qt hides a widget when its parent changes, hence the show() below. The container also
    // becomes the owner and deletes the view with itself.
    view->setParent(container);
    view->setGeometry(container->rect());
    view->lower();
    view->show();
    activateEqualConstraints(view, {LayoutAttribute::width, LayoutAttribute::height, LayoutAttribute::leading, LayoutAttribute::top},
                             container);
}

// ---- the views

TQAccessViewController::TQAccessViewController(const QString &nibName) : ViewController(nibName) {}

TQAccessViewController::~TQAccessViewController() = default;

void TQAccessViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto *coloured = qobject_cast<ColoredView *>(view()))
        coloured->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
}

void TQAccessViewController::setLeftView(QWidget *view)
{
    placeSubview(m_leftView, view, leftViewContainer());
}

void TQAccessViewController::setLogoView(QWidget *view)
{
    placeSubview(m_logoView, view, logoViewContainer);
}

void TQAccessViewController::linkButtonPressed()
{
    if (instructionBtn)
        openLink(instructionBtn->url());
}

void TQAccessViewController::showNewHelp(const GrantAccessHelpViewConfig &config)
{
    // Assigning releases the previous help before its view leaves the left area. That order works
    // whether or not the view dies with its controller, because placeSubview finds either the live
    // widget or a null slot.
    m_grantAccessHelpViewController = GrantFDAccessViewFacade::makeHelpView(config);
    setLeftView(m_grantAccessHelpViewController->view());
}

void TQAccessViewController::dropHelp()
{
    m_grantAccessHelpViewController.reset();
    setLeftView(nullptr);
}

void TQAccessViewController::applyLogoViewConfigurator(const std::optional<TQLogoViewConfigurator> &logo)
{
    if (logo)
        applyLogoPlate(*logo, logoBackgroundView, m_logoView, logoViewContainer, logoContainerWidthConstraint,
                       logoContainerHeightConstraint, logoContainerBottomConstraint);
}

// ---- the window

TQAccessWindowController::TQAccessWindowController(const QString &formName)
{
    diskaccess_internal::registerForm<TQAccessWindowController>(formName, &TQAccessWindowForm::build);
    // If the form does not load or gives no window, the controller stays without its observer and
    // layout, and later calls meet a null window().
    if (!NibRegistry::loadNib(formName, this) || !window())
        return;
    awakeFromNib();
}

TQAccessWindowController::~TQAccessWindowController() = default;

void TQAccessWindowController::setEnvironment(const TQDiskAccessGuidanceEnvironment &environment)
{
    m_environment = environment;
}

void TQAccessWindowController::awakeFromNib()
{
    if (auto *w = qobject_cast<Window *>(window())) {
        const MacOSVersion &version = m_environment.systemVersion ? *m_environment.systemVersion : MacOSVersion::GetInstance();
        disableTitledFor10_14(w, version);
        w->setStyleMask(w->styleMask() & ~WindowStyleMask::titled);
        diskaccess_internal::prepareGuidanceWindow(w);
    }
    // The callback captures a bare this, so the observation must not outlive the controller, which
    // holds its token. The main queue is asked for because the handler ends a sheet, and Qt
    // widgets belong to the GUI thread.
    m_activation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationActivation::didBecomeActiveNotification, {},
        [this](const platform::Notification &) { didBecomeActive(); }, platform::DispatchQueue::main());
    layoutAccessWindow(*this);
}

void TQAccessWindowController::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQAccessWindowController::applyConfigurator()
{
    // An empty configurator is stored but changes nothing, so the window keeps its last look.
    if (!m_configurator || !window())
        return;
    const Configurator &c = *m_configurator;
    auto *custom = qobject_cast<WindowWithCustomControls *>(window());
    if (custom) {
        custom->setControlsLeading(c.controlsLeading);
        custom->setControlsTop(c.controlsTop);
    }
    if (auto *w = qobject_cast<Window *>(window()))
        w->setMovableByWindowBackground(false);
    if (custom) {
        const QPointer<TQAccessWindowController> self(this);
        custom->setTarget(this, [self] {
            if (self)
                self->closeSelf();
        }, WindowButton::close);
    }
    setBackgroundView(c.backgroundView);
    const DynamicColor colour = c.bgColor ? *c.bgColor : DynamicColor(QColor(Qt::transparent));
    if (windowBGColoredView) {
        windowBGColoredView->setBackgroundColor(colour);
        // The layout at the end of this method reads this radius for the corner strip and measures
        // the new title, so both have to be set before it.
        windowBGColoredView->setCornerRadius(c.windowCornerRadius);
    }
    if (cornersFixer)
        cornersFixer->setBackgroundColor(colour);
    if (title)
        title->setAttributedStringValue(c.windowTitleStyle ? c.windowTitleStyle->attributedString(c.windowTitle)
                                                           : AttributedString{c.windowTitle, {}});
    layoutAccessWindow(*this);
}

void TQAccessWindowController::setBackgroundView(QWidget *view)
{
    placeSubview(m_backgroundView, view, backgroundViewContainer);
}

void TQAccessWindowController::addToContent(QWidget *view)
{
    if (!contentContainer || !view)
        return;
    // The size is taken before the pinning can change it. A 600 by 400 view makes the window 600
    // by 444, and the layout then gives the container 600 by 400, so the view keeps its size.
    const QSize size = view->size();
    if (QWidget *w = window())
        w->resize(size.width(), size.height() + titleAreaHeight);
    layoutAccessWindow(*this);
    addSubviewPinning(contentContainer, view,
                      {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height});
    view->show();
}

void TQAccessWindowController::presentFor(QWidget *parent, bool validate, std::function<void()> completion)
{
    if (m_presentAction)
        m_presentAction(parent, validate, window(), std::move(completion));
}

void TQAccessWindowController::closeSelf()
{
    if (QWidget *w = window())
        tq_endSheet(w);
}

void TQAccessWindowController::didBecomeActive()
{
    // effectiveProbe() returns the check and the second pair of parentheses runs it, so access is
    // tested afresh on each activation.
    if (m_environment.effectiveProbe()())
        closeSelf();
}

} // namespace purgo
