/*
 * Hosts one window at a time as a sheet over a root window, and supplies borderless windows that
 * paint no background. Beginning a sheet covers the root's content with overlays, attaches and
 * centres the hosted window, and stores all the teardown in one closure. That closure's presence
 * marks a sheet as running, and ending the sheet means running it once and dropping it. Meanwhile
 * an event filter on both windows feeds resizes, activation and outside closes back to the
 * controller.
 */
#include "toolkit/cocoa/SheetHost.h"

#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/VisualEffectView.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <cmath>

namespace purgo {

// Turns the root's resize and activation and the hosted window's resize into the controller's
// handlers. Not owned by either window; removed with the controller's hosting.
class CustomSheetController::Observer final : public QObject
{
public:
    // Either window may be null; a null one is simply not watched.
    Observer(CustomSheetController &owner, QWidget *root, QWidget *hosted) : m_owner(owner), m_root(root), m_hosted(hosted)
    {
        if (root)
            root->installEventFilter(this);
        if (hosted)
            hosted->installEventFilter(this);
    }
    ~Observer() override
    {
        if (m_root)
            m_root->removeEventFilter(this);
        if (m_hosted)
            m_hosted->removeEventFilter(this);
    }

protected:
    // Returns false throughout, so both windows still handle their events normally.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_root) {
            if (event->type() == QEvent::Resize)
                m_owner.parentWindowSizeDidChange();
            else if (event->type() == QEvent::WindowActivate)
                m_owner.parentWindowDidBecomeKey();
        } else if (watched == m_hosted && event->type() == QEvent::Resize) {
            m_owner.presentedWindowDidResize();
        } else if (watched == m_hosted && event->type() == QEvent::Close) {
            // Closed other than through endSheet (the window system's close, a close() of its
            // own): once the close is through, the sheet is over, or the overlays would stay
            // and every later sheet of the root would wait behind this one for ever.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weakOwner = m_owner.weak_from_this(), hosted = m_hosted] {
                    // The filter sees the close request before the window does, and the window may
                    // refuse it. The queued call therefore looks at the outcome: a window still
                    // visible, or a controller now hosting another sheet, is left alone. Queuing
                    // also matters because endSheet destroys this observer, which must not happen
                    // inside its own eventFilter.
                    const CustomSheetControllerPtr owner = weakOwner.lock();
                    if (owner && hosted && !hosted->isVisible() && owner->m_sheet == hosted && owner->m_closeEvent)
                        owner->endSheet();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // A plain reference suffices because the controller owns the observer.
    CustomSheetController &m_owner;
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_hosted;
};

// Gives null for null, the content view of a Window, and any other widget itself, so overlays can
// be put into plain Qt windows too.
QWidget *contentViewOf(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *w = qobject_cast<Window *>(window))
        return w->contentView();
    return window;
}

namespace {

void hostMakeKey(QWidget *window)
{
    if (!window)
        return;
    if (auto *w = qobject_cast<Window *>(window)) {
        w->makeKeyAndOrderFront();
        return;
    }
    window->show();
    WindowRelations::orderFrontAndMakeKey(window);
}

} // namespace

// The controller has to live in a shared pointer: hosting calls shared_from_this, and the observer
// takes a weak pointer.
CustomSheetControllerPtr CustomSheetController::make(QWidget *rootWindow, std::function<void()> completion)
{
    return CustomSheetControllerPtr(new CustomSheetController(rootWindow, std::move(completion)));
}

CustomSheetController::CustomSheetController(QWidget *rootWindow, std::function<void()> completion)
    : m_rootWindow(rootWindow), m_completion(std::move(completion))
{
}

// Defaulted here because Observer is a complete type only in this file.
CustomSheetController::~CustomSheetController() = default;

// Skips overlays that have been deleted since they were added.
QList<QWidget *> CustomSheetController::overlays() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (overlay)
            result.append(overlay);
    }
    return result;
}

void CustomSheetController::clearHosting()
{
    m_closeEvent = {};
    m_sheet = nullptr;
}

