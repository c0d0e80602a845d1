// Renders the view kit for people to look at: a window with its own title-bar buttons in both
// image sets, a window hosting a sheet over its blurred content, the list and panel drawing
// helpers, the popup main view, and the drawing and text views. Written to
// <build>/artefacts/views-gallery.png; a few pixels are checked.

#include "foundation/base/TextAttributes.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/PopupWindowMainView.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/TextView.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

using namespace purgo;
using namespace purgo::test;

namespace {

// Naming the family and giving the size in pixels keeps the text independent of the platform's
// default font and of point-to-pixel scaling.
QFont galleryFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A window with its own buttons over a popup-style content view, grabbed as the key window.
QImage controlsWindow(WindowWithCustomControls::ControlsType type, const QString &title)
{
    WindowWithCustomControls window(QRect(60, 60, 360, 200), WindowStyleMask::titled | WindowStyleMask::closable
                                                                  | WindowStyleMask::miniaturizable
                                                                  | WindowStyleMask::resizable);
    // Created without a parent and handed to the window below; the label and text view then become
    // its children and move with it.
    auto *content = new PopupWindowMainView;
    content->setCornerRadius(CommonComponentsDrawer::popupWindowsCornerRadius);
    window.setContentView(content);
    window.setControlsType(type);
    auto *label = new QLabel(title, content);
    label->setFont(galleryFont(14, true));
    // Starts at x 100, clear of the close button that the test samples near x 30, and ends at y
    // 36, above the sampled header pixel at y 42.
    label->setGeometry(100, 12, 240, 24);
    auto *text = new TQTextView(content);
    text->setDefaultFont(galleryFont(13));
    AttributedString body{QStringLiteral("Styled text with a link in it, laid out by the text view."), {}};
    // Characters 19 to 22 are the word "link". The three attributes share this range, so a change
    // to the sentence before that word means moving all three.
    addAttribute(body, TextAttribute::link, QUrl(QStringLiteral("https://example.com")), 19, 4);
    addAttribute(body, TextAttribute::foregroundColor, QColor(0x21, 0x61, 0xC1), 19, 4);
    addAttribute(body, TextAttribute::underlineStyle, int(underlineStyleSingle), 19, 4);
    text->setAttributedString(body);
    text->setGeometry(20, 70, 320, 60);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void and
    // this one returns the picture.
    EXPECT_TRUE(showAndActivate(&window));
    // Comes after activation so that the buttons are brought up to date for a key window; the test
    // expects a red close button in the grab.
    window.updateButtons();
    processEvents(20);
    return window.grab().toImage();
}

// A parent window with a sheet hosted over it: the parent's picture with the sheet laid on.
QImage hostedSheet()
{
    // Declared before the sheet and the host, so it is destroyed after both.
    Window parent(QRect(500, 60, 360, 220), WindowStyleMask::titled | WindowStyleMask::closable);
    parent.setTitlebarAppearsTransparent(true);
    parent.setTitleVisibility(WindowTitleVisibility::hidden);
    auto *content = new ColoredView;
    content->setBackgroundColor(color(FigmaColor::bg_10));
    parent.setContentView(content);
    // Stripes are 44 wide with gaps of 12: the first covers x 16 to 60 and the last 296 to 340 of
    // the 360 available. The strong colours make the blur visible, and the test compares a pixel
    // in the middle of the first stripe (hue 0) with its unblurred colour.
    for (int i = 0; i < 6; ++i) {
        auto *stripe = new ColoredView(content);
        stripe->setBackgroundColor(DynamicColor(QColor::fromHsv(i * 50, 160, 230)));
        stripe->setCornerRadius(6);
        stripe->setGeometry(16 + i * 56, 20, 44, 180);
    }
    EXPECT_TRUE(showAndActivate(&parent));

    Window sheet(QRect(0, 0, 220, 110), WindowStyleMask::titled);
    // The window itself is see-through, so the corners outside the panel's rounded shape show the
    // parent instead of a solid rectangle.
    sheet.setOpaque(false);
    sheet.setBackgroundColor(QColor(Qt::transparent));
    sheet.setTitlebarAppearsTransparent(true);
    sheet.setTitleVisibility(WindowTitleVisibility::hidden);
    auto *panel = new BorderedView;
    panel->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
    panel->setFillColor(DynamicColor(QColor(Qt::white)));
    panel->setBorderColor(color(FigmaColor::stroke_1));
    panel->setBorderWidth(1);
    panel->setCornerRadius(12);
    sheet.setContentView(panel);
    auto *message = new NSUnsmoothableTextView(panel);
    message->setDefaultFont(galleryFont(13));
    message->setString(QStringLiteral("A hosted sheet: the parent is blocked and blurred."));
    message->setGeometry(10, 20, 200, 70);

    auto host = CustomSheetController::make(&parent);
    host->beginSheetWithWindow(&sheet);
    // Lets the overlay be laid out and painted before the parent is grabbed.
    processEvents(50);
    // A grab holds one window and its child widgets, so the sheet, a window of its own, has to be
    // painted on afterwards. The difference between the two frame corners turns its screen
    // position into one inside the parent's picture.
    QImage picture = parent.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawImage(sheet.frameGeometry().topLeft() - parent.frameGeometry().topLeft(), sheet.grab().toImage());
    }
    // Ends the session while both windows are still alive; they are destroyed when the function
    // returns.
    host->endSheet();
    return picture;
}

