// A text field placed narrower than its text: a truncating paragraph is truncated to the field's
// width, any other text is cut at the field's edge, and a field with room shows its text whole.
#include "toolkit/common-controls/TextField.h"

#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/tests/TextTestSupport.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <utility>

namespace purgo {
namespace {

using test::textWithBreakMode;

/// `layout` drawn alone into an image of `size`, as the field draws it.
QImage drawn(const StyledTextLayout &layout, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.draw(painter, QPointF(0, 0));
    return image;
}

QImage grabbed(TQTextField &field)
{
    QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    field.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct Row
{
    const char *name;
    LineBreakMode mode;
    double widthShare; // of the text's own width
    bool truncatedToTheField;
};

TEST(TextFieldTest, ANarrowFieldTruncatesOnlyWhatItsParagraphTruncates)
{
    const QString string = QStringLiteral("Application Support folders");
    const Row rows[] = {
        {"tail truncation, half the width", LineBreakMode::byTruncatingTail, 0.5, true},
        {"middle truncation, half the width", LineBreakMode::byTruncatingMiddle, 0.5, true},
        {"head truncation, half the width", LineBreakMode::byTruncatingHead, 0.5, true},
        {"clipping, half the width", LineBreakMode::byClipping, 0.5, false},
        {"word wrapping, half the width", LineBreakMode::byWordWrapping, 0.5, false},
        {"tail truncation, room to spare", LineBreakMode::byTruncatingTail, 1.2, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AttributedString text = textWithBreakMode(string, row.mode);
        TQTextField field;
        field.setAttributedStringValue(text);
        const QSize natural = field.sizeHint();
        ASSERT_GT(natural.width(), 40);
        field.resize(int(std::round(natural.width() * row.widthShare)), natural.height());

        StyledTextLayout whole(text, QFont());
        whole.layout(0);
        StyledTextLayout fitted(text, QFont());
        fitted.layout(field.width());
        const QImage shown = grabbed(field);
        EXPECT_EQ(shown, drawn(row.truncatedToTheField ? fitted : whole, field.size()));
        if (row.truncatedToTheField)
            EXPECT_NE(shown, drawn(whole, field.size())) << "the text is cut, not truncated";
    }
}

TEST(TextFieldTest, APartRepaintedShowsWhatTheWholeFieldShowsThere)
{
    // A field is repainted in parts (beside a spinner, under a scroll bar): each part must show
    // what the field draws there when it lays out all its glyphs, whether the text reaches the
    // part or not. The field it is compared with has the same text under a transparent run
    // background (which changes no pixel), so that it always draws its glyphs.
    QFont italic;
    italic.setItalic(true);
    italic.setPixelSize(26);
    ParagraphStyle right;
    right.alignment = TextAlignment::right;
    AttributedString rightAligned{QStringLiteral("Caches and logs"), {}};
    addAttribute(rightAligned, TextAttribute::paragraphStyle, QVariant::fromValue(right));
    const struct
    {
        const char *name;
        AttributedString text;
        QFont font;
        int extraWidth; // beyond the text's own width
        double layoutWidth;
    } fields[] = {
        {"plain", {QStringLiteral("Support files"), {}}, QFont(), 120, 0},
        {"italic, overhanging its advance", {QStringLiteral("fff Wjy"), {}}, italic, 80, 0},
        {"right-aligned in a wide box", rightAligned, QFont(), 0, 300},
        {"tail-truncated", textWithBreakMode(QStringLiteral("Application Support folders"), LineBreakMode::byTruncatingTail),
         QFont(), -60, 0},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        TQTextField field;
        TQTextField drawing;
        AttributedString underTransparent = f.text;
        addAttribute(underTransparent, TextAttribute::backgroundColor, QColor(Qt::transparent));
        for (auto [target, text] : {std::pair{&field, f.text}, std::pair{&drawing, underTransparent}}) {
            target->setDefaultFont(f.font);
            target->setPreferredMaxLayoutWidth(f.layoutWidth);
            target->setAttributedStringValue(text);
        }
        const QSize natural = field.sizeHint();
        field.resize(std::max(30, natural.width() + f.extraWidth), natural.height() + 6);
        drawing.resize(field.size());
        EXPECT_EQ(grabbed(field), grabbed(drawing));
        const int w = field.width();
        const int h = field.height();
        const QRect parts[] = {QRect(w - 2, 2, 2, 8), QRect(w - 16, 0, 14, 14), QRect(0, 0, 3, h),
                               QRect(natural.width() - 4, 0, 6, h), QRect(natural.width() + 1, 0, 5, h),
                               QRect(w / 2, h - 3, 10, 3)};
        for (const QRect &part : parts) {
            SCOPED_TRACE(testing::Message() << "part " << part.x() << "," << part.y() << " " << part.width() << "x"
                                            << part.height());
            QImage painted[2];
            for (int i = 0; i < 2; ++i) {
                painted[i] = QImage(field.size(), QImage::Format_ARGB32_Premultiplied);
                painted[i].fill(Qt::white);
                (i == 0 ? field : drawing).render(&painted[i], QPoint(), QRegion(part), QWidget::DrawChildren);
            }
            EXPECT_EQ(painted[0], painted[1]);
        }
    }
}

TEST(TextFieldTest, AFieldWiderThanItsTextPlacesItByItsAlignment)
{
    // Laid out in columns, a size or a title gets a field wider than its text: a centred text
    // must stand in the field's middle and a right-aligned one at its right edge, as a cell
    // draws them, and a left-aligned or wrapped one where it was.
    const auto inked = [](const QImage &image) {
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    const struct
    {
        const char *name;
        TextAlignment alignment;
        double layoutWidth;
        double inkMiddle; // where the ink's middle belongs, as a share of the field's width
    } rows[] = {
        {"centred", TextAlignment::center, 0, 0.5},
        {"right-aligned", TextAlignment::right, 0, 1.0},
        {"left-aligned", TextAlignment::left, 0, 0.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ParagraphStyle style;
        style.alignment = row.alignment;
        AttributedString text{QStringLiteral("Preview and Send"), {}};
        addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(style));
        TQTextField field;
        field.setPreferredMaxLayoutWidth(row.layoutWidth);
        field.setAttributedStringValue(text);
        const QSize natural = field.sizeHint();
        field.resize(natural.width() * 3, natural.height());
        const auto [left, right] = inked(grabbed(field));
        ASSERT_LE(left, right) << "the text is drawn";
        const int width = right - left;
        const double expected = row.inkMiddle * (field.width() - width) + width / 2.0;
        EXPECT_NEAR((left + right) / 2.0, expected, natural.height()) << "ink from " << left << " to " << right;
    }
}

} // namespace
} // namespace purgo
