#pragma once

#include "toolkit/ui-kit/views/TableExtensions.h"
#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/OutlineView.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/HeightRestoreIdentifiable.h"
#include "toolkit/common-controls/windows/PreferencesViewProtocol.h"
#include "screens/preferences/LocationsListBuilder.h"
#include "screens/preferences/PreferencesControls.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class QScrollArea;

namespace purgo {

class ScanLocationManager;

/// The folder list of the Locations tab: an outline whose disclosure triangle sits 6 points
/// further right than the base's.
class LocationsOutlineView : public OutlineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocationsOutlineView)

public:
    using OutlineView::OutlineView;

    /// The disclosure triangle of `row` (table coordinates).
    [[nodiscard]] QRectF frameOfOutlineCellAtRow(int row) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

/// A row of the Locations tab: folder icon, name and, under the pointer, a reveal button for
/// folder rows. A group row shows its title with the bracketed part in a second colour.
class PreferencesLocationsCellView : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesLocationsCellView)

public:
    explicit PreferencesLocationsCellView(QWidget *parent = nullptr);

    QPointer<TQTextField> nameLabel;
    QPointer<HoverCustomButton> openButton;
    QPointer<QWidget> folderImage;
    std::optional<QString> folderPath;

    void configure(const LocationsGroup &group, bool expanded);
    void configure(const LocationPath &path);
    void openButtonPressed();
    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    std::optional<bool> m_disclosure; // group rows: expanded or not
};

/// The Locations tab: the folders the application scanner searches, with adding through an open
/// panel (then a rescan offer) and removing of folders that are not default ones. GUI thread.
class PreferencesLocationsView : public NSViewWindowNotDraggable,
                                 public PreferencesViewProtocol,
                                 public HeightRestoreIdentifiable,
                                 public OutlineViewDataSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesLocationsView)

public:
    /// `manager` null: the shared scan-location manager.
    explicit PreferencesLocationsView(QWidget *parent = nullptr, std::shared_ptr<ScanLocationManager> manager = {},
                                      std::function<QString()> homeDirectory = {});
    ~PreferencesLocationsView() override;

    QPointer<QScrollArea> scrollView;
    QPointer<LocationsOutlineView> outlineView;
    QPointer<PreferencesMinusCustomButton> minusButton;
    QPointer<PreferencesPlusCustomButton> addButton;
    QPointer<TQTextField> tableTitle;
    QPointer<TQTextField> buttonsDescription;
    QPointer<BorderedView> tableBackgroundBoxView;

    [[nodiscard]] const QList<LocationsItemPtr> &items() const { return m_items; }
    [[nodiscard]] const QSet<int> &selectedRowIndexes() const { return m_selection.rows(); }
    void selectRowIndexes(const QSet<int> &rows);

    void loadDefaultInformation() override;
    void updateData() override;
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesLocationsView"); }

    void locationManagerChanged();
    void addLocation();
    void removeLocation();

    void reloadLocations();
    void updateRemoveButtonState();
    void removeSelectedLocations();
    void addLocationFromOpenPanel();
    void selectAddedLocation();
    void offerRescan();
    [[nodiscard]] QList<LocationsItemPtr> children(const LocationsItemPtr &item) const;

    // OutlineViewDataSource
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const override;
    [[nodiscard]] bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) override;
    [[nodiscard]] double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const override;
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item) override;

private:
    class Listener;
    [[nodiscard]] std::shared_ptr<ScanLocationManager> manager() const;
    [[nodiscard]] LocationsItemPtr itemAtRow(int row) const;
    void selectRow(int row);
    void applySelection();

    std::shared_ptr<ScanLocationManager> m_manager;
    std::shared_ptr<Listener> m_listener;
    LocationsListBuilder m_listBuilder;
    QList<LocationsItemPtr> m_items;
    TableRowsSelection m_selection;
};

} // namespace purgo
