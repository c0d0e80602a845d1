/*
 * Checks how domain identifiers are made, written out as text, restored from it and compared, and
 * how a builder chooses one for an application bundle on disk. The first tests work on text alone:
 * a table of inputs to restore, a round trip through uniqueIdentifier(), and the rules for
 * equality. The fixture tests write small bundles below a temporary system root and ask a builder
 * about them. The builder remembers the identifier it generated for a path, so the order of calls
 * counts there: the provider and the games source are installed only after the first generated
 * answer is in hand.
 */
#include "engine/kb/domains/DomainIdentifier.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace purgo;

namespace {

// One input of the restore table. kind holds a value exactly in the rows with restores set to
// true, because the loop dereferences it once a row has restored.
struct RestoreRow
{
    const char *name;
    QString text;
    bool restores;
    std::optional<DomainIdentifierPrefix> kind;
};

} // namespace

TEST(DomainIdentifierTest, RestoreTable)
{
    // The keys that restore must already have the spelling uniqueIdentifier() gives. A bundle key
    // with capitals could not pass, since the text of a bundle is lowered. For a child, the text
    // after "ch:" is cut at "<<<" into application and parent: "ch:bi:a<<<g:b" has the two parts
    // needed, while "ch:bi:a<<<g:b<<<g:c" has three and is refused. An empty key is fine for a
    // group or a custom identifier but not for a bundle, which is why "ch:bi:<<<g:b" fails through
    // its first member.
    const RestoreRow rows[] = {
        {"bundle", QStringLiteral("bi:com.example.editor"), true, DomainIdentifierPrefix::BundleDomain},
        {"custom", QStringLiteral("c:0123abcd"), true, DomainIdentifierPrefix::CustomDomain},
        {"group keeps case", QStringLiteral("g:Office"), true, DomainIdentifierPrefix::GroupDomain},
        {"group with empty key", QStringLiteral("g:"), true, DomainIdentifierPrefix::GroupDomain},
        {"custom with empty key", QStringLiteral("c:"), true, DomainIdentifierPrefix::CustomDomain},
        {"child of a group", QStringLiteral("ch:bi:com.example.editor<<<g:office"), true, DomainIdentifierPrefix::ChildDomain},
        {"child of a custom application", QStringLiteral("ch:c:abc<<<g:"), true, DomainIdentifierPrefix::ChildDomain},
        {"bare bundle prefix", QStringLiteral("bi:"), false, std::nullopt},
        {"unknown prefix", QStringLiteral("x:abc"), false, std::nullopt},
        {"empty text", QString(), false, std::nullopt},
        {"bundle without the colon", QStringLiteral("bicom.example"), false, std::nullopt},
        {"upper-case prefix", QStringLiteral("BI:com.example"), false, std::nullopt},
        {"child whose parent is not a group", QStringLiteral("ch:bi:com.example.editor<<<bi:com.example.other"), false,
         std::nullopt},
        {"child with three parts", QStringLiteral("ch:bi:a<<<g:b<<<g:c"), false, std::nullopt},
        {"child of a child", QStringLiteral("ch:ch:bi:a<<<g:b<<<g:c"), false, std::nullopt},
        {"child without separator", QStringLiteral("ch:bi:a"), false, std::nullopt},
        {"child with unrestorable member", QStringLiteral("ch:bi:<<<g:b"), false, std::nullopt},
        {"child with empty parts", QStringLiteral("ch:<<<"), false, std::nullopt},
    };
    const auto builder = std::make_shared<DomainIdentifierBuilder>();
    for (const RestoreRow &row : rows) {
        SCOPED_TRACE(row.name);
        const auto restored = builder->restoreDomainIdentifierByUniqueIdentifier(row.text);
        // An assertion that ends the test, because the lines below dereference row.kind and rely
        // on the result agreeing with the table.
        ASSERT_EQ(restored != nullptr, row.restores);
        if (!restored)
            continue;
        EXPECT_EQ(restored->uniqueIdentifier(), row.text) << "a restored identifier saves to the same text";
        // kindPrefix() is reached through RestorableDomainIdentifier, so the cast also proves that
        // what was restored implements that interface.
        const auto *kind = dynamic_cast<const RestorableDomainIdentifier *>(restored.get());
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->kindPrefix(), *row.kind);
    }
    // Absent text is a separate case from the empty text in the table; both give null.
    EXPECT_EQ(builder->restoreDomainIdentifierByUniqueIdentifier(std::nullopt), nullptr);
}

