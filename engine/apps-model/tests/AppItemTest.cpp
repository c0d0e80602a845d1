/*
 * Checks the application items of the model: their identity, names, sizes, notices, parents and
 * icons, and how a list manager finds them. Most tests build an item, change its display info or
 * its dependencies, and read the result back through the item. The fakes at the top record notices
 * or stand in for the manager and the permissions factory. The main bundle path and the shared
 * permissions factory are static state, so the fixture resets them after each test.
 */
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/BaseAppItem.h"

#include "engine/apps-model/tests/AppModelTestItems.h"
#include "engine/apps/NotarizationState.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Bundle.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QDir>
#include <QtGui/QColor>

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::test;

namespace purgo {
// Complete only here: the permissions models define the real item.
class AppPermissionsItem
{
public:
    // Stays 0 unless the counting factory made the item; its numbers start at 1.
    int serial = 0;
};
} // namespace purgo

namespace {

// Keeps the order of the notices as well as their number. Parent changes are left out, so a test
// that compares the whole list sees only the will/did pairs.
class RecordingDataListener final : public AppItemDataListener
{
public:
    void onAppItemWillChange(const AppsContainerPtr &) override { events.append(QStringLiteral("will")); }
    void onAppItemDidChange(const AppsContainerPtr &) override { events.append(QStringLiteral("did")); }
    void onAppItemWillChangeParent(const AppsContainerPtr &, const AppsContainerPtr &) override {}
    void onAppItemDidChangeParent(const AppsContainerPtr &, const AppsContainerPtr &) override {}
    QStringList events;
};

// Counts how often a row is told to redraw its parameters, which is enough to tell a real change
// from a repeated write.
class RecordingRow final : public AppsListItemViewListener
{
public:
    void applistItemParametersChanged() override { ++notices; }
    int notices = 0;
};

// Offers the two lookups separately, by identifier and by path, so that a test can make them
// disagree. The combined search, findAppByTaskID, is inherited and is what the test exercises.
class FakeManager final : public AppsListManagerProtocol
{
public:
    bool isScanning() const override { return false; }
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        for (const AppsContainerPtr &app : apps) {
            // Identifiers are compared by isSame and not by pointer, so an equal identifier made
            // elsewhere finds the item too. The first match wins.
            if (app->domainIdentifier()->isSame(identifier))
                return app;
        }
        return nullptr;
    }
    // An unknown path gives a null pointer, the default value of QHash::value.
    AppsContainerPtr findAppItemByAppPath(const QString &path) const override { return byPath.value(path); }

    std::vector<AppsContainerPtr> apps;
    QHash<QString, AppsContainerPtr> byPath;
};

// Makes a new object on each call, so two items that share one by mistake would be noticed by
// comparing pointers.
class CountingPermissionsFactory final : public AppPermissionsItemFactory
{
public:
    std::shared_ptr<AppPermissionsItem> makeEmptyPermissionsItem() const override
    {
        auto made = std::make_shared<AppPermissionsItem>();
        made->serial = ++m_made;
        return made;
    }

private:
    // Mutable because the factory method is const but still has to count.
    mutable int m_made = 0;
};

class AppItemTest : public ModelFixture
{
protected:
    // Both settings outlive the test object, and a later test in the same process would otherwise
    // see the bundle path or factory of this one. They are cleared before the base fixture takes
    // down its own state.
    void TearDown() override
    {
        platform::Bundle::setMainBundlePath(QString());
        AppPermissionsItemFactory::setShared(nullptr);
        ModelFixture::TearDown();
    }
};

