/*
 * Builds and fills a pane that shows one update's details, with a link that asks another object to
 * uninstall the application. Storing an item runs refresh(), which writes the texts and ends in
 * validateUninstallButton(); that looks the application up in the applications list, caches the
 * resulting action and lets configureButton() set the title, enabled state and tooltip.
 * configureButton() finishes with layoutContent(), so changed texts are measured and placed in the
 * same pass. Two notifications re-enter this chain at the validation step, and a resize re-enters
 * it at the layout, reusing the cached action. A press passes the item's path and the cached
 * action to a weakly held performer.
 */
#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/updates/screen/UpdaterAppDetailsViewController.h"

#include "engine/updates-discovery/UpdatesSkipList.h"
#include "screens/updates/screen/UpdaterCells.h"

#include "screens/pane-header/HeaderWithContactUsAndNews.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QScrollArea>

#include <algorithm>

namespace purgo {

namespace {

constexpr int kPaneMargin = 30;
constexpr int kPaneIconSide = 64;
constexpr int kPaneRowHeight = 26;

AttributedString caption(const QString &text)
{
    return updaterStyledText(text, FigmaColor::text_7, FigmaTextStyle::footnote_2);
}

AttributedString heading(const QString &text)
{
    return updaterStyledText(text, FigmaColor::text_3, FigmaTextStyle::body_104);
}

// Right-aligned text for the value column. The tail is cut by default; the path asks for a cut in
// the middle instead, so that both its start and its bundle name stay readable.
AttributedString value(const QString &text, FigmaColor colour = FigmaColor::text_7,
                       LineBreakMode mode = LineBreakMode::byTruncatingTail)
{
    return updaterStyledText(text, colour, FigmaTextStyle::footnote_2, TextAlignment::right, mode);
}

TQTextField *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new TQTextField(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A tooltip shows as written: a text Qt would take for rich text is escaped first.
QString plainToolTip(const QString &text)
{
    // Text that Qt already treats as plain must go through untouched, or "A & B" would show as "A
    // &amp; B". A name such as "<b>App</b>" is escaped, and the surrounding paragraph makes Qt
    // read the result as rich text, so the entities turn back into the literal characters. The pre
    // style keeps spaces as they are and stops wrapping.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

// ---- buttons

CustomButtonStyleModifierPtr UpdaterUninstallBtn::styleModifier() const
{
    // With a tightening factor of 0 a title that is too long is cut with an ellipsis and its
    // letters are not squeezed first. configureButton() makes up for the cut by putting the full
    // title in the tooltip.
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        makeFigmaButtonStyle(FigmaTextStyle::footnote_3),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::lineBreakMode(LineBreakMode::byTruncatingTail)),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::tighteningFactorForTruncation(0.0f)),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::link_state))),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::alternateTextColor(color(FigmaColor::link_click)))});
}

void UpdaterUninstallBtn::awakeFromNib()
{
    CustomButton::awakeFromNib();
    setUseCursor(Qt::PointingHandCursor);
}

CustomButtonStyleModifierPtr UpdaterUpdateBtn::styleModifier() const
{
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        makeFigmaButtonStyle(FigmaTextStyle::footnote_3),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::textMargin(10.0, 10.0)),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::baseLineOffset(1.5f)),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::text_1))),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::alternateTextColor(color(FigmaColor::text_1)))});
}

CustomButtonStyleModifierPtr UpdaterUpdateBtn::defaultStateModifier(State state) const
{
    // The normal and the alternate colour are the same in each state, so the text colour tells
    // disabled from enabled but does not change with a press.
    const DynamicColor text = color(state == State::disabled ? FigmaColor::text_2 : FigmaColor::text_1);
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::textColor(text)),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::alternateTextColor(text))});
}

void UpdaterUpdateBtn::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setImagesNamed(QStringLiteral("update_app"));
}

// ---- the pane

std::shared_ptr<UpdaterAppDetailsViewController> UpdaterAppDetailsViewController::make()
{
    // The pane has to be owned by a shared_ptr, because viewController() hands out
    // shared_from_this(). Asking for the view here builds the widgets before the caller can set an
    // item; refresh() does nothing while the view is not loaded.
    auto pane = std::make_shared<UpdaterAppDetailsViewController>();
    static_cast<void>(pane->view());
    return pane;
}

