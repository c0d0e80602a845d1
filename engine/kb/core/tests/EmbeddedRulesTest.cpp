// The rule document shipped in the bundle: it loads, the build enciphered it, and its rules find
// every service file of the demo tree.
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "engine/kb/store/DataDecompressor.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QFile>

namespace purgo {
namespace {

// The plain document as it stands in the source tree, at a path the build passes in. It is the
// measure for the enciphered copy in the bundle.
QByteArray embeddedSource() { return test::readFile(QStringLiteral(PURGO_KB_DOCUMENT)); }
// The macro must expand to a string literal, because it is joined with the rest of the path at
// compile time.
QString bundledRuleFile() { return QStringLiteral(PURGO_KB_BUNDLE_DIR "/Contents/Resources/auth.cer"); }

class EmbeddedRulesTest : public test::RootFixture
{
};

// Loads the plain document and checks what other code relies on: enough rules, none of them empty,
// the expected places, and the marks on common and system domains. The rule count is a lower
// bound, so adding rules does not break the test.
TEST_F(EmbeddedRulesTest, DocumentLoadsEverySection)
{
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithDocument(embeddedSource());
    ASSERT_TRUE(data->isParsed());
    EXPECT_GE(data->searchRules().size(), 30u);
    QStringList userPaths;
    for (const auto &rule : data->searchRules()) {
        EXPECT_FALSE(rule->filters().empty() && rule->subRules().empty()) << rule->sourcePath().toStdString();
        // Source paths are collected as the document writes them, with the tilde, and must equal
        // an entry of the list below exactly. The last entry, "~", is the home folder itself.
        userPaths << rule->sourcePath();
    }
    for (const char *area : {"~/Library/Application Support", "~/Library/Caches", "~/Library/Preferences",
                             "~/Library/Preferences/ByHost", "~/Library/Containers", "~/Library/Group Containers",
                             "~/Library/Application Scripts", "~/Library/Logs", "~/Library/Saved Application State",
                             "~/Library/HTTPStorages", "~/Library/WebKit", "~/Library/Cookies", "~/Library/LaunchAgents",
                             "/Library/LaunchDaemons", "~/Library/PreferencePanes", "~/Library/Internet Plug-Ins",
                             "~/Library/Services", "~/Library/QuickLook", "~/Library/Spotlight", "~/Library/Screen Savers",
                             "~/Library/Frameworks", "/Library/Application Support", "/private/var/db/receipts",
                             "~/Library/Application Support/CrashReporter", "~/Library/Caches/com.apple.helpd/Generated",
                             "~/Library/Caches/KSCrashReports", "~/Library/Caches/com.plausiblelabs.crashreporter.data", "~"})
        EXPECT_TRUE(userPaths.contains(QString::fromLatin1(area))) << area;
    EXPECT_TRUE(data->separators()->lowercaseNameSeparator()->isExcludedSeparatorData(QStringLiteral("helper")));
    // The question is put with a physical path below the test's home, so the skip list must have
    // resolved its own entries against that home.
    EXPECT_TRUE(data->mutableSystemSkipList()->contains(m_home + QStringLiteral("/Library/Keychains/login.keychain-db"), false));
    for (const auto &entry : data->preremovalScriptsByDomainId())
        for (const auto &script : entry->scripts())
            EXPECT_FALSE(script->usesPrivileges()) << "no shipped script needs administrator rights";
    // Made-up domains would be live nodes whose words take real files: examples live in the tests.
    EXPECT_FALSE(QString::fromUtf8(embeddedSource()).contains(QLatin1String("example"), Qt::CaseInsensitive));
    EXPECT_TRUE(data->domainGroupRecordByAppUniqueIdentifier().isEmpty());
    // The first parts that many identifiers share are common domains; a vendor's part is not.
    for (const char *common : {"com", "org", "net", "io"}) {
        // The identifier is held in a variable because the look-up takes a bare pointer, which
        // must stay valid during the call.
        const auto identifier = DomainBundleIdentifier::make(QString::fromLatin1(common));
        const KnowledgeRecordGroupPtr group = data->groupByDomainIdentifier(identifier.get());
        EXPECT_TRUE(group && group->isCommonDomain()) << common;
    }
    const auto vendor = DomainBundleIdentifier::make(QStringLiteral("com.acme"));
    const KnowledgeRecordGroupPtr vendorGroup = data->groupByDomainIdentifier(vendor.get());
    // Both outcomes pass here: no record for the vendor at all, or a record that is not marked as
    // common.
    EXPECT_FALSE(vendorGroup && vendorGroup->isCommonDomain());
    const auto finder = DomainBundleIdentifier::make(QStringLiteral("com.apple.finder"));
    EXPECT_TRUE(data->groupByDomainIdentifier(finder.get())->isSystemBundleIfParentUnknown());
}

TEST_F(EmbeddedRulesTest, BundleCarriesTheEncipheredDocument)
{
    const QByteArray stored = test::readFile(bundledRuleFile());
    // An empty read would also pass the next check, as it contains no "<base>" either, so it is
    // ruled out first.
    ASSERT_FALSE(stored.isEmpty()) << "the build writes " << bundledRuleFile().toStdString();
    EXPECT_FALSE(stored.contains("<base>")) << "the bundle's copy is enciphered";
    const std::optional<QByteArray> decoded = DataDecompressor::decompressData(stored);
    ASSERT_TRUE(decoded.has_value());
    // The comparison is byte for byte, so even a change in white space between the source and the
    // bundle's copy fails.
    EXPECT_EQ(*decoded, embeddedSource());
}

TEST_F(EmbeddedRulesTest, SharedInstanceLoadsTheBundlesCopy)
{
    // The path must be set before the shared instance is first asked for, since the rule file is
    // looked up in the main bundle.
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_KB_BUNDLE_DIR));
    const std::shared_ptr<KnowledgeBase> kb = KnowledgeBase::sharedInstance();
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb, KnowledgeBase::sharedInstance());
    EXPECT_TRUE(kb->data()->isParsed());
    EXPECT_EQ(kb->loadedSource(), KnowledgeBaseSource::embedded);
    EXPECT_EQ(kb->data()->searchRules().size(), KnowledgeBaseData::initWithDocument(embeddedSource())->searchRules().size());
    EXPECT_NE(kb->updater(), nullptr);
    EXPECT_FALSE(kb->isCheckingUpdates());
    // The bundle path is static state that outlives the test, so it is cleared for the tests that
    // follow.
    platform::Bundle::setMainBundlePath({});
}

