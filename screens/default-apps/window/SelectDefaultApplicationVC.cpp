/*
 * Shows one document type's default application and the applications that can replace it, and
 * carries out the replacement. setTypeItem stores the type and its sorted list, then updateContent
 * fills the header box, labels and table from them. Double click, Return or Enter, the context
 * menu and the bottom bar all lead to changeDefaultApplicationAtRow, which asks the type to make
 * the change and then refreshes the pane or reports the error. Menu actions work on the table's
 * clicked row, the other commands on its selected row, and itemAt turns both into items. The
 * widgets exist only after loadView, and viewDidLoad connects the table.
 */
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "screens/default-apps/window/SelectDefaultApplicationVC.h"

#include "screens/main-window-controls/HeaderView.h"
#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "engine/texts/DialogsLocalizable.h"
#include "engine/texts/MainMenuLocalizable.h"
#include "toolkit/ui-kit/alerts/StandardAlertBuilder.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps-list/AppsListManager.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "platform/LaunchServices.h"
#include "platform/desktop/Workspace.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcChooser, "purgo.default-apps.chooser")

constexpr int kMargin = 24;
constexpr int kHeaderDescriptionTop = 16;
// Vertical positions are in the root view's coordinates. The box ends at 68 + 166 = 234, the list
// header starts 16 below at 250, and the table follows the 44 high header at 294.
constexpr int kBoxTop = 68;
constexpr int kBoxHeight = 166;
constexpr int kListHeaderHeight = 44;

// Text for the extensions in sentences and labels: the short form if the type has one, otherwise
// the full one.
QString extensionText(const DefaultApplicationsContainer &type)
{
    return type.extShortened().value_or(type.ext());
}

} // namespace

// Returns a reference to one function-local static, so assigning to a member changes the action
// for every pane in the process. Callers test each function before calling it, so a member may be
// left empty.
ChooserFileActions &SelectDefaultApplicationVC::fileActions()
{
    static ChooserFileActions actions{
        [](const QUrl &url) { Workspace::revealInFinderUrl(url); },
        [](const QString &path) { platform::Workspace::showInfo(path); },
    };
    return actions;
}

QString SelectDefaultApplicationVC::applicationPathForBundleID(const QString &bundleID)
{
    const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleID);
    // toLocalFile gives an empty string for a URL that is not a local file, so callers need only
    // one emptiness test for both an unknown identifier and an unusable URL.
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

SelectDefaultApplicationVC::SelectDefaultApplicationVC(const QString &nibName)
    : MoveResponderSupportViewController(nibName), m_alertBuilder(StandardAlertBuilder::make())
{
}

SelectDefaultApplicationVC::~SelectDefaultApplicationVC()
{
    // The table may outlive the pane inside a window; it must not ask a pane that is gone.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        // Return and Enter reach the pane through this handler, so it has to be cleared along with
        // the delegate.
        m_tableView->setKeyEventHandler(nullptr);
    }
    // The menu is created without a parent, so the pane has to delete it. Before loadView has run
    // the pointer is null and the delete does nothing.
    delete m_contextMenu;
}

// Builds the widget tree in code. The children are held in QPointers, which turn null when Qt
// destroys a widget, and this is why many methods test m_tableView or m_root before use.
void SelectDefaultApplicationVC::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("SelectDefaultApplicationVC"));
    root->setMinimumWidth(360);
    m_root = root;
    m_headerDescriptionLabel = new TQTextField(root);
    m_headerDescriptionLabel->setObjectName(QStringLiteral("headerDescriptionLabel"));
    m_nativeHeaderBG = new StackViewBGWithRoundedCorners(StackView::Orientation::horizontal, root);
    m_nativeHeaderBG->setObjectName(QStringLiteral("nativeHeaderBG"));
    m_defApplicationImgView = new ImageView(root);
    m_defApplicationImgView->setObjectName(QStringLiteral("defApplicationImgView"));
    m_fileTypeImgView = new ImageView(root);
    m_fileTypeImgView->setObjectName(QStringLiteral("fileTypeImgView"));
    m_smallAppImgView = new ImageView(root);
    m_smallAppImgView->setObjectName(QStringLiteral("smallAppImgView"));
    m_nativeHeaderTitle = new TQTextField(root);
    m_nativeHeaderTitle->setObjectName(QStringLiteral("nativeHeaderTitle"));
    m_nativeHeaderFileFormatsBG = new ViewBGWithRoundedCorners(root);
    m_nativeHeaderFileFormatsBG->setObjectName(QStringLiteral("nativeHeaderFileFormatsBG"));
    m_nativeHeaderFileFormats = new TQTextField(root);
    m_nativeHeaderFileFormats->setObjectName(QStringLiteral("nativeHeaderFileFormats"));
    m_nativeHeaderDescription = new TQTextField(root);
    m_nativeHeaderDescription->setObjectName(QStringLiteral("nativeHeaderDescription"));
    m_applicationsListHeader = new HeaderView(root);
    m_applicationsListHeader->setObjectName(QStringLiteral("applicationsListHeader"));
    m_headerLabel = new openwith::ExpansionTextField(root);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    m_tableView = new IgnoreEmptyAreaEventsTableView;
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_scrollArea = openwith::makeTableScrollArea(root, m_tableView);
    m_singleAppLabel = new openwith::ExpansionTextField(root);
    m_singleAppLabel->setObjectName(QStringLiteral("singleAppLabel"));
    m_singleAppLabel->hide();
    // No Qt layout manages the children. The filter lets the pane see the root's resize events and
    // place everything again in layoutContent.
    root->installEventFilter(this);
    setView(root);
    awakeFromNib();
}