UpdaterAppDetailsViewController::UpdaterAppDetailsViewController(const QString &nibName) : ViewController(nibName)
{
    // The header with the contact-us and news buttons, once its package registered it.
    if (ViewControllerFactory::hasClass(HeaderClassName))
        m_headerController = ViewControllerFactory::instantiateFromNib(HeaderClassName);
    // The cast gives null both when no header was made and when the registered class is of another
    // type. In the second case the header is still shown, just without this title and description.
    if (auto *header = dynamic_cast<HeaderWithContactUsAndNews *>(m_headerController.get()))
        header->configureHeader(UpdaterLocalizable::tabTitle(), UpdaterLocalizable::tabDescription());

    // The callback holds a QPointer and not a bare this, so a notification delivered after the
    // pane is destroyed finds null and does nothing.
    const QPointer<UpdaterAppDetailsViewController> self(this);
    const auto validate = [self](const platform::Notification &) {
        if (self)
            self->validateUninstallButton();
    };
    auto &centre = platform::NotificationCenter::defaultCenter();
    // Both events can change what the applications list answers for the current item, so they
    // re-check the button alone and leave the texts as they are. Delivery is on the main queue
    // because the callback touches widgets.
    m_observers.push_back(centre.addObserver(UpdatesSkipListImpl::kChangedNotification, {}, validate, platform::DispatchQueue::main()));
    m_observers.push_back(centre.addObserver(AppNotification::ScanFinishedNotificationName(), {}, validate, platform::DispatchQueue::main()));
}

UpdaterAppDetailsViewController::~UpdaterAppDetailsViewController() = default;

QWidget *UpdaterAppDetailsViewController::headerView() const
{
    // Null when the header class was not registered at construction; loadView() and
    // layoutContent() both check for this and then leave the header out.
    return m_headerController ? m_headerController->view() : nullptr;
}

void UpdaterAppDetailsViewController::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("UpdaterAppDetailsViewController"));
    root->setBackgroundColor(color(FigmaColor::bg_10));
    m_root = root;
    if (QWidget *header = headerView())
        header->setParent(root);
    m_imageView = new ImageView(root);
    m_appNameLabel = makeLabel(root, "appNameLabel");
    m_separatorView = new ColoredView(root);
    m_separatorView1 = new ColoredView(root);
    m_currentVersionNameLabel = makeLabel(root, "currentVersionNameLabel");
    m_latestVersionNameLabel = makeLabel(root, "latestVersionNameLabel");
    m_updateSizeNameLabel = makeLabel(root, "updateSizeNameLabel");
    m_updateDateNameLabel = makeLabel(root, "updateDateNameLabel");
    m_pathNameLabel = makeLabel(root, "pathNameLabel");
    m_currentVersionValueLabel = makeLabel(root, "currentVersionValueLabel");
    m_latestVersionValueLabel = makeLabel(root, "latestVersionValueLabel");
    m_updateSizeValueLabel = makeLabel(root, "updateSizeValueLabel");
    m_updateDateValueLabel = makeLabel(root, "updateDateValueLabel");
    m_pathValueLabel = makeLabel(root, "pathValueLabel");
    m_applicationSourceLabel = makeLabel(root, "applicationSourceLabel");
    m_whatsNewLabel = makeLabel(root, "whatsNewLabel");
    // Made without a parent, since setWidget() below hands it to the scroll area, which then owns
    // and deletes it.
    m_descriptionTextView = new NSUnsmoothableTextView;
    m_descriptionTextView->setObjectName(QStringLiteral("descriptionTextView"));
    auto *scroll = new QScrollArea(root);
    scroll->setFrameShape(QFrame::NoFrame);
    // The notes take the width of the viewport and wrap there, which is why the horizontal scroll
    // bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_descriptionTextView);
    // The pane's colour shows through the notes.
    for (QWidget *layer : {static_cast<QWidget *>(scroll), scroll->viewport(), static_cast<QWidget *>(m_descriptionTextView)}) {
        // This has to come after setWidget(), because QScrollArea turns autoFillBackground on for
        // the widget it is given.
        layer->setAutoFillBackground(false);
        QPalette palette = layer->palette();
        palette.setColor(QPalette::Window, Qt::transparent);
        palette.setColor(QPalette::Base, Qt::transparent);
        layer->setPalette(palette);
    }
    m_notesScroll = scroll;
    m_uninstallBtn = new UpdaterUninstallBtn(root);
    m_uninstallBtn->setObjectName(QStringLiteral("uninstallBtn"));
    // The button is created in code and not loaded from a form, so its wake-up step, which sets
    // the pointing hand, is called by hand.
    m_uninstallBtn->awakeFromNib();
    connect(m_uninstallBtn, &Button::activated, this, &UpdaterAppDetailsViewController::onUninstallBtnPressed);
    // The root is a plain view without layout code of its own; its resizes reach layoutContent()
    // through this filter.
    root->installEventFilter(this);
    setView(root);
}

