/*
 * Checks a group of applications that the list shows as one entry: how it is made from its
 * information, how it sums up its members' dates, names, security and permissions, and how it
 * reacts to filtering, sorting and moves between lists. The fixture builds a list manager with
 * fixed answers and makes it the shared one for the length of a test. Some tests use members whose
 * answers they set, others use bundles on disk. Children and visible rows are separate lists, and
 * later changes to the members reach the rows only through applyFilter.
 */
#include "engine/apps-list/AppsGroupItem.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps/NotarizationState.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AppsListSorter.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/Bundle.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace purgo {
namespace {

using test::drainMainQueue;

/// A member whose answers a test sets: its name row, dates, developer name (answered at once,
/// never, or as none), security state and permissions.
class GroupTestMember final : public BaseAppItem
{
public:
    // given and none answer before the call returns; silent keeps the completion and so acts as a
    // member whose search never ends.
    enum class NameAnswer { given, none, silent };

    GroupTestMember(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}
    static std::shared_ptr<GroupTestMember> make(const QString &bundleId)
    {
        return create<GroupTestMember>(DomainBundleIdentifier::make(bundleId));
    }

    // Answers on the calling thread. The silent case stores the completion rather than dropping
    // it, so that whatever it captured stays alive as it would during a long search.
    void getCompanyNameWithCompletion(NameCompletion completion) override
    {
        switch (nameAnswer) {
        case NameAnswer::given:
            completion(developer);
            return;
        case NameAnswer::none:
            completion(std::nullopt);
            return;
        case NameAnswer::silent:
            m_kept = std::move(completion); // never answers
            return;
        }
    }
    // These return the fields as they are, so a test can set them at any time before the group
    // asks. An unset date is none, not an invalid QDateTime.
    QString displayName() const override { return name; }
    std::optional<QDateTime> getCreationDate() const override { return created; }
    std::optional<QDateTime> getModifDate() const override { return modified; }
    std::optional<QDateTime> getLastAccessDate() const override { return accessed; }

    QString name;
    NameAnswer nameAnswer = NameAnswer::none;
    QString developer;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    std::optional<QDateTime> accessed;

private:
    NameCompletion m_kept;
};
using GroupTestMemberPtr = std::shared_ptr<GroupTestMember>;

/// Counts the group's model notifications.
class GroupEventsRecorder final : public AppItemDataListener
{
public:
    // The two change notices carry no identifier in the record; the parent notices do, so a test
    // sees which member moved and in what order the four arrive.
    void onAppItemWillChange(const AppsContainerPtr &) override { events.append(QStringLiteral("will change")); }
    void onAppItemDidChange(const AppsContainerPtr &) override { events.append(QStringLiteral("did change")); }
    void onAppItemWillChangeParent(const AppsContainerPtr &item, const AppsContainerPtr &) override
    {
        events.append(QStringLiteral("will parent ") + item->domainIdentifier()->uniqueIdentifier());
    }
    void onAppItemDidChangeParent(const AppsContainerPtr &item, const AppsContainerPtr &) override
    {
        events.append(QStringLiteral("did parent ") + item->domainIdentifier()->uniqueIdentifier());
    }
    QStringList events;
};

// A null entry or one without a list gives no paths. The paths are sorted, so a comparison does
// not depend on the order in which the dependencies were added.
QStringList dependencyPaths(const AppsContainerPtr &entry)
{
    QStringList paths;
    if (const std::shared_ptr<AppDependenciesList> list = entry ? entry->getDependencies() : nullptr)
        list->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) { paths.append(item->getPath()); });
    paths.sort();
    return paths;
}

QStringList identifiersOf(const QList<AppsContainerPtr> &entries)
{
    QStringList identifiers;
    for (const AppsContainerPtr &entry : entries)
        identifiers.append(entry->domainIdentifier()->uniqueIdentifier());
    return identifiers;
}

