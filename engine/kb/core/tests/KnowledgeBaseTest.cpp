// The process-wide base: which copy loads, reloads, queries and the separation support.
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "engine/kb/store/RuleFileSignature.h"
#include "engine/files/internal/DirectoryReader.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <atomic>

namespace purgo {
namespace {

// Builds a document with a single rule whose path is "/" plus the marker, so marked("embedded")
// yields the rule "/embedded" and a test can tell through loadedMarker() which copy was read. The
// text in `more` goes after the rules section.
QByteArray marked(const char *marker, const QByteArray &more = {})
{
    return test::document(QByteArray("<rules><rule path=\"/") + marker + "\"/></rules>" + more);
}

// Gives a test its own support folder, application bundle, preferences file and key pair, so that
// choosing a copy and checking its signature work on files on disk. A test first puts the files in
// place through m_embedded and download(), then calls load().
class KnowledgeBaseTest : public test::RootFixture
{
protected:
    void SetUp() override
    {
        // RootFixture has to be set up first, because at() and m_dir come from it and the paths
        // below are built on them.
        RootFixture::SetUp();
        m_support = at(QStringLiteral("~/Library/Application Support/") + test::kMainAppId);
        QDir().mkpath(m_support);
        m_bundle = test::writeBundle(m_dir.path(), QStringLiteral("Purgo"), test::kMainAppId);
        m_embedded = m_bundle + QStringLiteral("/Contents/Resources/auth.cer");
        test::writeFile(m_embedded, test::packed(marked("embedded")));
        // The key pair is made anew for the test: download() signs with the private half, and
        // load() passes on the file that holds the public half. If this fails, the ASSERT is fatal
        // inside SetUp and GoogleTest does not run the test body.
        auto keys = RuleFileSignature::generateKeyPair();
        ASSERT_TRUE(keys.ok());
        m_privateKey = keys.value().privateKeyPem;
        m_publicKeyPath = m_dir.filePath(QStringLiteral("public.pem"));
        test::writeFile(m_publicKeyPath, RuleFileSignature::publicKeyPem(keys.value().publicKey));
        // The fixture keeps this object and also hands it to m_defaults, so the path and version
        // that download() sets later reach the bases made by load().
        m_userDefaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
        m_defaults = std::make_shared<KnowledgeBaseDefaults>(m_userDefaults, m_support,
                                                             std::make_shared<platform::Bundle>(m_bundle));
    }

    /// Writes a downloaded copy and, unless `signature` is given, its valid signature.
    QString download(const QByteArray &stored, const QString &path = {}, std::optional<QByteArray> signature = std::nullopt)
    {
        const QString file = path.isEmpty() ? m_support + QStringLiteral("/auth.cer") : path;
        QDir().mkpath(QFileInfo(file).path());
        test::writeFile(file, stored);
        // The signature has three cases: absent signs the stored bytes, a non-empty value is
        // written as it is, and an empty one writes no .sig file. The empty case does not delete a
        // .sig left from before, so a caller that reuses the path has to remove it first.
        if (!signature) {
            auto sig = RuleFileSignature::sign(stored, m_privateKey);
            EXPECT_TRUE(sig.ok());
            signature = sig.value();
        }
        if (!signature->isEmpty())
            test::writeFile(file + QStringLiteral(".sig"), *signature);
        // Both keys are set even when the signature is wrong or left out, so a load that falls
        // back does so because of the files and not because the preferences are empty.
        m_userDefaults->set(KnowledgeBaseDefaults::AuthPathKey, file);
        m_userDefaults->set(KnowledgeBaseDefaults::AuthVersionKey, qint64(300));
        return file;
    }

    // Makes a new base from the shared preferences and the test's public key. The updater is
    // switched off, so updates come from the test's own calls.
    std::shared_ptr<KnowledgeBase> load()
    {
        KnowledgeBaseOptions options;
        options.defaults = m_defaults;
        options.publicKeyPath = m_publicKeyPath;
        options.withUpdater = false;
        return KnowledgeBase::make(options);
    }

