#include "screens/main-window-navigation/LeftMenuController.h"

#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-controls/ListCompanionViews.h"
#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "foundation/links/PGLink.h"
#include "engine/texts/AppModelLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"
#include "toolkit/cocoa/ImageView.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/animation/Layer.h"
#include "platform/desktop/Workspace.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QUrl>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace purgo {

namespace {

const auto CellIdentifier = QStringLiteral("menuCell");
constexpr int MenuWidth = 112;
constexpr int LogoHeight = 56;
constexpr int AdvertisementHeight = 96;
/// The highlight's width when its picture cannot be loaded.
constexpr int HighlightFallbackWidth = 112;

QImage iconImage(const QString &name, bool active)
{
    return namedImageOrDrawn(name, QSize(24, 24), [active](QPainter &painter) {
        painter.setPen(QPen(color(active ? FigmaColor::text_1 : FigmaColor::text_2).resolved(), 1.6));
        painter.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 5, 5);
    });
}

/// The highlight: a rounded plate in the selection colour.
class SelectionHighlight final : public View
{
public:
    using View::View;

    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // White at 8 % over the sidebar keeps the entry's white title above 4.5:1.
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 0x14));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

double easeOut(double t)
{
    return 1.0 - (1.0 - t) * (1.0 - t);
}

} // namespace

QString leftMenuItemTitle(LeftMenuItem item)
{
    switch (item) {
    case LeftMenuItemApplications:
        return AppModelLocalizable::applicationsTabName();
    case LeftMenuItemStartupPrograms:
        return AppModelLocalizable::startupProgramsTabName();
    case LeftMenuItemExtensions:
        return AppModelLocalizable::extensionsTabName();
    case LeftMenuItemRemains:
        return AppModelLocalizable::remainsTabName();
    case LeftMenuItemUpdater:
        return AppModelLocalizable::updaterTabName();
    case LeftMenuItemAdvertisement:
        return VornixMenuAdvertizementVC::ProductName;
    }
    return {};
}

QString leftMenuItemIconName(LeftMenuItem item)
{
    switch (item) {
    case LeftMenuItemApplications:
        return QStringLiteral("menu_icon_applications");
    case LeftMenuItemStartupPrograms:
        return QStringLiteral("menu_icon_startup");
    case LeftMenuItemExtensions:
        return QStringLiteral("menu_icon_extensions");
    case LeftMenuItemRemains:
        return QStringLiteral("menu_icon_remains");
    case LeftMenuItemUpdater:
        return QStringLiteral("menu_icon_updater");
    case LeftMenuItemAdvertisement:
        return QStringLiteral("menu_icon_vornix");
    }
    return {};
}

QString leftMenuItemActiveIconName(LeftMenuItem item)
{
    return leftMenuItemIconName(item) + QStringLiteral("_active");
}

// ---- Table, panel and cell ----

void LeftMenuTableView::keyPressEvent(QKeyEvent *event)
{
    EventHandleTableView::keyPressEvent(event);
    if (event->isAccepted())
        return;
    const int code = KeyCode::of(*event);
    if (code != KeyCode::arrowUp && code != KeyCode::arrowDown)
        return;
    event->accept();
    const int row = selectedRow() + (code == KeyCode::arrowUp ? -1 : 1);
    if (row < 0 || row >= numberOfRows())
        return;
    if (!delegate() || delegate()->shouldSelectRow(*this, row))
        selectRow(row);
}

void LeftMenuTableView::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void LeftMenuView::drawRect(QPainter &painter, const QRectF &)
{
    painter.fillRect(rect(), color(FigmaColor::bg_3).resolved());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(8.5, 8.5, width() - 9.0, height() - 17.0), 18, 18);
    painter.fillPath(card, color(FigmaColor::bg_1).resolved());
    painter.setPen(QPen(color(FigmaColor::leftsidebar_stroke_sidebar).resolved(), 1.0));
    painter.drawPath(card);
}

