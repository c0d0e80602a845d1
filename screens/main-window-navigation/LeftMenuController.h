#pragma once

#include "engine/main-window-core/LeftMenuItem.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "toolkit/cocoa/TableView.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "screens/main-window-panels/VornixMenuAdvertizementVC.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace purgo {

class ImageView;
class LeftMenuController;

/// The title of a left-menu entry (the advertisement's is the product's name, not localised).
[[nodiscard]] QString leftMenuItemTitle(LeftMenuItem item);
/// "menu_icon_applications", "menu_icon_startup", …; the active look adds "_active".
[[nodiscard]] QString leftMenuItemIconName(LeftMenuItem item);
[[nodiscard]] QString leftMenuItemActiveIconName(LeftMenuItem item);

/// Who hears the left menu's selection: the column host.
class LeftMenuControllerDelegate
{
public:
    virtual ~LeftMenuControllerDelegate() = default;
    /// A selection completed (after the highlight's slide, when it slid).
    virtual void leftMenuControllerDidSelect(LeftMenuController &controller, LeftMenuItem item) = 0;
};

/// A row that draws no selection of its own (the menu's highlight shows it).
class LeftMenuRowView final : public TableRowView
{
    Q_OBJECT

public:
    using TableRowView::TableRowView;

protected:
    void drawSelectionInRect(QPainter &, const QRectF &) override {}
};

/// The menu's table: it never scrolls, and Up and Down Arrow move its selection a row when its
/// key handler leaves them (the delegate may refuse, as for a click).
class LeftMenuTableView final : public EventHandleTableView
{
    Q_OBJECT

public:
    using EventHandleTableView::EventHandleTableView;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

/// The menu's panel: a rounded, stroked card on the window's side colour.
class LeftMenuView final : public EventHandleView
{
    Q_OBJECT

public:
    using EventHandleView::EventHandleView;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// One entry: icon over title, in the active look while selected or hovered.
class LeftMenuCellView final : public PGTableCellViewWithTrackingArea
{
    Q_OBJECT

public:
    explicit LeftMenuCellView(QWidget *parent = nullptr);