    // Returns the path of the first rule as written in the document, without the sandbox root,
    // which is why tests compare it with plain "/embedded". An empty string means the loaded data
    // has no rules.
    static QString loadedMarker(const KnowledgeBase &kb)
    {
        const auto &rules = kb.data()->searchRules();
        return rules.empty() ? QString() : rules.front()->sourcePath();
    }

    QString m_support;
    QString m_bundle;
    QString m_embedded;
    QByteArray m_privateKey;
    QString m_publicKeyPath;
    platform::UserDefaultsPtr m_userDefaults;
    std::shared_ptr<KnowledgeBaseDefaults> m_defaults;
};

TEST_F(KnowledgeBaseTest, NoDownloadLoadsTheEmbeddedCopy)
{
    const auto kb = load();
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/embedded"));
    EXPECT_EQ(kb->loadedSource(), KnowledgeBaseSource::embedded);
    // Nothing was downloaded, so no version is stored in the preferences and the 283 cannot come
    // from there.
    EXPECT_EQ(kb->versionDescription(), QStringLiteral("283 [embedded]"));
}

TEST_F(KnowledgeBaseTest, VerifiedDownloadIsPreferred)
{
    download(test::packed(marked("downloaded")));
    // Replaces the 300 that download() has just stored, so it must follow that call and precede
    // load(). The description then shows the stored 200, and the copy is chosen although 200 is
    // below the embedded 283.
    m_userDefaults->set(KnowledgeBaseDefaults::AuthVersionKey, qint64(200));
    const auto kb = load();
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/downloaded")) << "an older stored version is still preferred";
    EXPECT_EQ(kb->versionDescription(), QStringLiteral("200 [downloaded]"));
}

TEST_F(KnowledgeBaseTest, DownloadThatDoesNotVerifyFallsBackToTheEmbeddedCopy)
{
    const QByteArray stored = test::packed(marked("downloaded"));
    // A well-formed signature made with the matching key, but over the bytes "other". The first
    // row therefore fails because the signature belongs to different content, not because it is
    // malformed.
    const QByteArray otherSignature = RuleFileSignature::sign(QByteArray("other"), m_privateKey).value();
    // A row holds one way for a download to be unusable. In "signed but undecodable" the signature
    // is valid for the stored bytes, so there it is the decoding that has to cause the fallback.
    const struct
    {
        const char *name;
        std::function<void()> prepare;
    } rows[] = {
        {"wrong signature", [&] { download(stored, {}, otherSignature); }},
        {"no signature file", [&] { download(stored, {}, QByteArray()); }},
        {"swapped after signing", [&] {
             // download() signs the first content and then the file alone is replaced, so the .sig
             // on disk no longer fits the bytes beside it.
             const QString file = download(stored);
             test::writeFile(file, test::packed(marked("swapped")));
         }},
        {"signed but undecodable", [&] { download("signed garbage"); }},
        {"stored path outside the support folder", [&] {
             // File and signature are both good in this row; the stored path alone rules the copy
             // out.
             download(stored, at(QStringLiteral("~/Documents/auth.cer")));
         }},
        {"stored path names a deleted file", [&] { QFile::remove(download(stored)); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both files are removed before a row is prepared, since the row without a signature file
        // would otherwise find the .sig of the row before it. The preferences need no such reset,
        // because download() sets both keys again in every row.
        QFile::remove(m_support + QStringLiteral("/auth.cer"));
        QFile::remove(m_support + QStringLiteral("/auth.cer.sig"));
        row.prepare();
        const auto kb = load();
        EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/embedded"));
        EXPECT_EQ(kb->loadedSource(), KnowledgeBaseSource::embedded);
        EXPECT_TRUE(kb->versionDescription().endsWith(QStringLiteral("[embedded]")));
    }
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("~/Documents/auth.cer")))) << "loading deletes nothing";
}

TEST_F(KnowledgeBaseTest, NothingReadableLeavesAnEmptyBase)
{
    // Neither copy can be read: the embedded one is not a packed document, and the download is
    // correctly signed but cannot be decoded.
    test::writeFile(m_embedded, "broken");
    download("also broken");
    const auto kb = load();
    EXPECT_FALSE(kb->data()->isParsed());
    EXPECT_EQ(kb->loadedSource(), KnowledgeBaseSource::none);
    const auto id = DomainBundleIdentifier::make(QStringLiteral("com.example.app"));
    // An empty base has nothing stated about the identifier, so the check returns its second
    // argument, the parent's state: false by default, true when passed. Below, systemSkipList()
    // still gives an object while updatesSearchInfo() gives null, so callers of the latter need a
    // null check.
    EXPECT_FALSE(kb->isSystemDomainIdentifier(id.get()));
    EXPECT_TRUE(kb->isSystemDomainIdentifier(id.get(), true));
    EXPECT_TRUE(kb->preremovalScriptsForId(id.get(), true).isEmpty());
    EXPECT_NE(kb->systemSkipList(), nullptr);
    EXPECT_EQ(kb->updatesSearchInfo(), nullptr);
}

TEST_F(KnowledgeBaseTest, ReloadsOnlyAfterAnUpdateAndAnnouncesAutomaticOnes)
{
    const auto kb = load();
    ASSERT_EQ(loadedMarker(*kb), QStringLiteral("/embedded"));
    // The observer counts through a reference, so the counter is declared before the token and
    // outlives it. Being atomic, it stays correct if a notification is delivered on another
    // thread.
    std::atomic<int> posted{0};
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        KnowledgeBase::KnowledgeBaseUpdatedNotification, {}, [&](const platform::Notification &) { ++posted; });