void CustomSheetController::beginSheetWithWindow(QWidget *window)
{
    // A second call while a sheet is up is ignored, not queued.
    if (m_closeEvent || m_sheet || !window)
        return;
    m_sheet = window;
    QWidget *root = m_rootWindow;

    m_overlays.clear();
    // With no root there is nothing to cover, and the overlay list stays empty.
    if (QWidget *content = contentViewOf(root)) {
        auto *blocker = new NotEventTransparentView;
        addToContainer(blocker, content);
        auto *blur = new VisualEffectView;
        blur->setMaterial(30);
        blur->setBlendingMode(VisualEffectView::BlendingMode::behindWindow);
        blur->setState(VisualEffectView::State::followsWindowActiveState);
        addToContainer(blur, content);
        blocker->show();
        blur->show();
        m_overlays = {blocker, blur};
    }

    if (root)
        WindowRelations::addChildWindow(root, window, WindowOrderingMode::above);
    // Centred before it is shown, so a hidden window doesn't first appear elsewhere and jump.
    centerSheet();
    hostMakeKey(window);

    m_observer = std::make_unique<Observer>(*this, root, window);

    // The closure holds its own controller, so the sheet survives the caller dropping its pointer.
    // The cycle lasts until m_closeEvent is cleared.
    const CustomSheetControllerPtr self = shared_from_this();
    const QPointer<QWidget> hosted(window);
    const QPointer<QWidget> rootGuard(root);
    const QList<QPointer<QWidget>> overlays = m_overlays;
    m_closeEvent = [self, hosted, rootGuard, overlays] {
        // Must come first: with the observer still in place, activating the root would hand the
        // key status straight back to the sheet, and the final close() would queue another
        // endSheet check.
        self->m_observer.reset();
        hostMakeKey(rootGuard);
        for (const QPointer<QWidget> &overlay : overlays) {
            if (overlay) {
                removeFromSuperview(overlay);
                overlay->deleteLater();
            }
        }
        if (self->m_completion) {
            // Moved out and reset before the call, so the completion runs at most once. The hosted
            // window is still open at this point, and m_closeEvent is still set, so beginning a
            // new sheet on this controller from the completion does nothing.
            const std::function<void()> completion = std::move(self->m_completion);
            self->m_completion = {};
            completion();
        }
        if (rootGuard && hosted)
            WindowRelations::removeChildWindow(rootGuard, hosted);
        if (hosted)
            hosted->close();
    };
}

void CustomSheetController::endSheet()
{
    if (!m_closeEvent)
        return;
    // Keep this controller alive while the closure that holds it runs.
    const CustomSheetControllerPtr keep = shared_from_this();
    // Runs a copy, so the function object stays valid even if the member is cleared during the
    // call.
    const std::function<void()> close = m_closeEvent;
    close();
    m_closeEvent = {};
    m_sheet = nullptr;
}

// While a sheet is up, the root passes key status on to it whenever it is activated.
void CustomSheetController::parentWindowDidBecomeKey()
{
    if (m_sheet)
        hostMakeKey(m_sheet);
}

void CustomSheetController::centerSheet()
{
    if (!m_sheet || !m_rootWindow)
        return;
    const QRect r = m_rootWindow->frameGeometry();
    const QRect w = m_sheet->frameGeometry();
    // For a root at x 100, 800 wide, and a sheet 301 wide, this gives 100 + 499 * 0.5 = 349.5,
    // which rounds to 350. A sheet wider than the root gets a negative offset and overhangs both
    // sides equally.
    const double x = r.x() + (r.width() - w.width()) * 0.5;
    const double y = r.y() + (r.height() - w.height()) * 0.5;
    // Window positions are whole points here: the nearest one.
    const QPoint origin(int(std::lround(x)), int(std::lround(y)));
    if (w.topLeft() != origin)
        m_sheet->move(origin);
}

// --- transparent windows -------------------------------------------------------------------------

TransparentWindow::TransparentWindow(const QRect &contentRect, quint64, QWidget *parent)
    : Window(contentRect, WindowStyleMask::borderless, parent)
{
    setOpaque(false);
    setBackgroundColor(QColor(Qt::transparent));
    setTitlebarAppearsTransparent(true);
    setHasShadow(false);
}

void TransparentWindowContentView::awakeFromNib()
{
    View::awakeFromNib();
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TransparentWindowContentView::drawRect(QPainter &, const QRectF &) {}

TransparentWindowController::TransparentWindowController(QObject *parent) : WindowController(nullptr, parent)
{
    // Registration has to precede loading; it returns early once the form is known, so each new
    // controller can call it.
    registerNib();
    NibRegistry::loadNib(nibName(), this);
}

void TransparentWindowController::registerNib()
{
    if (NibRegistry::hasNib(nibName()))
        return;
    NibRegistry::registerNib(nibName(), [](QObject *owner) {
        // Loading happens inside the controller's constructor, but its base is already built, so
        // the cast succeeds. An owner of another type makes the load report false before any
        // window is created.
        auto *controller = qobject_cast<TransparentWindowController *>(owner);
        if (!controller)
            return false;
        auto *window = new TransparentWindowKeyMainAcceptable(QRect(0, 0, 480, 270));
        auto *content = new TransparentWindowContentView;
        window->setContentView(content);
        // Called by hand, since the view is built in code here; it turns on the translucent
        // background.
        content->awakeFromNib();
        controller->setWindow(window);
        return true;
    });
}

} // namespace purgo
