// A text field placed narrower than its text: a truncating paragraph is truncated to the field's
// width, any other text is cut at the field's edge, and a field with room shows its text whole.
#include "packages/common-controls/TextField.h"

#include "packages/cocoa/StyledText.h"
#include "packages/common-controls/tests/TextTestSupport.h"
#include "packages/foundation/base/TextAttributes.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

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

} // namespace
} // namespace purgo