// Runs one table over the kinds of identifier. A bundle identifier counts directly or as the
// independent part of a child; custom and group identifiers give none.
TEST_F(AppItemTest, IdentityFromTheDomainIdentifier)
{
    // The program's own identifier is written com.example.Runner, while the item below uses
    // COM.example.runner. The first row therefore passes only if letter case is ignored when the
    // item is compared with the program.
    platform::Bundle::setMainBundlePath(bundle(QStringLiteral("Runner.app"), QStringLiteral("com.example.Runner")));
    const DomainBundleIdentifierPtr runner = DomainBundleIdentifier::make(QStringLiteral("COM.example.runner"));
    const DomainGroupIdentifierPtr suite = DomainGroupIdentifier::make(QStringLiteral("suite"));
    // One expected result per identifier: bundleId is nullopt where the item has none, and itself
    // tells whether the item stands for the running program.
    struct Row
    {
        const char *what;
        DomainIdentifierPtr identifier;
        std::optional<QString> bundleId;
        bool itself;
    };
    const std::vector<Row> rows = {
        {"own identifier in other letter case", runner, QStringLiteral("COM.example.runner"), true},
        {"another application", DomainBundleIdentifier::make(QStringLiteral("com.example.other")),
         QStringLiteral("com.example.other"), false},
        {"custom identifier", DomainCustomIdentifier::make(QStringLiteral("tool")), std::nullopt, false},
        {"group identifier", suite, std::nullopt, false},
        {"child of a bundle identifier", DomainChildIdentifier::make(runner, suite), QStringLiteral("COM.example.runner"), true},
        {"child of a custom identifier", DomainChildIdentifier::make(DomainCustomIdentifier::make(QStringLiteral("tool")), suite),
         std::nullopt, false},
    };
    for (const Row &row : rows) {
        // Names the row in the output, since a failure inside the loop would otherwise show only
        // the shared line.
        SCOPED_TRACE(row.what);
        const BaseAppItemPtr app = BaseAppItem::make(row.identifier);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->bundleId(), row.bundleId);
        // The same value in two forms: bundleId() keeps the missing identifier apart as nullopt,
        // getBundleID() turns it into an empty string.
        EXPECT_EQ(app->getBundleID(), row.bundleId.value_or(QString()));
        EXPECT_EQ(app->isTheAppItself(), row.itself);
    }
    // An item can't exist without an identifier, so make returns null and callers have to check
    // the result.
    EXPECT_FALSE(BaseAppItem::make(nullptr));

    // A child is related through its independent identifier, exactly.
    const BaseAppItemPtr child = BaseAppItem::make(DomainChildIdentifier::make(runner, suite));
    EXPECT_TRUE(child->relatedToDomainIdentifier(runner));
    // Bundle identifiers that differ only in letter case still count as the same one here.
    EXPECT_TRUE(child->relatedToDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.example.runner"))));
    // The child is compared by its independent part, runner, so even its own full identifier does
    // not match it.
    EXPECT_FALSE(child->relatedToDomainIdentifier(child->domainIdentifier()));
    const BaseAppItemPtr plain = BaseAppItem::make(DomainCustomIdentifier::make(QStringLiteral("Tool")));
    EXPECT_TRUE(plain->relatedToDomainIdentifier(DomainCustomIdentifier::make(QStringLiteral("Tool"))));
    EXPECT_FALSE(plain->relatedToDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("Tool")))) << "another kind";
    // A null identifier is accepted as an argument and is related to nothing.
    EXPECT_FALSE(plain->relatedToDomainIdentifier(nullptr));

    // Without an own bundle identifier, only items without one are the program itself.
    platform::Bundle::setMainBundlePath(droplet(QStringLiteral("Droplet.app")));
    EXPECT_TRUE(BaseAppItem::make(suite)->isTheAppItself());
    EXPECT_FALSE(BaseAppItem::make(runner)->isTheAppItself());
}

