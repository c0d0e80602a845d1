/*
 * Exercises the decisions on whether a bundle or a domain belongs to the system, with small
 * in-memory knowledge bases behind them. A BundleExcludeList gets two callbacks, one for the
 * knowledge base and one for the setting that shows system applications, so a test changes a
 * captured variable and asks the same list again. Identifier marks, the bundle's path and the
 * setting together decide the answers. The last test compares the walk over an identifier's
 * domains with a plain component-by-component reading of seeded random identifiers.
 */
#include "engine/leftovers-engine/BundleExcludeList.h"

#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Knows system domains by exact match. The keys carry the "bi:" prefix and are lower case, so
// "com.apple.Safari" in the first row is found only because the identifier's unique form is
// lower-cased.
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
    // The setting is captured by reference, so assigning `unsafe` later changes what this same
    // list answers; the variable has to outlive the list.
    const BundleExcludeList list([kb] { return kb; }, [&] { return unsafe; });

    struct Row
    {
        const char *name;
        std::optional<QString> id;
        QString path;
        bool displaySystem;
        bool system;
    };
    // Safari is listed, so it is system with the setting off and not with it on. Finder stays
    // system with the setting on because its path lies under /System. /System/Applications is an
    // exception to that location rule: com.example.tool there is not system.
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
    // Of these three questions, only isSystemDomainIdentifier follows the setting.
    // isSystemBundleID, given false as its second argument, answers true both times.
    for (const bool shown : {false, true}) {
        unsafe = shown;
        EXPECT_TRUE(list.isActuallySystemDomainIdentifier(safari)) << "the setting does not matter";
        EXPECT_EQ(list.isSystemDomainIdentifier(safari), !shown);
        EXPECT_TRUE(list.isSystemBundleID(QStringLiteral("com.apple.safari"), false));
    }
    // A null identifier and an absent bundle ID are answered with false.
    EXPECT_FALSE(list.isSystemDomainIdentifier(nullptr));
    EXPECT_FALSE(list.isSystemBundleID(std::nullopt));

    // The callback may return no knowledge base; then even com.apple.safari is not system.
    const BundleExcludeList withoutKnowledgeBase([] { return nullptr; }, [] { return false; });
    EXPECT_FALSE(withoutKnowledgeBase.isSystemBundleID(QStringLiteral("com.apple.safari")));
}

namespace {

/// A list of marks as the knowledge base keeps them: "yes", "no", or nothing (the parent's).
struct MarkingKnowledgeBase final : SystemDomainsSource
{
    // With these marks "com.apple.iwork.pages" is read as com: no mark, false; com.apple: true;
    // com.apple.iwork: false; pages: no mark, so it stays false.
    QHash<QString, bool> marks{{QStringLiteral("bi:com.apple"), true}, {QStringLiteral("bi:com.apple.iwork"), false}};
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        return marks.value(identifier.uniqueIdentifier(), false);
    }
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const override
    {
        // The lookup must tell a stored false from a missing key, since only a missing key takes
        // the parent's answer.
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
    // "com.applefan.tool" shares its first letters with com.apple but not a whole component, so
    // the mark does not reach it. Mixed-case rows check that marks are matched in lower case.
    for (const Row &row : {Row{"com.apple.dock", true}, Row{"com.apple.LaunchServices", true}, Row{"com.apple", true},
                           Row{"com.apple.iWork.Pages", false}, Row{"com.apple.iwork", false}, Row{"com.applefan.tool", false},
                           Row{"org.apple.dock", false}}) {
        SCOPED_TRACE(row.identifier);
        const auto identifier = DomainBundleIdentifier::make(QString::fromLatin1(row.identifier));
        for (const bool setting : {false, true}) {
            shown = setting;
            EXPECT_EQ(list.isActuallySystemDomainIdentifier(identifier), row.actuallySystem);
            // The answer that follows the setting is the actual one masked by it: com.apple.dock
            // gives true with the setting off and false with it on.
            EXPECT_EQ(list.isSystemDomainIdentifier(identifier), row.actuallySystem && !setting);
        }
    }
    // The same text as a custom identifier has another unique form, without the "bi:" prefix, so
    // the com.apple mark does not apply.
    EXPECT_FALSE(list.isActuallySystemDomainIdentifier(DomainCustomIdentifier::make(QStringLiteral("com.apple"))));
}

TEST(BundleExcludeListTest, LocationRuleFollowsTheSystemRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SystemRoot::set(dir.path(), dir.path() + QStringLiteral("/Users/me"));
    // Without a knowledge base no identifier is listed, so the path alone decides the answers
    // below.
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
    // The root was set through static calls and would stay set for later tests. The checks after
    // set() are EXPECTs, so this line is reached even when one fails.
    platform::SystemRoot::reset();
}

namespace {

/// The domains of an identifier read component by component, as the knowledge base's tree has
/// them: each component joined to the domain above with a full stop, leading empty ones naming none.
bool systemByComponents(const SystemDomainsSource &source, const QString &identifier)
{
    bool system = false;
    QString domain;
    for (const QString &component : identifier.split(QLatin1Char('.'))) {
        // Leading empty components leave the domain empty, so ".com" is read as "com". Later ones
        // stay in the text: "com..apple" gives "com", "com." and "com..apple".
        domain = domain.isEmpty() ? component : domain + QLatin1Char('.') + component;
        // Where the text makes no identifier, the verdict reached so far is carried on.
        if (const DomainIdentifierPtr part = DomainBundleIdentifier::make(domain))
            system = source.isSystemDomainIdentifier(*part, system);
    }
    return system;
}

} // namespace

TEST(BundleExcludeListTest, EveryDomainOfAnIdentifierIsAskedInItsOrder)
{
    // Seeded identifiers of a few pieces, empty ones and stray full stops included, against a
    // knowledge base that marks some of their domains system and some not: the answer is the
    // one the component-by-component reading gives.
    const QStringList pieces{QStringLiteral("com"), QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral(""),
                             QStringLiteral("dock"), QStringLiteral("x"), QStringLiteral("iwork")};
    std::mt19937 random(20261230);
    // Gives an index from 0 to count - 1, so count must be at least 1.
    const auto pick = [&](qsizetype count) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random)); };
    const auto identifier = [&] {
        QStringList parts;
        const qsizetype length = 1 + pick(5);
        for (qsizetype i = 0; i < length; ++i)
            parts.append(pieces.at(pick(pieces.size())));
        return parts.join(QLatin1Char('.'));
    };
    for (int round = 0; round < 400; ++round) {
        MarkingKnowledgeBase kb;
        // The default com.apple marks must go, or they would mix with the random ones of this
        // round.
        kb.marks.clear();
        for (int mark = 0; mark < 6; ++mark) {
            const QString marked = identifier();
            // Texts that make no identifier are skipped and a repeated one overwrites its mark, so
            // a round may hold fewer than six.
            if (const auto id = DomainBundleIdentifier::make(marked))
                kb.marks.insert(id->uniqueIdentifier(), pick(2) == 0);
        }
        for (int asked = 0; asked < 50; ++asked) {
            const QString text = identifier();
            const auto id = DomainBundleIdentifier::make(text);
            if (!id)
                continue;
            SCOPED_TRACE(text.toStdString());
            // Both sides see the same marks. The first mismatch ends the test, with the identifier
            // in the trace.
            ASSERT_EQ(BundleExcludeList::isSystemByItsDomains(kb, *id), systemByComponents(kb, text));
        }
    }
}
