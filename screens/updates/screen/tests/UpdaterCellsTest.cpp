// The updates list's cells: an update's row (check box, names and versions as written, badges,
// listening to its item across reuse) and a section's header (three-state check box, the
// triangle, listening to its section).
#include "screens/updates/screen/UpdaterCells.h"

#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "tests/common/DarkPictureColors.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace purgo::test {
namespace {

// Changes none of the items it is handed, so a selection seen in a test was set by the test
// itself.
class RecordingCellDelegate final : public UpdaterAppItemCellDelegate
{
public:
    void onItemCheckboxClicked(const UpdaterItemPtr &item) override { clicked.push_back(item); }
    std::vector<UpdaterItemPtr> clicked;
};

// Records the request without carrying it out: after toggleExpansion a section stays as it was
// until the test calls setIsExpanded.
class RecordingSectionCellListener final : public UpdaterSectionCellViewListener
{
public:
    void toggleExpansion(const UpdatesSectionPtr &section) override { toggled.push_back(section); }
    std::vector<UpdatesSectionPtr> toggled;
};

using UpdaterCellsTest = UpdatesScreenFixture;

// The order of the rows carries the check. The two types with a badge come first, so at the third
// row the cell still has Homebrew's text and tooltip, which configureWithItem must clear. A fresh
// cell for each row would pass even if nothing were cleared.
TEST_F(UpdaterCellsTest, BadgesByTypeAndAReusedCellLosesItsBadge)
{
    struct Row
    {
        UpdaterItemType type;
        // When false, the text and the tooltip must be empty as well, not just out of sight.
        bool shown;
        const char *text;
        const char *tooltip;
    };
    const Row rows[] = {
        {UpdaterItemType::iOS, true, "iOS", ""},
        {UpdaterItemType::homebrew, true, "Homebrew", "This app is managed and updated via Homebrew"},
        {UpdaterItemType::appStore, false, "", ""},
        {UpdaterItemType::sparkle, false, "", ""},
        {UpdaterItemType::custom, false, "", ""},
    };
    std::unique_ptr<UpdaterAppItemCell> cell(UpdaterAppItemCell::make());
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.type));
        // Each row reuses the cell of the one before: a Homebrew badge must not stay on a
        // store update.
        cell->configureWithItem(update({.name = QStringLiteral("App ") + QString::number(int(row.type)), .type = row.type}));
        EXPECT_EQ(!cell->badgeView()->isHidden(), row.shown);
        EXPECT_EQ(cell->badgeLabel()->stringValue(), QString::fromUtf8(row.text));
        EXPECT_EQ(cell->badgeView()->toolTip(), QString::fromUtf8(row.tooltip));
    }
}

TEST_F(UpdaterCellsTest, NamesAndVersionsShowAsWritten)
{
    std::unique_ptr<UpdaterAppItemCell> cell(UpdaterAppItemCell::make());
    // The name holds both tags and an ampersand: a label that took it for rich text would lose the
    // tags, and one that escaped it would show entities.
    cell->configureWithItem(update({.name = QStringLiteral("<b>Bold</b> & Co")}));
    EXPECT_EQ(cell->nameLabel()->stringValue(), QStringLiteral("<b>Bold</b> & Co"));
    EXPECT_EQ(cell->versionLabel()->stringValue(), QStringLiteral("1.0"));
    EXPECT_EQ(cell->availableVersionLabel()->stringValue(), QStringLiteral("2.0"));
    EXPECT_EQ(cell->versionLabel()->accessibleName(), QStringLiteral("Installed version"));
    EXPECT_EQ(cell->availableVersionLabel()->accessibleName(), QStringLiteral("Available version"));
    // The row announces itself by the raw name. The version labels need fixed accessible names,
    // because "1.0" and "2.0" read aloud do not tell which one is installed.
    EXPECT_EQ(cell->accessibleName(), QStringLiteral("<b>Bold</b> & Co"));
    EXPECT_FALSE(cell->arrowImageView()->image().isNull()) << "the arrow between the versions";
}