// Covers what an item has straight after creation: its dependencies container, its permissions
// item and its default flags.
TEST_F(AppItemTest, CreationOrderContainerAndPermissions)
{
    // Installed before the items are made, so that both can get a permissions item from it.
    AppPermissionsItemFactory::setShared(std::make_shared<CountingPermissionsFactory>());
    const auto first = TestSingleApp::make(QStringLiteral("com.example.first"));
    const auto second = TestSingleApp::make(QStringLiteral("com.example.second"));
    EXPECT_TRUE(first->setUpRanBeforeContainer);
    ASSERT_TRUE(first->dependenciesContainer());
    // The container leads back to the very item that holds it, not to an equal one.
    EXPECT_EQ(first->dependenciesContainer()->getAppItem(), first);
    EXPECT_NE(first->dependenciesContainer()->getUniqueIdentifier(), second->dependenciesContainer()->getUniqueIdentifier());
    ASSERT_TRUE(first->permissionsItem());
    EXPECT_NE(first->permissionsItem(), second->permissionsItem());
    AppPermissionsItemFactory::setShared(nullptr);
    // With no shared factory an item is still created, but it has no permissions item, so users of
    // permissionsItem() must allow for null.
    EXPECT_FALSE(BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.example.third")))->permissionsItem());

    // Defaults of a new item.
    EXPECT_TRUE(first->isLeftover());
    EXPECT_FALSE(first->isNewest());
    EXPECT_FALSE(first->isConfigurationFinished());
    first->onConfigurationFinished();
    EXPECT_TRUE(first->isConfigurationFinished());
    EXPECT_FALSE(first->hasElementInSkipList());
    first->markThatHasElementInSkipList();
    EXPECT_TRUE(first->hasElementInSkipList());
    EXPECT_EQ(first->containerType(), 0);
    EXPECT_FALSE(first->getList());

    // The completions capture this local by reference and are counted without draining a queue, so
    // the test relies on each of them running before the getter returns.
    int calls = 0;
    first->getCompanyNameWithCompletion([&](const std::optional<QString> &name) {
        ++calls;
        EXPECT_FALSE(name);
    });
    first->getNotarizationStateWithCompletion([&](const NotarizationStateWrapperPtr &state) {
        ++calls;
        // Inside a lambda a failed ASSERT leaves only the lambda. The count is raised before it,
        // so a null state is reported here and not a second time as a missing call.
        ASSERT_TRUE(state);
        EXPECT_EQ(state->state, NotarizationState::unknown);
    });
    first->getAppAIDescriptionWithCompletion([&](const std::optional<QString> &text) {
        ++calls;
        EXPECT_FALSE(text);
    });
    // An empty completion is allowed. It adds nothing to the count, which stays at 3 for the three
    // real ones.
    first->getAppAIDescriptionWithCompletion({});
    EXPECT_EQ(calls, 3);
}

// Starts from the weakest source of a name and adds a stronger one at each step, so every check
// also shows that the new source outranks those already set. From strongest to weakest: display
// name, binary name, alternative name, bundle identifier, empty string.
TEST_F(AppItemTest, NameFallbacks)
{
    const auto app = TestSingleApp::make(QStringLiteral("com.example.widget"));
    const BaseAppDisplayInfoPtr info = app->displayInfo();
    // New items are leftovers; the flag is cleared to get the naming of an installed application.
    info->setIsLeftover(false);
    EXPECT_EQ(app->displayName(), QStringLiteral("com.example.widget")) << "nothing known: the bundle identifier";
    info->setAlternativeDisplayName(QStringLiteral("Widget"));
    EXPECT_EQ(app->displayName(), QStringLiteral("Widget"));
    // A name shared with another application gets the bundle identifier in brackets, so that the
    // two can be told apart in a list.
    info->setAlternativeDisplayNameIsUnique(false);
    EXPECT_EQ(app->displayName(), QStringLiteral("Widget (com.example.widget)"));
    EXPECT_EQ(app->getAlternativeDisplayName(), QStringLiteral("Widget (com.example.widget)"));
    // The binary name replaces the alternative one together with its bracketed identifier,
    // although that name is still marked as not unique.
    info->setBinaryName(QStringLiteral("widgetd"));
    EXPECT_EQ(app->displayName(), QStringLiteral("widgetd"));
    info->setDisplayName(QStringLiteral("Widget Pro"));
    EXPECT_EQ(app->displayName(), QStringLiteral("Widget Pro"));
    // Setting a display name hides the binary name but does not overwrite it.
    EXPECT_EQ(app->getBinaryName(), QStringLiteral("widgetd"));

    const BaseAppItemPtr nameless = BaseAppItem::make(DomainGroupIdentifier::make(QStringLiteral("suite")));
    nameless->displayInfo()->setIsLeftover(false);
    EXPECT_EQ(nameless->displayName(), QString()) << "no bundle identifier: empty";
}

// Reads the values first without and then with a main bundle, so that both the empty and the
// filled form of each are covered.
TEST_F(AppItemTest, MainBundleSizesAndFlags)
{
    const auto app = TestSingleApp::make(QStringLiteral("com.example.editor"));
    app->displayInfo()->setIsLeftover(false);
    EXPECT_EQ(app->dndParametersString(), QStringLiteral("bi:com.example.editor"));
    EXPECT_TRUE(app->getInteractiveURL().isEmpty());
    // A size of zero has two forms: an empty string here, and the formatted zero from
    // getDisplaySize() below. For any other size the two agree, as the 2500 bytes show later.
    EXPECT_EQ(app->getDisplaySizeOrEmptyStringIfZero(), QString());
    EXPECT_EQ(app->getDisplaySize(), StringFileSize::convertToStringFromFileSize(0));

    const QString bundlePath = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"));
    // This one object goes into the executables group and is also set as the main bundle. The
    // group supplies the size of 2500, the main bundle supplies the path and URL.
    const AppDependencyItemPtr main = item(bundlePath, kExecutables, 2500);
    app->getDependencies()->addDependencyItem(main, kExecutables);
    app->displayInfo()->setMainBundleDependencyItem(main);
    drainMainQueue(); // the groups register with their items on the main queue
    // The drag string joins identifier and path with a bar: "bi:com.example.editor" becomes
    // "bi:com.example.editor|" followed by the bundle path. Without a main bundle the bar is left
    // out as well.
    EXPECT_EQ(app->dndParametersString(), QStringLiteral("bi:com.example.editor|") + bundlePath);
    EXPECT_EQ(app->getInteractiveURL(), QUrl::fromLocalFile(bundlePath));
    EXPECT_EQ(app->getMainBundleDependencyItem(), main);
    EXPECT_EQ(app->getDisplaySize(), StringFileSize::convertToStringFromFileSize(2500));
    EXPECT_EQ(app->getDisplaySizeOrEmptyStringIfZero(), app->getDisplaySize());
    EXPECT_TRUE(app->hasAppInfoDependency());
    // Selecting the dependency is enough to have it counted for removal; the item itself needs no
    // further call.
    main->setSelection(true);
    EXPECT_EQ(app->countOfDependenciesInRemove(), 1);

    const auto empty = TestSingleApp::make(QStringLiteral("com.example.empty"));
    // A preferences file of 10 bytes makes the item non-empty, yet it does not count as
    // application information, unlike the executables group above.
    empty->getDependencies()->addDependencyItem(item(file(QStringLiteral("empty.plist")), kPreferences, 10), kPreferences);
    EXPECT_FALSE(empty->hasAppInfoDependency()) << "only groups of application information count";

    app->displayInfo()->setHasAppWith32bitOnlyArchitecture(true);
    EXPECT_TRUE(app->hasAppWith32bitOnlyArchitecture());
    app->displayInfo()->setVersion(QStringLiteral("2.0"));
    EXPECT_EQ(app->getVersion(), QStringLiteral("2.0"));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000);
    app->displayInfo()->setCreationDate(when);
    EXPECT_EQ(app->getCreationDate(), when);
    // The two dates are independent: setting the creation date leaves the modification date
    // without a value.
    EXPECT_FALSE(app->getModifDate());
}

