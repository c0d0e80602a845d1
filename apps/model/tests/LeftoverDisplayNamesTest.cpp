#include "apps/model/BaseAppDisplayInfo.h"

#include "apps/model/tests/AppModelTestItems.h"
#include "leftovers/engine/AppDependenciesList.h"
#include "leftovers/engine/AppDependencyItem.h"
#include "leftovers/engine/tests/ModelTestSupport.h"
#include "leftovers/files/PathsGenerator.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace purgo;
using namespace purgo::test;

namespace {

constexpr std::int32_t kContainers = 9;

/// An entry whose path and display name are given, without a file behind it (so without dates).
class NamedEntry final : public AppDependencyItem
{
public:
    NamedEntry(QString path, QString name) : AppDependencyItem(Private{}, nullptr), m_path(std::move(path)), m_name(std::move(name)) {}
    QString getPath() const override { return m_path; }
    QString getName() const override { return m_name; }

private:
    QString m_path;
    QString m_name;
};

/// "com" alone is common.
bool comIsCommon(const DomainIdentifier &identifier)
{
    return identifier.uniqueIdentifier() == QLatin1String("bi:com");
}

class LeftoverDisplayNamesTest : public ModelFixture
{
protected:
    /// A leftover entry of the identifier.
    std::shared_ptr<TestSingleApp> leftover(const QString &bundleId) { return TestSingleApp::make(bundleId); }

    /// Lists a new file or folder named `name` (in a folder of its own, so names may repeat in
    /// other letter cases) under the group type; its creation and modification dates are now, and
    /// files made later are created later.
    AppDependencyItemPtr add(const std::shared_ptr<TestSingleApp> &app, const QString &name, std::int32_t group)
    {
        // Dates are read to the millisecond: let each file be born in a later one.
        QThread::msleep(2);
        const QString p = file(QStringLiteral("e%1/").arg(++m_serial) + name);
        const AppDependencyItemPtr made = item(p, group);
        app->getDependencies()->addDependencyItem(made, group);
        return made;
    }
    void addNamed(const std::shared_ptr<TestSingleApp> &app, const QString &path, const QString &name, std::int32_t group)
    {
        app->getDependencies()->addDependencyItem(std::make_shared<NamedEntry>(path, name), group);
    }
    static QString containerOf(const QString &bundleId)
    {
        return PathsGenerator::GetInstance().buildUserLibraryDirectory() + QStringLiteral("/Containers/") + bundleId;
    }

