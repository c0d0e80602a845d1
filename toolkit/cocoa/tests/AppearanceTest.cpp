/*
 * Checks how the application's appearance follows its palette, how dynamic colours resolve under
 * it or under an override, and when observers run their handlers. The tests simulate a system
 * change by swapping the window colour of the application palette. The fixture starts each test
 * light and without an override, and afterwards restores the palette it found.
 */
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/AppearanceObserver.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <stdexcept>

using namespace purgo;

namespace {

// Palette changes reach widgets as posted events.
void setApplicationPalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    // Delivers the events at once; otherwise the counters that tests read right after a palette
    // change would still hold their old values.
    QCoreApplication::sendPostedEvents();
}

// Changes only the window colour, so that colour alone tells light from dark in these tests.
QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

class AppearanceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = QApplication::palette();
        // A fixed light start keeps the results independent of the desktop's own palette.
        setApplicationPalette(paletteWithWindow(QColor(240, 240, 240)));
        AppAppearance::setCurrent(std::nullopt);
    }
    void TearDown() override
    {
        setApplicationPalette(m_saved);
        AppAppearance::setCurrent(std::nullopt);
    }
    static void goDark() { setApplicationPalette(paletteWithWindow(QColor(30, 30, 34))); }

private:
    QPalette m_saved;
};

} // namespace

TEST_F(AppearanceFixture, EffectiveAppearanceFollowsTheApplicationPalette)
{
    EXPECT_EQ(AppAppearance::effective(), Appearance::Light);
    goDark();
    EXPECT_EQ(AppAppearance::effective(), Appearance::Dark);
}

TEST_F(AppearanceFixture, WithAppAppearanceResolvesForTheApplicationAndRestores)
{
    const DynamicColor colour(Qt::white, Qt::black);
    goDark();
    // The override now contradicts the dark application: a plain resolve gives white, while
    // withAppAppearance gives black and then puts the Light override back.
    AppAppearance::setCurrent(Appearance::Light);
    EXPECT_EQ(colour.resolved(), QColor(Qt::white));
    const QColor inside = AppAppearance::withAppAppearance([&] { return colour.resolved(); });
    EXPECT_EQ(inside, QColor(Qt::black));
    EXPECT_EQ(AppAppearance::current(), Appearance::Light);
    EXPECT_EQ(appropriateAppearance_cgColor(colour), QColor(Qt::black));
    EXPECT_EQ(AppAppearance::current(), Appearance::Light);

    // An error thrown by the code reaches the caller with the appearance already restored.
    EXPECT_THROW(AppAppearance::withAppAppearance([]() -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(AppAppearance::current(), Appearance::Light);

    bool ran = false;
    AppAppearance::setCurrent(std::nullopt);
    AppAppearance::objcWithAppAppearance([&] { ran = AppAppearance::current() == Appearance::Dark; });
    EXPECT_TRUE(ran);
    // With no override beforehand, none may remain; leaving Dark in place would pin the
    // appearance.
    EXPECT_FALSE(AppAppearance::current().has_value());
}

TEST_F(AppearanceFixture, PlainColoursAreTheSameInBothAppearances)
{
    const DynamicColor plain(QColor(1, 2, 3));
    EXPECT_FALSE(plain.isDynamic());
    EXPECT_EQ(plain.resolved(Appearance::Dark), plain.resolved(Appearance::Light));
}

TEST_F(AppearanceFixture, ObserverRunsItsHandlersOnAppearanceChangesOnly)
{
    QWidget view;
    auto *observer = new AppearanceObserver(&view, &view);
    int first = 0, replaced = 0, second = 0;
    observer->addApearanceUpdateHandlerFor(QStringLiteral("applyColors"), [&] { ++first; });
    // Same key as before, so this handler takes the place of the first, whose count stays 0
    // throughout.
    observer->addApearanceUpdateHandlerFor(QStringLiteral("applyColors"), [&] { ++replaced; });
    observer->addApearanceUpdateHandlerFor(QStringLiteral("applyBorder"), [&] { ++second; });
    EXPECT_EQ(replaced + second, 0); // adding does not run

    view.setToolTip(QStringLiteral("other property"));
    // The palette does change, from 240 to 250, but the appearance does not, so no handler may
    // run.
    setApplicationPalette(paletteWithWindow(QColor(250, 250, 250))); // still light
    EXPECT_EQ(replaced + second, 0);

    goDark();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(second, 1);

    observer->observeValueForKeyPath(QStringLiteral("frame"));
    EXPECT_EQ(replaced, 1);

    observer->onDeinitParentController();
    // Goes from dark back to light, a real change that would run the handlers if the observer were
    // still attached.
    setApplicationPalette(paletteWithWindow(QColor(240, 240, 240)));
    EXPECT_EQ(replaced, 1);
}

TEST_F(AppearanceFixture, ViewPaletteChangesCountAndAGoneViewIsHarmless)
{
    auto *view = new QWidget;
    // Has no parent and lives on the stack, so it outlives the view that is deleted below.
    AppearanceObserver observer(view, nullptr);
    int runs = 0;
    observer.addApearanceUpdateHandlerFor(QStringLiteral("h"), [&] { ++runs; });
    // Only this view's palette changes, not the application's, and that alone must run the
    // handler.
    view->setPalette(paletteWithWindow(Qt::black));
    EXPECT_EQ(runs, 1);
    delete view;
    EXPECT_EQ(observer.view(), nullptr);
    observer.onDeinitParentController(); // nothing to do, no crash
    goDark();
    EXPECT_EQ(runs, 1);
}
