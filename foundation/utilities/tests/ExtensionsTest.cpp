/*
 * Checks small helpers for property lists, bundles, links, dates, errors, defaults, XPath and sort
 * labels against real input, much of it written to a temporary directory first. Many of these
 * helpers answer with an optional, so the tests look closely at which inputs give an empty answer
 * and which give an error. The bundle tests share a fixture that builds bundles on disk, and the
 * XPath tests share one parsed document. Preferred languages, the system root and the default
 * locale are global to the process, so a test that changes one puts it back before it ends.
 */
#include "foundation/utilities/AppErrors.h"
#include "foundation/utilities/BundleExtensions.h"
#include "foundation/utilities/DateExtensions.h"
#include "foundation/utilities/DefaultsExtensions.h"
#include "foundation/utilities/PropertyListReader.h"
#include "foundation/utilities/SortLabel.h"
#include "foundation/utilities/UrlExtensions.h"
#include "foundation/utilities/XPath.h"
#include "foundation/utilities/tests/TestScanController.h"

#include "foundation/base/LocalizationManager.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

// A fatal assertion leaves only the function it stands in, and needs that function to return void.
// After a failed write the calling test therefore goes on and fails at its own checks as well.
void writePlist(const QString &path, const QVariant &value,
                platform::PropertyList::Format format = platform::PropertyList::Format::Xml)
{
    const auto written = platform::PropertyList::writeFile(path, value, format);
    ASSERT_TRUE(written.ok()) << written.error().toString().toStdString();
}

// ---------------------------------------------------------------------------------------------

TEST(PropertyListReaderTest, ReadsDictionariesOfEitherEncoding)
{
    QTemporaryDir dir;
    for (auto format : {platform::PropertyList::Format::Xml, platform::PropertyList::Format::Binary}) {
        // The format number is part of the name, so each encoding gets a file of its own and the
        // second pass cannot read the file of the first.
        const QString path = dir.filePath(QStringLiteral("Info-%1.plist").arg(int(format)));
        writePlist(path, QVariantMap{{"CFBundleIdentifier", "com.example.tool"}, {"CFBundleDisplayName", "Tool"}}, format);
        const auto any = propertyListDictionary(QUrl::fromLocalFile(path));
        ASSERT_TRUE(any.has_value());
        EXPECT_EQ(any->value(QStringLiteral("CFBundleIdentifier")).toString(), QStringLiteral("com.example.tool"));
        // The typed form gives a dictionary only if every value is of the asked type; here both
        // are strings.
        const auto strings = propertyListDictionary<QString>(QUrl::fromLocalFile(path));
        ASSERT_TRUE(strings.has_value());
        EXPECT_EQ(strings->value(QStringLiteral("CFBundleDisplayName")), QStringLiteral("Tool"));
    }
}

TEST(PropertyListReaderTest, WrongShapeIsAbsentWithoutAnError)
{
    QTemporaryDir dir;
    const QString array = dir.filePath(QStringLiteral("array.plist"));
    writePlist(array, QVariantList{"a", "b"});
    // The file is read and parsed without trouble, but its root is an array. That is reported as
    // success with an empty optional, so callers have to check both layers.
    const auto fromArray = loadPropertyListDictionary(QUrl::fromLocalFile(array));
    ASSERT_TRUE(fromArray.ok());
    EXPECT_FALSE(fromArray.value().has_value());

    const QString mixed = dir.filePath(QStringLiteral("mixed.plist"));
    // The value of "b" is a number, so the string form gives up the whole dictionary, "a"
    // included.
    writePlist(mixed, QVariantMap{{"a", "text"}, {"b", qint64(3)}});
    const auto strings = loadPropertyListDictionary<QString>(QUrl::fromLocalFile(mixed));
    ASSERT_TRUE(strings.ok());
    EXPECT_FALSE(strings.value().has_value()) << "never a partial dictionary";
    EXPECT_TRUE(propertyListDictionary(QUrl::fromLocalFile(mixed)).has_value()) << "any value type accepts both";
}

