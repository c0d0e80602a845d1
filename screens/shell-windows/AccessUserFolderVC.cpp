/*
 * Shows a page that asks the user to confirm access to the Home folder and turns a chosen folder
 * into a saved access or an alert. The confirm button and the clickable band both lead to one open
 * panel, shown as a sheet of the page's window. Confirming the panel does not call the controller:
 * it posts a notification with the chosen path, and the page's own observer compares that path
 * with the Home folder. Blocks that can outlive the page hold it weakly. Texts must be set before
 * layout, since positions are worked out from measured sizes.
 */
#include "screens/shell-windows/AccessUserFolderVC.h"

#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "engine/texts/AccessUserFolderLocalizable.h"
#include "engine/texts/UIAccessibilityID.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/AnimationManager.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/style/MarkupStyleBridgePredefined.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "foundation/cocoa-core/UtmMarks.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "screens/permissions/GrantAccessView.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>

namespace purgo {

namespace {

constexpr int kTitleTop = 56;
constexpr int kTitleToBand = 28;
constexpr int kBandHeight = 196;
constexpr int kIconTop = 18;
constexpr int kBandToHint = 24;
constexpr int kHintWidth = 460;
constexpr int kHintToButton = 22;
constexpr int kConfirmButtonHeight = 32;
constexpr int kArrowWidth = 40;
constexpr int kArrowHeight = 24;
constexpr int kArrowToButton = 12;

/// The arrow that points at the Confirm button.
QImage arrowImage()
{
    // Twice the pixels for a sharp picture on dense screens: 80 by 48 pixels with a ratio of 2, so
    // the painter below still works in points, 40 by 24.
    QImage image(QSize(kArrowWidth, kArrowHeight) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2F6BE6));
    // With a height of 24 the middle is 12: the shaft runs from y 9 to 15 up to x 26, then the
    // head widens to y 2 and 22 and meets at the tip (40, 12).
    QPainterPath path;
    const double mid = kArrowHeight / 2.0;
    path.moveTo(0, mid - 3);
    path.lineTo(kArrowWidth - 14, mid - 3);
    path.lineTo(kArrowWidth - 14, 2);
    path.lineTo(kArrowWidth, mid);
    path.lineTo(kArrowWidth - 14, kArrowHeight - 2);
    path.lineTo(kArrowWidth - 14, mid + 3);
    path.lineTo(0, mid + 3);
    path.closeSubpath();
    painter.drawPath(path);
    return image;
}

AccessUserFolderVC::Environment withDefaults(AccessUserFolderVC::Environment env)
{
    // Each member is tested on its own, so a caller can replace one and keep the default of the
    // other. Once this has run, the controller calls both without testing them.
    if (!env.userFolderPath)
        env.userFolderPath = [] { return DiskAccessRestoreManager::getUserFolderPath(); };
    if (!env.saveAccessToUserFolder)
        env.saveAccessToUserFolder = [] { DiskAccessRestoreManager::GetInstance().saveAccessToUserFolder(); };
    return env;
}

/// The page's white background.
class AccessUserFolderView final : public View
{
public:
    using View::View;
    void drawRect(QPainter &painter, const QRectF &) override { painter.fillRect(rect(), Qt::white); }
};

} // namespace

// AccessUserFolderInnerView ---------------------------------------------------------------------

AccessUserFolderInnerView::AccessUserFolderInnerView(QWidget *parent) : View(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void AccessUserFolderInnerView::drawRect(QPainter &painter, const QRectF &)
{
    const QRectF bounds(rect());
    painter.fillRect(bounds, QColor::fromRgbF(231 / 255.0, 243 / 255.0, 1.0, 1.0));
    const QColor line = AppColors::properColorWithRed(147.0F / 255.0F, 186.0F / 255.0F, 226.0F / 255.0F, 1.0F);
    // Both lines lie inside the bounds: in a band 196 high the lower one fills y 195 to 196. Drawn
    // at the full height it would be clipped away.
    painter.fillRect(QRectF(0, bounds.height() - 1.0, bounds.width(), 1.0), line);
    painter.fillRect(QRectF(0, 0, bounds.width(), 1.0), line);
}

void AccessUserFolderInnerView::mousePressEvent(QMouseEvent *event)
{
    // An accepted mouse event ends here; an ignored one would go on to the parent widget.
    event->accept();
}

void AccessUserFolderInnerView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void AccessUserFolderInnerView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The pointer is a QPointer, so a band that was given no controller, or has outlived it,
    // ignores the click.
    if (m_accessUserFolderVC)
        m_accessUserFolderVC->showOpenPanel();
}