// Contrasts two setters: setIsNewest notifies on every write, setIsExpanded only when the value
// changes.
TEST_F(AppItemTest, NoticesOfNewestAndExpanded)
{
    const auto app = TestSingleApp::make(QStringLiteral("com.example.editor"));
    const auto listener = std::make_shared<RecordingDataListener>();
    app->listeners().add(listener);
    // The flag is already false, so this write changes nothing and still sends a pair. With the
    // next write that makes two pairs, four events in all, each "will" before its "did".
    app->setIsNewest(false);
    app->setIsNewest(true);
    EXPECT_EQ(listener->events, (QStringList{QStringLiteral("will"), QStringLiteral("did"), QStringLiteral("will"), QStringLiteral("did")}))
        << "every write notifies, also without a change";
    EXPECT_TRUE(app->isNewest());

    const auto row = std::make_shared<RecordingRow>();
    app->addViewListener(row);
    // Traced through the count: false to false gives 0 notices, false to true gives 1, and the
    // repeated true leaves it at 1.
    app->setIsExpanded(false);
    EXPECT_EQ(row->notices, 0);
    app->setIsExpanded(true);
    app->setIsExpanded(true);
    EXPECT_EQ(row->notices, 1);
    app->removeViewListener(row);
    // A real change from true to false, which would raise the count to 2 if the row were still
    // registered.
    app->setIsExpanded(false);
    EXPECT_EQ(row->notices, 1);
}

