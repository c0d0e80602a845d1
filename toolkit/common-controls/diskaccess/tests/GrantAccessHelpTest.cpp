// The pieces of the imitated privacy pane: colours, texts, sections, the section list that keeps
// Full Disk Access selected and does not scroll, tab titles, the image lookup and the tab bar.

#include "toolkit/common-controls/diskaccess/GrantAccessHelpElements.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/common-controls/CommonControlsBundle.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace purgo {
namespace {

// Pins each colour by its role, so a changed shade is reported under the role's name.
TEST(GrantAccessHelpTest, ColoursByRole)
{
    const struct
    {
        const char *role;
        // A reference, as the accessors return one to a colour that outlives the call. The last
        // check of the test relies on this too, by comparing addresses.
        const QColor &colour;
        const char *hex;
        int alpha;
    } rows[] = {
        {"text grey", GAStyles::textGrey(), "#656971", 255},
        {"selected-cell text", GAStyles::selectedCellText(), "#f0f7fd", 255},
        {"sections background", GAStyles::sectionsBackground(), "#f0f7ff", 255},
        {"selected row", GAStyles::selectedRow(), "#6f93e0", 255},
        {"tab bar", GAStyles::tabBar(), "#d3d6db", 255},
        {"selected tab", GAStyles::selectedTab(), "#f0f7fc", 255},
        {"right panel", GAStyles::rightPanel(), "#dfe2e9", 255},
        {"right panel border", GAStyles::rightPanelBorder(), "#dbdee6", 255},
        {"light background", GAStyles::lightBackground(), "#e9ecf3", 255},
        {"dark background", GAStyles::darkBackground(), "#e4e7ee", 255},
        {"callout shadow", GAStyles::calloutShadow(), "#0c3d6e", 82},
        {"ring start", GAStyles::ringStart(), "#a5cdf4", 255},
        {"ring end", GAStyles::ringEnd(), "#cde0f4", 255},
        {"step 1 title", GAStyles::step1Title(), "#3b3b3b", 199},
        {"step 2 title", GAStyles::step2Title(), "#7a7877", 255},
        {"step 3 title", GAStyles::step3Title(), "#405d7a", 255},
        {"step 3 background", GAStyles::step3Background(), "#f4f9fe", 255},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.role);
        // HexRgb leaves out the alpha, which is why alpha has its own column. The callout shadow,
        // for instance, is #0c3d6e at 82 of 255, about 32 % opaque.
        EXPECT_EQ(row.colour.name(QColor::HexRgb), QString::fromLatin1(row.hex));
        EXPECT_EQ(row.colour.alpha(), row.alpha);
    }
    EXPECT_EQ(&GAStyles::textGrey(), &GAStyles::textGrey()); // made once
}

// Names and keys are compared letter for letter, spellings such as secrionDescription,
// GAHV_firevall and GAHV_hightlightedTabName included. A key is what a translation is found by, so
// changing its spelling in one place breaks the match.
TEST(GrantAccessHelpTest, TextTableWithItsSpellings)
{
    test::expectRows(GrantAccessHelpViewLocalizable::rows(),
                     {
                         {"sectionsTableMicrophone", "GAHV_sectionsTableMicrophone", "Microphone"},
                         {"sectionsTableSpeechRecognition", "GAHV_sectionsTableSpeechRecognition", "Speech Recognition"},
                         {"sectionsTableAccessibility", "GAHV_sectionsTableAccessibility", "Accessibility"},
                         {"sectionsTableInputMonitoring", "GAHV_sectionsTableInputMonitoring", "Input Monitoring"},
                         {"sectionsTableFullDiskAccess", "GAHV_sectionsTableFullDiskAccess", "Full Disk Access"},
                         {"sectionsTableFilesAndFolders", "GAHV_sectionsTableFilesandFolders", "Files and Folders"},
                         {"sectionsTableScreenRecording", "GAHV_sectionsTableScreenRecording", "Screen Recording"},
                         {"sectionsTableMediaandAppleMusic", "GAHV_sectionsTableMediaandAppleMusic", "Media & Apple Music"},
                         {"sectionsTableHomeKit", "GAHV_sectionsTableHomeKit", "HomeKit"},
                         {"secrionDescription", "GAHV_tabDescription",
                          "Allow the apps below to access data such as Mail, Messages, Safari, Home, Time Machine backups "
                          "and certain administrative settings for all users on this Mac."},
                         {"tabGeneral", "GAHV_tabGeneral", "General"},
                         {"tabFileVault", "GAHV_fileVault", "File Vault"},
                         {"tabFirevall", "GAHV_firevall", "Firewall"},
                         {"tabPrivacy", "GAHV_hightlightedTabName", "Privacy"},
                         {"lockDescription", "GAHV_lockDescription", "Click the lock to make changes"},
                     });
    // Unlike the window's table, these rows carry no comment for translators, and an added one
    // fails here.
    for (const TextTableRow &row : GrantAccessHelpViewLocalizable::rows())
        EXPECT_TRUE(row.comment.isEmpty()) << row.key.toString().toStdString();
}

