/*
 * Checks how an entry for the remains of an uninstalled application gets a readable name from what
 * it left behind. The resolver takes a stored name first, then the name of its container folder,
 * then folders named after the product, with bundle names read from saved states and preferences
 * ranking below those; team-identifier folders are a further source. The finding is corrected to
 * the capitals used by the entry's files. Most tests are tables in which each row builds a new
 * entry, lists files with it, calls one step directly and compares the alternative name. Later
 * parts run the whole resolution to fix the order of the sources and which findings may still be
 * replaced.
 */
#include "engine/apps-model/BaseAppDisplayInfo.h"

#include "engine/apps-model/tests/AppModelTestItems.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <vector>

using namespace purgo;
using namespace purgo::test;

namespace {

// Has to match the group that the name lookup treats as containers: the same folder listed under
// kSupport gives no name.
constexpr std::int32_t kContainers = 9;

/// An entry whose path and display name are given, without a file behind it (so without dates).
class NamedEntry final : public AppDependencyItem
{
public:
    // With a null file item, path and name come solely from the overrides below, so a test can
    // list any path without touching the disk. Tests that depend on creation dates need real files
    // and use add() instead.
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
    // The comparison covers the whole identifier with its "bi:" prefix, so "com.vendor" is not
    // common although it begins with "com".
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
        // The running number is part of the path, so "VENDOR" and "VenDor" can be listed in one
        // test even where the file system ignores letter case.
        const QString p = file(QStringLiteral("e%1/").arg(++m_serial) + name);
        const AppDependencyItemPtr made = item(p, group);
        app->getDependencies()->addDependencyItem(made, group);
        return made;
    }
    void addNamed(const std::shared_ptr<TestSingleApp> &app, const QString &path, const QString &name, std::int32_t group)
    {
        // Lists the entry without creating anything on disk; a test that needs the folder to exist
        // must make it itself.
        app->getDependencies()->addDependencyItem(std::make_shared<NamedEntry>(path, name), group);
    }
    static QString containerOf(const QString &bundleId)
    {
        // Only builds the path. Taking the library folder from the generator keeps it equal to the
        // one the lookup compares with, whatever home folder the test runs under.
        return PathsGenerator::GetInstance().buildUserLibraryDirectory() + QStringLiteral("/Containers/") + bundleId;
    }

    // GoogleTest builds a new fixture for every test, so the numbers start over and need to be
    // unique only within one test.
    int m_serial = 0;
};

// Counts characters as a reader sees them, not UTF-16 units. The decomposed row holds four code
// points, E with a separate accent, t and é, and counts as 3 characters with 1 capital. The thumb
// with a skin tone takes four UTF-16 units and counts as 1.
TEST(LeftoverNameCharactersTest, CountsCharactersAndCapitals)
{
    struct Row
    {
        const char *what;
        QString text;
        int characters;
        int upper;
    };
    // The later rows pin what a capital is. A title-case digraph changes when upper-cased and so
    // is none, while the feminine ordinal is cased and does not change, so it counts as one
    // although it does not look like a capital.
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

// A spelling found in an entry's name replaces the given name if it has more capitals than that
// name but is not written in capitals throughout. The search ignores letter case and looks at the
// entries in the order they were added.
TEST_F(LeftoverDisplayNamesTest, RefineCapitalizationTakesTheFirstSpellingWithInnerCapitals)
{
    struct Row
    {
        const char *what;
        QStringList entries; // in visiting order, one group
        QString name;
        QString expected;
    };
    // For "Vendor" with 1 capital, "VenDor" has 2 of 6 and is taken, "VENDOR" has 6 of 6 and is
    // refused, and "vendor" has 0 and is refused. "VENDoR" with 5 would pass, but "VeNDor" comes
    // before it. For "widget" with none, the single capital of "Widget" is enough.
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
        // A new entry for each row, since files listed for an earlier row would otherwise be
        // searched too and could answer first.
        const auto app = leftover(QStringLiteral("com.vendor.app"));
        for (const QString &entry : row.entries)
            add(app, entry, kPreferences);
        EXPECT_EQ(LeftoverNames::refineCapitalization(*app, row.name), row.expected);
    }
}

