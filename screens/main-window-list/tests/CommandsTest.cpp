/*
 * Drives the list controller through its commands, such as key presses, context-menu entries,
 * skip-list moves and resets, and checks what reaches the objects around it. Questions to the user
 * go to a scripted manager that answers at once, so a test can look at the outcome right after the
 * call. The evidence is read back from logs: the questions asked, the host's calls, the calls
 * noted by an entry's container and a count of refusal notifications. A test fills the model with
 * add, calls start, selects an item and then issues the command. Modes, hooks, the main bundle
 * path and the reset requester are reached through static or shared accessors and are not members
 * of the fixture.
 */
#include "screens/main-window-list/AppsListVC.h"

#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-list/AppsListContextMenuController.h"
#include "screens/main-window-list/tests/ListControllerFixture.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "foundation/utilities/AppNotification.h"

#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

/// Answers every question of the shared-files rules as scripted, recording them.
class ScriptedQuestions final : public ConcurrentSelectionAlertManager
{
public:
    // Questions in the order they came, as "tick name" or "type name". An empty list proves that a
    // command got by without asking.
    QStringList asked;
    std::int64_t uninstallAnswer = 2; // 1 full, 0 keep common, 2 cancel
    void processCheckboxSelectionForAppsContainer(const AppsContainerPtr &container, std::function<void(bool)> onSelection,
                                                  std::function<void()>, std::function<void()>) override
    {
        // The answer is given inside the call. It is true unless the state is 1, so an unticked
        // (0) or partly ticked (-1) container gets true and a fully ticked one gets false. The
        // other two callbacks are left uncalled.
        asked.append(QStringLiteral("tick ") + container->displayName());
        onSelection(container->dependenciesContainer()->getRemoveState() != 1);
    }
    void askTypeOfUninstallForAppsContainer(const AppsContainerPtr &container, std::function<void()> onFull,
                                            std::function<void()> onKeep, std::function<void()> onCancel) override
    {
        // One callback runs, inside the call: 1 picks onFull, 0 picks onKeep, and every other
        // value, the default 2 included, falls through to onCancel.
        asked.append(QStringLiteral("type ") + container->displayName());
        (uninstallAnswer == 1 ? onFull : uninstallAnswer == 0 ? onKeep : onCancel)();
    }
};

// Stores reset requests instead of carrying them out. Both lists grow by one in each call, so the
// same index in requests and keepCommon belongs to the same request.
class RecordingReset final : public DomainResetRequester
{
public:
    QList<QStringList> requests;
    QList<bool> keepCommon;
    void resetDomainIdentifiers(const QList<DomainIdentifierPtr> &identifiers, bool withoutCommonFiles) override
    {
        // Identifiers are flattened to their unique strings so that a whole request can be
        // compared with one QStringList.
        QStringList ids;
        for (const DomainIdentifierPtr &identifier : identifiers)
            ids.append(identifier->uniqueIdentifier());
        requests.append(ids);
        // The flag is stored as it arrives: the answer 0, keep the common files, shows up here as
        // true.
        keepCommon.append(withoutCommonFiles);
    }
};

