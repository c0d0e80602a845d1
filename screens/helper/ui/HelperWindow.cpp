/*
 * Builds the helper's frameless window, opens it at the status item, and looks after its menu, its
 * width and its closing. The presenter creates the controller and has it build the window at once,
 * because later calls need those widgets. Opening runs from toggle through the stored width to
 * showing and placing, and a watch for presses elsewhere starts if the window does not become
 * active. The window may close itself on Escape, on losing activity or on an outside press; it
 * reports closing and frame changes by signals, on which the controller clears the highlight,
 * places the window and saves its frame.
 */
#include "screens/helper/ui/HelperWindow.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/helper/blocks/HelperControls.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/PGLauncher.h"
#include "screens/helper/ui/StatusItem.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace purgo::helper {

namespace {

constexpr int kStackMargin = 12;
constexpr int kBlockSpacing = 8;
constexpr QSize kMainActionSize{200, 32};
constexpr QSize kSettingsSize{24, 24};

// Holds an ampersand, so a menu text built from it has to pass through menuTitle. The launch
// button takes the short name, which has none.
const QString kAppName = QStringLiteral("Purgo & Rudivavevor");
const QString kShortAppName = QStringLiteral("Rudivavevor");
const QString kTestModeTitle = QStringLiteral("Test Mode");

/// A menu entry's title as it reads: a menu takes "&" for the mark of a mnemonic.
QString menuTitle(QString title)
{
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

/// `rect`'s mirror across the horizontal middle line of `screen` (Qt's and the bottom-up
/// coordinates of that screen swap).
QRectF flipped(const QRectF &rect, const QRectF &screen)
{
    // The sum of the screen's top and bottom edges; mirroring twice gives the start again. On a
    // screen from 0 to 800, a rect at y 0 with height 24 lands at 800 - 0 - 24 = 776.
    const double axis = 2 * screen.y() + screen.height();
    return QRectF(rect.x(), axis - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace

// --- PromoManager --------------------------------------------------------------------------------

std::optional<QString> PromoManager::infoString(const QString &key)
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    // A missing key yields an invalid variant, which is no string either, so it ends in nullopt
    // like a value of another type.
    const QVariant value = bundle->infoDictionary().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QString> PromoManager::versionText()
{
    const auto version = infoString(QStringLiteral("CFBundleShortVersionString"));
    const auto build = infoString(QStringLiteral("CFBundleVersion"));
    // Half a version is not shown: "1.2" and "34" give "v. 1.2 (34)", while either one missing
    // gives nothing.
    if (!version || !build)
        return std::nullopt;
    return QStringLiteral("v. ") + *version + QStringLiteral(" (") + *build + QLatin1Char(')');
}

// --- pure rules ----------------------------------------------------------------------------------

bool windowMayClose(TopSheetKind kind)
{
    // There is no default label, so a compiler can warn when a kind is added and not handled; the
    // return after the switch serves a value outside the enumerators.
    switch (kind) {
    case TopSheetKind::none:
    case TopSheetKind::loginItemPopup:
        return true;
    case TopSheetKind::other:
        return false;
    }
    return true;
}

TopSheetKind topSheetKind(QWidget *window)
{
    QWidget *sheet = window ? tq_topSheet(window) : nullptr;
    if (!sheet)
        return TopSheetKind::none;
    if (qobject_cast<LoginItemPopover *>(sheet) || sheet->findChild<LoginItemPopover *>())
        return TopSheetKind::loginItemPopup;
    return TopSheetKind::other;
}

QPointF helperWindowOrigin(const QRectF &anchor, const QSizeF &window, const std::optional<QRectF> &screen)
{
    // Coordinates here are bottom-up and the result is the lower left corner. An anchor at x 1200,
    // 30 wide, and a window 320 wide start at 1055; on a screen ending at 1280 the excess is 320 +
    // 1055 + 10 - 1280 = 105, so x becomes 950 and 10 points stay free at the right.
    double x = anchor.x() + anchor.width() * 0.5 - window.width() * 0.5;
    const double excess = screen ? window.width() + x + 10 - (screen->x() + screen->width()) : 0.0;
    if (excess > 0)
        x -= excess;
    // A macOS menu bar is at the top; a panel at the bottom has the window above it.
    const bool lowerHalf = screen && anchor.center().y() < screen->y() + screen->height() / 2;
    // With an anchor from 776 to 800 and a window 400 high, y is 372 and the window's top lies 4
    // points below the anchor. An anchor from 0 to 40, in the lower half, gives 44.
    const double y = lowerHalf ? anchor.y() + anchor.height() + 4 : anchor.y() - 4 - window.height();
    return QPointF(x, y);
}

QPoint helperWindowPosition(const QRect &anchor, const QSize &window, const QRect &screen)
{
    const QRectF screenRect(screen);
    // The same example in Qt's coordinates: the anchor at y 0 is flipped to 776, the origin is
    // (950, 372), and flipping the window back gives y 800 - 372 - 400 = 28, which is the anchor's
    // height of 24 plus the gap of 4.
    const QPointF origin = helperWindowOrigin(flipped(QRectF(anchor), screenRect), QSizeF(window), screenRect);
    const QRectF placed = flipped(QRectF(origin, QSizeF(window)), screenRect);
    return QPoint(int(std::lround(placed.x())), int(std::lround(placed.y())));
}

// --- HelperMainWindowBackgroundView --------------------------------------------------------------

HelperMainWindowBackgroundView::HelperMainWindowBackgroundView(int corners, QWidget *parent)
    : ColoredView(parent), m_corners(corners)
{
}

void HelperMainWindowBackgroundView::drawRect(QPainter &painter, const QRectF &)
{
    const auto background = backgroundColor();
    if (!background)
        return;
    const QRectF bounds(rect());
    const double r = HelperMainWindow::cornerRadius;
    QPainterPath path;
    path.addRoundedRect(bounds, r, r);
    // Square off the corners that are not the window's.
    if (!(m_corners & topCorners))
        path.addRect(QRectF(bounds.x(), bounds.y(), bounds.width(), std::min(r, bounds.height())));
    // QRectF::bottom() is y plus height, so the strip ends flush with the edge. The minimum keeps
    // it inside a view lower than the radius.
    if (!(m_corners & bottomCorners))
        path.addRect(QRectF(bounds.x(), bounds.bottom() - std::min(r, bounds.height()), bounds.width(), std::min(r, bounds.height())));
    // The strips overlap the rounded rect. The default odd-even rule would leave the overlap
    // empty; winding fills it, and simplified() merges everything into one outline before
    // painting.
    path.setFillRule(Qt::WindingFill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path.simplified(), background->resolved());
}

// --- HelperMainWindow ----------------------------------------------------------------------------

/// The outside-press watch: a left press in another window of the helper closes the window. The
/// status item (it toggles the window itself), pop-ups (the window's menu and popovers) and the
/// window's own sheets are not "outside".
class HelperMainWindow::OutsideClickMonitor final : public QObject
{
public:
    // The filter sits on the application object, so it sees the events of this process only, and
    // it lives as long as this object: creating and destroying the monitor is the switch.
    explicit OutsideClickMonitor(HelperMainWindow *window) : m_window(window) { qApp->installEventFilter(this); }
    ~OutsideClickMonitor() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !m_window)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // An application-wide filter meets a press at each object it is sent to, among them the
        // QWindow. Only a top-level widget counts here.
        if (mouse->button() != Qt::LeftButton || !widget || !widget->isWindow())
            return false;
        if (isInside(widget))
            return false;
        QPointer<HelperMainWindow> window = m_window;
        // Not from inside the filter: closing removes the filter.
        platform::DispatchQueue::main().async([window] {
            if (window)
                window->closeWindow();
        });
        return false;
    }

private:
    bool isInside(QWidget *top) const
    {
        if (top == m_window || top->windowType() == Qt::Popup || top->property("purgoStatusItem").toBool())
            return true;
        // Sheets are recognised by their parents: a window whose parent chain reaches this one, at
        // any depth, belongs to it.
        for (QWidget *w = top->parentWidget(); w; w = w->parentWidget())
            if (w == m_window)
                return true;
        return false;
    }

    QPointer<HelperMainWindow> m_window;
};

HelperMainWindow::HelperMainWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Lets the desktop show through outside the rounded corners that the background views paint.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("HelperMainWindow"));
}

