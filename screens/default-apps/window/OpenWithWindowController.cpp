/*
 * Runs the Open With sheet: a list of document types on the left, a chooser of applications on the
 * right and a bar with two buttons below. make() fixes the start-up order: the constructor makes
 * both panes, loadWindow() the widgets, and windowDidLoad() connects them. A selection in the list
 * comes back through defaultApplicationDidSelectContainer(), which passes it to the chooser,
 * switches the right panel's state and refreshes the action button. The action button and the
 * application menu actions are forwarded to the chooser, search questions to the list. Closing
 * ends the sheet first and tells the weakly held listener later, from a block on the main thread.
 */
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"

#include "screens/default-apps/window/OpenWithCloseButton.h"
#include "screens/details-rightpane/AppDependenciesContainerController.h"
#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "screens/default-apps/window/SelectDefaultApplicationVC.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "screens/default-apps/window/OpenWithWindowController.h"

#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/PresetColorViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"

#include <QtGui/QPainter>
#include <QtGui/QShortcut>

namespace purgo {

namespace {

constexpr int kWindowWidth = 980;
constexpr int kWindowHeight = 660;
// Shared by drawRect(), which paints the band, and layoutContent(), which starts the split view
// right below it; the two must agree or the panes cover the band or leave a gap.
constexpr double kHeaderBand = 48.0;
// Includes the separator: one unit for the line and 63 for the bar's container.
constexpr int kBottomBarHeight = 64;
constexpr int kListWidth = 460;

const QString listClassName = QStringLiteral("DefaultApplicationsVC");
const QString chooserClassName = QStringLiteral("SelectDefaultApplicationVC");

/// A pane made through the view-controller factory when its form is registered, else directly.
template<typename Pane>
std::shared_ptr<Pane> makePane(const QString &className)
{
    // Registration is optional: without registerOpenWithWindow() the pane is constructed directly.
    // A registered maker that returns another type fails the cast and ends in the same fallback,
    // so the result is never null.
    if (ViewControllerFactory::hasClass(className)) {
        if (auto made = std::dynamic_pointer_cast<Pane>(ViewControllerFactory::instantiateFromNib(className, false)))
            return made;
    }
    return std::make_shared<Pane>(className);
}

/// The bar's button picture widened to `width`: its rounded ends kept, its middle stretched.
QImage widenedButtonImage(const QString &name, int width)
{
    // Widths are compared and drawn in the picture's own pixels, not in window units. For a width
    // of 220 and a ratio of 2 the target is 440; a picture 120 pixels wide keeps two ends of 32
    // pixels, and its middle 56 pixels are stretched to 376.
    const QImage image = namedImage(name);
    const double ratio = image.devicePixelRatio();
    const int target = int(std::lround(width * ratio)); // in the image's pixels
    // A missing picture or one already wide enough is returned as it is; pictures are never
    // narrowed.
    if (image.isNull() || image.width() >= target)
        return image;
    const int h = image.height();
    // Each end is 16 units wide, capped at half the picture so that the two ends cannot overlap.
    const int end = std::min(image.width() / 2, int(std::lround(16 * ratio)));
    QImage wide(target, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it is cleared before the partly transparent ends are
    // drawn on it.
    wide.fill(Qt::transparent);
    {
        QPainter painter(&wide);
        painter.drawImage(QRect(0, 0, end, h), image, QRect(0, 0, end, h));
        painter.drawImage(QRect(end, 0, target - 2 * end, h), image, QRect(end, 0, image.width() - 2 * end, h));
        painter.drawImage(QRect(target - end, 0, end, h), image, QRect(image.width() - end, 0, end, h));
    }
    // Set only after painting: with the ratio already in place the painter would scale its
    // coordinates, and the pixel rectangles above would land in the wrong place. The inner scope
    // has ended the painter by now.
    wide.setDevicePixelRatio(ratio);
    return wide;
}

MarkupStyleBridgePtr actionButtonStyle(int colour)
{
    MarkupStyleBridgePtr style = MarkupStyleBridge::attributedString(static_cast<FigmaColor>(colour), TextAlignment::center,
                                                                     LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                                     static_cast<FigmaTextStyle>(23));
    // The offset and the style both go to the default tag, which covers text without any tag of
    // its own.
    style->setBaselineOffset(2.5f, MarkupStyleBridge::DefaultTag());
    style->objcApplyWithFigmaStyle(static_cast<FigmaTextStyle>(23), static_cast<FigmaColor>(colour), TextAlignment::center,
                                   LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    return style;
}

} // namespace

// ---- content view and close button

OpenWithContentView::OpenWithContentView(QWidget *parent) : View(parent)
{
    // The view is made in code, so the set-up step that a form would trigger is run by hand.
    awakeFromNib();
}

void OpenWithContentView::awakeFromNib()
{
    View::awakeFromNib();
    // Clipped to its rounded bounds: the corners stay clear.
    setAttribute(Qt::WA_TranslucentBackground);
}

void OpenWithContentView::drawRect(QPainter &painter, const QRectF &)
{
    const DynamicColor fill = color(static_cast<FigmaColor>(13));
    const QRectF bounds(rect());
    CommonComponentsDrawer::drawRectangleWithRect(painter, bounds, CommonComponentsDrawer::popupWindowsCornerRadius, fill, fill, 1.0);
    // The band at the top, inside the rounded shape.
    QPainterPath shape;
    // The clip is inset by one unit and its radius reduced by one, so the band follows the rounded
    // corners and leaves a one-unit rim of the window's fill. The split view keeps the same rim by
    // starting at x = 1.
    shape.addRoundedRect(bounds.adjusted(1, 1, -1, -1), CommonComponentsDrawer::popupWindowsCornerRadius - 1,
                         CommonComponentsDrawer::popupWindowsCornerRadius - 1);
    // Saving and restoring keeps the clip and the antialiasing hint from reaching whatever is
    // painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, bounds.width(), kHeaderBand), color(static_cast<FigmaColor>(199)).resolved());
    painter.restore();
}

OpenWithCloseButton::OpenWithCloseButton(QWidget *parent) : HoverCustomButton(parent)
{
    // During construction the call resolves to this class's own awakeFromNib(), which is what sets
    // the images.
    awakeFromNib();
}

void OpenWithCloseButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setImagesNamed(QStringLiteral("secondary_btn"));
    setImagePosition(ImagePosition::imageOverlaps);
}

CustomButtonStyleModifierPtr OpenWithCloseButton::styleModifier() const
{
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        makeFigmaButtonStyle(static_cast<FigmaTextStyle>(23)),
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textMargin(10.0, 10.0),
                                     CustomButtonStyleDefaultModifier::textColor(color(static_cast<FigmaColor>(68)))}),
    });
}