// Adds the scripted questions, a main bundle identity and a refusal counter to the base fixture,
// along with helpers for keys and menus.
class CommandsTest : public ListControllerFixture
{
protected:
    void SetUp() override
    {
        // The base is set up first because the lines below already use members and helpers
        // inherited from it.
        ListControllerFixture::SetUp();
        // The fixture and the host refer to the same object, so a test can still change the
        // scripted answer after the controller has started.
        questions = std::make_shared<ScriptedQuestions>();
        host->alerts = questions;
        // The running program is "com.example.purgo"; entries without a bundle identifier are others.
        platform::Bundle::setMainBundlePath(bundle(QStringLiteral("Applications/Purgo.app"), QStringLiteral("com.example.purgo")));
        // The lambda captures this, so the token must be dropped before the fixture goes away;
        // TearDown does that.
        cantDeleteToken = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::CantDeleteApplicationNotificationName(), {}, [this](const auto &) { ++cantDelete; });
    }
    void TearDown() override
    {
        // The controller goes first, while the questions, the host and the base's parts still
        // exist.
        controller.reset();
        cantDeleteToken.reset();
        // The requester and the bundle path are static settings that would outlast this fixture,
        // so both are set back to empty.
        AppsListContextMenuController::setResetRequester({});
        platform::Bundle::setMainBundlePath(QString());
        ListControllerFixture::TearDown();
    }
    void showRemains() { switchTo(ScreenStateRemains); }
    // Hands a key press without modifiers straight to the controller's handler, with no window or
    // event loop involved. The result tells whether the key was taken; false leaves it to the
    // list.
    bool press(int qtKey)
    {
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        return controller->eventHandleViewTranslateEvent(event);
    }
    /// The menu's titles for the selected item; "-" for separators, "(off)" after disabled ones.
    QStringList menu()
    {
        const int row = controller->dataDisplayController()->rowForItem(controller->getSelectedAppItem());
        // The clicked row has to be noted before menuNeedsUpdate, because the entries are built
        // for that row and not for the selection.
        controller->viewWithAppsList()->noteClickedRow(row);
        AppsListContextMenuController &menuController = *controller->contextMenuController();
        menuController.menuNeedsUpdate();
        QStringList titles;
        // The text is read as QAction stores it, so an ampersand in a name shows up here as "&&",
        // the form Qt needs to display a plain "&" instead of marking a shortcut letter.
        for (QAction *action : menuController.contextMenu()->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
        return titles;
    }

    std::shared_ptr<ScriptedQuestions> questions;
    platform::ObserverToken cantDeleteToken;
    // Raised by the observer from SetUp, once for each refusal notification.
    int cantDelete = 0;
};

// Takes one controller through no selection, an application row, a remains row and a row that
// can't be changed. Whether a key is taken and what it does are checked apart, since a key can be
// taken and still change nothing.
TEST_F(CommandsTest, ReturnTicksOnlyARemainsRowAndSpaceIsAlwaysTaken)
{
    const auto tool = entry(QStringLiteral("Tool"));
    const auto gone = entry(QStringLiteral("Gone leftovers"), 10, true);
    add({tool});
    // The second argument of add puts the entry among the remains instead of the applications.
    add({gone}, true);
    start();
    EXPECT_FALSE(press(Qt::Key_Return)); // nothing selected: the keys stay with the list
    controller->updateContentWithSelectItem(tool);

    // An application's row: Return is taken and ticks nothing, in Expert Mode neither.
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(tool->container->calls.isEmpty());
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(press(Qt::Key_Enter));
    EXPECT_TRUE(questions->asked.isEmpty());
    EXPECT_TRUE(tool->container->calls.isEmpty());
    EXPECT_EQ(tool->container->removeState, 0);
    // Expert Mode goes off again before the next step, so the tick there can't be put down to the
    // mode.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);

    // A remains row: Return ticks it.
    showRemains();
    controller->updateContentWithSelectItem(gone);
    // The key leads to the tick question. The container's state is 0, so the script answers true
    // and the state becomes 1.
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(questions->asked, QStringList({QStringLiteral("tick Gone leftovers")}));
    EXPECT_EQ(gone->container->removeState, 1);
    switchTo(ScreenStateApplications);
    controller->updateContentWithSelectItem(tool);

    // With canChange off, Enter is handed back although this same row took it before, and so is a
    // letter key.
    tool->container->canChange = false;
    EXPECT_FALSE(press(Qt::Key_Enter));
    EXPECT_FALSE(press(Qt::Key_A));

    QStringList previewed;
    // The action table is shared and the replacement below captures a local by reference, so the
    // old function has to be put back before the test returns. EXPECT checks don't leave the test
    // when they fail, so the restoring line is still reached.
    const auto keep = AppDependenciesVC::defaultFileActions().quickLook;
    AppDependenciesVC::defaultFileActions().quickLook = [&previewed](const QStringList &paths) { previewed += paths; };
    EXPECT_TRUE(press(Qt::Key_Space)); // no main bundle: nothing to preview, still taken
    EXPECT_TRUE(previewed.isEmpty());
    // Once the entry has a main bundle, the same key passes one path to the preview.
    tool->mainBundle = item(file(QStringLiteral("Applications/Tool.app/Contents/Info.plist")), 0);
    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_EQ(previewed.size(), 1);
    AppDependenciesVC::defaultFileActions().quickLook = keep;
}