    // This changes the files and the preferences but does not tell the base, so prepareForUse()
    // keeps the data already loaded.
    download(test::packed(marked("downloaded")));
    kb->prepareForUse();
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/embedded")) << "no reload without an update";

    // An update first just sets the flag read by isNeedRecreate(). The data is exchanged in
    // prepareForNewSeparation(), which also clears the flag, so work on the current data is not
    // switched to other rules halfway. A user's update posts nothing, while the automatic one at
    // the end posts once.
    kb->onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource::user);
    EXPECT_EQ(posted.load(), 0);
    EXPECT_TRUE(kb->isNeedRecreate());
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/embedded")) << "not at once";
    kb->prepareForNewSeparation();
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/downloaded"));
    EXPECT_FALSE(kb->isNeedRecreate());

    kb->onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource::automatic);
    EXPECT_EQ(posted.load(), 1);
}

// The domains cover the cases of the queries: com.example.sys says yes to every flag,
// com.example.user states a no, and com.example.open states nothing. Both "yes" and "y" count as
// true. The identifier com.examples starts with the letters of com.example without belonging to
// it, which puts the matching of leftovers to the test.
const QByteArray kQueries = R"(
  <domains>
    <d v="com.example.sys" system="yes" domain="y" hide="y" hideInRemains="yes" separateApp="y" parentDomain="com.example.parent"/>
    <d v="com.example.user" system="no"/>
    <d v="com.example.open"/>
  </domains>
  <domainGroups><g vId="g:suite" name="Suite" path="/Applications/Suite"><subdomains><d v="com.example.user"/></subdomains></g></domainGroups>
  <customScripts>
    <scripts vId="bi:com.example"><preremoval><script>own</script></preremoval></scripts>
    <scripts vId="bi:com.example.helper"><preremoval><script>helper</script></preremoval></scripts>
    <scripts vId="bi:com.examples"><preremoval><script>other app</script></preremoval>
      <postremoval><script>other post</script></postremoval></scripts>
  </customScripts>)";