// Covers the early exits and the first two sources. An entry that has a display name, is not a
// leftover or already has a name must end the resolution before the storage is asked.
TEST_F(LeftoverDisplayNamesTest, ResolveStopsEarlyAndTakesTheStoredNameFirst)
{
    const QString id = QStringLiteral("com.vendor.app");
    // Collects each identifier the storage is asked for, so a row can prove that the lookup was
    // skipped and not merely without result.
    QStringList asked;
    LeftoverNameSources sources;
    sources.isCommon = comIsCommon;
    sources.storedName = [&asked](const QString &bundleId) -> std::optional<QString> {
        asked.append(bundleId);
        // Answers in whatever letter case the identifier is asked, so the test does not depend on
        // how the resolver passes it on.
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
    // In the first two rows the alternative name stays unset, and "Kept" comes back as it was,
    // without being matched against the entry's files. The fourth row turns "Vendor" into "VenDor"
    // through the file listed below.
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
        // The container entry is listed in every row. In the stored-name row it could answer as
        // well, so the result shows which source comes first.
        addNamed(app, containerOf(row.bundleId), QStringLiteral("Container Name"), kContainers);
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        // The three values are set after the entries are listed, so they hold whatever listing the
        // entries did to the information before.
        info->setDisplayName(row.displayName);
        info->setIsLeftover(row.isLeftover);
        info->setAlternativeDisplayName(row.alreadySet);
        info->resolveAlternativeDisplayName(*app, sources);
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
        // Where the storage is asked it must be asked exactly once, so a second lookup in one
        // resolution fails the row.
        EXPECT_EQ(asked.size(), row.storageAsked ? 1 : 0);
    }

    // Without an identifier the storage is not asked and nothing is found.
    const auto anonymous = TestSingleApp::make(DomainCustomIdentifier::make(QStringLiteral("tool")));
    asked.clear();
    anonymous->displayInfo()->resolveAlternativeDisplayName(*anonymous, sources);
    EXPECT_FALSE(anonymous->displayInfo()->alternativeDisplayName());
    EXPECT_TRUE(asked.isEmpty());
}

// The container counts by its path, compared without regard to letter case, and only in the
// containers group. Its display name is used unless it is empty or merely repeats the identifier.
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
    // The identifier is "com.vendor.Notes", so the name "COM.VENDOR.NOTES" is refused: it holds
    // the identifier in another letter case and tells a user nothing new. In the last row both
    // paths match, and the search goes on after "First", so "Second" is the result.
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
        // The returned flag has to agree with the stored name in every row, since a caller goes by
        // it to decide whether a name was found.
        EXPECT_EQ(info->alternativeNameFromContainerFolder(*app), row.expected.has_value());
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
    }

    // Through the whole resolution: no stored name, the container's name.
    const auto app = leftover(id);
    addNamed(app, container, QStringLiteral("Vendor Notes"), kContainers);
    LeftoverNameSources none;
    // Answers that no name is stored, which sends the resolution on to the container. An empty
    // text would be a different answer from nullopt.
    none.storedName = [](const QString &) { return std::nullopt; };
    app->displayInfo()->resolveAlternativeDisplayName(*app, none);
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Vendor Notes"));
}

// A folder directly inside Application Support or Logs can carry the product's own spelling. For a
// full identifier the folder must match its last part, alone or after the vendor; for a vendor's
// identifier the folders must point to a single product.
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
    // "Diff Viewer" and "Diff-Viewer" both match "DiffViewer", as spaces and dashes do not count.
    // "Quarry Mail" matches "com.quarry.Mail" as vendor plus product, while "Pebble Mail" has a
    // foreign first word. For "com.sable", "Color Picker" in two places is one product and "Sable"
    // is the vendor itself, so one candidate remains; adding "Budget" makes two, and no name is
    // given.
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
        {"the product's name after its vendor's", QStringLiteral("com.quarry.Mail"),
         {library + QStringLiteral("/Caches/com.quarry.Mail"), support + QStringLiteral("Quarry Mail")}, QStringLiteral("Quarry Mail")},
        {"another vendor's name before it is no spelling of it", QStringLiteral("com.quarry.Mail"),
         {support + QStringLiteral("Pebble Mail")}, std::nullopt},
        {"a vendor's folder holding its one product", QStringLiteral("com.google"),
         {support + QStringLiteral("Google")}, QStringLiteral("Google Chrome")},
        {"a vendor's folder holding two products keeps the vendor's name", QStringLiteral("com.acme"),
         {support + QStringLiteral("Acme")}, std::nullopt},
        {"an identifier of one word: the product's folder as it shows the name", QStringLiteral("tidewatch"),
         {support + QStringLiteral("Tide Watch"), logs + QStringLiteral("Tide Watch")}, QStringLiteral("Tide Watch")},
    };
    // What the vendors' folders hold.
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("Google/Chrome/Default")));
    // Two folders inside Acme make the product ambiguous, whereas Google holds Chrome alone and
    // becomes "Google Chrome". These folders must exist because the lookup reads what a vendor's
    // folder holds; the other paths in the rows are only listed, not created here.
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("Acme/Paint")));
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("Acme/Notes")));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto app = leftover(row.bundleId);
        // Log and cache paths are listed under kSupport too, so in these rows the path decides,
        // not the group. The entry's name is simply the last part of its path.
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
    // With no stored name and no container entry, the product folder is the source left to answer.
    app->displayInfo()->resolveAlternativeDisplayName(*app, none);
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Color Picker"));
    // Same folder as before, but now a stored name exists. The result shows that the folder is not
    // allowed to replace it.
    const auto stored = leftover(QStringLiteral("com.sable"));
    addNamed(stored, support + QStringLiteral("Color Picker"), QStringLiteral("Color Picker"), kSupport);
    LeftoverNameSources known;
    known.storedName = [](const QString &) { return std::optional<QString>(QStringLiteral("Sable Paint")); };
    stored->displayInfo()->resolveAlternativeDisplayName(*stored, known);
    EXPECT_EQ(stored->displayInfo()->alternativeDisplayName(), QStringLiteral("Sable Paint"));
}

