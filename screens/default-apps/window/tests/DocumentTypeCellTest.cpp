// The rows of the document-type list: the count, its colour, the tool tips, the hover button, a
// new default shown without a reload, and the listener moving with a cell configured again.
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "screens/default-apps/window/DefaultApplicationCell.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "screens/default-apps/window/tests/OpenWithFixture.h"

#include <QtGui/QCursor>

namespace purgo::test {
namespace {

// Checks what a document-type cell shows when it stands alone, inside a row view or beside another
// cell in a window. configureWithContainer() is the centre: it fills the labels and makes the cell
// a listener of the type, so a later setDefaultApplication() on that type changes the cell with no
// further call. The class adds nothing to OpenWithFixture but a suite name of its own.
class DocumentTypeCellTest : public OpenWithFixture
{
};

TEST_F(DocumentTypeCellTest, TheCountTakesTheWordItsNumberNeedsAndItsColourFollowsTheSelectionAlone)
{
    struct Case
    {
        int apps;
        const char *text;
    };
    // One alone takes the singular; 2 and 12 take the plural.
    for (const Case &c : {Case{12, "12 Apps"}, Case{1, "1 App"}, Case{2, "2 Apps"}}) {
        SCOPED_TRACE(c.text);
        const auto t = typeWithApps(QStringLiteral("public.plain-text"), c.apps, {QStringLiteral("txt")});
        DefaultApplicationCell cell;
        cell.configureWithContainer(t);
        EXPECT_EQ(cell.applicationsCountLabel()->stringValue(), QString::fromLatin1(c.text));
    }

    const auto t = typeWithApps(QStringLiteral("public.plain-text"), 2, {QStringLiteral("txt")});
    TableRowView row;
    // Parented to the row, which deletes it at the end of the test. The parent matters for the
    // selection too: the row is told that it is selected, and the cell has to learn it from there.
    auto *cell = new DefaultApplicationCell(&row);
    cell->configureWithContainer(t);
    // Taken before the row is selected. Attributed strings carry their styling, so the comparisons
    // below catch a changed colour and not just a changed word.
    const AttributedString extension = cell->extensionField()->attributedStringValue();
    const AttributedString kind = cell->descriptionField()->attributedStringValue();
    const AttributedString name = cell->selectedAppNameLabel()->attributedStringValue();
    const AttributedString countAtRest = cell->applicationsCountLabel()->attributedStringValue();
    EXPECT_EQ(cell->countColour(), 274);
    row.setSelected(true);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(cell->countColour(), 276);
    // The words are "2 Apps" both times, so the difference has to come from the attributes.
    EXPECT_NE(cell->applicationsCountLabel()->attributedStringValue(), countAtRest);
    EXPECT_EQ(cell->extensionField()->attributedStringValue(), extension);
    EXPECT_EQ(cell->descriptionField()->attributedStringValue(), kind);
    EXPECT_EQ(cell->selectedAppNameLabel()->attributedStringValue(), name);
    // Deselecting must bring back exactly the first string, colour included.
    row.setSelected(false);
    EXPECT_EQ(cell->applicationsCountLabel()->attributedStringValue(), countAtRest);
}

TEST_F(DocumentTypeCellTest, LongExtensionListsShowTheWholeListAsToolTip)
{
    const QStringList five{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"), QStringLiteral("xht"),
                           QStringLiteral("xhtml")};
    DefaultApplicationCell cell;
    cell.resize(300, 64);
    // Five extensions are too many for the line, so the cell sets the whole list as its own tip
    // and turns the automatic one off.
    cell.configureWithContainer(typeWithApps(QStringLiteral("public.html"), 1, five, QStringLiteral("Web page")));
    EXPECT_EQ(cell.extensionField()->toolTip(), QStringLiteral("htm, html, shtml, xht, xhtml"));
    EXPECT_FALSE(cell.extensionField()->allowsExpansionToolTips());
    EXPECT_EQ(cell.showInFinderButton()->toolTip(), QStringLiteral("Show all the files with Kind \"Web page\""));

    // The same cell for a short list: no tool tip of its own, the system's while the text is cut.
    cell.configureWithContainer(typeWithApps(QStringLiteral("public.plain-text"), 1, {QStringLiteral("txt")}));
    EXPECT_TRUE(cell.extensionField()->toolTip().isEmpty());
    EXPECT_TRUE(cell.extensionField()->allowsExpansionToolTips());
    EXPECT_TRUE(cell.extensionField()->effectiveToolTip().isEmpty()) << "the text fits";
    // Four pixels cannot hold "txt", so the tip in effect becomes the full text, although no tip
    // has been set.
    cell.extensionField()->resize(4, 18);
    EXPECT_EQ(cell.extensionField()->effectiveToolTip(), QStringLiteral("txt"));
}

TEST_F(DocumentTypeCellTest, TheButtonShowsOnTheHoveredRowOnly)
{
    QWidget window;
    window.resize(400, 140);
    auto *first = new DefaultApplicationCell(&window);
    auto *second = new DefaultApplicationCell(&window);
    first->setGeometry(0, 0, 400, 64);
    second->setGeometry(0, 64, 400, 64);
    first->configureWithContainer(typeWithApps(QStringLiteral("public.plain-text"), 1, {QStringLiteral("txt")}));
    second->configureWithContainer(typeWithApps(QStringLiteral("public.png"), 1, {QStringLiteral("png")}));
    ASSERT_TRUE(showAndActivate(&window));
    // The pointer is moved as well as the handler called, so the two agree on which row is
    // hovered. The second cell starts at y 64, right below the first.
    QCursor::setPos(first->mapToGlobal(QPoint(100, 30)));
    first->mouseEntered({});
    EXPECT_TRUE(first->showInFinderButton()->isVisible());
    EXPECT_FALSE(second->showInFinderButton()->isVisible());
    QCursor::setPos(second->mapToGlobal(QPoint(100, 30)));
    first->mouseExited({});
    second->mouseEntered({});
    EXPECT_FALSE(first->showInFinderButton()->isVisible());
    EXPECT_TRUE(second->showInFinderButton()->isVisible());
    // The pointer is still over this row, yet the button goes; it takes a new hover to bring it
    // back.
    second->refreshContent();
    EXPECT_FALSE(second->showInFinderButton()->isVisible()) << "a refresh starts hidden";
    // Moves the pointer away, so that it does not rest over the widgets of a later test.
    QCursor::setPos(QPoint(5, 5));
}

TEST_F(DocumentTypeCellTest, ANewDefaultShowsAtOnceAndTheListenerMovesWithTheCell)
{
    const auto notes = item(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), QStringLiteral("public.plain-text"),
                            {QStringLiteral("txt")}, QStringLiteral("Plain text"));
    const auto writer = item(QStringLiteral("com.example.writer"), QStringLiteral("Writer"), QStringLiteral("public.plain-text"),
                             {QStringLiteral("txt")}, QStringLiteral("Writer text"));
    // Notes comes first and is the default until the test changes it.
    const auto text = type({notes, writer});
    const auto images = typeWithApps(QStringLiteral("public.png"), 2, {QStringLiteral("png")}, QStringLiteral("PNG image"));