// Sets the texts, colours and radii that do not depend on the type, and creates the empty context
// menu. It runs at the end of loadView because it needs the widgets made there; whatever changes
// with the type is set in updateContent.
void SelectDefaultApplicationVC::awakeFromNib()
{
    m_headerDescriptionLabel->setAttributedStringValue(
        openwith::styledText(DefaultApplicationsLocalizable::headerDescription(), 278, 75, TextAlignment::left, LineBreakMode::byWordWrapping));
    m_contextMenu = new QMenu;
    m_contextMenu->setObjectName(QStringLiteral("chooserContextMenu"));
    m_nativeHeaderDescription->setAttributedStringValue(
        openwith::styledText(DefaultApplicationsLocalizable::informativeText(), 277, 75, TextAlignment::left, LineBreakMode::byWordWrapping));
    m_nativeHeaderBG->setRadius(14.0);
    m_nativeHeaderBG->setBorderColor(color(static_cast<FigmaColor>(235)));
    m_nativeHeaderFileFormatsBG->setRadius(4.0);
    m_nativeHeaderFileFormatsBG->setBorderColor(color(static_cast<FigmaColor>(235)));
    m_nativeHeaderFileFormatsBG->setFillColor(color(static_cast<FigmaColor>(14)));
    m_applicationsListHeader->setFillColor(color(static_cast<FigmaColor>(23)));
    m_applicationsListHeader->setBorderOffset(-18.0);
    m_applicationsListHeader->setRadius(8.0);
    // The sentence never shows the system's expansion tool tip.
    m_singleAppLabel->setAllowsExpansionToolTips(false);
}

void SelectDefaultApplicationVC::viewDidLoad()
{
    m_tableView->setDelegate(this);
    m_tableView->setKeyEventHandler(this);
    // The row passed by the signal is ignored; the handler reads the table's clicked row instead,
    // which lets the context menu share the same method.
    connect(m_tableView, &IgnoreEmptyAreaEventsTableView::doubleClicked, this, [this](int) { changeDefaultApplicationByDoubleClick(); });
    // A new selection changes how the row above it is drawn and whether the action button is
    // enabled, so both are refreshed here.
    connect(m_tableView, &TableView::selectionDidChange, this, [this](int) {
        updateRowNeighbours();
        if (const auto bar = m_bottomBar.lock())
            bar->updateBottomBar();
    });
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tableView, &QWidget::customContextMenuRequested, this, &SelectDefaultApplicationVC::showContextMenu);
    layoutContent();
}

bool SelectDefaultApplicationVC::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches the resize: the event still goes on to the base class, whose answer is
    // returned.
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutContent();
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