// The position in this list is the row number in the section table. Full Disk Access is at index
// 4, the row the table keeps selected, so moving a section also moves that row.
TEST(GrantAccessHelpTest, SectionsInRowOrder)
{
    // Full Disk Access and Files and Folders share one image name, so an image name does not
    // identify a section. The text key does.
    const struct
    {
        GASectionsTableType type;
        const char *key;
        const char *image;
        const char *name;
    } rows[] = {
        {GASectionsTableType::microphone, "GAHV_sectionsTableMicrophone", "pref_ga_sections_microphone", "Microphone"},
        {GASectionsTableType::speechRecognition, "GAHV_sectionsTableSpeechRecognition", "pref_ga_sections_speech_recognition", "Speech Recognition"},
        {GASectionsTableType::accessibility, "GAHV_sectionsTableAccessibility", "pref_ga_sections_accessibility", "Accessibility"},
        {GASectionsTableType::inputMonitoring, "GAHV_sectionsTableInputMonitoring", "pref_ga_sections_input_monitoring", "Input Monitoring"},
        {GASectionsTableType::fullDiskAccess, "GAHV_sectionsTableFullDiskAccess", "pref_ga_sections_input_folder", "Full Disk Access"},
        {GASectionsTableType::filesAndFolders, "GAHV_sectionsTableFilesandFolders", "pref_ga_sections_input_folder", "Files and Folders"},
        {GASectionsTableType::screenRecording, "GAHV_sectionsTableScreenRecording", "pref_ga_sections_screen_recording", "Screen Recording"},
        {GASectionsTableType::mediaandAppleMusic, "GAHV_sectionsTableMediaandAppleMusic", "pref_ga_sections_media_and_music", "Media & Apple Music"},
        {GASectionsTableType::homeKit, "GAHV_sectionsTableHomeKit", "pref_ga_sections_home", "HomeKit"},
    };
    // Fatal, because the loop reads the list by index and a shorter list would be read past its
    // end.
    ASSERT_EQ(allGASectionsTableTypes().size(), 9);
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(allGASectionsTableTypes().at(index++), row.type);
        EXPECT_EQ(textKey(row.type), QString::fromLatin1(row.key));
        EXPECT_EQ(imageName(row.type), QString::fromLatin1(row.image));
        EXPECT_EQ(name(row.type), QString::fromUtf8(row.name));
    }
    // A hash that ignored the value would still work in a QHash, only slowly. Comparing the first
    // and the last type catches that.
    EXPECT_NE(qHash(GASectionsTableType::microphone), qHash(GASectionsTableType::homeKit));
}

TEST(GrantAccessHelpTest, TabTitles)
{
    const char *const titles[] = {"General", "File Vault", "Firewall", "Privacy"};
    // Runs from one below the first tab to two past the last. Indexes outside 0 to 3 must give an
    // empty title instead of failing.
    for (int index = -1; index <= 5; ++index) {
        SCOPED_TRACE(index);
        const AttributedString title = GAStyles::tabTitle(index);
        if (index < 0 || index > 3) {
            EXPECT_TRUE(title.string.isEmpty());
            // An empty title has no character 0 to read attributes from, and titles has no entry
            // for this index.
            continue;
        }
        EXPECT_EQ(title.string, QString::fromLatin1(titles[index]));
        const QVariantMap attributes = attributesAt(title, 0);
        EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).value<QColor>(), GAStyles::textGrey());
        // 7.0 is exact in binary, so plain equality is enough. -0.3 is not, hence the tolerant
        // comparison for the kerning.
        EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>().pointSizeF(), 7.0);
        EXPECT_DOUBLE_EQ(attributes.value(TextAttribute::kern).toDouble(), -0.3);
    }
}

// Shows the section list in a view too low for it, which the wheel test needs, and leaves the
// controller and its view ready for each test.
class GASectionsTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_controller = std::make_unique<GASectionsTable>();
        m_view = m_controller->view();
        // Nine rows of 21 make 189, so about 69 of the list's height does not fit into 120.
        m_view->resize(140, 120); // shorter than the nine rows
        m_view->show();
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // tableView without checking it again.
        ASSERT_TRUE(m_controller->tableView);
    }

    std::unique_ptr<GASectionsTable> m_controller;
    // Borrowed from the controller and not deleted here.
    QWidget *m_view = nullptr;
};

