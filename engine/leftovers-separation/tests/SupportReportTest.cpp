#include "engine/leftovers-separation/SupportReport.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/leftovers-separation/tests/ListManagerFixture.h"
#include "platform/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <memory>

namespace purgo {
namespace {

/// Every regular file below `folder` by its relative path, with its content.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).isSymLink())
            continue;
        files.insert(root.relativeFilePath(path), test::readFile(path));
    }
    return files;
}

/// The members of a ZIP archive with their contents; a member that is not a regular file is
/// listed with the content "<not a file>".
QMap<QString, QByteArray> zipMembers(const QString &archivePath)
{
    QMap<QString, QByteArray> members;
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(a.get());
    const QByteArray path = QFile::encodeName(archivePath);
    if (archive_read_open_filename(a.get(), path.constData(), 16384) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot open " << archivePath.toStdString() << ": " << archive_error_string(a.get());
        return members;
    }
    archive_entry *entry = nullptr;
    while (archive_read_next_header(a.get(), &entry) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
        if (archive_entry_filetype(entry) != AE_IFREG) {
            members.insert(name, "<not a file>");
            continue;
        }
        QByteArray data;
        char chunk[4096];
        for (la_ssize_t n; (n = archive_read_data(a.get(), chunk, sizeof chunk)) > 0;)
            data.append(chunk, qsizetype(n));
        members.insert(name, data);
    }
    return members;
}

class SupportReportTest : public test::ListManagerFixture
{
protected:
    void SetUp() override
    {
        test::ListManagerFixture::SetUp();
        m_removalLogs = folder(QStringLiteral("logs/removal"));
        m_updateLogs = folder(QStringLiteral("logs/updates"));
        m_cache = folder(QStringLiteral("cache/CachedSubdomainAppsSearcher"));
    }

    /// A report over fixed inputs and this test's folders.
    SupportReport::Environment environment()
    {
        SupportReportSources sources;
        sources.extensionGroups = [] {
            ReportExtensionItem agent;
            agent.enabled = true;
            agent.isLaunchAgent = true;
            agent.executablePath = QStringLiteral("/Library/agent");
            return QList<ReportExtensionGroup>{{0, QStringLiteral("Startup Programs"), {agent}}};
        };
        sources.updatesScanReport = [] { return QStringLiteral("2 updates found\n"); };
        sources.removalLogFolder = [this] { return std::optional<QString>(m_removalLogs); };
        sources.updateLogsFolder = [this] { return std::optional<QString>(m_updateLogs); };
        sources.chooseReportPath = [this](const QString &proposed) {
            m_proposedNames.append(proposed);
            return m_chosenPath;
        };
        SupportReport::Environment env;
        env.sources = sources;
        env.separationTexts = [] {
            SeparationReportInputs inputs;
            inputs.skipTreePaths = {QStringLiteral("/Applications/Skipped.app")};
            inputs.systemPaths = {QStringLiteral("/System/Library/x")};
            return SeparationReportTexts::build(inputs);
        };
        env.applications = [this] { return m_manager->getList(); };
        env.leftovers = [this] { return m_manager->getLeftovers(); };
        env.generalInfo = [](const QList<ReportExtensionGroup> &groups) {
            ReportGeneralInfo info;
            info.applicationLine = QStringLiteral("Purgo v1.0 (1)");
            info.architecture = QStringLiteral("intel");
            info.extensionGroups = groups;
            return info;
        };
        env.statusHistory = [] { return QStringList{QStringLiteral("[t] Scan started")}; };
        env.locations = [] { return QList<ReportScanLocation>{{QStringLiteral("/Applications"), QStringLiteral("defaultPath")}}; };
        env.authorizationDBContent = [] { return std::optional<QString>(); };
        env.subdomainAppsSearcherCacheFolder = [this] { return m_cache; };
        return env;
    }

    /// The files every report holds, whatever the logs.
    static QStringList standardFiles()
    {
        return {QStringLiteral("GeneralInfo.txt"),
                QStringLiteral("ModelContent/Applications.txt"),
                QStringLiteral("ModelContent/Extensions.txt"),
                QStringLiteral("ModelContent/Remains.txt"),
                QStringLiteral("ModelContent/Startup programs.txt"),
                QStringLiteral("ModelContent/Updates.txt"),
                QStringLiteral("Preferences.txt"),
                QStringLiteral("SeparationInfo.txt"),
                QStringLiteral("StatusHistory.txt")};
    }

