/*
 * Shows one startup item in detail: a boxed icon, name and description, a small information table
 * and a button leading to the related application. make() builds a pane with its delegate, maker
 * and lookup, and asks for its view. setItem() then wraps an item in a controller, and
 * setController() moves the pane's listener to it. Both a new controller and a later state notice
 * end in refresh(), which reads the current controller afresh, finds the related application and
 * lays the pane out again. Positions are computed by hand in layoutContent(), so texts must be set
 * before it measures them.
 */
#include "engine/apps-list/AppsList.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/StartupItemDetailsViewController.h"

#include "screens/details-info/InformationTable.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "screens/pane-header/HeaderWithContactUsAndNews.h"
#include "engine/texts/StartupItemsDetailsViewFieldTitleLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsListManager.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "screens/extensions/screens/StartupItemsLogic.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/PathsManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

namespace purgo {

namespace {

/// The rounded box around icon, name and description.
class NativeHeader final : public View
{
public:
    explicit NativeHeader(QWidget *parent) : View(parent) {}
    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color(static_cast<FigmaColor>(235)).resolved(), 1.0));
        painter.setBrush(color(static_cast<FigmaColor>(14)).resolved());
        // The one-point pen is centred on the path, so half a point of inset keeps the whole
        // stroke inside the view: its left edge covers 0 to 1 instead of -0.5 to 0.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12.0, 12.0);
    }
};

} // namespace

namespace {

/// The pictures' arrow lies in their first 32 points; the corners end within 10 points.
constexpr double ShowAppArrowRoom = 32.0;
constexpr double ShowAppCapWidth = 10.0;

/// Draws a picture of the "Show Application" button at any width: the arrow at the leading
/// end and the trailing corners as drawn, the plain middle stretched between them.
class ShowAppPictureDrawer final : public HoverCustomButton::ImageDrawer
{
public:
    // Cuts the picture into three slices and stretches just the middle one. A picture 100 points
    // wide in a frame of 160 keeps its first 32 and last 10 points, while the 58 between them are
    // spread over 118. Returns false with the painter untouched when there is nothing to draw or
    // no room for a middle.
    bool drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *, bool, HoverCustomButton::State) override
    {
        const QSizeF size = image.deviceIndependentSize();
        // Picture and frame must both be wider than 42 points, otherwise the middle slice would
        // have no width or a negative one. The check also comes before the divisions below, which
        // need a size that is not zero.
        if (image.isNull() || size.width() <= ShowAppArrowRoom + ShowAppCapWidth || frame.width() <= ShowAppArrowRoom + ShowAppCapWidth)
            return false;
        // Slices are measured in points, but QPainter takes the source rectangle in the image's
        // pixels. For a picture with a device pixel ratio of 2 the factor is 2, so the arrow's 32
        // points are pixels 0 to 64.
        const double scaleX = image.width() / size.width();
        const double scaleY = image.height() / size.height();
        const auto source = [&](double x, double width) { return QRectF(x * scaleX, 0, width * scaleX, size.height() * scaleY); };
        const double middle = size.width() - ShowAppArrowRoom - ShowAppCapWidth;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(frame.left(), frame.top(), ShowAppArrowRoom, frame.height()), image, source(0, ShowAppArrowRoom));
        painter->drawImage(QRectF(frame.left() + ShowAppArrowRoom, frame.top(), frame.width() - ShowAppArrowRoom - ShowAppCapWidth, frame.height()),
                           image, source(ShowAppArrowRoom, middle));
        // QRectF::right() is left plus width, without the missing one of QRect, so this slice
        // starts exactly where the middle ends: in a frame 160 wide at 0, both meet at 150.
        painter->drawImage(QRectF(frame.right() - ShowAppCapWidth, frame.top(), ShowAppCapWidth, frame.height()), image,
                           source(size.width() - ShowAppCapWidth, ShowAppCapWidth));
        painter->restore();
        return true;
    }
};

} // namespace

void StartupItemsShowInApplicationSection::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setDrawer(std::make_shared<ShowAppPictureDrawer>());
    setWithImage(namedImage(QStringLiteral("startup_programs_open_app")), namedImage(QStringLiteral("startup_programs_open_app_hovered")),
                 namedImage(QStringLiteral("startup_programs_open_app_clicked")));
}