// A value that cannot be written as a property list gives an empty array, so rows can use the
// result directly without handling an error.
QByteArray plistBytes(const QVariant &value, platform::PropertyList::Format format = platform::PropertyList::Format::Xml)
{
    return platform::PropertyList::write(value, format).valueOr(QByteArray());
}

// Accepts a bundle name only from keys meant for it, at the top level or in the dictionaries of a
// top-level list. What is found must also be usable as a name and must not belong to another
// bundle.
TEST(LeftoverBundleNameTest, OnlyKeysThatNameTheBundleCount)
{
    const QString id = QStringLiteral("com.quartz.TideClock");
    // Builds a window record as a saved state keeps it. The title is often a document's name, so
    // it must not be mistaken for the application's even when it reads "Tide Clock".
    const auto window = [](const QString &title) {
        return QVariantMap{{QStringLiteral("NSWindowID"), 1}, {QStringLiteral("NSTitle"), title},
                           {QStringLiteral("NSWindowFrame"), QStringLiteral("42 1193 1652 910 0 0 1920 1055 ")}};
    };
    struct Row
    {
        const char *what;
        QVariant value;
        std::optional<QString> expected;
    };
    // The keys are tried as display name, bundle name, application name, and an unusable value
    // passes the turn to the next key. Space around a name is trimmed, so " Tide Clock\n" is
    // accepted, but a break inside it is refused. Several dictionaries must agree in letters and
    // digits: "Tide Clock" and "tide-clock" both reduce to "tideclock" and the first spelling is
    // used, whereas "Moon Clock" beside it leaves no name. A stated bundle identifier must equal
    // the expected one apart from letter case; one that is not text is refused too.
    const std::vector<Row> rows = {
        {"the bundle name", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}}, QStringLiteral("Tide Clock")},
        {"the display name first", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("TideClock")},
                                               {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Tide Clock Pro")}},
         QStringLiteral("Tide Clock Pro")},
        {"the application name last", QVariantMap{{QStringLiteral("NSApplicationName"), QStringLiteral(" Tide Clock\n")}},
         QStringLiteral("Tide Clock")},
        {"a window title is no name", QVariantList{window(QStringLiteral("Tide Clock")), window(QStringLiteral("Untitled"))}, std::nullopt},
        {"a windows list with an entry that names the application",
         QVariantList{QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}}, window(QStringLiteral("Untitled")),
                      QStringLiteral("not a dictionary")},
         QStringLiteral("Tide Clock")},
        {"entries agreeing in letters and digits",
         QVariantList{QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}},
                      QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("tide-clock")}}},
         QStringLiteral("Tide Clock")},
        {"entries naming two products",
         QVariantList{QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}},
                      QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Moon Clock")}}},
         std::nullopt},
        {"a dictionary of another bundle", QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quartz.TideClock.helper")},
                                                       {QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock Helper")}},
         std::nullopt},
        {"its own identifier, in another case", QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("COM.quartz.tideclock")},
                                                             {QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}},
         QStringLiteral("Tide Clock")},
        {"an identifier that is no text", QVariantMap{{QStringLiteral("CFBundleIdentifier"), 7},
                                                      {QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}},
         std::nullopt},
        {"an unexpanded build variable", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("$(PRODUCT_NAME)")}}, std::nullopt},
        {"a bad display name leaves the bundle name", QVariantMap{{QStringLiteral("CFBundleDisplayName"), QString()},
                                                                  {QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}},
         QStringLiteral("Tide Clock")},
        {"the identifier itself", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("com.quartz.tideclock")}}, std::nullopt},
        {"a path", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("/Applications/Tide Clock.app")}}, std::nullopt},
        {"a control character", QVariantMap{{QStringLiteral("CFBundleName"), QString::fromUtf8("Tide\x07" "Clock")}}, std::nullopt},
        {"a line break inside", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide\nClock")}}, std::nullopt},
        {"no letter or digit", QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("--")}}, std::nullopt},
        {"longer than a name", QVariantMap{{QStringLiteral("CFBundleName"), QString(101, QLatin1Char('a'))}}, std::nullopt},
        {"no text", QVariantMap{{QStringLiteral("CFBundleName"), QVariantList{QStringLiteral("Tide Clock")}}}, std::nullopt},
        {"a name one level down is not the list's",
         QVariantMap{{QStringLiteral("Window"), QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}}}}, std::nullopt},
        {"a top-level text", QVariant(QStringLiteral("Tide Clock")), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(LeftoverNames::bundleNameInPropertyList(row.value, id), row.expected);
    }
    // Only the first 64 dictionaries of a list are looked at.
    QVariantList many(64, window(QStringLiteral("Untitled")));
    // The dictionary with the name is the 65th, just past the limit, so the list counts as naming
    // nothing.
    many.append(QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tide Clock")}});
    EXPECT_EQ(LeftoverNames::bundleNameInPropertyList(many, id), std::nullopt);
}