// ---- controller

std::shared_ptr<OpenWithWindowController> OpenWithWindowController::make()
{
    // The controller must already belong to a shared_ptr when windowDidLoad() runs, because that
    // calls shared_from_this(); in the constructor the call would throw. loadWindow() has to come
    // first, since windowDidLoad() uses the widgets it makes.
    auto controller = std::make_shared<OpenWithWindowController>();
    controller->loadWindow();
    controller->windowDidLoad();
    return controller;
}

OpenWithWindowController::OpenWithWindowController()
    : m_defaultApplicationsVC(makePane<DefaultApplicationsVC>(listClassName)),
      m_selectedDefaultTypeVC(makePane<SelectDefaultApplicationVC>(chooserClassName))
{
}

OpenWithWindowController::~OpenWithWindowController()
{
    // The right panel's children go before the host view does.
    m_rightPanelController.reset();
}

void OpenWithWindowController::loadWindow()
{
    auto *content = new OpenWithContentView;
    content->setObjectName(QStringLiteral("OpenWithWindowController"));
    content->resize(kWindowWidth, kWindowHeight);
    // Leaves room for both panes: their minimum widths of 340 and 420 add up to 760, and the split
    // view is 818 wide at this size.
    content->setMinimumSize(820, 520);

    m_titleLabel = new TQTextField(content);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_closeBtn = new ButtonWithTrackingArea(content);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setFixedSize(14, 14);

    m_splitView = new SplitViewWithDivider(Qt::Horizontal, content);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    m_splitView->setChildrenCollapsible(false);
    m_groupsContainer = new QWidget;
    m_groupsContainer->setObjectName(QStringLiteral("groupsContainer"));
    m_groupsContainer->setMinimumWidth(340);
    auto *right = new BG5ColorFillView;
    right->setObjectName(QStringLiteral("groupContentContainer"));
    // Made in code as well, so its set-up is called explicitly.
    right->awakeFromNib();
    right->setMinimumWidth(420);
    m_groupContentContainer = right;
    m_splitView->addWidget(m_groupsContainer);
    m_splitView->addWidget(right);
    // Extra width goes to the right pane when the window grows; the list keeps its width, 460
    // against 520 at the start.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setSizes({kListWidth, kWindowWidth - kListWidth});

    m_bottomBarSeparator = new ColoredView(content);
    m_bottomBarSeparator->setObjectName(QStringLiteral("bottomBarSeparator"));
    m_bottomBarContainer = new QWidget(content);
    m_bottomBarContainer->setObjectName(QStringLiteral("bottomBarContainer"));
    m_bottomBarCloseBtn = new OpenWithCloseButton(m_bottomBarContainer);
    m_bottomBarCloseBtn->setObjectName(QStringLiteral("bottomBarCloseBtn"));
    m_actionBtn = new TwoStyledButtonWithTrackingArea(m_bottomBarContainer);
    m_actionBtn->setObjectName(QStringLiteral("actionBtn"));
    // The fixed size matters beyond the layout: configureActionButton() reads this width to
    // prepare the button's pictures once.
    m_actionBtn->setFixedSize(220, 40);
    m_actionBtn->setImagePosition(ImagePosition::imageOverlaps);

    // Installed last because a resize leads to layoutContent(), which uses the child widgets
    // without checking them.
    content->installEventFilter(this);
    setWindow(content);
}