LeftMenuCellView::LeftMenuCellView(QWidget *parent) : PGTableCellViewWithTrackingArea(parent)
{
    setObjectName(CellIdentifier);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 14, 8, 14);
    layout->setSpacing(6);
    m_imgView = new ImageView(this);
    m_imgView->setFixedSize(24, 24);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(m_imgView, 0, Qt::AlignHCenter);
    layout->addWidget(m_titleLabel);
    layout->addStretch(1);
}

void LeftMenuCellView::configure(LeftMenuItem item)
{
    m_menuItem = item;
    refresh();
}

void LeftMenuCellView::setBackgroundStyle(BackgroundStyle style)
{
    PGTableCellViewWithTrackingArea::setBackgroundStyle(style);
    if (auto *row = qobject_cast<TableRowView *>(parentWidget()))
        m_isSelected = row->isSelected();
    refresh();
}

void LeftMenuCellView::refresh()
{
    if (!m_menuItem)
        return;
    const bool active = isActive();
    m_shownIconName = active ? leftMenuItemActiveIconName(*m_menuItem) : leftMenuItemIconName(*m_menuItem);
    m_imgView->setImage(iconImage(m_shownIconName, active));
    const QColor text = color(active ? FigmaColor::text_1 : FigmaColor::text_2).resolved();
    QFont font = m_titleLabel->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_titleLabel->setFont(font);
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb)));
    m_titleLabel->setText(leftMenuItemTitle(*m_menuItem));
}

// ---- Controller ----

LeftMenuController::LeftMenuController(Private, platform::ClockPtr clock, std::function<std::int64_t()> initialSection)
    : MoveResponderSupportViewController(QString()),
      m_clock(clock ? std::move(clock) : platform::Clock::defaultClock()),
      m_initialSection(std::move(initialSection)),
      m_bannerVC(std::make_shared<VornixMenuAdvertizementVC>())
{
    if (!m_initialSection)
        m_initialSection = [] { return LaunchArgumentsStorage::shared()->initialSectionValue(); };
    for (std::int64_t value = 0; value <= 5; ++value) {
        const auto item = leftMenuItemFromRawValue(value);
        if (item && *item != LeftMenuItemAdvertisement)
            m_menuItems.append(*item);
    }
}

LeftMenuController::~LeftMenuController() = default;

std::shared_ptr<LeftMenuController> LeftMenuController::make(platform::ClockPtr clock, std::function<std::int64_t()> initialSection)
{
    auto controller = std::make_shared<LeftMenuController>(Private{}, std::move(clock), std::move(initialSection));
    controller->m_bannerVC->setDelegate(std::static_pointer_cast<VornixMenuAdvertizementVCDelegate>(controller));
    return controller;
}

double LeftMenuController::rowHeightForItem(LeftMenuItem item)
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, 90, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                            leftMenuItemTitle(item));
    return std::ceil(box.height()) + 64.0;
}

void LeftMenuController::loadView()
{
    auto *root = new LeftMenuView;
    root->setFixedWidth(MenuWidth + 9);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(9, 18, 0, 18);
    layout->setSpacing(0);

    m_selectionView = new View(root);
    m_selectionView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectionLayer = new SelectionHighlight(m_selectionView);
    m_selectionLayer->setGeometry(QRect());
    m_selectionLayer->hide();

    m_menuTableView = new LeftMenuTableView(root);
    m_menuTableView->setAutoFillBackground(false);
    m_menuTableView->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(m_menuTableView);
    layout->addStretch(1);

    m_vornixSelectionView = new View(root);
    m_vornixSelectionView->setFixedHeight(AdvertisementHeight);
    auto *bannerLayout = new QVBoxLayout(m_vornixSelectionView);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    bannerLayout->addWidget(m_bannerVC->view());
    layout->addWidget(m_vornixSelectionView);

    auto *logo = new QPushButton(root);
    logo->setFlat(true);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setFixedHeight(LogoHeight);
    const QImage logoImage = namedImage(QStringLiteral("quillory_logo"));
    logo->setIcon(QIcon(QPixmap::fromImage(logoImage)));
    if (!logoImage.isNull())
        logo->setIconSize(logoImage.deviceIndependentSize().toSize());
    logo->setAccessibleName(AppModelLocalizable::logoAccessibilityLabel());
    connect(logo, &QPushButton::clicked, this, [this] { onLogoBtnPressed(); });
    m_logoBtn = logo;
    layout->addWidget(logo);

    setView(root);
}

