/*
 * Builds a clickable menu entry and keeps its icon and name matched to whether it is selected and
 * whether the pointer is over it. EntryView turns show, layout and pointer events into work on the
 * controller. The controller works out the look in updateAppearance() and then asks the root to
 * lay itself out again. A press travels from the button to the weakly held delegate and leaves the
 * selection as it is.
 */
#include "screens/main-window-panels/VornixMenuAdvertizementVC.h"

#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/ViewExtensions.h"

namespace purgo {

namespace {

constexpr int IconSide = 24;
constexpr int IconTop = 8;
constexpr int NameGap = 4;

/// The entry's root view: its tracking area over the bounds is replaced on every layout, and
/// crossings reach the controller.
class EntryView final : public NSViewWithTrackingArea
{
public:
    explicit EntryView(VornixMenuAdvertizementVC *controller) : m_controller(controller) {}
    void mouseEntered() override
    {
        NSViewWithTrackingArea::mouseEntered();
        if (m_controller)
            m_controller->mouseEntered();
    }
    void mouseExited() override
    {
        NSViewWithTrackingArea::mouseExited();
        if (m_controller)
            m_controller->mouseExited();
    }
    void layoutView() override
    {
        NSViewWithTrackingArea::layoutView();
        recreateTrackingArea();
        if (!m_controller)
            return;
        const int w = width();
        // With the starting width of 80 the icon begins at x = (80 - 24) / 2 = 28 and spans y 8 to
        // 32; the name starts 4 lower, at y = 36, over the full width.
        if (ImageView *logo = m_controller->logoImgView())
            logo->setGeometry((w - IconSide) / 2, IconTop, IconSide, IconSide);
        if (TQTextField *name = m_controller->vornixField()) {
            // Set before sizeHint() is read, because the height of wrapped text depends on the
            // width it may take.
            name->setPreferredMaxLayoutWidth(w);
            name->setGeometry(0, IconTop + IconSide + NameGap, w, name->sizeHint().height());
        }
        // The button covers the whole entry, so a click on the icon or the name is a press too.
        if (Button *action = m_controller->actionButton())
            action->setGeometry(rect());
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Qt sends this each time the widget is shown, so viewDidAppear() must bear being run more
        // than once.
        NSViewWithTrackingArea::showEvent(event);
        if (m_controller)
            m_controller->viewDidAppear();
    }

private:
    // Guarded, because the root widget may outlive the controller: the pointer turns null then and
    // the calls above are skipped.
    QPointer<VornixMenuAdvertizementVC> m_controller;
};

} // namespace

VornixMenuAdvertizementVC::VornixMenuAdvertizementVC(const QString &nibName, QObject *parent) : ViewController(nibName, parent) {}

void VornixMenuAdvertizementVC::loadView()
{
    auto *root = new EntryView(this);
    root->setObjectName(QStringLiteral("VornixMenuAdvertizementVC"));
    root->resize(80, 64);
    m_logoImgView = new ImageView(root);
    m_vornixField = new TQTextField(root);
    // Created last on purpose of stacking: Qt puts later siblings on top, and the button has to
    // lie above the icon and the name to get their clicks.
    m_actionButton = new Button(root);
    m_actionButton->setImagePosition(ImagePosition::noImage);
    m_actionButton->setTitle(QString());
    connect(m_actionButton, &Button::activated, this, [this] { pressAction(); });
    setView(root);
}

void VornixMenuAdvertizementVC::viewDidLoad()
{
    updateAppearance();
}

void VornixMenuAdvertizementVC::viewDidAppear()
{
    if (m_actionButton)
        m_actionButton->setAccessibleName(ProductName);
}

void VornixMenuAdvertizementVC::setIsSelected(bool selected)
{
    // Stored even while there is no view; viewDidLoad() draws it later.
    m_isSelected = selected;
    updateAppearance();
}

void VornixMenuAdvertizementVC::pressAction()
{
    // lock() keeps the delegate alive for the length of the call; with none set, or one already
    // destroyed, the press does nothing.
    if (const std::shared_ptr<VornixMenuAdvertizementVCDelegate> target = m_delegate.lock())
        target->menuAdvertizementPressed();
}

void VornixMenuAdvertizementVC::mouseEntered()
{
    updateAppearance();
}

void VornixMenuAdvertizementVC::mouseExited()
{
    updateAppearance();
}

void VornixMenuAdvertizementVC::updateAppearance()
{
    if (!isViewLoaded() || !m_logoImgView)
        return;
    // Asked afresh on each update instead of being taken from the enter and exit calls, so a
    // missed or repeated crossing can't leave a stale hover.
    m_isHovered = isMouseOverVisiblePart(view());
    // The condition groups as (selected or hovered). Both states share one text colour, while in
    // the image choice below selected wins: an entry both selected and hovered shows the active
    // icon.
    const FigmaColor colour = m_isSelected || m_isHovered ? FigmaColor::text_1 : FigmaColor::text_2;
    m_shownImageName = m_isSelected ? QStringLiteral("menu_icon_vornix_active")
                       : m_isHovered ? QStringLiteral("menu_icon_vornix_hover")
                                     : QStringLiteral("menu_icon_vornix");
    m_logoImgView->setImage(namedImage(m_shownImageName));
    m_vornixField->setAttributedStringValue(MarkupStyleBridge::attributedString(colour, TextAlignment::center,
                                                                                 LineBreakMode::byWordWrapping, std::nullopt,
                                                                                 std::nullopt, FigmaTextStyle::body_302)
                                                ->convertString(ProductName));
    // Reaches EntryView's override, which measures the new text and places the children again.
    if (auto *root = qobject_cast<View *>(view()))
        root->layoutView();
}

} // namespace purgo
