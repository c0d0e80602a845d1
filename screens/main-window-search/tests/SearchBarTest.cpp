#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-search/SearchBarViewController.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ShippedAppearance.h"
#include "tests/common/TextContrast.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QParallelAnimationGroup>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Counts the text changes and keeps the active states in the order they were told, so a repeated
// or missing call shows up.
class RecordingScreen final : public SearchBarPresenterDelegate
{
public:
    int changes = 0;
    QList<bool> activeStates;
    void onSearhQueryDidChanged() override { ++changes; }
    void searchBarIsActiveStateChanged(SearchBarPresenter &, bool active) override { activeStates.append(active); }
};

// Runs several rounds because handling one event may post another, as a change of focus or palette
// does.
void drain()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void saveArtefact(QWidget *widget, const QString &name)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name));
}

class SearchBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SearchBarViewController::savedSearchQueries().clear();
        // Leaves room around the bar, which covers x 10 to 309 and y 13 to 46, so that a test can
        // click outside it in the same window.
        window.resize(320, 60);
        bar = std::make_shared<SearchBarViewController>();
        bar->setDelegate(&screen);
        QWidget *view = bar->view();
        view->setParent(&window);
        view->setGeometry(10, 13, 300, 34);
        window.show();
        drain();
    }
    void TearDown() override { SearchBarViewController::savedSearchQueries().clear(); }

    // Sends real key events, which make the field emit textEdited; setText() would not reach the
    // delegate.
    void type(const QString &text)
    {
        bar->searchTextField()->setFocus();
        QTest::keyClicks(bar->searchTextField(), text);
    }
    void key(Qt::Key k) { QTest::keyClick(bar->searchTextField(), k); }

    // The bar is declared last and so destroyed first, while the window that holds its view and
    // the screen it points to still exist.
    QWidget window;
    RecordingScreen screen;
    std::shared_ptr<SearchBarViewController> bar;
};

TEST_F(SearchBarTest, CollapsedIsAButtonAndExpandingGrowsToTheFullWidth)
{
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_EQ(bar->interactiveArea()->geometry(), QRect(0, 0, 34, 34));
    EXPECT_EQ(bar->imageView()->geometry().size(), QSize(34, 34));
    EXPECT_TRUE(bar->searchBarContainer()->isHidden());
    saveArtefact(bar->view(), QStringLiteral("search-bar-collapsed.png"));

    bar->makeSearchFieldActive(); // animated
    // The group is as long as its longest member: 0.2 s × 1000 = 200 ms.
    ASSERT_TRUE(bar->runningAnimation());
    EXPECT_EQ(bar->runningAnimation()->duration(), 200);
    EXPECT_TRUE(bar->isExpanding());
    QTest::qWait(400);
    EXPECT_FALSE(bar->isExpanding());
    // The area has taken the full width given to the view in SetUp().
    EXPECT_EQ(bar->interactiveArea()->geometry().width(), 300);
    EXPECT_TRUE(bar->imageView()->isHidden());
    EXPECT_FALSE(bar->searchBarContainer()->isHidden());

    type(QStringLiteral("mail"));
    saveArtefact(bar->view(), QStringLiteral("search-bar-expanded-query.png"));
    // A direct collapse works with a query in the field too; it is the automatic ones that wait
    // for an empty field.
    bar->collapse(false);
    // On a collapsed bar this lays the button out again at once. The y stays 0, since the view is
    // as high as the button.
    bar->setButtonXPosition(20, false);
    EXPECT_EQ(bar->interactiveArea()->geometry(), QRect(20, 0, 34, 34));
    EXPECT_FALSE(bar->imageView()->isHidden());
    EXPECT_EQ(bar->imageView()->geometry().size(), QSize(34, 34));
}

TEST_F(SearchBarTest, EveryKeystrokeIsToldAndTheClearButtonFollows)
{
    bar->expand(false);
    type(QStringLiteral("a"));
    EXPECT_FALSE(bar->clearButton()->isHidden());
    key(Qt::Key_Backspace);
    EXPECT_TRUE(bar->clearButton()->isHidden());
    // One change for the typed letter and one for its removal. Emptying the field by Backspace
    // does not collapse the bar.
    EXPECT_EQ(screen.changes, 2);
}

TEST_F(SearchBarTest, EscapeClearsOnceAndCollapses)
{
    bar->expand(false);
    type(QStringLiteral("ab"));
    screen.changes = 0;
    key(Qt::Key_Escape);
    // The field is cleared by code, which emits no textEdited, so the single change comes from
    // clearSearchField().
    EXPECT_EQ(screen.changes, 1);
    EXPECT_EQ(bar->searchQuery(), QString());
    EXPECT_FALSE(bar->isExpanded());
    QTest::qWait(300); // the shrinking ends

    bar->expand(false);
    screen.changes = 0;
    key(Qt::Key_Escape);
    // There was no text to clear, so the delegate hears nothing, yet the bar still collapses.
    EXPECT_EQ(screen.changes, 0);
    EXPECT_FALSE(bar->isExpanded());
}