    /// Waits for a completion called on another queue.
    struct CompletionWaiter
    {
        std::shared_ptr<std::promise<std::pair<QUrl, bool>>> promise = std::make_shared<std::promise<std::pair<QUrl, bool>>>();
        SupportReport::Completion completion()
        {
            return [promise = promise](const QUrl &url) { promise->set_value({url, QThread::currentThread() == QCoreApplication::instance()->thread()}); };
        }
        std::optional<std::pair<QUrl, bool>> wait()
        {
            auto future = promise->get_future();
            if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
                return std::nullopt;
            return future.get();
        }
    };

    QString m_removalLogs;
    QString m_updateLogs;
    QString m_cache;
    std::optional<QString> m_chosenPath;
    QStringList m_proposedNames;
};

TEST_F(SupportReportTest, AnUnarchivedReportHasTheLayoutAndTheCopiedLogs)
{
    // Logs: sub-folders are copied with their folders; other files and links are left out.
    test::writeFile(m_removalLogs + QStringLiteral("/2024-01-01.log"), "removed one\n");
    test::writeFile(m_removalLogs + QStringLiteral("/2024/02/deep.log"), "removed deep\n");
    test::writeFile(m_removalLogs + QStringLiteral("/notes.txt"), "not a log\n");
    test::writeFile(path(QStringLiteral("outside.log")), "outside\n");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside.log")), m_removalLogs + QStringLiteral("/linked.log")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("logs")), m_removalLogs + QStringLiteral("/loop")));
    test::writeFile(m_updateLogs + QStringLiteral("/update.log"), "updated\n");
    test::writeFile(m_cache + QStringLiteral("/com.acme.editor/1.0.plist"), "cache entry\n");

    const QString report = path(QStringLiteral("LastScanReport"));
    std::optional<QUrl> heard;
    SupportReport(environment()).buildReportStructureAtPath(report, false, [&heard](const QUrl &url) { heard = url; });

    ASSERT_TRUE(heard) << "an unarchived report completes at once";
    EXPECT_EQ(*heard, QUrl::fromLocalFile(report));
    const QMap<QString, QByteArray> files = filesBelow(report);
    QStringList expected = standardFiles();
    expected << QStringLiteral("Removed/2024-01-01.log") << QStringLiteral("Removed/2024/02/deep.log")
             << QStringLiteral("Updated/update.log") << QStringLiteral("SubdomainAppsSearcher/com.acme.editor/1.0.plist");
    expected.sort();
    EXPECT_EQ(files.keys(), expected);
    EXPECT_EQ(files.value(QStringLiteral("Removed/2024/02/deep.log")), "removed deep\n");
    EXPECT_EQ(files.value(QStringLiteral("SubdomainAppsSearcher/com.acme.editor/1.0.plist")), "cache entry\n");
    EXPECT_EQ(files.value(QStringLiteral("ModelContent/Updates.txt")), "2 updates found\n");
    EXPECT_EQ(files.value(QStringLiteral("ModelContent/Startup programs.txt")),
              "\n === Startup Programs ===\n\n[enabled] Launch Agent /Library/agent\n\n -- Startup Programs --\n; ; ;\n\n");
    EXPECT_EQ(files.value(QStringLiteral("StatusHistory.txt")), " === Status ===\n[t] Scan started\n\n");
    EXPECT_EQ(files.value(QStringLiteral("GeneralInfo.txt")),
              "Purgo v1.0 (1)\nPath: \nCreation date: \nOS  (intel)\nFDA: false\nKB v\nApp History: \n"
              "Startup Programs: 1\nEnabled Startup Programs: 1\n\n");
    EXPECT_EQ(files.value(QStringLiteral("Preferences.txt")),
              QStringLiteral(" === Skip Paths ===\n/Applications/Skipped.app\n\n === Skip Unique Identifiers ===\n\n"
                             " === Locations ===\n\n/Applications [defaultPath]\n\n"
                             " === User Preferences ===\n\n"
                             "Check removed applications for a complete cleanup [x]\n"
                             "Display System Applications [x]\n"
                             "Send anonymous usage data [x]\n"
                             "Remove files permanently [x]\n"
                             "Show the confirmation window after successful removal or update process [x]\n"
                             "Remind me to clean up unused apps [x]\n\n"
                             " === AuthorizationDB Content ===\n\n"
                             "An error occurred while retrieving the contents of AuthorizationDB\n")
                  .toUtf8());
    EXPECT_EQ(files.value(QStringLiteral("SeparationInfo.txt")),
              " === Tree Separation ===\n === Created Groups ===\n\n === System Paths ===\n/System/Library/x\n\n"
              " === Not Separated Paths #partly ===\n === Not Separated Paths #fully ===\n\n");
    EXPECT_TRUE(QFileInfo(report + QStringLiteral("/Removed")).isDir());
    EXPECT_FALSE(QFileInfo::exists(report + QStringLiteral("/Removed/loop"))) << "links are not followed";
}