// An item is last only if its parent is a group and the last of the children that group displays
// is this same object. Each step below breaks one of these conditions.
TEST_F(AppItemTest, LastInGroupContainer)
{
    auto group = TestGroupApp::make(QStringLiteral("suite"));
    const auto first = TestSingleApp::make(QStringLiteral("com.example.one"));
    const auto last = TestSingleApp::make(QStringLiteral("com.example.two"));
    // Has the same identifier as last but is another object, so it tells a comparison by pointer
    // from one by identifier.
    const auto twin = TestSingleApp::make(QStringLiteral("com.example.two"));
    EXPECT_FALSE(last->isLastInGroupContainer()) << "no parent";
    EXPECT_FALSE(last->isGroupContainerItem());

    last->setParent(group);
    EXPECT_TRUE(last->isGroupContainerItem());
    EXPECT_FALSE(last->isLastInGroupContainer()) << "the group displays no children";
    // Setting a parent does not add the item to the group's children; the test fills the list
    // itself. This is why last has a parent above and still isn't last in it.
    group->children = {first, last};
    EXPECT_TRUE(last->isLastInGroupContainer());
    first->setParent(group);
    EXPECT_FALSE(first->isLastInGroupContainer());
    twin->setParent(group);
    EXPECT_FALSE(twin->isLastInGroupContainer()) << "an equal but distinct object";

    const auto notAGroup = TestSingleApp::make(QStringLiteral("com.example.host"));
    // The parent may be an ordinary application; it has no displayed children, and the answer is
    // false.
    first->setParent(notAGroup);
    EXPECT_FALSE(first->isLastInGroupContainer());

    // The parent is not owned.
    std::weak_ptr<TestGroupApp> gone = group;
    // After this and the reset, no strong reference to the group is left in the test, while last
    // and twin still have it as their parent.
    group->children.clear();
    group.reset();
    // Would fail if an item owned its parent, because last and twin are still alive. Once the
    // group is gone, parent() gives null, so callers must check it each time.
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(last->parent());
}

// Goes through three states: no executables at all, one in the trash only, and one in the trash
// plus one outside. A single executable outside the trash is enough for true.
TEST_F(AppItemTest, ExecutablesOutsideTheTrash)
{
    const auto app = TestSingleApp::make(QStringLiteral("com.example.editor"));
    EXPECT_FALSE(app->hasAppNotInTrash()) << "no executables group";
    const QString trashed = modelTrash() + QStringLiteral("/ExecutablesOutsideTheTrash/Editor.app");
    // Clears what an interrupted earlier run may have left, since the removal at the end is not
    // reached when an ASSERT fails.
    QDir(trashed).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(trashed + QStringLiteral("/Contents")));
    app->getDependencies()->addDependencyItem(item(trashed, kExecutables), kExecutables);
    // The group now exists, but its only bundle lies in the trash, so having executables is not
    // sufficient.
    EXPECT_FALSE(app->hasAppNotInTrash());
    app->getDependencies()->addDependencyItem(item(bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor")), kExecutables),
                                              kExecutables);
    EXPECT_TRUE(app->hasAppNotInTrash());
    QDir(trashed).removeRecursively();
}

