#include "engine/leftovers-separation/DuplicateRemainsFilter.h"
#include "engine/leftovers-separation/LeftOversValidator.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-separation/tests/ListManagerFixture.h"
#include "engine/status-history/AppReport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::drainMainQueue;

/// The manager's lists with real entries; leftovers are marked as such by hand.
class LeftoversFixture : public test::ListManagerFixture
{
protected:
    void SetUp() override
    {
        test::ListManagerFixture::SetUp();
        AppReport::shared()->clearStatusHistory();
    }

    AppsContainerPtr leftover(const QString &bundleId, const QString &name = {})
    {
        const AppsContainerPtr made = m_manager->getLeftovers()->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        made->displayInfo()->setIsLeftover(true);
        made->displayInfo()->setDisplayName(name.isEmpty() ? bundleId : name);
        return made;
    }
    AppsContainerPtr installed(const QString &bundleId)
    {
        const AppsContainerPtr made = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        made->displayInfo()->setDisplayName(bundleId);
        return made;
    }
    static void add(const AppsContainerPtr &entry, const AppDependencyItemPtr &item, std::int32_t groupType)
    {
        entry->getDependencies()->addDependencyItem(item, AppDependencyGroup::GetGroupNameByType(groupType));
    }
    /// The status lines posted since the fixture started, without their time stamps.
    static QStringList statusTexts()
    {
        QStringList texts;
        for (const QString &line : AppReport::shared()->buildStatusHistory())
            texts.append(line.mid(line.indexOf(QStringLiteral("] ")) + 2));
        return texts;
    }
    static void link(const QString &target, const QString &at) { ASSERT_TRUE(QFile::link(target, at)) << at.toStdString(); }

};

using LeftOversValidatorTest = LeftoversFixture;

TEST_F(LeftOversValidatorTest, RemovesOnlyLeftoversWhoseSupportFoldersHoldNothingButNativeMessagingHosts)
{
    struct Row
    {
        const char *name;
        std::function<QString(const QString &dir)> build; // returns the support folder
        bool removed;
    };
    const auto nmh = [this](const QString &dir) {
        folder(dir + QStringLiteral("/NativeMessagingHosts"));
        return path(dir);
    };
    const Row rows[] = {
        {"ds-store-and-nmh",
         [&](const QString &dir) {
             file(dir + QStringLiteral("/.DS_Store"));
             return nmh(dir);
         },
         true},
        {"chain-of-single-folders",
         [&](const QString &dir) {
             nmh(dir + QStringLiteral("/Browser/Default"));
             return path(dir);
         },
         true},
        {"link-to-a-folder-with-nmh",
         [&](const QString &dir) {
             nmh(dir + QStringLiteral("-target"));
             folder(dir);
             link(path(dir + QStringLiteral("-target")), path(dir + QStringLiteral("/Linked")));
             return path(dir);
         },
         true},
        {"nmh-contents-are-not-examined",
         [&](const QString &dir) {
             file(dir + QStringLiteral("/NativeMessagingHosts/a.json"));
             file(dir + QStringLiteral("/NativeMessagingHosts/b.json"));
             return path(dir);
         },
         true},
        {"nmh-as-plain-file",
         [&](const QString &dir) {
             file(dir + QStringLiteral("/NativeMessagingHosts"));
             return path(dir);
         },
         false},
        {"nmh-in-other-case",
         [&](const QString &dir) {
             folder(dir + QStringLiteral("/nativeMessagingHosts"));
             return path(dir);
         },
         false},
        {"two-entries-besides-ds-store",
         [&](const QString &dir) {
             file(dir + QStringLiteral("/.DS_Store"));
             file(dir + QStringLiteral("/settings.json"));
             return nmh(dir);
         },
         false},
        {"empty-folder",
         [&](const QString &dir) { return folder(dir); },
         false},
        {"the-nmh-folder-itself",
         [&](const QString &dir) {
             file(dir + QStringLiteral("/NativeMessagingHosts/host.json"));
             return path(dir + QStringLiteral("/NativeMessagingHosts"));
         },
         false},
        {"broken-link-named-nmh",
         [&](const QString &dir) {
             folder(dir);
             link(path(dir + QStringLiteral("-missing")), path(dir + QStringLiteral("/NativeMessagingHosts")));
             return path(dir);
         },
         false},
        {"link-loop-to-itself",
         [&](const QString &dir) {
             folder(dir);
             link(path(dir), path(dir + QStringLiteral("/Loop")));
             return path(dir);
         },
         false},
        {"link-loop-through-a-sub-folder",
         [&](const QString &dir) {
             folder(dir + QStringLiteral("/Inner"));
             link(path(dir), path(dir + QStringLiteral("/Inner/Back")));
             return path(dir);
         },
         false},
    };

    QHash<QString, AppsContainerPtr> entries;
    for (const Row &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        const AppsContainerPtr entry = leftover(QStringLiteral("com.acme.") + name);
        add(entry, item(row.build(QStringLiteral("Application Support/") + name), test::kSupport), test::kSupport);
        entries.insert(name, entry);
    }
    drainMainQueue();

    LeftOversValidator::validateContent();
    drainMainQueue();

    QStringList expectedStatus;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const AppsContainerPtr &entry = entries.value(name);
        EXPECT_EQ(m_manager->getLeftovers()->getAppWithIdentifier(entry->domainIdentifier()) == nullptr, row.removed);
        if (row.removed) {
            const QString folder = entry->getDependencies()->getGroupWithType(test::kSupport)->getItemWithIndex(0)->getPath();
            expectedStatus.append(LeftOversValidator::statusLine(QStringLiteral("bi:com.acme.") + name, {folder}));
        }
    }
    QStringList status = statusTexts();
    status.sort();
    expectedStatus.sort();
    EXPECT_EQ(status, expectedStatus);
}