// Places every child from the root's current size. With the minimum width of 360, inner is 360 -
// 48 = 312, the text column starts at 24 + 156 = 180 and is 24 + 312 - 18 - 180 = 138 wide. It
// must run again after a text or the list changes, because some heights and widths come from size
// hints and the sentence's position from the row count.
void SelectDefaultApplicationVC::layoutContent()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int h = m_root->height();
    // Clamped because a widget may be narrower than its two margins, and a negative width must not
    // reach the geometry calls.
    const int inner = std::max(0, w - 2 * kMargin);
    m_headerDescriptionLabel->setPreferredMaxLayoutWidth(inner);
    m_headerDescriptionLabel->setGeometry(kMargin, kHeaderDescriptionTop, inner, 46);

    m_nativeHeaderBG->setGeometry(kMargin, kBoxTop, inner, kBoxHeight);
    const int iconTop = kBoxTop + 20;
    m_defApplicationImgView->setGeometry(kMargin + 18, iconTop, 64, 64);
    m_fileTypeImgView->setGeometry(kMargin + 92, iconTop + 8, 48, 48);
    // Lies over the file type icon: that one spans 92 to 140 from the margin and this one 104 to
    // 128, so it is centred horizontally and sits in the lower part.
    m_smallAppImgView->setGeometry(kMargin + 104, iconTop + 26, 24, 24);
    const int textLeft = kMargin + 156;
    const int textWidth = std::max(0, kMargin + inner - 18 - textLeft);
    m_nativeHeaderTitle->setPreferredMaxLayoutWidth(textWidth);
    m_nativeHeaderTitle->setGeometry(textLeft, kBoxTop + 14, textWidth, std::max(48, m_nativeHeaderTitle->sizeHint().height()));
    // The frame is 12 wider than the text, 6 on each side, but stops at the text column; a long
    // list of extensions is then cut, and its tool tip still gives them all.
    const int formatsWidth = std::min(textWidth, m_nativeHeaderFileFormats->sizeHint().width() + 12);
    m_nativeHeaderFileFormatsBG->setGeometry(textLeft, kBoxTop + 66, formatsWidth, 24);
    m_nativeHeaderFileFormats->setGeometry(textLeft + 6, kBoxTop + 68, std::max(0, formatsWidth - 12), 20);
    m_nativeHeaderDescription->setPreferredMaxLayoutWidth(textWidth);
    m_nativeHeaderDescription->setGeometry(textLeft, kBoxTop + 98, textWidth, std::max(56, m_nativeHeaderDescription->sizeHint().height()));

    const int listHeaderTop = kBoxTop + kBoxHeight + 16;
    // The list header and the table reach 18 beyond the margin on both sides, from x = 6 to 6 from
    // the right edge, while the text inside stays near the margin.
    m_applicationsListHeader->setGeometry(kMargin - 18, listHeaderTop, inner + 36, kListHeaderHeight);
    m_headerLabel->setGeometry(kMargin + 4, listHeaderTop + 13, std::max(0, inner - 8), 18);
    const int tableTop = listHeaderTop + kListHeaderHeight;
    m_scrollArea->setGeometry(kMargin - 18, tableTop, inner + 36, std::max(0, h - tableTop));
    const int rows = int(m_applications.size());
    // Puts the sentence 24 below the last row. The 48 has to equal the value of heightOfRow: with
    // one row the sentence starts at 294 + 48 + 24 = 366.
    const int sentenceTop = tableTop + rows * 48 + 24;
    m_singleAppLabel->setPreferredMaxLayoutWidth(inner);
    m_singleAppLabel->setGeometry(kMargin, sentenceTop, inner, 40);
    m_applicationsListHeader->setNeedsLayout();
}

void SelectDefaultApplicationVC::setTypeItem(const DefaultApplicationsContainerPtr &type)
{
    // The type and its list are replaced together before the refresh, since updateContent reads
    // both. A null type leaves an empty list, so itemAt then finds nothing for any row.
    m_typeItem = type;
    m_applications = type ? type->sortedApps() : QList<DefaultApplicationItemPtr>();
    updateContent();
}

bool SelectDefaultApplicationVC::isDefaultItem(const DefaultApplicationItemPtr &item) const
{
    const auto type = typeItem();
    // Compares the item pointers themselves, so the list has to hold the same object that the type
    // returns as its default.
    return type && item && type->defaultItem() == item;
}

// The one range check for rows. Callers pass -1 for "no row" or a row that is no longer in the
// list, and get null for both.
DefaultApplicationItemPtr SelectDefaultApplicationVC::itemAt(int row) const
{
    if (row < 0 || row >= m_applications.size())
        return nullptr;
    return m_applications.at(row);
}

