// The help bubble and the documents-by-type window: showing, placing, searching and closing.
#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "screens/main-window-controls/SpotlightWC.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"

#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// The bundle path and the default clock are shared by the whole process. gtest calls TearDown even
// after a failed ASSERT has ended the test body, so neither setting leaks into the next test.
class FloatingWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app")); }
    void TearDown() override
    {
        platform::Bundle::setMainBundlePath({});
        platform::Clock::setDefaultClock(nullptr);
    }
};

// Processes pending events until done() holds or `ms` have passed. The condition is asked once
// more at the end, so one that comes true in the last turn still counts; a timeout only answers
// false, and the caller has to assert on it.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST_F(FloatingWindowsTest, HelpBubbleShowsPlainTextAboveThePointAndReplacesItWhileOpen)
{
    AppGroupHelpWC bubble;
    bubble.showControllerAtPosition(QPoint(600, 500), std::nullopt);
    EXPECT_FALSE(bubble.isVisible()) << "a missing message shows nothing";
    EXPECT_FALSE(bubble.helpWindow()->isVisible());

    bubble.showControllerAtPosition(QPoint(600, 500), QStringLiteral("Open System Settings, then <b>Login Items</b>."));
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_TRUE(bubble.helpWindow()->isVisible());
    EXPECT_EQ(bubble.messageLabel()->text(), QStringLiteral("Open System Settings, then <b>Login Items</b>."));
    EXPECT_EQ(bubble.messageLabel()->textFormat(), Qt::PlainText);
    Window *window = bubble.helpWindow();
    // The window's right edge lies 35 to the right of the point and its bottom edge 35 above it. A
    // window of 200 × 80 would stand at (435, 385) for the point (600, 500).
    EXPECT_EQ(window->pos(), QPoint(600 - window->width() + 35, 500 - 35 - window->height()));
    ASSERT_TRUE(waitFor([&] { return window->windowOpacity() == 1.0; }));
    test::grabToArtefacts(window, QStringLiteral("help_bubble"));

    const QString longer = QStringLiteral("The file could not be removed.\nRemove it by hand in the Finder after a restart.");
    bubble.showControllerAtPosition(QPoint(300, 400), longer);
    // Read straight after the call, with no events processed in between: a fade starting again
    // from a lower opacity would show here.
    EXPECT_EQ(window->windowOpacity(), 1.0) << "no second fade-in";
    EXPECT_EQ(bubble.messageLabel()->text(), longer);
    EXPECT_EQ(window->pos(), QPoint(300 - window->width() + 35, 400 - 35 - window->height()));
    test::grabToArtefacts(window, QStringLiteral("help_bubble_two_lines"));

    bubble.closeButton()->performClick();
    EXPECT_TRUE(bubble.isVisible()) << "until the fade-out ends";
    ASSERT_TRUE(waitFor([&] { return !bubble.isVisible(); }));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FloatingWindowsTest, DocumentsWindowFindsTypesLiterallyOnEveryVolume)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Puts the search on a temporary tree, so the results depend only on the files written below.
    platform::SystemRoot::set(root, root + QStringLiteral("/Users/ann"));
    // Several names are decoys: "pdf" has no dot and must not be found, a.PDF shows that case is
    // ignored, and odd.qX% would turn up if the quote in q"% were dropped or matched loosely.
    for (const char *name : {"Users/ann/a.PDF", "Users/ann/b.txt", "Users/ann/pdf", "Users/ann/c.doc", "Volumes/Ext/d.pdf",
                             "Users/ann/odd.q\"%", "Users/ann/odd.qX%", "Users/ann/star.*", "Users/ann/plain.zip",
                             "Users/ann/back.a\\b"})
        test::writeFile(root + QLatin1Char('/') + QString::fromUtf8(name), "x");
    SpotlightWC::revealer() = {};

    SpotlightWC &spotlight = SpotlightWC::sharedController();
    // Starts a search, waits until the query has stopped and answers the paths relative to the
    // root. Taking root.size() + 1 characters off also removes the slash, and a set makes the
    // order of the rows irrelevant.
    const auto search = [&](const QStringList &types) {
        spotlight.startSpotlightSearchForTypes(types);
        EXPECT_TRUE(waitFor([&] { return spotlight.metadataQuery()->isStopped(); }));
        QSet<QString> found;
        for (SpotlightCellView *cell : spotlight.cells())
            found.insert(cell->path().mid(root.size() + 1));
        return found;
    };
    EXPECT_EQ(SpotlightWC::localComputerScopes(), (QStringList{root, root + QStringLiteral("/Volumes/Ext")}));

    spotlight.showControllerAtPosition(QPoint(700, 600));
    const QSet<QString> pdfAndText = search({QStringLiteral("pdf"), QStringLiteral("txt")});
    // The dot stands once, before the joined list, not before each type.
    EXPECT_EQ(spotlight.titleLabel()->stringValue(), QStringLiteral("Found \".pdf, txt\" files"));
    EXPECT_EQ(pdfAndText, (QSet<QString>{QStringLiteral("Users/ann/a.PDF"), QStringLiteral("Users/ann/b.txt"),
                                         QStringLiteral("Volumes/Ext/d.pdf")}));
    // isHidden() reads the label's own flag, so the answer does not depend on whether its window
    // is on screen.
    EXPECT_TRUE(spotlight.labelNoResults()->isHidden());
    EXPECT_FALSE(spotlight.progressIndicator()->animate());
    ASSERT_TRUE(waitFor([&] { return spotlight.spotlightWindow()->windowOpacity() == 1.0; }));
    test::grabToArtefacts(spotlight.spotlightWindow(), QStringLiteral("documents_by_type_found"));

    struct Row
    {
        const char *name;
        QStringList types;
        QSet<QString> found;
    };
    const Row rows[] = {
        {"quote and percent are literal", {QStringLiteral("q\"%")}, {QStringLiteral("Users/ann/odd.q\"%")}},
        {"a star is no wildcard", {QStringLiteral("*")}, {QStringLiteral("Users/ann/star.*")}},
        {"a question mark is no wildcard", {QStringLiteral("q??")}, {}},
        {"a backslash is literal", {QStringLiteral("a\\b")}, {QStringLiteral("Users/ann/back.a\\b")}},
        {"a quote does not close the value", {QStringLiteral("zip' OR kMDItemFSName LIKE '*")}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(search(row.types), row.found);
        // The empty message must follow every search in both directions: hidden again after a hit,
        // shown after a miss. The last row finds nothing, which is why its text can be read after
        // the loop.
        EXPECT_EQ(spotlight.labelNoResults()->isHidden(), !row.found.isEmpty());
    }
    EXPECT_EQ(spotlight.labelNoResults()->stringValue(), QStringLiteral("No files found"));
    test::grabToArtefacts(spotlight.spotlightWindow(), QStringLiteral("documents_by_type_none"));

    // The open button shows while the pointer is over a row with a path, and reveals it.
    search({QStringLiteral("txt")});
    // An ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(spotlight.cells().size(), 1);
    SpotlightCellView *cell = spotlight.cells().first();
    QStringList revealed;
    SpotlightWC::revealer() = [&](const QString &path) { revealed << path; };
    EXPECT_TRUE(cell->openButton()->isHidden());
    cell->mouseEntered({});
    EXPECT_FALSE(cell->openButton()->isHidden());
    cell->openButton()->performClick();
    EXPECT_EQ(revealed, QStringList{root + QStringLiteral("/Users/ann/b.txt")});
    cell->mouseExited({});
    EXPECT_TRUE(cell->openButton()->isHidden());
    // The revealer is static and holds a reference to the local list, so it is emptied once the
    // clicks are done.
    SpotlightWC::revealer() = {};

    // Deactivation closes at once and stops the search; a show within 0.1 s is ignored.
    auto clock = std::make_shared<platform::ManualClock>();
    // Installed before the window resigns, so that the 0.1 s delay is counted on this clock and
    // the test can stop halfway through it.
    platform::Clock::setDefaultClock(clock);
    spotlight.startSpotlightSearchForTypes({QStringLiteral("pdf")});
    spotlight.spotlightWindow()->windowDidResign();
    EXPECT_FALSE(spotlight.spotlightWindow()->isVisible());
    EXPECT_TRUE(spotlight.metadataQuery()->isStopped());
    clock->advance(50);
    QApplication::processEvents();
    // Only 50 of the 100 ms have passed: the shown flag is still set although the window is
    // closed, and a show does nothing while it is set.
    spotlight.showControllerAtPosition(QPoint(700, 600), {QStringLiteral("txt")});
    EXPECT_FALSE(spotlight.spotlightWindow()->isVisible()) << "within 0.1 s";
    // Completes the 100 ms; the loop below then lets the flag be cleared, after which the same
    // request opens the window.
    clock->advance(50);
    ASSERT_TRUE(waitFor([&] { return !spotlight.isVisible(); }));
    spotlight.showControllerAtPosition(QPoint(700, 600), {QStringLiteral("txt")});
    EXPECT_TRUE(spotlight.spotlightWindow()->isVisible());
    // The shared controller outlives this test, so it is left hidden, with its fade-out finished,
    // before the system root is reset.
    spotlight.hideItself();
    ASSERT_TRUE(waitFor([&] { return !spotlight.isVisible(); }));
    platform::SystemRoot::reset();
}
