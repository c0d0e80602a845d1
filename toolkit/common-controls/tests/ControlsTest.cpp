// The padded cells, the support checkbox, the link button and subview pinning.

#include "toolkit/common-controls/LinkButton.h"
#include "toolkit/common-controls/PaddedButtonCells.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace purgo {
namespace {

// Records the frames the base drawing receives.
class RecordingPaddedCell final : public ButtonCellWithPadding
{
};

// Calls drawTitle twice over: once without a painter, to read the frame it returns, and once
// painting into an image, to see where the ink really lands.
TEST(PaddedButtonCellTest, MovesImageAndTitleAndReturnsTheMovedFrameWithoutPainter)
{
    RecordingPaddedCell cell;
    EXPECT_EQ(cell.textPaddingLeft, 0.0);
    EXPECT_EQ(cell.imagePaddingTop, 0.0);
    cell.textPaddingLeft = 8;
    cell.textPaddingTop = 0.5;
    // The padding moves the frame and leaves its size alone: 10 + 8 = 18 and 20 + 0.5 = 20.5,
    // still 100 by 18.
    const QRectF frame(10, 20, 100, 18);
    // No drawing under way: nothing is drawn, the moved frame still comes back.
    EXPECT_EQ(cell.drawTitle(nullptr, AttributedString{QStringLiteral("Title"), {}}, frame, nullptr),
              QRectF(18, 20.5, 100, 18));

    // With a painter the title lands moved: compare the leftmost inked column with a plain cell.
    const auto leftInk = [](ButtonCell &c) {
        QImage image(QSize(200, 40), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. White gives the ink search below a background far
        // above its lightness limit of 128.
        image.fill(Qt::white);
        QPainter painter(&image);
        AttributedString title{QStringLiteral("Title"), {}};
        // Left alignment ties the first inked column to the frame's x, not to the space left over
        // beside the text.
        ParagraphStyle left;
        left.alignment = TextAlignment::left;
        addAttribute(title, TextAttribute::paragraphStyle, QVariant::fromValue(left));
        c.drawTitle(&painter, title, QRectF(10, 5, 150, 30), nullptr);
        painter.end();
        // Columns are the outer loop, so the first dark pixel met is the leftmost one, at whatever
        // height it lies.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y).lightness() < 128)
                    return x;
            }
        }
        // No column of -1 exists, so it marks an image without ink.
        return -1;
    };
    ButtonCell plain;
    const int plainInk = leftInk(plain);
    const int paddedInk = leftInk(cell);
    // Must hold before the subtraction means anything: a blank plain image (-1) and padded ink at
    // column 7 would differ by 8 too.
    ASSERT_GE(plainInk, 0);
    EXPECT_EQ(paddedInk - plainInk, 8);
}

// The system version is passed in as a flag, so both rows run on whatever system hosts the test.
// Only the left padding depends on it; the top one is -0.5 in both.
TEST(PaddedButtonCellTest, LoadedPaddingsBySystemVersion)
{
    struct Row
    {
        const char *name;
        bool macOS11;
        double preferences;
        double p8605;
    };
    for (const Row &row : {Row{"macOS 11", true, 14, 8}, Row{"macOS 10.15", false, 12, 6}}) {
        SCOPED_TRACE(row.name);
        TQPreferencesCheckboxButtonCell preferences;
        preferences.applyPaddings(row.macOS11);
        EXPECT_EQ(preferences.textPaddingLeft, row.preferences);
        EXPECT_EQ(preferences.textPaddingTop, -0.5);
        EXPECT_EQ(preferences.imagePaddingLeft, 0.0);
        TQPreferencesCheckboxButtonP8605Cell narrow;
        narrow.applyPaddings(row.macOS11);
        EXPECT_EQ(narrow.textPaddingLeft, row.p8605);
        EXPECT_EQ(narrow.textPaddingTop, -0.5);
    }
}

TEST(SupportDialogCheckboxTest, WiderByTwicePaddingAndCellPaddingsOnLoad)
{
    SupportDialogCheckboxButtton checkbox;
    checkbox.setTitle(QStringLiteral("Attach system information"));
    Button plain;
    plain.setTitle(QStringLiteral("Attach system information"));
    // The button adds the cell's padding of 8 on both sides, 2 x 8 = 16, and nothing to the
    // height.
    EXPECT_EQ(checkbox.intrinsicContentSize().width(), plain.intrinsicContentSize().width() + 16);
    EXPECT_EQ(checkbox.intrinsicContentSize().height(), plain.intrinsicContentSize().height());

    SupportDialogCheckboxCell cell;
    EXPECT_EQ(cell.textPaddingLeft, 0.0);
    // The paddings are set here and not by the constructor: a cell made in code keeps 0 until this
    // call.
    cell.awakeFromNib();
    EXPECT_EQ(cell.textPaddingLeft, 8.0);
    EXPECT_EQ(cell.textPaddingTop, 0.5);
    EXPECT_EQ(cell.imagePaddingLeft, 0.0);
    EXPECT_EQ(cell.drawTitle(nullptr, {}, QRectF(0, 0, 50, 10), nullptr), QRectF(8, 0.5, 50, 10));
}

