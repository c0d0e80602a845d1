// The document-type list: the sort menu and its memory across windows, the search with the
// remembered type, the context menu's texts and actions, the show-all-files button's permission
// check (refused, allowed and held back) and the file search's treatment of type identifiers.
#include "screens/details/AppDependenciesVC.h"

#include "screens/default-apps/window/DefaultApplicationCell.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "screens/default-apps/window/tests/OpenWithFixture.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <atomic>

namespace purgo::test {
namespace {

// Runs the document-type pane against fakes for what would reach outside the test: the question
// whether Finder may be controlled, the file search window and the web search. SetUp() installs
// them in shared places, where the pane finds them, and TearDown() takes them out again.
// makePane() builds the pane and its window over a collector, and listed() and rowOf() turn a type
// identifier into the container and its present row, since sorting and searching move the rows.
// The Finder question is asked on another thread, so its fake uses atomics and a semaphore. The
// last test uses the file search class directly, without a pane.
class RecordingListDelegate final : public DefaultApplicationsVCDelegate
{
public:
    // A null container is recorded too: it is how the delegate learns that no type is selected any
    // more.
    void defaultApplicationDidSelectContainer(const DefaultApplicationsContainerPtr &container) override { told.append(container); }
    QList<DefaultApplicationsContainerPtr> told;
};

/// Answers what the test says; `hold` keeps the answer back until the test releases it.
class FakeFinderCheck final : public FinderAutomationCheck
{
public:
    // The question is counted before it can block, so a test that sees `asked` rise knows the
    // worker has arrived. `allowed` is read after the wait, so the answer is the one in force at
    // the release.
    bool canAutomateFinder() override
    {
        ++asked;
        if (hold)
            gate.acquire();
        return allowed.load();
    }
    std::atomic<bool> allowed{false};
    std::atomic<bool> hold{false};
    std::atomic<int> asked{0};
    // Starts with nothing to acquire, so a held question blocks until a release, and one release
    // lets one question through.
    QSemaphore gate;
};

class RecordingSearch final : public FileSearchWindow
{
public:
    // The position is ignored, and the extensions are kept for the latest call alone.
    void showSearchResultsForQueryString(const QString &query, const QStringList &extensions, const QPoint &) override
    {
        queries.append(query);
        lastExtensions = extensions;
    }
    QStringList queries;
    QStringList lastExtensions;
};

class DocumentTypeListTest : public OpenWithFixture
{
protected:
    void SetUp() override
    {
        OpenWithFixture::SetUp();
        m_check = std::make_shared<FakeFinderCheck>();
        m_search = std::make_shared<RecordingSearch>();
        FinderAutomationCheck::setShared(m_check);
        FileSearchWindow::setShared(m_search);
        // Copied before the recorder replaces it in the shared actions; the recorder holds this
        // fixture's address and has to be gone before the fixture is.
        m_keptWebSearch = AppDependenciesVC::defaultFileActions().webSearch;
        AppDependenciesVC::defaultFileActions().webSearch = [this](const QString &text) { m_webSearches.append(text); };
        // The three types have 3, 1 and 2 applications and different kinds, so the sort orders can
        // be told apart.
        m_text = typeWithApps(QStringLiteral("public.plain-text"), 3, {QStringLiteral("txt")}, QStringLiteral("Plain text"));
        m_web = typeWithApps(QStringLiteral("public.html"), 1,
                             {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"), QStringLiteral("xht"),
                              QStringLiteral("xhtml")},
                             QStringLiteral("Web page"));
        m_image = typeWithApps(QStringLiteral("public.png"), 2, {QStringLiteral("png")}, QStringLiteral("PNG image"));
        m_collector = collectorWith({m_text, m_web, m_image});
    }
    void TearDown() override
    {
        // A test that fails while holding an answer returns early and leaves a worker waiting at
        // the gate. Up to four are let through here, before the pane goes, so that nothing stays
        // blocked during the clean-up.
        if (m_check->hold)
            m_check->gate.release(4);
        m_pane.reset();
        m_window.reset();
        // The fakes are taken out after the pane is gone, so the pane meets them right to its end.
        FinderAutomationCheck::setShared(nullptr);
        FileSearchWindow::setShared(nullptr);
        AppDependenciesVC::defaultFileActions().webSearch = m_keptWebSearch;
        OpenWithFixture::TearDown();
    }
    // The old pane and window go first, so a second call stands for closing the window and opening
    // a new one. An empty pointer means the fixture's collector with its three types.
    void makePane(std::shared_ptr<DefaultApplicationsCollector> collector = {})
    {
        m_pane.reset();
        m_window.reset();
        m_delegate = std::make_shared<RecordingListDelegate>();
        m_pane = std::make_shared<DefaultApplicationsVC>(QStringLiteral("DefaultApplicationsVC"), collector ? collector : m_collector);
        m_pane->setDelegate(m_delegate);
        m_window = std::make_unique<QWidget>();
        m_window->resize(460, 600);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pane->view());
        ASSERT_TRUE(showAndActivate(m_window.get()));
        processEvents(20);
    }
    /// The group's containers (the collector made its own from the items).
    DefaultApplicationsContainerPtr listed(const QString &uti) const
    {
        for (const auto &t : m_collector->group().items())
            if (t->utiType() == uti)
                return t;
        return nullptr;
    }
    // Counts in the filtered and sorted list, so the answer holds until the next search or sort. A
    // type that the search hides gives -1.
    int rowOf(const QString &uti) const { return int(m_pane->group().filteredItems().indexOf(listed(uti))); }
    // Types as a user would: selects the old text, deletes it and enters the new one key by key.
    // An empty text just clears the field.
    void search(const QString &text)
    {
        QLineEdit *field = m_pane->searchVC()->searchTextField();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
    }
    // Null when the row has no cell of this class.
    DefaultApplicationCell *cellAt(int row) { return qobject_cast<DefaultApplicationCell *>(m_pane->tableView()->viewAtColumn(0, row, true)); }

