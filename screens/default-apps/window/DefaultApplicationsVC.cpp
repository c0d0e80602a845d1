#include "screens/default-apps/window/DefaultApplicationsVC.h"

#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/default-apps/window/DefaultApplicationCell.h"
#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-controls/SortByButton.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/apps-list/AppsListManager.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/bouncing-arrows/BouncingArrow.h"
#include "platform/Dispatch.h"
#include "platform/UniformTypes.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcTypeList, "purgo.default-apps.type-list")

constexpr int kSearchRowHeight = 52;

std::mutex &hooksLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<FinderAutomationCheck> &sharedCheck()
{
    static std::shared_ptr<FinderAutomationCheck> check;
    return check;
}

std::shared_ptr<FileSearchWindow> &sharedSearchWindow()
{
    static std::shared_ptr<FileSearchWindow> window;
    return window;
}

/// A menu title shows an ampersand as itself, not as a shortcut mark.
QString menuTitle(const QString &text)
{
    QString title = text;
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// ---- hooks

std::shared_ptr<FinderAutomationCheck> FinderAutomationCheck::shared()
{
    std::lock_guard guard(hooksLock());
    return sharedCheck();
}

void FinderAutomationCheck::setShared(std::shared_ptr<FinderAutomationCheck> check)
{
    std::lock_guard guard(hooksLock());
    sharedCheck() = std::move(check);
}

std::shared_ptr<FileSearchWindow> FileSearchWindow::shared()
{
    std::lock_guard guard(hooksLock());
    return sharedSearchWindow();
}

void FileSearchWindow::setShared(std::shared_ptr<FileSearchWindow> window)
{
    std::lock_guard guard(hooksLock());
    sharedSearchWindow() = std::move(window);
}

// ---- the program's file search

std::optional<QString> DocumentsByTypeFileSearch::typeIdentifierOfQuery(const QString &query)
{
    static const QString prefix = QStringLiteral("kMDItemContentType:");
    static const QRegularExpression form(QStringLiteral("\\A[A-Za-z0-9.-]{1,255}\\z"));
    if (!query.startsWith(prefix))
        return std::nullopt;
    const QString identifier = query.mid(prefix.size());
    if (!form.match(identifier).hasMatch())
        return std::nullopt;
    return identifier;
}

QStringList DocumentsByTypeFileSearch::extensionsOfType(const QString &identifier, const QStringList &fallback)
{
    QStringList extensions;
    if (const auto declaration = platform::UniformTypes::declaration(identifier)) {
        const QVariant tags = declaration->value(platform::UniformTypes::TagSpecificationKey).toMap().value(platform::UniformTypes::FilenameExtensionTag);
        if (tags.typeId() == QMetaType::QString)
            extensions.append(tags.toString());
        else if (tags.canConvert<QVariantList>())
            for (const QVariant &tag : tags.toList())
                if (tag.typeId() == QMetaType::QString)
                    extensions.append(tag.toString());
    }
    extensions.removeAll(QString());
    return extensions.isEmpty() ? fallback : extensions;
}

void DocumentsByTypeFileSearch::showSearchResultsForQueryString(const QString &query, const QStringList &extensions,
                                                                const QPoint &position)
{
    const std::optional<QString> identifier = typeIdentifierOfQuery(query);
    if (!identifier) {
        qCWarning(lcTypeList) << "no file search for a type identifier of an unexpected form:" << query.left(300);
        return;
    }
    const QStringList found = extensionsOfType(*identifier, extensions);
    if (found.isEmpty() || !m_presenter) {
        qCInfo(lcTypeList) << "the type" << *identifier << "names no file-name extension to search for";
        return;
    }
    m_presenter(position, found);
}

// ---- the pane

DefaultApplicationsVC::DefaultApplicationsVC(const QString &nibName, std::shared_ptr<DefaultApplicationsCollector> collector)
    : MoveResponderSupportViewController(nibName), m_collector(std::move(collector))
{
    if (!m_collector) {
        if (const auto manager = AppsListManager::sharedManager())
            m_collector = manager->defaultAppCollector();
    }
    if (!m_collector)
        m_collector = std::make_shared<DefaultApplicationsCollector>();
}

DefaultApplicationsVC::~DefaultApplicationsVC()
{
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setKeyEventHandler(nullptr);
    }
    delete m_contextMenu;
    delete m_sortMenu;
}