QString SelectDefaultApplicationVC::extensionsToolTip(const QStringList &extensions)
{
    QString tip;
    for (qsizetype i = 0; i < extensions.size(); ++i) {
        tip += extensions.at(i);
        // No separator follows the last entry. With 13 extensions the twelfth (i = 11) is followed
        // by a comma and a line break and the thirteenth ends the text; with exactly 12 there is
        // no line break.
        if (i + 1 < extensions.size())
            tip += (i + 1) % 12 == 0 ? QStringLiteral(",\n") : QStringLiteral(", ");
    }
    return tip;
}

void SelectDefaultApplicationVC::updateContent()
{
    // The bar is told before the early return, so it can react to a cleared type or to one set
    // before the view is loaded.
    if (const auto bar = m_bottomBar.lock())
        bar->updateBottomBar();
    const auto type = typeItem();
    if (!type || !isViewLoaded())
        return;
    const DefaultApplicationItemPtr defaultItem = type->defaultItem();
    const QString name = type->defaultApplicationName();
    const QImage appIcon = defaultItem ? defaultItem->appIcon() : QImage();
    m_defApplicationImgView->setImage(appIcon);
    m_smallAppImgView->setImage(appIcon);

    const QImage typeIcon = type->defaultIconAllowingBundleIcon(false);
    // Without an icon of its own, the type is shown as a generic document with the default
    // application's small icon on top; with one, the small icon would only cover it.
    if (typeIcon.isNull()) {
        m_smallAppImgView->show();
        m_fileTypeImgView->setImage(namedImage(QStringLiteral("document")));
    } else {
        m_smallAppImgView->hide();
        m_fileTypeImgView->setImage(typeIcon);
    }

    const auto titleBridge = openwith::boldTagBridge(75, 277, 6, 275, TextAlignment::left, LineBreakMode::byWordWrapping);
    // The bridge reads the finished sentence as markup, so names, hints and extensions go through
    // prepareString before they are inserted.
    m_nativeHeaderTitle->setAttributedStringValue(
        titleBridge->convertString(DefaultApplicationsLocalizable::nativeHeaderTitleWithAppName(MarkupStyleBridge::prepareString(name))));

    m_nativeHeaderFileFormats->setAttributedStringValue(openwith::styledText(type->extensions().join(QStringLiteral(", ")), 273, 79));
    m_nativeHeaderFileFormats->setToolTip(extensionsToolTip(type->extensions()));

    const QString shortExtensions = extensionText(*type);
    const auto centredBridge = openwith::boldTagBridge(75, 276, 79, 276, TextAlignment::center, LineBreakMode::byWordWrapping);
    const auto headerBridge = openwith::boldTagBridge(75, 276, 79, 273, TextAlignment::left, LineBreakMode::byWordWrapping);
    const qint64 appsCount = type->apps().size();
    // A hint replaces the short extensions in the tool tips of both labels. The header's expansion
    // tool tip is then switched off so that it does not compete with the hint; without a hint it
    // is allowed again. Both branches set every property, because the labels are reused from one
    // type to the next.
    if (!type->extHint()) {
        m_singleAppLabel->setToolTip(QString());
        m_headerLabel->setToolTip(QString());
        m_headerLabel->setAllowsExpansionToolTips(true);
    } else {
        const QString hint = MarkupStyleBridge::prepareString(*type->extHint());
        m_singleAppLabel->setToolTip(
            centredBridge->convertString(DefaultApplicationsLocalizable::sigleAppInformativeTextWithAppName(MarkupStyleBridge::prepareString(name), hint))
                .string);
        m_headerLabel->setToolTip(headerBridge->convertString(DefaultApplicationsLocalizable::applicationsTableHeaderFor(appsCount, hint)).string);
        m_headerLabel->setAllowsExpansionToolTips(false);
    }
    m_singleAppLabel->setAllowsExpansionToolTips(false);

    m_headerLabel->setAttributedStringValue(headerBridge->convertString(
        DefaultApplicationsLocalizable::applicationsTableHeaderFor(appsCount, MarkupStyleBridge::prepareString(shortExtensions))));
    m_singleAppLabel->setAttributedStringValue(centredBridge->convertString(DefaultApplicationsLocalizable::sigleAppInformativeTextWithAppName(
        MarkupStyleBridge::prepareString(name), MarkupStyleBridge::prepareString(shortExtensions))));
    // The sentence is meant for a type that a single application can open; for any other count it
    // is hidden, though its text is still set.
    m_singleAppLabel->setVisible(appsCount == 1);

    // Reload before selecting: the row index refers to the new list, which the table does not know
    // until it has reloaded.
    m_tableView->reloadData();
    if (defaultItem) {
        const qsizetype row = m_applications.indexOf(defaultItem);
        // indexOf gives -1 when the default is not in the list; no row is selected here in that
        // case.
        if (row >= 0)
            m_tableView->selectRow(int(row));
    }
    // Called directly so that the row flags are right even if selecting the row raised no
    // selection change.
    updateRowNeighbours();

    // This text is not run through a markup bridge, so the name goes in as it is.
    const QString iconTip = DefaultApplicationsLocalizable::applicationIconToolTipWithAppName(name, type->ext(), type->extensionsCount());
    m_defApplicationImgView->setToolTip(iconTip);
    m_fileTypeImgView->setToolTip(iconTip);
    // Comes last because the new texts alter the size hints and the new list alters the row count.
    layoutContent();
}