// Asks the controller and the table separately: the controller must refuse every row but 4, and
// the table must show that row as selected both in its state and in the text colour.
TEST_F(GASectionsTableTest, NineRowsOnlyFullDiskAccessSelected)
{
    TableView &table = *m_controller->tableView;
    EXPECT_EQ(table.numberOfRows(), 9);
    for (int row = 0; row < 9; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.rectOfRow(row).height(), 21.0);
        EXPECT_EQ(m_controller->shouldSelectRow(table, row), row == 4);
        // The last argument asks for a view to be made if there is none yet. Rows 6 to 8 need it:
        // they start at 126 or lower, outside the 120 high view.
        auto *rowView = qobject_cast<GASectionRowView *>(table.rowViewAtRow(row, true));
        ASSERT_TRUE(rowView);
        EXPECT_EQ(rowView->objectName(), QStringLiteral("GASectionRowView"));
        auto *cell = qobject_cast<GASectionCellView *>(table.viewAtColumn(0, row, true));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->objectName(), m_controller->sectionCellViewCellIdentifier());
        EXPECT_EQ(cell->type(), allGASectionsTableTypes().at(row));
        EXPECT_EQ(cell->isSelected(), row == 4);
        const QColor shown = attributesAt(cell->nameLabel->attributedStringValue(), 0)
                                 .value(TextAttribute::foregroundColor).value<QColor>();
        EXPECT_EQ(shown, row == 4 ? GAStyles::selectedCellText() : GAStyles::textGrey());
    }
    EXPECT_EQ(table.selectedRow(), 4);
    EXPECT_EQ(m_controller->numberOfRows(table), 9);
    // Row 9 is one past the end and must give no cell.
    EXPECT_FALSE(m_controller->viewForCell(table, 0, 9));

    // Clicks anywhere leave Full Disk Access selected.
    for (int row : {0, 2, 8})
        QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, table.rectOfRow(row).center().toPoint());
    // A click below the last row, where a table would usually clear its selection.
    QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, QPoint(5, int(table.height()) + 10));
    EXPECT_EQ(table.selectedRow(), 4);
}

TEST_F(GASectionsTableTest, TheWheelDoesNotScrollTheList)
{
    auto *scroll = qobject_cast<GASectionListScrollView *>(m_view);
    ASSERT_TRUE(scroll);
    const int before = scroll->verticalScrollBar()->value();
    // Without room to scroll, the value could not change whatever the wheel did, and the test
    // would prove nothing.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the list is taller than its view";
    // A negative delta scrolls down, the direction in which a list standing at its top has room to
    // move.
    QWheelEvent wheel(QPointF(20, 20), scroll->mapToGlobal(QPointF(20, 20)), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A scroll area receives the wheel through its viewport, so the event goes there. sendEvent
    // returns after it has been handled, so the value can be read at once.
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), before);
}

// The type is optional. The cell goes from no section to one and back, so a cell used again must
// not keep the earlier icon and name on show.
TEST(GrantAccessHelpTest, ACellWithoutASectionShowsNothing)
{
    GASectionCellView cell;
    cell.resize(140, 21);
    EXPECT_FALSE(cell.type());
    // isHidden() looks at the label's own flag. isVisible() would be false in any case, because
    // the cell itself is never shown.
    EXPECT_TRUE(cell.iconImageView->isHidden());
    EXPECT_TRUE(cell.nameLabel->isHidden());
    cell.setType(GASectionsTableType::homeKit);
    // The checks follow refresh(), the call that brings the icon and the label in line with the
    // type.
    cell.refresh();
    EXPECT_FALSE(cell.iconImageView->isHidden());
    EXPECT_EQ(cell.nameLabel->stringValue(), QStringLiteral("HomeKit"));
    cell.setType(std::nullopt);
    cell.refresh();
    EXPECT_TRUE(cell.nameLabel->isHidden());
}

