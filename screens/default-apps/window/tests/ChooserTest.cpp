// The application chooser: when "Set as Default" is enabled, the only-application sentence, the
// ways a change is asked for, what a change leaves on screen, the notice, a change the system
// refuses, the main menu's commands, the context menu and the extension tool tips.
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/default-apps/window/SelectDefaultApplicationVC.h"
#include "screens/default-apps/window/tests/OpenWithFixture.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace purgo::test {
namespace {

// Drives the chooser through keys, clicks and menus, then compares the screen with the handler the
// system has stored. RecordingDelegate plays both the chooser's delegate and its bottom bar and
// keeps what reaches it. ChooserTest swaps the shared file actions for recorders in SetUp() and
// puts the kept ones back in TearDown(). showType() comes before key() and storedHandler(),
// because it sets the type and gives the table the focus. The fixture's m_type is what keeps that
// type alive, since the chooser does not.
class RecordingDelegate final : public SelectDefaultApplicationVCDelegate, public OpenWithBottomBarUpdate
{
public:
    bool selectDefaultApplicationsControllerCanShowInApplicationsAppWithBundleID(SelectDefaultApplicationVC &, const QString &id) override
    {
        // Decides whether the context menu offers to show an application, so a test fills `listed`
        // before it opens the menu.
        return listed.contains(id);
    }
    void selectDefaultApplicationsControllerTryToSelectAppWithBundleID(SelectDefaultApplicationVC &, const QString &id) override
    {
        shown.append(id);
    }
    void updateBottomBar() override { ++barUpdates; }

    QStringList listed;
    QStringList shown;
    int barUpdates = 0;
};

// The members are public because the lambdas in the table of ways to ask reach them through a
// ChooserTest reference. A derived test class may not use protected members through a reference to
// its base.
class ChooserTest : public OpenWithFixture
{
public:
    void SetUp() override
    {
        OpenWithFixture::SetUp();
        m_delegate = std::make_shared<RecordingDelegate>();
        m_chooser = std::make_shared<SelectDefaultApplicationVC>();
        m_chooser->setDelegate(m_delegate);
        m_chooser->setBottomBar(m_delegate);
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 700);
        auto *layout = new QVBoxLayout(m_window.get());
        m_other = new QLineEdit(m_window.get());
        layout->addWidget(m_other);
        layout->addWidget(m_chooser->view(), 1);
        m_reveals.clear();
        m_infos.clear();
        // fileActions() hands out a reference to shared state, so the old actions are copied
        // before the next statement overwrites them.
        m_keptActions = SelectDefaultApplicationVC::fileActions();
        SelectDefaultApplicationVC::fileActions() = {[this](const QUrl &url) { m_reveals.append(url.toLocalFile()); },
                                                     [this](const QString &path) { m_infos.append(path); }};
    }
    void TearDown() override
    {
        // The recorders hold this fixture's address. Left in place, they would write into a
        // destroyed object when a later test used a file action.
        SelectDefaultApplicationVC::fileActions() = m_keptActions;
        m_chooser.reset();
        m_window.reset();
        OpenWithFixture::TearDown();
    }
    // The type is stored in m_type first, so it stays alive while the chooser shows it. The focus
    // is waited for because activating a window and moving the focus need events to run. A failed
    // ASSERT returns from here, not from the calling test.
    void showType(const DefaultApplicationsContainerPtr &t)
    {
        m_type = t;
        m_chooser->setTypeItem(t);
        ASSERT_TRUE(showAndActivate(m_window.get()));
        m_chooser->tableView()->setFocus();
        ASSERT_TRUE(waitFor([&] { return m_chooser->tableView()->hasFocus(); }));
    }
    /// Notes (default), Paint, Writer: shown Notes, Paint, Writer.
    DefaultApplicationsContainerPtr threeApps()
    {
        const QString uti = QStringLiteral("public.plain-text");
        // Writer goes in before Paint but is expected after it, so a list left in the given order
        // would fail the tests that look for Paint at row 1 and Writer at row 2.
        return type({item(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), uti, {QStringLiteral("txt")}),
                     item(QStringLiteral("com.example.writer"), QStringLiteral("Writer"), uti, {QStringLiteral("txt")}),
                     item(QStringLiteral("com.example.paint"), QStringLiteral("Paint"), uti, {QStringLiteral("txt")})});
    }
    // Asks the system and not the type object, so a change that reached the object alone would be
    // noticed. It needs m_type to be set.
    QString storedHandler() const { return platform::LaunchServices::copyDefaultRoleHandlerForContentType(m_type->utiType()); }
    // The key goes straight to the table, whichever widget has the focus.
    void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(m_chooser->tableView(), Qt::Key(key), modifiers); }

    std::shared_ptr<RecordingDelegate> m_delegate;
    std::shared_ptr<SelectDefaultApplicationVC> m_chooser;
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_other = nullptr;
    DefaultApplicationsContainerPtr m_type;
    ChooserFileActions m_keptActions;
    QStringList m_reveals;
    QStringList m_infos;
};