class AppsGroupItemTest : public test::ModelFixture
{
protected:
    void SetUp() override
    {
        test::ModelFixture::SetUp();
        AppsListManager::Environment env;
        env.sizeCalculation = SizeCalculation::make();
        env.securityInfo = std::make_shared<AppSecurityInfoManager>(
            nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
        env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
        m_manager = AppsListManager::make(env);
        AppsListManager::setShared(m_manager);
        // Short enough for the test with a silent member to sit through the whole wait; TearDown
        // puts back 30 seconds.
        AppsGroupItem::setDeveloperNameWait(std::chrono::milliseconds(100));
    }
    void TearDown() override
    {
        // Work still queued on the main thread runs first, while the manager and the short wait
        // are in place. The settings below outlive the fixture, so they are put back before the
        // next test.
        drainMainQueue();
        AppsGroupItem::setDeveloperNameWait(std::chrono::seconds(30));
        platform::Bundle::setMainBundlePath(QString());
        AppsListManager::setShared(nullptr);
        m_manager.reset();
        test::ModelFixture::TearDown();
    }

    /// A group made from information without members.
    AppsGroupItemPtr emptyGroup(const QString &name = QStringLiteral("Suite"), const std::optional<QString> &folder = std::nullopt)
    {
        // The folder comes from setGroupPath and not from the path passed to make: without a
        // folder the group has no common path, even though /Applications/Suite was named.
        const AppsGroupInfoPtr info = AppsGroupInfo::make(QStringLiteral("/Applications/") + name, name);
        info->setGroupPath(folder);
        return AppsGroupItem::make(info, m_manager);
    }

    /// A group whose members are the given entries, added one after another.
    AppsGroupItemPtr groupOf(const QList<GroupTestMemberPtr> &members)
    {
        const AppsGroupItemPtr group = emptyGroup();
        for (const GroupTestMemberPtr &member : members)
            group->add(member);
        group->applyFilter(std::nullopt); // the rows show the members added
        return group;
    }

    /// The group's developer name as the main thread hears it.
    std::optional<QString> developerNameOf(const AppsGroupItemPtr &group)
    {
        // Kept apart from the name, because none is a possible answer and must differ from no
        // answer yet.
        bool heard = false;
        std::optional<QString> name;
        group->getCompanyNameWithCompletion([&](const std::optional<QString> &answer) {
            heard = true;
            name = answer;
        });
        // qWaitFor runs the event loop, which an answer posted to the main thread needs. It
        // returns soon after the answer is heard; 20 seconds is only the upper limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard; }, 20000));
        return name;
    }

    /// An application bundle with an identifier.
    QString appBundle(const QString &relative, const QString &bundleId)
    {
        return bundle(relative, bundleId);
    }

    std::shared_ptr<AppsListManager> m_manager;
};

// A group turns its separated bundles into child entries, one for each known identifier, and a
// child takes over the files of the entry it is made from. The entry must be in the list before
// the group is made, or its bundles are left out.
TEST_F(AppsGroupItemTest, CreationMakesChildrenOfKnownMembersWithTheirFiles)
{
    const QString suite = folder(QStringLiteral("Suite"));
    const QString editorPath = appBundle(QStringLiteral("Suite/Editor.app"), QStringLiteral("com.suite.editor"));
    // Helper has the editor's identifier, so the two bundles end up in one child.
    const QString helperPath = appBundle(QStringLiteral("Suite/Helper.app"), QStringLiteral("com.suite.editor"));
    const QString unknownPath = appBundle(QStringLiteral("Suite/Unknown.app"), QStringLiteral("com.suite.unknown"));
    const QString prefs = file(QStringLiteral("Prefs/com.suite.editor.plist"));
    const QString readMe = file(QStringLiteral("Suite/Read Me.rtf"));

    // The separation reported the editor as an application with a preference file.
    const AppsContainerPtr editor = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.suite.editor")));
    ASSERT_NE(editor, nullptr);
    // This file belongs to the listed entry alone; finding it in the child later shows that the
    // dependencies were taken over.
    editor->dependenciesContainer()->addAppDependencyItem(item(prefs, test::kPreferences));

    const AppsGroupInfoPtr info = AppsGroupInfo::make(suite, QStringLiteral("Suite"));
    info->setGroupPath(suite);
    const auto separated = [&](const QString &path, const QString &bundleId) {
        return std::make_shared<const SeparatedBundleItem>(bundleItem(path), DomainBundleIdentifier::make(bundleId));
    };
    info->addSeparatedBundle(separated(editorPath, QStringLiteral("com.suite.editor")));
    info->addSeparatedBundle(separated(helperPath, QStringLiteral("com.suite.editor")));
    info->addSeparatedBundle(separated(unknownPath, QStringLiteral("com.suite.unknown"))); // no entry: left out
    // A file of the folder itself: it appears among the group's files but not among the child's.
    info->addFolderCombiningPath(readMe);

    const AppsGroupItemPtr group = AppsGroupItem::make(info, m_manager);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->domainIdentifier()->uniqueIdentifier(), QStringLiteral("g:") + suite);
    EXPECT_EQ(group->displayName(), QStringLiteral("Suite"));
    EXPECT_EQ(group->commonPath(), std::optional<QString>(suite));
    // The type is 1 with a common path and 2 without one, as the folder test below shows.
    EXPECT_EQ(group->containerType(), 1);
    EXPECT_EQ(group->getInteractiveURL(), QUrl::fromLocalFile(suite));
    EXPECT_TRUE(group->isExpanded());
    EXPECT_TRUE(group->isGroupContainer());
    EXPECT_FALSE(group->isLeftover());
    EXPECT_EQ(group->creationInfo(), info);