TEST_F(CommandsTest, TheProgramItselfIsNeverRemovedOrReset)
{
    // The identifier equals that of the main bundle from SetUp, which is how the entry counts as
    // the program itself. The ASSERT ends the test if that link is broken, as the refusals below
    // would then have no ground.
    const auto self = entryWithId(QStringLiteral("com.example.purgo"), QStringLiteral("Purgo"));
    ASSERT_TRUE(self->isTheAppItself());
    add({self});
    start();
    controller->updateContentWithSelectItem(self);
    controller->fromContextMenuPerformQuickUninstall(self);
    controller->fromContextMenuSelectForRemove(self);
    std::optional<std::int64_t> answer;
    controller->fromContextMenuSelectUninstallType(self, [&answer](std::int64_t a) { answer = a; });
    controller->performSelectServiceFilesWithApp(self);
    // Each of the four commands above raised one notification. The request for an uninstall type
    // still answers its caller, with 2 for cancel, and does so without asking the question.
    EXPECT_EQ(cantDelete, 4);
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(host->calls.filter(QStringLiteral("review")).isEmpty());
    EXPECT_TRUE(self->container->calls.isEmpty());
    EXPECT_TRUE(questions->asked.isEmpty());

    // An entry with another identity passes through the same command to the host, even though it
    // was not added to the model. The refusals above therefore hang on the identity, not on the
    // command.
    const auto other = entry(QStringLiteral("Other"));
    controller->fromContextMenuPerformQuickUninstall(other);
    EXPECT_EQ(host->calls.filter(QStringLiteral("review")), QStringList({QStringLiteral("review Other")}));
}

TEST_F(CommandsTest, TickingWithoutFolderAccessAsksAndARefusalUnticks)
{
    const auto tool = entry(QStringLiteral("Tool"));
    add({tool});
    start();
    // Replaces the folder check with a plain no, so the tick has to go through the access panel.
    AppsListHooks::shared().isUserFolderAccessibleNotCachedValue = [] { return false; };
    controller->processCheckboxSelectionForAppsContainer(tool);
    EXPECT_TRUE(host->calls.contains(QStringLiteral("openPanel")));
    // The tick is made first and taken back after the refusal, so both calls are logged in this
    // order and the state ends at 0, where it began.
    EXPECT_EQ(tool->container->calls, QStringList({QStringLiteral("select"), QStringLiteral("deselect")}));
    EXPECT_EQ(tool->container->removeState, 0);
}

TEST_F(CommandsTest, SkipListOnTheLastRowSelectsTheRowAbove)
{
    const auto first = entry(QStringLiteral("First leftovers"), 10, true);
    const auto last = entry(QStringLiteral("Last leftovers"), 10, true);
    add({first, last}, true);
    start();
    showRemains();
    controller->updateContentWithSelectItem(last);
    controller->moveItemForContextMenuToSkipList();
    // There is no row below the last one, so the selection goes to the one above. It has moved
    // before the queue is drained; the model and the visible rows are checked afterwards.
    EXPECT_EQ(controller->getSelectedAppItem(), first);
    drainMainQueue();
    EXPECT_FALSE(remains()->isContainsAppItem(last));
    EXPECT_EQ(namesOf(controller->contentPresenter().appsAfterFilter()), QStringList({QStringLiteral("First leftovers")}));
    // The skip list belongs to a shared manager, so it is emptied to keep "Last leftovers" from
    // being skipped in later tests.
    SkipLeftoversManager::shared()->reset();
    SkipLeftoversManager::shared()->synchronize();
}

