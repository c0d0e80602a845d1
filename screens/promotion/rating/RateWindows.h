#pragma once

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/cocoa/WebPageView.h"
#include "toolkit/cocoa/WindowController.h"
#include "foundation/base/Atomic.h"
#include "engine/promotion/rating/RateManager.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class RateDialogue;

/// Who hears a rating window.
class RateDialogueDelegate
{
public:
    virtual ~RateDialogueDelegate() = default;
    /// The page asked for an action ("app://<action>").
    virtual void rateDialogue(RateDialogue &dialogue, const QString &action) = 0;
    /// The user closed the sheet with Escape.
    virtual void rateDialogueDidCancel(RateDialogue &dialogue) = 0;
};

/// A rating window: its page comes from the loader, which it holds weakly; setting the loader
/// reloads the page (the fallback page without a loader or without a page file).
class RateDialogue
{
public:
    virtual ~RateDialogue() = default;
    [[nodiscard]] virtual std::shared_ptr<RateDialogueDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<RateDialogueDelegate> delegate) = 0;
    [[nodiscard]] virtual RateUniversalHTMLLoaderPtr loader() const = 0;
    virtual void setLoader(std::weak_ptr<RateUniversalHTMLLoader> loader) = 0;
    [[nodiscard]] virtual QWidget *dialogueWindow() const = 0;
    [[nodiscard]] virtual bool isLoaded() const = 0;

    /// The page shown without a loader or page: 58 bytes of UTF-8, without closing tags.
    static inline const QString fallbackPageHtml =
        QStringLiteral("<center><br><br>Oops. Something broken...<br><h1>\u25D5\uFE35\u25D5");
};

/// The rating window: borderless whatever it is made with, clear, without shadow; it may become
/// key and main. Escape asks its controller to cancel.
class RateWindow final : public TransparentWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateWindow)

public:
    explicit RateWindow(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                        QWidget *parent = nullptr);
    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }

    std::function<void()> onCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

/// What both rating window controllers share: the page bridge ("rate"), the delegate, the
/// loader, the web view and its load state.
class RateDialogueBase : public WindowController, public RateDialogue
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateDialogueBase)

public:
    [[nodiscard]] std::shared_ptr<RateDialogueDelegate> delegate() const override { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RateDialogueDelegate> delegate) override { m_delegate = std::move(delegate); }
    [[nodiscard]] RateUniversalHTMLLoaderPtr loader() const override { return m_loader.lock(); }
    void setLoader(std::weak_ptr<RateUniversalHTMLLoader> loader) override;
    [[nodiscard]] QWidget *dialogueWindow() const override { return window(); }
    [[nodiscard]] bool isLoaded() const override { return m_isLoaded; }

    [[nodiscard]] const std::shared_ptr<VOVevezEreziviHTMLControllerHandler> &htmlControllerHandler() const
    {
        return m_htmlControllerHandler;
    }
    [[nodiscard]] WebPageView *webView() const { return m_webView; }

    /// Loads the loader's page (or the fallback page) into the web view.
    void reloadPage();

protected:
    RateDialogueBase();
    /// Takes the web view: every navigation asks the bridge, every finished load is handled.
    void adoptWebView(WebPageView *view);
    /// The window takes the loader's size.
    void applyLoaderSize();
    virtual void didFinishLoading();

private:
    std::shared_ptr<VOVevezEreziviHTMLControllerHandler> m_htmlControllerHandler;
    std::weak_ptr<RateDialogueDelegate> m_delegate;
    std::weak_ptr<RateUniversalHTMLLoader> m_loader;
    QPointer<WebPageView> m_webView;
    bool m_isLoaded = false;
};

/// The rating window of macOS 10.15 and later: its web view is made once the window is there.
class RateWindowController final : public RateDialogueBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateWindowController)

public:
    /// Loads the interface file "RateWindowController".
    RateWindowController();
    static inline const QString nibName = QStringLiteral("RateWindowController");
    static void registerNib();
    /// Makes the web view over the window's content view and loads an empty page.
    void windowDidLoad();
};

/// The rating window of older systems: its web view comes with the interface file, and the page
/// loads as soon as the file did; the size is applied again once the page loaded.
class RateDialogWC final : public RateDialogueBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateDialogWC)

public:
    /// Loads the interface file "RateDialogWC".
    RateDialogWC();
    static inline const QString nibName = QStringLiteral("RateDialogWC");
    static void registerNib();

    [[nodiscard]] WebPageView *m_pBrowser() const { return webView(); }
    void setBrowser(WebPageView *browser) { adoptWebView(browser); }
    void windowDidLoad();

protected:
    void didFinishLoading() override;
};

/// Shows the rating pages as sheets, one at a time, and hands the pages' actions to the listeners
/// (the rate manager). The sheet goes on its parent one second after the page was set.
class RateHTMLPresenterImp final : public RateHTMLPresenter,
                                   public RateDialogueDelegate,
                                   public std::enable_shared_from_this<RateHTMLPresenterImp>
{
public:
    RateHTMLPresenterImp() = default;

    [[nodiscard]] WeakDelegates<RateHTMLPresenterListener> &listeners() override { return m_listeners; }
    [[nodiscard]] bool present(const RateUniversalHTMLLoaderPtr &loader, QObject *parent) override;
    void dismiss() override;

    void rateDialogue(RateDialogue &dialogue, const QString &action) override;
    void rateDialogueDidCancel(RateDialogue &dialogue) override;

    [[nodiscard]] bool isPresented() const { return m_isPresented.value(); }
    [[nodiscard]] QWidget *sheetParent() const { return m_sheetParent; }

    /// The shared dialogue of the running system: `RateWindowController` from macOS 10.15,
    /// `RateDialogWC` before. Made on first use (on the main thread), kept until the application
    /// object goes, which deletes it with its window and page before the widgets are torn down.
    [[nodiscard]] static RateDialogueBase &dialogue();
    [[nodiscard]] static RateWindowController &sharedRateWindowController();
    [[nodiscard]] static RateDialogWC &sharedRateDialogWC();
    /// Deletes both shared dialogues, their windows and pages; the next use makes new ones.
    /// What the application object's destruction runs.
    static void releaseSharedDialogues();
    /// Forces one of the two (tests); none goes back to the system's version.
    static void setUsesModernDialogueForTesting(std::optional<bool> modern);
    /// The wait before the sheet goes on (1000 ms; tests shorten it).
    static void setSheetDelayForTesting(qint64 milliseconds);

private:
    WeakDelegates<RateHTMLPresenterListener> m_listeners;
    QPointer<QWidget> m_sheetParent;
    Atomic<bool> m_isPresented{false};
};

} // namespace purgo