// Runs the same reading on sample files from disk. Unlike the built dictionaries above, these
// carry everything a real file has, so they show that keys which merely look useful do not produce
// a name.
TEST(LeftoverBundleNameTest, RealFilesNameOnlyWhatTheyPlainlyState)
{
    PURGO_REQUIRE_SAMPLES();
    const QString samples = purgo::test::samplesDir();
    struct Row
    {
        const char *what;
        QString file;
        QString identifier;
        std::optional<QString> expected;
    };
    // The updater's file is asked for twice: under its own identifier it gives "Updater", under
    // the shorter identifier of the parent bundle it gives nothing. Files from a source tree still
    // hold build variables in place of the name. The library at the end is no property list at
    // all, which must end in no name and not in an error.
    const std::vector<Row> rows = {
        // Preferences as applications leave them name nothing: window frames, update and
        // analytics keys are no name.
        {"a menu-bar timer's preferences", QStringLiteral("/preferences/com.github.ivoronin.TomatoBar.plist"),
         QStringLiteral("com.github.ivoronin.TomatoBar"), std::nullopt},
        {"a window switcher's preferences", QStringLiteral("/preferences/com.lwouis.alt-tab-macos.plist"),
         QStringLiteral("com.lwouis.alt-tab-macos"), std::nullopt},
        {"a built bundle's information", QStringLiteral("/info-plists/built-sparkle-Updater.app-Info.plist"),
         QStringLiteral("org.sparkle-project.Sparkle.Updater"), QStringLiteral("Updater")},
        {"the same for another bundle", QStringLiteral("/info-plists/built-sparkle-Updater.app-Info.plist"),
         QStringLiteral("org.sparkle-project.Sparkle"), std::nullopt},
        {"a source bundle's variables", QStringLiteral("/info-plists/maccy-Info.plist"), QStringLiteral("org.p0deje.Maccy"), std::nullopt},
        {"a binary bundle's information", QStringLiteral("/info-plists/binary-FMDB.framework-Info.plist"), QStringLiteral("org.cocoapods.FMDB"),
         QStringLiteral("FMDB")},
        {"a source bundle whose name is a variable", QStringLiteral("/info-plists/coteditor-Info.plist"),
         QStringLiteral("com.coteditor.CotEditor"), std::nullopt},
        {"no property list", QStringLiteral("/macho/homebrew-x86_64.dylib"), QStringLiteral("com.example.tool"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(LeftoverNames::bundleNameInFile(samples + row.file, row.identifier), row.expected);
    }
}

// Saved states and preferences are found by the names of the listed entries, read, and compared
// with each other. One name, or several that agree, is the result; two different ones give none.
TEST_F(LeftoverDisplayNamesTest, SavedStatesAndPreferencesGiveTheBundleNameTheyState)
{
    using platform::PropertyList;
    const auto named = [](const QString &name) { return QVariantMap{{QStringLiteral("CFBundleName"), name}}; };
    // Imitates the binary windows list of a saved state: one dictionary that names the application
    // and one ordinary window without a name key.
    const auto windows = [&](const QString &name) {
        return plistBytes(QVariantList{named(name), QVariantMap{{QStringLiteral("NSWindowID"), 1}, {QStringLiteral("NSTitle"), QStringLiteral("Untitled")}}},
                          PropertyList::Format::Binary);
    };
    struct File
    {
        QString relative; // below a Library folder
        QByteArray data;
    };
    struct Row
    {
        const char *what;
        QString bundleId;
        // The files are written as given, but a saved state is listed by its folder, so the lookup
        // itself has to find the property list inside.
        std::vector<File> entries; // each listed as one entry (a saved state by its folder)
        std::optional<QString> expected;
    };
    const QString state = QStringLiteral("Saved Application State/");
    const QString prefs = QStringLiteral("Preferences/");
    // In the second row data.data holds a readable "Moon Clock": if it were read, the two names
    // would disagree and the expected "Tide Clock" would be lost. Which preferences count depends
    // on the identifier: "com.quartz.WordCount" does not accept those of
    // "com.quartz.WordCount.helper", but the vendor "com.sable" accepts "com.sable.ColorPicker". A
    // vendor's file that just says "Sable" names no product and is dropped.
    const std::vector<Row> rows = {
        {"a saved state's windows list", QStringLiteral("com.quartz.TideClock"),
         {{state + QStringLiteral("com.quartz.TideClock.savedState/windows.plist"), windows(QStringLiteral("Tide Clock"))},
          {QStringLiteral("Caches/com.quartz.TideClock/Cache.db"), "x"}},
         QStringLiteral("Tide Clock")},
        {"a saved state's other property list, its data file unread", QStringLiteral("com.quartz.TideClock"),
         {{state + QStringLiteral("com.quartz.TideClock.savedState/Info.plist"), plistBytes(named(QStringLiteral("Tide Clock")))},
          {state + QStringLiteral("com.quartz.TideClock.savedState/data.data"), plistBytes(named(QStringLiteral("Moon Clock")))}},
         QStringLiteral("Tide Clock")},
        {"preferences", QStringLiteral("com.quartz.WordCount"),
         {{prefs + QStringLiteral("com.quartz.WordCount.plist"), plistBytes(named(QStringLiteral("Word Count")), PropertyList::Format::Binary)}},
         QStringLiteral("Word Count")},
        {"saved state and preferences agreeing", QStringLiteral("com.quartz.WordCount"),
         {{prefs + QStringLiteral("com.quartz.WordCount.plist"), plistBytes(named(QStringLiteral("Word Count")))},
          {state + QStringLiteral("com.quartz.WordCount.savedState/windows.plist"), windows(QStringLiteral("WordCount"))}},
         QStringLiteral("Word Count")},
        {"saved state and preferences disagreeing", QStringLiteral("com.quartz.WordCount"),
         {{prefs + QStringLiteral("com.quartz.WordCount.plist"), plistBytes(named(QStringLiteral("Word Count")))},
          {state + QStringLiteral("com.quartz.WordCount.savedState/windows.plist"), windows(QStringLiteral("Letter Count"))}},
         std::nullopt},
        {"another bundle's preferences", QStringLiteral("com.quartz.WordCount"),
         {{prefs + QStringLiteral("com.quartz.WordCount.helper.plist"), plistBytes(named(QStringLiteral("Word Count Helper")))}}, std::nullopt},
        {"preferences outside a Preferences folder", QStringLiteral("com.quartz.WordCount"),
         {{QStringLiteral("Caches/com.quartz.WordCount.plist"), plistBytes(named(QStringLiteral("Word Count")))}}, std::nullopt},
        {"preferences that name nothing", QStringLiteral("com.quartz.WordCount"),
         {{prefs + QStringLiteral("com.quartz.WordCount.plist"), plistBytes(QVariantMap{{QStringLiteral("LastVersion"), QStringLiteral("2.0")}})}},
         std::nullopt},
        {"a broken property list", QStringLiteral("com.quartz.WordCount"),
         {{prefs + QStringLiteral("com.quartz.WordCount.plist"), "<?xml version=\"1.0\"?><plist><dict><key>CFBundleName</key>"}},
         std::nullopt},
        {"a vendor's remains: its product's preferences", QStringLiteral("com.sable"),
         {{prefs + QStringLiteral("com.sable.ColorPicker.plist"), plistBytes(named(QStringLiteral("Color Picker")))}},
         QStringLiteral("Color Picker")},
        {"a vendor's remains naming the vendor", QStringLiteral("com.sable"),
         {{prefs + QStringLiteral("com.sable.shared.plist"), plistBytes(named(QStringLiteral("Sable")))}}, std::nullopt},
        {"a vendor's remains naming two products", QStringLiteral("com.sable"),
         {{prefs + QStringLiteral("com.sable.ColorPicker.plist"), plistBytes(named(QStringLiteral("Color Picker")))},
          {prefs + QStringLiteral("com.sable.Budget.plist"), plistBytes(named(QStringLiteral("Budget")))}},
         std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto app = leftover(row.bundleId);
        // Gives each row a Library folder of its own, r1, r2 and so on, so that a file written for
        // one row cannot answer in another.
        const QString library = QStringLiteral("r%1/Library/").arg(++m_serial);
        QStringList listed;
        for (const File &entry : row.entries) {
            const QString path = file(library + entry.relative, entry.data);
            const qsizetype savedState = path.indexOf(QLatin1String(".savedState/"));
            // ".savedState" has 11 characters, so the cut keeps the suffix and drops the slash and
            // the file after it: "x.savedState/windows.plist" is found at 1, and the first 12
            // characters are "x.savedState".
            const QString listedPath = savedState >= 0 ? path.left(savedState + 11) : path;
            // Two files of one saved state lead to the same folder, which must be listed once, as
            // a real entry would have it.
            if (!listed.contains(listedPath)) {
                listed.append(listedPath);
                app->getDependencies()->addDependencyItem(item(listedPath, kSupport), kSupport);
            }
        }
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        EXPECT_EQ(info->alternativeNameFromBundleNameFiles(*app), row.expected.has_value());
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
    }
}

// The first three parts offer a path with the right name whose content must not be used: a pipe, a
// link and an oversized file. The last part fixes that a file read once is not read again for the
// same entry.
TEST_F(LeftoverDisplayNamesTest, BundleNameFilesAreReadSafelyAndOnce)
{
    const QString prefs = QStringLiteral("Library/Preferences");
    // This is valid content that would give "Word Count", so when the link below is refused, the
    // reason can only be the kind of file.
    const QByteArray named = plistBytes(QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Word Count")}});

    // A FIFO named like preferences is not waited on.
    const QString fifoPath = folder(QStringLiteral("fifo/") + prefs) + QStringLiteral("/com.quartz.WordCount.plist");
    const auto fifoApp = leftover(QStringLiteral("com.quartz.WordCount"));
    // Opening a pipe for reading normally blocks until someone writes to it. A lookup that opened
    // the path without regard to its kind would hang, and the helper turns that into a failure.
    EXPECT_TRUE(purgo::test::returnsWithoutWaitingOnFifo(fifoPath, [&] {
        addNamed(fifoApp, fifoPath, QStringLiteral("com.quartz.WordCount.plist"), kSupport);
        EXPECT_FALSE(fifoApp->displayInfo()->alternativeNameFromBundleNameFiles(*fifoApp));
    }));

    // A link named like preferences is not followed.
    const QString target = file(QStringLiteral("elsewhere/named.plist"), named);
    const QString linkPath = folder(QStringLiteral("link/") + prefs) + QStringLiteral("/com.quartz.WordCount.plist");
    // The link exists and its target is readable and names the product, so following it would
    // produce a name and fail the test.
    ASSERT_TRUE(QFile::link(target, linkPath));
    const auto linked = leftover(QStringLiteral("com.quartz.WordCount"));
    addNamed(linked, linkPath, QStringLiteral("com.quartz.WordCount.plist"), kSupport);
    EXPECT_FALSE(linked->displayInfo()->alternativeNameFromBundleNameFiles(*linked));

    // A file larger than a name's file is not read.
    QVariantMap big{{QStringLiteral("CFBundleName"), QStringLiteral("Word Count")}};
    // The blob alone is as long as the limit, so the name and the property list structure around
    // it push the file over. The name is still valid, which leaves the size as the reason for
    // refusal.
    big.insert(QStringLiteral("Blob"), QByteArray(int(LeftoverNames::MaxBundleNameFileSize), 'x'));
    const QString bigPath = file(QStringLiteral("big/") + prefs + QStringLiteral("/com.quartz.WordCount.plist"),
                                 plistBytes(big, platform::PropertyList::Format::Binary));
    const auto large = leftover(QStringLiteral("com.quartz.WordCount"));
    addNamed(large, bigPath, QStringLiteral("com.quartz.WordCount.plist"), kSupport);
    EXPECT_FALSE(large->displayInfo()->alternativeNameFromBundleNameFiles(*large));

    // Read once: what the file says later does not change the entry's answer.
    const QString path = file(QStringLiteral("once/") + prefs + QStringLiteral("/com.quartz.WordCount.plist"), named);
    const auto once = leftover(QStringLiteral("com.quartz.WordCount"));
    addNamed(once, path, QStringLiteral("com.quartz.WordCount.plist"), kSupport);
    LeftoverNameSources none;
    none.storedName = [](const QString &) { return std::nullopt; };
    once->displayInfo()->resolveAlternativeDisplayName(*once, none);
    EXPECT_EQ(once->displayInfo()->alternativeDisplayName(), QStringLiteral("Word Count"));
    // The file now states another name. A second resolution that read it again would give "Letter
    // Count".
    purgo::test::writeFile(path, plistBytes(QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Letter Count")}}));
    once->displayInfo()->resolveAlternativeDisplayName(*once, none);
    EXPECT_EQ(once->displayInfo()->alternativeDisplayName(), QStringLiteral("Word Count"));
}

// A name read from files is not final: the search for a product folder is made again at the next
// resolution and may replace it. That matters while entries are still arriving, since the folder
// can be listed after the saved state.
TEST_F(LeftoverDisplayNamesTest, AProductFolderFoundLaterOutranksTheBundleNameOfItsFiles)
{
    const QString library = QStringLiteral("p/Library/");
    const auto app = leftover(QStringLiteral("com.quartz.DiffViewer"));
    const QString state = file(library + QStringLiteral("Saved Application State/com.quartz.DiffViewer.savedState/windows.plist"),
                               plistBytes(QVariantList{QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("DiffViewer")}}}));
    // Lists the folder that holds windows.plist, which is how a saved state appears in an entry.
    app->getDependencies()->addDependencyItem(item(QFileInfo(state).path(), kSupport), kSupport);
    LeftoverNameSources none;
    none.storedName = [](const QString &) { return std::nullopt; };
    app->displayInfo()->resolveAlternativeDisplayName(*app, none);
    // This spelling comes from the file. It has the same letters as the folder name used below, so
    // only the space tells which source answered.
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("DiffViewer"));

    // Its folder in Application Support arrives: the product's own spelling wins.
    const QString support = PathsGenerator::GetInstance().buildUserLibraryDirectory() + QStringLiteral("/Application Support/Diff Viewer");
    addNamed(app, support, QStringLiteral("Diff Viewer"), kSupport);
    // The same information object is resolved a second time, now with the folder listed, and the
    // earlier finding must give way.
    app->displayInfo()->resolveAlternativeDisplayName(*app, none);
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Diff Viewer"));

    // A stored name stays whatever the files say.
    const auto stored = leftover(QStringLiteral("com.quartz.DiffViewer"));
    stored->getDependencies()->addDependencyItem(item(QFileInfo(state).path(), kSupport), kSupport);
    LeftoverNameSources known;
    known.storedName = [](const QString &) { return std::optional<QString>(QStringLiteral("Quartz Diff")); };
    // The saved state is present here as well and would give "DiffViewer", so the result shows
    // that a stored name ends the search.
    stored->displayInfo()->resolveAlternativeDisplayName(*stored, known);
    EXPECT_EQ(stored->displayInfo()->alternativeDisplayName(), QStringLiteral("Quartz Diff"));
}

// An entry known just by a team identifier has no product name in it, so the vendor is taken from
// entries that carry the team identifier followed by a full bundle identifier. Only the support
// and containers groups give a name here.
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
    // From "AB12CD34EF.com.vendor.tool" the team part is dropped, "com" is skipped as common, and
    // "vendor" becomes "Vendor". The four letters of "acme" are too few. When the earliest entry
    // yields nothing, the next by date is still considered.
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
        // Creates real files one after another with a pause between them, so the order in the row
        // is also the order of their creation dates.
        for (const Entry &entry : row.entries)
            add(app, entry.name, entry.group);
        // Called without the full resolution, so the result is the raw vendor name, before it is
        // matched against the capitals of other entries.
        const BaseAppDisplayInfoPtr info = app->displayInfo();
        info->alternativeNameFromTeamFolders(*app, comIsCommon);
        EXPECT_EQ(info->alternativeDisplayName(), row.expected);
    }
}

// Lists the newer entry first, so that the order of listing and the order of creation give
// different answers.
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
        // The assertions work inside this lambda because it returns nothing; GoogleTest's fatal
        // assertions need a void function. A failure leaves the lambda, not the whole test.
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-days), QFileDevice::FileModificationTime));
    };
    // Ten days against one keeps the same order as the creation of the files, so the expected
    // answer holds whether the birth time or the modification time is read.
    age(older, 10);
    age(newer, 1);
    const auto app = leftover(team);
    const AppDependencyItemPtr newerItem = item(newer, kSupport);
    const AppDependencyItemPtr olderItem = item(older, kSupport);
    ASSERT_TRUE(newerItem->getCreationDate() && olderItem->getCreationDate());
    // Checks the setup itself: with equal or swapped dates, the name below would say nothing about
    // the rule.
    ASSERT_LT(*olderItem->getCreationDate(), *newerItem->getCreationDate());
    app->getDependencies()->addDependencyItem(newerItem, kSupport);
    app->getDependencies()->addDependencyItem(olderItem, kSupport);
    app->displayInfo()->alternativeNameFromTeamFolders(*app, comIsCommon);
    // Had the first listed entry won, the name would be "Newerco".
    EXPECT_EQ(app->displayInfo()->alternativeDisplayName(), QStringLiteral("Olderco"));

    // An entry whose file is gone has no creation date and never gives a name.
    const QString gone = file(QStringLiteral("gone/") + team + QStringLiteral(".com.vanished.app"));
    const AppDependencyItemPtr goneItem = item(gone, kSupport);
    // The item is made while its file exists, and the file goes before the lookup. The entry keeps
    // its well-formed name, so the absent date alone has to rule it out.
    ASSERT_TRUE(QFile::remove(gone));
    const auto other = leftover(team);
    other->getDependencies()->addDependencyItem(goneItem, kSupport);
    other->displayInfo()->alternativeNameFromTeamFolders(*other, comIsCommon);
    EXPECT_FALSE(other->displayInfo()->alternativeDisplayName());
}