TEST_F(UpdaterCellsTest, OnlyAVersionThatCanBeInstalledHereReadsAsNew)
{
    // The colour is an attribute of the text, so it is read at the first character of the
    // attributed string.
    const auto offeredColour = [](const UpdaterAppItemCell &cell) {
        return attributeAt(cell.availableVersionLabel()->attributedStringValue(), 0, TextAttribute::foregroundColor).value<QColor>();
    };
    std::unique_ptr<UpdaterAppItemCell> cell(UpdaterAppItemCell::make());
    cell->configureWithItem(update({.name = QStringLiteral("Fresh")}));
    const QColor installable = offeredColour(*cell);
    EXPECT_EQ(installable, color(FigmaColor::other_discount).resolved());
    for (const UpdateInstallRefusal refusal :
         {UpdateInstallRefusal::otherProcessor, UpdateInstallRefusal::insecureOffer, UpdateInstallRefusal::informationalOnly}) {
        SCOPED_TRACE(int(refusal));
        cell->configureWithItem(update({.name = QStringLiteral("Elsewhere"), .canBeUpdated = false, .installRefusal = refusal}));
        EXPECT_EQ(cell->availableVersionLabel()->stringValue(), QStringLiteral("2.0")) << "the version still shows";
        // Being other than green is not enough, so the next line also asks for the exact colour of
        // the installed version beside it.
        EXPECT_NE(offeredColour(*cell), installable) << "never the green of a new version";
        EXPECT_EQ(offeredColour(*cell), attributeAt(cell->versionLabel()->attributedStringValue(), 0, TextAttribute::foregroundColor).value<QColor>());
    }
}

TEST_F(UpdaterCellsTest, TheArrowBetweenTheVersionsFollowsASwitchOfAppearance)
{
    // Takes the arrow's colour from the first nearly opaque pixel, row by row. The limit of 200
    // out of 255 skips the soft edges, where premultiplied values are rounded. An image without
    // such a pixel gives an invalid QColor, which the ASSERT below catches.
    const auto arrowColour = [](const QImage &arrow) {
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                if (qAlpha(arrow.pixel(x, y)) > 200)
                    return QColor::fromRgb(qUnpremultiply(arrow.pixel(x, y))).toRgb();
        return QColor();
    };
    const QPalette before = QApplication::palette();
    ColorCatalog::setShared(darkPictureCatalog()); // a dark value for every palette colour
    std::unique_ptr<UpdaterAppItemCell> cell(UpdaterAppItemCell::make());
    cell->configureWithItem(update({.name = QStringLiteral("Arrow")}));
    // Each call draws the view again at its own size, so it sees the palette of the moment, and
    // the row's background cannot be taken for the arrow.
    const auto shown = [&] {
        // What the view paints, over nothing.
        QImage picture(cell->arrowImageView()->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        cell->arrowImageView()->drawRect(painter, QRectF());
        return picture;
    };
    const QColor light = arrowColour(shown());
    ASSERT_TRUE(light.isValid());

    // The application turns dark while the row shows (the rows are made once and kept).
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::WindowText, Qt::white);
    // The cell is not configured again after this, so the new arrow colour must come from the
    // change of palette alone.
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    const QColor darkColour = arrowColour(shown());
    // Put back before the checks, as the second of them draws the arrow again and expects the
    // light colour.
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    EXPECT_GT(darkColour.lightness(), light.lightness()) << "a light arrow on the dark row: " << light.name().toStdString() << " " << darkColour.name().toStdString();
    EXPECT_EQ(arrowColour(shown()), light) << "and back";
    ColorCatalog::setShared(nullptr);
}