// AccessUserFolderVC ----------------------------------------------------------------------------

QString AccessUserFolderVC::FolderAddedNotificationName()
{
    return QStringLiteral("AccessUserFolderVC::FolderAddedNotification");
}

std::shared_ptr<AccessUserFolderVC> AccessUserFolderVC::make(Environment environment)
{
    // The object must be owned by a shared_ptr, because weak_from_this and shared_from_this give
    // nothing usable otherwise. The constructor is public for make_shared, while its Private tag
    // is a type that outside code cannot name.
    return std::make_shared<AccessUserFolderVC>(Private{}, std::move(environment));
}

AccessUserFolderVC::AccessUserFolderVC(Private, Environment environment)
    : ViewController(QStringLiteral("AccessUserFolderVC")), m_env(withDefaults(std::move(environment)))
{
}

AccessUserFolderVC::~AccessUserFolderVC()
{
    m_folderAddedToken.reset();
    // The panel is made without a parent widget, so one that is still open is deleted here. If it
    // has already gone, the QPointer gives null and the delete does nothing.
    delete m_openPanel.data();
}

// Builds the widgets without texts or positions; those follow in awakeFromNib and layoutPage. The
// icon and the confirm label are children of the band, everything else is a child of the root, and
// their coordinates differ accordingly.
void AccessUserFolderVC::loadView()
{
    auto *root = new AccessUserFolderView;
    root->setObjectName(QStringLiteral("AccessUserFolderVC"));
    m_labelUnderTitle = new TQTextField(root);
    m_labelUnderTitle->setObjectName(QStringLiteral("m_labelUnderTitle"));
    m_confirmView = new AccessUserFolderInnerView(root);
    m_confirmView->setObjectName(QStringLiteral("m_confirmView"));
    m_confirmView->setAccessUserFolderVC(this);
    m_imageViewDisk = new QLabel(m_confirmView);
    m_imageViewDisk->setObjectName(QStringLiteral("m_imageViewDisk"));
    // The icon and the label cover part of the band. Letting mouse events through makes a click on
    // them reach the band, whose release handler opens the panel.
    m_imageViewDisk->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_labelConfirm = new TQTextField(m_confirmView);
    m_labelConfirm->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clickConfirmTextViewContainer = new TQTextViewContainer(root);
    m_clickConfirmTextViewContainer->setObjectName(QStringLiteral("clickConfirmTextViewContainer"));
    m_clickConfirmTextViewContainer->disableTextSelection();
    m_confirmButton = new ConfirmAccessToHomeFolderButton(root);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setImagePosition(ImagePosition::imageOverlaps);
    m_jumpingArrowToConfirmButton = new LayerHostView(root);
    m_jumpingArrowToConfirmButton->setObjectName(QStringLiteral("jumpingArrowToConfirmButton"));
    m_jumpingArrowToConfirmButton->setFlipped(true);
    m_jumpingArrowToConfirmButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the controller as context object, Qt drops the connection when the controller is
    // destroyed, so the captured pointer is not used after that.
    QObject::connect(m_confirmButton, &Button::activated, this, [this] { confirmPressed(); });
    // The filter is how the controller learns of the root's resizes and of its first showing.
    root->installEventFilter(this);
    setView(root);
}

void AccessUserFolderVC::viewDidLoad()
{
    // The text container and the button are woken before awakeFromNib gives them their texts and
    // measures them.
    m_clickConfirmTextViewContainer->awakeFromNib();
    m_confirmButton->awakeFromNib();
    awakeFromNib();
}