// Defined here because destroying m_monitor needs the complete OutsideClickMonitor.
HelperMainWindow::~HelperMainWindow() = default;

void HelperMainWindow::closeWindow()
{
    // Deactivation and an outside press can both queue a call; the second finds the window hidden
    // and posts no second notice.
    if (!isVisible())
        return;
    if (!windowMayClose(topSheetKind(this)))
        return;
    platform::NotificationCenter::defaultCenter().post(HelperNotificationsNames::windowWasClosed);
    close();
}

void HelperMainWindow::startOutsideClickMonitor()
{
    // A queued start may come after the window was hidden, and no filter should be left running
    // then. Starting twice keeps the first monitor.
    if (!isVisible()) {
        stopOutsideClickMonitor();
        return;
    }
    if (!m_monitor)
        m_monitor = std::make_unique<OutsideClickMonitor>(this);
}

void HelperMainWindow::stopOutsideClickMonitor()
{
    m_monitor.reset();
}

bool HelperMainWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate: {
        // The window's own menu takes the pointer for a while; that is not working elsewhere.
        QWidget *popup = QApplication::activePopupWidget();
        bool ownPopup = false;
        for (QWidget *w = popup ? popup->parentWidget() : nullptr; w; w = w->parentWidget())
            ownPopup = ownPopup || w == this;
        if (!ownPopup) {
            QPointer<HelperMainWindow> self(this);
            // Checked only in a later turn of the main queue, when it is settled which window
            // became active; if this one is active again by then, it stays open.
            platform::DispatchQueue::main().async([self] {
                if (self && !self->isActiveWindow())
                    self->closeWindow();
            });
        }
        break;
    }
    case QEvent::WindowActivate:
        // Key again: the press watch is not needed.
        stopOutsideClickMonitor();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void HelperMainWindow::closeEvent(QCloseEvent *event)
{
    // closeWindow and toggle both end here, so the highlight of the status item is cleared in one
    // place.
    emit windowWillClose();
    QWidget::closeEvent(event);
}