TEST_F(CommandsTest, HiddenUntickedRemainsCount)
{
    const auto shown = entry(QStringLiteral("Shown"), 10, true);
    shown->container->removeState = 1;
    const auto hidden = entry(QStringLiteral("Hidden"), 10, true);
    add({shown, hidden}, true);
    start();
    showRemains();
    // "show" keeps Shown, whatever the letter case, and drops Hidden. What is visible is then
    // fully ticked while one unticked entry is out of sight.
    search->type(QStringLiteral("show"));
    EXPECT_TRUE(controller->isAllSelected());
    EXPECT_FALSE(controller->areAllRemainsSelectedIncludedInvisible());
    EXPECT_TRUE(controller->hasInvisibleNotSelectedRemains());
    // The state is changed behind the controller's back and no new search is made, yet both
    // answers flip: they follow the containers' present state.
    hidden->container->removeState = 1;
    EXPECT_TRUE(controller->areAllRemainsSelectedIncludedInvisible());
    EXPECT_FALSE(controller->hasInvisibleNotSelectedRemains());
}

TEST_F(CommandsTest, MenuPerKindModeAndState)
{
    const auto tool = entry(QStringLiteral("Tool"));
    const auto member = entry(QStringLiteral("Member"));
    const AppsGroupItemPtr suite = group(QStringLiteral("Suite"), {member});
    suite->setCommonPath(path(QStringLiteral("Applications/Suite"))); // not on disk
    const auto gone = entry(QStringLiteral("Gone"), 10, true);
    // An item of the engine's own class instead of a test entry, needed for the reveal entries
    // checked after the table.
    const auto single = SingleAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.acme.single")));
    single->displayInfo()->setIsLeftover(false);
    single->displayInfo()->setDisplayName(QStringLiteral("Single"));
    add({tool, suite, single});
    add({gone}, true);
    bool accessible = true;
    // The hook reads the local through a reference, so assigning accessible is enough to change
    // the access for the next menu.
    AppsListHooks::shared().isUserFolderAccessibleCachedValue = [&accessible] { return accessible; };
    start();

    const QString launch = QStringLiteral("Launch \"Tool\"");
    const QString lookUp = QStringLiteral("Look Up \"Tool\"");
    const QString skip = QStringLiteral("Add \"Tool\" to Skip List");
    const QString dash = QStringLiteral("-");
    // One menu to build and its expected titles. A blocked row has no access to the user folder;
    // removeState is 0 for unticked and -1 for partly ticked.
    struct Row
    {
        const char *name;
        AppsContainerPtr item;
        bool expert;
        bool blocked;
        bool sizeKnown;
        int removeState;
        QStringList titles;
    };
    // The leading dash closes the reveal group, which is empty for these items. Against the plain
    // expert row, a partly ticked item gains "Deselect", a blocked one loses the service files
    // entry and the dash after it, and an unknown size disables three entries but leaves the
    // service files entry enabled.
    const QList<Row> table = {
        {"single, normal", tool, false, false, true, 0,
         {dash, QStringLiteral("Uninstall Application"), QStringLiteral("Reset Application"), dash, launch, lookUp, dash, skip}},
        {"single, expert", tool, true, false, true, 0,
         {dash, QStringLiteral("Uninstall Application"), QStringLiteral("Reset Application"), dash, QStringLiteral("Select Application for Removal"),
          QStringLiteral("Select Service Files for Removal"), dash, launch, lookUp, dash, skip}},
        {"single, expert, partly ticked", tool, true, false, true, -1,
         {dash, QStringLiteral("Uninstall Application"), QStringLiteral("Reset Application"), dash, QStringLiteral("Select Application for Removal"),
          QStringLiteral("Deselect"), QStringLiteral("Select Service Files for Removal"), dash, launch, lookUp, dash, skip}},
        {"single, expert, blocked", tool, true, true, true, 0,
         {dash, QStringLiteral("Uninstall Application"), QStringLiteral("Reset Application"), dash, QStringLiteral("Select Application for Removal"),
          launch, lookUp, dash, skip}},
        {"single, normal, blocked", tool, false, true, true, 0,
         {dash, QStringLiteral("Uninstall Application"), QStringLiteral("Reset Application"), launch, lookUp, dash, skip}},
        {"single, expert, size unknown", tool, true, false, false, 0,
         {dash, QStringLiteral("Uninstall Application (off)"), QStringLiteral("Reset Application (off)"), dash,
          QStringLiteral("Select Application for Removal (off)"), QStringLiteral("Select Service Files for Removal"), dash, launch, lookUp,
          dash, skip}},
        {"group without its folder, normal", suite, false, false, true, 0,
         {dash, QStringLiteral("Uninstall"), dash, QStringLiteral("Look Up \"Suite\""), dash, QStringLiteral("Add \"Suite\" to Skip List")}},
        {"group, expert", suite, true, false, true, 0,
         {dash, QStringLiteral("Uninstall"), dash, QStringLiteral("Select for Removal"), QStringLiteral("Select Service Files for Removal (off)"), dash,
          QStringLiteral("Look Up \"Suite\""), dash, QStringLiteral("Add \"Suite\" to Skip List")}},
    };
    for (const Row &row : table) {
        AppsRemoveModeManager::shared()->setIsPosibleToChangeMode(true);
        AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(row.expert);
        accessible = !row.blocked;
        // A container of another class gives null here, and its size and state are then left as
        // they are.
        auto *container = dynamic_cast<EntryContainer *>(row.item->dependenciesContainer().get());
        if (container) {
            // Rows share the same items, so size and state are written every time; otherwise the
            // -1 of the partly ticked row would leak into the next.
            container->sizeCalculated = row.sizeKnown;
            container->removeState = row.removeState;
        }
        controller->updateContentWithSelectItem(row.item);
        EXPECT_EQ(menu(), row.titles) << row.name;
    }

    // A single application of the model can be revealed; Get Info comes with it.
    AppsRemoveModeManager::shared()->setIsPosibleToChangeMode(true);
    // The last row of the table leaves Expert Mode on, so it is turned off before the reveal
    // entries are checked.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
    accessible = true;
    controller->updateContentWithSelectItem(single);
    EXPECT_EQ(menu().mid(0, 3), QStringList({QStringLiteral("Show in Finder"), QStringLiteral("Get Info"), dash}));

    // Remains: remove, select or deselect (gone when blocked), look up, skip list.
    showRemains();
    controller->updateContentWithSelectItem(gone);
    const QStringList goneTail = {QStringLiteral("Look Up \"Gone\""), QStringLiteral("Add \"Gone\" to Skip List")};
    EXPECT_EQ(menu(), QStringList({QStringLiteral("Remove \"Gone\""), dash, QStringLiteral("Select for Removal")}) + goneTail);
    gone->container->removeState = 1;
    EXPECT_EQ(menu(), QStringList({QStringLiteral("Remove \"Gone\""), dash, QStringLiteral("Deselect")}) + goneTail);
    accessible = false;
    EXPECT_EQ(menu(), QStringList({QStringLiteral("Remove \"Gone\""), dash}) + goneTail);

    // An empty area gives an empty menu.
    controller->viewWithAppsList()->noteClickedRow(-1);
    controller->contextMenuController()->menuNeedsUpdate();
    EXPECT_TRUE(controller->contextMenuController()->contextMenu()->actions().isEmpty());
}

