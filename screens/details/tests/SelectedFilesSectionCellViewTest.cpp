// The title cell of the review's groups, fed by the grouping by kind, painted offscreen.
#include "screens/details/SelectedFilesSectionCellView.h"

#include "engine/texts/SelectedFilesLocalizable.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"
#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/SelectedFilesGroups.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace purgo::test {
namespace {

/// The review list's side of a grouping: one title cell per titled group.
class CellsContainer final : public ReviewDisplayItemsContainer
{
public:
    // The host is not owned and must outlive this object. It also needs a layout before the first
    // group arrives, because layout() is used without a check.
    explicit CellsContainer(QWidget *host) : m_host(host) {}
    void addFileGroupWithName(const std::optional<QString> &name, const QList<ReviewDisplayItemPtr> &items) override
    {
        // A group without a name or without items gets no title cell, so the number of cells
        // equals the number of titled groups that hold something.
        if (!name || items.isEmpty())
            return;
        // The host owns the cell as its parent. The cells list keeps plain pointers, good only
        // while the host lives.
        auto *cell = new SelectedFilesSectionCellView(m_host);
        cell->configureWithTitle(*name);
        m_host->layout()->addWidget(cell);
        cells.append(cell);
    }
    void addFileGroupItems(const QList<ReviewDisplayItemPtr> &) override {}
    QList<SelectedFilesSectionCellView *> cells;

private:
    QWidget *m_host;
};

/// A row of a given kind.
class KindRow final : public ReviewDisplayItem
{
public:
    // Takes the kind as a bare number, so that a test can also make a row of a kind the grouping
    // has no group for.
    explicit KindRow(std::int32_t kind) : ReviewDisplayItem(kind) {}
};

// Takes the top left pixel as the background and looks for one that differs. An evenly filled
// image has no ink whatever its colour, and the image needs at least one pixel. It relies on
// nothing being drawn in that corner.
bool hasInk(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background)
                return true;
        }
    }
    return false;
}

TEST(SelectedFilesSectionCellViewTest, GroupTitlesAsTheReviewShowsThem)
{
    // Extensions, startup programs and a kind this grouping does not know (left out).
    const auto info = RemoverDisplayInfo::make();
    info->addReviewDisplayItem(ReviewDisplayItem::create<KindRow>(ReviewDisplayItemType::Extension));
    info->addReviewDisplayItem(ReviewDisplayItem::create<KindRow>(ReviewDisplayItemType::StartupItem));
    // No group takes kind 7, so three rows go in and only two titles come out below.
    info->addReviewDisplayItem(ReviewDisplayItem::create<KindRow>(7));
    SelectedFilesGroupsByType groups;
    groups.addItemsFrom(info);
    EXPECT_FALSE(groups.selectedSize()) << "a total of 0 is no size";

    QWidget host;
    // The layout has to be there before the container adds cells. Without margins and spacing,
    // three cells fill exactly three cell heights, which the resize and the height check below
    // count on.
    host.setLayout(new QVBoxLayout);
    host.layout()->setContentsMargins(0, 0, 0, 0);
    host.layout()->setSpacing(0);
    CellsContainer container(&host);
    groups.addTo(container);
    // Stops the test on a wrong count, since the next lines index into the list.
    ASSERT_EQ(container.cells.size(), 2);
    EXPECT_EQ(container.cells[0]->titleField()->stringValue(), SelectedFilesLocalizable::groupExtensions());
    EXPECT_EQ(container.cells[1]->titleField()->stringValue(), SelectedFilesLocalizable::groupStartupPrograms());

    // A title holding an escaped name shows the name unchanged and reads no tag in it.
    container.addFileGroupWithName(QStringLiteral("<b>") + prepareString(QStringLiteral("R&D <i>Tools")) + QStringLiteral("</b>"),
                                   {ReviewDisplayItem::create<KindRow>(ReviewDisplayItemType::Extension)});
    ASSERT_EQ(container.cells.size(), 3);
    // The bold tags around the name are read as markup and vanish, while the ampersand and the tag
    // inside the name, escaped by prepareString, come back as ordinary characters.
    EXPECT_EQ(container.cells[2]->titleField()->stringValue(), QStringLiteral("R&D <i>Tools"));

    host.resize(360, 3 * SelectedFilesSectionCellView::CellHeight);
    host.show();
    const QImage picture = host.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    for (SelectedFilesSectionCellView *cell : container.cells) {
        // Each cell is pictured by itself, so that the ink of one title cannot hide a neighbour
        // that drew nothing.
        const QImage one = cell->grab().toImage();
        EXPECT_EQ(one.height(), SelectedFilesSectionCellView::CellHeight);
        EXPECT_TRUE(hasInk(one)) << "the title is drawn";
        EXPECT_GE(cell->titleField()->x(), SelectedFilesSectionCellView::TitleInset);
    }
    const QString folder = binaryDir() + QStringLiteral("/screenshots/details");
    // Creates the missing parent folders too; saving a picture does not create them and would
    // fail.
    QDir().mkpath(folder);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/review-group-cells.png")));
}

} // namespace
} // namespace purgo::test
