/*
 * Checks that reducing an icon to one pixel size keeps the pictures of exactly that size in each
 * mode tested, and that an icon without such a picture comes back as itself. Each picture has a
 * colour of its own, so one pixel tells which was served.
 */
#include "toolkit/cocoa/IconRepresentations.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>

using namespace purgo;

namespace {

QPixmap filled(int side, Qt::GlobalColor colour)
{
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return pixmap;
}

// A device pixel ratio of 1.0 makes the side count in pixels, whatever the screen's scale.
QColor colourOf(const QIcon &icon, int side)
{
    return icon.pixmap(QSize(side, side), 1.0).toImage().pixelColor(0, 0);
}

} // namespace

TEST(IconRepresentationsTest, KeepsOnlyTheRepresentationsOfTheExactSize)
{
    QIcon icon;
    icon.addPixmap(filled(32, Qt::red));
    icon.addPixmap(filled(128, Qt::green));
    icon.addPixmap(filled(256, Qt::blue));
    // Shares its size with the green picture but not its mode, so a reduction that mixed up modes
    // would show the wrong colour.
    icon.addPixmap(filled(128, Qt::yellow), QIcon::Selected);

    const QIcon reduced = withRepresentationsOfPixelSize(icon, 128, 128);
    EXPECT_EQ(reduced.availableSizes(), QList<QSize>{QSize(128, 128)});
    EXPECT_EQ(reduced.availableSizes(QIcon::Selected), QList<QSize>{QSize(128, 128)});
    // Asked for a layer of 160 pixels, the icon gives its 128-pixel picture and never the 256 one.
    const QPixmap shown = reduced.pixmap(QSize(160, 160), 1.0);
    EXPECT_EQ(shown.size(), QSize(128, 128));
    EXPECT_EQ(colourOf(reduced, 160), QColor(Qt::green));
    EXPECT_EQ(reduced.pixmap(QSize(128, 128), 1.0, QIcon::Selected).toImage().pixelColor(0, 0), QColor(Qt::yellow));
    // The original is unchanged.
    EXPECT_EQ(icon.availableSizes().size(), 3);
}

TEST(IconRepresentationsTest, WithoutThatSizeTheIconItselfComesBack)
{
    const struct
    {
        const char *name;
        QIcon icon;
    } rows[] = {
        {"other sizes only", [] {
             QIcon icon;
             icon.addPixmap(filled(32, Qt::red));
             icon.addPixmap(filled(256, Qt::blue));
             return icon;
         }()},
        {"not square", QIcon(QPixmap(128, 64))},
        {"empty", QIcon()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QIcon result = withRepresentationsOfPixelSize(row.icon, 128, 128);
        // Equal cache keys show that the same icon was handed back, not a rebuilt one that looks
        // alike. The 128 by 64 row matches in width alone, which must not count.
        EXPECT_EQ(result.cacheKey(), row.icon.cacheKey());
    }
}
