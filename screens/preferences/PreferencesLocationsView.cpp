/*
 * Shows the folders to scan as an outline of folder rows and expandable group rows, and lets the
 * user add, remove and reveal them. The list builder fills m_items, which the outline reads back
 * through the data source methods. A reload builds that list again, reopens the expanded groups
 * and only then restores the selection. The selection is kept in m_selection as row numbers, so
 * code that changes the rows has to apply or clear it afterwards. Changes in the location manager
 * arrive through a listener and end in the same reload, while the open panel, the sheet and the
 * reveal action go through PreferencesServices::current().
 */
#include "screens/preferences/PreferencesLocationsView.h"

#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "engine/apps/ScanLocationManager.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "screens/preferences/PreferencesServices.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace purgo {

namespace {

// Sizes the square that takes the clicks; the cell paints its triangle with numbers of its own, so
// the two have to be kept in step by hand.
constexpr double kDisclosureSide = 14;

// The cast is unchecked and relies on the outline holding only items that child() gave it. A null
// item stays null, which children() reads as the root.
LocationsItemPtr asItem(const OutlineItem &item)
{
    return std::static_pointer_cast<LocationsItem>(item);
}

} // namespace

// ---- Outline

QRectF LocationsOutlineView::frameOfOutlineCellAtRow(int row) const
{
    const QRectF rowRect = rectOfRow(row);
    // With the 5-point indentation set by the tab, level 0 gives x = 4 and level 1 gives x = 9;
    // the shift below makes them 10 and 15. A negative level counts as 0.
    const double x = std::max(0, levelForRow(row)) * indentationPerLevel() + 4;
    const QRectF base(x, rowRect.top() + (rowRect.height() - kDisclosureSide) / 2, kDisclosureSide, kDisclosureSide);
    return base.translated(6.0, 0);
}

// A left press on the triangle of an expandable row toggles it and stops here, so the base class
// does not also handle it as a press on the row. Other presses go on to the base.
void LocationsOutlineView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAtPoint(event->position());
    const OutlineItem item = itemAtRow(row);
    // The frame is widened by 4 points on each side, so the 14-point square takes clicks over 22
    // by 22 points.
    if (event->button() == Qt::LeftButton && item && isExpandable(item)
        && frameOfOutlineCellAtRow(row).adjusted(-4, -4, 4, 4).contains(event->position())) {
        if (isItemExpanded(item))
            collapseItem(item);
        else
            expandItem(item);
        event->accept();
        return;
    }
    OutlineView::mousePressEvent(event);
}

// ---- Cell

PreferencesLocationsCellView::PreferencesLocationsCellView(QWidget *parent) : TableCellViewWithTracking(parent)
{
    setObjectName(QStringLiteral("MainCell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 0, 12, 0);
    layout->setSpacing(8);
    auto *image = new ImageView(this);
    image->setFixedSize(18, 18);
    folderImage = image;
    nameLabel = new TQTextField(this);
    auto *button = new HoverCustomButton(this);
    button->awakeFromNib();
    button->setFixedSize(16, 16);
    button->setToolTip(PreferencesWCLocalizable::skipListTableRevealInFinderButtonToolTip());
    // Hidden until the pointer enters a folder row. A hidden widget takes no room in the layout,
    // so the label is wider until the button appears.
    button->setHidden(true);
    connect(button, &Button::activated, this, [this] { openButtonPressed(); });
    openButton = button;
    button->setWithImage(revealInFinderImage(0), revealInFinderImage(1), revealInFinderImage(2));
    layout->addWidget(image, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the label all spare width, which keeps the button at the right edge.
    layout->addWidget(nameLabel, 1, Qt::AlignVCenter);
    layout->addWidget(button, 0, Qt::AlignVCenter);
}

void PreferencesLocationsCellView::configure(const LocationsGroup &group, bool expanded)
{
    // Without a path the reveal button stays hidden on hover and openButtonPressed does nothing,
    // which is what marks a row as a group.
    folderPath.reset();
    m_disclosure = expanded;
    auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail,
                                                      std::nullopt, std::nullopt, FigmaTextStyle::popups_footnote102);
    // Gives the part of the title tagged "d" its own colour; the rest keeps the base colour.
    bridge->setForegroundColor(color(FigmaColor::text_10).resolved(), QStringLiteral("d"));
    nameLabel->setAttributedStringValue(bridge->convertString(group.name()));
    // folderImage is declared as a plain widget pointer, but the cast needs the ImageView that the
    // constructor put there.
    static_cast<ImageView *>(folderImage.data())->setImage(group.icon());
    update();
}

void PreferencesLocationsCellView::configure(const LocationPath &path)
{
    folderPath = path.path();
    // An empty value, not false, tells drawRect that this row has no triangle.
    m_disclosure.reset();
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left,
                                                            LineBreakMode::byTruncatingMiddle, std::nullopt, std::nullopt,
                                                            FigmaTextStyle::popups_footnote102);
    // A folder name is plain text, so it passes through prepareString first; a group title skips
    // that step because its markup has to reach convertString. The tooltip carries the full name
    // when the label cuts its middle.
    nameLabel->setAttributedStringValue(bridge->convertString(MarkupStyleBridge::prepareString(path.name())));
    nameLabel->setToolTip(path.name());
    static_cast<ImageView *>(folderImage.data())->setImage(path.icon());
    update();
}

void PreferencesLocationsCellView::openButtonPressed()
{
    if (folderPath)
        PreferencesServices::current().revealInFinder(*folderPath);
}

void PreferencesLocationsCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    // Only rows with a path get the button, so group rows show nothing on hover.
    openButton->setHidden(!folderPath);
}

void PreferencesLocationsCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    openButton->setHidden(true);
}

void PreferencesLocationsCellView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    TableCellViewWithTracking::drawRect(painter, dirtyRect);
    // This tests whether a value is present, not what it is: a collapsed group holds false and
    // still gets its triangle.
    if (!m_disclosure)
        return;
    // The disclosure triangle of a group row: right when collapsed, down when expanded.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(10 + contentsMargins().left() - 28 + 6, height() / 2.0);
    QPainterPath triangle;
    // The state is the one last passed to configure, so the triangle turns only when the row is
    // configured again. Since y grows downwards, the tip at (0, 3) points down.
    if (*m_disclosure) {
        triangle.moveTo(c + QPointF(-4, -2));
        triangle.lineTo(c + QPointF(4, -2));
        triangle.lineTo(c + QPointF(0, 3));
    } else {
        triangle.moveTo(c + QPointF(-2, -4));
        triangle.lineTo(c + QPointF(3, 0));
        triangle.lineTo(c + QPointF(-2, 4));
    }
    triangle.closeSubpath();
    painter.fillPath(triangle, color(FigmaColor::text_10).resolved());
}

// ---- Tab

class PreferencesLocationsView::Listener final : public ScanLocationManagerListener
{
public:
    // The manager is handed this object instead of the view, and the guarded pointer turns null
    // with the view, so a late notice does nothing.
    explicit Listener(PreferencesLocationsView *view) : m_view(view) {}
    void locationManagerChanged(ScanLocationManager &) override
    {
        if (m_view)
            m_view->locationManagerChanged();
    }

private:
    QPointer<PreferencesLocationsView> m_view;
};

// A null manager stays null in m_manager and is resolved by manager() when needed. The predicate
// given to m_selection treats a row as valid when the outline has an item there.
PreferencesLocationsView::PreferencesLocationsView(QWidget *parent, std::shared_ptr<ScanLocationManager> manager,
                                                   std::function<QString()> homeDirectory)
    : NSViewWindowNotDraggable(parent), m_manager(std::move(manager)), m_listener(std::make_shared<Listener>(this)),
      m_listBuilder(m_manager, std::move(homeDirectory)), m_selection([this](int row) { return itemAtRow(row) != nullptr; })
{
    setObjectName(QStringLiteral("PreferencesLocationsView"));
    outlineView = new LocationsOutlineView;
    outlineView->setIndentationPerLevel(5);
    const PreferencesListFrame frame = buildPreferencesListFrame(this, outlineView, PreferencesWCLocalizable::locationsTableTitle(),
                                                                 PreferencesWCLocalizable::locationsButtonsDescriptionText());
    tableTitle = frame.title;
    tableBackgroundBoxView = frame.box;
    scrollView = frame.scroll;
    addButton = frame.plus;
    minusButton = frame.minus;
    buttonsDescription = frame.hint;
    addButton->setAccessibleName(PreferencesWCLocalizable::addLocationAccessibilityLabel());
    minusButton->setAccessibleName(PreferencesWCLocalizable::removeLocationAccessibilityLabel());

    // The parameter hides the method of the same name and has already been moved from, so this->
    // is needed to reach the method.
    this->manager()->addListener(m_listener);
    connect(addButton, &Button::activated, this, [this] { addLocation(); });
    connect(minusButton, &Button::activated, this, [this] { removeLocation(); });
    // The row is stored first, because both following calls read m_selection.
    connect(outlineView, &TableView::selectionDidChange, this, [this](int row) {
        m_selection.tableSelected(row);
        applySelection();
        updateRemoveButtonState();
    });
    connect(outlineView, &OutlineView::itemDidExpand, this, [this] { applySelection(); });
    // Collapsing takes rows away, so stored numbers could then mean other folders; the selection
    // is dropped instead of renumbered.
    connect(outlineView, &OutlineView::itemDidCollapse, this, [this] {
        m_selection.clear();
        applySelection();
        updateRemoveButtonState();
    });
    // Applied again on scrolling so that rows coming into view show the selection too.
    connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { applySelection(); });
}

