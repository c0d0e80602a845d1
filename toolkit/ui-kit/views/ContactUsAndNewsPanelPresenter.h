#pragma once

#include "toolkit/ui-kit/views/AnimatedViewContainer.h"

#include <functional>
#include <memory>

namespace purgo {

/// The header panel with a contact-us button and a news button (its controller is made by the
/// preferences screens; the start-up wiring gives its factory).
class ContactUsAndNewsPanel
{
public:
    virtual ~ContactUsAndNewsPanel() = default;
    /// Loads the panel's view when it is not loaded yet; the view.
    [[nodiscard]] virtual QWidget *view() = 0;
    virtual void setContactUsBlock(std::function<void()> block) = 0;
    virtual void setShowNewsBlock(std::function<void()> block) = 0;
};

/// Opens the support dialog (the main menu's delegate).
class SupportDialogOpener
{
public:
    virtual ~SupportDialogOpener() = default;
    virtual void showSupportDialog() = 0;
};

/// Shows the window of the cross-promotion tools.
class NewsWindowPresenter
{
public:
    virtual ~NewsWindowPresenter() = default;
    virtual void pleaseShowWindow() = 0;
};

/// Owns the contact-and-news panel and decides what its buttons do: contact us opens the support
/// dialog, news shows the tools window. Each button holds the presenter weakly and does nothing
/// once it is gone. The panel's factory, the support dialog and the tools window are hooks that
/// the start-up wiring sets; without a tools window a news press is logged (once).
class ContactUsAndNewsPanelPresenterImpl final : public AtomPresenter,
                                                 public std::enable_shared_from_this<ContactUsAndNewsPanelPresenterImpl>
{
public:
    using PanelFactory = std::function<std::unique_ptr<ContactUsAndNewsPanel>()>;

    /// A presenter over a new panel from the factory; null without a factory or panel.
    [[nodiscard]] static std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> make();

    QWidget *view() override { return m_vc->view(); }
    [[nodiscard]] ContactUsAndNewsPanel &vc() const { return *m_vc; }

    static void setPanelFactory(PanelFactory factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPanelFactory();
    static void setSupportDialogOpener(std::weak_ptr<SupportDialogOpener> opener);
    /// The opener the program set (none while unset or gone).
    [[nodiscard]] static std::shared_ptr<SupportDialogOpener> supportDialogOpener();
    static void setNewsWindowPresenter(std::weak_ptr<NewsWindowPresenter> presenter);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasNewsWindowPresenter();

private:
    explicit ContactUsAndNewsPanelPresenterImpl(std::unique_ptr<ContactUsAndNewsPanel> vc) : m_vc(std::move(vc)) {}
    void contactUs();
    void showNews();

    std::unique_ptr<ContactUsAndNewsPanel> m_vc;
};

} // namespace purgo