TEST_F(ChooserTest, SetAsDefaultIsEnabledForAnotherRowOfAType)
{
    showType(threeApps());
    ASSERT_EQ(m_chooser->tableView()->selectedRow(), 0) << "the default is selected";
    struct Case
    {
        const char *name;
        int row;
        bool enabled;
    };
    // Row 0 is the default already, so there is nothing to set; row 2 is another application; -1
    // clears the selection and leaves no row to act on.
    for (const Case &c : {Case{"the default", 0, false}, Case{"another application", 2, true}, Case{"no row", -1, false}}) {
        SCOPED_TRACE(c.name);
        m_chooser->tableView()->selectRow(c.row);
        EXPECT_EQ(m_chooser->isActionEnabled(), c.enabled);
    }
    EXPECT_GT(m_delegate->barUpdates, 0) << "selection changes reach the bar";
    EXPECT_EQ(m_chooser->actionTitle(), QStringLiteral("Set as Default"));
    EXPECT_EQ(SelectDefaultApplicationVC::possibleActionTitles(), QSet<QString>{QStringLiteral("Set as Default")});
    EXPECT_EQ(m_chooser->bottomBarBottomAnalyticsIdentifier(), 4);

    // The type went away (a rescan replaced it): the list stays, and a selected row enables it.
    m_chooser->tableView()->selectRow(0);
    // This was the last owner of the type, so typeItem() turns null. The chooser holds its
    // applications separately and still lists three. With no type there is no default to compare
    // with, so row 0, refused a moment ago, now enables the button.
    m_type.reset();
    ASSERT_FALSE(m_chooser->typeItem());
    EXPECT_EQ(m_chooser->applications().size(), 3);
    EXPECT_TRUE(m_chooser->isActionEnabled());
    // Nothing is checked afterwards: the call has to return without touching the type that is
    // gone.
    m_chooser->changeDefaultApplicationAtRow(1); // ignored: no type
}

TEST_F(ChooserTest, TheOnlyApplicationSentenceShowsForOneApplication)
{
    // Both counts go through the same chooser, so the second round also shows that the sentence is
    // hidden again when a type with two applications replaces one with a single application.
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        showType(typeWithApps(QStringLiteral("public.png"), count, {QStringLiteral("png")}));
        EXPECT_EQ(m_chooser->singleAppLabel()->isVisible(), count == 1);
        // One application takes "Application that supports", two take "Applications that support".
        EXPECT_EQ(m_chooser->headerLabel()->stringValue(),
                  count == 1 ? QStringLiteral("1 Application that supports png files")
                             : QStringLiteral("%1 Applications that support png files").arg(count));
    }
    // Read after the round with two applications: the hidden label still holds its text.
    EXPECT_EQ(m_chooser->singleAppLabel()->stringValue().isEmpty(), false);
}