// A request may carry a path, an identifier or both. The identifier is tried first, and the path
// is used when it finds nothing.
TEST_F(AppItemTest, AddRequestsFindTheirItem)
{
    FakeManager manager;
    const auto byIdentifier = TestSingleApp::make(QStringLiteral("com.example.listed"));
    const auto byPath = TestSingleApp::make(QStringLiteral("com.example.pathonly"));
    manager.apps = {byIdentifier};
    manager.byPath.insert(QStringLiteral("/Applications/Path.app"), byPath);
    // Set up to disagree on purpose: the path of Listed.app leads to byPath, while the identifier
    // used with it leads to byIdentifier. The result shows which lookup came first.
    manager.byPath.insert(QStringLiteral("/Applications/Listed.app"), byPath);

    EXPECT_EQ(manager.findAppByTaskID(AddAppTaskID(QStringLiteral("/Applications/Listed.app"), byIdentifier->domainIdentifier())),
              byIdentifier)
        << "the identifier first";
    // The identifier is valid but matches no listed item, so the search goes on to the path.
    EXPECT_EQ(manager.findAppByTaskID(AddAppTaskID(QStringLiteral("/Applications/Path.app"),
                                                   DomainBundleIdentifier::make(QStringLiteral("com.example.unlisted")))),
              byPath);
    // A null identifier does not end the search either; the path alone finds the item.
    EXPECT_EQ(manager.findAppByTaskID(AddAppTaskID(QStringLiteral("/Applications/Path.app"), nullptr)), byPath);
    // With no path to fall back on, an unlisted identifier gives null, as does a request with
    // neither part.
    EXPECT_FALSE(manager.findAppByTaskID(AddAppTaskID(std::nullopt, DomainBundleIdentifier::make(QStringLiteral("com.example.unlisted")))));
    EXPECT_FALSE(manager.findAppByTaskID(AddAppTaskID(std::nullopt, nullptr)));
}

// Each step changes one field and asks for the icon again, so the icon must follow the current
// fields even after an earlier one was returned.
TEST_F(AppItemTest, DisplayIcons)
{
    BaseAppDisplayInfo info;
    EXPECT_TRUE(info.isLeftover());
    EXPECT_EQ(info.displayIcon(), BaseAppDisplayInfo::remainsItemIcon()) << "a new record is a leftover";

    info.setIsLeftover(false);
    EXPECT_EQ(info.displayIcon(), WorkspaceIcons::genericDocumentIcon()) << "no icon path";

    // A plain red square can't be mistaken for one of the stock icons, and reading a pixel in its
    // middle shows that the file itself was loaded.
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString png = path(QStringLiteral("icon.png"));
    ASSERT_TRUE(red.save(png));
    info.setPathToIcon(png);
    EXPECT_EQ(QColor(info.displayIcon().pixel(4, 4)), QColor(Qt::red));

    // An application's path is never read as an image: the workspace gives its icon.
    const QString app = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"));
    info.setPathToIcon(app);
    EXPECT_EQ(info.displayIcon(), WorkspaceIcons::iconForFile(app));
    // A path that leads to no file gives the generic document icon, the same as having no path.
    info.setPathToIcon(path(QStringLiteral("missing.icns")));
    EXPECT_EQ(info.displayIcon(), WorkspaceIcons::genericDocumentIcon());
}