    // Held by pointer so that the cell can be destroyed while the type lives on.
    auto cell = std::make_unique<DefaultApplicationCell>();
    cell->configureWithContainer(text);
    EXPECT_EQ(cell->selectedAppNameLabel()->stringValue(), QStringLiteral("Notes"));
    ASSERT_TRUE(text->setDefaultApplication(writer).ok());
    EXPECT_EQ(cell->selectedAppNameLabel()->stringValue(), QStringLiteral("Writer"));
    // The description comes from the default application's own item, so it changes along with the
    // name.
    EXPECT_EQ(cell->descriptionField()->stringValue(), QStringLiteral("Writer text"));

    // Configured for another type (and once more for the same), it listens to that one only.
    cell->configureWithContainer(images);
    // The repeated call must not add the cell a second time: the count stays 1, and one change
    // would otherwise be reported twice.
    cell->configureWithContainer(images);
    EXPECT_EQ(images->listenerEntryCount(), 1);
    // A change on the type the cell has left. Had the listener stayed there, the cell would show
    // Notes in place of "App 01".
    ASSERT_TRUE(text->setDefaultApplication(notes).ok());
    EXPECT_EQ(cell->selectedAppNameLabel()->stringValue(), QStringLiteral("App 01"));
    EXPECT_EQ(text->listenerEntryCount(), 0);
    ASSERT_TRUE(images->setDefaultApplication(images->apps().at(1)).ok());
    EXPECT_EQ(cell->selectedAppNameLabel()->stringValue(), QStringLiteral("App 02"));

    // A cell that goes leaves the type's listeners.
    cell.reset();
    EXPECT_EQ(images->listenerEntryCount(), 0);
}

} // namespace
} // namespace purgo::test
