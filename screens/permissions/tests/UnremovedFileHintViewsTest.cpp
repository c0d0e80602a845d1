// The unremoved-file hint's bubble, its gap and its pointer, and the action buttons' looks.
#include "screens/permissions/UnremovedFileHintViews.h"

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Paints without the window background, so pixels that no view draws stay at alpha 0.
QImage renderHint(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(UnremovedFileHintBackground, GapFollowsDirectionAndShift)
{
    UnremovedFileHintWCBackgroundView bubble;
    bubble.awakeFromNib();
    bubble.resize(300, 120);
    EXPECT_EQ(bubble.backgroundColor(), color(FigmaColor::bg_7));
    EXPECT_EQ(bubble.cornerRadius(), 12);
    EXPECT_EQ(bubble.borderWidth(), 0);

    struct Row { const char *name; quint32 direction; double shift; std::optional<QLineF> gap; };
    // The gap is 8 wide around the middle, 300 / 2 = 150, and the shift is subtracted: -20 gives
    // 170 and so 166 to 174, 12 gives 138 and so 134 to 142. Here y grows downwards: 120 is the
    // bubble's bottom edge, where the pointer joins for direction 0.
    const Row rows[] = {
        {"above, centred", 0, 0, QLineF(146, 120, 154, 120)},
        {"above, shift -20", 0, -20, QLineF(166, 120, 174, 120)},
        {"below, centred", 1, 0, QLineF(146, 0, 154, 0)},
        {"below, shift 12", 1, 12, QLineF(134, 0, 142, 0)},
        {"direction 2", 2, 0, std::nullopt},
        {"direction 3", 3, -20, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The bubble is reused, so for directions 2 and 3 the gap of the rows before has to
        // disappear.
        bubble.setDirection(row.direction);
        bubble.setArrowShift(row.shift);
        EXPECT_EQ(bubble.gapSegment(), row.gap);
    }
}

TEST(UnremovedFileHintTriangle, SitsOnTheAreasEdgeAndDrawsOnlyForItsTwoDirections)
{
    struct Row { const char *name; QRectF area; quint32 direction; QRect frame; bool draws; };
    // The pointer is 8 by 5 and centred: (200 - 8) / 2 = 96, and 100 - 5 = 95 at the bottom. Just
    // the area's size counts, as the origin (30, 40) doesn't move the first frame. Directions from
    // 2 on are placed like direction 0 but have no shape.
    const Row rows[] = {
        // y down: direction 1 sits at the top of the area, direction 0 at its bottom.
        {"below in height 100", QRectF(30, 40, 200, 100), 1, QRect(96, 0, 8, 5), true},
        {"above in height 100", QRectF(0, 0, 200, 100), 0, QRect(96, 95, 8, 5), true},
        {"direction 2", QRectF(0, 0, 60, 40), 2, QRect(26, 35, 8, 5), false},
        {"direction 3", QRectF(0, 0, 60, 40), 3, QRect(26, 35, 8, 5), false},
        {"direction 4", QRectF(0, 0, 60, 40), 4, QRect(26, 35, 8, 5), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        UnremovedFileHintTriangle pointer(row.area, row.direction);
        EXPECT_EQ(pointer.geometry(), row.frame);
        EXPECT_EQ(!pointer.pointerPath().isEmpty(), row.draws);
    }
    // Made without an area or a direction, the pointer has to get through painting with nothing to
    // draw.
    UnremovedFileHintTriangle archived;
    EXPECT_FALSE(archived.direction());
    EXPECT_TRUE(archived.pointerPath().isEmpty());
    EXPECT_EQ(renderHint(&archived).pixel(4, 1), 0u) << "nothing drawn";

    // The defaults: a plain triangle in its colour, apex at the bottom for direction 0.
    UnremovedFileHintTriangle down(QRectF(0, 0, 8, 5), 0);
    down.setColor(QColor(Qt::red));
    const QImage image = renderHint(&down);
    EXPECT_EQ(image.pixel(4, 1), QColor(Qt::red).rgb()) << "the wide side at the top";
    EXPECT_EQ(qAlpha(image.pixel(0, 4)), 0) << "narrow at the bottom";
    UnremovedFileHintTriangle up(QRectF(0, 0, 8, 5), 1);
    up.setColor(QColor(Qt::red));
    EXPECT_EQ(renderHint(&up).pixel(4, 4), QColor(Qt::red).rgb());
    EXPECT_EQ(qAlpha(renderHint(&up).pixel(0, 0)), 0);
}

TEST(UnremovedFileHintViews, BubbleWithPointerRendersAsOneShape)
{
    QWidget window;
    window.resize(320, 130);
    UnremovedFileHintWCContentView content(&window);
    content.awakeFromNib();
    content.setGeometry(0, 0, 320, 130);
    UnremovedFileHintWCBackgroundView bubble(&content);
    bubble.awakeFromNib();
    bubble.setGeometry(0, 5, 320, 120);
    bubble.setDirection(0);
    // The shift and the move() below have opposite signs on purpose. The bubble's gap lies around
    // 160 + 20 = 180, from 176 to 184; the pointer starts at (320 - 8) / 2 = 156 and has to go 20
    // to the right to cover it. Changing one without the other pulls gap and pointer apart.
    bubble.setArrowShift(-20);
    // The content view owns the pointer through the parent link and deletes it. Being created
    // after the bubble, it is stacked above it.
    auto *pointer = new UnremovedFileHintTriangle(QRectF(content.rect()), 0, &content);
    pointer->setColor(color(FigmaColor::bg_7));
    pointer->setBorderWidth(0.5);
    pointer->setBorderColor(color(FigmaColor::stroke_7));
    pointer->move(pointer->x() + 20, pointer->y());
    const QImage image = renderHint(&content);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "the content view is clear";
    // The bubble covers rows 5 to 124 and the pointer 125 to 129, so row 126 can just be the
    // pointer.
    EXPECT_EQ(image.pixel(180, 126), color(FigmaColor::bg_7).resolved().rgb()) << "the pointer, shifted with the gap";
    // Row 124 is the bubble's last: column 180 lies in the gap, column 100 on the drawn border.
    EXPECT_NE(image.pixel(180, 124), image.pixel(100, 124)) << "the border is broken where the pointer joins";
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/unremoved-hint-bubble.png")));
}

// Nothing here sets a colour, so the two text colours have to come from the button classes
// themselves.
TEST(UnremovedFileHintButtons, TitlesTakeTheirPopupStyles)
{
    UnremovedFilePopupReadmoreBtn readMore;
    UnremovedFilePopupActiveBtn active;
    readMore.awakeFromNib();
    active.awakeFromNib();
    readMore.setTitle(QStringLiteral("Read More"));
    active.setTitle(QStringLiteral("Show in Finder"));
    EXPECT_EQ(readMore.buttonStyle()->textColor, color(FigmaColor::button_text_2));
    EXPECT_EQ(active.buttonStyle()->textColor, color(FigmaColor::button_text_1));
}

} // namespace
} // namespace purgo
