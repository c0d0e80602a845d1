#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"

#include "toolkit/cocoa/Window.h"

#include "platform/Dispatch.h"

#include <QtWidgets/QFileDialog>

namespace purgo {

namespace {

// The pause between the end of a hosted sheet and its completion: the temporary window leaves
// the parent first.
constexpr qint64 HostedCompletionDelayMs = 100;

std::shared_ptr<const MacOSVersion> &versionOverride()
{
    static std::shared_ptr<const MacOSVersion> version;
    return version;
}

} // namespace

QVariant sheetNotificationObject(QWidget *window)
{
    return QVariant::fromValue(static_cast<QObject *>(window));
}

// --- presentables ------------------------------------------------------------------------------

void WindowPresentableSheet::beginSheetModal(QWidget *parent, SheetCompletion handler)
{
    if (m_window)
        WindowRelations::beginSheet(parent, m_window, std::move(handler));
}

OpenPanelPresentableSheet::OpenPanelPresentableSheet(QFileDialog *panel) : WindowPresentableSheet(panel) {}

void OpenPanelPresentableSheet::beginSheetModal(QWidget *parent, SheetCompletion handler)
{
    if (!handler)
        return;
    WindowPresentableSheet::beginSheetModal(parent, std::move(handler));
}

// --- PresentableSheet --------------------------------------------------------------------------

bool PresentableSheet::runFinish(const std::function<void()> &finish)
{
    if (m_finished)
        return false;
    m_finished = true;
    if (finish)
        finish();
    return true;
}

void PresentableSheet::finishOnce(const std::function<void()> &finish, bool tellListeners)
{
    if (!runFinish(finish))
        return;
    if (tellListeners)
        notifyClosed();
    else
        m_parentWindow = nullptr;
}

void PresentableSheet::notifyClosed()
{
    const PresentableSheetPtr self = shared_from_this();
    m_listeners.invoke([&self](PresentableSheetListener &listener) { listener.sheetDidClose(self); });
    m_parentWindow = nullptr;
}

// --- CustomPresentableSheet --------------------------------------------------------------------

CustomPresentableSheet::CustomPresentableSheet(SimplePresentableSheetPtr presentationSheet,
                                               SheetCompletion completionHandler)
    : m_tmpWindow(std::make_unique<TransparentWindowController>()),
      m_completionHandler(std::move(completionHandler)),
      m_presentationSheet(std::move(presentationSheet))
{
}

CustomPresentableSheet::~CustomPresentableSheet() = default;

void CustomPresentableSheet::present(QWidget *parent)
{
    m_parentWindow = parent;
    QWidget *stage = m_tmpWindow->window();
    if (!stage || !parent || !m_presentationSheet)
        return;
    stage->resize(parent->frameGeometry().size());
    CustomSheetControllerPtr host = CustomSheetController::make(parent);
    m_host = host;
    host->beginSheetWithWindow(stage);

    const std::weak_ptr<PresentableSheet> weakSelf = shared_from_this();
    const QPointer<QWidget> parentGuard(parent);
    const QPointer<QWidget> stageGuard(stage);
    m_presentationSheet->beginSheetModal(stage, [weakSelf, parentGuard, stageGuard, host](ModalResponse response) {
        if (parentGuard && stageGuard)
            WindowRelations::removeChildWindow(parentGuard, stageGuard);
        platform::DispatchQueue::main().asyncAfter(HostedCompletionDelayMs, [weakSelf, host, response] {
            if (const std::function<void()> close = host->closeEvent())
                close();
            host->clearHosting();
            const auto self = std::static_pointer_cast<CustomPresentableSheet>(weakSelf.lock());
            if (!self)
                return;
            self->finishOnce([&] {
                if (self->m_completionHandler)
                    self->m_completionHandler(response);
            });
        });
    });
}

void CustomPresentableSheet::abandon()
{
    if (QWidget *shown = m_presentationSheet ? m_presentationSheet->presentedWindow() : nullptr)
        WindowRelations::endSheet(shown, ModalResponseCode::cancel);
    if (m_host) {
        m_host->clearHosting();
        m_host.reset();
    }
    if (QWidget *stage = m_tmpWindow->window())
        stage->close();
    finishOnce(
        [this] {
            if (m_completionHandler)
                m_completionHandler(ModalResponseCode::cancel);
        },
        false);
}

// --- DefaultPresentableSheet -------------------------------------------------------------------

DefaultPresentableSheet::DefaultPresentableSheet(SimplePresentableSheetPtr presentationSheet,
                                                 SheetCompletion completionHandler)
    : m_completionHandler(std::move(completionHandler)), m_presentationSheet(std::move(presentationSheet))
{
}

void DefaultPresentableSheet::present(QWidget *parent)
{
    m_parentWindow = parent;
    if (!m_presentationSheet)
        return;
    const std::weak_ptr<PresentableSheet> weakSelf = shared_from_this();
    m_presentationSheet->beginSheetModal(parent, [weakSelf](ModalResponse response) {
        const auto self = std::static_pointer_cast<DefaultPresentableSheet>(weakSelf.lock());
        if (!self)
            return;
        self->finishOnce([&] {
            if (self->m_completionHandler)
                self->m_completionHandler(response);
        });
    });
}

void DefaultPresentableSheet::abandon()
{
    // Finish first, so the system sheet's own end does not answer a second time.
    finishOnce(
        [this] {
            if (m_completionHandler)
                m_completionHandler(ModalResponseCode::cancel);
        },
        false);
    if (QWidget *shown = m_presentationSheet ? m_presentationSheet->presentedWindow() : nullptr)
        shown->hide();
}

// --- CustomPresentableWindowSheet --------------------------------------------------------------

CustomPresentableWindowSheet::CustomPresentableWindowSheet(QWidget *window, WindowCompletion completion)
    : m_completion(std::move(completion)), m_window(window)
{
}

void CustomPresentableWindowSheet::present(QWidget *parent)
{
    m_parentWindow = parent;
    if (!m_window || !parent)
        return;
    const std::weak_ptr<PresentableSheet> weakSelf = shared_from_this();
    CustomSheetControllerPtr host = CustomSheetController::make(parent, [weakSelf] {
        const auto self = std::static_pointer_cast<CustomPresentableWindowSheet>(weakSelf.lock());
        if (!self)
            return;
        const bool ran = self->runFinish([&] {
            if (self->m_completion)
                self->m_completion();
        });
        if (!ran)
            return;
        // The host still detaches and closes the window after this completion; the next sheet
        // (perhaps this very window again) is presented once that is done.
        platform::onMain([weakSelf] {
            if (const auto later = std::static_pointer_cast<CustomPresentableWindowSheet>(weakSelf.lock()))
                later->notifyClosed();
        });
    });
    m_host = host;
    const std::weak_ptr<CustomSheetController> weakHost = host;
    m_closeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        tq_shouldBeClosedNotification, sheetNotificationObject(m_window),
        [weakHost](const platform::Notification &) {
            if (const CustomSheetControllerPtr h = weakHost.lock())
                h->endSheet();
        },
        platform::DispatchQueue::main());
    host->beginSheetWithWindow(m_window);
}