// Common end of all ways to change the default. Rows outside the list and the row of the current
// default are ignored without a message. The local shared pointer keeps the type alive during the
// call, although the pane itself holds it weakly.
void SelectDefaultApplicationVC::changeDefaultApplicationAtRow(int row)
{
    const DefaultApplicationItemPtr item = itemAt(row);
    if (!item)
        return;
    const auto type = typeItem();
    // A type without a default never reaches the chooser; a request for one is ignored.
    if (!type || !type->defaultItem() || isDefaultItem(item))
        return;
    const platform::Result<void> changed = type->setDefaultApplication(item);
    if (!changed.ok()) {
        // The system kept the old default: the pane stays as it was and says why.
        showRefusedChange(changed.error());
        return;
    }
    // Refreshes from the type, which now reports the new default. The stored list is not sorted
    // again, so the check mark moves but the rows keep their places until the next setTypeItem.
    updateContent();
    showDefaultApplicationChangedAlert();
}

// The refusal is logged in any case; the sheet needs a window to attach to and is left out when
// there is none.
void SelectDefaultApplicationVC::showRefusedChange(const platform::Error &error)
{
    qCWarning(lcChooser) << "the default application was not changed:" << error.toString();
    QWidget *window = isViewLoaded() ? view()->window() : nullptr;
    if (!window)
        return;
    SystemAlertPtr alert = SystemAlert::make();
    alert->setMessageText(error.message());
    alert->addButtonWithTitle(DialogsLocalizable::appUninstallResultDialogDefaultButtonTitle());
    m_errorAlert = alert;
    // The pane owns the alert and the alert is given this callback, so a strong capture could keep
    // both alive in a cycle. The weak one also lets the sheet end after the pane has gone.
    const std::weak_ptr<SelectDefaultApplicationVC> weak = weak_from_this();
    alert->beginSheetModalForWindow(window, [weak](ModalResponse) {
        if (const auto self = weak.lock())
            self->m_errorAlert.reset();
    });
}

void SelectDefaultApplicationVC::changeDefaultApplicationForSelectedRow()
{
    changeDefaultApplicationAtRow(m_tableView ? m_tableView->selectedRow() : -1);
}

// Acts on the clicked row. The menu's "set as default" entry uses it too, since showContextMenu
// stores the row under the pointer as the clicked one.
void SelectDefaultApplicationVC::changeDefaultApplicationByDoubleClick()
{
    changeDefaultApplicationAtRow(m_tableView ? m_tableView->clickedRow() : -1);
}

void SelectDefaultApplicationVC::performBottomBarAction()
{
    changeDefaultApplicationForSelectedRow();
}

void SelectDefaultApplicationVC::showDefaultApplicationChangedAlert()
{
    const auto type = typeItem();
    if (!type || !type->defaultItem())
        return;
    // A pane in no shown window tells nobody.
    QWidget *window = isViewLoaded() ? view()->window() : nullptr;
    m_alertBuilder->setWindow(window && window->isVisible() ? window : nullptr);
    m_alertBuilder->showDefaultApplicationChangedNotice(type->defaultItem()->appName(), extensionText(*type), type->extensionsCount());
}

// ---- bottom bar

QString SelectDefaultApplicationVC::actionTitle()
{
    return DefaultApplicationsLocalizable::bottomBarActionButtonTitle();
}

QSet<QString> SelectDefaultApplicationVC::possibleActionTitles()
{
    return {DefaultApplicationsLocalizable::bottomBarActionButtonTitle()};
}