PreferencesLocationsView::~PreferencesLocationsView()
{
    // Deregistering comes first, so that no change notice starts a reload while the outline is
    // being deleted.
    manager()->removeListener(m_listener);
    // The outline asks its data source while it goes, so it goes while this view is whole.
    delete scrollView.data();
}

std::shared_ptr<ScanLocationManager> PreferencesLocationsView::manager() const
{
    // The shared manager is looked up on each call and not stored.
    return m_manager ? m_manager : ScanLocationManager::shared();
}

void PreferencesLocationsView::loadDefaultInformation()
{
    // The data source must be set before the reload, which otherwise stops after building m_items.
    outlineView->setDataSource(this);
    reloadLocations();
}

void PreferencesLocationsView::updateData()
{
    reloadLocations();
}

void PreferencesLocationsView::locationManagerChanged()
{
    reloadLocations();
}

void PreferencesLocationsView::reloadLocations()
{
    m_items = m_listBuilder.buildItems();
    if (!outlineView->dataSource())
        return;
    outlineView->reloadOutline();
    // Groups are reopened after the outline has taken in the new items, since reloading and
    // expanding are separate steps.
    for (const auto &item : std::as_const(m_items)) {
        const auto group = std::dynamic_pointer_cast<LocationsGroupItem>(item);
        if (group && group->isExpanded())
            outlineView->expandItem(item);
    }
    outlineView->adjustSize();
    // Setting the selection to itself puts the stored rows through the validity check again, as
    // the list may have become shorter. It has to follow the expanding: with two folders and an
    // open group of three, rows 0 to 5 exist, but only 0 to 2 while the group is closed.
    m_selection.set(m_selection.rows());
    applySelection();
    updateRemoveButtonState();
}

LocationsItemPtr PreferencesLocationsView::itemAtRow(int row) const
{
    return outlineView ? asItem(outlineView->itemAtRow(row)) : nullptr;
}

void PreferencesLocationsView::selectRowIndexes(const QSet<int> &rows)
{
    m_selection.set(rows);
    applySelection();
    updateRemoveButtonState();
}

void PreferencesLocationsView::selectRow(int row)
{
    selectRowIndexes({row});
    if (row >= 0) {
        const QRectF rect = outlineView->rectOfRow(row);
        // The vertical margin is a full row height measured from the row's centre, so a 34-point
        // row is shown with 17 points to spare above and below.
        scrollView->ensureVisible(0, static_cast<int>(rect.center().y()), 0, static_cast<int>(rect.height()));
    }
}

void PreferencesLocationsView::applySelection()
{
    if (outlineView)
        m_selection.apply(*outlineView);
}

void PreferencesLocationsView::updateRemoveButtonState()
{
    // The last selected row decides, as the table's own selected row does.
    const QSet<int> &rows = m_selection.rows();
    // Rows {1, 4} give 4, and no selection gives -1.
    const int last = rows.isEmpty() ? -1 : *std::max_element(rows.cbegin(), rows.cend());
    const auto path = std::dynamic_pointer_cast<LocationPath>(itemAtRow(last));
    // Group rows and missing rows fail the cast and leave the button disabled, as does a folder
    // whose source is defaultPath.
    minusButton->setEnabled(path && manager()->sourceForLocation(path->path()) != ScanLocationSource::defaultPath);
}

QList<LocationsItemPtr> PreferencesLocationsView::children(const LocationsItemPtr &item) const
{
    // A null item stands for the invisible root, whose children are the top-level rows.
    if (!item)
        return m_items;
    if (const auto group = std::dynamic_pointer_cast<LocationsGroupItem>(item))
        return group->children();
    return {};
}

void PreferencesLocationsView::addLocation()
{
    addLocationFromOpenPanel();
}

void PreferencesLocationsView::removeLocation()
{
    removeSelectedLocations();
}

void PreferencesLocationsView::removeSelectedLocations()
{
    // The manager's change notice reloads the rows, so the folders are taken first.
    QStringList paths;
    // Selected group rows are skipped; only folder rows supply a path.
    for (const int row : m_selection.rows()) {
        if (const auto path = std::dynamic_pointer_cast<LocationPath>(itemAtRow(row)))
            paths.append(path->path());
    }
    for (const QString &path : std::as_const(paths))
        manager()->removeLocation(path);
    // Cleared before the reload, because the old numbers would now select whichever folders moved
    // up. The reload then also updates the minus button.
    if (!paths.isEmpty()) {
        m_selection.clear();
        reloadLocations();
    }
}