void HelperMainWindow::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored, but Escape with Shift or another modifier goes to the base
    // class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelperMainWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Covers a hide without a close as well, for which closeEvent is not sent.
    stopOutsideClickMonitor();
}

void HelperMainWindow::mousePressEvent(QMouseEvent *event)
{
    // A press on the background moves the window.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void HelperMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The offset keeps the pointer at the same spot of the window: with the window at (100, 50)
    // and a press at (130, 60) it is (30, 10), and a pointer at (200, 100) asks for (170, 90).
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void HelperMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void HelperMainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit frameChanged();
}

void HelperMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit frameChanged();
}

// --- HelperWC ------------------------------------------------------------------------------------

HelperWC::HelperWC(Environment environment, QObject *parent) : QObject(parent), m_env(std::move(environment))
{
    if (!m_env.quit)
        m_env.quit = [] { QCoreApplication::quit(); };
}

HelperWC::~HelperWC()
{
    // The window was created without a parent, so it has to be deleted here; its layouts, widgets
    // and menu go with it as its children.
    delete m_window;
}

void HelperWC::loadWindow()
{
    if (m_window)
        return;
    m_window = new HelperMainWindow;
    auto *outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds the window at its layout's size hint: the height follows the blocks, and the width
    // follows the fixed width of m_mainContainer.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_mainContainer = new QWidget(m_window);
    m_mainContainer->setObjectName(QStringLiteral("mainContainer"));
    m_mainContainer->setFixedWidth(defaultWidth);
    m_chosenWidth = defaultWidth;
    outer->addWidget(m_mainContainer);
    auto *column = new QVBoxLayout(m_mainContainer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new HelperMainWindowBackgroundView(HelperMainWindowBackgroundView::topCorners, m_mainContainer);
    m_header->setFixedHeight(headerHeight);
    column->addWidget(m_header);

    m_main = new HelperMainWindowBackgroundView(HelperMainWindowBackgroundView::noCorners, m_mainContainer);
    auto *mainLayout = new QVBoxLayout(m_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_contentStackView = new QWidget(m_main);
    m_contentStackView->setObjectName(QStringLiteral("contentStackView"));
    mainLayout->addWidget(m_contentStackView);
    m_contentStackView->installEventFilter(this);
    m_contentLayout = new QVBoxLayout(m_contentStackView);
    m_contentLayout->setContentsMargins(kStackMargin, kStackMargin, kStackMargin, 0);
    m_contentLayout->setSpacing(kBlockSpacing);
    column->addWidget(m_main);

    m_bottom = new HelperMainWindowBackgroundView(HelperMainWindowBackgroundView::bottomCorners, m_mainContainer);
    m_bottom->setFixedHeight(bottomHeight);
    auto *bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(kStackMargin, 0, kStackMargin, 0);
    m_mainActionBtn = new LaunchMainAppButton(m_bottom);
    m_mainActionBtn->setImagePosition(ImagePosition::imageOverlaps);
    m_mainActionBtn->setFixedSize(kMainActionSize);
    m_settingsButton = new HoverCustomButton(m_bottom);
    m_settingsButton->setImagePosition(ImagePosition::imageOnly);
    m_settingsButton->setFixedSize(kSettingsSize);
    bottomLayout->addWidget(m_mainActionBtn, 0, Qt::AlignVCenter);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_settingsButton, 0, Qt::AlignVCenter);
    column->addWidget(m_bottom);

    // It is in no layout, so the frameChanged handler sizes it. It lies over the whole window and
    // would take the presses meant for the controls if it were not transparent to the mouse.
    m_frameView = new ColoredView(m_window);
    m_frameView->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The window as parent matters: the deactivation handling recognises the open menu by its
    // parent chain and keeps the window open.
    m_helperMenu = new QMenu(m_window);
    m_openPGMenuItem = m_helperMenu->addAction(QString());
    m_rescanMenuItem = m_helperMenu->addAction(QString());
    m_helperMenu->addSeparator();
    m_showNewUpdatesBadgeMenuItem = m_helperMenu->addAction(QString());
    m_showNewUpdatesBadgeMenuItem->setCheckable(true);
    m_showNewStartupItemsBadgeMenuItem = m_helperMenu->addAction(QString());
    m_showNewStartupItemsBadgeMenuItem->setCheckable(true);
    m_testModeMenuItem = m_helperMenu->addAction(kTestModeTitle);
    m_testModeMenuItem->setCheckable(true);
    m_helperMenu->addSeparator();
    m_versionMenuItem = m_helperMenu->addAction(QString());
    m_quitMenuItem = m_helperMenu->addAction(QString());

    connect(m_openPGMenuItem, &QAction::triggered, this, &HelperWC::openPGMenuItemPressed);
    connect(m_rescanMenuItem, &QAction::triggered, this, &HelperWC::rescanMenuItemPressed);
    connect(m_showNewUpdatesBadgeMenuItem, &QAction::triggered, this, &HelperWC::onShowNewUpdatesBadgePressed);
    connect(m_showNewStartupItemsBadgeMenuItem, &QAction::triggered, this, &HelperWC::onShowNewStartupItemsBadgePressed);
    connect(m_testModeMenuItem, &QAction::triggered, this, &HelperWC::onTestModeBtnStateChanged);
    connect(m_quitMenuItem, &QAction::triggered, this, &HelperWC::quitMenuItemPressed);
    connect(m_helperMenu, &QMenu::aboutToShow, this, &HelperWC::validateMenu);
    connect(m_settingsButton, &Button::activated, this, &HelperWC::settingsButtonPressed);
    connect(m_mainActionBtn, &Button::activated, this, &HelperWC::onMainActionBtnPressed);
    connect(m_window, &HelperMainWindow::windowWillClose, this, &HelperWC::windowWillClose);
    // Moving the window emits this signal again; placeUnderStatusItem ends the round by moving
    // only when the position differs.
    connect(m_window, &HelperMainWindow::frameChanged, this, [this] {
        if (m_frameView)
            m_frameView->setGeometry(m_window->rect());
        // A window that grew while shown (a block asked for more room) keeps its place under
        // the status item and stays inside the screen.
        if (m_window->isVisible() && m_statusItem)
            placeUnderStatusItem();
        saveFrame();
    });

    m_mainActionBtn->awakeFromNib();
    m_settingsButton->awakeFromNib();
    awakeFromNib();
}

void HelperWC::awakeFromNib()
{
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_header->setBackgroundColor(color(FigmaColor::helper_header_bg_default));
    m_main->setBackgroundColor(color(FigmaColor::helper_bg_main));
    m_bottom->setBackgroundColor(color(FigmaColor::helper_bg_main));
    m_frameView->setBorderWidth(1);
    m_frameView->setCornerRadius(HelperMainWindow::cornerRadius);
    m_frameView->setBorderColor(color(FigmaColor::helper_stroke_default));
    m_frameView->setBackgroundColor(QColor(Qt::transparent));
    m_frameView->raise();

    m_settingsButton->setImagesNamed(QStringLiteral("helper_settings_icon"));
    m_settingsButton->setUseCursor(Qt::PointingHandCursor);

    m_openPGMenuItem->setText(menuTitle(HelperLocalizable::openAppMenuItemTitleWithAppName(kAppName)));
    m_rescanMenuItem->setText(menuTitle(HelperLocalizable::rescanMenuItemTitle()));
    m_quitMenuItem->setText(menuTitle(HelperLocalizable::quitMenuItemTitle()));
    m_showNewUpdatesBadgeMenuItem->setText(menuTitle(HelperLocalizable::showUpdatesBadgeMenuItemTitle()));
    m_showNewStartupItemsBadgeMenuItem->setText(menuTitle(HelperLocalizable::showStartupItemsBadgeMenuItemTitle()));
    m_mainActionBtn->setTitle(HelperLocalizable::openAppMenuItemTitleWithAppName(kShortAppName));

    m_versionMenuItem->setVisible(false);
    if (const auto version = PromoManager::versionText()) {
        m_versionMenuItem->setText(menuTitle(QStringLiteral("Purgo Helper ") + *version));
        m_versionMenuItem->setVisible(true);
    }
    validateMenu();
}

void HelperWC::setChosenWidth(int width)
{
    // The wish is stored apart from the width in use. With 320 chosen and blocks needing 350 the
    // container gets 350, and it returns to 320 once they need only 300.
    m_chosenWidth = width;
    fitWidthToBlocks();
}

void HelperWC::fitWidthToBlocks()
{
    if (!m_mainContainer || !m_contentLayout)
        return;
    const int width = std::max(m_chosenWidth, m_contentLayout->minimumSize().width());
    // Skips the call when nothing changes, since this runs on each layout request of the stack and
    // a new fixed width causes further layout work.
    if (m_mainContainer->width() != width || m_mainContainer->minimumWidth() != width)
        m_mainContainer->setFixedWidth(width);
}

bool HelperWC::eventFilter(QObject *watched, QEvent *event)
{
    // A block asked for another minimum width (its texts changed): the window follows.
    if (watched == m_contentStackView && event->type() == QEvent::LayoutRequest)
        fitWidthToBlocks();
    return QObject::eventFilter(watched, event);
}

// The feature is not used: blocks stand in the order in which they are added.
void HelperWC::addBlockView(QWidget *view, HelperFeature)
{
    if (!view || !m_contentLayout)
        return;
    // The stack's margins make each block 24 points narrower than the stack.
    m_contentLayout->addWidget(view);
}

void HelperWC::toggle(StatusItem *statusItem)
{
    if (!m_window)
        return;
    if (m_window->isVisible()) {
        // The window is closed directly here, without closeWindow's question about sheets, so the
        // notice is posted here too.
        platform::NotificationCenter::defaultCenter().post(HelperNotificationsNames::windowWasClosed);
        m_window->close();
        return;
    }
    QPointer<HelperMainWindow> window = m_window;
    showWindowUnder(statusItem, [window] {
        if (window && window->isVisible())
            platform::NotificationCenter::defaultCenter().post(HelperNotificationsNames::windowWasOpened);
    });
}

void HelperWC::applyFrame()
{
    const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
    // A reset works once: the flag is cleared, the stored frame removed and the width set to the
    // minimum. With the name empty saveFrame writes nothing, so this opening stores no frame; the
    // next one turns saving on again.
    if (HelperSettings::helperIsNeedResetWindowSize()) {
        HelperSettings::setHelperIsNeedResetWindowSize(false);
        defaults->remove(frameDefaultsKey);
        m_frameAutosaveName.clear();
        setChosenWidth(minimumWidth);
        return;
    }
    // Reads what saveFrame writes, "x y width height", and takes the width alone, since the place
    // comes from the status item. "950 28 340 400" gives 340; with a count other than four, or a
    // width that is no number, the chosen width stays.
    const QStringList parts = defaults->value(frameDefaultsKey).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 4) {
        bool ok = false;
        const int width = parts.at(2).toInt(&ok);
        if (ok)
            setChosenWidth(std::max(minimumWidth, width));
    }
    // Until this name is set for the first time saveFrame writes nothing, so frame changes while
    // the window is being built cannot overwrite the stored width.
    m_frameAutosaveName = windowFrameSaveName;
    m_window->adjustSize();
    saveFrame();
}

