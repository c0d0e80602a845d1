#include "foundation/guard/FreezeReport.h"

#include "tests/common/TestSupport.h"

using namespace purgo;

namespace {

TEST(FreezeReportTest, FullReportText)
{
    FreezeReportFacts facts;
    facts.frozenIdentifiers = {QStringLiteral("read /Users/ann/Library/Stuck"), QStringLiteral("size \"q\"\\x")};
    facts.fullDiskAccess = true;
    facts.preferredLanguages = {QStringLiteral("en-US"), QStringLiteral("de")};
    facts.fileSystem = QStringLiteral("Macintosh HD, format: apfs, caseSensitive: false, casePreserved: true");
    facts.user = QStringLiteral("ann is admin");
    facts.runningApplications = {{QStringLiteral("Finder"), QStringLiteral("com.apple.finder")},
                                 {std::nullopt, QStringLiteral("com.example.x")},
                                 {QStringLiteral("Tool"), std::nullopt}};
    facts.loginItems = QStringList{QStringLiteral("Mail"), QStringLiteral("Notes")};

    EXPECT_EQ(makeFreezeReport(facts),
              QStringLiteral("Information about some folders cannot be obtained\n"
                             "(\n"
                             "    \"read /Users/ann/Library/Stuck\",\n"
                             "    \"size \\\"q\\\"\\\\x\"\n"
                             ")\n"
                             "Full Disk Access: Enabled\n"
                             "Locales: [\"en-US\", \"de\"]\n"
                             "File System: Macintosh HD, format: apfs, caseSensitive: false, casePreserved: true\n"
                             "User: ann is admin\n"
                             "Running applications: (\n"
                             "    \"Finder(com.apple.finder)\",\n"
                             "    \"Unknown(com.example.x)\",\n"
                             "    \"Tool\"\n"
                             ")\n"
                             "Login items: Mail, Notes"));
}

TEST(FreezeReportTest, OptionalLinesAndEmptyLists)
{
    FreezeReportFacts facts;
    facts.fileSystem = QStringLiteral("Unknown");
    EXPECT_EQ(makeFreezeReport(facts),
              QStringLiteral("Information about some folders cannot be obtained\n"
                             "(\n"
                             ")\n"
                             "Full Disk Access: Disabled\n"
                             "Locales: []\n"
                             "File System: Unknown\n"
                             "Running applications: (\n"
                             ")"));
    facts.loginItems = QStringList();
    EXPECT_TRUE(makeFreezeReport(facts).endsWith(QStringLiteral(")\nLogin items: ")));
}

TEST(FreezeReportTest, FileSystemDescription)
{
    const struct
    {
        const char *name;
        std::optional<VolumeFacts> volume;
        QString expected;
    } cases[] = {
        {"no facts", std::nullopt, QStringLiteral("Unknown")},
        {"no name", VolumeFacts{std::nullopt, QStringLiteral("ext4"), true, true}, QStringLiteral("Unknown")},
        {"no format", VolumeFacts{QStringLiteral("Data"), std::nullopt, true, true}, QStringLiteral("Unknown")},
        {"case unknown", VolumeFacts{QStringLiteral("Data"), QStringLiteral("fuseblk"), std::nullopt, std::nullopt},
         QStringLiteral("Data, format: fuseblk")},
        {"case sensitive only", VolumeFacts{QStringLiteral("Data"), QStringLiteral("x"), true, std::nullopt},
         QStringLiteral("Data, format: x, caseSensitive: true")},
        {"both", VolumeFacts{QStringLiteral("Data"), QStringLiteral("vfat"), false, true},
         QStringLiteral("Data, format: vfat, caseSensitive: false, casePreserved: true")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSystemDescription(c.volume), c.expected);
    }
    // The real root volume gives a description either way.
    EXPECT_FALSE(fileSystemDescription(VolumeFacts::ofRoot()).isEmpty());
}

} // namespace