TEST_F(ChooserTest, EachWayOfAskingChangesTheRowItNames)
{
    struct Case
    {
        const char *name;
        std::function<void(ChooserTest &)> ask;
        QString expected; // the new default's identifier
    };
    // The selected row is 2, Writer, and the clicked row is 1, Paint. Because they differ, a way
    // of asking that used the wrong one of the two would store the wrong identifier.
    const QList<Case> cases{
        {"Return: the selected row", [](ChooserTest &t) { t.key(Qt::Key_Return); }, QStringLiteral("com.example.writer")},
        {"keypad Enter: the selected row", [](ChooserTest &t) { t.key(Qt::Key_Enter, Qt::KeypadModifier); }, QStringLiteral("com.example.writer")},
        {"the window's button: the selected row", [](ChooserTest &t) { t.m_chooser->changeDefaultApplicationForSelectedRow(); },
         QStringLiteral("com.example.writer")},
        {"the bottom bar's action: the selected row", [](ChooserTest &t) { t.m_chooser->performBottomBarAction(); },
         QStringLiteral("com.example.writer")},
        {"double-click: the clicked row",
         [](ChooserTest &t) {
             TableView *table = t.m_chooser->tableView();
             // Aims at the middle of the row's own rectangle, so the test does not depend on the
             // row height.
             QTest::mouseDClick(table, Qt::LeftButton, {}, table->rectOfRow(1).center().toPoint());
         },
         QStringLiteral("com.example.paint")},
        {"context menu: the clicked row",
         [](ChooserTest &t) {
             // Stands in for the right click. menuWillOpen() reads the clicked row and selects it,
             // so the selection has to be moved afterwards to tell the two apart when the action
             // runs.
             t.m_chooser->tableView()->setClickedRow(1);
             t.m_chooser->menuWillOpen();
             t.m_chooser->tableView()->selectRow(2); // the selection moved meanwhile
             t.m_chooser->contextMenu()->findChild<QAction *>(QStringLiteral("setAsDefault"))->trigger();
         },
         QStringLiteral("com.example.paint")},
    };
    // With the notice switched off, a change in one case leaves no alert open over the next.
    AlertPreferences::dontShowAlertForChangeDefaultApplication()->setValue(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showType(threeApps()); // Notes, Paint, Writer
        // Clears the row clicked in an earlier case, so the keyboard and button cases can go by
        // the selection alone.
        m_chooser->tableView()->setClickedRow(-1);
        m_chooser->tableView()->selectRow(2);
        c.ask(*this);
        // The change has to arrive in both places: the system's store and the type object that the
        // list shows.
        EXPECT_EQ(storedHandler(), c.expected);
        ASSERT_TRUE(m_type->defaultItem());
        EXPECT_EQ(m_type->defaultItem()->bundleID(), c.expected);
    }
}

TEST_F(ChooserTest, AChangeKeepsTheOrderMovesCheckAndSelectionAndTellsTheUser)
{
    showType(threeApps());
    // A copy of shared pointers, so the later comparison asks for the very same items in the same
    // places, not for equal names. Paint stays at row 1 and Writer at row 2 although the default
    // moves.
    const QList<DefaultApplicationItemPtr> order = m_chooser->applications();
    // The current default: nothing changes and nothing is said.
    m_chooser->changeDefaultApplicationAtRow(0);
    EXPECT_EQ(storedHandler(), QStringLiteral("com.example.notes"));
    EXPECT_EQ(shownAlert(300), nullptr);

    m_chooser->tableView()->selectRow(2);
    key(Qt::Key_Return);
    EXPECT_EQ(storedHandler(), QStringLiteral("com.example.writer"));
    EXPECT_EQ(m_chooser->applications(), order) << "the list keeps its order";
    EXPECT_EQ(m_chooser->tableView()->selectedRow(), 2);
    EXPECT_FALSE(m_chooser->isActionEnabled()) << "the selected row is the default now";
    for (int row = 0; row < 3; ++row) {
        // The cells are fetched again after the change: the check has to leave row 0 and appear on
        // row 2 without the type being set once more.
        auto *cell = qobject_cast<SelectDefaultApplicationCell *>(m_chooser->tableView()->viewAtColumn(0, row, true));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->isSelected(), row == 2) << "check on row " << row;
    }
    SystemAlert *notice = shownAlert();
    ASSERT_NE(notice, nullptr);
    // Made from the new default's name and the type's extension.
    EXPECT_EQ(notice->informativeText(), QStringLiteral("You have chosen \"Writer\" to open \"txt\" files."));

    // Switched off once: later changes say nothing.
    notice->suppressionButton()->setChecked(true);
    notice->buttons().front()->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return AlertPreferences::dontShowAlertForChangeDefaultApplication()->value(); }, 5000));
    m_chooser->tableView()->selectRow(1);
    key(Qt::Key_Return);
    EXPECT_EQ(storedHandler(), QStringLiteral("com.example.paint"));
    EXPECT_EQ(shownAlert(300), nullptr);
    // The switch is a user default: a later run reads it from the defaults file.
    platform::UserDefaults::standard()->synchronize();
    const auto stored = platform::PropertyList::readDictionaryFile(platform::UserDefaults::standard()->filePath());
    ASSERT_TRUE(stored.ok());
    // The key is what ties a saved choice to this switch. Under another name, users who had
    // switched the notice off would see it again.
    EXPECT_TRUE(stored->value(QStringLiteral("KEY_dontShowAlertForDefaultApplicationChanged")).toBool());
}