// Joins two steps tested apart above: the vendor from a team folder passes through the same
// correction of capitals as the leftover name made from an identifier.
TEST_F(LeftoverDisplayNamesTest, ResolvedTeamNameIsRefinedAndCachedNameUsesTheSameRefinement)
{
    const QString team = QStringLiteral("MN34OP56QR");
    const auto app = leftover(team);
    add(app, team + QStringLiteral(".com.vendorworks.tool"), kSupport);
    // The team folder gives "Vendorworks" with 1 capital. The folder's own spelling has none and
    // is refused, while this log has 2 and so provides the final "VendorWorks".
    add(app, QStringLiteral("VendorWorks.log"), kLogs);
    LeftoverNameSources sources;
    sources.isCommon = comIsCommon;
    sources.storedName = [](const QString &) { return std::nullopt; };
    const BaseAppDisplayInfoPtr info = app->displayInfo();
    info->resolveAlternativeDisplayName(*app, sources);
    EXPECT_EQ(info->alternativeDisplayName(), QStringLiteral("VendorWorks"));
    // Found once, kept.
    add(app, team + QStringLiteral(".com.laterbrand.tool"), kSupport);
    // The new entry names another vendor, but an already resolved team name is not looked for
    // again. A name read from bundle files, by contrast, can still be replaced.
    info->resolveAlternativeDisplayName(*app, sources);
    EXPECT_EQ(info->alternativeDisplayName(), QStringLiteral("VendorWorks"));

    // The leftover name from the identifier: the short name, re-cased, then capitalised.
    const auto remains = leftover(QStringLiteral("com.vendor.widget"));
    add(remains, QStringLiteral("vendor.WidGet.plist"), kPreferences);
    // Without the common "com" the short name is "vendor.widget", which the preferences file
    // spells "vendor.WidGet". That spelling is returned as it stands, with its first letter still
    // in lower case.
    EXPECT_EQ(remains->displayInfo()->cachedLeftoverName(*remains, QStringLiteral("com.vendor.widget"), comIsCommon),
              QStringLiteral("vendor.WidGet"));
    const auto plain = leftover(QStringLiteral("com.vendor.gizmo"));
    add(plain, QStringLiteral("VENDOR.GIZMO.plist"), kPreferences);
    // The identifier passed in differs from the entry's own, and the name follows the one passed:
    // "com.gizmo" shortens to "gizmo". The file offers only "GIZMO", so the spelling is kept.
    EXPECT_EQ(plain->displayInfo()->cachedLeftoverName(*plain, QStringLiteral("com.gizmo"), comIsCommon), QStringLiteral("Gizmo"))
        << "all capitals are refused, the first letter is raised";
}

} // namespace
