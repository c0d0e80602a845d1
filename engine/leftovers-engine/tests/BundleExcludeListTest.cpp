#include "engine/leftovers-engine/BundleExcludeList.h"

#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

struct FakeKnowledgeBase final : SystemDomainsSource
{
    QSet<QString> system{QStringLiteral("bi:com.apple.safari"), QStringLiteral("bi:com.apple.finder")};
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        return system.contains(identifier.uniqueIdentifier());
    }
};

} // namespace

TEST(BundleExcludeListTest, IdentifierLocationAndSetting)
{
    auto kb = std::make_shared<FakeKnowledgeBase>();
    bool unsafe = false;
    const BundleExcludeList list([kb] { return kb; }, [&] { return unsafe; });

    struct Row
    {
        const char *name;
        std::optional<QString> id;
        QString path;
        bool displaySystem;
        bool system;
    };
    const Row rows[] = {
        {"listed identifier in the applications folder", QStringLiteral("com.apple.Safari"), QStringLiteral("/Applications/Safari.app"),
         false, true},
        {"listed identifier while system applications are shown", QStringLiteral("com.apple.safari"),
         QStringLiteral("/Applications/Safari.app"), true, false},
        {"core services stay system by location", QStringLiteral("com.apple.finder"),
         QStringLiteral("/System/Library/CoreServices/Finder.app"), true, true},
        {"unlisted application in the system applications folder", QStringLiteral("com.example.tool"),
         QStringLiteral("/System/Applications/Tool.app"), false, false},
        {"cryptex applications are judged by identifier", QStringLiteral("com.example.x"),
         QStringLiteral("/System/Volumes/Preboot/Cryptexes/App/System/Applications/X.app"), false, false},
        {"other folder under /System", std::nullopt, QStringLiteral("/System/Library/Other.app"), false, true},
        {"a name that only starts like System", QStringLiteral("com.example.x"), QStringLiteral("/SystemTools/X.app"), false, false},
        {"lower-case system folder", QStringLiteral("com.example.x"), QStringLiteral("/system/Library/X.app"), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        unsafe = row.displaySystem;
        EXPECT_EQ(list.isSystemBundleWithID(row.id, row.path), row.system);
    }

    const auto safari = DomainBundleIdentifier::make(QStringLiteral("com.apple.safari"));
    for (const bool shown : {false, true}) {
        unsafe = shown;
        EXPECT_TRUE(list.isActuallySystemDomainIdentifier(safari)) << "the setting does not matter";
        EXPECT_EQ(list.isSystemDomainIdentifier(safari), !shown);
        EXPECT_TRUE(list.isSystemBundleID(QStringLiteral("com.apple.safari"), false));
    }
    EXPECT_FALSE(list.isSystemDomainIdentifier(nullptr));
    EXPECT_FALSE(list.isSystemBundleID(std::nullopt));

    const BundleExcludeList withoutKnowledgeBase([] { return nullptr; }, [] { return false; });
    EXPECT_FALSE(withoutKnowledgeBase.isSystemBundleID(QStringLiteral("com.apple.safari")));
}

namespace {

/// A list of marks as the knowledge base keeps them: "yes", "no", or nothing (the parent's).
struct MarkingKnowledgeBase final : SystemDomainsSource
{
    QHash<QString, bool> marks{{QStringLiteral("bi:com.apple"), true}, {QStringLiteral("bi:com.apple.iwork"), false}};
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        return marks.value(identifier.uniqueIdentifier(), false);
    }
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const override
    {
        const auto it = marks.constFind(identifier.uniqueIdentifier());
        return it == marks.constEnd() ? parentIsSystem : *it;
    }
};

} // namespace

TEST(BundleExcludeListTest, ADomainBelowASystemDomainIsActuallySystemWhateverTheSetting)
{
    // The remains list drops every entry whose domain is actually system: with "Show system
    // applications" on, the Dock's and the login items' preferences are still the system's.
    auto kb = std::make_shared<MarkingKnowledgeBase>();
    bool shown = true;
    const BundleExcludeList list([kb] { return kb; }, [&] { return shown; });
    struct Row
    {
        const char *identifier;
        bool actuallySystem;
    };
    for (const Row &row : {Row{"com.apple.dock", true}, Row{"com.apple.LaunchServices", true}, Row{"com.apple", true},
                           Row{"com.apple.iWork.Pages", false}, Row{"com.apple.iwork", false}, Row{"com.applefan.tool", false},
                           Row{"org.apple.dock", false}}) {
        SCOPED_TRACE(row.identifier);
        const auto identifier = DomainBundleIdentifier::make(QString::fromLatin1(row.identifier));
        for (const bool setting : {false, true}) {
            shown = setting;
            EXPECT_EQ(list.isActuallySystemDomainIdentifier(identifier), row.actuallySystem);
            EXPECT_EQ(list.isSystemDomainIdentifier(identifier), row.actuallySystem && !setting);
        }
    }
    EXPECT_FALSE(list.isActuallySystemDomainIdentifier(DomainCustomIdentifier::make(QStringLiteral("com.apple"))));
}

TEST(BundleExcludeListTest, LocationRuleFollowsTheSystemRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SystemRoot::set(dir.path(), dir.path() + QStringLiteral("/Users/me"));
    const BundleExcludeList list([] { return nullptr; }, [] { return false; });

    EXPECT_TRUE(list.isSystemBundleWithID(QStringLiteral("com.example.x"),
                                          platform::SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/X.app"))))
        << "a bundle in the tree's own system folder is system by location";
    EXPECT_FALSE(list.isSystemBundleWithID(QStringLiteral("com.example.x"),
                                           platform::SystemRoot::resolve(QStringLiteral("/System/Applications/X.app"))));
    EXPECT_FALSE(list.isSystemBundleWithID(QStringLiteral("com.example.x"),
                                           platform::SystemRoot::resolve(QStringLiteral("/Applications/X.app"))));
    EXPECT_FALSE(list.isSystemBundleWithID(QStringLiteral("com.example.x"), dir.path() + QStringLiteral("/Users/me/System/X.app")))
        << "a folder named System in the home folder is not the system's";
    platform::SystemRoot::reset();
}