void LeftMenuController::viewDidLoad()
{
    auto *root = qobject_cast<EventHandleView *>(view());
    m_selectionView->lower();
    m_menuTableView->setDelegate(this);
    connect(m_menuTableView, &TableView::selectionDidChange, this, [this](int row) { tableViewSelectionDidChange(row); });
    const QList<int> keys{KeyCode::arrowLeft, KeyCode::arrowRight, KeyCode::tab, KeyCode::arrowDown, KeyCode::arrowUp};
    if (root) {
        root->setKeyCodes(keys);
        root->setKeyEventHandler(this);
    }
    m_menuTableView->setKeyCodes(keys);
    m_menuTableView->setKeyEventHandler(this);
    m_menuTableView->reloadData();
    m_rescanObservation = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::PrepareForRescanNotificationName(), {},
        [self = QPointer<LeftMenuController>(this)](const platform::Notification &) {
            if (self)
                self->makeFirstResponder();
        },
        platform::DispatchQueue::main());
}

void LeftMenuController::viewDidAppear()
{
    if (!m_needSelectInitialRow)
        return;
    m_needSelectInitialRow = false;
    (void)view();
    int row = 0;
    switch (m_initialSection()) {
    case 1:
        row = 3;
        break;
    case 2:
        row = 2;
        break;
    case 3:
        row = 1;
        break;
    case 4:
        row = 4;
        break;
    default:
        row = 0;
        break;
    }
    m_menuTableView->selectRow(row);
}

LeftMenuCellView *LeftMenuController::menuCellView(int row) const
{
    if (!m_menuTableView)
        return nullptr;
    return qobject_cast<LeftMenuCellView *>(m_menuTableView->viewAtColumn(0, row, false));
}

void LeftMenuController::makeFirstResponder()
{
    if (m_menuTableView && m_menuTableView->window() && m_menuTableView->window() != m_menuTableView)
        m_menuTableView->setFocus(Qt::OtherFocusReason);
}

bool LeftMenuController::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    const int code = KeyCode::of(event);
    if (code == KeyCode::arrowUp || code == KeyCode::arrowDown) {
        const LeftMenuItem wrapFrom = code == KeyCode::arrowUp ? LeftMenuItemApplications : LeftMenuItemUpdater;
        if (m_selectedItem != wrapFrom)
            return false;
        const LeftMenuItem previous = m_selectedItem;
        m_selectedItem = LeftMenuItemAdvertisement;
        moveSelection(previous);
        return true;
    }
    return MoveResponderSupportViewController::eventHandleViewTranslateEvent(event);
}

int LeftMenuController::numberOfRows(const TableView &) const
{
    return int(m_menuItems.size());
}

QWidget *LeftMenuController::viewForCell(TableView &table, int, int row)
{
    QWidget *made = table.makeViewWithIdentifier(CellIdentifier);
    auto *cell = made ? qobject_cast<LeftMenuCellView *>(made) : new LeftMenuCellView;
    if (!cell)
        return nullptr;
    cell->configure(m_menuItems.value(row));
    return cell;
}

double LeftMenuController::heightOfRow(const TableView &, int row) const
{
    return rowHeightForItem(m_menuItems.value(row));
}

bool LeftMenuController::shouldSelectRow(const TableView &, int) const
{
    return !m_isSelectionMoving;
}

TableRowView *LeftMenuController::rowViewForRow(TableView &, int)
{
    return new LeftMenuRowView;
}

void LeftMenuController::tableViewSelectionDidChange(int row)
{
    if (row < 0 || row >= m_menuItems.size())
        return;
    SelectionManager::shared().onSelectionChanged();
    const LeftMenuItem previous = m_selectedItem;
    m_selectedItem = m_menuItems.at(row);
    moveSelection(previous);
}

void LeftMenuController::selectMenuItem(LeftMenuItem item)
{
    if (item == LeftMenuItemAdvertisement) {
        const LeftMenuItem previous = m_selectedItem;
        m_selectedItem = LeftMenuItemAdvertisement;
        moveSelection(previous);
        return;
    }
    (void)view();
    m_menuTableView->selectRow(m_menuItems.indexOf(item));
}