TEST_F(CommandsTest, OpenMenuPicture)
{
    const auto tool = entry(QStringLiteral("Photo Tool"));
    add({tool});
    start();
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(true);
    controller->updateContentWithSelectItem(tool);
    // The call also fills the QMenu that is shown below.
    EXPECT_FALSE(menu().isEmpty());
    QMenu *open = controller->contextMenuController()->contextMenu();
    // popup returns at once, where exec would wait for a choice. Draining the queue lets pending
    // work finish before the picture is taken.
    open->popup(QPoint(40, 40));
    drainMainQueue();
    EXPECT_TRUE(open->isVisible());
    saveArtefact(QStringLiteral("apps-list-context-menu.png"), open);
    open->hide();
}

TEST_F(CommandsTest, NamesWithAmpersandsAndCharacterReferences)
{
    // One name with three hazards: the reference "&amp;" becomes "&", the bare "&" stays, and the
    // <i> tags go while their text remains.
    const auto named = entry(QStringLiteral("Salt &amp; Pepper & Co <i>x</i>"));
    add({named});
    start();
    EXPECT_EQ(decodedDisplayName(named), QStringLiteral("Salt & Pepper & Co x"));
    controller->updateContentWithSelectItem(named);
    EXPECT_TRUE(menu().contains(QStringLiteral("Launch \"Salt && Pepper && Co x\"")));
    QStringList searched;
    const auto keep = AppDependenciesVC::defaultFileActions().webSearch;
    AppDependenciesVC::defaultFileActions().webSearch = [&searched](const QString &name) { searched.append(name); };
    // The search must get the decoded name with single ampersands, not the doubled form used in
    // the menu title.
    controller->contextMenuController()->perform(AppsListContextMenuController::Entry::lookUp);
    EXPECT_EQ(searched, QStringList({QStringLiteral("Salt & Pepper & Co x")}));
    AppDependenciesVC::defaultFileActions().webSearch = keep;
}

