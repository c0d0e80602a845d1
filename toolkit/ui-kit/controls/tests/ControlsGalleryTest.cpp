// Renders the custom controls in their states for people to look at, one row per control:
// switch, popup button, disclosure triangle, row check box, segmented control, masked image and
// text, the link and raised-title buttons, the blinking button half faded and the event announcer.
// Written to <build>/artefacts/controls-gallery.png; a few pixels are checked.

#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/controls/PopupButton.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/controls/ButtonExtras.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/cocoa/EventAnnouncerView.h"
#include "toolkit/cocoa/MaskedViews.h"
#include "toolkit/cocoa/SegmentedControl.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"
#include "platform/animation/MediaTiming.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <numbers>

using namespace purgo;
using namespace purgo::test;

namespace {

// Brings each control into a chosen state, turns it into an image with grabbed() and collects the
// images in a Sheet, which draws the whole page at the end. Two process-wide settings carry the
// test: a main bundle holding pictures drawn by the small helpers here, and a media clock that the
// test moves by hand. Both are set before the first control is made and taken back when the test
// is done. The Sheet keeps only captions and images, so a control may be gone long before render()
// runs.
QFont controlsGalleryFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size, unlike a point size, does not scale with the screen's DPI, so captions keep
    // fitting the fixed 16-pixel lines of the sheet.
    font.setPixelSize(pixels);
    return font;
}

/// A triangle picture pointing right (collapsed) or down (expanded), or a check box picture.
QImage triangle(bool expanded, QColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill the area around the shape would hold
    // leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (expanded) {
        path.moveTo(3, 5);
        path.lineTo(13, 5);
        path.lineTo(8, 12);
    } else {
        path.moveTo(5, 3);
        path.lineTo(12, 8);
        path.lineTo(5, 13);
    }
    path.closeSubpath();
    painter.fillPath(path, colour);
    return image;
}

// State 0 gives a white box with a grey rim, and other values give an accent box; 1 adds a tick
// and -1 a dash. The marks are white, so the filled box has to be painted before them.
QImage checkbox(int state)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent(0, 122, 255);
    QPainterPath box;
    // The edges at 1.5 and 14.5 fall on pixel centres, so the one-pixel pen covers pixels 1 and 14
    // fully instead of tinting two neighbours by half.
    box.addRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    painter.fillPath(box, state == 0 ? QColor(Qt::white) : accent);
    painter.setPen(QPen(state == 0 ? QColor(150, 150, 150) : accent, 1));
    painter.drawPath(box);
    painter.setPen(QPen(Qt::white, 2));
    if (state == 1)
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    else if (state == -1)
        painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    return image;
}

// The chevron runs from x 5 to 12 with its tip at 8.5, the middle of the 17-pixel width. The
// colour is a parameter because one shape serves for both the normal and the hovered picture.
QImage arrow(QColor colour)
{
    QImage image(17, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(8.5, 12.5), QPointF(12, 9)}));
    return image;
}

