// The empty views' start-up wiring: every screen's illustration carries the application
// palette's colours, and the checkbox pictures come from the main bundle.
#include "programs/purgo/wiring/EmptyViewWiring.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/animations/RemainsView.h"
#include "platform/Bundle.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace purgo;
using namespace purgo::animations;

namespace {

// Builds the empty views through the start-up wiring and compares their colours and pictures with
// known values. SetUp installs a main bundle and a colour catalogue before it calls
// wireEmptyViews(), and the tests then ask EmptyViewGenerator for views as a screen would. Bundle,
// catalogue and lookups are shared by the whole process, so TearDown empties or restores them. The
// second test swaps the bundle after the wiring to see that pictures follow it.
class EmptyViewWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Other suites of this program keep a main bundle of their own for the whole run.
        if (const auto bundle = platform::Bundle::mainBundle())
            m_previousMainBundle = bundle->bundlePath();
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BINARY_DIR "/Purgo.app"));
        auto catalog = std::make_shared<ColorCatalog>();
        catalog->insert(QStringLiteral("tq_figma_text_8"), text8);
        catalog->insert(QStringLiteral("tq_figma_text_3"), text3);
        ColorCatalog::setShared(catalog);
        wireEmptyViews();
    }
    void TearDown() override
    {
        EmptyViewGenerator::setPaletteLookup({});
        EmptyViewGenerator::setImageLookup({});
        ColorCatalog::setShared(nullptr);
        // If there was no main bundle before SetUp, this is still a null string.
        platform::Bundle::setMainBundlePath(m_previousMainBundle);
    }

    QString m_previousMainBundle;

    // All four colours differ, so mixing up text 8 with text 3, or light with dark, shows in a
    // comparison: text 8 is 123456 in light where text 3 is 654321.
    const DynamicColor text8{QColor(0x12, 0x34, 0x56), QColor(0xAB, 0xCD, 0xEF)};
    const DynamicColor text3{QColor(0x65, 0x43, 0x21), QColor(0xFE, 0xDC, 0xBA)};
};

// Whether a layer of `root`'s tree shows `colour` as its text colour.
bool showsTextColour(const platform::LayerPtr &root, const QColor &colour)
{
    // A layer without this value yields an invalid QColor, which never equals the valid colours
    // asked for here.
    if (root->value(QStringLiteral("foregroundColor")).value<QColor>() == colour)
        return true;
    // Searches depth first and stops at the first match, so one matching layer anywhere below the
    // root is enough.
    for (const auto &sublayer : root->sublayers()) {
        if (showsTextColour(sublayer, colour))
            return true;
    }
    return false;
}

} // namespace

TEST_F(EmptyViewWiringTest, EveryScreensViewCarriesThePaletteColours)
{
    std::vector<EmptyViewGenerator::ViewType> types{EmptyViewGenerator::ViewType::openWith()};
    // The upper bound is included: states 0 to 5 plus the open-with type make seven views.
    for (quint32 state = 0; state <= 5; ++state)
        types.push_back(EmptyViewGenerator::ViewType::screenState(state));
    for (const auto &type : types) {
        SCOPED_TRACE(type.name().toStdString());
        const auto view = EmptyViewGenerator::generateView(type);
        const PaletteAnimationConfig &config = view->config();
        EXPECT_EQ(config.foregroundColor, text8);
        EXPECT_EQ(config.foregroundColor1, text8);
        EXPECT_EQ(config.foregroundColor2, text3);
        EXPECT_EQ(config.foregroundColor3, text8);
        EXPECT_EQ(config.foregroundColor4, text3);
        // Only the alpha is compared: the border has to be fully transparent, whatever its colour
        // components are.
        EXPECT_EQ(config.borderColor.light().alpha(), 0);
        // The title is drawn in text 3, the subtitle in text 8.
        view->layoutPass();
        // A view without a text container of its own is searched from its root layer instead.
        const platform::LayerPtr titles =
            view->textContainer() ? view->textContainer()->layer() : view->layer();
        EXPECT_TRUE(showsTextColour(titles, text3.light()));
        EXPECT_TRUE(showsTextColour(titles, text8.light()));
        view->setLayer();
    }
}

TEST_F(EmptyViewWiringTest, CheckboxPicturesComeFromTheMainBundle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString resources = dir.path() + QStringLiteral("/Purgo.app/Contents/Resources");
    ASSERT_TRUE(QDir().mkpath(resources));
    // The index is also the number in the file name: checkbox0 is white, checkbox1 blue and
    // checkbox2 gray, so the colour of a pixel tells which file a picture was loaded from.
    const Qt::GlobalColor colours[3] = {Qt::white, Qt::blue, Qt::gray};
    for (int i = 0; i < 3; ++i) {
        QImage image(12, 12, QImage::Format_ARGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(resources + QStringLiteral("/checkbox%1.png").arg(i)));
    }
    // SetUp has already run the wiring with another bundle. The pictures are found only if the
    // lookup asks for the main bundle when a view is generated, not when it is wired.
    platform::Bundle::setMainBundlePath(dir.path() + QStringLiteral("/Purgo.app"));

    const auto view = EmptyViewGenerator::generateViewForState(1);
    auto *remains = dynamic_cast<RemainsView *>(view.get());
    ASSERT_NE(remains, nullptr);
    const auto &images = remains->checkboxViewController()->checkboxStatesImages();
    ASSERT_TRUE(images);
    // Key 1 must hold checkbox1 and key -1 checkbox2; checkbox0 is read through its own accessor
    // below.
    EXPECT_EQ(images->value(1).pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(images->value(-1).pixelColor(3, 3), QColor(Qt::gray));
    ASSERT_TRUE(remains->checkboxViewController()->checkboxState0WithAccent());
    EXPECT_EQ(remains->checkboxViewController()->checkboxState0WithAccent()->pixelColor(3, 3), QColor(Qt::white));
    view->setLayer();
}