void PreferencesLocationsView::addLocationFromOpenPanel()
{
    PreferencesOpenPanelRequest request;
    request.title = PreferencesWCLocalizable::addPathToLocationsAlertTitle();
    request.prompt = PreferencesWCLocalizable::addPathToLocationsAlertButton();
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    const QStringList chosen = PreferencesServices::current().runOpenPanel(request);
    // An empty list means the panel was cancelled.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    const auto locations = manager();
    if (locations->addUserLocation(path)) {
        reloadLocations();
        // The timer is tied to this view, so it does not fire if the view is destroyed within the
        // 100 ms.
        QTimer::singleShot(100, this, [this] { selectAddedLocation(); });
        return;
    }
    // The folder was not added, so the row of the location that the manager reports for it is
    // selected instead, without a rescan offer.
    const auto index = locations->indexOfLocation(path, true);
    if (!index)
        return;
    const QString covering = locations->getLocations().value(*index);
    // A covering folder inside the collapsed group gets its row by opening the group.
    for (const auto &item : std::as_const(m_items)) {
        const auto group = std::dynamic_pointer_cast<LocationsGroupItem>(item);
        if (!group)
            continue;
        for (const auto &child : group->children()) {
            const auto folder = std::dynamic_pointer_cast<LocationPath>(child);
            if (folder && folder->path() == covering && !outlineView->isItemExpanded(item))
                outlineView->expandItem(item);
        }
    }
    // The search goes by outline rows, not by m_items, because the children of an open group have
    // rows but no index in m_items.
    for (int row = 0; row < outlineView->numberOfRows(); ++row) {
        const auto folder = std::dynamic_pointer_cast<LocationPath>(itemAtRow(row));
        if (folder && folder->path() == covering) {
            selectRow(row);
            return;
        }
    }
}

void PreferencesLocationsView::selectAddedLocation()
{
    const auto n = static_cast<int>(m_items.size());
    if (n == 0)
        return;
    // Relies on the builder putting a new folder after the other plain folders, with a group, if
    // last, below it. Four items ending in a group give row 2; three items without one give row 2
    // as well. A lone group gives -1, and selectRow then does not scroll. An index can serve as a
    // row here because an open last group adds rows only beneath itself.
    const bool groupLast = std::dynamic_pointer_cast<LocationsGroupItem>(m_items.last()) != nullptr;
    selectRow(groupLast ? n - 2 : n - 1);
    offerRescan();
}

void PreferencesLocationsView::offerRescan()
{
    QWidget *window = windowOf(this);
    if (!window)
        return;
    const auto alert = ColoredAlert::ColoredAlertWithMessageText(
        PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListTitle(),
        PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListDefaultButton(),
        PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListAlternateButton(), std::nullopt,
        PreferencesWCLocalizable::rescanAlertAfterChangeLocationsListMessage());
    // The answer may come after the window is gone, so the callback holds a guarded pointer and
    // does not capture this view.
    const QPointer<QWidget> preferencesWindow(window);
    PreferencesServices::current().presentSheet(alert, window, [preferencesWindow](ModalResponse response) {
        if (response != 1)
            return;
        AppNotification::CreateShowApplicationsAndRescanNotification();
        if (preferencesWindow)
            preferencesWindow->close();
    });
}

int PreferencesLocationsView::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    return static_cast<int>(children(asItem(item)).size());
}

OutlineItem PreferencesLocationsView::child(const OutlineView &, int index, const OutlineItem &item) const
{
    // value() returns a null item for an index out of range instead of failing.
    return children(asItem(item)).value(index);
}

bool PreferencesLocationsView::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    return std::dynamic_pointer_cast<LocationsGroupItem>(asItem(item)) != nullptr;
}

QWidget *PreferencesLocationsView::viewForItem(OutlineView &outline, int, const OutlineItem &item)
{
    // A new cell per row: the lists are short, and cells kept for reuse would outlive a window
    // that is going away.
    auto *cell = new PreferencesLocationsCellView;
    const LocationsItemPtr entry = asItem(item);
    // The triangle follows the outline's own expanded state, not the flag kept in the group item.
    if (const auto group = std::dynamic_pointer_cast<LocationsGroup>(entry))
        cell->configure(*group, outline.isItemExpanded(item));
    else if (const auto path = std::dynamic_pointer_cast<LocationPath>(entry))
        cell->configure(*path);
    else
        return nullptr;
    return cell;
}

double PreferencesLocationsView::heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const
{
    // The top row is 2 points lower than the rest; it is also the one that rowViewForItem gives a
    // separator value of 0.
    return outline.rowForItem(item) == 0 ? 32.0 : 34.0;
}

TableRowView *PreferencesLocationsView::rowViewForItem(OutlineView &outline, const OutlineItem &item)
{
    auto *view = new PrefsTableRowView;
    view->setSeparator(outline.rowForItem(item) == 0 ? 0 : 1);
    return view;
}

} // namespace purgo