void DefaultApplicationsVC::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("DefaultApplicationsVC"));
    root->setMinimumWidth(320);
    m_root = root;
    m_searchBarContainer = new QWidget(root);
    m_searchBarContainer->setObjectName(QStringLiteral("searchBarContainer"));
    m_sortByButton = new SortByButton(root);
    m_sortByButton->setObjectName(QStringLiteral("sortByButton"));
    m_sortByButton->awakeFromNib();
    m_tableView = new EventHandleTableView;
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_scrollArea = openwith::makeTableScrollArea(root, m_tableView);
    root->installEventFilter(this);
    setView(root);
}

void DefaultApplicationsVC::viewDidLoad()
{
    m_contextMenu = new QMenu;
    m_contextMenu->setObjectName(QStringLiteral("typeListContextMenu"));
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tableView, &QWidget::customContextMenuRequested, this, &DefaultApplicationsVC::showContextMenu);
    m_tableView->setKeyEventHandler(this);
    m_tableView->setDelegate(this);
    connect(m_tableView, &TableView::selectionDidChange, this, &DefaultApplicationsVC::selectionDidChange);
    m_collector->setListener(std::static_pointer_cast<DefaultApplicationsCollectorListener>(shared_from_this()));
    m_alertController.setControllerDataSource(std::static_pointer_cast<AppWindowAlertsControllerDataSource>(shared_from_this()));
    if (auto *coloured = qobject_cast<ColoredView *>(view()))
        coloured->setBackgroundColor(color(static_cast<FigmaColor>(21)));

    m_searchVC = std::make_shared<SearchBarViewController>(QStringLiteral("SearchBarViewController"));
    m_noResultInfo = std::make_shared<NoAppsFoundInfo>(BouncingArrow::NoDefaultApplicationsForSearchQuery, QString(), m_searchVC);
    m_noResultInfo->noAppsFoundSource = NoAppsFoundSource::fileExtensions;
    m_searchVC->setDelegate(this);
    m_searchVC->setNextKeyView(m_tableView);
    if (QWidget *bar = m_searchVC->view())
        bar->setParent(m_searchBarContainer);
    m_sortByButton->setMenu(sortMenu());
    // Every new window starts without a search.
    group().setSearchQuery(QString());
    layoutContent();
}

bool DefaultApplicationsVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root) {
        if (event->type() == QEvent::Resize) {
            layoutContent();
        } else if (event->type() == QEvent::Show) {
            viewWillAppear();
            platform::onMain([weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->viewDidAppear();
            });
        }
    }
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

void DefaultApplicationsVC::viewWillAppear()
{
    scrollToSelectedRow();
}

void DefaultApplicationsVC::viewDidAppear()
{
    update();
}

void DefaultApplicationsVC::layoutContent()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int h = m_root->height();
    const int titleWidth = m_sortByButton->titleLabel()->sizeHint().width();
    m_sortByButton->resize(titleWidth + int(m_sortByButton->imageSize().width()) + 36, 28);
    m_sortByButton->move(18, (kSearchRowHeight - m_sortByButton->height()) / 2);
    const int searchLeft = m_sortByButton->geometry().right() + 24;
    m_searchBarContainer->setGeometry(searchLeft, (kSearchRowHeight - 34) / 2, std::max(34, w - 18 - searchLeft), 34);
    if (m_searchVC && m_searchVC->view())
        m_searchVC->view()->setGeometry(0, 0, m_searchBarContainer->width(), m_searchBarContainer->height());
    m_scrollArea->setGeometry(0, kSearchRowHeight, w, std::max(0, h - kSearchRowHeight));
}

void DefaultApplicationsVC::makeSearchBarActive()
{
    if (m_searchVC)
        m_searchVC->makeSearchFieldActive();
}

bool DefaultApplicationsVC::hasntResultsForNonEmptySearchQuery() const
{
    return group().filteredItems().isEmpty() && m_searchVC && !m_searchVC->searchQuery().isEmpty();
}

DefaultApplicationsContainerPtr DefaultApplicationsVC::selectedType() const
{
    return CategoryActiveItemManager::shared().defaultApplications();
}

void DefaultApplicationsVC::setSelectedType(const DefaultApplicationsContainerPtr &type)
{
    CategoryActiveItemManager::shared().setDefaultApplications(type);
}

void DefaultApplicationsVC::updateSortButtonTitle()
{
    m_sortByButton->setAttributedTitle(
        openwith::styledText(DefaultApplicationsSortMenu::columnTitle(m_sortOption, true), 273, 78, TextAlignment::right));
    layoutContent();
}