void UpdaterAppDetailsViewController::viewDidLoad()
{
    m_currentVersionNameLabel->setAttributedStringValue(caption(UpdaterLocalizable::currentVersionParameterName()));
    m_latestVersionNameLabel->setAttributedStringValue(caption(UpdaterLocalizable::latestVersionParameterName()));
    m_updateSizeNameLabel->setAttributedStringValue(caption(UpdaterLocalizable::updateSizeParameterName()));
    m_pathNameLabel->setAttributedStringValue(caption(UpdaterLocalizable::pathParameterName()));
    m_updateDateNameLabel->setAttributedStringValue(caption(UpdaterLocalizable::updateDateParameterName()));
    m_separatorView->setBackgroundColor(color(FigmaColor::stroke_1));
    m_separatorView1->setBackgroundColor(color(FigmaColor::stroke_1));
    m_whatsNewLabel->setAttributedStringValue(heading(UpdaterLocalizable::whatsNewTitle()));
    // Stays disabled until an item is set and the applications list yields an action for it.
    m_uninstallBtn->setEnabled(false);
    layoutContent();
}

bool UpdaterAppDetailsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize) {
        // Needed on its own because configureButton() returns before its layout while there is no
        // item. The event is still passed on to the base class below.
        layoutContent();
        // The tooltip follows the button's width.
        configureButton();
    }
    return ViewController::eventFilter(watched, event);
}

void UpdaterAppDetailsViewController::layoutContent()
{
    if (!m_root)
        return;
    // Everything is placed from the top down, with y as the running top edge. With a header, y
    // starts at 104: the icon takes 104 to 168, the first separator is at 186, the five rows start
    // at 200, the source line is at 330 and the notes begin at 406.
    const int width = m_root->width();
    const int height = m_root->height();
    const int inner = std::max(0, width - 2 * kPaneMargin);
    int y = 24;
    if (QWidget *header = headerView()) {
        header->setGeometry(0, 0, width, 96);
        y = 104;
    }
    m_imageView->setGeometry(kPaneMargin, y, kPaneIconSide, kPaneIconSide);
    const int nameLeft = kPaneMargin + kPaneIconSide + 16;
    // The width limit is set before sizeHint() is read, so the height is measured for the width
    // the label will get. The name is then centred on the icon: with y = 104 and a height of 24
    // its top is 104 + 32 - 12 = 124.
    m_appNameLabel->setPreferredMaxLayoutWidth(std::max(0, width - kPaneMargin - nameLeft));
    const int nameHeight = std::max(24, m_appNameLabel->sizeHint().height());
    m_appNameLabel->setGeometry(nameLeft, y + kPaneIconSide / 2 - nameHeight / 2, std::max(0, width - kPaneMargin - nameLeft), nameHeight);
    y += kPaneIconSide + 18;
    m_separatorView->setGeometry(kPaneMargin, y, inner, 1);
    y += 14;

    // Captions take up to 180 pixels, or half of a narrow pane. At a width of 600, inner is 540,
    // the captions are 180 wide, and the values start at 222 and are 348 wide.
    const int captionWidth = std::min(180, inner / 2);
    const int valueLeft = kPaneMargin + captionWidth + 12;
    const int valueWidth = std::max(0, kPaneMargin + inner - valueLeft);
    const QList<std::pair<TQTextField *, TQTextField *>> rows{
        {m_currentVersionNameLabel, m_currentVersionValueLabel}, {m_latestVersionNameLabel, m_latestVersionValueLabel},
        {m_updateSizeNameLabel, m_updateSizeValueLabel},         {m_updateDateNameLabel, m_updateDateValueLabel},
        {m_pathNameLabel, m_pathValueLabel}};
    // Each line as tall as its text's line, so that no descender is cut.
    const auto lineHeight = [](const TQTextField *field, int least) { return std::max(least, field->sizeHint().height()); };
    for (const auto &[name, shown] : rows) {
        name->setPreferredMaxLayoutWidth(captionWidth);
        name->setGeometry(kPaneMargin, y, captionWidth, lineHeight(name, 18));
        shown->setPreferredMaxLayoutWidth(valueWidth);
        shown->setGeometry(valueLeft, y, valueWidth, lineHeight(shown, 18));
        y += kPaneRowHeight;
    }
    m_applicationSourceLabel->setPreferredMaxLayoutWidth(inner);
    m_applicationSourceLabel->setGeometry(kPaneMargin, y, inner, lineHeight(m_applicationSourceLabel, 18));
    y += kPaneRowHeight + 4;
    m_separatorView1->setGeometry(kPaneMargin, y, inner, 1);
    y += 14;
    m_whatsNewLabel->setPreferredMaxLayoutWidth(inner);
    m_whatsNewLabel->setGeometry(kPaneMargin, y, inner, lineHeight(m_whatsNewLabel, 24));
    y += 32;
    // The button sits 48 above the bottom edge but never rises above the top of the notes, which
    // get the space between less a gap of 12. With y = 406 and a height of 700 the button is at
    // 652 and the notes are 234 tall; at a height of 466 or less the notes shrink to 0.
    const int buttonTop = std::max(y, height - 48);
    m_notesScroll->setGeometry(kPaneMargin - 5, y, inner + 10, std::max(0, buttonTop - 12 - y));
    const QSizeF natural = m_uninstallBtn->intrinsicContentSize();
    // Rounding up keeps the button at least as wide as its title unless inner caps it.
    // configureButton() relies on this: a width below the natural one then means that the title is
    // cut.
    m_uninstallBtn->setGeometry(kPaneMargin, buttonTop, std::min(inner, int(std::ceil(natural.width()))), 24);
}

