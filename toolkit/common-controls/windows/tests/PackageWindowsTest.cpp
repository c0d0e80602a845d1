// The window classes forms name: the mask each one really takes, its look, and whether it may
// become key and main.

#include "toolkit/common-controls/windows/PackageWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace purgo {
namespace {

using Mask = quint64;
// Short names for the style bits the rows combine with |; a mask of 0 stands for a borderless
// window.
constexpr Mask titled = WindowStyleMask::titled;
constexpr Mask closable = WindowStyleMask::closable;
constexpr Mask resizable = WindowStyleMask::resizable;
constexpr Mask miniaturizable = WindowStyleMask::miniaturizable;

TEST(PackageWindowsTest, MasksLooksAndKeyMainAnswers)
{
    // One row builds one window: the mask asked for goes in, and the mask read back afterwards may
    // differ where the class forces its own.
    struct Row
    {
        const char *name;
        // Returns the window as its base class, so the checks go through Window while the class
        // under test gives the answers.
        std::function<std::unique_ptr<Window>(Mask)> make;
        Mask asked;
        Mask expectedMask;
        // Stands for five properties at once: shadow, transparent title bar, hidden title, a
        // window that is not opaque, and a background with alpha 0.
        bool transparentLook;
        bool movable;
        bool key;
        bool main;
    };
    // Asks for all four bits, so a class that forces its mask has to drop resizable and
    // miniaturizable, not just add what is missing.
    const Mask everything = titled | closable | resizable | miniaturizable;
    // Two cases are easy to miss. The alert window's main answer follows its mask: false at 0,
    // true when titled and resizable. The preferences base is titled yet still refuses to become
    // main, and only the preferences window itself allows it.
    const Row rows[] = {
        {"key window forces titled and closable",
         [](Mask m) { return std::make_unique<WindowWithCustomControlsCanBecomeKeyWindow>(QRect(), m); }, everything,
         titled | closable, true, true, true, false},
        {"key window from a borderless form",
         [](Mask m) { return std::make_unique<WindowWithCustomControlsCanBecomeKeyWindow>(QRect(), m); }, 0,
         titled | closable, true, true, true, false},
        {"key and main window forces the same mask",
         [](Mask m) { return std::make_unique<WindowWithCustomControlsCanBecomeKeyAndMainWindow>(QRect(), m); },
         titled | resizable, titled | closable, true, true, true, true},
        {"alert window keeps a borderless mask and becomes key",
         [](Mask m) { return std::make_unique<AlertWindowCanBecomeKeyWindow>(QRect(), m); }, 0, 0, false, false, true,
         false},
        {"alert window keeps a titled mask",
         [](Mask m) { return std::make_unique<AlertWindowCanBecomeKeyWindow>(QRect(), m); }, titled | resizable,
         titled | resizable, false, false, true, true},
        {"pop-up ends borderless whatever is asked",
         [](Mask m) { return std::make_unique<TQPopupWindow>(QRect(), m); }, everything, 0, true, false, true, false},
        {"preferences base keeps the asked mask",
         [](Mask m) { return std::make_unique<TQPreferencesWindowBaseLocal>(QRect(), m); }, titled | miniaturizable,
         titled | miniaturizable, true, true, true, false},
        {"preferences window is key and main",
         [](Mask m) { return std::make_unique<TQPreferencesWindow>(QRect(), m); }, titled | closable,
         titled | closable, true, true, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<Window> window = row.make(row.asked);
        EXPECT_EQ(window->styleMask(), row.expectedMask);
        EXPECT_EQ(window->canBecomeKeyWindow(), row.key);
        EXPECT_EQ(window->canBecomeMainWindow(), row.main);
        EXPECT_EQ(window->isMovableByWindowBackground(), row.movable);
        if (row.transparentLook) {
            EXPECT_TRUE(window->hasShadow());
            EXPECT_TRUE(window->titlebarAppearsTransparent());
            EXPECT_EQ(window->titleVisibility(), WindowTitleVisibility::hidden);
            EXPECT_FALSE(window->isOpaque());
            EXPECT_EQ(window->backgroundColor().light().alpha(), 0);
        } else {
            // The other looks are checked only for staying opaque with an ordinary title bar;
            // their shadow and title visibility are left open.
            EXPECT_TRUE(window->isOpaque());
            EXPECT_FALSE(window->titlebarAppearsTransparent());
        }
    }
}

TEST(PackageWindowsTest, ThePreferencesWindowPlacesItsControlsOnceLoaded)
{
    TQPreferencesWindow window(QRect(0, 0, 400, 300), titled | closable | miniaturizable);
    // Read before loading, to prove that the 18 below comes from awakeFromNib() and was not
    // already set by the constructor.
    const double leadingBefore = window.controlsLeading();
    EXPECT_NE(leadingBefore, 18.0);
    // Called by hand, as no form is loaded in this test.
    window.awakeFromNib();
    EXPECT_EQ(window.controlsLeading(), 18.0);
    EXPECT_EQ(window.controlsTop(), 18.0);
}

} // namespace
} // namespace purgo
