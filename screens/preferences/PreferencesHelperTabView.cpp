/*
 * Builds a settings tab with one check box, its description and a picture of the menu bar, and
 * keeps the box in step with the helper's launches. A click travels from the box to the stored
 * setting and then to the services' helper switch. The launch manager reports back through a small
 * delegate, which forwards to the tab so the box is locked while a start or stop is under way.
 * Widgets are created first and styled afterwards by awakeFromNib, while the check mark is set
 * separately by updateHelperCheckbox.
 */
#include "toolkit/cocoa/Button.h"

#include "screens/shell-ui/HelperLaunchManager.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesHelperTabView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/cocoa/ImageView.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "screens/preferences/PreferencesServices.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

// Forwards launch events to the tab through a guarded pointer, which turns null when the tab is
// destroyed; an event arriving after that does nothing, even if something still holds the
// delegate.
class PreferencesHelperTabView::Delegate final : public HelperLaunchManagerDelegate
{
public:
    explicit Delegate(PreferencesHelperTabView *view) : m_view(view) {}
    void helperLaunchWillStart() override
    {
        if (m_view)
            m_view->helperWillStart();
    }
    void helperLaunchWillStop() override
    {
        if (m_view)
            m_view->helperWillStop();
    }
    void helperLaunchDidStop(bool success) override
    {
        if (m_view)
            m_view->helperDidStop(success);
    }
    void helperLaunchDidStart(bool success) override
    {
        if (m_view)
            m_view->helperDidStart(success);
    }

private:
    QPointer<PreferencesHelperTabView> m_view;
};

namespace {

// Makes an image view owned by `parent` and fixed to the image's size. A null image leaves the
// size free, as fixing it would collapse the view to nothing.
ImageView *picture(QWidget *parent, const QString &name)
{
    auto *view = new ImageView(parent);
    const QImage image = namedImage(name);
    view->setImage(image);
    if (!image.isNull())
        view->setFixedSize(image.size());
    return view;
}

} // namespace