    std::shared_ptr<FakeFinderCheck> m_check;
    std::shared_ptr<RecordingSearch> m_search;
    std::function<void(const QString &)> m_keptWebSearch;
    QStringList m_webSearches;
    DefaultApplicationsContainerPtr m_text, m_web, m_image;
    std::shared_ptr<DefaultApplicationsCollector> m_collector;
    std::shared_ptr<RecordingListDelegate> m_delegate;
    std::shared_ptr<DefaultApplicationsVC> m_pane;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(DocumentTypeListTest, TheSortMenuSortsByTagAndANewWindowShowsTheChoice)
{
    makePane();
    QMenu *menu = m_pane->sortMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(m_pane->sortByButton()->titleLabel()->stringValue(), QStringLiteral("Count")) << "the group's first order";
    struct Case
    {
        qint64 tag;
        DefaultApplicationsGroupSortOption option;
        const char *shortTitle;
        const char *longTitle;
    };
    // Tag 9 belongs to no entry and is expected to fall back to sorting by kind.
    const QList<Case> cases{
        {0, DefaultApplicationsGroupSortOption::kind, "Kind", "Sort by Kind"},
        {1, DefaultApplicationsGroupSortOption::ext, "Extension", "Sort by Extension"},
        {2, DefaultApplicationsGroupSortOption::defaultApplication, "App", "Sort by Default Application"},
        {3, DefaultApplicationsGroupSortOption::applicationsCount, "Count", "Sort by Supporting Applications Count"},
        {9, DefaultApplicationsGroupSortOption::kind, "Kind", "Sort by Kind"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // An action that carries nothing but the tag, which shows that the tag decides and neither
        // the title nor the menu the action sits in.
        QAction item;
        item.setData(c.tag);
        m_pane->onMenuItemPressed(&item);
        EXPECT_EQ(m_pane->group().sortOption(), c.option);
        EXPECT_EQ(m_pane->sortByButton()->titleLabel()->stringValue(), QString::fromLatin1(c.shortTitle));
        // The menu has four entries, so tag 9 has none to look up.
        if (c.tag < 4) {
            QAction *entry = menu->actions().at(int(c.tag));
            EXPECT_EQ(entry->text(), QString::fromLatin1(c.longTitle));
            // Validated before the check mark is read, as happens when a menu is about to open.
            EXPECT_TRUE(m_pane->validateMenuItem(entry));
            EXPECT_TRUE(entry->isChecked());
        }
    }
    // By kind: "PNG image", "Plain text", "Web page".
    EXPECT_EQ(rowOf(QStringLiteral("public.png")), 0);
    EXPECT_EQ(rowOf(QStringLiteral("public.html")), 2);

    // Goes through the menu's own entry this time. The pane is then rebuilt, so the choice has to
    // be kept somewhere other than in the pane.
    menu->actions().at(2)->trigger();
    makePane();
    EXPECT_EQ(m_pane->sortByButton()->titleLabel()->stringValue(), QStringLiteral("App"));
    QMenu *fresh = m_pane->sortMenu();
    for (QAction *entry : fresh->actions())
        m_pane->validateMenuItem(entry);
    EXPECT_TRUE(fresh->actions().at(2)->isChecked());
    EXPECT_FALSE(fresh->actions().at(3)->isChecked());
}

TEST_F(DocumentTypeListTest, ASearchWithoutResultsEmptiesTheListAndForgetsTheSelectedType)
{
    makePane();
    EXPECT_FALSE(m_pane->hasntResultsForNonEmptySearchQuery());
    // Looked up by identifier, because the row depends on the sort order in force.
    m_pane->tableView()->selectRow(rowOf(QStringLiteral("public.png")));
    EXPECT_EQ(m_pane->selectedType(), listed(QStringLiteral("public.png")));
    ASSERT_FALSE(m_delegate->told.isEmpty());
    EXPECT_EQ(m_delegate->told.last(), listed(QStringLiteral("public.png")));

    // A search that keeps the type keeps it selected.
    search(QStringLiteral("png"));
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 1);
    EXPECT_EQ(m_pane->selectedType(), listed(QStringLiteral("public.png")));
    // The type moves to row 0 of the one-row list, and the selection has to follow the type and
    // not the old row number.
    EXPECT_EQ(m_pane->tableView()->selectedRow(), 0);

    // One that filters it out forgets it, and clearing the search does not bring it back.
    search(QStringLiteral("txt"));
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 1);
    EXPECT_EQ(m_pane->selectedType(), nullptr);
    // The delegate hears of the loss as well, so whatever shows the type's details can clear them.
    EXPECT_EQ(m_delegate->told.last(), nullptr);
    EXPECT_EQ(m_pane->tableView()->selectedRow(), -1) << "no row shows a type the window forgot";
    search(QStringLiteral("zzz-nothing"));
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 0);
    // True with a query and no rows; the checks before and after it show false when the list has
    // rows.
    EXPECT_TRUE(m_pane->hasntResultsForNonEmptySearchQuery());
    ASSERT_TRUE(m_pane->getNoAppsFoundInfo());
    EXPECT_EQ(m_pane->getNoAppsFoundInfo()->searchQueryString, QStringLiteral("zzz-nothing"));
    // The caller names the tag, and the query is wrapped in it.
    EXPECT_EQ(m_pane->getNoAppsFoundInfo()->getTextMessageWithStyleTag(QStringLiteral("b")),
              QStringLiteral("No default application found for \"<b>zzz-nothing</b>\"."));
    m_pane->searchVC()->clearSearchField();
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 3);
    EXPECT_EQ(m_pane->selectedType(), nullptr);
    EXPECT_EQ(m_pane->tableView()->selectedRow(), -1);
    EXPECT_FALSE(m_pane->hasntResultsForNonEmptySearchQuery());

    // A new pane starts without a search.
    search(QStringLiteral("png"));
    makePane();
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 3);
}