void CustomPresentableWindowSheet::abandon()
{
    m_closeObserver.reset();
    if (const CustomSheetControllerPtr host = m_host.lock())
        host->clearHosting();
    if (m_window)
        m_window->close();
    finishOnce(
        [this] {
            if (m_completion)
                m_completion();
        },
        false);
}

// --- DefaultPresentableWindowSheet -------------------------------------------------------------

DefaultPresentableWindowSheet::DefaultPresentableWindowSheet(QWidget *window, WindowCompletion completion)
    : m_completion(std::move(completion)), m_window(window)
{
}

void DefaultPresentableWindowSheet::present(QWidget *parent)
{
    m_parentWindow = parent;
    if (!m_window)
        return;
    const std::weak_ptr<PresentableSheet> weakSelf = shared_from_this();
    WindowRelations::beginSheet(parent, m_window, [weakSelf](ModalResponse) {
        const auto self = std::static_pointer_cast<DefaultPresentableWindowSheet>(weakSelf.lock());
        if (!self)
            return;
        self->finishOnce([&] {
            if (self->m_completion)
                self->m_completion();
        });
    });
}

void DefaultPresentableWindowSheet::abandon()
{
    finishOnce(
        [this] {
            if (m_completion)
                m_completion();
        },
        false);
    if (m_window)
        m_window->hide();
}