// Writes a demo tree, runs each search rule over it and checks that the rules reach each service
// file or a folder above it.
TEST_F(EmbeddedRulesTest, RulesFindEveryServiceFileOfTheDemoTree)
{
    demo::DemoOptions options;
    options.applications = 24;
    options.files = 600;
    QString error;
    const demo::DemoTree tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("demo")), options, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    // Rule paths are resolved through SystemRoot, so the root must point at the demo tree before
    // the document is loaded and its rules run.
    platform::SystemRoot::set(tree.root, tree.home);

    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithDocument(embeddedSource());
    ASSERT_TRUE(data->isParsed());
    // The pointer is borrowed from the loaded data, which therefore has to stay in scope while the
    // rules and the lambda use it.
    const SystemSkipList *skip = data->mutableSystemSkipList().get();
    QSet<QString> found;
    int rulesThatFound = 0;
    for (const auto &rule : data->searchRules()) {
        // A new recorder for each rule keeps the finds apart, so the count below tells how many
        // rules found something.
        test::RecordingSeparator separator;
        rule->findDependenciesForSeparator(separator, skip, [skip](const QString &path, qint64 deep) {
            return FileItem::createTreeForPath(path, int(deep), skip);
        });
        const QStringList paths = separator.addedPaths();
        rulesThatFound += paths.isEmpty() ? 0 : 1;
        for (const test::SeparatorCall &call : separator.calls()) {
            if (call.kind == test::SeparatorCall::Tree)
                continue;
            // A group of -1 is what the group table gives for a missing or unknown name, so a find
            // must not carry it.
            EXPECT_NE(call.group, -1);
            found.insert(call.path);
        }
    }
    // A file inside a found folder is found with it; Desktop aliases come from the alias step,
    // not from the rules.
    const auto foundWithAFolder = [&found](QString path) {
        // Climbs from the path to its parents until one was found. For a file "Caches/x/a.db" it
        // tries the file, then "x", then "Caches" and so on, and stops before the root, whose path
        // has one character.
        for (; path.size() > 1; path = QFileInfo(path).path()) {
            if (found.contains(path))
                return true;
        }
        return false;
    };
    int serviceFiles = 0;
    for (const demo::DemoApp &app : tree.apps) {
        for (const QString &path : app.serviceFiles + app.sharedFiles) {
            if (path.startsWith(tree.home + QStringLiteral("/Desktop/")))
                continue;
            // Counted after the Desktop aliases are passed over, so the total covers just the
            // files that are really checked.
            ++serviceFiles;
            EXPECT_TRUE(foundWithAFolder(path)) << app.bundleIdentifier.toStdString() << ": " << path.toStdString();
        }
    }
    // Without this floor the loops above would also pass on a tree with no service files.
    EXPECT_GT(serviceFiles, 100);
    EXPECT_GE(rulesThatFound, 15);
}

TEST_F(EmbeddedRulesTest, FoldersNamedByAnIdentifierThatEndsLikeAPackageAreFound)
{
    // "com.sable.ColorPicker" ends in a package extension, yet in the places keyed by bundle
    // identifier it is the application's folder like any other.
    const QStringList folders{
        touch(QStringLiteral("~/Library/WebKit/com.sable.ColorPicker/WebsiteData/LocalStorage/file__0.localstorage")),
        touch(QStringLiteral("~/Library/Containers/com.sable.ColorPicker/Data/Library/Caches/cache.bin")),
        touch(QStringLiteral("~/Library/Application Scripts/com.tidal.Workflow/run.scpt")),
        touch(QStringLiteral("~/Library/WebKit/com.kestrel.Budget/WebsiteData/LocalStorage/file__0.localstorage")),
    };
    const KnowledgeBaseDataPtr data = KnowledgeBaseData::initWithDocument(embeddedSource());
    ASSERT_TRUE(data->isParsed());
    const SystemSkipList *skip = data->mutableSystemSkipList().get();
    QSet<QString> found;
    for (const auto &rule : data->searchRules()) {
        test::RecordingSeparator separator;
        rule->findDependenciesForSeparator(separator, skip, [skip](const QString &path, qint64 deep) {
            return FileItem::createTreeForPath(path, int(deep), skip);
        });
        for (const test::SeparatorCall &call : separator.calls()) {
            // Calls of the kind Tree do not count as finds, so a folder that was only handed over
            // as part of a tree cannot make the test pass.
            if (call.kind != test::SeparatorCall::Tree)
                found.insert(call.path);
        }
    }
    for (const QString &file : folders) {
        // Cuts the path three levels below home. With home "/t/home", which has two slashes,
        // sections 0 to 5 of "/t/home/Library/WebKit/com.sable.ColorPicker/..." end at the folder
        // named by the identifier. Its files alone being found would not be enough.
        const QString folder = file.section(QLatin1Char('/'), 0, m_home.count(QLatin1Char('/')) + 3);
        EXPECT_TRUE(found.contains(folder)) << folder.toStdString();
    }
}

} // namespace
} // namespace purgo
