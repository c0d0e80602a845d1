/*
 * Shows a rating page in a borderless sheet and carries the page's actions back to the listeners.
 * The presenter picks one of two shared dialogues, becomes its delegate, hands it the loader on
 * the main queue and puts the sheet on its parent after a delay. Both dialogues inherit the
 * loading, the sizing and the bridge to the page; they differ in when the web view is made and
 * when the size is applied. The shared dialogues outlive a single presentation, so the delegate,
 * the loader and the presenter are held weakly or looked up again at each step.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "screens/promotion/rating/RateWindows.h"

#include "screens/shell-ui/ShellMainWindow.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/Sheets.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <atomic>
#include <utility>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcRateWindows, "purgo.promotion.rate")

std::atomic<int> &modernOverride()
{
    // -1: the system decides; 0: the older window; 1: the newer one.
    static std::atomic<int> value{-1};
    return value;
}

std::atomic<qint64> &sheetDelay()
{
    // Milliseconds, read when the page is set, so a changed value counts from the next sheet on.
    static std::atomic<qint64> value{1000};
    return value;
}

// A forced 0 gives false and a forced 1 gives true on whatever system; only -1 reaches the version
// check.
bool usesModernDialogue()
{
    const int forced = modernOverride().load();
    if (forced >= 0)
        return forced == 1;
    return MacOSVersion::GetInstance().is_10_15_orHigher();
}

} // namespace

// ---- RateWindow

RateWindow::RateWindow(const QRect &contentRect, quint64, QWidget *parent)
    : TransparentWindow(contentRect, WindowStyleMask::borderless, parent)
{
    setOpaque(false);
    setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
    setTitlebarAppearsTransparent(true);
    setHasShadow(false);
    // The window is clear but must still take clicks, or the page's links could not be used.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void RateWindow::keyPressEvent(QKeyEvent *event)
{
    // Without a handler Escape takes the ordinary path of the base class, like the other keys.
    if (event->key() == Qt::Key_Escape && onCancel) {
        onCancel();
        event->accept();
        return;
    }
    TransparentWindow::keyPressEvent(event);
}

// ---- RateDialogueBase

RateDialogueBase::RateDialogueBase() : m_htmlControllerHandler(std::make_shared<VOVevezEreziviHTMLControllerHandlerImp>())
{
    m_htmlControllerHandler->setIdentifier(QStringLiteral("rate"));
}

void RateDialogueBase::setLoader(std::weak_ptr<RateUniversalHTMLLoader> loader)
{
    // Stored before the reload, because reloadPage asks loader() for both the size and the path.
    m_loader = std::move(loader);
    reloadPage();
}

// Does nothing until both a window and a living loader are there, so it may be called at any stage
// of the set-up.
void RateDialogueBase::applyLoaderSize()
{
    const RateUniversalHTMLLoaderPtr current = loader();
    if (!window() || !current)
        return;
    const QSizeF size = current->htmlSize();
    // An unset or zero size leaves the window as it is; 760.4 by 361.6 is rounded to 760 by 362.
    if (size.isValid() && !size.isEmpty())
        window()->resize(size.toSize());
}

// The window must be set before this call: the Escape handler is attached to window() here, and a
// window set later would not get it.
void RateDialogueBase::adoptWebView(WebPageView *view)
{
    m_webView = view;
    if (!view)
        return;
    // Held weakly, so the view's policy does not keep the bridge alive; once the bridge is gone,
    // navigations are cancelled.
    const std::weak_ptr<VOVevezEreziviHTMLControllerHandler> weakHandler = m_htmlControllerHandler;
    view->setNavigationPolicy([weakHandler](const QUrl &url, const WebPageView::Decision &allow,
                                            const WebPageView::Decision &cancel) {
        // A navigation without an address gets no decision.
        if (url.isEmpty())
            return;
        if (const auto handler = weakHandler.lock())
            handler->webViewWithLoad(url, allow, cancel);
        else
            cancel();
    });
    // Calls the virtual method, so RateDialogWC's own version runs for its pages.
    connect(view, &WebPageView::loadFinished, this, [this](const QUrl &) { didFinishLoading(); });
    if (auto *rateWindow = qobject_cast<RateWindow *>(window())) {
        rateWindow->onCancel = [this] {
            if (const auto current = delegate())
                current->rateDialogueDidCancel(*this);
        };
    }
}

void RateDialogueBase::reloadPage()
{
    // Lowered before the new load starts and raised again in didFinishLoading, so isLoaded()
    // speaks of the current page.
    m_isLoaded = false;
    applyLoaderSize();
    if (!m_webView)
        return;
    const RateUniversalHTMLLoaderPtr current = loader();
    // A loader that has died and a loader without a path end the same way, on the fallback page.
    const std::optional<QString> path = current ? current->pathToHTML() : std::nullopt;
    if (path) {
        m_webView->load(QUrl::fromLocalFile(*path));
        return;
    }
    m_webView->loadHtml(fallbackPageHtml);
}

void RateDialogueBase::didFinishLoading()
{
    m_isLoaded = true;
    // The bridge is a shared object and may outlive the view, so the block checks the view before
    // each script.
    const QPointer<WebPageView> view(m_webView);
    m_htmlControllerHandler->webViewOnLoadWithPerformJSBlock([view](const QString &script) {
        if (view)
            view->evaluateScript(script);
    });
    const QPointer<RateDialogueBase> self(this);
    m_htmlControllerHandler->setAppActionWithBlock([self](const QString &action) {
        if (!self)
            return;
        // The delegate is looked up when the action arrives, not when the page loads: a presenter
        // set in between hears it, and one that has gone is skipped.
        if (const auto current = self->delegate())
            current->rateDialogue(*self, action);
    });
}

// ---- RateWindowController

RateWindowController::RateWindowController()
{
    // The order matters: loadNib runs the registered maker, which sets the window, and
    // windowDidLoad builds the web view inside that window.
    registerNib();
    NibRegistry::loadNib(nibName, this);
    windowDidLoad();
}

void RateWindowController::registerNib()
{
    if (NibRegistry::hasNib(nibName))
        return;
    NibRegistry::registerNib(nibName, [](QObject *owner) {
        auto *controller = qobject_cast<RateWindowController *>(owner);
        if (!controller)
            return false;
        auto *window = new RateWindow(QRect(0, 0, 760, 361));
        window->setContentView(new QWidget);
        controller->setWindow(window);
        return true;
    });
}

void RateWindowController::windowDidLoad()
{
    auto *rateWindow = qobject_cast<Window *>(window());
    QWidget *content = rateWindow ? rateWindow->contentView() : nullptr;
    auto *view = new WebPageView(content);
    view->setGeometry(content ? content->rect() : QRect());
    view->setFrameShape(QFrame::NoFrame);
    if (content) {
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
    // Comes after the view is placed and before the first load, so that load already passes
    // through the policy and the finished-load handler.
    adoptWebView(view);
    view->loadHtml(QString());
    // "drawsTransparentBackground": the page's own background is all that shows.
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("background: transparent"));
}

// ---- RateDialogWC

RateDialogWC::RateDialogWC()
{
    registerNib();
    NibRegistry::loadNib(nibName, this);
    windowDidLoad();
}

void RateDialogWC::registerNib()
{
    if (NibRegistry::hasNib(nibName))
        return;
    NibRegistry::registerNib(nibName, [](QObject *owner) {
        auto *controller = qobject_cast<RateDialogWC *>(owner);
        if (!controller)
            return false;
        auto *window = new RateWindow(QRect(0, 0, 760, 361));
        auto *browser = new WebPageView;
        browser->setFrameShape(QFrame::NoFrame);
        window->setContentView(browser);
        controller->setWindow(window);
        // After setWindow, since adopting the browser looks for the window to attach Escape to.
        controller->setBrowser(browser);
        return true;
    });
}

void RateDialogWC::windowDidLoad()
{
    Q_ASSERT(m_pBrowser());
    // No loader is set during construction, so this first load shows the fallback page; setLoader
    // replaces it later.
    reloadPage();
    if (WebPageView *browser = m_pBrowser()) {
        browser->viewport()->setAutoFillBackground(false);
        browser->setStyleSheet(QStringLiteral("background: transparent"));
    }
}

void RateDialogWC::didFinishLoading()
{
    RateDialogueBase::didFinishLoading();
    // The base step comes first, so the page's bridge is in place before the window changes its
    // size.
    applyLoaderSize();
}

// ---- RateHTMLPresenterImp

namespace {

// These two pointers own the dialogues; releaseSharedDialogues clears them.
RateWindowController *sharedModern = nullptr;
RateDialogWC *sharedClassic = nullptr;

// A controller hands its window to deleteLater, which no event loop would run once the
// application object goes: the window is deleted here as well.
void deleteDialogue(RateDialogueBase *controller)
{
    if (!controller)
        return;
    // Taken before the controller goes, as it cannot be asked afterwards. The guarded pointer
    // turns null if the window is deleted along with the controller, and deleting null does
    // nothing.
    const QPointer<QWidget> window = controller->window();
    delete controller;
    delete window.data();
}

void releaseWhenTheApplicationGoes()
{
    static bool registered = false;
    // Both getters come here, but one registration is enough, since the routine releases both
    // dialogues.
    if (std::exchange(registered, true))
        return;
    // Run at the start of the application object's destruction, while its widgets still exist.
    qAddPostRoutine([] { RateHTMLPresenterImp::releaseSharedDialogues(); });
}

} // namespace

RateWindowController &RateHTMLPresenterImp::sharedRateWindowController()
{
    if (!sharedModern) {
        releaseWhenTheApplicationGoes();
        sharedModern = new RateWindowController;
    }
    return *sharedModern;
}

RateDialogWC &RateHTMLPresenterImp::sharedRateDialogWC()
{
    if (!sharedClassic) {
        releaseWhenTheApplicationGoes();
        sharedClassic = new RateDialogWC;
    }
    return *sharedClassic;
}

void RateHTMLPresenterImp::releaseSharedDialogues()
{
    // The pointer is cleared before the deletion starts, so no call made meanwhile can reach a
    // half-destroyed dialogue through it.
    deleteDialogue(std::exchange(sharedModern, nullptr));
    deleteDialogue(std::exchange(sharedClassic, nullptr));
}

RateDialogueBase &RateHTMLPresenterImp::dialogue()
{
    if (usesModernDialogue())
        return sharedRateWindowController();
    return sharedRateDialogWC();
}

void RateHTMLPresenterImp::setUsesModernDialogueForTesting(std::optional<bool> modern)
{
    // No value stores -1, false stores 0 and true stores 1, the three cases usesModernDialogue
    // tells apart.
    modernOverride().store(modern ? (*modern ? 1 : 0) : -1);
}

void RateHTMLPresenterImp::setSheetDelayForTesting(qint64 milliseconds)
{
    sheetDelay().store(milliseconds);
}

// The parent is the given widget, else the one used last, else the main window. False means
// nothing was scheduled: no parent or loader, no page file, or a page already presented.
bool RateHTMLPresenterImp::present(const RateUniversalHTMLLoaderPtr &loader, QObject *parent)
{
    QWidget *chosen = qobject_cast<QWidget *>(parent);
    if (!chosen)
        chosen = m_sheetParent;
    if (!chosen)
        chosen = ShellMainWindow::window();
    if (!chosen || !loader)
        return false;
    const std::optional<QString> path = loader->pathToHTML();
    if (!path) {
        qCWarning(lcRateWindows).noquote() << "App tried to present html for " + loader->typeIdentifier() + ", but file not found";
        return false;
    }
    // The file is checked before the presenter is marked as busy, so a missing page does not block
    // the next attempt.
    if (!QFileInfo(*path).isFile()) {
        qCWarning(lcRateWindows).noquote() << "App tried to present html for " + loader->typeIdentifier()
                                                  + ", but file at path \"" + *path + "\" does not exist";
        return false;
    }
    if (m_isPresented.value())
        return false;
    // Raised now, not when the sheet appears, so a second call during the wait is refused.
    m_isPresented.setValue(true);
    m_sheetParent = chosen;
    RateDialogueBase &shared = dialogue();
    shared.setDelegate(std::static_pointer_cast<RateDialogueDelegate>(shared_from_this()));
    const std::weak_ptr<RateUniversalHTMLLoader> weakLoader = loader;
    const QPointer<QWidget> parentWindow(chosen);
    // The block holds neither the loader nor the parent alive, and asks for the dialogue anew
    // because the shared one may have been released and remade.
    platform::DispatchQueue::main().async([weakLoader, parentWindow] {
        RateDialogueBase &target = dialogue();
        target.setLoader(weakLoader);
        platform::DispatchQueue::main().asyncAfter(sheetDelay().load(), [parentWindow] {
            RateDialogueBase &later = dialogue();
            Q_ASSERT(later.dialogueWindow());
            // The parent may have been closed during the wait; then no sheet is begun.
            if (parentWindow && later.dialogueWindow())
                tq_beginSheet(parentWindow, later.dialogueWindow());
        });
    });
    return true;
}

void RateHTMLPresenterImp::dismiss()
{
    RateDialogueBase &shared = dialogue();
    if (shared.dialogueWindow())
        tq_endSheet(shared.dialogueWindow());
    // Lowered even when there was no window to end, so the presenter can present again.
    m_isPresented.setValue(false);
}

void RateHTMLPresenterImp::rateDialogue(RateDialogue &dialogue, const QString &action)
{
    // The dialogue holds its loader weakly; once it has gone, the action is dropped, as listeners
    // are handed the loader with it.
    const RateUniversalHTMLLoaderPtr loader = dialogue.loader();
    if (!loader)
        return;
    m_listeners.invoke([&](RateHTMLPresenterListener &listener) { listener.handlePageAction(action, loader); });
}

void RateHTMLPresenterImp::rateDialogueDidCancel(RateDialogue &)
{
    // The fallback page has no close action of its own: Escape must free the presenter.
    dismiss();
}

} // namespace purgo