bool SelectDefaultApplicationVC::isActionEnabled()
{
    // Only a row of the list shown can be made the default.
    const DefaultApplicationItemPtr item = itemAt(m_tableView ? m_tableView->selectedRow() : -1);
    if (!item)
        return false;
    const auto type = typeItem();
    if (!type || !type->defaultItem())
        return true;
    // The current default cannot be chosen again; changeDefaultApplicationAtRow ignores that row
    // as well.
    return !isDefaultItem(item);
}

// ---- main menu

bool SelectDefaultApplicationVC::canPerformAppMenuAction(qint64 action, QAction *)
{
    if (action != revealInFinder && action != getInfo)
        return false;
    // Both commands act on the selected row, so they are offered only while the table has the
    // focus in the active window.
    return m_tableView && m_tableView->window() == QApplication::activeWindow() && m_tableView->hasFocus();
}

void SelectDefaultApplicationVC::performAppMenuAction(qint64 action)
{
    const int row = m_tableView ? m_tableView->selectedRow() : -1;
    if (action == revealInFinder)
        revealInFinderForRow(row);
    else if (action == getInfo)
        getInfoForRow(row);
}

void SelectDefaultApplicationVC::revealInFinderForRow(int row)
{
    const DefaultApplicationItemPtr item = itemAt(row);
    if (!item)
        return;
    // The bundle is looked up by identifier at the time of the request. An application the
    // registry does not find has an empty path, and nothing happens.
    const QString path = applicationPathForBundleID(item->bundleID());
    if (!path.isEmpty() && fileActions().revealUrl)
        fileActions().revealUrl(QUrl::fromLocalFile(path));
}

void SelectDefaultApplicationVC::getInfoForRow(int row)
{
    const DefaultApplicationItemPtr item = itemAt(row);
    if (!item)
        return;
    const QString path = applicationPathForBundleID(item->bundleID());
    if (!path.isEmpty() && fileActions().showInfo)
        fileActions().showInfo(path);
}

// ---- context menu

void SelectDefaultApplicationVC::menuWillOpen()
{
    // Clearing first keeps entries from piling up, because the menu object is reused. When the
    // clicked row holds no item the menu stays empty, which showContextMenu takes as a sign not to
    // open it.
    m_contextMenu->clear();
    const int row = m_tableView->clickedRow();
    const DefaultApplicationItemPtr item = itemAt(row);
    if (!item)
        return;
    QAction *setDefault = m_contextMenu->addAction(DefaultApplicationsLocalizable::bottomBarActionButtonTitle());
    setDefault->setObjectName(QStringLiteral("setAsDefault"));
    setDefault->setEnabled(!isDefaultItem(item));
    connect(setDefault, &QAction::triggered, this, &SelectDefaultApplicationVC::changeDefaultApplicationByDoubleClick);
    m_contextMenu->addSeparator();
    QAction *supported = m_contextMenu->addAction(DefaultApplicationsLocalizable::showInApplications());
    supported->setObjectName(QStringLiteral("showInApplications"));
    const auto delegate = m_delegate.lock();
    // Asked anew at each opening, since the answer depends on the application in the row. Without
    // a delegate the entry stays disabled.
    supported->setEnabled(delegate && delegate->selectDefaultApplicationsControllerCanShowInApplicationsAppWithBundleID(*this, item->bundleID()));
    connect(supported, &QAction::triggered, this, &SelectDefaultApplicationVC::showInApplicationsAction);
    m_contextMenu->addSeparator();
    QAction *reveal = m_contextMenu->addAction(DefaultApplicationsLocalizable::revealInFinderItem());
    reveal->setObjectName(QStringLiteral("showInFinder"));
    connect(reveal, &QAction::triggered, this, &SelectDefaultApplicationVC::showInFinderAction);
    QAction *info = m_contextMenu->addAction(MainMenuLocalizable::getInfo());
    info->setObjectName(QStringLiteral("getInfo"));
    connect(info, &QAction::triggered, this, &SelectDefaultApplicationVC::getInfoMenuItemAction);
    // Moves the selection to the clicked row, so the highlight and the bottom bar's action refer
    // to the same application as the menu.
    m_tableView->selectRow(row);
    if (!m_tableView->hasFocus())
        makeFirstResponder();
}