void LeftMenuController::menuAdvertizementPressed()
{
    const LeftMenuItem previous = m_selectedItem;
    m_selectedItem = LeftMenuItemAdvertisement;
    moveSelection(previous);
}

QRect LeftMenuController::targetRect() const
{
    if (m_selectedItem == LeftMenuItemAdvertisement)
        return m_vornixSelectionView->geometry();
    const QRectF row = m_menuTableView->rectOfRow(m_menuItems.indexOf(m_selectedItem));
    const QPoint topLeft = m_menuTableView->mapTo(m_selectionView->parentWidget(), row.topLeft().toPoint());
    return QRect(topLeft.x(), topLeft.y() + 6, int(row.width()), int(row.height()) - 12);
}

void LeftMenuController::moveSelection(LeftMenuItem previous)
{
    (void)view();
    m_bannerVC->setIsSelected(m_selectedItem == LeftMenuItemAdvertisement);
    if (m_bannerVC->isSelected())
        m_menuTableView->selectRow(-1);

    const bool jump = m_selectedItem == previous
                      || (previous == LeftMenuItemApplications && m_selectedItem == LeftMenuItemAdvertisement)
                      || (previous == LeftMenuItemAdvertisement && m_selectedItem == LeftMenuItemApplications);
    // Lay the column out first, so the rows have their places.
    if (auto *layout = view()->layout())
        layout->activate();
    m_selectionView->setGeometry(view()->rect());
    const QRect target = targetRect();
    const QImage picture = namedImage(QStringLiteral("selection_bg"));
    const int width = picture.isNull() ? HighlightFallbackWidth - 16 : int(picture.deviceIndependentSize().width());
    const QSize size(width, target.height() + 8);
    const QPoint centre(m_selectionView->width() / 2 + 2 + 4, target.center().y());
    const QRect end(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size);
    m_selectionLayer->show();
    ++m_moveGeneration;

    if (jump) {
        m_selectionLayer->setGeometry(end);
        m_isSelectionMoving = false;
        finishMove();
        return;
    }
    m_isSelectionMoving = true;
    // The first slide starts from the highlight's initial place at the top.
    const QRect start = m_selectionLayer->geometry().isValid() ? m_selectionLayer->geometry() : QRect(QPoint(end.x(), 0), size);
    QPointer<LeftMenuController> self(this);
    const int generation = m_moveGeneration;
    ViewAnimationGroup::run(
        SlideDurationSeconds,
        {{0.0, 1.0,
          [self, start, end](double t) {
              if (!self)
                  return;
              const double k = easeOut(t);
              self->m_selectionLayer->setGeometry(QRect(start.x() + int(std::lround((end.x() - start.x()) * k)),
                                                        start.y() + int(std::lround((end.y() - start.y()) * k)),
                                                        end.width(), end.height()));
          }}},
        [self, generation] {
            if (!self || generation != self->m_moveGeneration)
                return;
            self->m_isSelectionMoving = false;
            self->finishMove();
        },
        m_clock);
}

void LeftMenuController::finishMove()
{
    if (const auto delegate = m_delegate.lock())
        delegate->leftMenuControllerDidSelect(*this, m_selectedItem);
}

void LeftMenuController::onLogoBtnPressed()
{
    const auto link = PGLinkItem::fromRawValue(1);
    if (!link)
        return;
    const QString text = PGLinkItem::info(*link).linkStrValue;
    const QUrl url(QString::fromLatin1(QUrl::toPercentEncoding(text, ":/?&=#%+@,;~!$'()*[]")), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        (void)platform::Workspace::openURL(url);
}

// ---- Window content ----

MainWindowContentView::MainWindowContentView(QWidget *parent) : View(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void MainWindowContentView::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = borderWidth();
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(frame, 24, 24);
    painter.fillPath(path, color(FigmaColor::bg_1).resolved());
    painter.setPen(QPen(color(FigmaColor::stroke_1).resolved(), border));
    painter.drawPath(path);
}

} // namespace purgo