void HelperWC::saveFrame()
{
    if (m_frameAutosaveName.isEmpty() || !m_window)
        return;
    const QRect frame = m_window->frameGeometry();
    platform::UserDefaults::standard()->set(
        frameDefaultsKey, QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

void HelperWC::showWindowUnder(StatusItem *statusItem, const std::function<void()> &completion)
{
    if (!m_window) {
        // The completion runs on each path, also when there is no window, so it has to test for
        // itself what was reached.
        if (completion)
            completion();
        return;
    }
    // Kept for later frame changes and for closing, which find the item through it.
    m_statusItem = statusItem;
    if (statusItem)
        statusItem->setHighlighted(true);
    applyFrame();
    m_window->adjustSize();

    if (statusItem) {
        m_window->show();
        placeUnderStatusItem();
        m_window->raise();
        m_window->activateWindow();
        QPointer<HelperMainWindow> window = m_window;
        // Activation is settled by the window system after this call. A window that was not made
        // active gets no deactivation to close it, so the press watch takes over until it is
        // activated.
        platform::DispatchQueue::main().async([window] {
            if (window && !window->isActiveWindow())
                window->startOutsideClickMonitor();
        });
    } else {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    if (completion)
        completion();
}

void HelperWC::placeUnderStatusItem()
{
    if (!m_window || !m_statusItem)
        return;
    const QRect anchor = m_statusItem->anchorRect();
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The full geometry, not the available one, because the anchor may lie in the menu bar or a
    // panel. The fixed size serves when there is no screen at all.
    const QRect screenFrame = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    const QPoint place = helperWindowPosition(anchor, m_window->frameGeometry().size(), screenFrame);
    if (m_window->pos() != place)
        m_window->move(place);
}

void HelperWC::windowWillClose()
{
    if (m_statusItem)
        m_statusItem->setHighlighted(false);
}

// --- actions -------------------------------------------------------------------------------------

void HelperWC::settingsButtonPressed()
{
    if (!m_helperMenu || !m_settingsButton)
        return;
    m_helperMenu->popup(m_settingsButton->mapToGlobal(QPoint(0, m_settingsButton->height() + 5)));
}

void HelperWC::openPGMenuItemPressed()
{
    if (!PGLauncher::launchMainApp(std::nullopt, false))
        PGLauncher::showMainAppNotFoundAlert(m_window);
}

void HelperWC::onMainActionBtnPressed()
{
    openPGMenuItemPressed();
}

void HelperWC::rescanMenuItemPressed()
{
    // The delegate is held weakly; once it is gone the choice does nothing.
    if (const auto delegate = m_delegate.lock())
        delegate->rescan();
}

void HelperWC::onShowNewUpdatesBadgePressed()
{
    HelperSettings &settings = HelperSettings::shared();
    // Flips the stored setting, not the check mark; validateMenu copies the setting to the mark
    // before the menu is next shown.
    settings.setAllowShowNewUpdatesBadge(!settings.allowShowNewUpdatesBadge());
}

void HelperWC::onShowNewStartupItemsBadgePressed()
{
    HelperSettings &settings = HelperSettings::shared();
    settings.setAllowShowNewStartupItemsBadge(!settings.allowShowNewStartupItemsBadge());
}

void HelperWC::onTestModeBtnStateChanged()
{
    HelperSettings &settings = HelperSettings::shared();
    settings.setWorkInTestMode(!settings.workInTestMode());
}

void HelperWC::quitMenuItemPressed()
{
    m_env.quit();
}

bool HelperWC::validateMenuItem(QAction *item)
{
    if (!item)
        return false;
    HelperSettings &settings = HelperSettings::shared();
    bool enabled = true;
    if (item == m_rescanMenuItem) {
        const auto delegate = m_delegate.lock();
        if (!delegate) {
            enabled = false;
        } else if (delegate->isFullRescanning()) {
            item->setText(menuTitle(HelperLocalizable::scanningLabel()));
            enabled = false;
        } else {
            // Takes back the scanning text that an earlier opening may have set.
            item->setText(menuTitle(HelperLocalizable::rescanMenuItemTitle()));
        }
    } else if (item == m_showNewUpdatesBadgeMenuItem) {
        item->setChecked(settings.allowShowNewUpdatesBadge());
    } else if (item == m_showNewStartupItemsBadgeMenuItem) {
        item->setChecked(settings.allowShowNewStartupItemsBadge());
    } else if (item == m_testModeMenuItem) {
        item->setChecked(settings.workInTestMode());
        // Shown only while the mode is on, so this menu can end the test mode but not start it.
        item->setVisible(settings.workInTestMode());
    } else if (item == m_versionMenuItem) {
        enabled = false;
    }
    item->setEnabled(enabled);
    return enabled;
}

void HelperWC::validateMenu()
{
    if (!m_helperMenu)
        return;
    for (QAction *action : m_helperMenu->actions())
        if (!action->isSeparator())
            validateMenuItem(action);
}

// --- HelperPresenterImpl -------------------------------------------------------------------------

HelperPresenterImpl::HelperPresenterImpl(HelperWC::Environment environment)
    : m_helperWC(std::make_unique<HelperWC>(std::move(environment)))
{
    // Built right away, because addBlockView drops a view while there is no content layout.
    m_helperWC->loadWindow();
}

HelperPresenterImpl::~HelperPresenterImpl() = default;

void HelperPresenterImpl::setDelegate(const std::weak_ptr<HelperWCDelegate> &delegate)
{
    m_delegate = delegate;
}

LaunchMainAppButton *HelperWC::mainActionBtn() const
{
    return m_mainActionBtn;
}

} // namespace purgo::helper