// Leftovers have no bundle to take a name from, so the spelling is found in the names of their
// files. The steps depend on each other: the cached name and the uniqueness flag set early on
// still apply further down.
TEST_F(AppItemTest, LeftoverNames)
{
    const auto remains = TestSingleApp::make(QStringLiteral("widget"));
    // Each file plays a part for "widget": widget.log has no more capitals, Widget.plist gives the
    // answer, "my WIDGET cache" is all capitals and is passed over, and other.plist does not
    // contain the word.
    for (const char *name : {"widget.log", "Widget.plist", "my WIDGET cache", "other.plist"})
        remains->getDependencies()->addDependencyItem(item(file(QString::fromLatin1(name)), kPreferences), kPreferences);
    const BaseAppDisplayInfoPtr info = remains->displayInfo();

    EXPECT_EQ(LeftoverNames::refineCapitalization(*remains, QStringLiteral("widget")), QStringLiteral("Widget"))
        << "the first spelling with more capitals that is not all capitals";
    // No file name contains "gadget", so the text comes back unchanged.
    EXPECT_EQ(LeftoverNames::refineCapitalization(*remains, QStringLiteral("gadget")), QStringLiteral("gadget"));

    EXPECT_EQ(info->cachedLeftoverName(*remains, QStringLiteral("widget")), QStringLiteral("Widget"));
    EXPECT_EQ(info->displayBundleIdentifier(*remains, QStringLiteral("widget")), QStringLiteral("Widget"));
    info->setAlternativeDisplayNameIsUnique(false);
    // The bracketed part keeps the identifier as it was given, while the name before it has the
    // refined capitals.
    EXPECT_EQ(info->displayBundleIdentifier(*remains, QStringLiteral("widget")), QStringLiteral("Widget (widget)"));
    // Computed once: later files do not change it, an alternative name takes precedence.
    remains->getDependencies()->addDependencyItem(item(file(QStringLiteral("WiDgEtS")), kCaches), kCaches);
    // The added file contains the spelling WiDgEt, with three capitals against one in Widget, and
    // the cached name still stays as it was.
    EXPECT_EQ(info->cachedLeftoverName(*remains, QStringLiteral("widget")), QStringLiteral("Widget"));
    info->setAlternativeDisplayName(QStringLiteral("Widgets"));
    // The alternative name is returned without a bracketed identifier, although the uniqueness
    // flag is still false at this point.
    EXPECT_EQ(info->leftoverDisplayName(*remains, QStringLiteral("widget")), QStringLiteral("Widgets"));

    // A name without letters to re-case is capitalised; one with a dot is not.
    const auto tool = TestSingleApp::make(QStringLiteral("tool"));
    // This item has no files to learn a spelling from, so "tool" only gets a capital first letter.
    EXPECT_EQ(tool->displayInfo()->cachedLeftoverName(*tool, QStringLiteral("tool")), QStringLiteral("Tool"));

    // An installed application never computes it.
    const auto installed = TestSingleApp::make(QStringLiteral("editor"));
    installed->displayInfo()->setIsLeftover(false);
    // Both calls give no value once the leftover flag is cleared, so callers need another name for
    // installed applications.
    EXPECT_FALSE(installed->displayInfo()->cachedLeftoverName(*installed, QStringLiteral("editor")));
    EXPECT_FALSE(installed->displayInfo()->displayBundleIdentifier(*installed, QStringLiteral("editor")));
}

// Needs no bundles or files, so it runs without the fixture. The state is followed through one
// record: nothing set is secure, an insecure notarization alone is partlyInsecure, and a developer
// name without text on top of it makes it fullyInsecure.
TEST(DisplayInfoTest, SecurityStateFollowsItsFields)
{
    BaseAppDisplayInfo info;
    EXPECT_EQ(info.securityState(), AppSecurityState::secure);
    info.setNotarizationState(std::make_shared<NotarizationStateWrapper>(NotarizationState::insecure));
    EXPECT_EQ(info.securityState(), AppSecurityState::partlyInsecure);
    info.setDeveloperName(QString());
    EXPECT_EQ(info.securityState(), AppSecurityState::fullyInsecure);
    // Passing null resets the field to a wrapper holding the unknown state, so readers can use
    // notarizationState() without a null check.
    info.setNotarizationState(nullptr);
    ASSERT_TRUE(info.notarizationState()) << "never null";
    EXPECT_EQ(info.notarizationState()->state, NotarizationState::unknown);
}

} // namespace
