// The appearance choice applied for real: the application's palette turns light or dark, views
// that follow the appearance hear of it, and "automatic" brings back the palette of the start.
#include "packages/cocoa/AppearanceObserver.h"
#include "packages/cocoa/PaletteAppearanceApplier.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

namespace purgo {
namespace {

TEST(PaletteAppearanceApplierTest, ChoicesTurnTheApplicationLightOrDarkAndBack)
{
    const QPalette start = QApplication::palette();
    auto applier = std::make_shared<PaletteAppearanceApplier>();
    AppAppearanceManager &manager = AppAppearanceManager::shared();
    manager.setApplier(applier);
    manager.setUserDefaults(nullptr);

    QWidget view;
    auto *observer = new AppearanceObserver(&view, &view);
    int changes = 0;
    observer->addApearanceUpdateHandlerFor(QStringLiteral("count"), [&] { ++changes; });

    applier->applyAppearance(AppAppearanceType::dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(AppAppearance::effective(), Appearance::Dark);
    EXPECT_EQ(AppAppearance::of(view.palette()), Appearance::Dark);
    EXPECT_GE(changes, 1);

    applier->applyAppearance(AppAppearanceType::light);
    QCoreApplication::processEvents();
    EXPECT_EQ(AppAppearance::effective(), Appearance::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), PaletteAppearanceApplier::lightPalette().color(QPalette::Window));

    // Without a suite the manager applies "automatic": the start palette comes back.
    applier->applyAppearance(AppAppearanceType::dark);
    manager.applyAppearance();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), start.color(QPalette::Window));
    EXPECT_EQ(applier->startPalette().color(QPalette::Window), start.color(QPalette::Window));
    manager.setApplier(nullptr);
    observer->onDeinitParentController();
}

} // namespace
} // namespace purgo