TEST_F(SearchBarTest, OutsideClicksCollapseOnlyAnEmptyField)
{
    QWidget other(&window);
    other.setGeometry(0, 50, 320, 10);
    other.show();
    // Keeps the magnifier in view on the expanded bar, so that it can be clicked further down.
    bar->setNeedToHideButtonImage(false);
    bar->expand(false);
    type(QStringLiteral("x"));
    // The point (5, 55) lies left of and below the bar. The query keeps the bar open.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 55));
    EXPECT_TRUE(bar->isExpanded());

    key(Qt::Key_Backspace);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 55));
    EXPECT_FALSE(bar->isExpanded());

    // A click on the magnifier of an expanded empty field collapses it too.
    bar->expand(false);
    // The magnifier keeps its 34-point square at the left edge, which puts this point at (26, 29)
    // in the window: inside the bar, but over the picture.
    const QPoint onImage = bar->imageView()->mapTo(&window, bar->imageView()->rect().center());
    QTest::mouseClick(&window, Qt::LeftButton, {}, onImage);
    EXPECT_FALSE(bar->isExpanded());
    // A click inside the field keeps it.
    bar->expand(false);
    // The field starts 34 points into the bar, so this point is at x 84 in the window, clear of
    // the magnifier.
    QTest::mouseClick(&window, Qt::LeftButton, {}, bar->searchTextField()->mapTo(&window, QPoint(40, 10)));
    EXPECT_TRUE(bar->isExpanded());
}

TEST_F(SearchBarTest, SavedQueriesAreSharedAndTakenOnce)
{
    bar->expand(false);
    type(QStringLiteral("notes"));
    bar->saveStateWithKey(QStringLiteral("SearchState_Applications"));
    // Clearing the field leaves the saved copy alone.
    bar->clearSearchField();
    bar->collapse(false);

    auto other = std::make_shared<SearchBarViewController>();
    RecordingScreen otherScreen;
    other->setDelegate(&otherScreen);
    other->view()->resize(300, 34);
    other->restoreStateWithKey(QStringLiteral("SearchState_Applications"));
    EXPECT_EQ(other->searchQuery(), QStringLiteral("notes"));
    EXPECT_TRUE(other->isExpanded());
    // Setting the text emits nothing by itself, so the one change is the call that
    // restoreStateWithKey() makes.
    EXPECT_EQ(otherScreen.changes, 1);
    other->restoreStateWithKey(QStringLiteral("SearchState_Applications"));
    EXPECT_EQ(other->searchQuery(), QString());
    // The first restore took the entry out, so this one brings an empty query, and the delegate is
    // told all the same.
    EXPECT_EQ(otherScreen.changes, 2);
    EXPECT_TRUE(other->isExpanded()); // an empty restore leaves it expanded
    other->restoreStateWithKey(QStringLiteral("never saved"));
    EXPECT_EQ(otherScreen.changes, 3);
}

TEST_F(SearchBarTest, ActiveStateIsToldAndPosted)
{
    int active = 0;
    int inactive = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    const auto a = center.addObserver(AppNotification::SearchBarBecameActiveNotificationName(), {}, [&active](const auto &) { ++active; });
    const auto b = center.addObserver(AppNotification::SearchBarBecameNotActiveNotificationName(), {}, [&inactive](const auto &) { ++inactive; });
    bar->expand(false);
    bar->collapse(false);
    // Focus changes ask for updates of their own, but a state equal to the present one is dropped,
    // so each appears once.
    EXPECT_EQ(screen.activeStates, QList<bool>({true, false}));
    EXPECT_EQ(active, 1);
    EXPECT_EQ(inactive, 1);
}

/// The description of a screen's empty result.
class Source final : public NoAppsFoundForSearchQueryVCDataSource
{
public:
    // Handed out as it is, so a test can change the description and have the page read it again.
    std::shared_ptr<NoAppsFoundInfo> info;
    std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() override { return info; }
};

/// A cleaner that counts.
class CountingCleaner final : public SearchCleaner
{
public:
    int clears = 0;
    void clearSearchField() override { ++clears; }
};

