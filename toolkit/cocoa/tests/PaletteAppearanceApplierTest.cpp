// The appearance choice applied for real: the application's palette turns light or dark, views
// that follow the appearance hear of it, and "automatic" brings back the palette of the start.
#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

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

TEST(PaletteAppearanceApplierTest, DisabledTextsAreDrawnFlatInEveryAppearance)
{
    // A disabled menu entry, drawn by the application's style over the menu's ground: the etched
    // look would add its text again one pixel off in the palette's light colour (a white shadow
    // on a dark menu).
    const purgo::PaletteAppearanceApplier applier;
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_EtchDisabledText), 0);
    for (const QPalette &palette : {purgo::PaletteAppearanceApplier::lightPalette(), purgo::PaletteAppearanceApplier::darkPalette()}) {
        QImage picture(120, 30, QImage::Format_ARGB32_Premultiplied);
        picture.fill(palette.color(QPalette::Window));
        QPainter painter(&picture);
        QApplication::style()->drawItemText(&painter, picture.rect(), Qt::AlignCenter, palette, false, QStringLiteral("Paste"),
                                            QPalette::WindowText);
        painter.end();
        const QColor light = palette.color(QPalette::Disabled, QPalette::Light);
        bool shadow = false;
        for (int y = 0; y < picture.height() && !shadow; ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (QColor(picture.pixel(x, y)) == light && light != palette.color(QPalette::Window)) {
                    shadow = true;
                    break;
                }
        EXPECT_FALSE(shadow) << palette.color(QPalette::Window).name().toStdString();
    }
}