PreferencesHelperTabView::PreferencesHelperTabView(QWidget *parent)
    : NSViewWindowNotDraggable(parent), m_delegate(std::make_shared<Delegate>(this))
{
    setObjectName(QStringLiteral("PreferencesHelperTabView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 24, 40, 28);
    column->setSpacing(8);
    helperCheckbox = new PreferencesCheckbox(this, std::make_unique<HelperCheckboxCell>());
    helperCheckboxDescription = new TQTextField(this);
    helperCheckboxDescription->setPreferredMaxLayoutWidth(640);
    column->addWidget(helperCheckbox, 0, Qt::AlignLeft);
    auto *indented = new QHBoxLayout;
    // Indents the description from the check box: its left edge lies 40 + 31 = 71 from the tab's
    // edge.
    indented->setContentsMargins(31, 0, 0, 0);
    indented->addWidget(helperCheckboxDescription, 1);
    column->addLayout(indented);
    column->addSpacing(18);

    menuBarView = new ColoredView(this);
    // With margins of 3 above and below, 30 leaves 24 for the icons' height.
    menuBarView->setFixedHeight(30);
    auto *bar = new QHBoxLayout(menuBarView);
    bar->setContentsMargins(12, 3, 12, 3);
    bar->addStretch(1);
    menuBarHelperImageView = picture(menuBarView, QStringLiteral("preferences_helper_menubar_icon"));
    menuBarItemsImageView = picture(menuBarView, QStringLiteral("preferences_helper_menu_icons"));
    bar->addWidget(menuBarHelperImageView, 0, Qt::AlignVCenter);
    bar->addWidget(menuBarItemsImageView, 0, Qt::AlignVCenter);
    column->addWidget(menuBarView);
    auto *windowRow = new QHBoxLayout;
    // The stretch pushes the picture right, and the 60 after it plus the column's margin of 40
    // keep it 100 from the tab's right edge.
    windowRow->addStretch(1);
    helperWindowImageView = picture(this, QStringLiteral("preferences_helper_window_image"));
    windowRow->addWidget(helperWindowImageView, 0, Qt::AlignTop);
    windowRow->addSpacing(60);
    column->addLayout(windowRow);
    column->addStretch(1);

    connect(helperCheckbox, &Button::activated, this, [this] { helperCheckboxPressed(); });
    // Must come last, because it styles the check box, the description and the bar made above.
    awakeFromNib();
}

PreferencesHelperTabView::~PreferencesHelperTabView() = default;

void PreferencesHelperTabView::awakeFromNib()
{
    NSViewWindowNotDraggable::awakeFromNib();
    // From here on the launch callbacks can reach the tab, so the check box must already exist.
    HelperLaunchManager::shared().listeners().add(m_delegate);
    updateHelperCheckboxImages();
    const QString appName = PreferencesServices::current().appName();
    auto title = MarkupStyleBridge::attributedString(FigmaColor::preferences_text_title, TextAlignment::left,
                                                     LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                     FigmaTextStyle::preferences_body2);
    helperCheckbox->setStyledTitle(PreferencesWCLocalizable::showAppInTheMenuBarLabelWithAppName(appName), title);
    const auto description = MarkupStyleBridge::attributedString(FigmaColor::preferences_text_subtitle, TextAlignment::left,
                                                                 LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                                 FigmaTextStyle::popups_footnote101);
    helperCheckboxDescription->setAttributedStringValue(
        description->convertString(PreferencesWCLocalizable::showAppInTheMenuBarCheckboxDescription()));
    menuBarView->setBackgroundColor(color(FigmaColor::preferences_popups_bar_default));
}

// Ticks the box only if the app is in the applications folder and the setting is on. Outside that
// folder the setting isn't read and the box is off, even when the stored value is true.
void PreferencesHelperTabView::updateHelperCheckbox()
{
    helperCheckbox->setOn(PreferencesServices::current().isAppInApplicationsFolder()
                          && UserDefaultsSettings::needLaunchHelperOnStart()->value());
}

void PreferencesHelperTabView::helperCheckboxPressed()
{
    const PreferencesServices &services = PreferencesServices::current();
    // Read before the box may be reset below, so the helper call gets the state the user clicked.
    // Outside the applications folder, ticking gives `on` = true: the box returns to off, the
    // setting stays as it was, and changeHelperState still receives true.
    const bool on = helperCheckbox->isOn();
    if (services.isAppInApplicationsFolder())
        UserDefaultsSettings::needLaunchHelperOnStart()->setValue(on);
    else
        helperCheckbox->setOn(false);
    services.changeHelperState(on, windowOf(this));
}

void PreferencesHelperTabView::helperWillStart()
{
    // Blocks further clicks until helperDidStart enables the box again. The images are chosen from
    // the enabled state, so they are updated after it changes.
    helperCheckbox->setEnabled(false);
    updateHelperCheckboxImages();
}

void PreferencesHelperTabView::helperWillStop()
{
    helperCheckbox->setEnabled(false);
    updateHelperCheckboxImages();
}

// The result is ignored: a failed stop also unlocks the box, and its check mark stays as it is.
void PreferencesHelperTabView::helperDidStop(bool)
{
    helperCheckbox->setEnabled(true);
    updateHelperCheckboxImages();
}

void PreferencesHelperTabView::helperDidStart(bool)
{
    helperCheckbox->setEnabled(true);
    updateHelperCheckboxImages();
}

// Picks the off and on images for the current enabled state, so it has to run after each
// setEnabled call here. A disabled box, for example, gets "checkbox0_disabled" and
// "checkbox1_disabled".
void PreferencesHelperTabView::updateHelperCheckboxImages()
{
    const bool enabled = helperCheckbox->isEnabled();
    helperCheckbox->setImage(namedImage(enabled ? QStringLiteral("checkbox0") : QStringLiteral("checkbox0_disabled")));
    helperCheckbox->setAlternateImage(namedImage(enabled ? QStringLiteral("checkbox1") : QStringLiteral("checkbox1_disabled")));
}

} // namespace purgo