// The list and panel shapes of the drawing helpers.
QImage drawingHelpers()
{
    // The height of 300 holds four cells from 10 to 170, the separator at 180, the section from
    // 190 to 240 and the two boxes from 250 to 290. Anything added below needs a taller image and
    // then more room in the gallery.
    QImage image(360, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(color(FigmaColor::bg_3).resolved());
    QPainter painter(&image);
    const CellBackgroundType types[] = {CellBackgroundType::single, CellBackgroundType::top, CellBackgroundType::middle,
                                        CellBackgroundType::bottom};
    for (int i = 0; i < 4; ++i) {
        // Saving and restoring undoes both the shift and the clip, so cell i starts at 10 + i * 40
        // from the image's top; without it the offsets would add up and the clips would intersect
        // to nothing.
        painter.save();
        painter.translate(0, 10 + i * 40);
        painter.setClipRect(QRectF(0, 0, 360, 40));
        // The first cell uses the overload that picks its own colours from a flag, here true for
        // selected. The test samples its centre at (180, 30), as the cell covers y 10 to 50.
        if (i == 0)
            CommonComponentsDrawer::drawCellBackgroundInRect(painter, QRectF(0, 0, 360, 40), true, types[i]);
        else
            CommonComponentsDrawer::drawCellBackgroundInRect(painter, QRectF(0, 0, 360, 40),
                                                             CommonComponentsDrawer::defaultCellFillColor(), types[i],
                                                             EdgeInsets{3, 18, 3, 18}, color(FigmaColor::stroke_1),
                                                             color(FigmaColor::bg_6), true);
        painter.restore();
    }
    painter.save();
    // From here the shifts do add up: 180, then 190, then 250, until the restore at the end.
    painter.translate(0, 180);
    CommonComponentsDrawer::drawGradientSeparatorWithRect(painter, QRectF(18, 0, 324, 1));
    painter.translate(0, 10);
    CommonComponentsDrawer::drawSectionInRect(painter, QRectF(0, 0, 360, 50), CommonComponentsDrawer::defaultCellFillColor(),
                                              DynamicColor(QColor(Qt::white)), EdgeInsets{});
    painter.translate(0, 60);
    CommonComponentsDrawer::drawRectWithGradiendBorderInRect(painter, QRectF(18, 0, 150, 40), 10,
                                                             DynamicColor(QColor(Qt::white)),
                                                             DynamicColor(QColor(0xff, 0x5f, 0x57)),
                                                             DynamicColor(QColor(0x21, 0x61, 0xC1)));
    CommonComponentsDrawer::drawRectangleWithRect(painter, QRectF(190, 0, 150, 40), 8, DynamicColor(QColor(0xFE, 0xF3, 0xD7)),
                                                  color(FigmaColor::stroke_1), 2);
    painter.restore();
    return image;
}

} // namespace

TEST(ViewsGallery, RendersWindowsSheetsHelpersAndViews)
{
    const QImage legacy = controlsWindow(WindowWithCustomControls::ControlsType::legacy, QStringLiteral("Legacy buttons"));
    const QImage modern = controlsWindow(WindowWithCustomControls::ControlsType::modern, QStringLiteral("Modern buttons"));
    const QImage sheet = hostedSheet();
    const QImage helpers = drawingHelpers();

    const int gap = 20;
    // Two columns of 380 and rows of 240 and 320, with a gap around and between them: 820 by 620.
    // The slots are larger than the 360 wide pictures, so neighbours do not overlap.
    QImage gallery(gap * 3 + 380 * 2, gap * 3 + 240 + 320, QImage::Format_ARGB32_Premultiplied);
    gallery.fill(QColor(0x8a, 0x93, 0xa3));
    {
        // The inner scope ends painting before the image is saved.
        QPainter painter(&gallery);
        painter.drawImage(QPoint(gap, gap), legacy);
        painter.drawImage(QPoint(gap * 2 + 380, gap), modern);
        painter.drawImage(QPoint(gap, gap * 2 + 240), sheet);
        painter.drawImage(QPoint(gap * 2 + 380, gap * 2 + 240), helpers);
    }
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    // mkpath creates missing parent folders and also succeeds when the folder exists, so repeated
    // runs work.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(gallery.save(folder + QStringLiteral("/views-gallery.png"), "PNG"));

    // The red close button of the key window sits at the controls' offset (24, 24).
    const QColor close = legacy.pixelColor(QPoint(24 + 6, 24 + 6) * legacy.devicePixelRatio());
    // Loose bounds instead of an exact colour leave room for shading and smoothing, yet rule out a
    // grey button, whose red and green would be about equal.
    EXPECT_GT(close.red(), 200);
    EXPECT_LT(close.green(), 130);
    // The popup's header band fills the top of the content, the body below it is bg_10.
    EXPECT_EQ(legacy.pixelColor(QPoint(200, 42)), color(FigmaColor::pop_up_bg1).resolved());
    // y 150 lies below the text view, which ends at 130 in the content, so no glyph can colour the
    // sample.
    EXPECT_EQ(legacy.pixelColor(QPoint(200, 150)), color(FigmaColor::bg_10).resolved());
    // The selected single card is filled with bg_4.
    EXPECT_EQ(helpers.pixelColor(QPoint(180, 30)), color(FigmaColor::bg_4).resolved());
    // Beside the hosted sheet the parent's content shows through the blurred, tinted overlay.
    EXPECT_NE(sheet.pixelColor(QPoint(38, 100)), QColor::fromHsv(0, 160, 230));
}