// The head indent is the same constant the drawer uses for its unstretched leading slice; changing
// the arrow's room moves both together.
CustomButtonStyleModifierPtr StartupItemsShowInApplicationSection::styleModifier() const
{
    // The title starts after the pictures' arrow, never over it.
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        modifier(FigmaCustomButtonStyle::startupItemsShowInApplicationSection),
        CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::customHeadIndent(ShowAppArrowRoom)})});
}

// Passes the item's state notices on to the pane. The pane owns its listener, so the listener
// points back weakly; a strong pointer would keep both alive for ever.
class StartupItemDetailsViewController::Listener final : public extensions::StartupItemControllerListener
{
public:
    explicit Listener(std::weak_ptr<StartupItemDetailsViewController> pane) : m_pane(std::move(pane)) {}
    void startupItemControllerStateDidChange(extensions::StartupItemController &) override
    {
        // The block holds its own weak pointer and not this, so it can run after the listener is
        // gone, and does nothing if the pane is gone too. refresh() reads whichever item is
        // current by then, so a late notice from a previous item merely redraws the present one.
        platform::onMain([pane = m_pane] {
            if (const auto live = pane.lock())
                live->refresh();
        });
    }

private:
    std::weak_ptr<StartupItemDetailsViewController> m_pane;
};

// Panes have to be made here: the constructor alone leaves m_self and m_listener empty, so
// viewController() would give null and no item would be listened to.
std::shared_ptr<StartupItemDetailsViewController>
StartupItemDetailsViewController::make(std::weak_ptr<StartupItemDetailsViewControllerDelegate> delegate, ControllerMaker maker,
                                       AppLookup lookup)
{
    auto pane = std::make_shared<StartupItemDetailsViewController>();
    pane->m_self = pane;
    pane->m_delegate = std::move(delegate);
    pane->m_maker = std::move(maker);
    pane->m_lookup = std::move(lookup);
    pane->m_listener = std::make_shared<Listener>(pane);
    // The view is asked for last, once the members above are set. No item is present yet, so a
    // refresh at this point returns at its first check.
    static_cast<void>(pane->view());
    return pane;
}

StartupItemDetailsViewController::StartupItemDetailsViewController(const QString &nibName) : ViewController(nibName) {}

StartupItemDetailsViewController::~StartupItemDetailsViewController()
{
    // The controller is shared and may outlive the pane, so the listener is taken off it here.
    if (m_item && m_listener)
        m_item->removeListener(m_listener.get());
}

ViewControllerPtr StartupItemDetailsViewController::viewController()
{
    return m_self.lock();
}

void StartupItemDetailsViewController::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("StartupItemDetailsViewController"));
    root->setBackgroundColor(color(static_cast<FigmaColor>(13)));
    m_root = root;
    // The common screen header with the contact and news buttons, made by name; until its maker
    // is registered the factory gives an empty view.
    m_header = ViewControllerFactory::instantiateFromNib(QStringLiteral("DefaultHeaderControllerWithContactUsAndNews"));
    m_header->view()->setParent(root);
    m_nativeHeader = new NativeHeader(root);
    auto *separator = new ColoredView(root);
    separator->setObjectName(QStringLiteral("nativeHeaderSeparator"));
    separator->setBackgroundColor(color(static_cast<FigmaColor>(235)));
    m_nativeHeaderSeparator = separator;
    m_iconImageView = new QLabel(m_nativeHeader);
    m_itemTitleLabel = new TQTextField(m_nativeHeader);
    m_itemDescriptionLabel = new TQTextField(m_nativeHeader);
    m_informationLabel = new TQTextField(root);
    m_infoTableView = new QWidget(root);
    m_showAppButton = new StartupItemsShowInApplicationSection(root);
    m_showAppButton->setObjectName(QStringLiteral("showAppButton"));
    m_showAppButton->setImagePosition(ImagePosition::imageOverlaps);
    // The button is created in code, so this call is what installs its drawer and its three
    // pictures.
    m_showAppButton->awakeFromNib();
    connect(m_showAppButton, &Button::activated, this, &StartupItemDetailsViewController::onShowAppPressed);
    m_infoTable = instantiateFromNib<InformationTable>();
    // The titles take the width of the widest one, so that none wraps inside its row.
    m_infoTable->setWidthController(std::make_shared<EqualWidthController>());
    m_infoTable->view()->setParent(m_infoTableView);
    // No Qt layout manages the children; the filter catches the root's resizes so that they can be
    // placed again.
    root->installEventFilter(this);
    setView(root);
}

