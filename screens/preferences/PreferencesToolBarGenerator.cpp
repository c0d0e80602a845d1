/*
 * Turns the loaded tab views into a finished toolbar and decides the colours of its items. One
 * static table fixes the order, icon and title of the tabs; tabsInToolbarOrder() filters it by the
 * views at hand, items() builds one item for each tab left, and generateToolBar() hands the items
 * and a Configurator to the toolbar controller. The Configurator remembers nothing about the
 * items: it turns four state flags into a row of a colour table, so equal flags give equal
 * colours.
 */
#include "screens/preferences/PreferencesToolBarGenerator.h"

#include "toolkit/cocoa/AppKitExtensions.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "screens/permissions/DiskAccessTabFactory.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"

namespace purgo {

namespace {

struct ItemSpec
{
    // The key that links a row to its view and leads items() back from a tab to its row, so a tab
    // may stand in the table only once.
    PreferencesMainViewTab tab;
    const char *icon;
    // A function instead of a string, so the title is looked up when items() runs and not when the
    // table is initialised.
    QString (*title)();
};

/// The items in toolbar order.
const ItemSpec kItems[] = {
    {PreferencesMainViewTab::general, "preferences_tab_icon_general", &PreferencesWCLocalizable::generalTabTitle},
    {PreferencesMainViewTab::locations, "preferences_tab_icon_locations", &PreferencesWCLocalizable::locationsTabTitle},
    {PreferencesMainViewTab::skipList, "preferences_tab_icon_skip_list", &PreferencesWCLocalizable::skipListTabTitle},
    {PreferencesMainViewTab::remove, "preferences_tab_icon_remove", &PreferencesWCLocalizable::removeTabTitle},
    {PreferencesMainViewTab::helper, "preferences_tab_helper", &PreferencesWCLocalizable::helperTabTitle},
    {PreferencesMainViewTab::diskAccess, "preferences_tab_icon_disk_acess", &PreferencesWCLocalizable::diskAccessTabTitle},
    {PreferencesMainViewTab::advanced, "preferences_tab_icon_advanced", &PreferencesWCLocalizable::advancedTabTitle},
};

// Colours holds palette entries as plain ints; this casts one back, so raw must have come from a
// FigmaColor value.
DynamicColor paletteColour(int raw)
{
    return color(static_cast<FigmaColor>(raw));
}

} // namespace

PreferencesToolBarGenerator::Configurator::Colours
PreferencesToolBarGenerator::Configurator::coloursForState(const State &s)
{
    constexpr int bgClick = static_cast<int>(FigmaColor::preferencestoolbar_bg_click);
    constexpr int bgFocus = static_cast<int>(FigmaColor::preferencestoolbar_bg_focus);
    constexpr int bgSelect = static_cast<int>(FigmaColor::preferencestoolbar_bg_select);
    constexpr int bgUnfocus = static_cast<int>(FigmaColor::preferencestoolbar_bg_unfocus);
    constexpr int grey = static_cast<int>(FigmaColor::preferencestoolbar_icon_grey);
    constexpr int light = static_cast<int>(FigmaColor::preferencestoolbar_icon_light);
    constexpr int stateColour = static_cast<int>(FigmaColor::preferencestoolbar_icon_state);
    constexpr int unfocus = static_cast<int>(FigmaColor::preferencestoolbar_icon_unfocus);
    // Index: key window, hovered, pressed, selected (each 1 for yes), most significant first.
    static const Colours table[16] = {
        {unfocus, std::nullopt}, // no key, no hover, no press, not selected
        {stateColour, bgUnfocus}, {grey, bgUnfocus},  {light, bgClick},   {stateColour, bgUnfocus},
        {grey, bgSelect},         {light, bgFocus},   {light, bgClick},   {stateColour, std::nullopt},
        {light, bgSelect},        {grey, bgUnfocus},  {light, bgSelect},  {stateColour, bgUnfocus},
        {light, bgFocus},         {light, bgFocus},   {light, bgClick},
    };
    // Packs the flags into 0 to 15, so each combination has its own row and the lookup stays
    // inside the table. In a key window a selected item at rest gives 8 + 1 = 9, light on
    // bgSelect; an unselected one hovered and pressed gives 8 + 4 + 2 = 14, light on bgFocus.
    // Reordering the rows means changing these weights too.
    const int index = (s.isInKeyWindow ? 8 : 0) | (s.isHovered ? 4 : 0) | (s.isPressed ? 2 : 0) | (s.isSelected ? 1 : 0);
    return table[index];
}

DynamicColor PreferencesToolBarGenerator::Configurator::titleColorForState(const State &state) const
{
    return paletteColour(coloursForState(state).titleAndIcon);
}

DynamicColor PreferencesToolBarGenerator::Configurator::iconColorForState(const State &state) const
{
    // Icon and title share one table entry, so they change colour together.
    return titleColorForState(state);
}

DynamicColor PreferencesToolBarGenerator::Configurator::backgroundColorForState(const State &state) const
{
    const auto background = coloursForState(state).background;
    // Only rows 0 and 8, an unselected item at rest, have no background.
    return background ? paletteColour(*background) : DynamicColor(QColor(Qt::transparent));
}

DynamicColor PreferencesToolBarGenerator::Configurator::borderColorForState(const State &) const
{
    return QColor(Qt::transparent);
}

AttributedStringGeneratorPtr PreferencesToolBarGenerator::Configurator::titleStyleWithColor(const DynamicColor &colour) const
{
    return MarkupStyleBridge::attributedStringWithLink(colour, TextAlignment::left, LineBreakMode::byTruncatingTail, std::nullopt,
                                                       std::nullopt, std::nullopt, FigmaTextStyle::popups_subtitle103);
}

PreferencesToolBarGenerator::PreferencesToolBarGenerator(PreferencesTabViews loadedXibViews, DiskAccessTabMaker diskAccessTab)
    : m_loadedXibViews(std::move(loadedXibViews)), m_diskAccessTab(std::move(diskAccessTab))
{
    // Filling in the default here lets items() call the maker without checking it.
    if (!m_diskAccessTab)
        m_diskAccessTab = [] { return ViewControllerPtr(TQDiskAccessTabFactory::makeDiskAccessTab()); };
}

QImage PreferencesToolBarGenerator::templateIcon(const QString &name)
{
    QImage image = namedImage(name);
    if (image.isNull()) {
        // The substitute is as large as iconFrameSize(), so a missing icon leaves the layout
        // unchanged. It has to be filled, because a new QImage starts with undefined pixels.
        image = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    // A template: the item draws it in the colour of its state.
    if (!isTemplateImage(image))
        setTemplateImage(image, true);
    return image;
}

QList<PreferencesMainViewTab> PreferencesToolBarGenerator::tabsInToolbarOrder() const
{
    QList<PreferencesMainViewTab> tabs;
    for (const ItemSpec &spec : kItems) {
        const auto view = m_loadedXibViews.find(spec.tab);
        // Disk Access passes without a view, as its content comes from m_diskAccessTab. Another
        // tab needs an entry whose QPointer is still set, so a view deleted meanwhile counts as
        // absent. With only General and Remove loaded, the result is general, remove, diskAccess.
        if (spec.tab == PreferencesMainViewTab::diskAccess || (view != m_loadedXibViews.end() && view->second))
            tabs.append(spec.tab);
    }
    return tabs;
}

QList<SignedIconsToolBarItem> PreferencesToolBarGenerator::items() const
{
    QList<SignedIconsToolBarItem> items;
    for (const PreferencesMainViewTab tab : tabsInToolbarOrder()) {
        // The search cannot reach the end, since each tab was taken from kItems, and so the result
        // can be dereferenced.
        const ItemSpec &spec = *std::find_if(std::begin(kItems), std::end(kItems), [tab](const ItemSpec &s) { return s.tab == tab; });
        SignedIconsToolBarItem item{templateIcon(QString::fromLatin1(spec.icon)), spec.title(), nullptr, nullptr};
        // An item gets either a view controller or a view. The maker runs on each call of items();
        // at() finds its entry because tabsInToolbarOrder() has just checked it.
        if (tab == PreferencesMainViewTab::diskAccess)
            item.tabVC = m_diskAccessTab();
        else
            item.tabView = m_loadedXibViews.at(tab);
        // Item positions must equal the positions in tabsInToolbarOrder(), because the presenter
        // selects a tab by that index.
        items.append(item);
    }
    return items;
}

std::shared_ptr<SignedIconsToolBarViewController> PreferencesToolBarGenerator::generateToolBar() const
{
    auto toolBar = std::make_shared<SignedIconsToolBarViewController>();
    toolBar->setItems(items());
    toolBar->setBorderColor(QColor(Qt::transparent));
    toolBar->setBorderWidth(0);
    toolBar->setCornerRadius(8);
    toolBar->setSpacing(4);
    toolBar->setFillColor(QColor(Qt::transparent));
    toolBar->setItemsInsets(EdgeInsets{4, 4, 4, 4});
    toolBar->setItemConfigurator(std::make_shared<Configurator>());
    toolBar->setDistribution(SignedIconsToolBarDistribution::center);
    toolBar->setMinItemWidth(100);
    return toolBar;
}

} // namespace purgo