TEST_F(ChooserTest, ARefusedChangeLeavesEverythingAndShowsTheError)
{
    showType(threeApps());
    m_chooser->tableView()->selectRow(2);
    // A handler store the system cannot update.
    QFile::remove(platform::LaunchServices::handlerStorePath());
    writeFile(platform::LaunchServices::handlerStorePath(), QByteArray("damaged"));
    key(Qt::Key_Return);
    EXPECT_EQ(m_type->defaultItem()->bundleID(), QStringLiteral("com.example.notes"));
    EXPECT_EQ(m_chooser->tableView()->selectedRow(), 2) << "the selection stays";
    // Writer is still not the default, so the user can try again without selecting it anew.
    EXPECT_TRUE(m_chooser->isActionEnabled());
    auto *first = qobject_cast<SelectDefaultApplicationCell *>(m_chooser->tableView()->viewAtColumn(0, 0, true));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSelected()) << "the check stays on the old default";
    SystemAlert *error = shownAlert();
    ASSERT_NE(error, nullptr);
    // The chooser keeps the alert it shows, and errorAlert() has to be that same object and not a
    // second one.
    ASSERT_EQ(m_chooser->errorAlert().get(), error);
    // indexOf() gives 0 when the text starts with the notice's words and -1 when they are absent,
    // so the check fails just for a message that opens like the change notice.
    EXPECT_NE(error->messageText().indexOf(QStringLiteral("You have chosen")), 0) << "no change notice";
    EXPECT_FALSE(error->messageText().isEmpty());
    ASSERT_EQ(error->buttons().size(), 1);
    EXPECT_EQ(error->buttons().front()->text(), QStringLiteral("OK"));
    EXPECT_FALSE(error->showsSuppressionButton());
    error->buttons().front()->click();
    // The chooser lets go of the alert once it is dismissed. That may need events to run, so it is
    // waited for.
    EXPECT_TRUE(waitFor([&] { return !m_chooser->errorAlert(); }));
}

TEST_F(ChooserTest, MainMenuCommandsOnlyWithTheListFocusedInTheKeyWindow)
{
    const QString bundle = m_root + QStringLiteral("/Applications/Writer.app");
    // An Info.plist with the identifier is enough for the system lookup to tie com.example.writer
    // to this folder.
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.example.writer</string></dict></plist>");
    // Comes after the bundle is written, so that the lookups below can find it.
    platform::LaunchServices::invalidate();
    showType(threeApps());
    m_chooser->tableView()->selectRow(2); // Writer
    struct Case
    {
        const char *name;
        qint64 action;
        bool focused;
        bool allowed;
    };
    // Command 0 reveals and 1 shows the information; 2 is refused even with the list focused, and
    // 0 is refused when the line edit has the focus.
    for (const Case &c : {Case{"reveal, focused", 0, true, true}, Case{"info, focused", 1, true, true},
                          Case{"other command", 2, true, false}, Case{"reveal, focus elsewhere", 0, false, false}}) {
        SCOPED_TRACE(c.name);
        if (c.focused)
            m_chooser->tableView()->setFocus();
        else
            m_other->setFocus();
        // Lets the focus change settle before the chooser is asked.
        processEvents(10);
        EXPECT_EQ(m_chooser->canPerformAppMenuAction(c.action, nullptr), c.allowed);
    }
    // The last case left the focus in the line edit, and the commands still work:
    // performAppMenuAction() does not repeat the focus check, so a caller has to ask
    // canPerformAppMenuAction() first.
    m_chooser->performAppMenuAction(0);
    m_chooser->performAppMenuAction(1);
    EXPECT_EQ(m_reveals, QStringList{QDir::cleanPath(bundle)});
    EXPECT_EQ(m_infos, QStringList{QDir::cleanPath(bundle)});
    // An application the system does not know: nothing to show.
    m_chooser->tableView()->selectRow(0);
    m_chooser->performAppMenuAction(0);
    m_chooser->performAppMenuAction(1);
    EXPECT_EQ(m_reveals.size(), 1);
    EXPECT_EQ(m_infos.size(), 1);
}