TEST_F(DocumentTypeListTest, BeforeTheFirstScanTheListIsEmptyWithoutANoResultsPage)
{
    // A collector without results gives no rows, but with no query typed this does not count as a
    // failed search.
    makePane(std::make_shared<DefaultApplicationsCollector>());
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 0);
    EXPECT_FALSE(m_pane->hasntResultsForNonEmptySearchQuery());
    EXPECT_EQ(m_pane->buildRightPanelDescriptionLabel(),
              QStringLiteral("Select an extension on the left to preview and set its default application."));
    // The scan's end reaches the pane through the collector.
    auto collector = std::make_shared<DefaultApplicationsCollector>();
    makePane(collector);
    // Called after the pane exists: one application makes one type, and the row has to appear
    // without a new pane.
    collector->configureWithApps(QList<QList<DefaultApplicationItemPtr>>{{m_image->apps().first()}});
    EXPECT_EQ(m_pane->tableView()->numberOfRows(), 1);
}

TEST_F(DocumentTypeListTest, TheContextMenuShortensTitlesButLooksUpTheWholeText)
{
    makePane();
    // Of the five extensions the titles show the first and the last, while the look-up must
    // receive the whole list.
    m_pane->setClickedRow(rowOf(QStringLiteral("public.html")));
    m_pane->menuWillOpen();
    QStringList titles;
    for (QAction *action : m_pane->contextMenu()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Look Up \"htm ... xhtml\""), QStringLiteral("Find \"htm ... xhtml\" files in Finder")}));
    // Opening the menu selects the row it belongs to.
    EXPECT_EQ(m_pane->tableView()->selectedRow(), rowOf(QStringLiteral("public.html")));
    m_pane->contextMenu()->findChild<QAction *>(QStringLiteral("lookUp"))->trigger();
    EXPECT_EQ(m_webSearches, QStringList{QStringLiteral("htm, html, shtml, xht, xhtml")});

    // Finding the files asks no permission.
    m_check->allowed = false;
    m_pane->contextMenu()->findChild<QAction *>(QStringLiteral("findFiles"))->trigger();
    EXPECT_EQ(m_search->queries, QStringList{QStringLiteral("kMDItemContentType:public.html")});
    EXPECT_EQ(m_check->asked.load(), 0);

    // Below the last row the menu is empty and does nothing.
    m_pane->setClickedRow(-1);
    m_pane->menuWillOpen();
    EXPECT_TRUE(m_pane->contextMenu()->isEmpty());
    // Called directly, as there is no entry left to trigger. With no clicked row both have to
    // return without recording anything, so the two counts stay at 1.
    m_pane->lookUpAction();
    m_pane->findFilesAction();
    EXPECT_EQ(m_webSearches.size(), 1);
    EXPECT_EQ(m_search->queries.size(), 1);
}

