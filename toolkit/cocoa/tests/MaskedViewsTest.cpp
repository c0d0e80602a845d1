/*
 * Paints masked image and text views onto a white canvas and reads pixels back to see which colour
 * falls on each side of the mask's edge. A scene template builds one parent, masked view and mask
 * for either view class; a test then sets the content, attaches the mask and paints by calling
 * drawRect directly. The last test covers a view with no mask and one whose mask has no parent.
 */
#include "toolkit/cocoa/MaskedViews.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "foundation/base/SmallUtilities.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

/// What a view draws over white, at its size.
QImage maskedDrawn(View &view)
{
    QImage canvas(view.size(), QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so without this fill an undrawn pixel would not read
    // as white.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    view.drawRect(painter, QRectF(QPointF(0, 0), QSizeF(view.size())));
    painter.end();
    return canvas;
}

/// The pixels of `image` inside `columns` that are mostly `colour` (red or blue).
int countColoured(const QImage &image, int fromX, int toX, Qt::GlobalColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed glyph edges blend with the white canvas: a half-covered red pixel is about
            // (255, 127, 127) and fails the limits of 100, so only mostly covered pixels count.
            const bool red = c.red() > 200 && c.blue() < 100 && c.green() < 100;
            const bool blue = c.blue() > 200 && c.red() < 100 && c.green() < 100;
            n += (colour == Qt::red ? red : blue) ? 1 : 0;
        }
    return n;
}

/// A parent with a masked view at (0, 0, 100, 40) and a mask view over its left half.
template<typename T>
struct MaskScene
{
    MaskScene()
    {
        parent.resize(200, 100);
        masked = new T(&parent);
        masked->setGeometry(0, 0, 100, 40);
        masked->awakeFromNib();
        masked->setDefaultColor(Qt::blue);
        masked->setMaskedColor(Qt::red);
        mask = new QWidget(&parent);
        // The mask covers columns 0 to 49, so 49 is the last masked column and 50 the first that
        // keeps the default colour.
        mask->setGeometry(0, 0, 50, 40);
        // Shown (off screen), so that moves are delivered as they happen.
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.show();
    }
    QWidget parent;
    // Both widgets are children of parent, which deletes them with the scene.
    T *masked = nullptr;
    QWidget *mask = nullptr;
};

} // namespace

TEST(MaskedViews, AMaskOverTheLeftHalfSplitsImageAndTextAtItsEdge)
{
    QImage shape(100, 40, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::black);
    {
        MaskScene<TQMaskedImageView> scene;
        scene.masked->setImage(shape);
        scene.masked->setMaskView(scene.mask);
        EXPECT_EQ(scene.masked->maskRect(), QRectF(0, 0, 50, 40)) << "reported at once";
        const QImage image = maskedDrawn(*scene.masked);
        EXPECT_EQ(image.pixelColor(49, 20), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(99, 39), QColor(Qt::blue));

        scene.mask->move(50, 0);
        EXPECT_EQ(scene.masked->maskRect(), QRectF(50, 0, 50, 40)) << "moving the mask moves the split";
        scene.masked->setMaskView(nullptr);
        // After detaching, the last rectangle stays: the mask returns to 0 but the view still
        // reports 50.
        scene.mask->move(0, 0);
        EXPECT_EQ(scene.masked->maskRect(), QRectF(50, 0, 50, 40)) << "no longer observed";
    }
    {
        MaskScene<TQMaskedTextField> scene;
        QFont font = scene.masked->font();
        // A size in pixels does not vary with the screen's resolution, and eight wide letters put
        // ink in both halves.
        font.setPixelSize(30);
        scene.masked->setFont(font);
        scene.masked->setAttributedStringValue(AttributedString{QStringLiteral("MMMMMMMM"), {}});
        scene.masked->setMaskView(scene.mask);
        const QImage image = maskedDrawn(*scene.masked);
        EXPECT_GT(countColoured(image, 0, 50, Qt::red), 20);
        EXPECT_EQ(countColoured(image, 0, 50, Qt::blue), 0);
        EXPECT_GT(countColoured(image, 50, 100, Qt::blue), 20);
        EXPECT_EQ(countColoured(image, 50, 100, Qt::red), 0);
    }
}

TEST(MaskedViews, WithoutAMaskEverythingIsTheDefaultColourAndClearDrawsNothing)
{
    QImage shape(20, 20, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::black);
    TQMaskedImageView view;
    view.resize(20, 20);
    view.setImage(shape);
    EXPECT_EQ(maskedDrawn(view).pixelColor(10, 10), QColor(Qt::white)) << "both colours clear: nothing visible";
    view.setDefaultColor(Qt::blue);
    view.layoutView();
    EXPECT_EQ(view.maskRect(), QRectF());
    EXPECT_EQ(maskedDrawn(view).pixelColor(10, 10), QColor(Qt::blue));

    QWidget orphan;
    orphan.resize(5, 5);
    view.awakeFromNib();
    view.setMaskView(&orphan);
    view.layoutView();
    EXPECT_EQ(view.maskRect(), QRectF()) << "a mask without a superview is ignored";
    // orphan is declared after view and so is destroyed first; the mask is detached while both
    // exist.
    view.setMaskView(nullptr);
}