void OpenWithWindowController::windowDidLoad()
{
    m_splitView->setSeparatorColor(color(static_cast<FigmaColor>(21)));
    m_bottomBarSeparator->setBackgroundColor(color(static_cast<FigmaColor>(235)));
    m_titleLabel->setAttributedStringValue(openwith::styledText(DefaultApplicationsLocalizable::headerTitle(), 270, 2));
    m_bottomBarCloseBtn->setTitle(DefaultApplicationsLocalizable::closeButtonTitle());
    m_closeBtn->setTrackingEnabled(true);
    m_closeBtn->setImage(namedImage(QStringLiteral("btn_red")));
    m_closeBtn->setMainImage(namedImage(QStringLiteral("btn_red")));
    m_closeBtn->setHoveredImage(namedImage(QStringLiteral("btn_red_select")));
    connect(m_closeBtn, &Button::activated, this, &OpenWithWindowController::onCloseButton);
    connect(m_bottomBarCloseBtn, &Button::activated, this, &OpenWithWindowController::onCloseButton);
    // Escape is the Close button's key.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), WindowController::window());
    connect(escape, &QShortcut::activated, this, &OpenWithWindowController::onCloseButton);
    connect(m_actionBtn, &Button::activated, this, &OpenWithWindowController::onActionBtnPressed);

    // One owner is cast to each interface the panes and the panel ask for. The list keeps its
    // delegate as a weak pointer, so that link does not keep the controller alive.
    const std::shared_ptr<OpenWithWindowController> self = shared_from_this();
    m_rightPanelController = std::make_unique<AppDependenciesContainerController>(m_groupContentContainer);
    m_rightPanelController->setEmptySelectionDataSource(std::static_pointer_cast<DependenciesEmptySelectionStateDataSource>(self));
    m_rightPanelController->setEmptySearchQueryDataSource(std::static_pointer_cast<NoAppsFoundForSearchQueryVCDataSource>(self));
    m_rightPanelController->setShouldShowScanningState(false);
    // The window lists no files: the home folder's access page has no place here.
    m_rightPanelController->setShouldShowGrantAccess(false);

    m_selectedDefaultTypeVC->setDelegate(std::static_pointer_cast<SelectDefaultApplicationVCDelegate>(self));
    m_selectedDefaultTypeVC->setBottomBar(std::static_pointer_cast<OpenWithBottomBarUpdate>(self));
    // Called for its effect only: asking for the view makes the chooser load it before the right
    // panel receives the chooser.
    static_cast<void>(m_selectedDefaultTypeVC->view());
    m_rightPanelController->setSelectDefaultApplications(m_selectedDefaultTypeVC);

    m_defaultApplicationsVC->setDelegate(std::static_pointer_cast<DefaultApplicationsVCDelegate>(self));
    addToContainer(m_defaultApplicationsVC->view(), m_groupsContainer);
    // Runs after the delegate is set and the right panel exists, so a selection reported during
    // this first reload can already reach the chooser and the panel.
    m_defaultApplicationsVC->update();

    // Right Arrow and Tab move to the other pane; Left Arrow moves nothing.
    m_defaultApplicationsVC->setRightNextResponder(m_selectedDefaultTypeVC);
    m_selectedDefaultTypeVC->setRightNextResponder(m_defaultApplicationsVC);

    configureActionButton();
    // Gives the button its title and its first enabled state, whether or not the list has reported
    // a selection.
    updateBottomBar();
    // The first placement is done directly; later ones follow from resize events.
    layoutContent();
}

bool OpenWithWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: the event still goes on to the base class, and the window
    // handles it as usual.
    if (watched == WindowController::window() && event->type() == QEvent::Resize)
        layoutContent();
    return WindowController::eventFilter(watched, event);
}