TEST_F(DocumentTypeListTest, TheShowAllFilesButtonAsksForFinderControlOffTheMainThread)
{
    makePane();
    const int row = rowOf(QStringLiteral("public.png"));
    DefaultApplicationCell *cell = cellAt(row);
    ASSERT_NE(cell, nullptr);

    // Refused: the access alert, no search.
    m_check->allowed = false;
    cell->didPressOnShowInFinderButton();
    // The answer comes back from another thread, so the alert is waited for and not expected at
    // once.
    ASSERT_TRUE(waitFor([&] { return !m_pane->alertController().controller()->alerts().isEmpty(); }));
    EXPECT_TRUE(m_search->queries.isEmpty());
    // Clears the refusal from the pane before the next press.
    for (const auto &alert : m_pane->alertController().controller()->alerts())
        m_pane->alertController().controller()->hide(alert);
    processEvents(50);

    // Allowed: the files of the type.
    m_check->allowed = true;
    cell->didPressOnShowInFinderButton();
    ASSERT_TRUE(waitFor([&] { return !m_search->queries.isEmpty(); }));
    EXPECT_EQ(m_search->queries, QStringList{QStringLiteral("kMDItemContentType:public.png")});
    // The type's extensions travel with the query, for a search that cannot look them up by the
    // identifier.
    EXPECT_EQ(m_search->lastExtensions, QStringList{QStringLiteral("png")});

    // Held back: the loop keeps running, further presses are dropped, the answer still arrives.
    m_check->hold = true;
    // Counted from here because the two presses above have already asked.
    const int askedBefore = m_check->asked.load();
    cell->didPressOnShowInFinderButton();
    // From here on the worker is known to be waiting at the gate, so what follows happens during
    // the question.
    ASSERT_TRUE(waitFor([&] { return m_check->asked.load() == askedBefore + 1; }));
    bool timerFired = false;
    // Fires on the main thread, which it could not do if the press were waiting there for the
    // answer.
    QTimer::singleShot(10, [&timerFired] { timerFired = true; });
    EXPECT_TRUE(waitFor([&] { return timerFired; }));
    EXPECT_TRUE(m_pane->isCheckingFinderAccess());
    cell->didPressOnShowInFinderButton();
    processEvents(30);
    EXPECT_EQ(m_check->asked.load(), askedBefore + 1) << "one question at a time";
    // One release for the one question. The second search shows that the held answer is still used
    // once it comes.
    m_check->gate.release();
    ASSERT_TRUE(waitFor([&] { return m_search->queries.size() == 2; }));
    EXPECT_FALSE(m_pane->isCheckingFinderAccess());

    // Held back while the window closes: the answer goes nowhere.
    cell->didPressOnShowInFinderButton();
    // The window may close only after the question has begun; otherwise the close could come first
    // and the case would not be tested.
    ASSERT_TRUE(waitFor([&] { return m_check->asked.load() == askedBefore + 2; }));
    m_window->close();
    m_check->gate.release();
    ASSERT_TRUE(waitFor([&] { return !m_pane->isCheckingFinderAccess(); }));
    // Gives a late search the chance to appear before the count is read; it has to remain 2.
    processEvents(30);
    EXPECT_EQ(m_search->queries.size(), 2);
    // Nothing waits any more, so TearDown() has no need to open the gate.
    m_check->hold = false;
}