TEST_F(KnowledgeBaseTest, Queries)
{
    test::writeFile(m_embedded, test::packed(test::document(kQueries)));
    const auto kb = load();
    const auto sys = DomainBundleIdentifier::make(QStringLiteral("com.example.sys"));
    const auto user = DomainBundleIdentifier::make(QStringLiteral("com.example.user"));
    const auto open = DomainBundleIdentifier::make(QStringLiteral("com.example.open"));
    const auto unknown = DomainBundleIdentifier::make(QStringLiteral("com.example.unknown"));
    EXPECT_TRUE(kb->isSystemDomainIdentifier(sys.get()));
    EXPECT_FALSE(kb->isSystemDomainIdentifier(user.get(), true)) << "a stated no beats a system parent";
    // An entry that states nothing and an identifier without an entry behave alike: both take the
    // parent's state from the second argument.
    EXPECT_TRUE(kb->isSystemDomainIdentifier(open.get(), true));
    EXPECT_FALSE(kb->isSystemDomainIdentifier(open.get(), false));
    EXPECT_TRUE(kb->isSystemDomainIdentifier(unknown.get(), true));
    EXPECT_FALSE(kb->isSystemDomainIdentifier(unknown.get()));
    EXPECT_FALSE(kb->isSystemDomainIdentifier(nullptr));
    EXPECT_TRUE(kb->isCommonDomainIdentifier(sys.get()));
    EXPECT_TRUE(kb->hideDomainIdentifier(sys.get()));
    EXPECT_TRUE(kb->hideInRemainsDomainIdentifier(sys.get()));
    EXPECT_FALSE(kb->hideDomainIdentifier(unknown.get()));

    ASSERT_NE(kb->groupBySubdomainIdentifier(user.get()), nullptr);
    EXPECT_EQ(kb->groupBySubdomainIdentifier(user.get())->name(), QStringLiteral("Suite"));
    EXPECT_EQ(kb->groupBySubdomainIdentifier(nullptr), nullptr);
    // The document names "/Applications/Suite", yet the group is found by the path under m_root,
    // so group paths are subject to the sandbox root like other absolute paths.
    EXPECT_NE(kb->groupByPath(m_root + QStringLiteral("/Applications/Suite")), nullptr);
    EXPECT_EQ(kb->groupByPath(std::nullopt), nullptr);
    // The block is given the subdomain's identifier, "bi:com.example.user", and not the group's
    // own "g:suite".
    QStringList iterated;
    kb->iterateOverAppsGroupRecordsWithBlock([&](const QString &uid, const KnowledgeRecordDomainGroupPtr &) { iterated << uid; });
    EXPECT_EQ(iterated, QStringList{QStringLiteral("bi:com.example.user")});

    const auto example = DomainBundleIdentifier::make(QStringLiteral("com.example"));
    // Takes the first script of an entry and sorts the texts, so the checks do not rest on the
    // order in which entries are returned. front() needs an entry with at least one script, which
    // holds for those in kQueries.
    const auto contents = [](const KnowledgeBase::RemovalScriptsList &list) {
        QStringList texts;
        for (const auto &entry : list)
            texts << entry->scripts().front()->content();
        texts.sort();
        return texts;
    };
    EXPECT_EQ(contents(kb->preremovalScriptsForId(example.get(), false)), QStringList{QStringLiteral("own")});
    EXPECT_EQ(contents(kb->preremovalScriptsForId(example.get(), true)), (QStringList{QStringLiteral("helper"), QStringLiteral("own")}))
        << "leftovers take the identifier and what continues it after a dot, never another application's";
    // In kQueries com.examples alone has postremoval scripts. A match on the bare prefix, without
    // asking for the dot, would bring "other post" in here.
    EXPECT_TRUE(kb->postremovalScriptsForId(example.get(), true).isEmpty());
    EXPECT_TRUE(kb->preremovalScriptsForId(nullptr, true).isEmpty());
    EXPECT_EQ(contents(kb->postremovalScriptsForId(DomainBundleIdentifier::make(QStringLiteral("com.examples")).get(), false)),
              QStringList{QStringLiteral("other post")});

    test::RecordingSeparator separator;
    kb->createDomainsForSeparator(separator);
    EXPECT_TRUE(separator.domainMarks.contains(QStringLiteral("bi:com.example.sys strong")));
    EXPECT_TRUE(separator.domainMarks.contains(QStringLiteral("bi:com.example.sys common")));
    EXPECT_TRUE(separator.domainMarks.contains(
        QStringLiteral("bi:com.example.sys parent bi:com.example.parent KB parent domain = bi:com.example.parent")));
    // com.example.user with its stated no and com.example.open with nothing stated must leave no
    // mark at all, so no line may start with another identifier.
    for (const QString &mark : separator.domainMarks)
        EXPECT_TRUE(mark.startsWith(QStringLiteral("bi:com.example.sys"))) << mark.toStdString();
}