void OpenWithWindowController::layoutContent()
{
    QWidget *content = WindowController::window();
    if (!content)
        return;
    // At 980 by 660 the split view covers y 48 to 596, the separator lies at 596 and the bar fills
    // 597 to 660. The action button then sits at x = 980 - 24 - 220 = 736, and a Close button of
    // the least width, 110, at 736 - 12 - 110 = 614.
    const int w = content->width();
    const int h = content->height();
    m_titleLabel->setGeometry(24, 9, std::max(0, w - 90), 30);
    m_closeBtn->move(w - 32, 17);
    const int splitTop = int(kHeaderBand);
    const int splitBottom = h - kBottomBarHeight;
    // The lower bounds of zero keep a very small window from producing negative sizes.
    m_splitView->setGeometry(1, splitTop, std::max(0, w - 2), std::max(0, splitBottom - splitTop));
    m_bottomBarSeparator->setGeometry(0, splitBottom, w, 1);
    m_bottomBarContainer->setGeometry(0, splitBottom + 1, w, kBottomBarHeight - 1);
    const int barHeight = m_bottomBarContainer->height();
    m_actionBtn->move(w - 24 - m_actionBtn->width(), (barHeight - m_actionBtn->height()) / 2);
    // A longer translated title widens the button, which grows to the left because its right edge
    // is tied to the action button.
    const QSize closeSize(std::max(110, m_bottomBarCloseBtn->sizeHint().width()), 32);
    m_bottomBarCloseBtn->setGeometry(m_actionBtn->x() - 12 - closeSize.width(), (barHeight - closeSize.height()) / 2,
                                     closeSize.width(), closeSize.height());
}

void OpenWithWindowController::configureActionButton()
{
    m_actionBtn->setTrackingEnabled(true);
    // Valid only after loadWindow() has fixed the button's size. The pictures are widened to
    // exactly this width, so a change of size later would need this method again.
    const int width = m_actionBtn->width();
    m_actionBtn->configure(widenedButtonImage(QStringLiteral("bottom_bar_uninstall_btn"), width),
                           widenedButtonImage(QStringLiteral("bottom_bar_uninstall_btn_alternate"), width), actionButtonStyle(67),
                           actionButtonStyle(70), false, widenedButtonImage(QStringLiteral("bottom_bar_uninstall_btn_hover"), width));
}

// Called by the chooser through its bottom-bar interface and by this controller after a selection.
// The enabled state is not stored here but read from the chooser each time, so a change there
// shows only after this call.
void OpenWithWindowController::updateBottomBar()
{
    if (!m_actionBtn)
        return;
    m_actionBtn->updateAttributedTitle(DefaultApplicationsLocalizable::bottomBarActionButtonTitle());
    m_actionBtn->setEnabled(m_selectedDefaultTypeVC->isActionEnabled());
}

void OpenWithWindowController::makeSearchFieldActive()
{
    m_defaultApplicationsVC->makeSearchBarActive();
}

bool OpenWithWindowController::canPerformAppMenuAction(qint64 action, QAction *menuItem)
{
    return m_selectedDefaultTypeVC->canPerformAppMenuAction(action, menuItem);
}

void OpenWithWindowController::performAppMenuAction(qint64 action)
{
    // The chooser is asked again right before acting, as its state may have changed since the menu
    // was checked. There is no menu item at this point, so its check has to accept null.
    if (m_selectedDefaultTypeVC->canPerformAppMenuAction(action, nullptr))
        m_selectedDefaultTypeVC->performAppMenuAction(action);
}

// With no window nothing is ended and no closing message is sent. Otherwise the listener is copied
// first, because the block must not depend on this controller; a listener that is gone when the
// block runs is skipped.
void OpenWithWindowController::closeOpenWithWindow()
{
    QWidget *sheet = WindowController::window();
    if (!sheet)
        return;
    // The host may drop this controller when the sheet ends, before `tq_endSheet` returns:
    // nothing of it is read afterwards.
    const std::weak_ptr<OpenWithWindowControllerListener> listener = m_listener;
    tq_endSheet(sheet);
    platform::onMain([listener] {
        if (const auto alive = listener.lock())
            alive->onOpenWithWindowClosed();
    });
}

void OpenWithWindowController::onCloseButton()
{
    closeOpenWithWindow();
}

void OpenWithWindowController::onActionBtnPressed()
{
    // The list's selection gives the document type, while the row meant here is the chooser's own.
    m_selectedDefaultTypeVC->changeDefaultApplicationForSelectedRow();
}