TEST_F(CommandsTest, ResetPassesMembersWithAMainBundleUnlessCancelled)
{
    const auto withBundle = entryWithId(QStringLiteral("com.acme.with"), QStringLiteral("With"));
    // This member alone gets a main bundle, which decides below whose identifier is passed on.
    withBundle->mainBundle = item(file(QStringLiteral("Applications/Suite/With.app/Contents/Info.plist")), 0);
    const auto without = entryWithId(QStringLiteral("com.acme.without"), QStringLiteral("Without"));
    const AppsGroupItemPtr suite = group(QStringLiteral("Suite"), {withBundle, without});
    add({suite});
    start();
    controller->updateContentWithSelectItem(suite);
    const auto requester = std::make_shared<RecordingReset>();

    // Without a requester nothing is asked.
    controller->contextMenuController()->perform(AppsListContextMenuController::Entry::resetApplication);
    EXPECT_TRUE(questions->asked.isEmpty());

    AppsListContextMenuController::setResetRequester(requester);
    // With 2 the question is asked and cancelled, so no request arrives.
    questions->uninstallAnswer = 2;
    controller->contextMenuController()->perform(AppsListContextMenuController::Entry::resetApplication);
    EXPECT_TRUE(requester->requests.isEmpty());
    // With 0 the keep branch runs: one request, holding the identifier of With alone.
    questions->uninstallAnswer = 0;
    controller->contextMenuController()->perform(AppsListContextMenuController::Entry::resetApplication);
    // An ASSERT, because first() must not be called on an empty list.
    ASSERT_EQ(requester->requests.size(), 1);
    EXPECT_EQ(requester->requests.first(), QStringList({withBundle->domainIdentifier()->uniqueIdentifier()}));
    EXPECT_EQ(requester->keepCommon.first(), true);
}

} // namespace
} // namespace purgo