/// A separator's calls as text, in order.
QStringList described(const std::vector<test::SeparatorCall> &calls)
{
    QStringList lines;
    // The kind comes first as a number, so the tests can pick the lines that start with "0 " and
    // cut out the path as the second word. That works as long as the paths contain no spaces.
    for (const test::SeparatorCall &call : calls)
        lines.append(QStringLiteral("%1 %2 %3 %4 %5").arg(int(call.kind)).arg(call.path).arg(call.group).arg(call.domain, call.parentPath));
    return lines;
}

TEST_F(KnowledgeBaseTest, RulesWalkSideBySideAndTheirFindingsReachTheSeparatorInTheRulesOrder)
{
    // Rules over folders of very different sizes, so that the walks end in another order than
    // the rules': the separator hears the same calls in the same order as when the rules run
    // one after another, whether the walks were started ahead or by the run.
    QByteArray body;
    for (int r = 0; r < 12; ++r) {
        body += QByteArray("<rule path=\"~/W/R") + QByteArray::number(r) + "\"><f type=\"folder\" group=\"caches\"/>"
                "<f nameSuffix=\".log\" group=\"logs\"/><f nameSuffix=\".sys\" group=\"logs\" isSystem=\"yes\"/></rule>";
        // R0, R4 and R8 get 240 files and the other nine rules get 3. In R0 every fifth file is a
        // .sys, which makes 48 .sys and 192 .log files spread over the folders D0 to D6.
        const int files = r % 4 == 0 ? 240 : 3;
        for (int f = 0; f < files; ++f)
            touch(QStringLiteral("~/W/R%1/D%2/f%3.%4").arg(r).arg(f % 7).arg(f).arg(f % 5 == 0 ? QStringLiteral("sys") : QStringLiteral("log")));
    }
    test::writeFile(m_embedded, test::packed(test::document("<rules>" + body + "</rules>")));
    const auto kb = load();
    // The order of steps matters: the limit is set before any walk starts, and the walks ahead
    // start before prepareForNewSeparation(), which has to keep them as long as the rules are
    // unchanged.
    const auto callsOf = [&kb](int atOnce, bool ahead) {
        kb->setSearchRulesAtOnce(atOnce);
        if (ahead)
            kb->findDependenciesAhead();
        kb->prepareForNewSeparation();
        auto separator = std::make_shared<test::RecordingSeparator>();
        kb->findDependenciesForSeparator(separator, [](const SearchRule &) { return true; });
        return described(separator->calls());
    };
    // One rule at a time with nothing walked ahead is the reference for the runs below. Demanding
    // more than 36 lines keeps the comparisons from passing on lists that are empty or nearly so.
    const QStringList serial = callsOf(1, false);
    ASSERT_GT(serial.size(), 12 * 3);
    QStringList trees;
    for (const QString &line : serial)
        if (line.startsWith(QLatin1String("0 ")))
            trees.append(line.section(QLatin1Char(' '), 1, 1));
    // The list is built by number, so R10 follows R9; calls sorted by path as text would put R10
    // right after R1 and fail.
    QStringList rulesOrder;
    for (int r = 0; r < 12; ++r)
        rulesOrder.append(at(QStringLiteral("~/W/R%1").arg(r)));
    EXPECT_EQ(trees, rulesOrder);
    // Threads interleave differently from run to run, so the comparison is repeated; a single pass
    // could miss a wrong order.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(callsOf(8, false), serial);
        EXPECT_EQ(callsOf(8, true), serial);
        EXPECT_EQ(callsOf(3, true), serial);
    }

    // A predicate that takes some rules: asked once per rule, and only the rules it takes reach
    // the separator, whether every rule was walked ahead or only the taken ones by the run.
    const auto takenCallsOf = [&kb, this](int atOnce, bool ahead, int *asked) {
        kb->setSearchRulesAtOnce(atOnce);
        if (ahead)
            kb->findDependenciesAhead();
        kb->prepareForNewSeparation();
        auto separator = std::make_shared<test::RecordingSeparator>();
        std::atomic<int> count{0};
        // The prefix is compared as plain text, so it takes R10 and R11 along with R1, three of
        // the twelve rules.
        const QString takenPrefix = at(QStringLiteral("~/W/R1"));
        kb->findDependenciesForSeparator(separator, [&count, &takenPrefix](const SearchRule &rule) {
            ++count;
            // R1 and R10, R11: a rule of the large folders and two small ones.
            return rule.path().startsWith(takenPrefix);
        });
        *asked = count.load();
        return described(separator->calls());
    };
    // A call overwrites this, so the check after it sees the count of that run. Twelve means the
    // predicate is also asked about the nine rules it turns down.
    int asked = 0;
    const QStringList taken = takenCallsOf(1, false, &asked);
    EXPECT_EQ(asked, 12);
    QStringList takenTrees;
    for (const QString &line : taken)
        if (line.startsWith(QLatin1String("0 ")))
            takenTrees.append(line.section(QLatin1Char(' '), 1, 1));
    EXPECT_EQ(takenTrees, (QStringList{rulesOrder[1], rulesOrder[10], rulesOrder[11]}));
    for (const auto &[atOnce, ahead] : {std::pair{8, false}, std::pair{8, true}, std::pair{3, true}}) {
        SCOPED_TRACE(testing::Message() << atOnce << (ahead ? " ahead" : ""));
        EXPECT_EQ(takenCallsOf(atOnce, ahead, &asked), taken);
        EXPECT_EQ(asked, 12);
    }
}