void StartupItemDetailsViewController::viewDidLoad()
{
    // The header was made by name and may be another kind of controller; in that case its titles
    // are left alone.
    if (auto *header = dynamic_cast<HeaderWithContactUsAndNews *>(m_header.get()))
        header->configureHeader(StartupItemsLocalizable::detailsViewTitle(), StartupItemsLocalizable::detailsViewSubTitle());
    m_informationLabel->setAttributedStringValue(
        screens::styledText(StartupItemsLocalizable::detailsViewInformationPanelTitle(), 273, 2));
    m_showAppButton->setTitle(StartupItemsLocalizable::showInApplicationSection());
    refresh();
    // Needed although refresh() lays out as well: without an item refresh() returns before
    // reaching that step.
    layoutContent();
}

bool StartupItemDetailsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutContent();
    // The resize is passed on rather than swallowed, so the root still handles it itself.
    return ViewController::eventFilter(watched, event);
}

void StartupItemDetailsViewController::layoutContent()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int margin = 24;
    m_header->view()->setGeometry(0, 0, w, 96);
    const int inner = std::max(0, w - 2 * margin);
    // The text column starts at 96 (16 of padding, 64 of icon, 16 of gap) and leaves 16 at the
    // right. A root 600 wide gives an inner width of 552 and texts of 440.
    const int textWidth = std::max(0, inner - 16 - 64 - 16 - 16);
    // The wrapping width must be set before the size hints are read, since the height of a wrapped
    // text depends on it.
    m_itemTitleLabel->setPreferredMaxLayoutWidth(textWidth);
    m_itemDescriptionLabel->setPreferredMaxLayoutWidth(textWidth);
    const int titleHeight = std::max(18, m_itemTitleLabel->sizeHint().height());
    const int descriptionHeight = std::max(16, m_itemDescriptionLabel->sizeHint().height());
    // The box grows with its texts but never falls below 96. Heights of 18 and 16 need 72, so the
    // box stays at 96 and the texts start at 28; a description of 64 needs 120, and they start at
    // 16.
    const int boxHeight = std::max(96, 16 + titleHeight + 6 + descriptionHeight + 16);
    m_nativeHeader->setGeometry(margin, 104, inner, boxHeight);
    m_iconImageView->setGeometry(16, (boxHeight - 64) / 2, 64, 64);
    const int textTop = (boxHeight - titleHeight - 6 - descriptionHeight) / 2;
    m_itemTitleLabel->setGeometry(96, textTop, textWidth, titleHeight);
    m_itemDescriptionLabel->setGeometry(96, textTop + titleHeight + 6, textWidth, descriptionHeight);
    m_nativeHeaderSeparator->setGeometry(margin, 104 + boxHeight + 10, inner, 1);
    int y = 104 + boxHeight + 20;
    m_informationLabel->setGeometry(margin, y, inner, 20);
    y += 28;
    // Room for four rows, the number refresh() puts into the table; a row added there needs this
    // factor raised.
    const int tableHeight = int(InformationTable::rowHeight * 4);
    m_infoTableView->setGeometry(margin, y, inner, tableHeight);
    m_infoTable->view()->setGeometry(0, 0, inner, tableHeight);
    y += tableHeight + 16;
    // As wide as the arrow and the whole title need, at least the pictures' width.
    m_showAppButton->setGeometry(margin, y, std::max(160, m_showAppButton->sizeHint().width()), 32);
}

// Null detaches the pane from its item. An item already shown keeps its controller and is just
// refreshed; another one gets a new controller from the maker, or the standard one when no maker
// was given.
void StartupItemDetailsViewController::setItem(const ExtItemPtr &item)
{
    if (!item) {
        setController(nullptr);
        return;
    }
    if (m_item && m_item->innerObject() == item) {
        setController(m_item);
        return;
    }
    setController(m_maker ? m_maker(item) : extensions::StartupItemControllerImp::make(item));
}

void StartupItemDetailsViewController::setController(const extensions::StartupItemControllerPtr &controller)
{
    // Removing comes before adding, so setting the same controller again still leaves the listener
    // registered once. The argument may be m_item itself, which the assignment below tolerates.
    if (m_item && m_listener)
        m_item->removeListener(m_listener.get());
    m_item = controller;
    if (m_item && m_listener)
        m_item->addListener(m_listener);
    refresh();
}