void AccessUserFolderVC::awakeFromNib()
{
    m_labelUnderTitle->setAttributedStringValue(
        atributedBridgeForGrantAccessMesage()->convertString(AccessUserFolderLocalizable::grantAccessToFolder()));
    m_labelUnderTitle->setTextColor(AppColors::welcomeTextColor());

    m_labelConfirm->setObjectName(UIAccessibilityID::labelConfirmGrantAccessToHome());
    m_labelConfirm->setAccessibleName(UIAccessibilityID::labelConfirmGrantAccessToHome());
    m_labelConfirm->setDefaultFont(FontsFactory::regularFontWithSize(14));
    m_labelConfirm->setStringValue(AccessUserFolderLocalizable::confirmLabel());
    m_labelConfirm->setTextColor(AppColors::welcomeButtonTextColor());

    m_clickConfirmTextViewContainer->setText(
        atributedBridgeForClickConfirm()->convertString(AccessUserFolderLocalizable::clickConfirmMessage()));
    m_confirmButton->setTitle(AccessUserFolderLocalizable::confirmButton());

    showHomeIcon();
    m_imageViewDisk->show();
    m_imageViewDisk->setAcceptDrops(false);

    // The layer is kept in no field: viewDidAppear and layoutPage find it again among the host's
    // sublayers. A second sublayer would therefore get the same animation and the same frame. The
    // frame set here holds until layoutPage moves it.
    auto layer = platform::Layer::create(QStringLiteral("arrow"));
    layer->setContents(arrowImage());
    layer->setFrame(QRectF(0, 0, kArrowWidth, kArrowHeight));
    m_jumpingArrowToConfirmButton->rootLayer()->addSublayer(layer);

    // A strong pointer in the block would keep the page alive for as long as the block is
    // registered. With the weak one, a notification that arrives after the page has gone does
    // nothing.
    const std::weak_ptr<AccessUserFolderVC> weak = weak_from_this();
    m_folderAddedToken = platform::NotificationCenter::defaultCenter().addObserver(
        FolderAddedNotificationName(), {},
        [weak](const platform::Notification &notification) {
            if (const auto self = weak.lock())
                self->folderAdded(notification.userInfo.value(pathKey).toString());
        },
        platform::DispatchQueue::main());
    // Comes last, because the title, label, hint and button are placed by the size of the texts
    // set above.
    layoutPage();
}

std::shared_ptr<MarkupStyleBridge> AccessUserFolderVC::atributedBridgeForGrantAccessMesage() const
{
    // The predefined bridge wins whenever there is one, so changes to the style built below show
    // only without it.
    if (const auto bridge = MarkupStyleBridgePredefined::grandAccessMarkupStyleBridge())
        return bridge;
    // Before the predefined bridges are set up: the page's own title style.
    auto bridge = std::make_shared<MarkupStyleBridge>();
    const QString defaultTag = MarkupStyleBridge::DefaultTag();
    bridge->setDefaultParagraphStyleWithAlignment(TextAlignment::center, defaultTag);
    bridge->setFont(FontsFactory::regularFontWithSize(24), defaultTag);
    bridge->setForegroundColor(AppColors::welcomeTextColor(), defaultTag);
    bridge->setFont(FontsFactory::boldFontWithSize(24), QStringLiteral("b"));
    return bridge;
}

std::shared_ptr<MarkupStyleBridge> AccessUserFolderVC::atributedBridgeForClickConfirm() const
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    const QString defaultTag = MarkupStyleBridge::DefaultTag();
    bridge->setDefaultParagraphStyleWithAlignment(TextAlignment::center, defaultTag);
    bridge->setForegroundColor(AppColors::welcomeTextColor(), defaultTag);
    bridge->setCursor(Qt::ArrowCursor, defaultTag);
    bridge->setFont(FontsFactory::regularFontWithSize(14.0), defaultTag);
    bridge->setFont(FontsFactory::boldFontWithSize(14.0), QStringLiteral("b"));
    QString link = AccessUserFolderLocalizable::clickConfirmMessageLink();
    // The marker must be replaced before the text is parsed as a URL. A link without the marker
    // passes through unchanged.
    link.replace(QStringLiteral("PG_9"), UtmMarks::utmSource());
    const QUrl url(link, QUrl::StrictMode);
    // QUrl also accepts relative references: "help/home" is valid but has no scheme. Such a link
    // is left out, and text under the "a" tag then stays without a link.
    if (url.isValid() && !url.scheme().isEmpty())
        bridge->setLink(url, QStringLiteral("a"));
    return bridge;
}