/// A bundle of the test's own with the pictures the controls load by name.
class GalleryImages final
{
public:
    // The files are written first and the path is set last, so the bundle is complete by the time
    // it becomes the main one.
    GalleryImages()
    {
        const QString app = m_dir.path() + QStringLiteral("/Purgo.app");
        writeFile(app + QStringLiteral("/Contents/Info.plist"),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
        const QString resources = app + QStringLiteral("/Contents/Resources/");
        // QImage::save() creates no folders, so Resources has to exist before the first picture is
        // written.
        QDir().mkpath(resources);
        triangle(false, QColor(90, 90, 90)).save(resources + QStringLiteral("collapsed_btn_icon.png"));
        triangle(true, QColor(90, 90, 90)).save(resources + QStringLiteral("expanded_btn_icon.png"));
        checkbox(0).save(resources + QStringLiteral("checkbox0.png"));
        checkbox(1).save(resources + QStringLiteral("checkbox1.png"));
        // The mixed state is -1 in code, but its file carries the number 2.
        checkbox(-1).save(resources + QStringLiteral("checkbox2.png"));
        arrow(QColor(110, 110, 110)).save(resources + QStringLiteral("preferences_popup_button.png"));
        arrow(QColor(0, 122, 255)).save(resources + QStringLiteral("preferences_popup_button_hover.png"));
        platform::Bundle::setMainBundlePath(app);
    }
    // A destructor's body runs before the members are destroyed, so the global path is cleared
    // while the folder of m_dir still exists.
    ~GalleryImages() { platform::Bundle::setMainBundlePath(QString()); }
    GalleryImages(const GalleryImages &) = delete;
    GalleryImages &operator=(const GalleryImages &) = delete;

private:
    QTemporaryDir m_dir;
};

/// Grabs `widget` (shown off screen inside a white host) at its size.
QImage grabbed(QWidget &widget)
{
    // With this attribute show() goes through the normal showing steps without putting a window on
    // the screen.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    // Events posted while showing are handled here, so that their effects are in the picture.
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

/// Lays grabbed controls out row by row with a caption per row and per cell.
class Sheet final
{
public:
    void row(const QString &caption) { m_rows.append({caption, {}}); }
    // Adds to the row begun last, so row() must have been called before; last() on an empty list
    // is not allowed.
    void cell(const QString &caption, const QImage &image) { m_rows.last().cells.append({caption, image}); }

    // Works in two passes, because the image needs its full size before anything can be drawn: the
    // first adds up heights and finds the widest row, the second paints. Both passes must use the
    // same step per row, or the last rows would run off the sheet or leave a gap.
    [[nodiscard]] QImage render() const
    {
        const int captionWidth = 210;
        const int cellWidth = 200;
        int height = 10;
        int columns = 0;
        for (const Row &row : m_rows) {
            int tallest = 0;
            for (const Cell &cell : row.cells)
                tallest = std::max(tallest, cell.image.height());
            // The 34 pixels under the tallest picture hold a 2-pixel gap, the 16-pixel cell
            // caption and 16 pixels of space. A row of switches 20 high thus takes 54.
            height += tallest + 34;
            columns = std::max(columns, int(row.cells.size()));
        }
        // With three cells in the fullest row the width is 210 + 3 * 200 + 10 = 820.
        QImage sheet(captionWidth + columns * cellWidth + 10, height, QImage::Format_ARGB32);
        sheet.fill(QColor(246, 246, 246));
        QPainter painter(&sheet);
        painter.setFont(controlsGalleryFont(12));
        int y = 10;
        for (const Row &row : m_rows) {
            int tallest = 0;
            for (const Cell &cell : row.cells)
                tallest = std::max(tallest, cell.image.height());
            painter.setPen(Qt::black);
            painter.drawText(QRect(10, y, captionWidth - 10, tallest + 16), Qt::AlignVCenter, row.caption);
            for (int i = 0; i < row.cells.size(); ++i) {
                const int x = captionWidth + i * cellWidth;
                // Pictures are drawn at their own size and not cut to the column. The segmented
                // control, at least 300 wide, passes the 200 of its column, which works because it
                // is alone in its row.
                painter.drawImage(x, y, row.cells.at(i).image);
                painter.setPen(QColor(90, 90, 90));
                painter.drawText(QRect(x, y + tallest + 2, cellWidth, 16), Qt::AlignLeft, row.cells.at(i).caption);
            }
            y += tallest + 34;
        }
        return sheet;
    }

private:
    struct Cell
    {
        QString caption;
        // Taken at the time of the grab; later changes to the control do not reach it.
        QImage image;
    };
    struct Row
    {
        QString caption;
        QList<Cell> cells;
    };
    QList<Row> m_rows;
};

AttributedString styled(const QString &text, QColor colour = Qt::black)
{
    AttributedString string{text, {}};
    addAttribute(string, TextAttribute::font, controlsGalleryFont(13));
    addAttribute(string, TextAttribute::foregroundColor, colour);
    return string;
}

} // namespace

// The colour checks are EXPECTs, so a wrong pixel fails the test but the sheet is still written
// and can be looked at.
TEST(ControlsGallery, EveryControlInItsStates)
{
    // Declared before all controls and so destroyed after them: the bundle stays in place for as
    // long as any of them lives.
    GalleryImages images;
    // Animation time moves only through advance(), so a picture taken in mid-animation does not
    // depend on how fast the machine is.
    auto clock = std::make_shared<platform::ManualMediaClock>(1.0);
    platform::setMediaClock(clock);
    Sheet sheet;

    // Switch: off, on, and halfway through a user flip.
    sheet.row(QStringLiteral("TQSwitch"));
    // Outlives the loop, since each pass destroys its switch; the pixel check needs the picture of
    // the second pass.
    QImage onSwitch;
    for (int look = 0; look < 3; ++look) {
        TQSwitch sw;
        sw.resize(50, 20);
        sw.awakeFromNib();
        sw.setColors(QColor(0, 122, 255), QColor(242, 247, 252), QColor(27, 126, 224, 0x1A), QColor(254, 254, 255));
        if (look == 1)
            sw.setIsOn(true);
        if (look == 2) {
            // A press starts the animated flip, where setIsOn() above is followed by no clock
            // step. The 0.15 s must come after the press, as time passed before it would not count
            // towards the flip.
            sw.accessibilityPerformPress();
            clock->advance(0.15);
        }
        const QImage image = grabbed(sw);
        if (look == 1)
            onSwitch = image;
        sheet.cell(look == 0 ? QStringLiteral("off") : look == 1 ? QStringLiteral("on") : QStringLiteral("flip at 0.15 s"),
                   image);
    }
    EXPECT_EQ(onSwitch.pixelColor(4, 10), QColor(0, 122, 255)) << "the on track colour left of the knob";

    // Popup button: plain, hovered arrow, 2-point border.
    sheet.row(QStringLiteral("TQPopupButton"));
    QImage bordered;
    for (int look = 0; look < 3; ++look) {
        TQPopupButton popup;
        popup.resize(140, 26);
        popup.setFont(controlsGalleryFont(13));
        popup.awakeFromNib();
        popup.setBackgroundColor(QColor(255, 255, 255));
        popup.setTitleAttributes({{TextAttribute::font, controlsGalleryFont(13)}});
        popup.addItem(QStringLiteral("Every day"));
        popup.addItem(QStringLiteral("Every week"));
        popup.setIndexOfSelectedItem(1);
        // The hovered arrow is put in directly, in the same blue as the hover picture of the
        // bundle; no pointer is moved over the button.
        if (look == 1)
            popup.imageView()->setImage(arrow(QColor(0, 122, 255)));
        if (look == 2) {
            popup.setBorderWidth(2);
            popup.setBorderColor(QColor(Qt::red));
            popup.setRadius(0);
        }
        const QImage image = grabbed(popup);
        if (look == 2)
            bordered = image;
        sheet.cell(look == 0 ? QStringLiteral("normal") : look == 1 ? QStringLiteral("hover arrow") : QStringLiteral("border 2"),
                   image);
    }
    // A border of 2 covers pixel rows 0 and 1, so row 1 is red and row 2 already shows the white
    // background. Column 70 is the middle of the 140-pixel width, away from the side borders.
    EXPECT_EQ(bordered.pixelColor(70, 1), QColor(Qt::red)) << "the border lies inside the bounds";
    EXPECT_EQ(bordered.pixelColor(70, 2), QColor(Qt::white));

    // Disclosure triangle: collapsed, expanded, mid-turn.
    sheet.row(QStringLiteral("CustomDisclosureButton"));
    for (int look = 0; look < 3; ++look) {
        // As a form makes it: sized first, then set up.
        CustomDisclosureButton button(CustomDisclosureButton::FromForm{});
        button.resize(16, 16);
        button.awakeFromNib();
        if (look == 1)
            button.setState(1);
        if (look == 2) {
            button.accessibilityPerformPress();
            clock->advance(0.1);
        }
        sheet.cell(look == 0 ? QStringLiteral("collapsed") : look == 1 ? QStringLiteral("expanded") : QStringLiteral("turning"),
                   grabbed(button));
        // The picture above is taken at 0.1 s into the turn. This step goes well past its end and
        // lets the button finish, so that it is not destroyed while still turning.
        clock->advance(1.0);
        button.advanceAnimation();
    }

    // Row check box: off, on, mixed.
    sheet.row(QStringLiteral("CheckboxWithAccentBackground"));
    for (const int state : {0, 1, -1}) {
        CheckboxWithAccentBackground box;
        box.resize(16, 16);
        box.awakeFromNib();
        box.setNewState(state);
        sheet.cell(state == 0 ? QStringLiteral("off") : state == 1 ? QStringLiteral("on") : QStringLiteral("mixed"),
                   grabbed(box));
    }

    // Segmented control with the second segment selected.
    sheet.row(QStringLiteral("TQSegmentedContoller"));
    {
        TQSegmentedContoller::Style style;
        style.backgroundBorderColor = QColor(200, 200, 200);
        style.selectionColor = QColor(0, 122, 255);
        style.hoverColor = QColor(230, 230, 230);
        style.selectionBorderColor = QColor(0, 100, 220);
        style.backgroundBorderWidth = 1;
        style.backgroundCornerRadius = 6;
        style.contentInsetX = 2;
        style.contentInsetY = 2;
        TQSegmentedContoller controller(style);
        controller.setSegments({TQSegmentItem(styled(QStringLiteral("Apps")), styled(QStringLiteral("Apps"), Qt::white)),
                                TQSegmentItem(styled(QStringLiteral("Extensions")), styled(QStringLiteral("Extensions"), Qt::white)),
                                TQSegmentItem(styled(QStringLiteral("Remains")), styled(QStringLiteral("Remains"), Qt::white))},
                               true, 0);
        // At least 300 wide, more if the titles ask for it: a hint of 260 gives 300, a hint of 340
        // stays 340. The height is 28 either way.
        QWidget *view = controller.view();
        view->resize(view->sizeHint().expandedTo(QSize(300, 28)).width(), 28);
        // The image is dropped; the call is here to show the view and handle its events at the
        // final size before the selection changes.
        grabbed(*view);
        controller.selectSegment(1, false, false);
        sheet.cell(QStringLiteral("second selected"), grabbed(*view));
    }

    // Masked views: the left half under the mask.
    sheet.row(QStringLiteral("TQMasked… views"));
    {
        QWidget host;
        host.resize(160, 40);
        auto *text = new TQMaskedTextField(&host);
        text->setGeometry(0, 0, 160, 40);
        text->setFont(controlsGalleryFont(20));
        text->awakeFromNib();
        text->setDefaultColor(QColor(0, 122, 255));
        text->setMaskedColor(QColor(Qt::white));
        text->setAttributedStringValue(AttributedString{QStringLiteral("Progress"), {}});
        auto *mask = new ColoredView(&host);
        mask->setBackgroundColor(DynamicColor(QColor(0, 122, 255)));
        mask->setGeometry(0, 0, 80, 40);
        // The mask is created after the text and would lie over it, as later siblings are stacked
        // on top. Lowered, it is the blue ground on which the white half of the text is read.
        mask->lower();
        text->setMaskView(mask);
        const QImage image = grabbed(host);
        sheet.cell(QStringLiteral("text"), image);
        QImage shape(40, 40, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            // The braces end this painter before the picture is handed to the icon, so nothing is
            // still painting on it.
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            // Black only marks the shape: the checks below find red and dark grey where it was
            // painted.
            painter.setBrush(Qt::black);
            painter.drawEllipse(QRectF(2, 2, 36, 36));
        }
        QWidget imageHost;
        imageHost.resize(40, 40);
        auto *icon = new TQMaskedImageView(&imageHost);
        icon->setGeometry(0, 0, 40, 40);
        icon->awakeFromNib();
        icon->setImage(shape);
        icon->setDefaultColor(QColor(Qt::darkGray));
        icon->setMaskedColor(QColor(Qt::red));
        auto *iconMask = new QWidget(&imageHost);
        // The mask's right edge is at x 20. The checks look at 15 and 25, one on each side, in the
        // middle row of the circle, so both points lie inside the shape.
        iconMask->setGeometry(0, 0, 20, 40);
        icon->setMaskView(iconMask);
        const QImage split = grabbed(imageHost);
        sheet.cell(QStringLiteral("image"), split);
        EXPECT_EQ(split.pixelColor(15, 20), QColor(Qt::red)) << "masked colour left of the edge";
        EXPECT_EQ(split.pixelColor(25, 20), QColor(Qt::darkGray)) << "default colour right of it";
    }

    // The older screens' buttons.
    sheet.row(QStringLiteral("Title buttons"));
    {
        DarkBlueUnderlineTitleButton link;
        link.resize(120, 22);
        link.setFont(controlsGalleryFont(13));
        link.setTitle(QStringLiteral("Learn more"));
        sheet.cell(QStringLiteral("DarkBlueUnderline…"), grabbed(link));
        // The button gets a dark host, painted in the palette's Window colour, and the host is
        // grabbed instead of the button so that this ground is in the picture.
        QWidget dark;
        dark.resize(120, 22);
        dark.setAutoFillBackground(true);
        QPalette palette = dark.palette();
        palette.setColor(QPalette::Window, QColor(40, 40, 48));
        dark.setPalette(palette);
        auto *white = new WhiteTitleButton(&dark);
        white->resize(120, 22);
        white->setFont(controlsGalleryFont(13));
        white->setTitle(QStringLiteral("Raised title"));
        sheet.cell(QStringLiteral("WhiteTitleButton"), grabbed(dark));
        BlinkingButton blinking;
        blinking.resize(120, 22);
        blinking.setFont(controlsGalleryFont(13));
        blinking.setTitle(QStringLiteral("Blinking"));
        // Set by hand as one fixed step of the fade; no blinking has to be started or timed.
        blinking.setAlphaValue(0.45);
        sheet.cell(QStringLiteral("BlinkingButton at 0.45"), grabbed(blinking));
    }

    // Event announcer: its colour set by a delegate per state.
    sheet.row(QStringLiteral("TQEventAnnouncerView"));
    // The loop picks the fill itself and sends no mouse events, so the three cells differ in
    // colour alone.
    for (int look = 0; look < 3; ++look) {
        TQEventAnnouncerView view;
        view.resize(120, 30);
        view.setCornerRadius(6);
        const QColor fill = look == 0 ? QColor(235, 235, 240) : look == 1 ? QColor(215, 225, 245) : QColor(180, 200, 240);
        view.setBackgroundColor(DynamicColor(fill));
        sheet.cell(look == 0 ? QStringLiteral("normal") : look == 1 ? QStringLiteral("hovered") : QStringLiteral("pressed"),
                   grabbed(view));
    }

    // Comes before the ASSERT below, which leaves the function at once on failure and would
    // otherwise leave the test's clock set for later tests.
    platform::setMediaClock(nullptr);
    const QString out = binaryDir() + QStringLiteral("/artefacts");
    // save() fails if the folder does not exist yet.
    QDir().mkpath(out);
    ASSERT_TRUE(sheet.render().save(out + QStringLiteral("/controls-gallery.png"), "PNG"));
}