void UpdaterAppDetailsViewController::setItem(const UpdaterItemPtr &item)
{
    m_item = item;
    refresh();
}

void UpdaterAppDetailsViewController::refresh()
{
    // Without an item the old texts stay on screen and the refresh is not counted. An item set
    // before the view is loaded is stored but not drawn.
    if (!m_item || !isViewLoaded())
        return;
    ++m_refreshCount;
    const UpdaterItem &item = *m_item;
    m_imageView->setImage(updaterIconImage(item));
    m_appNameLabel->setAttributedStringValue(heading(item.name()));
    const auto [installed, offered] = versionChangeText(item);
    m_currentVersionValueLabel->setAttributedStringValue(value(installed));
    // The green of a new version only where it can be had, as in the list's row: an update this
    // Mac cannot install reads as the installed version does.
    m_latestVersionValueLabel->setAttributedStringValue(value(offered, item.installRefusal() ? FigmaColor::text_7 : FigmaColor::other_discount));
    const quint64 size = item.updateSize();
    // A size of 0 is shown as a dash, not as zero bytes.
    m_updateSizeValueLabel->setAttributedStringValue(value(size == 0 ? QStringLiteral("-") : StringFileSize::convertToStringFromFileSize(size)));
    m_pathValueLabel->setAttributedStringValue(value(DisplayPathUtility::convertPath(item.path()), FigmaColor::text_7, LineBreakMode::byTruncatingMiddle));

    // A valid date wins over the date text, and a dash stands in when neither is usable. The date
    // is turned to local time before its day is taken: 23:30 UTC on 5 January reads as 6 January
    // two hours east.
    QString date = QStringLiteral("-");
    if (const std::optional<QDateTime> when = item.updateDate(); when && when->isValid())
        date = mediumDateText(when->toLocalTime().date());
    else if (const std::optional<QString> text = item.updateDateString(); text && !text->isEmpty())
        date = *text;
    m_updateDateValueLabel->setAttributedStringValue(value(date));

    // Vendors' notes show as written: their markup is escaped before the notes style reads it.
    QString notes = item.description().value_or(QString());
    // A missing description and an empty one both end up as the same placeholder text.
    if (notes.isEmpty())
        notes = UpdaterLocalizable::informationNotProvidedByDeveloper();
    m_descriptionTextView->setAttributedString(updaterStyledText(notes, FigmaColor::text_3, FigmaTextStyle::body_302,
                                                                 TextAlignment::left, LineBreakMode::byWordWrapping));

    // There is no default branch, so a new item type needs a case here; without one the label
    // would keep the previous item's source.
    switch (item.type()) {
    case UpdaterItemType::testFlight:
    case UpdaterItemType::appStore:
    case UpdaterItemType::iOS:
        m_applicationSourceLabel->setAttributedStringValue(caption(UpdaterLocalizable::downloadedFromAppStore()));
        break;
    case UpdaterItemType::sparkle:
    case UpdaterItemType::electron:
    case UpdaterItemType::squirrel:
    case UpdaterItemType::homebrew:
    case UpdaterItemType::custom:
        m_applicationSourceLabel->setAttributedStringValue(caption(UpdaterLocalizable::downloadedFromInternet()));
        break;
    }
    // Must stay last: besides updating the button, it leads to layoutContent(), the only layout
    // pass a refresh gets, and that pass measures the texts set above.
    validateUninstallButton();
}