void AccessUserFolderVC::showHomeIcon()
{
    const QImage icon = WorkspaceIcons::iconForFile(m_env.userFolderPath());
    // Scaled to fit 256 by 256 pixels, which at a ratio of 2 is the 128 points of iconSide. The
    // proportions are kept, so an icon of 512 by 256 becomes 256 by 128 pixels. A null icon is not
    // scaled and leaves the label empty.
    QPixmap pixmap = QPixmap::fromImage(icon.isNull() ? icon
                                                      : icon.scaled(QSize(iconSide, iconSide) * 2, Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(2.0);
    m_imageViewDisk->setPixmap(pixmap);
    // The size is fixed even without a picture; layoutPage only moves this label and counts on
    // iconSide for the space below it.
    m_imageViewDisk->setFixedSize(iconSide, iconSide);
}

void AccessUserFolderVC::viewDidAppear()
{
    if (!m_jumpingArrowToConfirmButton)
        return;
    // The arrow bounces towards the button, at once.
    for (const platform::LayerPtr &arrow : m_jumpingArrowToConfirmButton->rootLayer()->sublayers())
        arrow->addAnimation(AnimationManager::bouncingAlongXAxisFrom(-50.0, 0.0, true), QStringLiteral("Jumping"));
    m_jumpingArrowToConfirmButton->animationsDidChange();
}

bool AccessUserFolderVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()) {
        // Positions depend on the root's width, so each resize lays the page out again.
        if (event->type() == QEvent::Resize)
            layoutPage();
        else if (event->type() == QEvent::Show && !m_appeared) {
            // Later showings skip this branch, so the animation is added once in the page's life.
            m_appeared = true;
            viewDidAppear();
        }
    }
    // The event is passed on in every case; the filter watches and does not swallow it.
    return ViewController::eventFilter(watched, event);
}

// Places everything from the top down, each part starting from the measured height of the one
// above. With a title 30 high the band starts at 56 + 30 + 28 = 114 and the hint at 114 + 196 + 24
// = 334; a hint 34 high puts the button at 334 + 34 + 22 = 390.
void AccessUserFolderVC::layoutPage()
{
    QWidget *root = isViewLoaded() ? view() : nullptr;
    if (!root || !m_labelUnderTitle)
        return;
    const int width = root->width();
    const QSize title = m_labelUnderTitle->sizeHint();
    m_labelUnderTitle->setGeometry((width - title.width()) / 2, kTitleTop, title.width(), title.height());
    const int bandTop = kTitleTop + title.height() + kTitleToBand;
    m_confirmView->setGeometry(0, bandTop, width, kBandHeight);
    // These are the band's own coordinates. The band is as wide as the root, so the root's width
    // centres its children too.
    m_imageViewDisk->move((width - iconSide) / 2, kIconTop);
    const QSize confirm = m_labelConfirm->sizeHint();
    // The label starts at 18 + 128 + 10 = 156, which leaves it 40 of the band's 196 points.
    m_labelConfirm->setGeometry((width - confirm.width()) / 2, kIconTop + iconSide + 10, confirm.width(), confirm.height());

    // At most 460, with 20 points free on either side, and never under 120: a root of 800 gives
    // 460, one of 400 gives 360, one of 100 gives 120.
    const int hintWidth = std::min(kHintWidth, std::max(width - 40, 120));
    m_clickConfirmTextViewContainer->setFixedWidth(hintWidth);
    const QSizeF hint = m_clickConfirmTextViewContainer->sizeForWidth(hintWidth);
    const int hintTop = bandTop + kBandHeight + kBandToHint;
    m_clickConfirmTextViewContainer->setGeometry((width - hintWidth) / 2, hintTop, hintWidth, int(std::ceil(hint.height())));

    const int buttonWidth = std::max(165, int(std::ceil(m_confirmButton->intrinsicContentSize().width())));
    const int buttonTop = hintTop + int(std::ceil(hint.height())) + kHintToButton;
    const int buttonLeft = (width - buttonWidth) / 2;
    m_confirmButton->setGeometry(buttonLeft, buttonTop, buttonWidth, kConfirmButtonHeight);
    // The arrow's host also holds the 50 points of its bounce.
    const int arrowRight = buttonLeft - kArrowToButton;
    // With a root of 800 and a button of 165 the button starts at 317, so the host runs from 215
    // to 305. The arrow lies 50 points into it, at 265 to 305, with its tip 12 points from the
    // button. The 50 here, in the frame below and in viewDidAppear must change together.
    m_jumpingArrowToConfirmButton->setGeometry(arrowRight - kArrowWidth - 50, buttonTop + (kConfirmButtonHeight - kArrowHeight) / 2,
                                               kArrowWidth + 50, kArrowHeight);
    for (const platform::LayerPtr &arrow : m_jumpingArrowToConfirmButton->rootLayer()->sublayers())
        arrow->setFrame(QRectF(50, 0, kArrowWidth, kArrowHeight));
}