// An image name is looked up in the package's bundle, then in the application's, then the window
// icon is used, and last an empty image. Every source has its own colour, so one pixel tells which
// of them answered.
TEST(GrantAccessHelpTest, ImageChain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Makes a bundle with an empty property list and a single image, so a name held by one bundle
    // is missing from the other.
    const auto bundleWith = [&](const QString &name, const QString &image, const QColor &colour) {
        const QString path = dir.path() + u'/' + name;
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), QVariantMap{},
                                                      platform::PropertyList::Format::Xml));
        QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
        EXPECT_TRUE(test::drawnImage(QSize(16, 16), colour).save(path + QStringLiteral("/Contents/Resources/") + image + QStringLiteral(".png")));
        return path;
    };
    const QString package = bundleWith(QStringLiteral("Package.bundle"), QStringLiteral("pref_ga_sections_home"), Qt::red);
    const QString application = bundleWith(QStringLiteral("Purgo.app"), QStringLiteral("pref_ga_sections_microphone"), Qt::blue);
    // The resource bundle, the main bundle path and the window icon belong to the whole process.
    // From here on the checks are EXPECT only, because an ASSERT would return before the resets at
    // the end and leave these values to later tests.
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::Bundle::atPath(package));
    platform::Bundle::setMainBundlePath(application);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(test::drawnImage(QSize(64, 64), Qt::green))));

    EXPECT_EQ(GAStyles::image(QStringLiteral("pref_ga_sections_home")).pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(GAStyles::image(QStringLiteral("pref_ga_sections_microphone")).pixelColor(8, 8), QColor(Qt::blue));
    // This name is in neither bundle. The window icon is 64 by 64, so its centre is at (32, 32),
    // where the 16 by 16 bundle images have theirs at (8, 8).
    EXPECT_EQ(GAStyles::image(QStringLiteral("pref_ga_sections_nowhere")).pixelColor(32, 32), QColor(Qt::green));
    // With a null window icon the chain has nothing left. The result is then a transparent 10 by
    // 10 image and not a null one.
    QGuiApplication::setWindowIcon(QIcon());
    const QImage empty = GAStyles::image(QStringLiteral("pref_ga_sections_nowhere"));
    EXPECT_EQ(empty.size(), QSize(10, 10));
    EXPECT_EQ(empty.pixelColor(5, 5).alpha(), 0);

    platform::Bundle::setMainBundlePath({});
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt);
}

// The highlight starts 3 to the right of the tab and 1 above it, and is 8 wider and equally high.
// For the first row that gives 100 + 3 = 103, 4 - 1 = 3 and 40 + 8 = 48.
TEST(GrantAccessHelpTest, TabBarHighlightBehindTheLastTab)
{
    const struct
    {
        QRectF tab;
        QRectF highlight;
        double radius;
    } rows[] = {
        {QRectF(100, 4, 40, 12), QRectF(103, 3, 48, 12), 3.0},
        {QRectF(10, 2, 30, 8), QRectF(13, 1, 38, 8), 0.0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(GASelectedTabView::highlightRect(row.tab), row.highlight);
        EXPECT_EQ(GASelectedTabView::highlightCornerRadius(row.tab), row.radius);
    }

    // The help view's tab bar: four titles, the last one highlighted, beside the section list.
    QWidget pane;
    auto *layout = new QHBoxLayout(&pane);
    // The bar has no parent yet. When its column is added to the pane's layout, the pane becomes
    // its parent and deletes it.
    auto *bar = new GASelectedTabView;
    bar->setFixedSize(200, 20);
    QWidget *last = nullptr;
    for (int index = 0; index < 4; ++index) {
        auto *tab = new TQTextField(bar);
        tab->setAttributedStringValue(GAStyles::tabTitle(index));
        tab->setGeometry(8 + index * 48, 5, 40, 12);
        last = tab;
    }
    // Set once the tabs have their places. The last one is at x 8 + 3 * 48 = 152, so its highlight
    // runs from 155 to 203 and is cut off by the 200 wide bar.
    bar->setLastTab(last);
    EXPECT_FALSE(bar->isLayerBacked());
    // The bar is made in code and not loaded from a nib, so the call that turns on its layer is
    // made here by hand.
    bar->awakeFromNib();
    EXPECT_TRUE(bar->isLayerBacked());
    EXPECT_EQ(bar->cornerRadius(), 3.0);
    GASectionsTable sections;
    QWidget *list = sections.view();
    // 9 * 21 is the height of all the rows, so here the whole list is visible.
    list->setFixedSize(120, 9 * 21);
    auto *column = new QVBoxLayout;
    column->addWidget(bar);
    column->addStretch();
    layout->addWidget(list);
    layout->addLayout(column);
    pane.resize(360, 220);
    pane.show();
    // Lets pending layout finish, so that the grab shows the final positions.
    test::runMain();
    const QImage frame = bar->grab().toImage();
    // The last title ends at x 152 + 40 = 192, so 197 is free of text. The point (60, 2) below is
    // above the tabs, which begin at y 5, and shows the plain bar. Both points count on a grab
    // with one pixel per unit.
    EXPECT_EQ(frame.pixelColor(197, 10).rgb(), GAStyles::selectedTab().rgb()); // inside the highlight, past the title
    EXPECT_EQ(frame.pixelColor(60, 2).rgb(), GAStyles::tabBar().rgb());
    test::saveGrab(&pane, QStringLiteral("diskaccess-help-sections-and-tabs"));
}

} // namespace
} // namespace purgo