TEST_F(UpdaterCellsTest, TheCheckBoxFollowsTheItemWhereverItIsTicked)
{
    const auto ready = update({.name = QStringLiteral("Ready")});
    const auto stuck = update({.name = QStringLiteral("Stuck"), .canBeUpdated = false});
    std::unique_ptr<UpdaterAppItemCell> cell(UpdaterAppItemCell::make());
    const auto delegate = std::make_shared<RecordingCellDelegate>();
    cell->setDelegate(delegate);

    cell->configureWithItem(ready);
    EXPECT_TRUE(cell->checkBoxBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(cell->checkBoxBtn()->alphaValue(), 1.0);
    EXPECT_EQ(cell->checkBoxBtn()->state(), ControlStateValue::off);
    // The item changes without a call to the cell, so the box can only follow by listening; it is
    // read after drain(), once queued notices have run.
    ready->setWithSelected(true); // as select-all or another view does
    drain();
    EXPECT_EQ(cell->checkBoxBtn()->state(), ControlStateValue::on);
    cell->checkBoxBtn()->performClick();
    ASSERT_EQ(delegate->clicked.size(), 1u);
    EXPECT_EQ(delegate->clicked.front(), ready);

    // Reused for an update the program cannot install: dimmed and disabled, yet its
    // selection shows; the first item no longer reaches the cell.
    stuck->setIsSelected(true);
    // The item was selected before this call and no drain() follows, so configureWithItem must
    // read the state at once and not wait for a change.
    cell->configureWithItem(stuck);
    EXPECT_FALSE(cell->checkBoxBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(cell->checkBoxBtn()->alphaValue(), 0.8);
    EXPECT_EQ(cell->checkBoxBtn()->state(), ControlStateValue::on);
    // The two items now hold opposite states, ready off and stuck on. A cell that still listened
    // to ready would turn its box off here.
    ready->setWithSelected(false);
    drain();
    EXPECT_EQ(cell->checkBoxBtn()->state(), ControlStateValue::on) << "still the stuck update's state";
}

TEST_F(UpdaterCellsTest, TheSectionHeaderSelectsAndDeselectsItsItems)
{
    const auto a = update({.name = QStringLiteral("A")});
    const auto b = update({.name = QStringLiteral("B")});
    // The last argument says whether the section can be selected: true enables its check box,
    // false, as in the next test, disables and dims it.
    const auto section = UpdatesSection::make(QStringLiteral("Updates from developer sites"), {a, b}, true);
    std::unique_ptr<UpdaterSectionCellView> cell(UpdaterSectionCellView::make());
    cell->configureWithSection(section);
    EXPECT_EQ(cell->titleLabel()->stringValue(), QStringLiteral("Updates from developer sites"));
    EXPECT_TRUE(cell->checkBoxBtn()->isEnabled());
    EXPECT_EQ(cell->checkBoxBtn()->image(), namedImage(QStringLiteral("checkbox0")));

    a->setWithSelected(true);
    drain();
    EXPECT_EQ(cell->checkBoxBtn()->image(), namedImage(QStringLiteral("checkbox2"))) << "the mixed picture";
    // With one of two items ticked, mixed shows in the picture only. The state still reads off, so
    // state() cannot tell mixed from nothing ticked.
    EXPECT_EQ(cell->checkBoxBtn()->state(), ControlStateValue::off);

    // From mixed, a press ticks the rest instead of clearing: a is ticked already and b joins it.
    // The press after that, from on, clears both.
    cell->checkBoxBtn()->performClick();
    drain();
    EXPECT_TRUE(a->isSelected() && b->isSelected());
    EXPECT_EQ(cell->checkBoxBtn()->state(), ControlStateValue::on);
    cell->checkBoxBtn()->performClick();
    drain();
    EXPECT_FALSE(a->isSelected() || b->isSelected());
    EXPECT_EQ(cell->checkBoxBtn()->image(), namedImage(QStringLiteral("checkbox0")));
}

TEST_F(UpdaterCellsTest, TheTriangleAsksTheListenerAndNothingHappensWithoutOne)
{
    const auto section = UpdatesSection::make(QStringLiteral("Manual"), {update({.name = QStringLiteral("M")})}, false);
    std::unique_ptr<UpdaterSectionCellView> cell(UpdaterSectionCellView::make());
    cell->configureWithSection(section);
    EXPECT_FALSE(cell->checkBoxBtn()->isEnabled()) << "not selectable";
    EXPECT_DOUBLE_EQ(cell->checkBoxBtn()->alphaValue(), 0.8);

    // Calls the handler directly before a listener is set, so it has to cope with having nobody to
    // ask.
    cell->onExpandCollapsePressed();
    EXPECT_TRUE(section->isExpanded()) << "nobody to ask: nothing changes";
    const auto listener = std::make_shared<RecordingSectionCellListener>();
    cell->setListener(listener);
    cell->onExpandCollapsePressed();
    ASSERT_EQ(listener->toggled.size(), 1u);
    EXPECT_EQ(listener->toggled.front(), section);

    // The triangle follows the section's expansion.
    section->setIsExpanded(false);
    // The section was collapsed by the test and not by the listener, so the triangle is right only
    // if the cell listens to the section itself.
    drain();
    EXPECT_FALSE(cell->triangleBtn()->isExpanded());
}

} // namespace
} // namespace purgo::test