TEST_F(LeftOversValidatorTest, ASecondGroupOrAnUnqualifiedItemKeepsTheLeftover)
{
    folder(QStringLiteral("Good/NativeMessagingHosts"));
    folder(QStringLiteral("Other/NativeMessagingHosts"));
    folder(QStringLiteral("Full/Data"));
    file(QStringLiteral("Full/Data.txt"));

    // Caches besides "Application Support": kept, whatever the folders hold.
    const AppsContainerPtr withCaches = leftover(QStringLiteral("com.acme.caches"));
    add(withCaches, item(path(QStringLiteral("Good")), test::kSupport), test::kSupport);
    add(withCaches, item(file(QStringLiteral("cache.db")), test::kCaches), test::kCaches);
    // One group, but not "Application Support".
    const AppsContainerPtr onlyCaches = leftover(QStringLiteral("com.acme.onlycaches"));
    add(onlyCaches, item(path(QStringLiteral("Other")), test::kCaches), test::kCaches);
    // One qualifying folder and one that holds more: kept.
    const AppsContainerPtr mixed = leftover(QStringLiteral("com.acme.mixed"));
    add(mixed, item(path(QStringLiteral("Other")), test::kSupport), test::kSupport);
    add(mixed, item(path(QStringLiteral("Full")), test::kSupport), test::kSupport);
    // An item without a path passes; the status line names only the folder.
    const AppsContainerPtr pathless = leftover(QStringLiteral("com.acme.pathless"));
    add(pathless, AppDependencyItem::make(nullptr), test::kSupport);
    add(pathless, item(path(QStringLiteral("Good")), test::kSupport), test::kSupport);
    // A group that holds nothing keeps its leftover.
    const AppsContainerPtr empty = leftover(QStringLiteral("com.acme.empty"));
    (void)empty->getDependencies()->getOrCreateGroupWithName(AppDependencyGroup::GetGroupNameByType(test::kSupport));
    drainMainQueue();

    LeftOversValidator::validateContent(m_manager->getLeftovers());
    drainMainQueue();

    const AppsListPtr list = m_manager->getLeftovers();
    EXPECT_TRUE(list->getAppWithIdentifier(withCaches->domainIdentifier()));
    EXPECT_TRUE(list->getAppWithIdentifier(onlyCaches->domainIdentifier()));
    EXPECT_TRUE(list->getAppWithIdentifier(mixed->domainIdentifier()));
    EXPECT_TRUE(list->getAppWithIdentifier(empty->domainIdentifier()));
    EXPECT_FALSE(list->getAppWithIdentifier(pathless->domainIdentifier()));
    EXPECT_EQ(statusTexts(), QStringList{QStringLiteral("Bundle id: bi:com.acme.pathless, contains only NativeMessagingHosts, at paths: \"")
                                         + path(QStringLiteral("Good")) + QStringLiteral("\"")});
}

TEST_F(LeftOversValidatorTest, TheStatusLineJoinsEveryQualifyingFolder)
{
    EXPECT_EQ(LeftOversValidator::statusLine(QStringLiteral("bi:com.acme.one"), {QStringLiteral("/a b"), QStringLiteral("/c\"d")}),
              QStringLiteral("Bundle id: bi:com.acme.one, contains only NativeMessagingHosts, at paths: \"/a b; /c\"d\""));
    EXPECT_EQ(LeftOversValidator::statusLine(QStringLiteral("x"), {}),
              QStringLiteral("Bundle id: x, contains only NativeMessagingHosts, at paths: \"\""));
}

TEST_F(LeftOversValidatorTest, FollowsChainsOfSingleFoldersUpToTheDepthLimit)
{
    const auto chain = [this](const QString &name, int levels) {
        QString relative = name;
        for (int level = 0; level < levels; ++level)
            relative += QStringLiteral("/d");
        folder(relative + QStringLiteral("/NativeMessagingHosts"));
        return path(name);
    };
    EXPECT_TRUE(LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(chain(QStringLiteral("atLimit"), LeftOversValidator::maxFolderDepth)));
    EXPECT_FALSE(LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(chain(QStringLiteral("pastLimit"), LeftOversValidator::maxFolderDepth + 1)));
    EXPECT_FALSE(LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(path(QStringLiteral("missing"))));
    EXPECT_FALSE(LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(file(QStringLiteral("plain"))));
}