// --- factory -----------------------------------------------------------------------------------

const MacOSVersion &PresentableSheetFactory::systemVersion()
{
    if (versionOverride())
        return *versionOverride();
    return MacOSVersion::GetInstance();
}

void PresentableSheetFactory::setSystemVersion(std::shared_ptr<const MacOSVersion> version)
{
    versionOverride() = std::move(version);
}

bool PresentableSheetFactory::usesHostedSheets()
{
    return systemVersion().isMacOSHasVersion(QStringLiteral("11.0"), false, true);
}

PresentableSheetPtr PresentableSheetFactory::makeSheet(SimplePresentableSheetPtr sheet, SheetCompletion handler)
{
    if (usesHostedSheets())
        return std::make_shared<CustomPresentableSheet>(std::move(sheet), std::move(handler));
    return std::make_shared<DefaultPresentableSheet>(std::move(sheet), std::move(handler));
}

PresentableSheetPtr PresentableSheetFactory::makeWindowSheet(QWidget *window, WindowCompletion completion)
{
    if (usesHostedSheets())
        return std::make_shared<CustomPresentableWindowSheet>(window, std::move(completion));
    return std::make_shared<DefaultPresentableWindowSheet>(window, std::move(completion));
}

// --- SheetsManager -----------------------------------------------------------------------------

const std::shared_ptr<SheetsManager> &SheetsManager::shared()
{
    // Never destroyed: windows that outlive static destruction still reach it.
    static const auto *manager = new std::shared_ptr<SheetsManager>(std::make_shared<SheetsManager>());
    return *manager;
}

std::shared_ptr<SheetsManager::Queue> SheetsManager::queue(QWidget *parent)
{
    auto it = m_sheetsToBePresented.find(parent);
    if (it != m_sheetsToBePresented.end())
        return it->queue;
    Entry entry;
    entry.queue = std::make_shared<Queue>();
    // Held by the window's life, not by its address: the queue goes when the window does.
    entry.destroyed = QObject::connect(parent, &QObject::destroyed, [this](QObject *gone) { parentDestroyed(gone); });
    m_sheetsToBePresented.insert(parent, entry);
    return entry.queue;
}

void SheetsManager::present(const PresentableSheetPtr &sheet, QWidget *parent)
{
    if (!sheet || !parent)
        return;
    const std::shared_ptr<Queue> q = queue(parent);
    q->source.append(sheet);
    if (q->source.size() == 1) {
        sheet->listeners().addListener(shared_from_this());
        sheet->present(parent);
    }
}

void SheetsManager::sheetDidClose(const PresentableSheetPtr &sheet)
{
    QWidget *parent = sheet->parentWindow();
    if (!parent)
        return;
    const std::shared_ptr<Queue> q = queue(parent);
    if (q->source.isEmpty() || q->source.first() != sheet)
        return;
    q->source.removeFirst();
    sheet->listeners().removeListener(shared_from_this());
    if (!q->source.isEmpty()) {
        const PresentableSheetPtr next = q->source.first();
        next->listeners().addListener(shared_from_this());
        next->present(parent);
    }
}

void SheetsManager::parentDestroyed(QObject *parent)
{
    const auto it = m_sheetsToBePresented.find(parent);
    if (it == m_sheetsToBePresented.end())
        return;
    const std::shared_ptr<Queue> q = it->queue;
    m_sheetsToBePresented.erase(it);
    const QList<PresentableSheetPtr> dropped = std::exchange(q->source, {});
    for (const PresentableSheetPtr &sheet : dropped) {
        sheet->listeners().removeListener(shared_from_this());
        sheet->abandon();
    }
}