TEST(PropertyListReaderTest, ReadAndParseErrorsAreThrownOnlyByTheThrowingForm)
{
    QTemporaryDir dir;
    const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.plist")));
    // The two forms differ only in how they report failure: this one carries the error and its
    // code, while propertyListDictionary turns the same failure into an empty optional.
    const auto fromMissing = loadPropertyListDictionary(missing);
    ASSERT_FALSE(fromMissing.ok());
    EXPECT_EQ(fromMissing.error().code(), platform::Error::NotFound);
    EXPECT_FALSE(propertyListDictionary(missing).has_value());

    const QString garbage = dir.filePath(QStringLiteral("garbage.plist"));
    test::writeFile(garbage, "this is not a property list");
    // Only the presence of an error is checked, not its code, as the file exists and fails while
    // being parsed.
    EXPECT_FALSE(loadPropertyListDictionary(QUrl::fromLocalFile(garbage)).ok());
    EXPECT_FALSE(propertyListDictionary(QUrl::fromLocalFile(garbage)).has_value());

    // A link to an endless device reports size 0: it is refused, not read until memory runs out.
    if (QFileInfo::exists(QStringLiteral("/dev/zero"))) {
        const QString device = dir.filePath(QStringLiteral("device.plist"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
        EXPECT_FALSE(loadPropertyListDictionary(QUrl::fromLocalFile(device)).ok());
    }
}

// ---------------------------------------------------------------------------------------------

class BundleExtensionsTest : public ::testing::Test
{
protected:
    /// A bundle at <dir>/<name> with the given Info dictionary and resource files.
    platform::BundlePtr makeBundle(const QString &name, const QVariantMap &info, const QStringList &resources = {})
    {
        const QString path = m_dir.filePath(name);
        // Creates Contents on the way, which the property list below is written into. It is done
        // even when no resources are asked for.
        QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
        // An empty dictionary writes no file at all, which is how a test gets a bundle folder
        // without any information.
        if (!info.isEmpty())
            writePlist(path + QStringLiteral("/Contents/Info.plist"), info);
        // The files only have to exist: the icon tests compare paths and do not decode the
        // content.
        for (const QString &resource : resources)
            test::writeFile(path + QStringLiteral("/Contents/Resources/") + resource, "x");
        return platform::Bundle::atPath(path);
    }

    // Removed together with the fixture, so a bundle and its paths are good for one test only.
    QTemporaryDir m_dir;
    test::ScopedTestScanController m_controller;
};

TEST_F(BundleExtensionsTest, VersionTexts)
{
    // An empty optional in a row means that the helper must give no text at all, which is not the
    // same as an empty string.
    struct Row
    {
        const char *name;
        QVariantMap info;
        std::optional<QString> releaseWithBuild;
        std::optional<QString> nameWithVersion;
    };
    // The build number is shown only when it differs from the release: 2.1 with build 2.1 stays
    // "2.1", with build 512 it becomes "2.1 (512)". Without a release the build is not used in its
    // place, and the name stands alone. Without a name the combined text is absent, although the
    // release is known.
    const Row rows[] = {
        {"Same.app", {{"CFBundleName", "Tool"}, {"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "2.1"}}, "2.1", "Tool v2.1"},
        {"Build.app", {{"CFBundleName", "Tool"}, {"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "512"}}, "2.1 (512)", "Tool v2.1 (512)"},
        {"NoRelease.app", {{"CFBundleName", "Tool"}, {"CFBundleVersion", "512"}}, std::nullopt, "Tool"},
        {"NoName.app", {{"CFBundleShortVersionString", "3"}}, "3", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto bundle = makeBundle(QString::fromLatin1(row.name), row.info);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(BundleExtensions::appReleaseVersionWithBuildNumber(*bundle), row.releaseWithBuild);
        EXPECT_EQ(BundleExtensions::appNameWithReleaseAndBuildNumber(*bundle), row.nameWithVersion);
    }
}

TEST_F(BundleExtensionsTest, NameLocalisedByTheBundle)
{
    // Fixes the language, so that the result does not depend on the machine. The folder below is
    // named "en" only, so the lookup has to get there from "en-US".
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en-US")});
    const auto bundle = makeBundle(QStringLiteral("L.app"), {{"CFBundleName", "Tool"}, {"CFBundleShortVersionString", "1.0"}});
    // Written after the bundle object was made but before the first name is asked for, so the
    // translation has to be found at the time of the lookup.
    test::writeFile(bundle->bundlePath() + QStringLiteral("/Contents/Resources/en.lproj/InfoPlist.strings"),
                    "\"CFBundleName\" = \"Localised Tool\";\n");
    EXPECT_EQ(BundleExtensions::appName(*bundle), QStringLiteral("Localised Tool"));
    EXPECT_EQ(BundleExtensions::appReleaseVersion(*bundle), QStringLiteral("1.0")) << "texts without a translation stay";
    // Takes the override away again for the tests that follow.
    TQLocalizationManager::setPreferredLanguages(std::nullopt);
}

TEST_F(BundleExtensionsTest, StringValuesOnly)
{
    const auto bundle = makeBundle(QStringLiteral("T.app"), {{"Number", qint64(3)}, {"Empty", ""}, {"Text", "x"}});
    // A number is not turned into text: 3 gives nothing, not "3".
    EXPECT_EQ(BundleExtensions::bundleStringPropertyWithName(*bundle, QStringLiteral("Number")), std::nullopt);
    EXPECT_EQ(BundleExtensions::bundleStringPropertyWithName(*bundle, QStringLiteral("Empty")), QString(""));
    // The two lookups part ways on an empty string: bundleStringPropertyWithName returns it as it
    // is, this one treats it as absent. Swapping one for the other changes what callers see for
    // blank entries.
    EXPECT_EQ(BundleExtensions::stringObjectForInfoDictionaryKey(*bundle, QStringLiteral("Empty")), std::nullopt);
    EXPECT_EQ(BundleExtensions::stringObjectForInfoDictionaryKey(*bundle, QStringLiteral("Text")), QStringLiteral("x"));
    // A null key gives an invalid variant and not an error.
    EXPECT_FALSE(BundleExtensions::bundlePropertyWithName(*bundle, QString()).isValid());
}

TEST_F(BundleExtensionsTest, PreferencePaneIcon)
{
    // The name "Icon" has no extension, so the lookup adds ".icns" and finds the file.
    const auto withDefault = makeBundle(QStringLiteral("A.prefPane"), {{"CFBundleIconFile", "Icon"}}, {"Icon.icns"});
    const auto path = BundleExtensions::preferencesPaneIconPath(*withDefault);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->endsWith(QStringLiteral("/Contents/Resources/Icon.icns")));

    // "Icon.png" is looked for exactly as written. Icon.icns lies next to it but is not taken as a
    // substitute.
    const auto missing = makeBundle(QStringLiteral("B.prefPane"), {{"CFBundleIconFile", "Icon.png"}}, {"Icon.icns"});
    EXPECT_EQ(BundleExtensions::preferencesPaneIconPath(*missing), std::nullopt)
        << "the default extension is tried only for names without one";

    // Both keys name a file that exists, so this shows the order: the pane's own key goes before
    // the general bundle icon.
    const auto pane = makeBundle(QStringLiteral("C.prefPane"),
                                 {{"NSPrefPaneIconFile", "Pane.tiff"}, {"CFBundleIconFile", "Icon"}}, {"Pane.tiff", "Icon.icns"});
    const auto panePath = BundleExtensions::preferencesPaneIconPath(*pane);
    ASSERT_TRUE(panePath.has_value());
    EXPECT_TRUE(panePath->endsWith(QStringLiteral("/Pane.tiff")));
}

TEST_F(BundleExtensionsTest, VirtualMachineProxiesAreNoApplications)
{
    struct Row
    {
        const char *name;
        QVariantMap info;
        bool isProxy;
    };
    // The Parallels identifier has to go on after "com.parallels.winapp"; the bare text does not
    // count. The VMware one needs a host identifier in addition, so the same bundle without that
    // key is an ordinary application.
    const Row rows[] = {
        {"Exact.app", {{"CFBundleIdentifier", "com.parallels.winapp"}}, false},
        {"Notepad.app", {{"CFBundleIdentifier", "com.parallels.winapp.notepad"}}, true},
        {"Fusion.app", {{"CFBundleIdentifier", "com.vmware.proxyApp.1"}, {"DOHostAppBundleIdentifier", "com.vmware.fusion"}}, true},
        {"NoHost.app", {{"CFBundleIdentifier", "com.vmware.proxyApp.1"}}, false},
        {"Plain.app", {{"CFBundleIdentifier", "com.example.plain"}}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto bundle = makeBundle(QString::fromLatin1(row.name), row.info);
        EXPECT_EQ(BundleExtensions::isParallelsWinApp(*bundle) || BundleExtensions::isVMWareProxyApp(*bundle), row.isProxy);
        // Checks both directions: a proxy must give null, and each other row must give a bundle. A
        // helper that refused everything would fail on the rows marked false.
        EXPECT_EQ(BundleExtensions::applicationBundleAtPath(bundle->bundlePath()) == nullptr, row.isProxy);
    }
}

TEST_F(BundleExtensionsTest, ApplicationBundleNeedsAFolderWithInformation)
{
    // Only the folder is wanted here, so the returned bundle is ignored. The three paths below
    // fail for different reasons: a folder without information, a plain file, and nothing at all.
    makeBundle(QStringLiteral("Empty.app"), {});
    test::writeFile(m_dir.filePath(QStringLiteral("file.app")), "x");
    EXPECT_EQ(BundleExtensions::applicationBundleAtPath(m_dir.filePath(QStringLiteral("Empty.app"))), nullptr);
    EXPECT_EQ(BundleExtensions::applicationBundleAtPath(m_dir.filePath(QStringLiteral("file.app"))), nullptr);
    EXPECT_EQ(BundleExtensions::applicationBundleAtPath(m_dir.filePath(QStringLiteral("missing.app"))), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST(UrlExtensionsTest, MarkedLinks)
{
    // Compared in fully encoded form, since the default text of a URL may show "%20" as a blank.
    // With no query present, the marks start with "?".
    EXPECT_EQ(UrlExtensions::URLWithUTMmarksFromString(QStringLiteral("https://example.com/page"))->toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.com/page?utm_source=Purgo%20Pro&utm_medium=from%20app"));
    // The campaign tag has to bring its own "&", because nothing is put between it and the marks.
    EXPECT_EQ(UrlExtensions::URLWithUTMmarksFromString(QStringLiteral("https://example.com/p?x=1"), QStringLiteral("&utm_campaign=c"))
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.com/p?x=1&utm_source=Purgo%20Pro&utm_medium=from%20app&utm_campaign=c"))
        << "an existing query is joined with '&'; the tag is appended as it is";
    const std::optional<QUrl> joined = UrlExtensions::URLWithUTMmarksFromString(QStringLiteral("https://example.com/p?x=1"));
    ASSERT_TRUE(joined.has_value());
    // Parses the link again, as a server would. Had the marks been joined with a second "?", the
    // value of "x" would read "1?utm_source=Purgo Pro" and not "1".
    const QUrlQuery query(*joined);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("x")), QStringLiteral("1")) << "the first item keeps its value";
    EXPECT_EQ(query.queryItemValue(QStringLiteral("utm_source"), QUrl::FullyDecoded), QStringLiteral("Purgo Pro"));
    // A bare "?" at the end already opens the query, so neither another "?" nor a leading "&" may
    // be added.
    EXPECT_EQ(UrlExtensions::URLWithUTMmarksFromString(QStringLiteral("https://example.com/p?"))->toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.com/p?utm_source=Purgo%20Pro&utm_medium=from%20app"));
    EXPECT_EQ(UrlExtensions::URLWithUTMmarksFromString(QStringLiteral("not a url")), std::nullopt);
}

TEST(UrlExtensionsTest, FileDates)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    test::writeFile(file, "x");
    const QUrl url = QUrl::fromLocalFile(file);
    EXPECT_TRUE(UrlExtensions::filesCreationDate(url).has_value());
    EXPECT_TRUE(UrlExtensions::modificationsDate(url).has_value());
    EXPECT_TRUE(UrlExtensions::filesLastAccessDate(url).has_value());
    // A web address has no file behind it, so the answer is empty, just as for the missing file
    // below.
    const QUrl web(QStringLiteral("https://example.com/f"));
    EXPECT_EQ(UrlExtensions::filesLastAccessDate(web), std::nullopt);
    EXPECT_EQ(UrlExtensions::modificationsDate(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")))), std::nullopt);
}

TEST(UrlExtensionsTest, ResolvedLinksLoseDoubledSlashes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a/b"))));
    const QString link = dir.filePath(QStringLiteral("link"));
    // The target is put together with extra slashes on purpose: "///a//b" after the directory has
    // to come back as "/a/b".
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("///a//b"), link));
    const auto resolved = UrlExtensions::fixDubleSlashURLByResolvingAliasFileAtURL(QUrl::fromLocalFile(link));
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->toLocalFile(), dir.path() + QStringLiteral("/a/b"));

    // A link whose target does not exist gives nothing, and not the path it points to.
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing")), dangling));
    EXPECT_EQ(UrlExtensions::fixDubleSlashURLByResolvingAliasFileAtURL(QUrl::fromLocalFile(dangling)), std::nullopt);
    // A path that is no link passes through unchanged, so callers need not test for links first.
    EXPECT_EQ(UrlExtensions::fixDubleSlashURLByResolvingAliasFileAtURL(QUrl::fromLocalFile(dir.filePath("a")))->toLocalFile(),
              dir.filePath(QStringLiteral("a")));
}

TEST(UrlExtensionsTest, ResolvedLinksThatClimbStayInsideTheTree)
{
    // The tree holds its own "etc/passwd", as the host does: a target that climbs past the top
    // must find the tree's file, never the host's.
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString home = root + QStringLiteral("/Users/ann");
    // The home directory lies inside the root, so the link made below belongs to the tree.
    platform::SystemRoot::set(root, home);
    test::writeFile(root + QStringLiteral("/etc/passwd"), "tree");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Desktop")));
    // From the Desktop folder three steps up reach the top of the tree, and the remaining steps of
    // the relative target must stop there. In the absolute target two steps cancel "/Users/ann"
    // and two more push past the top. It must also be read from the root of the tree, not from
    // that of the host.
    const struct
    {
        const char *name;
        const char *target;
    } rows[] = {
        {"relative", "../../../../../../../../../../etc/passwd"},
        {"absolute", "/Users/ann/../../../../etc/passwd"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString link = home + QStringLiteral("/Desktop/") + QString::fromUtf8(row.name);
        ASSERT_TRUE(QFile::link(QString::fromUtf8(row.target), link));
        const auto resolved = UrlExtensions::fixDubleSlashURLByResolvingAliasFileAtURL(QUrl::fromLocalFile(link));
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->toLocalFile(), root + QStringLiteral("/etc/passwd"));
    }
    // Other tests use paths of the host, so the root must not stay pointed at a directory that is
    // about to be deleted.
    platform::SystemRoot::reset();
}

// ---------------------------------------------------------------------------------------------

QDateTime localDate(int y, int m, int d)
{
    // The fixed time of 10:30 lets the tests check that moving a date keeps the time of day.
    return QDateTime(QDate(y, m, d), QTime(10, 30), Qt::LocalTime);
}

TEST(DateExtraTest, CalendarMonthsAndYears)
{
    struct Row
    {
        QDate from;
        int months;
        QDate expected;
    };
    // A day that the target month lacks becomes its last day: 31 January plus one month is 28
    // February in 2023 and 29 in 2024. Negative steps cross years too: 31 March 2024 minus 25
    // months goes back two years to March 2022, then one month to February, and is cut to the
    // 28th.
    const Row rows[] = {
        {{2023, 1, 31}, 1, {2023, 2, 28}},   {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2024, 3, 15}, -3, {2023, 12, 15}}, {{2024, 12, 15}, 1, {2025, 1, 15}},
        {{2024, 12, 15}, 13, {2026, 1, 15}}, {{2024, 3, 31}, -25, {2022, 2, 28}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(row.months));
        const QDateTime moved = DateExtra::dateWithMonthsSinceDate(localDate(row.from.year(), row.from.month(), row.from.day()),
                                                                   row.months);
        EXPECT_EQ(moved.toLocalTime().date(), row.expected);
        // Compared as local time, the form in which the date was built.
        EXPECT_EQ(moved.toLocalTime().time(), QTime(10, 30));
    }
    // One year after 29 February 2024 there is no such day, so the result is the 28th; four years
    // later the day exists again and is kept.
    EXPECT_EQ(DateExtra::dateWithYearsSinceDate(localDate(2024, 2, 29), 1).toLocalTime().date(), QDate(2025, 2, 28));
    EXPECT_EQ(DateExtra::dateWithYearsSinceDate(localDate(2024, 2, 29), 4).toLocalTime().date(), QDate(2028, 2, 29));

    // Months above 12 carry into the year: 14 - 12 = 2, in 2024. That February has 29 days, so the
    // requested 31 cannot stand.
    DateExtra::DateComponents components{2023, 14, 31};
    EXPECT_EQ(DateExtra::checkDayInMonthForDateComponents(components), 29) << "month 14 of 2023 is February 2024";
}

TEST(DateExtraTest, Texts)
{
    // A default-constructed locale is a copy of the current default, which makes it possible to
    // restore it at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Second 0 of the epoch counts as "no date" and gives an empty text, not a day in 1970.
    EXPECT_EQ(DateExtra::localizedShortStringDate(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), QString());
    EXPECT_EQ(DateExtra::localizedShortStringDate(localDate(2024, 1, 5)), QStringLiteral("Jan 5, 2024"));
    // The last part depends on the time zone of the machine, so any run of characters without
    // blanks is accepted there. The dots in the time are escaped to match only dots.
    static const QRegularExpression format(QStringLiteral("^2024-01-05 10\\.30\\.00 \\S+$"));
    EXPECT_TRUE(format.match(DateExtra::dateToString(localDate(2024, 1, 5))).hasMatch())
        << DateExtra::dateToString(localDate(2024, 1, 5)).toStdString();
    QLocale::setDefault(saved);
}

// ---------------------------------------------------------------------------------------------

TEST(AppErrorsTest, DomainCodesAndDescriptions)
{
    const platform::Error sudoers = ErrorExtra::sudoersFileHasWrongPermissions();
    EXPECT_EQ(sudoers.domain(), QStringLiteral("com.quillory.error"));
    EXPECT_EQ(sudoers.code(), 15001);
    EXPECT_EQ(sudoers.message(), QStringLiteral("The system configuration file \"/etc/sudoers\" is damaged. Change file "
                                                "permissions to the \"Read only\" to resolve the problem."));
    EXPECT_TRUE(ErrorExtra::isSudoersFileHasWrongPermissionsError(sudoers));
    EXPECT_EQ(ErrorExtra::dockIconWasNotRemoved().code(), 15002);
    EXPECT_EQ(ErrorExtra::dockIconWasNotRemoved().message(), QStringLiteral("The icon was not removed because of a system error."));
    EXPECT_EQ(ErrorExtra::dontConfirmUnclokFiles().code(), ErrorExtra::dontConfirmUnclokFilesErrorCode);
    // The code is the same, 15001, but the domain is another one: an error is recognised only by
    // both together.
    EXPECT_FALSE(ErrorExtra::isSudoersFileHasWrongPermissionsError(platform::Error(QStringLiteral("other"), 15001)));
}

TEST(AppErrorsTest, PermissionErrors)
{
    const platform::Error posix(QStringLiteral("NSPOSIXErrorDomain"), 13);
    // The outer error has no message and carries a second error as its cause, so a permission
    // problem must also be recognised in this wrapped form.
    const platform::Error cocoaWithUnderlying(QStringLiteral("NSCocoaErrorDomain"), 513, QString(),
                                              platform::Error(QStringLiteral("NSPOSIXErrorDomain"), 1));
    const platform::Error notFound(QStringLiteral("NSPOSIXErrorDomain"), 2);
    EXPECT_TRUE(ErrorExtra::isPermissionError(posix));
    EXPECT_TRUE(ErrorExtra::isPermissionError(cocoaWithUnderlying));
    // Same domain as the first error with another code, so the domain alone must not be enough.
    EXPECT_FALSE(ErrorExtra::isPermissionError(notFound));
}

// ---------------------------------------------------------------------------------------------

TEST(DefaultsExtraTest, TypedRoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("com.example.test.plist"));
    auto defaults = platform::UserDefaults::atPath(path);
    using namespace UserDefaultsExtra;
    // Nothing has been saved yet, so each getter has to hand back the default passed to it.
    EXPECT_EQ(getUnsignedLongLongValueForKey(*defaults, QStringLiteral("size"), 42), 42u);
    EXPECT_TRUE(getBoolValueForKey(*defaults, QStringLiteral("flag"), true));
    EXPECT_EQ(getArrayValueForKey(*defaults, QStringLiteral("list"), QVariantList{QVariant(1)}),
              QVariantList{QVariant(1)});

    // Larger than a signed 64-bit number can hold, which ends near 9.2 * 10^18. The value comes
    // back intact only if it stays unsigned all the way through the file.
    saveUnsignedLongLongValue(*defaults, 18'000'000'000'000'000'000ULL, QStringLiteral("size"));
    saveBoolValue(*defaults, false, QStringLiteral("flag"));
    saveArrayValue(*defaults, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("list"));
    saveDictionaryValue(*defaults, {{"k", QStringLiteral("v")}}, QStringLiteral("dict"));

    // Reads the file directly and not through the defaults object, so the saves above must have
    // reached the disk without a separate flush.
    const auto onDisk = platform::PropertyList::readDictionaryFile(path);
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(onDisk.value().value(QStringLiteral("flag")).toBool(), false);
    EXPECT_EQ(onDisk.value().value(QStringLiteral("size")).toULongLong(), 18'000'000'000'000'000'000ULL);

    EXPECT_EQ(getUnsignedLongLongValueForKey(*defaults, QStringLiteral("size"), 0), 18'000'000'000'000'000'000ULL);
    // The default is the opposite of the stored value, so a saved false cannot be confused with a
    // missing key.
    EXPECT_FALSE(getBoolValueForKey(*defaults, QStringLiteral("flag"), true));
    EXPECT_EQ(getArrayValueForKey(*defaults, QStringLiteral("list"), {}), QVariantList({"a", "b"}));
    EXPECT_EQ(getDictionaryValueForKey(*defaults, QStringLiteral("dict"), {}).value(QStringLiteral("k")).toString(),
              QStringLiteral("v"));
}

TEST(DefaultsExtraTest, SmallOnes)
{
    EXPECT_EQ(removingFirst(QList<int>({1, 2, 3})), QList<int>({2, 3}));
    // An empty list is allowed and stays empty; callers need no check of their own.
    EXPECT_EQ(removingFirst(QList<int>()), QList<int>());
    // Only bit 20 counts as the command modifier. The neighbouring bit 19 alone must not be taken
    // for it.
    EXPECT_TRUE(isCommandModifierPresent(std::uint64_t(1) << 20));
    EXPECT_FALSE(isCommandModifierPresent(std::uint64_t(1) << 19));
}

// ---------------------------------------------------------------------------------------------

class XPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on a parsed
        // document with two items.
        ASSERT_TRUE(m_doc.load_string(R"(<rss><channel><item id="1">one</item><item id="2">two</item></channel></rss>)"));
    }
    // Owns the tree. The nodes that the queries return are handles into it and are of use only
    // while it lives.
    pugi::xml_document m_doc;
};

TEST_F(XPathTest, Elements)
{
    // Despite its plural name this helper gives a single element, the first match in document
    // order; nodesForXPath gives them all.
    const auto first = XPath::elementsForXPath(m_doc, QStringLiteral("//item"));
    ASSERT_TRUE(first.has_value());
    EXPECT_STREQ(first->attribute("id").value(), "1");
    const auto all = XPath::nodesForXPath(m_doc, QStringLiteral("//item"));
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 2u);
}

TEST_F(XPathTest, NonElementsAndFailuresGiveNothing)
{
    // The union holds the text "one" and the second item. The text comes first in the document and
    // decides the result; the search does not go on to the next element.
    EXPECT_EQ(XPath::elementsForXPath(m_doc, QStringLiteral("//item[1]/text() | //item[2]")), std::nullopt)
        << "the first node found is text, although a later one is an element";
    EXPECT_EQ(XPath::elementsForXPath(m_doc, QStringLiteral("//item/@id")), std::nullopt);
    // One attribute among the matches voids the whole list, so callers never get the elements
    // alone.
    EXPECT_EQ(XPath::nodesForXPath(m_doc, QStringLiteral("//item | //item/@id")), std::nullopt);
    // No match gives an empty optional and not an empty list, so it looks the same to callers as a
    // failed query.
    EXPECT_EQ(XPath::nodesForXPath(m_doc, QStringLiteral("//missing")), std::nullopt);
    // The bracket is never closed, so the expression cannot be compiled; this must end in an empty
    // answer and not in an exception.
    EXPECT_EQ(XPath::elementsForXPath(m_doc, QStringLiteral("//item[")), std::nullopt);
    // A valid expression whose result is a number, not a set of nodes.
    EXPECT_EQ(XPath::nodesForXPath(m_doc, QStringLiteral("count(//item)")), std::nullopt);
}

// ---------------------------------------------------------------------------------------------

TEST(SortLabelTest, LongAndShortLabels)
{
    using Option = DefaultApplicationsGroupSortOption;
    // The flag picks the short title; with false the same option gives the long "Sort by" text.
    EXPECT_EQ(DefaultApplicationsSortMenu::columnTitle(Option::defaultApplication, true), QStringLiteral("App"));
    EXPECT_EQ(DefaultApplicationsSortMenu::columnTitle(Option::defaultApplication, false),
              QStringLiteral("Sort by Default Application"));
    EXPECT_EQ(DefaultApplicationsSortMenu::columnTitle(Option::applicationsCount, false),
              QStringLiteral("Sort by Supporting Applications Count"));
    EXPECT_EQ(DefaultApplicationsSortMenu::columnTitle(Option::ext, true), QStringLiteral("Extension"));
    // Raw values are fixed texts of their own and do not follow the enumerator names:
    // applicationsCount is written "sortByAppsCount". Renaming an enumerator must leave them as
    // they are.
    EXPECT_EQ(rawValue(Option::kind), QStringLiteral("sortByKind"));
    EXPECT_EQ(defaultApplicationsGroupSortOption(QStringLiteral("sortByAppsCount")), Option::applicationsCount);
    // An unknown text gives nothing, so the choice of a fallback is left to the caller.
    EXPECT_EQ(defaultApplicationsGroupSortOption(QStringLiteral("bogus")), std::nullopt);
}

} // namespace
} // namespace purgo