    // The child's identifier contains the member's and the group's in full, so the same
    // application in two groups gives two different children.
    const QString childId = QStringLiteral("ch:bi:com.suite.editor<<<g:") + suite;
    EXPECT_EQ(identifiersOf(group->childrenCopy()), QStringList{childId});
    EXPECT_EQ(identifiersOf(group->filteredChildren()), QStringList{childId});
    EXPECT_EQ(identifiersOf(group->savedChildren()), QStringList{childId});
    const AppsContainerPtr child = group->childrenCopy().constFirst();
    EXPECT_EQ(child->parent(), std::static_pointer_cast<AppsContainer>(group));
    // The child is an entry of the main list as well and can be found there by its own identifier.
    EXPECT_EQ(m_manager->getList()->getAppWithIdentifier(child->domainIdentifier()), child);
    // The child has the member's files and the member's bundles; the group adds its folder file.
    EXPECT_EQ(dependencyPaths(child), (QStringList{prefs, editorPath, helperPath}));
    EXPECT_EQ(dependencyPaths(group), (QStringList{prefs, editorPath, helperPath, readMe}));
}

// The common path is set only when something exists at the group path. A link whose target is
// missing counts, because the link itself is there.
TEST_F(AppsGroupItemTest, TheFolderBecomesTheCommonPathWhenSomethingIsThere)
{
    const QString existing = folder(QStringLiteral("Suite"));
    const QString brokenLink = path(QStringLiteral("Broken"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), brokenLink));
    struct Row
    {
        const char *name;
        std::optional<QString> groupPath;
        std::optional<QString> commonPath;
    };
    const Row rows[] = {
        {"an existing folder", existing, existing},
        {"a broken symbolic link", brokenLink, brokenLink},
        {"a missing folder", path(QStringLiteral("Missing")), std::nullopt},
        {"no folder", std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const AppsGroupItemPtr group = emptyGroup(QStringLiteral("Suite"), row.groupPath);
        EXPECT_EQ(group->commonPath(), row.commonPath);
        // The other answers follow from the common path: without one the type is 2 and the URL is
        // empty, yet there is an icon in every row.
        EXPECT_EQ(group->containerType(), row.commonPath ? 1 : 2);
        EXPECT_EQ(group->getInteractiveURL().isEmpty(), !row.commonPath);
        EXPECT_FALSE(group->getIcon().isNull());
    }
}

// The summaries of an empty group must give neutral answers rather than fail: no dates, no
// extensions, an unknown security state.
TEST_F(AppsGroupItemTest, AGroupWithoutMembers)
{
    const AppsGroupItemPtr group = emptyGroup();
    EXPECT_FALSE(group->getCreationDate().has_value());
    EXPECT_FALSE(group->getModifDate().has_value());
    EXPECT_FALSE(group->getLastAccessDate().has_value());
    EXPECT_TRUE(group->getExtensions().isEmpty());
    EXPECT_EQ(group->displayCountOfChildren(), 0);
    EXPECT_EQ(group->displayChildAtIndex(0), nullptr);
    EXPECT_EQ(group->displayInfo()->notarizationState()->state, NotarizationState::unknown);
    const std::shared_ptr<AppPermissionsItem> permissions = group->permissionsItem();
    EXPECT_TRUE(!permissions || !permissions->permissions());
    EXPECT_FALSE(group->isLeftover());
    // No developer is an empty name here, not none: the answer arrives with a value.
    EXPECT_EQ(developerNameOf(group), std::optional<QString>(QString()));
}