    void configure(LeftMenuItem item);
    [[nodiscard]] std::optional<LeftMenuItem> menuItem() const { return m_menuItem; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    /// Whether the active look shows (selected or hovered).
    [[nodiscard]] bool isActive() const { return m_isSelected || isMouseOverCell(); }
    [[nodiscard]] const QString &shownIconName() const { return m_shownIconName; }
    [[nodiscard]] QLabel *titleLabel() const { return m_titleLabel; }

    void setBackgroundStyle(BackgroundStyle style) override;
    void refresh();

protected:
    void mouseOverStateDidChange() override { refresh(); }

private:
    ImageView *m_imgView = nullptr;
    QLabel *m_titleLabel = nullptr;
    bool m_isSelected = false;
    std::optional<LeftMenuItem> m_menuItem;
    QString m_shownIconName;
};

/// The leftmost column of the applications screen: five entries, the advertisement entry of the
/// other cleaning product below them and the maker's logo. One highlight slides from entry to
/// entry (0.2 s on the clock); table selections by the user are refused while it slides. A
/// completed selection is reported to the delegate, which shows the matching screen; the host
/// also drives the menu with `selectMenuItem`.
///
///     auto menu = LeftMenuController::make();
///     menu->setDelegate(host);
///     container->layout()->addWidget(menu->view());
///
/// Main thread only.
class LeftMenuController final : public MoveResponderSupportViewController,
                                 public TableViewDelegate,
                                 public VornixMenuAdvertizementVCDelegate,
                                 public std::enable_shared_from_this<LeftMenuController>
{
    Q_OBJECT

    struct Private
    {
    };

public:
    /// The highlight's slide.
    static constexpr double SlideDurationSeconds = 0.2;

    LeftMenuController(Private, platform::ClockPtr clock, std::function<std::int64_t()> initialSection);
    ~LeftMenuController() override;

    /// Null clock: the default one. No `initialSection`: the launch arguments' section.
    [[nodiscard]] static std::shared_ptr<LeftMenuController> make(platform::ClockPtr clock = nullptr,
                                                                  std::function<std::int64_t()> initialSection = {});

    void setDelegate(std::weak_ptr<LeftMenuControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    [[nodiscard]] LeftMenuItem selectedItem() const { return m_selectedItem; }
    [[nodiscard]] bool isSelectionMoving() const { return m_isSelectionMoving; }
    [[nodiscard]] const QList<LeftMenuItem> &menuItems() const { return m_menuItems; }

    /// Programmatic selection; the advertisement is never refused, nor is any other entry.
    void selectMenuItem(LeftMenuItem item);
    /// Selects the initial row once (the first appearance).
    void viewDidAppear();

    /// The existing cell of `row`, or null; none is made.
    [[nodiscard]] LeftMenuCellView *menuCellView(int row) const;
    [[nodiscard]] LeftMenuTableView *menuTableView() const { return m_menuTableView; }
    [[nodiscard]] const std::shared_ptr<VornixMenuAdvertizementVC> &bannerVC() const { return m_bannerVC; }
    [[nodiscard]] QWidget *selectionView() const { return m_selectionView; }
    /// The highlight, a child of `selectionView`.
    [[nodiscard]] QWidget *selectionLayer() const { return m_selectionLayer; }
    [[nodiscard]] QWidget *logoBtn() const { return m_logoBtn; }

    /// The height of the row of `item`: its title measured in 14-point medium type in a box 90
    /// points wide, plus 64.
    [[nodiscard]] static double rowHeightForItem(LeftMenuItem item);

    // MoveResponderProtocol
    void makeFirstResponder() override;
    // EventHandleViewDelegate
    [[nodiscard]] bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;
    // TableViewDelegate
    [[nodiscard]] int numberOfRows(const TableView &table) const override;
    [[nodiscard]] QWidget *viewForCell(TableView &table, int column, int row) override;
    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override;
    [[nodiscard]] bool shouldSelectRow(const TableView &table, int row) const override;
    [[nodiscard]] TableRowView *rowViewForRow(TableView &table, int row) override;
    // VornixMenuAdvertizementVCDelegate
    void menuAdvertizementPressed() override;

    /// Opens the product's web page.
    void onLogoBtnPressed();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void tableViewSelectionDidChange(int row);
    void moveSelection(LeftMenuItem previous);
    void finishMove();
    [[nodiscard]] QRect targetRect() const;

    platform::ClockPtr m_clock;
    std::function<std::int64_t()> m_initialSection;
    std::weak_ptr<LeftMenuControllerDelegate> m_delegate;
    QList<LeftMenuItem> m_menuItems;
    LeftMenuItem m_selectedItem = LeftMenuItemApplications;
    bool m_needSelectInitialRow = true;
    bool m_isSelectionMoving = false;
    int m_moveGeneration = 0;
    std::shared_ptr<VornixMenuAdvertizementVC> m_bannerVC;
    QPointer<LeftMenuTableView> m_menuTableView;
    QPointer<QWidget> m_selectionView;
    QPointer<QWidget> m_selectionLayer;
    QPointer<QWidget> m_vornixSelectionView;
    QPointer<QWidget> m_logoBtn;
    platform::ObserverToken m_rescanObservation;
};

/// The rounded content view of the main window: corner radius 24, a border 1 point wide on a
/// screen of scale 1 and 0.5 otherwise.
class MainWindowContentView final : public View
{
    Q_OBJECT

public:
    explicit MainWindowContentView(QWidget *parent = nullptr);

    /// 1.0 at a device pixel ratio of exactly 1, else 0.5.
    [[nodiscard]] static double borderWidthForScale(double scale) { return scale == 1.0 ? 1.0 : 0.5; }
    [[nodiscard]] double borderWidth() const { return borderWidthForScale(devicePixelRatioF()); }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