void DefaultApplicationsVC::update()
{
    if (!isViewLoaded())
        return;
    m_sortOption = group().sortOption();
    updateSortButtonTitle();
    reloadKeepingSelection(false);
}

DefaultApplicationsContainerPtr DefaultApplicationsVC::typeAt(int row) const
{
    const auto &items = group().filteredItems();
    if (row < 0 || row >= items.size())
        return nullptr;
    return items.at(row);
}

void DefaultApplicationsVC::reloadKeepingSelection(bool scroll)
{
    m_tableView->reloadData();
    if (const auto remembered = selectedType()) {
        const qsizetype index = group().filteredItems().indexOf(remembered);
        if (index >= 0) {
            m_tableView->selectRow(int(index));
            if (scroll)
                scrollRowToVisibleIfNeed(*m_tableView, int(index));
            return;
        }
    }
    setSelectedType(nullptr);
    {
        // A row left selected would show a type the window no longer shows.
        const QSignalBlocker blocker(m_tableView);
        m_tableView->selectRow(-1);
    }
    if (const auto delegate = m_delegate.lock())
        delegate->defaultApplicationDidSelectContainer(nullptr);
}

void DefaultApplicationsVC::selectionDidChange(int row)
{
    const DefaultApplicationsContainerPtr type = typeAt(row);
    setSelectedType(type);
    if (const auto delegate = m_delegate.lock())
        delegate->defaultApplicationDidSelectContainer(type);
}

void DefaultApplicationsVC::scrollToSelectedRow()
{
    if (m_tableView && m_tableView->selectedRow() >= 0)
        scrollRowToVisibleIfNeed(*m_tableView, m_tableView->selectedRow());
}

std::optional<QString> DefaultApplicationsVC::buildRightPanelDescriptionLabel() const
{
    return DefaultApplicationsLocalizable::selectExtensionFromList();
}

QWidget *DefaultApplicationsVC::alertsWindowOwner()
{
    return isViewLoaded() ? view()->window() : nullptr;
}

void DefaultApplicationsVC::makeFirstResponder()
{
    if (!group().filteredItems().isEmpty() && m_root && m_root->isVisible())
        m_tableView->setFocus(Qt::OtherFocusReason);
}

// ---- table

int DefaultApplicationsVC::numberOfRows(const TableView &) const
{
    return int(group().filteredItems().size());
}

QWidget *DefaultApplicationsVC::viewForCell(TableView &table, int column, int row)
{
    const DefaultApplicationsContainerPtr type = typeAt(row);
    if (column != 0 || !type)
        return nullptr;
    auto *cell = qobject_cast<DefaultApplicationCell *>(table.makeViewWithIdentifier(DefaultApplicationCell::Identifier));
    if (!cell)
        cell = new DefaultApplicationCell;
    cell->setDelegate(std::static_pointer_cast<DefaultApplicationCellDelegate>(shared_from_this()));
    cell->configureWithContainer(type);
    return cell;
}

TableRowView *DefaultApplicationsVC::rowViewForRow(TableView &, int)
{
    auto *row = new StartupItemRowView;
    row->setObjectName(RowIdentifier);
    return row;
}

// ---- search

void DefaultApplicationsVC::onSearhQueryDidChanged()
{
    const QString query = m_searchVC ? m_searchVC->searchQuery() : QString();
    if (m_noResultInfo) {
        m_noResultInfo->searchQueryString = query;
        m_noResultInfo->noAppsFoundSource = NoAppsFoundSource::fileExtensions;
    }
    group().setSearchQuery(m_searchVC ? std::optional<QString>(query) : std::nullopt);
    reloadKeepingSelection(true);
}

// ---- sort menu

QMenu *DefaultApplicationsVC::sortMenu()
{
    if (m_sortMenu)
        return m_sortMenu;
    m_sortMenu = new QMenu;
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    for (const DefaultApplicationsGroupSortOption option : allDefaultApplicationsGroupSortOptions()) {
        QAction *item = m_sortMenu->addAction(menuTitle(DefaultApplicationsSortMenu::columnTitle(option, false)));
        item->setCheckable(true);
        item->setData(intRawValue(option));
        connect(item, &QAction::triggered, this, [this, item] { onMenuItemPressed(item); });
    }
    connect(m_sortMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction *item : m_sortMenu->actions())
            validateMenuItem(item);
    });
    return m_sortMenu;
}

