#pragma once

#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/windows/IconToolBar.h"
#include "foundation/preferences/PreferencesMainViewTab.h"

#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace purgo {

/// The tab views the preferences presenter took from its form, by tab; each is a view that adopts
/// `PreferencesViewProtocol`.
using PreferencesTabViews = std::map<PreferencesMainViewTab, QPointer<QWidget>>;

/// Builds the preferences window's toolbar: the items of the tabs whose views exist, in the order
/// General, Locations, Skip List, Remove, Helper, Disk Access, Advanced (Disk Access always, as a
/// view controller), with their template icons and titles, and the item colours for every state.
/// Used once per window. GUI thread.
///
///     PreferencesToolBarGenerator generator(views);
///     controller->setToolbarController(generator.generateToolBar());
class PreferencesToolBarGenerator final
{
public:
    /// The look of an item in each state.
    class Configurator final : public SignedIconsToolBarItemStateConfigurator
    {
    public:
        /// The palette colours of a state's title and icon, and of its background (none: clear).
        struct Colours
        {
            int titleAndIcon = 0;
            std::optional<int> background;
        };
        [[nodiscard]] static Colours coloursForState(const State &state);

        [[nodiscard]] DynamicColor titleColorForState(const State &state) const override;
        [[nodiscard]] DynamicColor iconColorForState(const State &state) const override;
        [[nodiscard]] DynamicColor backgroundColorForState(const State &state) const override;
        [[nodiscard]] DynamicColor borderColorForState(const State &state) const override;
        [[nodiscard]] double borderWidth() const override { return m_borderWidth; }
        [[nodiscard]] EdgeInsets itemInsets() const override { return {4, 11, 6, 11}; }
        [[nodiscard]] QSizeF iconFrameSize() const override { return {32, 32}; }
        [[nodiscard]] double iconTitleOffset() const override { return m_iconTitleOffset; }
        [[nodiscard]] double cornerRadius() const override { return m_cornerRadius; }
        [[nodiscard]] AttributedStringGeneratorPtr titleStyleWithColor(const DynamicColor &colour) const override;

    private:
        double m_borderWidth = 0;
        double m_iconTitleOffset = 3;
        double m_cornerRadius = 5;
    };

    using DiskAccessTabMaker = std::function<ViewControllerPtr()>;

    /// `diskAccessTab` empty: the program's Disk Access tab.
    explicit PreferencesToolBarGenerator(PreferencesTabViews loadedXibViews, DiskAccessTabMaker diskAccessTab = {});

    [[nodiscard]] const PreferencesTabViews &loadedXibViews() const { return m_loadedXibViews; }
    /// The tabs of the items, in toolbar order (the views that exist, and Disk Access).
    [[nodiscard]] QList<PreferencesMainViewTab> tabsInToolbarOrder() const;
    [[nodiscard]] QList<SignedIconsToolBarItem> items() const;
    [[nodiscard]] std::shared_ptr<SignedIconsToolBarViewController> generateToolBar() const;

    /// The template icon of `name` from the bundle; an empty 32 × 32 image when there is none.
    [[nodiscard]] static QImage templateIcon(const QString &name);

private:
    PreferencesTabViews m_loadedXibViews;
    DiskAccessTabMaker m_diskAccessTab;
};

} // namespace purgo