// Makes one identifier of each kind, plus a child of a custom application, and requires that text
// and back again leads to the same domain.
TEST(DomainIdentifierTest, EveryKindRoundTripsThroughItsText)
{
    // The inputs mix upper and lower case on purpose: the three kinds treat case differently, and
    // all-lower-case names would hide that.
    const auto bundle = DomainBundleIdentifier::make(QStringLiteral("com.Example.Editor"));
    const auto custom = DomainCustomIdentifier::make(QStringLiteral("MyTool"));
    const auto group = DomainGroupIdentifier::make(QStringLiteral("Office Suite"));
    const auto child = DomainChildIdentifier::make(bundle, group);
    // A group with an empty key is a real object, not null, so this child can be built. Its text
    // is "ch:c:mytool<<<g:".
    const auto customChild = DomainChildIdentifier::make(custom, DomainGroupIdentifier::make(QString()));
    ASSERT_TRUE(bundle && custom && group && child && customChild);

    EXPECT_EQ(bundle->bundleIdentifier(), QStringLiteral("com.Example.Editor")) << "kept as passed in";
    EXPECT_EQ(bundle->uniqueIdentifier(), QStringLiteral("bi:com.example.editor"));
    // A custom identifier lowers its key when it is made, so even appId() no longer has the
    // capitals of "MyTool". A bundle identifier differs: it keeps the given spelling and lowers
    // only the unique text.
    EXPECT_EQ(custom->appId(), QStringLiteral("mytool"));
    EXPECT_EQ(custom->uniqueIdentifier(), QStringLiteral("c:mytool"));
    EXPECT_EQ(group->uniqueIdentifier(), QStringLiteral("g:Office Suite"));
    EXPECT_EQ(child->uniqueIdentifier(), QStringLiteral("ch:bi:com.example.editor<<<g:Office Suite"));

    // The explicit conversions give the list a single element type; the five pointers have
    // different static types.
    for (const DomainIdentifierPtr &id : {DomainIdentifierPtr(bundle), DomainIdentifierPtr(custom), DomainIdentifierPtr(group),
                                          DomainIdentifierPtr(child), DomainIdentifierPtr(customChild)}) {
        SCOPED_TRACE(id->uniqueIdentifier().toStdString());
        const auto restored = DomainIdentifierBuilder::restore(id->uniqueIdentifier());
        ASSERT_NE(restored, nullptr);
        // Comparing by isSame and then by address shows that equality rests on the text and not on
        // getting the same object back.
        EXPECT_TRUE(restored->isSame(id));
        EXPECT_NE(restored.get(), id.get()) << "a new object, the same domain";
    }

    // The saved text holds only the lowered form, so the capitals of "com.Example.Editor" cannot
    // come back through restore.
    const auto restoredBundle = std::dynamic_pointer_cast<const DomainBundleIdentifier>(
        DomainIdentifierBuilder::restore(bundle->uniqueIdentifier()));
    ASSERT_NE(restoredBundle, nullptr);
    EXPECT_EQ(restoredBundle->bundleIdentifier(), QStringLiteral("com.example.editor")) << "restored text is lower case";

    const auto restoredChild = std::dynamic_pointer_cast<const DomainChildIdentifier>(
        DomainIdentifierBuilder::restore(child->uniqueIdentifier()));
    ASSERT_NE(restoredChild, nullptr);
    // This holds although the restored member spells its bundle identifier in lower case, because
    // both sides have the unique text "bi:com.example.editor".
    EXPECT_TRUE(restoredChild->independentDomainIdentifier()->isSame(bundle));
    EXPECT_TRUE(restoredChild->parentDomainIdentifier()->isSame(group));
}