// Changes the letters and adds an attribute, so a test can tell a restyled title from the raw one
// by either.
class UpperStyle final : public AttributedStringGenerator
{
public:
    AttributedString attributedString(const QString &text) const override
    {
        AttributedString out{text.toUpper(), {}};
        addAttribute(out, TextAttribute::underlineStyle, 1);
        return out;
    }
    QString prepare(const QString &text) const override { return text; }
};

TEST(LinkButtonTest, RestyledOnlyWhenTheTitleIsSet)
{
    TQCustomLinkButton button;
    EXPECT_FALSE(button.url());
    EXPECT_FALSE(button.color());
    EXPECT_EQ(button.linkStyle(), nullptr);
    button.setTitle(QStringLiteral("Learn more"));
    EXPECT_EQ(button.attributedTitle().string, QStringLiteral("Learn more"));
    button.setLinkStyle(std::make_shared<UpperStyle>());
    EXPECT_EQ(button.attributedTitle().string, QStringLiteral("Learn more")); // not yet
    // The same text again on purpose: setting an equal title must still run the style, so setTitle
    // may not return early when nothing seems to change.
    button.setTitle(QStringLiteral("Learn more"));
    EXPECT_EQ(button.attributedTitle().string, QStringLiteral("LEARN MORE"));
    EXPECT_EQ(attributeAt(button.attributedTitle(), 0, TextAttribute::underlineStyle).toInt(), 1);

    button.resize(120, 24);
    // Comes after the resize, because the rectangle expected below is the button's whole area at
    // its new size.
    button.invalidateCursorRects();
    ASSERT_EQ(button.cursorRects().size(), 1);
    EXPECT_EQ(button.cursorRects().constFirst(), (CursorRect{QRectF(0, 0, 120, 24), Qt::PointingHandCursor}));
}

// Of the attributes tried, left, top, width and height give one constraint each; the others give
// none.
TEST(SubviewPinningTest, AttributeSets)
{
    struct Row
    {
        const char *name;
        QList<LayoutAttribute> attributes;
        qsizetype constraints;
    };
    const QList<Row> rows{
        {"fill", {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height}, 4},
        {"edges the pinning ignores",
         {LayoutAttribute::right, LayoutAttribute::bottom, LayoutAttribute::leading, LayoutAttribute::trailing,
          LayoutAttribute::centerX, LayoutAttribute::centerY},
         0},
        {"width only", {LayoutAttribute::width}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget container;
        container.resize(200, 100);
        // An earlier child makes the order check below meaningful; a subview alone would be last
        // in any case.
        auto *other = new QWidget(&container);
        // Made without a parent: the pinning call gives it to the container, which then deletes it
        // at the end of the round.
        auto *subview = new QWidget;
        addSubviewPinning(&container, subview, row.attributes);
        EXPECT_EQ(subview->parentWidget(), &container);
        // Holds for the row with no constraints too, so the pinning call itself sets the starting
        // geometry, without waiting for a layout.
        EXPECT_EQ(subview->geometry(), QRect(0, 0, 200, 100));
        EXPECT_FALSE(translatesAutoresizingMaskIntoConstraints(subview));
        EXPECT_EQ(LayoutConstraint::constraintsAffecting(subview).size(), row.constraints);
        // On top of what was there.
        EXPECT_EQ(container.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).constLast(), subview);
        Q_UNUSED(other)
    }

    // Filling pins follow the container's size.
    QWidget container;
    container.resize(200, 100);
    auto *subview = new QWidget;
    addSubviewPinning(&container, subview,
                      {LayoutAttribute::left, LayoutAttribute::top, LayoutAttribute::width, LayoutAttribute::height});
    container.show();
    container.resize(320, 60);
    // Runs the layout at once, so the check below doesn't depend on when the event loop would get
    // to it.
    LayoutConstraint::layoutViews(&container);
    EXPECT_EQ(subview->geometry(), QRect(0, 0, 320, 60));
}

} // namespace
} // namespace purgo