TEST_F(SearchBarTest, TheSearchTextReadsInEitherAppearanceAndAfterASwitch)
{
    // Typed while light, then the program switches to dark and back: the text reads at 4.5:1
    // against the field's ground each time (it kept the light colour, 2.44:1 in dark).
    test::ShippedAppearance appearance(QStringLiteral(PURGO_COLOR_ASSETS));
    ASSERT_TRUE(appearance.loaded());
    drain();
    bar->expand(false);
    type(QStringLiteral("Notes"));
    // The caret would be the pixel that stands out most: the field gives up the keyboard (a
    // typed query keeps it open).
    bar->searchTextField()->clearFocus();
    drain();
    // Giving up the focus ends the editing, which would have collapsed the bar had the field been
    // empty.
    ASSERT_TRUE(bar->isExpanded());
    // Takes a new picture on each call, saves it under the given name and returns the texts that
    // fall below 4.5:1.
    const auto poorIn = [this](const QString &name) {
        const QImage picture = window.grab().toImage();
        saveArtefact(&window, QStringLiteral("search-text-") + name + QStringLiteral(".png"));
        QList<test::ShownText> texts;
        QLineEdit *field = bar->searchTextField();
        // The picture is of the whole window, so the field's rectangle is given in window
        // coordinates.
        texts.append({field, field->text(), QRect(field->mapTo(&window, QPoint(0, 0)), field->size())});
        return test::poorContrasts(picture, texts, 4.5);
    };
    // The second call, after the stream operator, is made just when the check fails.
    EXPECT_TRUE(poorIn(QStringLiteral("light")).isEmpty()) << test::describe(poorIn(QStringLiteral("light"))).toStdString();
    // The palette change reaches the field as an event, and the bar's filter then resolves the
    // colours anew; drain() lets that happen before the next picture.
    QApplication::setPalette(PaletteAppearanceApplier::darkPalette());
    drain();
    EXPECT_TRUE(poorIn(QStringLiteral("dark")).isEmpty()) << test::describe(poorIn(QStringLiteral("dark"))).toStdString();
    QApplication::setPalette(PaletteAppearanceApplier::lightPalette());
    drain();
    EXPECT_TRUE(poorIn(QStringLiteral("light-again")).isEmpty()) << test::describe(poorIn(QStringLiteral("light-again"))).toStdString();
}

TEST(NoAppsFoundTest, SentencesButtonsAndHostileQueries)
{
    auto cleaner = std::make_shared<CountingCleaner>();
    // The constructor takes no kind of list, so the member's default shows here, and an empty
    // query leaves an empty pair of tags.
    NoAppsFoundInfo fresh(2, QString(), cleaner);
    EXPECT_EQ(fresh.noAppsFoundSource, NoAppsFoundSource::remains);
    EXPECT_EQ(fresh.getTextMessageWithStyleTag(QStringLiteral("b")), QStringLiteral("No remaining files were found for \"<b></b>\"."));

    struct Row
    {
        NoAppsFoundSource source;
        QString sentence;
        QString button;
    };
    const QList<Row> table = {
        {NoAppsFoundSource::applications, QStringLiteral("No applications were found for \"<q>x</q>\"."), QStringLiteral("Show All Applications")},
        {NoAppsFoundSource::remains, QStringLiteral("No remaining files were found for \"<q>x</q>\"."), QStringLiteral("Show All Remains")},
        {NoAppsFoundSource::extensions, QStringLiteral("No extensions were found for \"<q>x</q>\"."), QStringLiteral("Show All Extensions")},
        {NoAppsFoundSource::updates, QStringLiteral("No Updates found for \"<q>x</q>\"."), QStringLiteral("Show All Updates")},
    };
    NoAppsFoundInfo info(4, QStringLiteral("x"), cleaner);
    for (const Row &row : table) {
        // One description is reused for all rows, which also shows that sentence and title follow
        // the present value and are not fixed at construction.
        info.noAppsFoundSource = row.source;
        EXPECT_EQ(info.getTextMessageWithStyleTag(QStringLiteral("q")), row.sentence);
        EXPECT_EQ(info.getBtnTitle(), row.button);
    }

    // A query holding markup cannot close the tag or style the sentence.
    info.noAppsFoundSource = NoAppsFoundSource::applications;
    // The query contains the closing form of the very tag used below, the case that would end the
    // styling early if it were not escaped.
    info.searchQueryString = QStringLiteral("</searchQ><b>&");
    EXPECT_FALSE(info.getTextMessageWithStyleTag(QStringLiteral("searchQ")).contains(QStringLiteral("</searchQ><b>")));

    auto page = std::make_shared<NoAppsFoundForSearchQueryVC>();
    // The page holds its data source weakly, so this local has to live as long as the page is
    // used.
    auto source = std::make_shared<Source>();
    // A copy, so later changes to it do not touch `info`. Both share the same cleaner, whose count
    // is read below.
    source->info = std::make_shared<NoAppsFoundInfo>(info);
    page->setDataSource(source);
    page->view()->resize(420, 420);
    page->updateContent();
    // The label's plain text shows the query as it was typed, without the escapes.
    EXPECT_EQ(page->textLabel()->stringValue(), QStringLiteral("No applications were found for \"</searchQ><b>&\"."));
    page->showAllApplicationAction();
    EXPECT_EQ(cleaner->clears, 1);
    saveArtefact(page->view(), QStringLiteral("no-results-hostile-query.png"));

    source->info->searchQueryString = QStringLiteral("Photo Editor");
    source->info->noAppsFoundSource = NoAppsFoundSource::remains;
    // The page has to be told to read the changed description again.
    page->updateContent();
    EXPECT_EQ(page->showAllApplicationsBtn()->title(), QStringLiteral("Show All Remains"));
    saveArtefact(page->view(), QStringLiteral("no-results-remains.png"));
}

} // namespace
} // namespace purgo