TEST(DomainIdentifierTest, EqualityIsByUniqueIdentifierText)
{
    const auto lower = DomainBundleIdentifier::make(QStringLiteral("com.example.app"));
    const auto mixed = DomainBundleIdentifier::make(QStringLiteral("com.Example.APP"));
    EXPECT_TRUE(lower->isSame(mixed)) << "bundle identifiers differing in case are one domain";
    // Null is a permitted argument and equals nothing.
    EXPECT_FALSE(lower->isSame(nullptr));
    EXPECT_FALSE(DomainGroupIdentifier::make(QStringLiteral("a"))->isSame(DomainGroupIdentifier::make(QStringLiteral("A"))))
        << "group keys keep their case";
    EXPECT_TRUE(DomainCustomIdentifier::make(QStringLiteral("Tool"))->isSame(DomainCustomIdentifier::make(QStringLiteral("tool"))));
    // The kind is part of the compared text: "c:x" and "g:x" share a key yet are two domains.
    EXPECT_FALSE(DomainCustomIdentifier::make(QStringLiteral("x"))->isSame(DomainGroupIdentifier::make(QStringLiteral("x"))));

    // make() reports unusable input by returning null, so callers must check before they
    // dereference. Absent keys are refused for all three simple kinds, an empty key only for a
    // bundle, and a child without a parent is refused as well.
    EXPECT_EQ(DomainBundleIdentifier::make(QString()), nullptr);
    EXPECT_EQ(DomainBundleIdentifier::make(std::nullopt), nullptr);
    EXPECT_EQ(DomainGroupIdentifier::make(std::nullopt), nullptr);
    EXPECT_EQ(DomainCustomIdentifier::make(std::nullopt), nullptr);
    EXPECT_EQ(DomainChildIdentifier::make(lower, nullptr), nullptr);
    EXPECT_EQ(DomainIdentifierBuilder().findIdentifierForBundleIdentifier(QString()), nullptr);

    // Each prefix must survive the way to its raw text and back, or saved identifiers of that kind
    // could not be restored.
    for (const auto prefix : {DomainIdentifierPrefix::BundleDomain, DomainIdentifierPrefix::CustomDomain,
                              DomainIdentifierPrefix::GroupDomain, DomainIdentifierPrefix::ChildDomain})
        EXPECT_EQ(domainIdentifierPrefixFromRawValue(rawValue(prefix)), prefix);
    // The match is on the whole raw value: "b:" is close to "bi:" but gives nothing.
    EXPECT_FALSE(domainIdentifierPrefixFromRawValue(QStringLiteral("b:")).has_value());
}

namespace {

// Gives each test an empty directory to act as the system root, with /Users/me below it as the
// home. The root is set through static calls and outlives the fixture object, so it has to be
// reset before the directory is deleted.
class BuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no bundle is written below an
        // invalid directory.
        ASSERT_TRUE(m_dir.isValid());
        platform::SystemRoot::set(m_dir.path(), m_dir.path() + QStringLiteral("/Users/me"));
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    // Writes a minimal bundle below /Applications and returns its path without a trailing slash.
    // Info.plist gets exactly the keys passed in, so a test leaves out CFBundleIdentifier simply
    // by not naming it. The checks are EXPECT because the fatal kind cannot be used in a function
    // that returns a value.
    QString makeApp(const QString &name, const QVariantMap &info)
    {
        const QString path = m_dir.path() + QStringLiteral("/Applications/") + name;
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return path;
    }

    // Deleted with the fixture object, which happens after TearDown.
    QTemporaryDir m_dir;
};

// Gives the same answer for whatever path it is asked about. The answer is null until a test sets
// it, and the builder must still come up with an identifier then, as the concurrent test requires.
struct FixedProvider final : CustomDomainIdentifierProvider
{
    // Counted inside a const method that several threads may enter at once, hence mutable and
    // atomic.
    mutable std::atomic<int> asked{0};
    DomainIdentifierPtr answer;
    DomainIdentifierPtr idForBundleWithoutIdAtPath(const QString &) const override
    {
        ++asked;
        return answer;
    }
};

// The optional keeps "no identifier" apart from an empty one; the last step of the path test
// depends on that difference.
struct Games final : GamesBundleIdentifierSource
{
    std::optional<QString> answer;
    std::optional<QString> bundleIdForAppAtPath(const QString &) const override { return answer; }
};

} // namespace