void SelectDefaultApplicationVC::showContextMenu(const QPoint &position)
{
    // The clicked row must be set before menuWillOpen reads it. popup returns at once, and the
    // entries read the same row later, when one is triggered.
    m_tableView->setClickedRow(m_tableView->rowAtPoint(QPointF(position)));
    menuWillOpen();
    if (!m_contextMenu->isEmpty())
        m_contextMenu->popup(m_tableView->mapToGlobal(position));
}

void SelectDefaultApplicationVC::showInApplicationsAction()
{
    const DefaultApplicationItemPtr item = itemAt(m_tableView->clickedRow());
    const auto delegate = m_delegate.lock();
    // The delegate is held weakly and may have gone since the menu was built, so it is checked
    // again here.
    if (item && delegate)
        delegate->selectDefaultApplicationsControllerTryToSelectAppWithBundleID(*this, item->bundleID());
}

void SelectDefaultApplicationVC::showInFinderAction()
{
    revealInFinderForRow(m_tableView->clickedRow());
}

void SelectDefaultApplicationVC::getInfoMenuItemAction()
{
    getInfoForRow(m_tableView->clickedRow());
}

// ---- table

int SelectDefaultApplicationVC::numberOfRows(const TableView &) const
{
    // Counts the pane's own list, not the type's, so rows and items still agree after the weakly
    // held type has gone.
    return int(m_applications.size());
}

QWidget *SelectDefaultApplicationVC::viewForCell(TableView &table, int column, int row)
{
    const DefaultApplicationItemPtr item = itemAt(row);
    if (column != 0 || !item)
        return nullptr;
    const auto manager = AppsListManager::sharedManager();
    const std::optional<QDateTime> date = manager ? manager->getLastOpenedDateForApplicationWithBundleID(item->bundleID()) : std::nullopt;
    auto *cell = qobject_cast<SelectDefaultApplicationCell *>(table.makeViewWithIdentifier(SelectDefaultApplicationCell::Identifier));
    if (!cell)
        cell = new SelectDefaultApplicationCell;
    // Here "selected" means the check mark of the default application, not the table's selection.
    // A cell from makeViewWithIdentifier may have served another row, so both calls are made for
    // reused and new cells alike.
    cell->setIsSelected(isDefaultItem(item));
    cell->configure(item, date);
    return cell;
}

TableRowView *SelectDefaultApplicationVC::rowViewForRow(TableView &table, int row)
{
    auto *rowView = new SelectDefaultApplicationRowView;
    rowView->setIsLastInSection(row == table.numberOfRows() - 1);
    // Tells a row that the one below it is selected. With row 3 selected in a list of five, row 2
    // gets true here, and row 4 is the last in its section.
    rowView->setNextRowSelected(table.selectedRow() >= 0 && table.selectedRow() == row + 1);
    return rowView;
}

// Sets the same two flags as rowViewForRow on row views that already exist. All rows are visited
// because a selection change affects both the row above the old selection and the one above the
// new; rows without a view are skipped.
void SelectDefaultApplicationVC::updateRowNeighbours()
{
    if (!m_tableView)
        return;
    const int selected = m_tableView->selectedRow();
    const int count = m_tableView->numberOfRows();
    for (int row = 0; row < count; ++row) {
        if (auto *rowView = qobject_cast<SelectDefaultApplicationRowView *>(m_tableView->rowViewAtRow(row, false))) {
            rowView->setIsLastInSection(row == count - 1);
            rowView->setNextRowSelected(selected >= 0 && selected == row + 1);
        }
    }
}

// ---- keyboard

void SelectDefaultApplicationVC::makeFirstResponder()
{
    // Takes the focus only when the table is in a window and the pane is visible, so a hidden pane
    // does not draw the keyboard to itself.
    if (m_tableView && m_tableView->window() && m_root && m_root->window() && m_root->isVisible())
        m_tableView->setFocus(Qt::OtherFocusReason);
}

bool SelectDefaultApplicationVC::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    // Reacts to the press only, so the release of the same key does not ask for the change again.
    // The key counts as handled even if the row is ignored; other events go to the base class.
    if (event.type() == QEvent::KeyPress && KeyCode::isEnterEvent(event)) {
        changeDefaultApplicationAtRow(m_tableView ? m_tableView->selectedRow() : -1);
        return true;
    }
    return MoveResponderSupportViewController::eventHandleViewTranslateEvent(event);
}

} // namespace purgo