// --- entry points ------------------------------------------------------------------------------

void tq_beginSheet(QWidget *window, QWidget *sheet)
{
    tq_beginSheet(window, sheet, WindowCompletion());
}

void tq_beginSheet(QWidget *window, QWidget *sheet, WindowCompletion completion)
{
    SheetsManager::shared()->present(PresentableSheetFactory::makeWindowSheet(sheet, std::move(completion)), window);
}

void tq_beginSheet(QWidget *window, QWidget *sheet, SheetCompletion completionHandler)
{
    SheetsManager::shared()->present(
        PresentableSheetFactory::makeSheet(std::make_shared<WindowPresentableSheet>(sheet), std::move(completionHandler)),
        window);
}

void tq_endSheet(QWidget *sheet)
{
    tq_endSheet(sheet, ModalResponseCode::stop);
}

void tq_endSheet(QWidget *sheet, ModalResponse returnCode)
{
    if (!sheet)
        return;
    if (WindowRelations::attachedSheet(WindowRelations::sheetParent(sheet)) == sheet) {
        WindowRelations::endSheet(sheet, returnCode);
        return;
    }
    platform::NotificationCenter::defaultCenter().post(tq_shouldBeClosedNotification, sheetNotificationObject(sheet));
}

void tq_beginSheetModalForWindow(const SimplePresentableSheetPtr &alert, QWidget *window, SheetCompletion handler)
{
    SheetsManager::shared()->present(PresentableSheetFactory::makeSheet(alert, std::move(handler)), window);
}

void tq_beginSheetModalForWindow(QFileDialog *panel, QWidget *window, SheetCompletion handler)
{
    if (!PresentableSheetFactory::systemVersion().isMacOSHasVersion(QStringLiteral("10.15"), false, true)) {
        WindowRelations::beginSheet(window, panel, std::move(handler));
        return;
    }
    SheetsManager::shared()->present(
        PresentableSheetFactory::makeSheet(std::make_shared<OpenPanelPresentableSheet>(panel), std::move(handler)),
        window);
}

namespace {

QString bareClassName(const QWidget *w)
{
    const QString name = QString::fromLatin1(w->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

} // namespace

QWidget *tq_topSheet(QWidget *window)
{
    if (!window)
        return nullptr;
    if (QWidget *attached = WindowRelations::attachedSheet(window)) {
        QWidget *top = tq_topSheet(attached);
        return top ? top : attached;
    }
    const QList<QWidget *> sheets = WindowRelations::sheets(window);
    if (!sheets.isEmpty()) {
        QWidget *top = tq_topSheet(sheets.first());
        return top ? top : sheets.first();
    }
    const QList<QWidget *> children = WindowRelations::childWindows(window);
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QWidget *child = children.at(i);
        // A child window that is not shown (a backdrop whose alert has ended) covers nothing.
        if (bareClassName(child) == QLatin1String("NSToolbarFullScreenWindow") || !child->isVisible())
            continue;
        if (QWidget *top = tq_topSheet(child))
            return top;
        const bool popover = child->windowType() == Qt::Popup
                             || QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("NSPopoverWindow"));
        if ((WindowRelations::canBecomeKeyWindow(child) || WindowRelations::canBecomeMainWindow(child)) && !popover)
            return child;
    }
    return nullptr;
}

QWidget *tq_topSheetSelfIfNoSheets(QWidget *window)
{
    QWidget *top = tq_topSheet(window);
    return top ? top : window;
}

bool tq_hasAnySheet(QWidget *window)
{
    return tq_topSheet(window) != nullptr;
}

bool tq_hasAnyParent(const QWidget *window)
{
    return WindowRelations::sheetParent(window) != nullptr || WindowRelations::parentWindow(window) != nullptr;
}

} // namespace purgo