void AccessUserFolderVC::showOpenPanelWithCompletion(std::function<void(bool granted)> completion)
{
    QWidget *window = isViewLoaded() && view()->isVisible() ? view()->window() : nullptr;
    // window() returns the widget itself when it has no parent, so a root that stands alone is no
    // host for a sheet. A refused call still answers its completion, so a caller is not left
    // waiting.
    if (m_openPanel || !window || window == view()) {
        if (completion)
            completion(false);
        return;
    }
    auto *panel = new QFileDialog;
    panel->setObjectName(UIAccessibilityID::windowOpenDialog());
    // Keeps the dialog a Qt widget, so that the object handed to the sheet call is what the user
    // sees.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setWindowTitle(AccessUserFolderLocalizable::openPanelMessage());
    panel->setLabelText(QFileDialog::Accept, AccessUserFolderLocalizable::openPanelConfirmButton());
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setDirectory(m_env.userFolderPath());
    // Set before the sheet begins, so a further request made while it opens is already refused.
    m_openPanel = panel;
    const std::weak_ptr<AccessUserFolderVC> weak = weak_from_this();
    // Copied now, so the block can work out its result even when the page has gone.
    const QString home = m_env.userFolderPath();
    tq_beginSheetModalForWindow(panel, window, [weak, panel, home, completion = std::move(completion)](ModalResponse response) {
        const bool confirmed = response == ModalResponseCode::ok;
        bool granted = false;
        if (confirmed) {
            for (const QUrl &url : panel->selectedUrls()) {
                // Stays true once the Home folder has been met. The paths are compared as text, so
                // choosing a folder inside Home gives false.
                granted = granted || url.toLocalFile() == home;
                platform::NotificationCenter::defaultCenter().post(FolderAddedNotificationName(), {},
                                                                   {{pathKey, url.toLocalFile()}});
            }
        }
        if (completion)
            completion(granted);
        // The block runs while the sheet is ending, so the panel is left to the event loop to
        // delete.
        panel->deleteLater();
        // The deletion comes later and the QPointer would stay set until then, so it is cleared by
        // hand; otherwise a request made right away would be refused.
        if (const auto self = weak.lock())
            self->m_openPanel.clear();
    });
}

void AccessUserFolderVC::folderAdded(const QString &path)
{
    // The chosen folder must be the Home folder's path exactly.
    if (path == m_env.userFolderPath()) {
        showHomeIcon();
        m_env.saveAccessToUserFolder();
        // The save function returns nothing, so this counts calls that came back, whatever their
        // effect.
        ++m_savedAccessCount;
        return;
    }
    showWrongFolderAlert();
}

void AccessUserFolderVC::showWrongFolderAlert()
{
    QWidget *window = isViewLoaded() ? view()->window() : nullptr;
    if (!window || window == view())
        return;
    const SystemAlertPtr alert = ColoredAlert::ColoredAlertWithMessageText(
        AccessUserFolderLocalizable::wrongPathSelectedAlertMessageText(),
        AccessUserFolderLocalizable::wrongPathSelectedAlertDefaultButton(),
        AccessUserFolderLocalizable::wrongPathSelectedAlertInformativeText());
    const std::weak_ptr<AccessUserFolderVC> weak = weak_from_this();
    // Kept as a QPointer, so the block does not own the alert and can tell when it has gone.
    const QPointer<SystemAlert> shown(alert.get());
    // The alert is hidden first, so it does not stay on the window when the panel comes up as the
    // next sheet. A response other than ok ends here, with no access saved.
    alert->beginSheetModalForWindow(window, [weak, shown](ModalResponse response) {
        if (shown)
            shown->hide();
        if (response != ModalResponseCode::ok)
            return;
        if (const auto self = weak.lock())
            self->showOpenPanel();
    });
}

} // namespace purgo
