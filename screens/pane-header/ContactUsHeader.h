#pragma once

#include "screens/pane-header/DefaultHeaderController.h"
#include "screens/pane-header/HeaderWithContactUsAndNews.h"
#include "toolkit/ui-kit/views/AnimatedViewContainer.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>

#include <memory>

namespace purgo {

/// The top of a detail pane: the title header beside the panel with the contact-us and news
/// buttons (`ContactUsAndNewsPanelPresenterImpl`).
///
///     auto header = ViewControllerFactory::instantiateFromNib(QStringLiteral("DefaultHeaderControllerWithContactUsAndNews"));
class DefaultHeaderControllerWithContactUsAndNews final : public ViewController, public HeaderWithContactUsAndNews
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultHeaderControllerWithContactUsAndNews)

public:
    static inline const QString className = QStringLiteral("DefaultHeaderControllerWithContactUsAndNews");

    explicit DefaultHeaderControllerWithContactUsAndNews(const QString &nibName = className, QObject *parent = nullptr);
    ~DefaultHeaderControllerWithContactUsAndNews() override;
    static void registerNib();

    // Outlets (filled by the form).
    QPointer<QWidget> headerView;
    QPointer<QWidget> newsAndToolsView;

    [[nodiscard]] const std::shared_ptr<AtomPresenterContainer> &headerContainer() const { return m_headerContainer; }
    [[nodiscard]] const std::shared_ptr<AtomPresenterContainer> &newsAndToolsContainer() const { return m_newsAndToolsContainer; }
    [[nodiscard]] const std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> &contactUsAndNewsPanelPresenter() const
    {
        return m_contactUsAndNewsPanelPresenter;
    }
    [[nodiscard]] const std::shared_ptr<DefaultHeaderController> &headerController() const { return m_headerController; }

    void viewDidLoad() override;
    /// Hands the texts to the title header.
    void configureWithTitle(const QString &title, const QString &description);
    void configureHeader(const QString &title, const QString &description) override { configureWithTitle(title, description); }

private:
    std::shared_ptr<AtomPresenterContainer> m_headerContainer;
    std::shared_ptr<AtomPresenterContainer> m_newsAndToolsContainer;
    std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> m_contactUsAndNewsPanelPresenter;
    std::shared_ptr<DefaultHeaderController> m_headerController;
};

/// A view that holds a `DefaultHeaderControllerWithContactUsAndNews`, filling it.
class DefaultHeaderControllerWithContactUsAndNewsContainer final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultHeaderControllerWithContactUsAndNewsContainer)

public:
    explicit DefaultHeaderControllerWithContactUsAndNewsContainer(QWidget *parent = nullptr);

    [[nodiscard]] const std::shared_ptr<DefaultHeaderControllerWithContactUsAndNews> &content() const { return m_content; }
    void awakeFromNib() override;
    void configureWithTitle(const QString &title, const QString &description);

private:
    std::shared_ptr<DefaultHeaderControllerWithContactUsAndNews> m_content;
};

} // namespace purgo