// The creation and modification dates are the earliest of the members and need a date from each
// one; the last use is the latest of the dates there are. With 2020, 2021 and none, the first two
// have no answer and the last use is 2021.
TEST_F(AppsGroupItemTest, DatesOfTheMembers)
{
    const QDateTime d1(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime d2(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    using Dates = QList<std::optional<QDateTime>>;
    struct Row
    {
        const char *name;
        Dates dates;
        std::optional<QDateTime> earliest;
        std::optional<QDateTime> latest;
    };
    const Row rows[] = {
        {"one member", {d1}, d1, d1},
        {"the earlier is the creation date, the later the last use", {d2, d1}, d1, d2},
        {"a member without a date hides the earliest but not the latest", {d1, d2, std::nullopt}, std::nullopt, d2},
        {"the member without a date first", {std::nullopt, d1}, std::nullopt, d1},
        {"no member has a date", {std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QList<GroupTestMemberPtr> members;
        for (const std::optional<QDateTime> &date : row.dates) {
            const GroupTestMemberPtr member = GroupTestMember::make(QStringLiteral("com.example.m%1").arg(members.size()));
            // One date goes into all three fields, so a row tests both rules at once.
            member->created = member->modified = member->accessed = date;
            members.append(member);
        }
        const AppsGroupItemPtr group = groupOf(members);
        EXPECT_EQ(group->getCreationDate(), row.earliest);
        EXPECT_EQ(group->getModifDate(), row.earliest);
        EXPECT_EQ(group->getLastAccessDate(), row.latest);
    }
}

// The group has a developer name when the members that give one agree. Acme and Other give an
// empty name, while Acme and none give Acme, since a member without a name does not count against
// it.
TEST_F(AppsGroupItemTest, DeveloperNameOfTheMembers)
{
    using Answer = GroupTestMember::NameAnswer;
    struct Member
    {
        Answer answer;
        QString name;
    };
    struct Row
    {
        const char *name;
        QList<Member> members;
        QString expected;
    };
    // Only the last row has to wait: its silent member uses up the 100 milliseconds set in SetUp,
    // and then the other answer decides.
    const Row rows[] = {
        {"one member with a name", {{Answer::given, QStringLiteral("Acme")}}, QStringLiteral("Acme")},
        {"one member without", {{Answer::none, {}}}, QString()},
        {"two different names", {{Answer::given, QStringLiteral("Acme")}, {Answer::given, QStringLiteral("Other")}}, QString()},
        {"a name and none", {{Answer::given, QStringLiteral("Acme")}, {Answer::none, {}}}, QStringLiteral("Acme")},
        {"the same name twice", {{Answer::given, QStringLiteral("Acme")}, {Answer::given, QStringLiteral("Acme")}}, QStringLiteral("Acme")},
        {"a silent member counts as no name", {{Answer::silent, {}}, {Answer::given, QStringLiteral("Acme")}}, QStringLiteral("Acme")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QList<GroupTestMemberPtr> members;
        for (const Member &spec : row.members) {
            const GroupTestMemberPtr member = GroupTestMember::make(QStringLiteral("com.example.m%1").arg(members.size()));
            member->nameAnswer = spec.answer;
            member->developer = spec.name;
            members.append(member);
        }
        const AppsGroupItemPtr group = groupOf(members);
        EXPECT_EQ(developerNameOf(group), std::optional<QString>(row.expected));
        // The answer is not kept: the group's own field stays empty.
        EXPECT_FALSE(group->displayInfo()->developerName().has_value());
    }

    // A member whose name is empty makes the group's empty at once.
    const GroupTestMemberPtr known = GroupTestMember::make(QStringLiteral("com.example.known"));
    // The name is set on the display information while the member itself stays silent, so the
    // answer can come only from the stored value.
    known->displayInfo()->setDeveloperName(QString());
    known->nameAnswer = Answer::silent;
    const AppsGroupItemPtr group = groupOf({known});
    bool answeredAtOnce = false;
    // No event loop runs before the check below, so an answer posted to the main thread would come
    // too late.
    group->getCompanyNameWithCompletion([&](const std::optional<QString> &name) {
        answeredAtOnce = name == std::optional<QString>(QString());
    });
    EXPECT_TRUE(answeredAtOnce);
}

// Text is matched without regard to case, and also against the group's own name: "sUIT" matches
// Suite and shows both members. Otherwise only members whose names contain the text stay, so
// "EDIT" leaves Photo Editor, and "zzz" leaves no rows.
TEST_F(AppsGroupItemTest, FilteringShowsMatchingMembers)
{
    const GroupTestMemberPtr editor = GroupTestMember::make(QStringLiteral("com.example.editor"));
    editor->name = QStringLiteral("Photo Editor");
    const GroupTestMemberPtr viewer = GroupTestMember::make(QStringLiteral("com.example.viewer"));
    viewer->name = QStringLiteral("Viewer");
    const AppsGroupItemPtr group = groupOf({editor, viewer});
    struct Row
    {
        const char *name;
        std::optional<QString> text;
        QStringList shown;
    };
    const QString e = editor->domainIdentifier()->uniqueIdentifier();
    const QString v = viewer->domainIdentifier()->uniqueIdentifier();
    const Row rows[] = {
        {"no text", std::nullopt, {e, v}},
        {"empty text", QString(), {e, v}},
        {"the group's name in another case", QStringLiteral("sUIT"), {e, v}},
        {"one member's name", QStringLiteral("EDIT"), {e}},
        {"nothing matches", QStringLiteral("zzz"), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        group->applyFilter(row.text);
        EXPECT_EQ(identifiersOf(group->filteredChildren()), row.shown);
        EXPECT_EQ(group->displayCountOfChildren(), row.shown.size());
    }
}

// Adding and removing change the members and their parent, and send four notices in a fixed
// nesting: the parent notices lie between the two change notices. Repeating an add, or removing an
// entry that is not there, sends nothing.
TEST_F(AppsGroupItemTest, AddingAndRemovingMembers)
{
    const GroupTestMemberPtr a = GroupTestMember::make(QStringLiteral("com.example.a"));
    const GroupTestMemberPtr b = GroupTestMember::make(QStringLiteral("com.example.b"));
    const AppsGroupItemPtr group = emptyGroup();
    const auto recorder = std::make_shared<GroupEventsRecorder>();
    group->listeners().add(recorder);

    group->add(a);
    // The second add of the same object is ignored: the record holds four notices, not eight.
    group->add(a);
    EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("will change"), QStringLiteral("will parent bi:com.example.a"),
                                             QStringLiteral("did parent bi:com.example.a"), QStringLiteral("did change")}));
    EXPECT_EQ(a->parent(), std::static_pointer_cast<AppsContainer>(group));
    group->add(b);
    group->applyFilter(std::nullopt);
    EXPECT_EQ(group->displayCountOfChildren(), 2);
    EXPECT_TRUE(group->containsItem(a));
    // An equal but distinct entry is not the member.
    EXPECT_FALSE(group->containsItem(GroupTestMember::make(QStringLiteral("com.example.a"))));

    recorder->events.clear();
    group->remove(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(identifiersOf(group->childrenCopy()), QStringList{QStringLiteral("bi:com.example.b")});
    EXPECT_EQ(recorder->events.size(), 4);
    // The rows follow at the next filtering only.
    EXPECT_EQ(group->displayCountOfChildren(), 2);
    group->applyFilter(std::nullopt);
    EXPECT_EQ(group->displayCountOfChildren(), 1);

    // Removing an entry that is not a member changes nothing.
    recorder->events.clear();
    group->remove(a);
    EXPECT_TRUE(recorder->events.isEmpty());
}

// A child is found by the identifier of its member or by its own, and the comparison covers the
// whole identifier with its kind. The first child is com.acme.editor, which begins with
// com.acme.edit: a lookup by prefix would return index 0 where 1 is expected.
TEST_F(AppsGroupItemTest, ChildLookupComparesTheMemberIdentifierExactly)
{
    const AppsGroupItemPtr group = emptyGroup();
    // A child identifier is made with the group's identifier in its own type, so the result of
    // domainIdentifier() is cast first.
    const DomainGroupIdentifierPtr groupId = std::static_pointer_cast<const DomainGroupIdentifier>(group->domainIdentifier());
    QList<AppsContainerPtr> children;
    for (const char *bundleId : {"com.acme.editor", "com.acme.edit", "com.acme.editor.helper"}) {
        const DomainIdentifierPtr member = DomainBundleIdentifier::make(QString::fromLatin1(bundleId));
        const AppsContainerPtr child = SingleAppItem::make(DomainChildIdentifier::make(member, groupId));
        group->add(child);
        children.append(child);
    }
    struct Row
    {
        const char *name;
        DomainIdentifierPtr asked;
        int expected; // index into children, -1 for none
    };
    const Row rows[] = {
        {"an identifier that begins a member listed earlier", DomainBundleIdentifier::make(QStringLiteral("com.acme.edit")), 1},
        {"a member's own identifier", DomainBundleIdentifier::make(QStringLiteral("com.acme.editor")), 0},
        {"the child identifier itself", children[2]->domainIdentifier(), 2},
        {"only a part of an identifier", DomainBundleIdentifier::make(QStringLiteral("com.acme")), -1},
        {"another kind with the same text", DomainCustomIdentifier::make(QStringLiteral("com.acme.edit")), -1},
        {"none", nullptr, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(group->getChildWithDomainIdentifier(row.asked), row.expected < 0 ? nullptr : children[row.expected]);
    }
}

// The folder holds this program when a copy with its identifier lies directly in it or in a
// sub-folder, or when the running bundle itself is inside. The answer decides whether the combined
// folder may be removed, since removing it would take the program along.
TEST_F(AppsGroupItemTest, WhetherTheFolderHoldsThisProgram)
{
    const QString ownId = QStringLiteral("com.example.purgo-under-test");
    const QString elsewhere = appBundle(QStringLiteral("Elsewhere/Purgo.app"), ownId);
    struct Row
    {
        const char *name;
        QString layout; // "direct", "nested", "running", "linked", "other"
        bool holds;
    };
    const Row rows[] = {
        {"a copy directly in the folder", QStringLiteral("direct"), true},
        {"a copy in a sub-folder", QStringLiteral("nested"), true},
        {"the running program lies inside the folder", QStringLiteral("running"), true},
        {"only a link to a copy elsewhere", QStringLiteral("linked"), false},
        {"other applications only", QStringLiteral("other"), false},
    };
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString suite = folder(QStringLiteral("Suite%1").arg(++index));
        const QString relative = QStringLiteral("Suite%1").arg(index);
        // Set again in each row, because the "running" row points it at a bundle inside its own
        // folder.
        platform::Bundle::setMainBundlePath(elsewhere);
        appBundle(relative + QStringLiteral("/Other.app"), QStringLiteral("com.example.other"));
        // In the "running" row no bundle in the folder has ownId; the bundle put there becomes the
        // main one itself.
        if (row.layout == QLatin1String("direct"))
            appBundle(relative + QStringLiteral("/Purgo.app"), ownId);
        else if (row.layout == QLatin1String("nested"))
            appBundle(relative + QStringLiteral("/Sub/Purgo.app"), ownId);
        else if (row.layout == QLatin1String("running"))
            platform::Bundle::setMainBundlePath(appBundle(relative + QStringLiteral("/Tools/Running.app"), QStringLiteral("com.example.renamed")));
        else if (row.layout == QLatin1String("linked")) {
            // The link leads to the folder with the running copy. It does not count as holding the
            // program, and removing a link leaves its target in place.
            ASSERT_TRUE(QFile::link(path(QStringLiteral("Elsewhere")), suite + QStringLiteral("/Linked")));
        }

        const AppsGroupItemPtr group = emptyGroup(QStringLiteral("Suite"), suite);
        EXPECT_EQ(group->calculateIsGroupContainsMainBundle(), row.holds);
        EXPECT_EQ(group->isGroupContainsMainBundle(), row.holds);
        EXPECT_EQ(group->canRemoveCombinedPath(), !row.holds);
    }

    // Without a folder, or while the program has no identifier, the folder never holds it.
    platform::Bundle::setMainBundlePath(elsewhere);
    EXPECT_FALSE(emptyGroup(QStringLiteral("Suite"), std::nullopt)->isGroupContainsMainBundle());
    platform::Bundle::setMainBundlePath(appBundle(QStringLiteral("NoId/Purgo.app"), QString()));
    // Suite1 is the folder into which the first row put a copy of the program; with no identifier
    // to compare, that copy is not recognised.
    EXPECT_FALSE(emptyGroup(QStringLiteral("Suite"), folder(QStringLiteral("Suite1")))->isGroupContainsMainBundle());
}

// isGroupContainsMainBundle keeps its first answer, while calculateIsGroupContainsMainBundle looks
// at the disk again. A copy added afterwards is therefore seen by the second only.
TEST_F(AppsGroupItemTest, TheFolderAnswerIsWorkedOutOnce)
{
    const QString ownId = QStringLiteral("com.example.purgo-under-test");
    platform::Bundle::setMainBundlePath(appBundle(QStringLiteral("Elsewhere/Purgo.app"), ownId));
    const QString suite = folder(QStringLiteral("Suite"));
    const AppsGroupItemPtr group = emptyGroup(QStringLiteral("Suite"), suite);
    // This first call fixes the answer, so it has to come before the copy is made.
    EXPECT_FALSE(group->isGroupContainsMainBundle());
    appBundle(QStringLiteral("Suite/Purgo.app"), ownId);
    EXPECT_FALSE(group->isGroupContainsMainBundle());
    EXPECT_TRUE(group->calculateIsGroupContainsMainBundle());
}

// A folder with skipped or system bundles must stay, as removing it whole would take them too. One
// of the two is enough.
TEST_F(AppsGroupItemTest, SkipListedAndSystemBundlesKeepTheFolder)
{
    const QString suite = folder(QStringLiteral("Suite"));
    struct Row
    {
        const char *name;
        bool skip;
        bool system;
        bool removable;
    };
    const Row rows[] = {
        {"neither", false, false, true},
        {"a skip path", true, false, false},
        {"a system bundle", false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new group with its own information in each row, so a skip path does not carry over to
        // the next.
        const AppsGroupItemPtr group = emptyGroup(QStringLiteral("Suite"), suite);
        if (row.skip)
            group->addSkipPath(suite + QStringLiteral("/Skipped.app"));
        // Set after the group was made: the group goes by its creation information as it stands
        // when asked.
        if (row.system)
            group->creationInfo()->setSystemBundles({suite + QStringLiteral("/System.app")});
        EXPECT_EQ(group->isGroupContainsSkipOrSystemBundles(), row.skip || row.system);
        EXPECT_EQ(group->canRemoveCombinedPath(), row.removable);
        EXPECT_EQ(group->creationInfo()->skipBundles().contains(suite + QStringLiteral("/Skipped.app")), row.skip);
    }
}

// One insecure member makes the whole group insecure, and taking it out brings back the unknown
// state. For the permissions the group shows the details of the member with the largest number of
// kinds; on a tie those of the earlier member are expected.
TEST_F(AppsGroupItemTest, SummaryOfSecurityAndPermissions)
{
    const GroupTestMemberPtr plain = GroupTestMember::make(QStringLiteral("com.example.plain"));
    const GroupTestMemberPtr insecure = GroupTestMember::make(QStringLiteral("com.example.insecure"));
    insecure->displayInfo()->setNotarizationState(std::make_shared<NotarizationStateWrapper>(NotarizationState::insecure));
    // Returns the details object that was stored, so the checks below can compare by pointer and
    // tell two from twoAgain, whose kinds are equal.
    const auto withPermissions = [](const GroupTestMemberPtr &member, AppPermissionTypeSet kinds) {
        auto item = std::make_shared<AppPermissionsItem>();
        item->setPermissions(std::make_shared<AppPermissionsInfo>(kinds, AppPermissionTypeSet()));
        member->setPermissionsItem(item);
        return item->permissions();
    };
    const GroupTestMemberPtr none = GroupTestMember::make(QStringLiteral("com.example.none"));
    withPermissions(none, {});
    const GroupTestMemberPtr one = GroupTestMember::make(QStringLiteral("com.example.one"));
    const auto oneInfo = withPermissions(one, {AppPermissionType::camera});
    const GroupTestMemberPtr two = GroupTestMember::make(QStringLiteral("com.example.two"));
    const auto twoInfo = withPermissions(two, {AppPermissionType::camera, AppPermissionType::microphone});
    const GroupTestMemberPtr twoAgain = GroupTestMember::make(QStringLiteral("com.example.two-again"));
    withPermissions(twoAgain, {AppPermissionType::camera, AppPermissionType::microphone});

    // The members have, in this order, no details, then 0, 1, 2 and 2 kinds. The first member with
    // 2 gives the answer.
    const AppsGroupItemPtr group = groupOf({plain, none, one, two, twoAgain});
    EXPECT_EQ(group->displayInfo()->notarizationState()->state, NotarizationState::unknown);
    EXPECT_EQ(group->permissionsItem()->permissions(), twoInfo);
    group->add(insecure);
    EXPECT_TRUE(group->displayInfo()->notarizationState()->isInsecure());
    group->remove(two);
    group->remove(twoAgain);
    EXPECT_EQ(group->permissionsItem()->permissions(), oneInfo);
    group->remove(insecure);
    EXPECT_EQ(group->displayInfo()->notarizationState()->state, NotarizationState::unknown);
}

// A group follows its members from list to list. When its only child moves to the leftovers, the
// group goes too; when no child is in a list any more, moveToPreferedList takes the group out of
// its list as well.
TEST_F(AppsGroupItemTest, TheListAddsAGroupAndItFollowsItsMembersBetweenLists)
{
    const QString suite = folder(QStringLiteral("Suite"));
    const QString editorPath = appBundle(QStringLiteral("Suite/Editor.app"), QStringLiteral("com.suite.editor"));
    // The entry must be known to the list first, or the group would be made without this child.
    m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.suite.editor")));
    const AppsGroupInfoPtr info = AppsGroupInfo::make(suite, QStringLiteral("Suite"));
    info->setGroupPath(suite);
    info->addSeparatedBundle(
        std::make_shared<const SeparatedBundleItem>(bundleItem(editorPath), DomainBundleIdentifier::make(QStringLiteral("com.suite.editor"))));

    const AppsContainerPtr made = m_manager->getList()->addGroupWithInfo(info);
    const auto group = std::dynamic_pointer_cast<AppsGroupItem>(made);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(m_manager->getList()->getAppWithIdentifier(group->domainIdentifier()), made);
    EXPECT_EQ(group->getList(), m_manager->getList());
    const AppsContainerPtr child = group->childrenCopy().constFirst();

    // The preferred list is the current one: nothing moves.
    group->moveToPreferedList();
    EXPECT_EQ(group->getList(), m_manager->getList());

    // The only member becomes a leftover: the group follows it and takes it back.
    m_manager->moveAppItem(child, m_manager->getLeftovers());
    // No call to moveToPreferedList is needed here: moving the member through the manager is
    // enough.
    EXPECT_EQ(group->getList(), m_manager->getLeftovers());
    EXPECT_TRUE(group->isLeftover());
    EXPECT_EQ(child->parent(), made);
    EXPECT_EQ(child->preferedGroupIdentifier()->uniqueIdentifier(), group->domainIdentifier()->uniqueIdentifier());

    // No saved member in any list while the group is in one: the group leaves its list.
    m_manager->getLeftovers()->onAppItemRemoved(child);
    // These two secure the starting state: the child is in no list, while the group still is.
    // Otherwise the check after the call would show nothing.
    ASSERT_EQ(child->getList(), nullptr);
    ASSERT_EQ(group->getList(), m_manager->getLeftovers());
    group->moveToPreferedList();
    EXPECT_EQ(group->getList(), nullptr);
    EXPECT_FALSE(group->isLeftover());
}

// Sorting orders the children, while the visible rows stay as the last applyFilter left them.
TEST_F(AppsGroupItemTest, SortingReordersMembersButNotTheRows)
{
    const GroupTestMemberPtr b = GroupTestMember::make(QStringLiteral("com.example.b"));
    b->name = QStringLiteral("Beta");
    const GroupTestMemberPtr a = GroupTestMember::make(QStringLiteral("com.example.a"));
    a->name = QStringLiteral("Alpha");
    const AppsGroupItemPtr group = groupOf({b, a});
    group->applyFilter(std::nullopt);
    AppsListSorter sorter;
    // The group takes the sorter's presort value as a number, so the display sort is converted
    // first.
    group->prepareForSortWithSorter(sorter, std::int64_t(AppsListSorter::convertToAppsPresortFromSelectedSort(DisplaySort::nameAZ)));
    EXPECT_EQ(identifiersOf(group->childrenCopy()), (QStringList{QStringLiteral("bi:com.example.a"), QStringLiteral("bi:com.example.b")}));
    EXPECT_EQ(identifiersOf(group->filteredChildren()), (QStringList{QStringLiteral("bi:com.example.b"), QStringLiteral("bi:com.example.a")}));
}

} // namespace
} // namespace purgo
