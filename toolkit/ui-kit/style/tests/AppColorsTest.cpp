/*
 * Compares the named colours with their expected values and checks the texture images, the link
 * colour's lookup in the shared ColorCatalog and the parsing of hex strings. The link test
 * replaces the process-wide catalogue and has to put it back, while the other tests only read.
 * Expected values are written out as literals, so a changed colour shows up as a failing row under
 * its name.
 */
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"

#include <gtest/gtest.h>

using namespace purgo;

TEST(AppColors, NamedColoursTable)
{
    struct Row
    {
        const char *name;
        QColor actual;
        QColor expected;
    };
    QColor overlay(0x1C, 0x1F, 0x25);
    overlay.setAlphaF(0.6f);
    QColor hint(0xD2, 0xEA, 0xF9);
    hint.setAlphaF(0.5f);
    const Row rows[] = {
        {"separatorColor", AppColors::separatorColor(), QColor(0xE8, 0xEC, 0xEF)},
        {"toolbarButtonsTextColor", AppColors::toolbarButtonsTextColor(), QColor(Qt::white)},
        {"overlayBackgroundColor", AppColors::overlayBackgroundColor(), overlay},
        {"commonTextColor", AppColors::commonTextColor(), QColor(0x4C, 0x4E, 0x53)},
        {"appsListSelectedCellBordersColor", AppColors::appsListSelectedCellBordersColor(), QColor(0xEE, 0xEE, 0xEF)},
        {"selectedFilesCellTextColor", AppColors::selectedFilesCellTextColor(), QColor(0x5E, 0x61, 0x67)},
        {"appsListTableHeaderTopSeparatorColor", AppColors::appsListTableHeaderTopSeparatorColor(), QColor(0xEA, 0xEB, 0xF1)},
        {"hintHeaderColor", AppColors::hintHeaderColor(), hint},
        {"picturesStick", AppColors::picturesStick(), QColor(0xF9, 0x97, 0xB6)},
        {"heapsBottomStick", AppColors::heapsBottomStick(), QColor(0x7A, 0x66, 0x5C)},
        {"foldersOverviewSelected", AppColors::foldersOverviewSelected(), QColor(0xB7, 0x5B, 0xDA)},
        {"rateDialogTitleColor", AppColors::rateDialogTitleColor(), QColor(0x4C, 0x71, 0x97)},
        {"preferencesTableViewBg", AppColors::preferencesTableViewBg(), QColor(Qt::white)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The packed 8-bit values are compared, because QColor's own equality also sees the finer
        // 16-bit channels and the colour spec, where equal-looking colours can differ through
        // rounding of an alpha such as 0.6.
        EXPECT_EQ(row.actual.rgba(), row.expected.rgba());
    }
}

TEST(AppColors, PatternColoursTileOurOwnImages)
{
    EXPECT_FALSE(AppColors::grayTextureColor().textureImage().isNull());
    EXPECT_FALSE(AppColors::lockedFillColor().textureImage().isNull());
    // A name without an image gives a null image, not a substitute.
    EXPECT_TRUE(AppColors::patternImage(QStringLiteral("unknown")).isNull());
}

TEST(AppColors, LinkColourFollowsThePalette)
{
    // An empty catalogue forces the built-in link colour, whatever an earlier test or the program
    // had installed.
    ColorCatalog::setShared(std::make_shared<ColorCatalog>());
    EXPECT_EQ(AppColors::linkColorQuillory().resolved(), QColor(0x44, 0x9D, 0xFF));
    auto catalog = std::make_shared<ColorCatalog>();
    // The entry's key is the one the link colour looks up; its second colour is the dark one, as
    // the check for Dark below shows.
    catalog->insert(QStringLiteral("tq_figma_link_state"), DynamicColor(QColor(1, 2, 3), QColor(4, 5, 6)));
    ColorCatalog::setShared(catalog);
    EXPECT_EQ(AppColors::linkColorQuillory().resolved(Appearance::Dark), QColor(4, 5, 6));
    // The catalogue is shared by the whole process, so it is reset for the tests that follow.
    ColorCatalog::setShared(nullptr);
}

TEST(AppColors, ComponentsAndHexEntryPoints)
{
    EXPECT_EQ(AppColors::currentColorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(AppColors::properColorWithRed(1.0f, 0.5f, 0.0f, 0.25f), QColor::fromRgbF(1.0f, 0.5f, 0.0f, 0.25f));
    // Reading stops at the first character that is no hex digit: "1G" counts as 1, and "GG" below
    // as 0.
    EXPECT_DOUBLE_EQ(AppColors::colorComponentFrom(QStringLiteral("1G"), 0, 2), 1.0 / 255.0);
    // A single digit is doubled: 8 becomes 0x88, which is 136.
    EXPECT_DOUBLE_EQ(AppColors::colorComponentFrom(QStringLiteral("8F00"), 0, 1), 136.0 / 255.0);
    EXPECT_DOUBLE_EQ(AppColors::colorComponentFrom(QStringLiteral("GG"), 0, 2), 0.0);
    // Four digits are read with alpha first: 8 gives alpha 136, F gives red 255, and the two zeros
    // green and blue.
    EXPECT_EQ(AppColors::colorWithHexString(QStringLiteral("8F00")), QColor(255, 0, 0, 136));
    EXPECT_FALSE(AppColors::colorWithHexString(std::nullopt));
    // Five digits match no accepted form, and the result is a fully transparent colour instead of
    // an error.
    EXPECT_EQ(AppColors::colorWithHexStringNotCacheable(QStringLiteral("#12345")).alpha(), 0);
    EXPECT_EQ(AppColors::colorWithHexStringNotCacheable(QStringLiteral("")).alpha(), 0);
}