TEST_F(ChooserTest, TheContextMenuFollowsTheClickedRow)
{
    showType(threeApps());
    // Paint alone is listed, so "Show Supported Document Types" is expected to be enabled on row 1
    // and disabled on rows 0 and 2.
    m_delegate->listed = {QStringLiteral("com.example.paint")};
    struct Case
    {
        const char *name;
        int row;
        bool setEnabled;
        bool showEnabled;
    };
    for (const Case &c : {Case{"the default", 0, false, false}, Case{"a listed application", 1, true, true},
                          Case{"an unlisted one", 2, true, false}}) {
        SCOPED_TRACE(c.name);
        m_chooser->tableView()->setClickedRow(c.row);
        // Fills the menu for the clicked row. It runs once per case on the same chooser, and the
        // titles must come out as the same six entries, so entries from the last opening may not
        // pile up.
        m_chooser->menuWillOpen();
        QMenu *menu = m_chooser->contextMenu();
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Set as Default"), QStringLiteral("-"), QStringLiteral("Show Supported Document Types"),
                                       QStringLiteral("-"), QStringLiteral("Show in Finder"), QStringLiteral("Get Info")}));
        // The actions are found by object name among the menu's children, so the names and the
        // parent are part of what the tests rely on, apart from the visible titles.
        EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("setAsDefault"))->isEnabled(), c.setEnabled);
        EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("showInApplications"))->isEnabled(), c.showEnabled);
        EXPECT_EQ(m_chooser->tableView()->selectedRow(), c.row) << "the clicked row is selected";
    }
    m_chooser->tableView()->setClickedRow(1);
    m_chooser->menuWillOpen();
    m_chooser->contextMenu()->findChild<QAction *>(QStringLiteral("showInApplications"))->trigger();
    EXPECT_EQ(m_delegate->shown, QStringList{QStringLiteral("com.example.paint")});

    // Below the last row: an empty menu, and the selection stays.
    m_chooser->tableView()->selectRow(2);
    m_chooser->tableView()->setClickedRow(-1);
    m_chooser->menuWillOpen();
    EXPECT_TRUE(m_chooser->contextMenu()->isEmpty());
    EXPECT_EQ(m_chooser->tableView()->selectedRow(), 2);
}

TEST_F(ChooserTest, ExtensionToolTipsAndShortenedTexts)
{
    QStringList extensions;
    // Gives e0 to e24. At twelve to a line the tip holds e0 to e11, e12 to e23 and then e24 alone:
    // 12 + 12 + 1 = 25.
    for (int i = 0; i < 25; ++i)
        extensions.append(QStringLiteral("e%1").arg(i));
    const QString tip = SelectDefaultApplicationVC::extensionsToolTip(extensions);
    const QStringList lines = tip.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).split(QStringLiteral(", ")).size(), 12);
    EXPECT_EQ(lines.at(1).split(QStringLiteral(", ")).size(), 12);
    EXPECT_EQ(lines.at(2), QStringLiteral("e24"));
    EXPECT_TRUE(SelectDefaultApplicationVC::extensionsToolTip({}).isEmpty());

    showType(typeWithApps(QStringLiteral("public.data"), 1, extensions));
    EXPECT_EQ(m_chooser->nativeHeaderFileFormats()->toolTip(), tip);
    // Shortened in the header and the sentence, whole in their tool tips.
    EXPECT_EQ(m_chooser->headerLabel()->stringValue(), QStringLiteral("1 Application that supports e0 ... e24 files"));
    EXPECT_TRUE(m_chooser->headerLabel()->toolTip().contains(QStringLiteral("e0, e1, e2")));
    // The label has a tool tip of its own here, so the automatic one for cut text is switched off.
    EXPECT_FALSE(m_chooser->headerLabel()->allowsExpansionToolTips());
    EXPECT_TRUE(m_chooser->singleAppLabel()->toolTip().contains(QStringLiteral("e23, e24")));
    EXPECT_EQ(m_chooser->defApplicationImgView()->toolTip(),
              QStringLiteral("App 01 application opens 25 files with extension \"%1\" by default").arg(extensions.join(QStringLiteral(", "))));

    // The same chooser now gets a short list. The tips of the long one must be cleared, and the
    // header may show the automatic tip again, while the sentence still may not.
    showType(typeWithApps(QStringLiteral("public.plain-text"), 2, {QStringLiteral("txt")}));
    EXPECT_TRUE(m_chooser->headerLabel()->toolTip().isEmpty());
    EXPECT_TRUE(m_chooser->headerLabel()->allowsExpansionToolTips());
    EXPECT_TRUE(m_chooser->singleAppLabel()->toolTip().isEmpty());
    EXPECT_FALSE(m_chooser->singleAppLabel()->allowsExpansionToolTips());
}

} // namespace
} // namespace purgo::test