TEST_F(DocumentTypeListTest, TheFileSearchTakesOnlyPlainTypeIdentifiers)
{
    QList<QPair<QPoint, QStringList>> shown;
    // The callback stands for opening the results, so an empty `shown` means that the query was
    // refused.
    DocumentsByTypeFileSearch search([&shown](const QPoint &p, const QStringList &e) { shown.append({p, e}); });
    // The declared type gets two extensions that differ from the caller's "own", so the result
    // tells where the extensions came from.
    platform::UniformTypes::registerDeclaration(
        {{platform::UniformTypes::IdentifierKey, QStringLiteral("com.example.notes-doc")},
         {platform::UniformTypes::TagSpecificationKey,
          QVariantMap{{platform::UniformTypes::FilenameExtensionTag, QStringList{QStringLiteral("note"), QStringLiteral("notes")}}}}});
    struct Case
    {
        const char *name;
        QString query;
        bool opens;
    };
    // An identifier passes with 1 to 255 characters and none of the quotes, star, space, slashes
    // or line break tried here: 255 letters open the search, 256 do not. The attribute before the
    // colon has to be the content type.
    const QList<Case> cases{
        {"declared type", QStringLiteral("kMDItemContentType:com.example.notes-doc"), true},
        {"undeclared type: the type's own extensions", QStringLiteral("kMDItemContentType:com.example.other"), true},
        {"double quote", QStringLiteral("kMDItemContentType:com.example\" || kMDItemFSName == \"*"), false},
        {"single quote", QStringLiteral("kMDItemContentType:com.example'x"), false},
        {"star", QStringLiteral("kMDItemContentType:*"), false},
        {"space", QStringLiteral("kMDItemContentType:com.example notes"), false},
        {"parent folder", QStringLiteral("kMDItemContentType:../../etc"), false},
        {"new line", QStringLiteral("kMDItemContentType:com.example\nrm"), false},
        {"empty identifier", QStringLiteral("kMDItemContentType:"), false},
        {"too long", QStringLiteral("kMDItemContentType:") + QString(256, QLatin1Char('a')), false},
        {"longest", QStringLiteral("kMDItemContentType:") + QString(255, QLatin1Char('a')), true},
        {"another attribute", QStringLiteral("kMDItemFSName:com.example"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a result from the case before cannot pass for this one.
        shown.clear();
        search.showSearchResultsForQueryString(c.query, {QStringLiteral("own")}, QPoint(3, 4));
        EXPECT_EQ(!shown.isEmpty(), c.opens);
    }
    // The declared extensions win over the ones the caller passes, and the position arrives
    // unchanged.
    search.showSearchResultsForQueryString(QStringLiteral("kMDItemContentType:com.example.notes-doc"), {QStringLiteral("own")}, QPoint(3, 4));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first, QPoint(3, 4));
    EXPECT_EQ(shown.first().second, (QStringList{QStringLiteral("note"), QStringLiteral("notes")}));
    shown.clear();
    // Nothing is declared for this identifier, so the caller's extensions are used.
    search.showSearchResultsForQueryString(QStringLiteral("kMDItemContentType:com.example.other"), {QStringLiteral("own")}, {});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().second, QStringList{QStringLiteral("own")});
}

} // namespace
} // namespace purgo::test