    int m_serial = 0;
};

TEST(LeftoverNameCharactersTest, CountsCharactersAndCapitals)
{
    struct Row
    {
        const char *what;
        QString text;
        int characters;
        int upper;
    };
    const std::vector<Row> rows = {
        {"plain", QStringLiteral("Vendor"), 6, 1},
        {"inner capital", QStringLiteral("VenDor"), 6, 2},
        {"empty", QString(), 0, 0},
        {"digits and marks", QStringLiteral("1-2_3"), 5, 0},
        {"decomposed capital counts once", QString::fromUtf8("E\xCC\x81t\xC3\xA9"), 3, 1},
        {"sharp s is lower case", QString::fromUtf8("\xC3\x9F"), 1, 0},
        {"roman numeral twelve has the Uppercase property", QString::fromUtf8("\xE2\x85\xAB"), 1, 1},
        {"squared capital outside the basic plane", QString::fromUcs4(U"\U0001F130b"), 2, 1},
        {"feminine ordinal is cased and unchanged by upper-casing", QString::fromUtf8("\xC2\xAA"), 1, 1},
        {"title-case digraph changes when upper-cased", QString::fromUtf8("\xC7\x85"), 1, 0},
        {"emoji with a skin tone is one uncased character", QString::fromUcs4(U"\U0001F44D\U0001F3FD"), 1, 0},
        {"capital with a combining mark", QString::fromUtf8("A\xCC\x8A"), 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const LeftoverNames::CharacterCounts counts = LeftoverNames::countCharacters(row.text);
        EXPECT_EQ(counts.characters, row.characters);
        EXPECT_EQ(counts.upperCase, row.upper);
    }
}

TEST_F(LeftoverDisplayNamesTest, RefineCapitalizationTakesTheFirstSpellingWithInnerCapitals)
{
    struct Row
    {
        const char *what;
        QStringList entries; // in visiting order, one group
        QString name;
        QString expected;
    };
    const std::vector<Row> rows = {
        {"inner capital", {QStringLiteral("VenDor Tools")}, QStringLiteral("Vendor"), QStringLiteral("VenDor")},
        {"all capitals are refused", {QStringLiteral("VENDOR.plist")}, QStringLiteral("Vendor"), QStringLiteral("Vendor")},
        {"fewer capitals are refused", {QStringLiteral("vendor.log")}, QStringLiteral("Vendor"), QStringLiteral("Vendor")},
        {"only the first occurrence in a name counts", {QStringLiteral("vendor and VenDor")}, QStringLiteral("Vendor"),
         QStringLiteral("Vendor")},
        {"a refused entry lets a later one answer", {QStringLiteral("VENDOR"), QStringLiteral("VenDor.cache")},
         QStringLiteral("Vendor"), QStringLiteral("VenDor")},
        {"the first accepted wins, not the one with most capitals", {QStringLiteral("VeNDor"), QStringLiteral("VENDoR")},
         QStringLiteral("Vendor"), QStringLiteral("VeNDor")},
        {"a lower-case name takes one capital", {QStringLiteral("widget.log"), QStringLiteral("Widget.plist")},
         QStringLiteral("widget"), QStringLiteral("Widget")},
        {"no entry holds the name", {QStringLiteral("other.plist")}, QStringLiteral("gadget"), QStringLiteral("gadget")},
        {"no entries", {}, QStringLiteral("Vendor"), QStringLiteral("Vendor")},
        {"an empty name", {QStringLiteral("Vendor")}, QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto app = leftover(QStringLiteral("com.vendor.app"));
        for (const QString &entry : row.entries)
            add(app, entry, kPreferences);
        EXPECT_EQ(LeftoverNames::refineCapitalization(*app, row.name), row.expected);
    }
}

TEST_F(LeftoverDisplayNamesTest, ResolveStopsEarlyAndTakesTheStoredNameFirst)
{
    const QString id = QStringLiteral("com.vendor.app");
    QStringList asked;
    LeftoverNameSources sources;
    sources.isCommon = comIsCommon;
    sources.storedName = [&asked](const QString &bundleId) -> std::optional<QString> {
        asked.append(bundleId);
        if (bundleId.compare(QLatin1String("com.vendor.app"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Vendor");
        return std::nullopt;
    };
    struct Row
    {
        const char *what;
        std::optional<QString> displayName;
        bool isLeftover;
        std::optional<QString> alreadySet;
        QString bundleId;
        std::optional<QString> expected;
        bool storageAsked;
    };
    const std::vector<Row> rows = {
        {"an entry with a display name", QStringLiteral("Shown"), true, std::nullopt, id, std::nullopt, false},
        {"an installed application", std::nullopt, false, std::nullopt, id, std::nullopt, false},
        {"a name already found stays", std::nullopt, true, QStringLiteral("Kept"), id, QStringLiteral("Kept"), false},
        // The stored name, refined by the entry below; the container entry is never looked at.
        {"the stored name", std::nullopt, true, std::nullopt, id, QStringLiteral("VenDor"), true},
        // Then the container's name, refined in turn (no entry spells it otherwise).
        {"no stored name: the container", std::nullopt, true, std::nullopt, QStringLiteral("com.other.app"),
         QStringLiteral("Container Name"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        asked.clear();
        const auto app = leftover(row.bundleId);
        add(app, QStringLiteral("VenDor Data"), kSupport);
        addNamed(app, containerOf(row.bundleId), QStringLiteral("Container Name"), kContainers);
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        info->setDisplayName(row.displayName);
        info->setIsLeftover(row.isLeftover);
        info->setAlternativeDisplayName(row.alreadySet);
        info->resolveAlternativeDisplayName(*app, sources);
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
        EXPECT_EQ(asked.size(), row.storageAsked ? 1 : 0);
    }

    // Without an identifier the storage is not asked and nothing is found.
    const auto anonymous = TestSingleApp::make(DomainCustomIdentifier::make(QStringLiteral("tool")));
    asked.clear();
    anonymous->displayInfo()->resolveAlternativeDisplayName(*anonymous, sources);
    EXPECT_FALSE(anonymous->displayInfo()->alternativeDisplayName());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(LeftoverDisplayNamesTest, ContainerFolderGivesItsDisplayName)
{
    const QString id = QStringLiteral("com.vendor.Notes");
    struct Entry
    {
        QString path;
        QString name;
        std::int32_t group;
    };
    struct Row
    {
        const char *what;
        std::vector<Entry> entries;
        std::optional<QString> expected;
    };
    const QString container = containerOf(id);
    const std::vector<Row> rows = {
        {"the container's display name", {{container, QStringLiteral("Vendor Notes"), kContainers}}, QStringLiteral("Vendor Notes")},
        {"the path is compared ignoring case", {{container.toUpper(), QStringLiteral("Vendor Notes"), kContainers}},
         QStringLiteral("Vendor Notes")},
        {"a name holding the identifier is passed over", {{container, QStringLiteral("COM.VENDOR.NOTES"), kContainers}}, std::nullopt},
        {"a folder in another group is ignored", {{container, QStringLiteral("Vendor Notes"), kSupport}}, std::nullopt},
        {"another container is ignored", {{container + QStringLiteral("2"), QStringLiteral("Vendor Notes"), kContainers}}, std::nullopt},
        {"an entry without a name is passed over", {{container, QString(), kContainers}}, std::nullopt},
        {"a later match replaces an earlier one",
         {{container, QStringLiteral("First"), kContainers}, {container.toLower(), QStringLiteral("Second"), kContainers}},
         QStringLiteral("Second")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto app = leftover(id);
        for (const Entry &entry : row.entries)
            addNamed(app, entry.path, entry.name, entry.group);
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        EXPECT_EQ(info->alternativeNameFromContainerFolder(*app), row.expected.has_value());
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
    }

    // Through the whole resolution: no stored name, the container's name.
    const auto app = leftover(id);
    addNamed(app, container, QStringLiteral("Vendor Notes"), kContainers);
    LeftoverNameSources none;
    none.storedName = [](const QString &) { return std::nullopt; };
    app->displayInfo()->resolveAlternativeDisplayName(*app, none);
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Vendor Notes"));
}

TEST_F(LeftoverDisplayNamesTest, FoldersNamedAfterTheProductGiveItsName)
{
    const QString library = PathsGenerator::GetInstance().buildUserLibraryDirectory();
    const QString support = library + QStringLiteral("/Application Support/");
    const QString logs = library + QStringLiteral("/Logs/");
    struct Row
    {
        const char *what;
        QString bundleId;
        QStringList paths;
        std::optional<QString> expected;
    };
    const std::vector<Row> rows = {
        {"the product's spelling of the identifier's last part", QStringLiteral("com.quartz.DiffViewer"),
         {library + QStringLiteral("/Caches/com.quartz.DiffViewer"), support + QStringLiteral("Diff Viewer")}, QStringLiteral("Diff Viewer")},
        {"a Logs folder too, and the system Library's", QStringLiteral("com.quartz.DiffViewer"),
         {QStringLiteral("/Library/Logs/Diff-Viewer")}, QStringLiteral("Diff-Viewer")},
        {"a folder of another name is no spelling of it", QStringLiteral("com.quartz.DiffViewer"), {support + QStringLiteral("Viewer")},
         std::nullopt},
        {"a name with a dot is an identifier or a file", QStringLiteral("com.quartz.DiffViewer"),
         {support + QStringLiteral("Diff.Viewer"), logs + QStringLiteral("DiffViewer.log")}, std::nullopt},
        {"a folder deeper down is not the product's", QStringLiteral("com.quartz.DiffViewer"),
         {support + QStringLiteral("Quartz/Diff Viewer")}, std::nullopt},
        {"a vendor's remains: the one product folder", QStringLiteral("com.sable"),
         {support + QStringLiteral("Color Picker"), logs + QStringLiteral("Color Picker"), support + QStringLiteral("Sable")},
         QStringLiteral("Color Picker")},
        {"a vendor's remains naming two products keep the vendor's name", QStringLiteral("com.sable"),
         {support + QStringLiteral("Color Picker"), support + QStringLiteral("Budget")}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto app = leftover(row.bundleId);
        for (const QString &path : row.paths)
            addNamed(app, path, QFileInfo(path).fileName(), kSupport);
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        EXPECT_EQ(info->alternativeNameFromProductFolders(*app), row.expected.has_value());
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
    }

    // Through the whole resolution, after the stored name and the container.
    const auto app = leftover(QStringLiteral("com.sable"));
    addNamed(app, support + QStringLiteral("Color Picker"), QStringLiteral("Color Picker"), kSupport);
    LeftoverNameSources none;
    none.storedName = [](const QString &) { return std::nullopt; };
    app->displayInfo()->resolveAlternativeDisplayName(*app, none);
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Color Picker"));
    const auto stored = leftover(QStringLiteral("com.sable"));
    addNamed(stored, support + QStringLiteral("Color Picker"), QStringLiteral("Color Picker"), kSupport);
    LeftoverNameSources known;
    known.storedName = [](const QString &) { return std::optional<QString>(QStringLiteral("Sable Paint")); };
    stored->displayInfo()->resolveAlternativeDisplayName(*stored, known);
    EXPECT_EQ(stored->displayInfo()->alternativeDisplayName(), QStringLiteral("Sable Paint"));
}

TEST_F(LeftoverDisplayNamesTest, TeamFoldersGiveTheVendorOfTheEarliestEntry)
{
    const QString team = QStringLiteral("AB12CD34EF");
    struct Entry
    {
        QString name;
        std::int32_t group;
    };
    struct Row
    {
        const char *what;
        QString bundleId;
        std::vector<Entry> entries; // created in this order
        std::optional<QString> expected;
    };
    const std::vector<Row> rows = {
        {"a bare team identifier", team, {{team + QStringLiteral(".com.vendor.tool"), kSupport}}, QStringLiteral("Vendor")},
        {"a vendor of four characters gives nothing", team, {{team + QStringLiteral(".com.acme.tool"), kSupport}}, std::nullopt},
        {"a container entry counts too", team, {{team + QStringLiteral(".com.lumenworks"), kContainers}}, QStringLiteral("Lumenworks")},
        {"other groups are ignored", team, {{team + QStringLiteral(".com.vendor.tool"), kCaches}}, std::nullopt},
        {"the name must hold the identifier", team, {{QStringLiteral("com.vendor.tool"), kSupport}}, std::nullopt},
        {"a group prefix with the team identifier", QStringLiteral("group.") + team,
         {{QStringLiteral("group.") + team + QStringLiteral(".com.harborline.shared"), kSupport}}, QStringLiteral("Harborline")},
        {"an ordinary identifier never takes this route", QStringLiteral("com.vendor.tool"),
         {{QStringLiteral("com.vendor.tool.data"), kSupport}}, std::nullopt},
        // Created first, listed first: the first of the two wins.
        {"the earliest entry wins", team,
         {{team + QStringLiteral(".com.vendor.tool"), kSupport}, {team + QStringLiteral(".com.other.tool"), kSupport}},
         QStringLiteral("Vendor")},
        // An entry that gives no name leaves the best date alone, so a later one still can.
        {"a failing earlier entry does not block a later one", team,
         {{team + QStringLiteral(".com.acme.tool"), kSupport}, {team + QStringLiteral(".com.vendor.tool"), kSupport}},
         QStringLiteral("Vendor")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto app = leftover(row.bundleId);
        for (const Entry &entry : row.entries)
            add(app, entry.name, entry.group);
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        info->alternativeNameFromTeamFolders(*app, comIsCommon);
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
    }
}

TEST_F(LeftoverDisplayNamesTest, TeamFoldersPreferTheEarlierCreatedEntryWhereverItIsListed)
{
    const QString team = QStringLiteral("QZ98XY76WV");
    // Created in this order; listed in the reverse order.
    const QString older = file(QStringLiteral("older/") + team + QStringLiteral(".com.olderco.app"));
    // File times come from the kernel's coarse clock, which moves only once a tick (up to 10 ms).
    QThread::msleep(25);
    const QString newer = file(QStringLiteral("newer/") + team + QStringLiteral(".com.newerco.app"));
    // Where the file system keeps no birth time, the modification time stands in for it.
    const auto age = [](const QString &p, int days) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-days), QFileDevice::FileModificationTime));
    };
    age(older, 10);
    age(newer, 1);
    const auto app = leftover(team);
    const AppDependencyItemPtr newerItem = item(newer, kSupport);
    const AppDependencyItemPtr olderItem = item(older, kSupport);
    ASSERT_TRUE(newerItem->getCreationDate() && olderItem->getCreationDate());
    ASSERT_LT(*olderItem->getCreationDate(), *newerItem->getCreationDate());
    app->getDependencies()->addDependencyItem(newerItem, kSupport);
    app->getDependencies()->addDependencyItem(olderItem, kSupport);
    app->displayInfo()->alternativeNameFromTeamFolders(*app, comIsCommon);
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Olderco"));

    // An entry whose file is gone has no creation date and never gives a name.
    const QString gone = file(QStringLiteral("gone/") + team + QStringLiteral(".com.vanished.app"));
    const AppDependencyItemPtr goneItem = item(gone, kSupport);
    ASSERT_TRUE(QFile::remove(gone));
    const auto other = leftover(team);
    other->getDependencies()->addDependencyItem(goneItem, kSupport);
    other->displayInfo()->alternativeNameFromTeamFolders(*other, comIsCommon);
    EXPECT_FALSE(other->displayInfo()->alternativeDisplayName());
}

TEST_F(LeftoverDisplayNamesTest, ResolvedTeamNameIsRefinedAndCachedNameUsesTheSameRefinement)
{
    const QString team = QStringLiteral("MN34OP56QR");
    const auto app = leftover(team);
    add(app, team + QStringLiteral(".com.vendorworks.tool"), kSupport);
    add(app, QStringLiteral("VendorWorks.log"), kLogs);
    LeftoverNameSources sources;
    sources.isCommon = comIsCommon;
    sources.storedName = [](const QString &) { return std::nullopt; };
    const BaseAppDisplayInfoPtr info = app->displayInfo();
    info->resolveAlternativeDisplayName(*app, sources);
    EXPECT_EQ(info->alternativeDisplayName(), QStringLiteral("VendorWorks"));
    // Found once, kept.
    add(app, team + QStringLiteral(".com.laterbrand.tool"), kSupport);
    info->resolveAlternativeDisplayName(*app, sources);
    EXPECT_EQ(info->alternativeDisplayName(), QStringLiteral("VendorWorks"));

    // The leftover name from the identifier: the short name, re-cased, then capitalised.
    const auto remains = leftover(QStringLiteral("com.vendor.widget"));
    add(remains, QStringLiteral("vendor.WidGet.plist"), kPreferences);
    EXPECT_EQ(remains->displayInfo()->cachedLeftoverName(*remains, QStringLiteral("com.vendor.widget"), comIsCommon),
              QStringLiteral("vendor.WidGet"));
    const auto plain = leftover(QStringLiteral("com.vendor.gizmo"));
    add(plain, QStringLiteral("VENDOR.GIZMO.plist"), kPreferences);
    EXPECT_EQ(plain->displayInfo()->cachedLeftoverName(*plain, QStringLiteral("com.gizmo"), comIsCommon), QStringLiteral("Gizmo"))
        << "all capitals are refused, the first letter is raised";
}

} // namespace
