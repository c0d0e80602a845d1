#pragma once

#include "toolkit/animations/BaseEmptyTabAnimationView.h"
#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::animations {

/// Makes the illustration of every empty screen and remembers, for the life of the process,
/// which kinds have been shown: the first view of a kind plays from the start, every later one
/// starts six seconds in (the settled picture, its repeating motions still running).
///
/// Every view gets the factory's palette (clear borders, "tq_figma_text_8" and
/// "tq_figma_text_3" through the palette look-up) and the speed 5/7; the remains and updates
/// scenes also get the checkbox pictures "checkbox0", "checkbox1" and "checkbox2" when all three
/// exist. A kind counts as shown once a view of it is in a window 0.1 s after it was made.
///
///     auto view = EmptyViewGenerator::generateViewForState(screenState); // a ScreenState value
///     layout->addWidget(view.release());
///
/// Main thread only. The look-ups and the updates scene's maker are hooks that the program's
/// start-up wiring sets; their defaults serve tests.
class EmptyViewGenerator final
{
public:
    /// The kind of empty view: the Open-With tab's, or a screen's by its raw `ScreenState`
    /// number.
    class ViewType
    {
    public:
        [[nodiscard]] static ViewType openWith() { return ViewType(std::nullopt); }
        [[nodiscard]] static ViewType screenState(quint32 state) { return ViewType(state); }

        /// None for the Open-With tab.
        [[nodiscard]] std::optional<quint32> state() const { return m_state; }
        /// "OpenWith", "Applications", "Remains", "Extensions", "StartupPrograms", "Updater", or
        /// "Unknown" for any other screen state.
        [[nodiscard]] QString name() const;
        /// "AnimationWasAlreadyPresented" followed by the name.
        [[nodiscard]] QString key() const;

        friend bool operator==(const ViewType &, const ViewType &) = default;

    private:
        explicit ViewType(std::optional<quint32> state) : m_state(state) {}
        std::optional<quint32> m_state;
    };

    using ViewPtr = std::unique_ptr<BaseEmptyTabAnimationViewImp>;
    /// A palette colour by its catalogue name, with the RRGGBBAA text to use where the catalogue
    /// has none.
    using PaletteLookup = std::function<DynamicColor(const QString &name, const QString &hexFallback)>;
    /// A picture of the program by name; null when missing.
    using ImageLookup = std::function<QImage(const QString &name)>;
    using SceneMaker = std::function<ViewPtr()>;

    /// A new view of `type` with its scene set up (never null). The caller places it.
    [[nodiscard]] static ViewPtr generateView(const ViewType &type);
    /// Reads the pictures of the scene of `type` on a worker thread, so that a view of it made
    /// later finds them read; the scenes without pictures of their own read nothing.
    static void preparePicturesAhead(const ViewType &type);
    /// The view of the screen state `screenState` (a `ScreenState` value).
    [[nodiscard]] static ViewPtr generateViewForState(quint32 screenState);

    /// The kinds shown so far, by key; only true is ever stored.
    [[nodiscard]] static QHash<QString, bool> presentedAnimations();
    /// The delayed check: marks `key` as shown when `view` still exists and is in a window.
    static void markPresented(const QPointer<BaseEmptyTabAnimationViewImp> &view, const QString &key);

    /// Hooks; an empty function restores the default. Palette: the fallback text's colour.
    /// Images: the main bundle's. Updates scene: none, so the applications scene answers for
    /// "Updater" until one is registered.
    static void setPaletteLookup(PaletteLookup lookup);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPaletteLookup();
    static void setImageLookup(ImageLookup lookup);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasImageLookup();
    static void registerUpdaterSceneMaker(SceneMaker maker);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasUpdaterSceneMaker();

    /// Tests: forget every kind shown.
    static void forgetPresentedAnimationsForTesting();

    static constexpr double SpeedK = 5.0 / 7.0;
    static constexpr double RepeatedShowingOffset = 6.0;
    static constexpr qint64 PresentedCheckDelayMs = 100;
};

} // namespace purgo::animations
