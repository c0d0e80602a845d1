#include "toolkit/cocoa/EffectViews.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace effect_views_test {

QImage painted(View &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.drawRect(painter, QRectF(view.rect()));
    return image;
}

QString artefactsFolder()
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

TEST(TQShadowViewTest, OuterRectangleAndWhichPathIsTheMask)
{
    EXPECT_EQ(TQShadowView::outerRect(QRectF(0, 0, 100, 40), 4, QSizeF(0, -2)), QRectF(-18, -18, 136, 76));
    EXPECT_EQ(TQShadowView::outerRect(QRectF(0, 0, 10, 10), 0, QSizeF(-3, 1)), QRectF(-9, -9, 28, 28));

    TQShadowView view;
    view.resize(100, 40);
    view.setShadowRadius(4);
    view.setShadowOffset(QSizeF(0, -2));
    EXPECT_FALSE(view.shadowPath()) << "no closure: no shadow";
    QPainterPath shape;
    shape.addRoundedRect(QRectF(20, 10, 60, 20), 6, 6);
    view.setBuildShadowPathBlock([&](const QRectF &) { return shape; });
    ASSERT_TRUE(view.shadowPath() && view.maskPath()) << "takes effect at once, without a layout pass";
    EXPECT_EQ(*view.shadowPath(), shape);
    EXPECT_FALSE(view.maskPath()->contains(QPointF(50, 20))) << "outer: the mask is everything around the shape";
    EXPECT_TRUE(view.maskPath()->contains(QPointF(-17, -17)));

    view.setInnerShadow(true);
    EXPECT_EQ(*view.maskPath(), shape);
    EXPECT_FALSE(view.shadowPath()->contains(QPointF(50, 20)));
    EXPECT_TRUE(view.shadowPath()->contains(QPointF(-17, 20)));

    view.setBuildShadowPathBlock({});
    EXPECT_TRUE(view.shadowPath()) << "removing the closure keeps the last shadow";
}

TEST(TQShadowViewTest, OuterShadowFallsAroundTheShapeAndInnerIntoIt)
{
    TQShadowView view;
    view.resize(100, 60);
    view.setShadowColor(QColor(Qt::black));
    view.setShadowRadius(3);
    view.setShadowOffset(QSizeF(0, -3));
    view.setBuildShadowPathBlock([](const QRectF &) {
        QPainterPath shape;
        shape.addRect(QRectF(20, 15, 60, 25));
        return shape;
    });
    const QImage outer = painted(view);
    EXPECT_EQ(outer.pixelColor(50, 27).alpha(), 0) << "nothing on the shape";
    EXPECT_GT(outer.pixelColor(50, 42).alpha(), 0) << "below the shape (the offset lowers it)";
    EXPECT_EQ(outer.pixelColor(2, 2).alpha(), 0) << "far away";

    view.setInnerShadow(true);
    const QImage inner = painted(view);
    EXPECT_GT(inner.pixelColor(50, 16).alpha(), 0) << "inside, along the top edge";
    EXPECT_EQ(inner.pixelColor(50, 45).alpha(), 0) << "nothing outside the shape";

    view.setShadowColor(std::nullopt);
    const QImage none = painted(view);
    EXPECT_EQ(none.pixelColor(50, 16).alpha(), 0);

    QImage sheet(220, 60, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        p.drawImage(0, 0, outer);
        p.drawImage(120, 0, inner);
    }
    EXPECT_TRUE(sheet.save(artefactsFolder() + QStringLiteral("/shadow-view.png")));
}

TEST(TQBluredViewTest, TintAndRadius)
{
    QWidget window;
    window.resize(200, 100);
    auto *stripes = new QWidget(&window);
    stripes->setGeometry(0, 0, 200, 100);
    stripes->setAutoFillBackground(true);
    QPalette palette = stripes->palette();
    palette.setColor(QPalette::Window, Qt::red);
    stripes->setPalette(palette);
    auto *blue = new QWidget(stripes);
    blue->setGeometry(100, 0, 100, 100);
    blue->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Qt::blue);
    blue->setPalette(palette);

    auto *blur = new TQBluredView(&window);
    EXPECT_EQ(blur->color(), QColor::fromRgbF(0.4588235294117647f, 0.5411764705882353f, 0.7450980392156863f, 0.17f));
    EXPECT_DOUBLE_EQ(blur->blurRadius(), 1.0);
    blur->setGeometry(50, 0, 100, 100);
    window.show();
    blur->updateBackdrop();
    const QImage sharp = blur->backdrop();
    blur->setBlurRadius(16);
    blur->setBlurRadius(16);
    blur->updateBackdrop();
    const QImage soft = blur->backdrop();
    ASSERT_FALSE(sharp.isNull());
    ASSERT_FALSE(soft.isNull());
    // Next to the red-blue edge the stronger blur mixes more.
    const QColor sharpEdge = sharp.pixelColor(46, 50);
    const QColor softEdge = soft.pixelColor(46, 50);
    EXPECT_GT(softEdge.blue(), sharpEdge.blue());

    blur->setColor(QColor(0, 255, 0, 128));
    const QImage out = blur->grab().toImage();
    EXPECT_GT(out.pixelColor(10, 50).green(), 100) << "the tint lies over the blur";
    EXPECT_TRUE(out.save(artefactsFolder() + QStringLiteral("/blured-view.png")));
}

TEST(TQUpdateLayerHandlingViewTest, TheClosureRunsAtEveryPaintPass)
{
    TQUpdateLayerHandlingView view;
    view.resize(40, 40);
    EXPECT_TRUE(TQUpdateLayerHandlingView::wantsUpdateLayer());
    EXPECT_EQ(painted(view).pixelColor(20, 20).alpha(), 0) << "no closure: the layer stays untouched";

    int passes = 0;
    view.setOnUpdateLayer([&](QPainter &painter) {
        ++passes;
        painter.fillRect(QRect(0, 0, 40, 40), Qt::magenta);
    });
    EXPECT_EQ(passes, 0) << "setting it asks for no pass";
    EXPECT_EQ(painted(view).pixelColor(20, 20), QColor(Qt::magenta));
    EXPECT_EQ(passes, 1);

    view.show();
    processEvents(50);
    const int before = passes;
    QPalette dark = view.palette();
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    view.setPalette(dark);
    EXPECT_TRUE(waitFor([&] { return passes > before; })) << "an appearance change asks for a pass";
}

} // namespace effect_views_test
