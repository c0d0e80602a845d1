/*
 * Routes presses of the panel's two buttons to a support dialog opener and a news window
 * presenter, found through one process-wide set of hooks. The static setters fill the hooks under
 * a mutex; make() copies the factory out, builds the panel and connects its buttons. A press looks
 * its target up afresh, so a hook set after make() still takes effect. The two targets are held
 * weakly, so whoever sets them must keep them alive.
 */
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"

#include <QtCore/QLoggingCategory>

#include <atomic>
#include <mutex>

namespace purgo {

namespace {
Q_LOGGING_CATEGORY(lcContactPanel, "purgo.ui-kit.contact-panel")

struct ContactPanelHooks
{
    std::mutex lock;
    ContactUsAndNewsPanelPresenterImpl::PanelFactory factory;
    std::weak_ptr<SupportDialogOpener> support;
    std::weak_ptr<NewsWindowPresenter> news;
};

ContactPanelHooks &contactPanelHooks()
{
    static ContactPanelHooks hooks;
    return hooks;
}

// Kept outside the mutex and atomic, because showNews() tests it after it has let go of the lock.
std::atomic_bool newsMissingLogged{false};
} // namespace

void ContactUsAndNewsPanelPresenterImpl::setPanelFactory(PanelFactory factory)
{
    const std::lock_guard guard(contactPanelHooks().lock);
    contactPanelHooks().factory = std::move(factory);
}

bool ContactUsAndNewsPanelPresenterImpl::hasPanelFactory()
{
    const std::lock_guard guard(contactPanelHooks().lock);
    return bool(contactPanelHooks().factory);
}

void ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener(std::weak_ptr<SupportDialogOpener> opener)
{
    const std::lock_guard guard(contactPanelHooks().lock);
    contactPanelHooks().support = std::move(opener);
}

std::shared_ptr<SupportDialogOpener> ContactUsAndNewsPanelPresenterImpl::supportDialogOpener()
{
    const std::lock_guard guard(contactPanelHooks().lock);
    return contactPanelHooks().support.lock();
}

void ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter(std::weak_ptr<NewsWindowPresenter> presenter)
{
    const std::lock_guard guard(contactPanelHooks().lock);
    contactPanelHooks().news = std::move(presenter);
    // Arms the warning again, so that losing this presenter later is logged once more.
    newsMissingLogged = false;
}

bool ContactUsAndNewsPanelPresenterImpl::hasNewsWindowPresenter()
{
    const std::lock_guard guard(contactPanelHooks().lock);
    return !contactPanelHooks().news.expired();
}

std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> ContactUsAndNewsPanelPresenterImpl::make()
{
    PanelFactory factory;
    {
        // The factory is copied and the lock released before it runs: the mutex is not recursive,
        // and a factory that called one of these setters would deadlock.
        const std::lock_guard guard(contactPanelHooks().lock);
        factory = contactPanelHooks().factory;
    }
    std::unique_ptr<ContactUsAndNewsPanel> vc = factory ? factory() : nullptr;
    if (!vc) {
        qCWarning(lcContactPanel) << "no contact-and-news panel: its factory is not set";
        return nullptr;
    }
    static_cast<void>(vc->view());
    std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> presenter(new ContactUsAndNewsPanelPresenterImpl(std::move(vc)));
    static_cast<void>(presenter->view());
    // The presenter owns the panel and the panel keeps the blocks; a strong capture would close a
    // cycle and neither would ever be freed.
    const std::weak_ptr<ContactUsAndNewsPanelPresenterImpl> weak = presenter;
    presenter->m_vc->setContactUsBlock([weak] {
        if (const auto self = weak.lock())
            self->contactUs();
    });
    presenter->m_vc->setShowNewsBlock([weak] {
        if (const auto self = weak.lock())
            self->showNews();
    });
    return presenter;
}

void ContactUsAndNewsPanelPresenterImpl::contactUs()
{
    std::shared_ptr<SupportDialogOpener> opener;
    {
        const std::lock_guard guard(contactPanelHooks().lock);
        // The strong reference keeps the opener alive through the call below, which runs without
        // the lock.
        opener = contactPanelHooks().support.lock();
    }
    if (opener)
        opener->showSupportDialog();
}

void ContactUsAndNewsPanelPresenterImpl::showNews()
{
    std::shared_ptr<NewsWindowPresenter> news;
    {
        const std::lock_guard guard(contactPanelHooks().lock);
        news = contactPanelHooks().news.lock();
    }
    if (news) {
        news->pleaseShowWindow();
        return;
    }
    if (!newsMissingLogged.exchange(true))
        qCWarning(lcContactPanel) << "the news window is not available in this build";
}

} // namespace purgo
