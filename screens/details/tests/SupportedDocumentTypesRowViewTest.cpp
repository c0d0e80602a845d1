// The supported-file-type row: separator rule, selection card colours while emphasised and not,
// and grabs of the four states.
#include "screens/details/SupportedDocumentTypesItemRowView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Pins down when a row draws its bottom line: only with both flags false. Either flag alone, or
// both together, must give no rectangle at all, not an empty one.
TEST(SupportedDocumentTypesRowViewTest, SeparatorRule)
{
    const QRectF bounds(0, 0, 300, 40);
    // With a side inset of 18 the width is 300 - 2 * 18 = 264, and y = 40 - 1 = 39 puts the
    // one-pixel line on the last pixel row.
    EXPECT_EQ(SupportedDocumentTypesItemRowView::separatorRect(bounds, false, false), QRectF(18, 39, 264, 1));
    EXPECT_EQ(SupportedDocumentTypesItemRowView::separatorRect(bounds, true, false), std::nullopt);
    EXPECT_EQ(SupportedDocumentTypesItemRowView::separatorRect(bounds, false, true), std::nullopt);
    EXPECT_EQ(SupportedDocumentTypesItemRowView::separatorRect(bounds, true, true), std::nullopt);
}

// Paints one row, without showing it, onto a white image of the row's exact size, so a pixel that
// is still white afterwards was not coloured by the row.
QImage renderRow(bool selected, bool emphasized, bool nextSelected)
{
    SupportedDocumentTypesItemRowView row;
    row.resize(300, 40);
    row.setRowSelected(selected);
    row.setEmphasized(emphasized);
    row.setNextRowSelected(nextSelected);
    QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be filled before anything is painted on it.
    image.fill(Qt::white);
    // Leaving out DrawWindowBackground keeps the palette's background off the image; otherwise the
    // comparisons with white would depend on the platform's colours.
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(SupportedDocumentTypesRowViewTest, StatesAreDrawn)
{
    struct State { const char *name; bool selected; bool emphasized; bool nextSelected; };
    const State states[] = {{"plain", false, false, false}, {"selected", true, false, false},
                            {"emphasised", true, true, false}, {"next-selected", false, false, true}};
    const QString artefacts = test::binaryDir() + QStringLiteral("/artefacts");
    // QImage::save does not create missing folders.
    QDir().mkpath(artefacts);
    QHash<QString, QImage> images;
    for (const State &state : states) {
        const QImage image = renderRow(state.selected, state.emphasized, state.nextSelected);
        image.save(artefacts + QStringLiteral("/supported-document-type-row-%1.png").arg(QLatin1String(state.name)));
        images.insert(QLatin1String(state.name), image);
    }
    // The separator line sits at the bottom, inside the side insets.
    EXPECT_NE(images[QStringLiteral("plain")].pixel(150, 39), qRgb(255, 255, 255));
    // x = 5 lies left of the inset of 18, while x = 150 is the middle of the line.
    EXPECT_EQ(images[QStringLiteral("plain")].pixel(5, 39), qRgb(255, 255, 255));
    EXPECT_EQ(images[QStringLiteral("next-selected")].pixel(150, 39), qRgb(255, 255, 255));
    // The card's fill changes with emphasis.
    const QColor emphasised = images[QStringLiteral("emphasised")].pixelColor(150, 20);
    const QColor selected = images[QStringLiteral("selected")].pixelColor(150, 20);
    EXPECT_NE(emphasised, selected);
    EXPECT_EQ(images[QStringLiteral("plain")].pixel(150, 20), qRgb(255, 255, 255)) << "an unselected row has no background";
}

} // namespace
} // namespace purgo
