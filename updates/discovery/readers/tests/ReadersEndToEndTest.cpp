// End to end: the update scan, with the real readers, finds the updates of a Sparkle, an
// electron-builder and a knowledge-base GitHub application against the local server.
#include "updates/discovery/UpdatesManager.h"

#include "updates/core/ApplicationUpdate.h"
#include "updates/discovery/AppUpdateReaderBuilder.h"
#include "updates/discovery/UpdatesLogger.h"
#include "updates/discovery/readers/ElectronYmlUpdateReader.h"
#include "updates/discovery/readers/GitHubBasedUpdateReader.h"
#include "updates/discovery/readers/SparkleUpdateReader.h"
#include "updates/discovery/readers/tests/ReaderTestSupport.h"

#include "utilities/NetworkMonitor.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class QuietPathSource final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

class ShownList final : public UpdatesDisplayList
{
public:
    void setItems(const std::vector<UpdaterItemPtr> &items) override { shown = items; }
    QString searchQuery() const override { return {}; }
    void selectAll() override {}
    void deselectAll() override {}
    std::vector<UpdaterItemPtr> shown;
};

class ReadersEndToEndTest : public test::ReaderFixture
{
};

TEST_F(ReadersEndToEndTest, TheScanFindsEachFormatsUpdate)
{
    // A Sparkle application, an electron-builder one and one the knowledge base knows on GitHub.
    m_server.put(QStringLiteral("/editor/appcast.xml"), fixture(QStringLiteral("appcast-oldest-first.xml")), 200, "application/rss+xml");
    makeBundle(QStringLiteral("Editor.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.editor")},
                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                              {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
                                              {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("/editor/appcast.xml"))}});
    m_server.put(QStringLiteral("/notes/latest-mac.yml"), fixture(QStringLiteral("latest-mac.yml")));
    const QString notes = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("2.0.0"), QStringLiteral("200"));
    writeInto(notes, QStringLiteral("Contents/Resources/app-update.yml"),
              QStringLiteral("provider: generic\nurl: %1\n").arg(m_server.url(QStringLiteral("/notes/"))).toUtf8());
    KBGitHubBasedItem entry;
    entry.owner = QStringLiteral("example-org");
    entry.repo = QStringLiteral("tool");
    entry.name = QStringLiteral("Tool-{version}.zip");
    entry.useVPrefix = true;
    m_kb->githubBasedItems.insert(QStringLiteral("com.example.tool"), entry);
    makeApp(QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("2.0"), QStringLiteral("20"));
    m_server.redirect(QStringLiteral("/example-org/tool/releases/latest"), QStringLiteral("/example-org/tool/releases/tag/v2.4.1"));
    m_server.put(QStringLiteral("/example-org/tool/releases/tag/v2.4.1"), "<html/>", 200, "text/html");
    m_server.setHeadFields(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"),
                           {{"Content-Type", "application/zip"}, {"Content-Length", "777"}});
    const QString own = makeApp(QStringLiteral("Purgo.app"), QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("1"), QStringLiteral("1"));

    UpdateReaderMakers makers;
    makers.set(int(UpdaterItemType::sparkle), SparkleUpdateReader::make);
    makers.set(int(UpdaterItemType::electron), ElectronYmlUpdateReader::make);
    // The vendor dispatch tries the GitHub reader first; here it is the only candidate.
    makers.set(int(UpdaterItemType::custom), GitHubBasedUpdateReader::make);
    auto builder = std::make_shared<AppUpdateReaderBuilder>(AppUpdateReaderBuilder::Environment{
        .makers = [makers] { return makers; }, .caskNameFor = [](const QString &) { return std::optional<QString>(); }});
    auto list = std::make_shared<ShownList>();
    auto manager = UpdatesManager::make({.displayList = list,
                                         .refreshApplicationAfterBundleChange = [](const QString &) {},
                                         .postItemSelectionChanged = [] {},
                                         .ownBundlePath = own,
                                         .networkMonitor = NetworkMonitor::make(std::make_shared<QuietPathSource>()),
                                         .reader = builder,
                                         .logger = UpdatesLogger::make(std::optional<QString>()),
                                         .isKnowledgeBaseUpdating = [] { return false; },
                                         .isHomebrewReady = [] { return true; },
                                         .knowledgeBaseFile = [] { return std::optional<QString>(); },
                                         .pollIntervalMs = 10});
    manager->update();
    manager->waitUntilIdle();
    test::processEventsFor(50);

    std::map<QString, std::shared_ptr<ApplicationUpdate>> byIdentifier;
    for (const auto &item : manager->items()) {
        if (auto update = std::dynamic_pointer_cast<ApplicationUpdate>(item))
            byIdentifier[update->bundleID()] = update;
    }
    ASSERT_EQ(byIdentifier.size(), 3u);

    const auto &editor = byIdentifier.at(QStringLiteral("com.example.editor"));
    EXPECT_EQ(editor->type(), UpdaterItemType::sparkle);
    EXPECT_EQ(editor->updateVersion(), QStringLiteral("1.2"));
    EXPECT_EQ(editor->updateSize(), 2048u);
    ASSERT_TRUE(editor->description());
    EXPECT_TRUE(editor->description()->contains(QLatin1String("Faster saving.")));

    const auto &notesUpdate = byIdentifier.at(QStringLiteral("com.example.notes"));
    EXPECT_EQ(notesUpdate->type(), UpdaterItemType::custom);
    EXPECT_EQ(notesUpdate->updateVersion(), QStringLiteral("2.4.1"));
    EXPECT_EQ(notesUpdate->updateSize(), 200000000u);
    ASSERT_TRUE(notesUpdate->downloadDigest());
    EXPECT_EQ(notesUpdate->downloadDigest()->expected, QCryptographicHash::hash("c", QCryptographicHash::Sha512));
    EXPECT_EQ(notesUpdate->description(), QStringLiteral("Bug fixes and improvements."));

    const auto &tool = byIdentifier.at(QStringLiteral("com.example.tool"));
    EXPECT_EQ(tool->updateVersion(), QStringLiteral("2.4.1"));
    EXPECT_EQ(tool->updateSize(), 777u);
    EXPECT_EQ(tool->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"))));
    EXPECT_EQ(list->shown.size(), 3u);
}

} // namespace
} // namespace purgo
