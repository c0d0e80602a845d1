/*
 * Paints a HeaderView into a transparent image and reads the alpha of single pixels to see where
 * its fill reaches. The same view is drawn without a colour, with one, and with a negative border
 * offset, so each step builds on the state before it.
 */
#include "screens/main-window-controls/HeaderView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace purgo {
namespace {

QImage drawn(HeaderView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency makes alpha 0 mean that nothing was painted there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.drawRect(painter, QRectF(view.rect()));
    return image;
}

TEST(HeaderViewTest, InitialValuesPaintNothingAndANegativeOffsetReachesBothEdges)
{
    HeaderView view;
    view.resize(300, 40);
    EXPECT_TRUE(view.isFlipped());
    EXPECT_EQ(view.radius(), 8.0);
    EXPECT_EQ(view.borderOffset(), 0.0);
    const QImage empty = drawn(view);
    for (int x = 0; x < empty.width(); x += 10)
        EXPECT_EQ(qAlpha(empty.pixel(x, 20)), 0) << x;

    view.setFillColor(color(FigmaColor::bg_5));
    const QImage inset = drawn(view);
    EXPECT_EQ(qAlpha(inset.pixel(2, 30)), 0);   // the drawer's own side offset stays free
    view.setBorderOffset(-18);
    const QImage wide = drawn(view);
    EXPECT_GT(qAlpha(wide.pixel(1, 30)), 0);
    EXPECT_GT(qAlpha(wide.pixel(298, 30)), 0);
}

} // namespace
} // namespace purgo