TEST_F(LeftOversValidatorTest, AFolderThatCannotBeListedKeepsItsLeftover)
{
    // A tree every user can reach, with one folder nobody but its owner could list.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString open = dir.path() + QStringLiteral("/open");
    const QString locked = dir.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(open + QStringLiteral("/NativeMessagingHosts")));
    ASSERT_TRUE(QDir().mkpath(locked + QStringLiteral("/NativeMessagingHosts")));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const int status = test::runUnprivileged([&] {
        return LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(open)
               && !LeftOversValidator::isFolderWithOnlyNativeMessagingHosts(locked);
    });
    (void)QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (status < 0)
        GTEST_SKIP() << "cannot run the check as an unprivileged user";
    EXPECT_EQ(status, 0);
}

TEST_F(LeftOversValidatorTest, MarksNamesThatDifferOnlyInCaseAsNotUnique)
{
    struct Row
    {
        const char *bundleId;
        QString name;
        bool unique;
    };
    const Row rows[] = {
        {"com.acme.one", QStringLiteral("Acme Sync"), false},
        {"com.acme.two", QStringLiteral("ACME SYNC"), false},
        {"com.acme.three", QStringLiteral("Éditeur"), false},
        {"com.acme.four", QStringLiteral("éDITEUR"), false},
        {"com.acme.five", QStringLiteral("Solo"), true},
        {"com.acme.six", QStringLiteral("Solo Two"), true},
    };
    QList<AppsContainerPtr> entries;
    for (const Row &row : rows) {
        entries.append(leftover(QString::fromLatin1(row.bundleId), row.name));
        entries.last()->displayInfo()->setAlternativeDisplayNameIsUnique(!row.unique); // written anew
    }
    // An installed application of the same name does not count.
    installed(QStringLiteral("com.acme.installed"))->displayInfo()->setDisplayName(QStringLiteral("solo"));
    installed(QStringLiteral("com.acme.installed"))->displayInfo()->setIsLeftover(false);

    LeftOversValidator::validateNames();

    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(rows[i].bundleId);
        EXPECT_EQ(entries[i]->displayInfo()->alternativeDisplayNameIsUnique(), rows[i].unique);
    }
}

using DuplicateRemainsFilterTest = LeftoversFixture;

TEST_F(DuplicateRemainsFilterTest, LeavesASharedItemWithOneLeftover)
{
    const AppsContainerPtr appA = installed(QStringLiteral("com.acme.a"));
    const AppsContainerPtr appB = installed(QStringLiteral("com.acme.b"));
    const AppsContainerPtr first = leftover(QStringLiteral("com.acme.first"));
    const AppsContainerPtr second = leftover(QStringLiteral("com.acme.second"));
    const AppsContainerPtr third = leftover(QStringLiteral("com.acme.third"));

    // Shared by two installed applications and held by three leftovers: one leftover keeps it.
    const AppDependencyItemPtr shared = item(folder(QStringLiteral("Shared")), test::kSupport);
    // Held by one leftover only, though two installed applications share it: untouched.
    const AppDependencyItemPtr single = item(folder(QStringLiteral("Single")), test::kSupport);
    // Held by two leftovers and one installed application: not shared, so untouched.
    const AppDependencyItemPtr notShared = item(folder(QStringLiteral("NotShared")), test::kCaches);
    for (const AppsContainerPtr &app : {appA, appB})
        add(app, shared, test::kSupport);
    for (const AppsContainerPtr &owner : {first, second, third})
        add(owner, shared, test::kSupport);
    add(appA, single, test::kSupport);
    add(appB, single, test::kSupport);
    add(second, single, test::kSupport);
    add(appA, notShared, test::kCaches);
    add(first, notShared, test::kCaches);
    add(third, notShared, test::kCaches);
    drainMainQueue();
    // The files are found before the entries know whether their applications are installed
    // (a new entry counts as remains until then), so no owner prunes the remains' claims.
    appA->displayInfo()->setIsLeftover(false);
    appB->displayInfo()->setIsLeftover(false);
    ASSERT_TRUE(shared->isShared());
    ASSERT_TRUE(single->isShared());
    ASSERT_FALSE(notShared->isShared());

    DuplicateRemainsFilter::removeDuplicates();
    drainMainQueue();

    int holders = 0;
    for (const AppsContainerPtr &owner : {first, second, third})
        holders += owner->getDependencies()->isContainsItem(shared) ? 1 : 0;
    EXPECT_EQ(holders, 1);
    EXPECT_TRUE(appA->getDependencies()->isContainsItem(shared));
    EXPECT_TRUE(appB->getDependencies()->isContainsItem(shared));
    EXPECT_TRUE(second->getDependencies()->isContainsItem(single));
    EXPECT_TRUE(first->getDependencies()->isContainsItem(notShared));
    EXPECT_TRUE(third->getDependencies()->isContainsItem(notShared));
}

} // namespace
} // namespace purgo