void DefaultApplicationsVC::onMenuItemPressed(QAction *item)
{
    const DefaultApplicationsGroupSortOption option =
        defaultApplicationsGroupSortOptionFromInt(item ? item->data().toLongLong() : -1).value_or(DefaultApplicationsGroupSortOption::kind);
    group().setSortOption(option);
    m_sortOption = option;
    updateSortButtonTitle();
    reloadKeepingSelection(true);
    for (QAction *each : sortMenu()->actions())
        validateMenuItem(each);
}

bool DefaultApplicationsVC::validateMenuItem(QAction *item)
{
    if (item && m_sortMenu && m_sortMenu->actions().contains(item))
        item->setChecked(item->data().toLongLong() == intRawValue(m_sortOption));
    return true;
}

// ---- context menu and row actions

void DefaultApplicationsVC::showContextMenu(const QPoint &position)
{
    m_clickedRow = m_tableView->rowAtPoint(QPointF(position));
    menuWillOpen();
    if (!m_contextMenu->isEmpty())
        m_contextMenu->popup(m_tableView->mapToGlobal(position));
}

void DefaultApplicationsVC::menuWillOpen()
{
    m_contextMenu->clear();
    const DefaultApplicationsContainerPtr type = typeAt(m_clickedRow);
    if (!type)
        return;
    const QString name = type->extShortened().value_or(type->ext());
    QAction *lookUp = m_contextMenu->addAction(menuTitle(AppDependenciesLocalizable::lookUp(name)));
    lookUp->setObjectName(QStringLiteral("lookUp"));
    connect(lookUp, &QAction::triggered, this, &DefaultApplicationsVC::lookUpAction);
    QAction *find = m_contextMenu->addAction(menuTitle(DefaultApplicationsLocalizable::findFilesWithExtensions(name)));
    find->setObjectName(QStringLiteral("findFiles"));
    connect(find, &QAction::triggered, this, &DefaultApplicationsVC::findFilesAction);
    m_tableView->selectRow(m_clickedRow);
    if (!m_tableView->hasFocus())
        makeFirstResponder();
}

void DefaultApplicationsVC::lookUpAction()
{
    const DefaultApplicationsContainerPtr type = typeAt(m_clickedRow);
    if (!type)
        return;
    // The whole extension text, as a value the opener puts into its query.
    const auto &webSearch = AppDependenciesVC::defaultFileActions().webSearch;
    if (webSearch)
        webSearch(type->ext());
    else
        qCInfo(lcTypeList) << "no web search is set up";
}

void DefaultApplicationsVC::findFilesAction()
{
    // No permission is asked for on this path.
    if (const DefaultApplicationsContainerPtr type = typeAt(m_clickedRow))
        showTypeFiles(type);
}

void DefaultApplicationsVC::showTypeFiles(const DefaultApplicationsContainerPtr &type)
{
    const auto window = FileSearchWindow::shared();
    if (!window) {
        qCInfo(lcTypeList) << "no file search window is set up";
        return;
    }
    QWidget *owner = alertsWindowOwner();
    const QPoint position = owner ? owner->mapToGlobal(owner->rect().center()) : QPoint();
    window->showSearchResultsForQueryString(type->fileSearchQuery(), type->extensions(), position);
}

void DefaultApplicationsVC::showAllFilesForCell(DefaultApplicationCell &cell)
{
    // One question at a time: presses while it is asked are dropped.
    if (m_checkingFinderAccess)
        return;
    const DefaultApplicationsContainerPtr type = cell.container();
    if (!type)
        return;
    m_checkingFinderAccess = true;
    const std::shared_ptr<FinderAutomationCheck> check = FinderAutomationCheck::shared();
    const std::weak_ptr<DefaultApplicationsVC> weak = weak_from_this();
    const std::weak_ptr<DefaultApplicationsContainer> weakType = type;
    // The check may wait for the user's reply to the system's prompt: off the main thread.
    platform::DispatchQueue::global().async([check, weak, weakType] {
        const bool allowed = check && check->canAutomateFinder();
        platform::onMain([weak, weakType, allowed] {
            const auto self = weak.lock();
            if (!self)
                return;
            self->m_checkingFinderAccess = false;
            // A window closed meanwhile gets nothing.
            QWidget *owner = self->alertsWindowOwner();
            if (!owner || !owner->isVisible())
                return;
            if (!allowed) {
                self->m_alertController.showAccessToFinderAlert(AccessToFinderAlertPurpuse::searchFilesInFinder);
                return;
            }
            if (const auto shown = weakType.lock())
                self->showTypeFiles(shown);
        });
    });
}

SortByButton *DefaultApplicationsVC::sortByButton() const
{
    return m_sortByButton;
}

} // namespace purgo