TEST_F(BuilderTest, IdentifierForABundlePath)
{
    const QString withId = makeApp(QStringLiteral("Editor.app"),
                                   {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.Example.Editor")},
                                    {QStringLiteral("CFBundleName"), QStringLiteral("Editor")}});
    // No bundle identifier but a signature stored as text: such a bundle gets no identifier, not
    // even a generated one.
    const QString droplet = makeApp(QStringLiteral("Drop.app"), {{QStringLiteral("CFBundleSignature"), QStringLiteral("dplt")},
                                                                 {QStringLiteral("CFBundleName"), QStringLiteral("Drop")}});
    const QString noId = makeApp(QStringLiteral("Tool.app"), {{QStringLiteral("CFBundleName"), QStringLiteral("Tool")}});
    // The same four characters, but as bytes instead of text. The builder then handles the bundle
    // like any other without an identifier.
    const QString dataSignature = makeApp(QStringLiteral("Data.app"), {{QStringLiteral("CFBundleSignature"), QByteArray("dplt")},
                                                                       {QStringLiteral("CFBundleName"), QStringLiteral("Data")}});

    DomainIdentifierBuilder builder;
    EXPECT_EQ(builder.findIdentifierForBundleAt(withId)->uniqueIdentifier(), QStringLiteral("bi:com.example.editor"));
    EXPECT_EQ(builder.findIdentifierForBundleAt(droplet), nullptr);
    EXPECT_NE(builder.findIdentifierForBundleAt(dataSignature), nullptr) << "a signature that is no text is no droplet's";
    EXPECT_EQ(builder.findIdentifierForBundleAt(std::nullopt), nullptr);
    EXPECT_EQ(builder.findIdentifierForBundleAt(m_dir.path() + QStringLiteral("/Applications/Missing.app")), nullptr);

    // Asked before a provider is installed, so the identifier is generated. The steps below
    // compare against it, and this call has to come first.
    const auto random = builder.findIdentifierForBundleAt(noId);
    ASSERT_NE(random, nullptr);
    // \A and \z tie the pattern to the whole text: "c:" and exactly 32 lower-case hexadecimal
    // digits, with not even a trailing line break allowed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\Ac:[0-9a-f]{32}\\z")).match(random->uniqueIdentifier()).hasMatch())
        << random->uniqueIdentifier().toStdString();
    EXPECT_TRUE(builder.findIdentifierForBundleAt(noId)->isSame(random)) << "a path keeps its first identifier";

    auto provider = std::make_shared<FixedProvider>();
    provider->answer = DomainCustomIdentifier::make(QStringLiteral("known-tool"));
    builder.setCustomDomainIdentifierProvider(provider);
    // The remembered identifier is looked at before the provider; otherwise installing a provider
    // would change the domain of a bundle already handled.
    EXPECT_TRUE(builder.findIdentifierForBundleAt(noId)->isSame(random)) << "a new provider does not rename a path";
    // The memory is keyed by the path as spelled. With "/" appended nothing is found, so the
    // provider is asked and its "known-tool" is used.
    EXPECT_EQ(builder.findIdentifierForBundleAt(noId + QStringLiteral("/"))->uniqueIdentifier(), QStringLiteral("c:known-tool"))
        << "another spelling of the path is asked anew";

    auto games = std::make_shared<Games>();
    games->answer = QStringLiteral("com.games.Thing");
    // The games source comes before the remembered identifier: the path that gave the generated
    // text until now yields the games one, lowered to "bi:com.games.thing".
    builder.setGamesBundleIdentifierSource(games);
    EXPECT_EQ(builder.findIdentifierForBundleAt(noId)->uniqueIdentifier(), QStringLiteral("bi:com.games.thing"));
    // The builder shares this object, so the change takes effect at once. An empty identifier ends
    // the search with null; it does not fall back to the remembered one.
    games->answer = QString();
    EXPECT_EQ(builder.findIdentifierForBundleAt(noId), nullptr) << "an empty games identifier gives nothing";
}

// Eight threads look up one path 20 times each, 160 lookups in all, and swap the provider before
// each lookup. Swapping and looking up therefore overlap, yet one identifier must win for
// everybody.
TEST_F(BuilderTest, ConcurrentCallersOfOnePathShareOneIdentifier)
{
    const QString noId = makeApp(QStringLiteral("Tool.app"), {{QStringLiteral("CFBundleName"), QStringLiteral("Tool")}});
    DomainIdentifierBuilder builder;
    // Sized in advance so that each thread writes only its own slot and needs no lock. A slot
    // keeps the result of the last round.
    std::vector<DomainIdentifierPtr> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop changes i while the threads run.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                builder.setCustomDomainIdentifierProvider(std::make_shared<FixedProvider>());
                results[i] = builder.findIdentifierForBundleAt(noId);
            }
        });
    }
    // The slots may be read only after the threads that write them have been joined.
    for (auto &thread : threads)
        thread.join();
    for (const auto &result : results) {
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->isSame(results.front()));
    }
}