TEST_F(KnowledgeBaseTest, WalksStartedAheadAreTakenByTheRunUnlessTheRulesWereReadAgain)
{
    test::writeFile(m_embedded, test::packed(test::document(R"(<rules><rule path="~/Ahead"><f nameSuffix=".log" group="logs"/></rule></rules>)")));
    touch(QStringLiteral("~/Ahead/A/a.log"));
    touch(QStringLiteral("~/Ahead/B/b.log"));
    // The three folders are Ahead itself, A and B.
    const int folders = 3;
    const auto kb = load();
    // Measures a run by the difference of a shared counter of opened folders. The count starts
    // after prepareForNewSeparation(), so reading the rules again is not included, and nothing
    // else may open folders meanwhile.
    const auto runCounting = [&kb](std::uint64_t *opens) {
        kb->prepareForNewSeparation();
        auto separator = std::make_shared<test::RecordingSeparator>();
        const std::uint64_t before = internal::Directory::openedFolders();
        kb->findDependenciesForSeparator(separator, [](const SearchRule &) { return true; });
        *opens = internal::Directory::openedFolders() - before;
        return separator->addedPaths();
    };
    const QStringList expected{at(QStringLiteral("~/Ahead/A/a.log")), at(QStringLiteral("~/Ahead/B/b.log"))};

    // Walked ahead: the run reads no folder itself.
    std::uint64_t before = internal::Directory::openedFolders();
    kb->findDependenciesAhead();
    // The walks run in the background, so the test waits up to 10 seconds until three more folders
    // have been opened. This shows that the folders were reached, not that the walks have ended;
    // their results are collected by the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return internal::Directory::openedFolders() - before >= folders; }, 10000));
    std::uint64_t opens = 0;
    EXPECT_EQ(runCounting(&opens), expected);
    EXPECT_EQ(opens, 0u);
    // Without walks ahead the run walks, as after walks of rules read again since.
    EXPECT_EQ(runCounting(&opens), expected);
    // The run before has used up the walks made ahead, so this one opens Ahead, A and B itself.
    // Results walked ahead serve one run.
    EXPECT_EQ(opens, std::uint64_t(folders));
    before = internal::Directory::openedFolders();
    kb->findDependenciesAhead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return internal::Directory::openedFolders() - before >= folders; }, 10000));
    // The update makes prepareForNewSeparation() inside runCounting() read the rules again, and
    // the waiting walks go with the old rules. Hence three opens, although the files have not
    // changed.
    kb->onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource::user);
    EXPECT_EQ(runCounting(&opens), expected);
    EXPECT_EQ(opens, std::uint64_t(folders)) << "walks of the rules before they were read again were taken";

    // Walks left by a run that ended before taking them are let go: the next run sees the
    // folders as they are by then.
    before = internal::Directory::openedFolders();
    kb->findDependenciesAhead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return internal::Directory::openedFolders() - before >= folders; }, 10000));
    // Added after the walk has opened its three folders, so a run that took that walk would miss
    // c.log. Once the walk is dropped, the run opens four folders: Ahead, A, B and C.
    touch(QStringLiteral("~/Ahead/C/c.log"));
    kb->dropDependenciesAhead();
    EXPECT_EQ(runCounting(&opens), (QStringList{expected[0], expected[1], at(QStringLiteral("~/Ahead/C/c.log"))}));
    EXPECT_EQ(opens, std::uint64_t(folders + 1));
}