// Tries the bundle identifier first, then the paths. The identifier comes from the main
// application's path, or from the item's own path if there is no main one. The path search goes
// the other way round: own path first, then the main application's. Null means that no application
// was found.
AppsContainerPtr StartupItemDetailsViewController::findRelatedApp(const extensions::StartupItemController &item)
{
    const auto manager = AppsListManager::sharedManager();
    const auto list = manager ? manager->getList() : nullptr;
    const std::optional<QString> candidate = item.mainAppPath() ? item.mainAppPath() : item.path();
    if (candidate && list) {
        const QFileInfo info(*candidate);
        // Only an existing directory other than the mobile data folder is opened as a bundle;
        // anything else falls through to the path search.
        if (info.exists() && info.isDir() && *candidate != TQPathsManager::shared().mobileDataPath()) {
            if (const auto bundle = platform::Bundle::atPath(*candidate); bundle && !bundle->bundleIdentifier().isEmpty())
                if (auto app = list->getAppWithBundleID(bundle->bundleIdentifier(), true))
                    return app;
        }
    }
    if (!manager)
        return nullptr;
    if (const auto path = item.path())
        if (auto app = manager->findAppItemByAppPath(*path))
            return app;
    if (const auto path = item.mainAppPath())
        if (auto app = manager->findAppItemByAppPath(*path))
            return app;
    return nullptr;
}

QString StartupItemDetailsViewController::formatCreationDate(const QDateTime &date, const QDateTime &now)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    // Counts calendar days in local time, not spans of 24 hours: created at 23:50 and viewed at
    // 00:10 gives 1, hence yesterday, after just twenty minutes. A date in the future gives a
    // negative count and is written out in full.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    if (days == 0)
        return StartupItemsLocalizable::agentCreatedToday(time);
    if (days == 1)
        return StartupItemsLocalizable::agentCreatedYesterday(time);
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") + time;
}

void StartupItemDetailsViewController::refresh()
{
    if (!m_root || !m_item)
        return;
    // Looked up anew on each refresh and kept, because the button's visibility below and
    // onShowAppPressed() both depend on it.
    m_relatedApp = m_lookup ? m_lookup(*m_item) : findRelatedApp(*m_item);
    if (const auto bar = m_bottomBar.lock())
        bar->update();
    m_showAppButton->setHidden(!m_relatedApp);
    m_iconImageView->setPixmap(startupIconPixmap(m_item->largeIcon(), 64));
    // Broken first, escaped afterwards, so that no zero-width space falls inside an entity.
    m_itemTitleLabel->setAttributedStringValue(screens::styledMarkup(
        MarkupStyleBridge::prepareString(makeNameBreakable(m_item->name())), 273, 2, TextAlignment::left, LineBreakMode::byWordWrapping));
    m_itemDescriptionLabel->setAttributedStringValue(
        screens::styledMarkup(m_item->itemDescription(), 278, 75, TextAlignment::left, LineBreakMode::byWordWrapping));

    const QString none = QStringLiteral("-");
    const auto created = m_item->creationDate();
    const auto path = m_item->path();
    // A dash stands for a missing value, an invalid date or a size of 0. A negative size is raised
    // to 0 before the cast, as -1 would otherwise turn into an enormous unsigned number.
    m_infoTable->setDatas({
        {StartupItemsDetailsViewFieldTitleLocalizable::parentApplication(), m_item->parentApplicationName().value_or(none)},
        {StartupItemsDetailsViewFieldTitleLocalizable::agentCreated(),
         created && created->isValid() ? formatCreationDate(*created, QDateTime::currentDateTime()) : none},
        {StartupItemsDetailsViewFieldTitleLocalizable::agentSize(),
         m_item->size() == 0 ? none : StringFileSize::convertToStringFromFileSize(std::uint64_t(std::max<qint64>(m_item->size(), 0)))},
        {StartupItemsDetailsViewFieldTitleLocalizable::path(), path ? DisplayPathUtility::convertPath(*path) : none},
    });
    // Comes last because the new name and description can change the height of the box and push
    // everything below it.
    layoutContent();
}

void StartupItemDetailsViewController::onShowAppPressed()
{
    if (!m_relatedApp)
        return;
    // The delegate is held weakly; once it is gone, a press has no effect.
    if (const auto delegate = m_delegate.lock())
        delegate->startupItemDetailsViewControllerWantsToSelectApp(m_relatedApp);
}

} // namespace purgo