UpdaterUninstallAction UpdaterAppDetailsViewController::uninstallActionFor(const UpdaterItemPtr &item)
{
    if (!item)
        return UpdaterUninstallAction::none;
    const auto manager = AppsListManager::sharedManager();
    const AppsContainerPtr app = manager ? manager->findAppItemByAppPath(item->path()) : nullptr;
    // An application that is found but belongs to no list counts as unknown, as does one without
    // dependencies or without the group asked for below.
    if (!app || !app->getList())
        return UpdaterUninstallAction::none;
    const auto dependencies = app->getDependencies();
    const AppDependencyGroupPtr binaries = dependencies ? dependencies->getGroupWithType(0) : nullptr;
    if (!binaries)
        return UpdaterUninstallAction::none;
    // A group with 0 or 1 entries gives a full uninstall. With 2 or more, removing the service
    // files would affect the other copies too, so the action covers this bundle alone.
    return binaries->getCountOfItems() < 2 ? UpdaterUninstallAction::uninstall : UpdaterUninstallAction::deleteSingleBinary;
}

void UpdaterAppDetailsViewController::validateUninstallButton()
{
    // Without an item this resets the action to none, while configureButton() leaves the button's
    // look as it was.
    m_uninstallAction = uninstallActionFor(m_item);
    configureButton();
}

void UpdaterAppDetailsViewController::configureButton()
{
    // A notification can arrive before the view is loaded or before an item is set; either way
    // there is nothing to configure yet.
    if (!m_item || !m_uninstallBtn)
        return;
    const QString name = m_item->name();
    switch (m_uninstallAction) {
    case UpdaterUninstallAction::none:
        m_uninstallBtn->setTitle(UpdaterLocalizable::uninstallWithAppName(name));
        m_uninstallBtn->setEnabled(false);
        // The disabled button always carries an explanation, whereas an enabled one has a tooltip
        // only when its title is cut.
        m_uninstallBtn->setToolTip(plainToolTip(UpdaterLocalizable::uninstallButtonTooltipWithAppName(name)));
        break;
    case UpdaterUninstallAction::uninstall:
    case UpdaterUninstallAction::deleteSingleBinary: {
        const QString title = m_uninstallAction == UpdaterUninstallAction::uninstall ? UpdaterLocalizable::uninstallWithAppName(name)
                                                                                     : UpdaterLocalizable::deleteWithAppName(name);
        // The title goes first, because layoutContent() takes the width from it and the check for
        // a cut title reads that width.
        m_uninstallBtn->setTitle(title);
        m_uninstallBtn->setEnabled(true);
        layoutContent(); // the button as wide as its new title allows
        const bool cut = m_uninstallBtn->width() < m_uninstallBtn->intrinsicContentSize().width();
        m_uninstallBtn->setToolTip(cut ? plainToolTip(title) : QString());
        // Returns rather than breaks, since the layout has already run for this title.
        return;
    }
    }
    layoutContent();
}

void UpdaterAppDetailsViewController::onUninstallBtnPressed()
{
    // The item is checked as well as the action, because setting no item leaves the cached action
    // of the previous one in place.
    if (!m_item || m_uninstallAction == UpdaterUninstallAction::none)
        return;
    // The flag is true for the whole application and false for this one copy. If the performer is
    // gone, the press does nothing.
    if (const auto performer = m_uninstallPerformer.lock())
        performer->onUpdaterUninstallAppAt(m_item->path(), m_uninstallAction == UpdaterUninstallAction::uninstall);
}

QString UpdaterAppDetailsViewController::mediumDateText(const QDate &date, const QLocale &locale)
{
    // The locale's long date without the weekday and with abbreviated month names.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Trimming removes the space left over in formats that put the weekday last.
    return locale.toString(date, format.trimmed());
}

} // namespace purgo