TEST_F(KnowledgeBaseTest, SeparationHandsEveryExistingRecordOverOnce)
{
    // The domain has four records: a cache folder that a rule finds too, a log on disk, a log that
    // does not exist, and a system item outside the home folder.
    test::writeFile(m_embedded, test::packed(test::document(R"(
      <rules>
        <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches" goDeeper="no"/></rule>
        <rule path="~/Library/Preferences" deep="1"><f deep="1" nameSuffix=".plist" group="preferences"/></rule>
      </rules>
      <domains>
        <d v="com.example.app">
          <g v="caches"><f>~/Library/Caches/com.example.app</f></g>
          <g v="logs"><f>~/Library/Logs/App.log</f><f>~/Library/Logs/Missing.log</f></g>
          <g v="system"><f>/Library/System Thing</f></g>
        </d>
      </domains>)")));
    touch(QStringLiteral("~/Library/Caches/com.example.app/db"));
    touch(QStringLiteral("~/Library/Caches/com.example.other/db"));
    touch(QStringLiteral("~/Library/Preferences/com.example.app.plist"));
    touch(QStringLiteral("~/Library/Logs/App.log"));
    touch(QStringLiteral("/Library/System Thing"));
    const auto kb = load();

    auto separator = std::make_shared<test::RecordingSeparator>();
    kb->findDependenciesForSeparator(separator, nullptr);
    EXPECT_TRUE(separator->calls().empty()) << "a null predicate runs no rule";

    kb->prepareForNewSeparation();
    std::atomic<int> asked{0};
    kb->findDependenciesForSeparator(separator, [&](const SearchRule &) { ++asked; return true; });
    EXPECT_EQ(asked.load(), 2);
    // The engine matches found files against the records, as the separation does.
    for (const test::SeparatorCall &call : separator->calls()) {
        // A Tree call names the folder of a rule and not a found file, so there is nothing to
        // match against the records.
        if (call.kind == test::SeparatorCall::Tree)
            continue;
        // The callback is empty because the enumeration itself marks a matching record as used,
        // and that mark keeps the cache folder out of the remaining records below. A path for
        // which no item can be made is skipped.
        if (const FileItemPtr item = FileItem::createTreeForPath(call.path, 0, nullptr))
            kb->enumerateRecordsForFileItem(*item, [](KnowledgeRecord &) {});
    }
    // com.example.other has no record and is found all the same, since a rule works from what lies
    // in its folder.
    const QStringList byRules = separator->addedPaths();
    EXPECT_EQ(byRules, (QStringList{at(QStringLiteral("~/Library/Caches/com.example.app")),
                                    at(QStringLiteral("~/Library/Caches/com.example.other")),
                                    at(QStringLiteral("~/Library/Preferences/com.example.app.plist"))}));

    test::RecordingSeparator rest;
    // The cache record is matched and Missing.log is not on disk, which leaves two of the four.
    // Handing a record over marks it as well, so the second call adds nothing, and a null
    // separator is tolerated.
    kb->addNotUsedRecordsToSeparator(&rest);
    kb->addNotUsedRecordsToSeparator(&rest);
    kb->addNotUsedRecordsToSeparator(nullptr);
    const auto calls = rest.calls();
    ASSERT_EQ(calls.size(), 2u) << "matched and missing records are not handed over; none twice";
    std::map<QString, test::SeparatorCall> byPath;
    for (const auto &call : calls)
        byPath.emplace(call.path, call);
    EXPECT_EQ(byPath.at(at(QStringLiteral("~/Library/Logs/App.log"))).kind, test::SeparatorCall::Domain);
    EXPECT_EQ(byPath.at(at(QStringLiteral("~/Library/Logs/App.log"))).domain, QStringLiteral("bi:com.example.app"));
    EXPECT_EQ(byPath.at(at(QStringLiteral("~/Library/Logs/App.log"))).group, 11);
    EXPECT_EQ(byPath.at(at(QStringLiteral("/Library/System Thing"))).kind, test::SeparatorCall::System);

    // With the marks cleared and no rule run since, the cache folder comes back beside App.log and
    // System Thing, which makes three. Missing.log still stays out.
    kb->prepareForNewSeparation();
    test::RecordingSeparator again;
    kb->addNotUsedRecordsToSeparator(&again);
    EXPECT_EQ(again.calls().size(), 3u) << "a new separation clears the marks";
}

TEST_F(KnowledgeBaseTest, PathSearcherFindsTheMainApplicationsCopies)
{
    const QString helper = test::writeBundle(m_bundle + QStringLiteral("/Contents/Library/LoginItems"), QStringLiteral("PurgoHelper"),
                                             QStringLiteral("com.quillory.PurgoHelper"));
    // Makes the helper, nested inside the main application, the running bundle; the embedded copy
    // is nevertheless found in the outer one. The setting is static, so it has to be reset at the
    // end or later tests would inherit it.
    platform::Bundle::setMainBundlePath(helper);
    EXPECT_EQ(KnowledgeBasePathSearcher::findPath(KnowledgeBasePathSearcher::Source::embedded), m_embedded);
    // This test downloads nothing, so no file exists at the path returned: a result does not
    // promise that the copy is there.
    EXPECT_EQ(KnowledgeBasePathSearcher::findPathWithDownload(true), m_support + QStringLiteral("/auth.cer"));
    platform::Bundle::setMainBundlePath(test::writeBundle(m_dir.path(), QStringLiteral("Other"), QStringLiteral("com.example.other")));
    EXPECT_EQ(KnowledgeBasePathSearcher::findPathWithDownload(false), std::nullopt);
    platform::Bundle::setMainBundlePath({});
}

TEST_F(KnowledgeBaseTest, HelperBaseFindsTheMainApplicationsCopies)
{
    const QString helper = test::writeBundle(m_bundle + QStringLiteral("/Contents/Library/LoginItems"), QStringLiteral("PurgoHelper"),
                                             QStringLiteral("com.quillory.PurgoHelper"));
    platform::Bundle::setMainBundlePath(helper);
    // No defaults are passed, so this base is not given the fixture's preferences, where
    // download() stores the path.
    KnowledgeBaseOptions options;
    options.usePathSearcher = true;
    options.withUpdater = false;
    options.publicKeyPath = m_publicKeyPath;
    const auto kb = KnowledgeBase::make(options);
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/embedded"));

    download(test::packed(marked("downloaded")));
    // refresh() loads at once, unlike onKnowledgeBaseUpdated(), whose effect waits for the next
    // separation.
    kb->refresh();
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/downloaded"));

    // The .sig of the former content stays in place, so it does not fit the new bytes. refresh()
    // then goes to the embedded copy instead of keeping the download it had loaded before.
    test::writeFile(m_support + QStringLiteral("/auth.cer"), test::packed(marked("unsigned")));
    kb->refresh();
    EXPECT_EQ(loadedMarker(*kb), QStringLiteral("/embedded")) << "the helper checks the signature too";
    platform::Bundle::setMainBundlePath({});
}

} // namespace
} // namespace purgo
