#include "screens/pane-header/ContactUsHeader.h"

#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

/// Where the button panel stands: from the top, and from the trailing edge.
constexpr int kPanelTop = 20;
constexpr int kPanelTrailing = 30;

} // namespace

DefaultHeaderControllerWithContactUsAndNews::DefaultHeaderControllerWithContactUsAndNews(const QString &nibName,
                                                                                       QObject *parent)
    : ViewController(nibName, parent)
    , m_contactUsAndNewsPanelPresenter(ContactUsAndNewsPanelPresenterImpl::make())
    , m_headerController(instantiateFromNib<DefaultHeaderController>(false))
{
    registerNib();
}

DefaultHeaderControllerWithContactUsAndNews::~DefaultHeaderControllerWithContactUsAndNews() = default;

void DefaultHeaderControllerWithContactUsAndNews::registerNib()
{
    if (NibRegistry::hasNib(className))
        return;
    NibRegistry::registerNib(className, [](QObject *owner) {
        auto *controller = qobject_cast<DefaultHeaderControllerWithContactUsAndNews *>(owner);
        if (!controller)
            return false;
        auto *view = new QWidget;
        auto *row = new QHBoxLayout(view);
        row->setContentsMargins(0, 0, kPanelTrailing, 0);
        row->setSpacing(0);
        auto *header = new QWidget(view);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(header, 1);
        // The buttons stand level with the header's title, at the trailing side.
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, kPanelTop, 0, 0);
        auto *panel = new QWidget(view);
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addWidget(panel);
        column->addStretch(1);
        row->addLayout(column);
        controller->setView(view);
        controller->headerView = header;
        controller->newsAndToolsView = panel;
        return true;
    });
}

void DefaultHeaderControllerWithContactUsAndNews::viewDidLoad()
{
    ViewController::viewDidLoad();
    Q_ASSERT(headerView && newsAndToolsView);
    if (!headerView || !newsAndToolsView)
        return;
    m_headerContainer = AtomPresenterContainerImpl::make(headerView);
    m_newsAndToolsContainer = AtomPresenterContainerImpl::make(newsAndToolsView);
    m_headerContainer->setPresenter(m_headerController);
    if (m_contactUsAndNewsPanelPresenter) {
        m_newsAndToolsContainer->setPresenter(m_contactUsAndNewsPanelPresenter);
        if (QWidget *panel = m_contactUsAndNewsPanelPresenter->view())
            newsAndToolsView->setFixedSize(panel->sizeHint());
    }
}

void DefaultHeaderControllerWithContactUsAndNews::configureWithTitle(const QString &title, const QString &description)
{
    m_headerController->configureWithTitle(title, description);
}

DefaultHeaderControllerWithContactUsAndNewsContainer::DefaultHeaderControllerWithContactUsAndNewsContainer(QWidget *parent)
    : View(parent)
    , m_content(std::make_shared<DefaultHeaderControllerWithContactUsAndNews>())
{
}

void DefaultHeaderControllerWithContactUsAndNewsContainer::awakeFromNib()
{
    View::awakeFromNib();
    addToContainer(m_content->view(), this);
}

void DefaultHeaderControllerWithContactUsAndNewsContainer::configureWithTitle(const QString &title, const QString &description)
{
    m_content->configureWithTitle(title, description);
}

} // namespace purgo