TEST_F(SupportReportTest, MissingLogFoldersLeaveEmptyFolders)
{
    SupportReport::Environment env = environment();
    env.sources->removalLogFolder = [] { return std::optional<QString>(); };
    env.sources->updateLogsFolder = [this] { return std::optional<QString>(path(QStringLiteral("no-such-folder"))); };
    env.subdomainAppsSearcherCacheFolder = [this] { return path(QStringLiteral("no-cache")); };
    const QString report = path(QStringLiteral("Report"));
    SupportReport(env).saveUnarchivedReportToPath(report);

    QStringList expected = standardFiles();
    expected.sort();
    EXPECT_EQ(filesBelow(report).keys(), expected);
    EXPECT_TRUE(QDir(report + QStringLiteral("/Removed")).isEmpty());
    EXPECT_TRUE(QDir(report + QStringLiteral("/Updated")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(report + QStringLiteral("/SubdomainAppsSearcher")));
}

TEST_F(SupportReportTest, AnArchivedReportLeavesOnlyTheArchiveAtTheChosenPlace)
{
    // Hostile log names reach the archive verbatim.
    const QStringList names = test::hostileNames();
    for (const QString &name : names)
        test::writeFile(m_removalLogs + QStringLiteral("/sub/") + name + QStringLiteral(".log"), name.toUtf8());
    // A folder the user already had at the chosen place stays untouched.
    const QString chosen = folder(QStringLiteral("Chosen")) + QStringLiteral("/PurgoReport");
    test::writeFile(chosen + QStringLiteral("/mine.txt"), "the user's own file");

    CompletionWaiter waiter;
    SupportReport(environment()).buildReportStructureAtPath(chosen, true, waiter.completion());
    const auto heard = waiter.wait();
    ASSERT_TRUE(heard) << "the completion was never called";
    EXPECT_EQ(heard->first, QUrl::fromLocalFile(chosen + QStringLiteral(".zip")));
    EXPECT_FALSE(heard->second) << "an archived report completes on its own queue";

    EXPECT_EQ(QDir(path(QStringLiteral("Chosen"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("PurgoReport"), QStringLiteral("PurgoReport.zip")}))
        << "no temporary file is left beside the archive";
    EXPECT_EQ(filesBelow(chosen).keys(), QStringList{QStringLiteral("mine.txt")}) << "the user's folder is not the report's";

    const QMap<QString, QByteArray> members = zipMembers(chosen + QStringLiteral(".zip"));
    QStringList expected = standardFiles();
    for (const QString &name : names)
        expected << QStringLiteral("Removed/sub/") + name + QStringLiteral(".log");
    expected.sort();
    QStringList memberNames = members.keys();
    memberNames.sort();
    EXPECT_EQ(memberNames, expected);
    for (const QString &name : names)
        EXPECT_EQ(members.value(QStringLiteral("Removed/sub/") + name + QStringLiteral(".log")), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(members.value(QStringLiteral("ModelContent/Updates.txt")), "2 updates found\n");

    // The folder the archive was made from was ours, and it is gone.
    const auto scratch = platform::TempDir::path();
    ASSERT_TRUE(scratch.ok());
    EXPECT_TRUE(QDir(*scratch).entryList({QStringLiteral("SupportReport-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(SupportReportTest, AnArchiveThatCannotBeWrittenIsNotReportedAsWritten)
{
    const QString chosen = path(QStringLiteral("no-such-folder/PurgoReport"));
    CompletionWaiter waiter;
    SupportReport(environment()).buildReportStructureAtPath(chosen, true, waiter.completion());
    const auto heard = waiter.wait();
    ASSERT_TRUE(heard) << "the completion was never called";
    EXPECT_TRUE(heard->first.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no-such-folder"))));
    const auto scratch = platform::TempDir::path();
    ASSERT_TRUE(scratch.ok());
    EXPECT_TRUE(QDir(*scratch).entryList({QStringLiteral("SupportReport-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(SupportReportTest, TheSavePanelDecidesWhetherAReportIsMade)
{
    m_chosenPath = std::nullopt;
    SupportReport(environment()).saveReport();
    EXPECT_EQ(m_proposedNames, QStringList{QStringLiteral("PurgoReport")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Saved.zip"))));

    m_chosenPath = path(QStringLiteral("Saved"));
    SupportReport(environment()).saveReport();
    // The archive appears when the report's queue is done; its name shows it complete.
    for (int i = 0; i < 400 && !QFileInfo::exists(path(QStringLiteral("Saved.zip"))); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("Saved.zip"))));
    EXPECT_TRUE(zipMembers(path(QStringLiteral("Saved.zip"))).contains(QStringLiteral("GeneralInfo.txt")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Saved"))));
}

TEST_F(SupportReportTest, TheArchiveHoldsRegularFilesOnlyUnderRelativeNames)
{
    const QString source = folder(QStringLiteral("source"));
    test::writeFile(source + QStringLiteral("/top.txt"), "top");
    test::writeFile(source + QStringLiteral("/a/b/deep.txt"), "deep");
    folder(QStringLiteral("source/empty"));
    test::writeFile(path(QStringLiteral("secret.txt")), "outside the folder");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("secret.txt")), source + QStringLiteral("/file-link")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("")), source + QStringLiteral("/folder-link")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("/fifo")).constData(), 0600), 0);

    const QString archivePath = path(QStringLiteral("out.zip"));
    const platform::Result<void> written = SupportReport::zipReportFolderAtPath(archivePath, source);
    ASSERT_TRUE(written.ok()) << written.error().toString().toStdString();
    const QMap<QString, QByteArray> members = zipMembers(archivePath);
    EXPECT_EQ(members.keys(), (QStringList{QStringLiteral("a/b/deep.txt"), QStringLiteral("top.txt")}));
    EXPECT_EQ(members.value(QStringLiteral("a/b/deep.txt")), "deep");

    EXPECT_FALSE(SupportReport::zipReportFolderAtPath(path(QStringLiteral("none.zip")), path(QStringLiteral("missing"))).ok());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.zip"))));
}

TEST_F(SupportReportTest, TheAuthorisationDatabaseIsReadThroughItsProgram)
{
    // A stand-in program that prints its arguments, one per line.
    const QString program = file(QStringLiteral("bin/security"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(SupportReport::readAuthorizationDB(program), QStringLiteral("authorizationdb\nread\nsystem.login.console\n"));
    const QString silent = file(QStringLiteral("bin/silent"), "#!/bin/sh\nexit 1\n");
    ASSERT_TRUE(QFile::setPermissions(silent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(SupportReport::readAuthorizationDB(silent), std::nullopt);
    EXPECT_EQ(SupportReport::readAuthorizationDB(path(QStringLiteral("bin/missing"))), std::nullopt);
}

TEST(SupportReportInfo, ArchitectureNames)
{
    const std::pair<const char *, const char *> rows[] = {
        {"arm64", "arm64"}, {"x86_64", "intel"}, {"i386", "intel"}, {"arm", "intel"}, {"", "intel"}};
    for (const auto &[cpu, expected] : rows)
        EXPECT_EQ(SupportReport::architectureName(QString::fromLatin1(cpu)), QString::fromLatin1(expected)) << cpu;
}

} // namespace
} // namespace purgo