void OpenWithWindowController::defaultApplicationDidSelectContainer(const DefaultApplicationsContainerPtr &container)
{
    // The chooser gets the new type before updateBottomBar() asks it whether the action is
    // enabled; in the other order the button would show the state of the previous type.
    m_selectedDefaultTypeVC->setTypeItem(container);
    // Taken from the list's current selection and not from the argument. The two panel flags are
    // always opposite: with a selection the chooser shows, without one the empty state does.
    const bool selected = m_defaultApplicationsVC->selectedType() != nullptr;
    if (m_rightPanelController) {
        m_rightPanelController->setShouldShowEmptySelectionState(!selected);
        m_rightPanelController->setShoudlShowSelectDefaultApplications(selected);
    }
    updateBottomBar();
}

bool OpenWithWindowController::selectDefaultApplicationsControllerCanShowInApplicationsAppWithBundleID(SelectDefaultApplicationVC &,
                                                                                                       const QString &bundleID)
{
    const auto manager = AppsListManager::sharedManager();
    const AppsListPtr list = manager ? manager->getList() : nullptr;
    // Without a manager or a loaded list the answer is false, the same as for an application that
    // is not found.
    return list && list->getAppWithBundleID(bundleID, true) != nullptr;
}

void OpenWithWindowController::selectDefaultApplicationsControllerTryToSelectAppWithBundleID(SelectDefaultApplicationVC &,
                                                                                              const QString &bundleID)
{
    // The main window drops this controller when the sheet ends, which may be at once: this
    // reference and then the queued block keep it until the second message is out.
    const std::shared_ptr<OpenWithWindowController> self = shared_from_this();
    // Queues the closing message before the block below queues the selection, so the listener is
    // told of the closing first. The selection is still sent if there was no window to close.
    closeOpenWithWindow();
    platform::onMain([self, bundleID] {
        if (const auto listener = self->m_listener.lock())
            listener->onTryToSelectAppWithBundleID(bundleID);
    });
}

bool OpenWithWindowController::shouldDescribeReasonOfBeingEmpty() const
{
    return m_defaultApplicationsVC->shouldDescribeReasonOfBeingEmpty();
}

QWidget *OpenWithWindowController::rightPanelEmptyView()
{
    // Each call generates a new view and gives up its ownership, so the caller has to place it
    // under a parent or delete it.
    return animations::EmptyViewGenerator::generateView(animations::EmptyViewGenerator::ViewType::openWith()).release();
}

std::optional<QString> OpenWithWindowController::buildRightPanelDescriptionLabel() const
{
    // The right panel asks this controller for its texts and search state, and the answers come
    // from the list, which owns the search field.
    return m_defaultApplicationsVC->buildRightPanelDescriptionLabel();
}

bool OpenWithWindowController::hasntResultsForNonEmptySearchQuery() const
{
    return m_defaultApplicationsVC->hasntResultsForNonEmptySearchQuery();
}

std::shared_ptr<NoAppsFoundInfo> OpenWithWindowController::getNoAppsFoundInfo()
{
    return m_defaultApplicationsVC->getNoAppsFoundInfo();
}

// Needs to run before the first window is requested through the screen factory. The two pane
// registrations are the ones makePane() looks up by the same class names.
void registerOpenWithWindow()
{
    ViewControllerFactory::registerClass(listClassName, [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<DefaultApplicationsVC>(nibName);
    });
    ViewControllerFactory::registerClass(chooserClassName, [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<SelectDefaultApplicationVC>(nibName);
    });
    ScreenControllerFactory::shared().makeOpenWithWindow =
        [](std::weak_ptr<OpenWithWindowControllerListener> listener) -> std::shared_ptr<OpenWithWindow> {
        // The window is fully loaded before the listener is attached, and the caller receives the
        // only lasting reference handed out here.
        auto controller = OpenWithWindowController::make();
        controller->setListener(std::move(listener));
        return controller;
    };
}

QWidget *OpenWithWindowController::window()
{
    // The qualified name is essential: a plain window() would call this override again without
    // end.
    return WindowController::window();
}

RemainsEmptyViewSelectionManager *OpenWithWindowController::remainsEmptyViewSelectionManager()
{
    // This window offers no such manager, so a caller must be ready for null.
    return nullptr;
}

AppDependenciesContainerController *OpenWithWindowController::rightPanelController() const
{
    return m_rightPanelController.get();
}

TwoStyledButtonWithTrackingArea *OpenWithWindowController::actionBtn() const
{
    return m_actionBtn;
}

TQTextField *OpenWithWindowController::titleLabel() const
{
    return m_titleLabel;
}

OpenWithCloseButton *OpenWithWindowController::bottomBarCloseBtn() const
{
    return m_bottomBarCloseBtn;
}

} // namespace purgo
