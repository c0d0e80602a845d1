// Permission kinds: service identifiers to kinds (aliases first), the coded columns, the folder
// split, names and settings links per system version.
#include "engine/permissions-privacy/AppPermissionType.h"
#include "engine/permissions-privacy/TCCEntry.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Pins the fixed tables that turn privacy-database text into permission kinds and kinds into what
// people see. One path runs from a service identifier or a coded column to an enum value, with
// nothing returned for text outside the table; the other runs from a kind to its title, icon and
// settings link. The tests share no state and read no database, so they can run in any order.
// Several loop over `allCases()`, so a newly added kind is checked there at once, and the counts
// of 29 have to change with it.
TEST(PermissionKindsTest, ServiceIdentifiersMapToKinds)
{
    struct Row { const char *service; std::optional<AppPermissionType> kind; };
    // Several identifiers may lead to one kind: the three contacts identifiers all give
    // `contacts`. The last four rows show that the match is exact, since a lower-case letter, a
    // leading space, an empty text or an identifier without a kind gives nothing.
    const Row rows[] = {
        {"kTCCServiceCamera", AppPermissionType::camera},
        {"kTCCServiceContactsLimited", AppPermissionType::contacts},
        {"kTCCServiceContactsFull", AppPermissionType::contacts},
        {"kTCCServiceAddressBook", AppPermissionType::contacts},
        {"kTCCServicePostEvent", AppPermissionType::inputMonitoring},
        {"kTCCServiceListenEvent", AppPermissionType::inputMonitoring},
        {"kTCCServiceLiverpool", AppPermissionType::location},
        {"kTCCServicePhotosAdd", AppPermissionType::photos},
        {"kTCCServiceWillow", AppPermissionType::homeData},
        {"kTCCServiceScreenCapture", AppPermissionType::screenRecording},
        {"kTCCServiceAudioCapture", AppPermissionType::audioCapture},
        {"kTCCServiceWebBrowserPublicKeyCredential", AppPermissionType::passkeys},
        {"kTCCServicecamera", std::nullopt},
        {"", std::nullopt},
        {"kTCCServiceUbiquity", std::nullopt},
        {" kTCCServiceCamera", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.service);
        EXPECT_EQ(AppPermissionTypes::fromService(QString::fromLatin1(row.service)), row.kind);
    }
    // Every kind's own identifier gives that kind back.
    for (AppPermissionType kind : AppPermissionTypes::allCases())
        EXPECT_EQ(AppPermissionTypes::fromService(AppPermissionTypes::tccService(kind)), kind);
}

TEST(PermissionKindsTest, RawValuesAndFolderKinds)
{
    EXPECT_EQ(AppPermissionTypes::allCases().size(), 29u);
    // With 29 kinds the raw values run from 0 to 28, so 28 is the last valid one, and 29 and -1
    // fall just outside the range on either side.
    EXPECT_EQ(AppPermissionTypes::fromRawValue(28), AppPermissionType::passkeys);
    EXPECT_EQ(AppPermissionTypes::fromRawValue(29), std::nullopt);
    EXPECT_EQ(AppPermissionTypes::fromRawValue(-1), std::nullopt);
    QList<AppPermissionType> folders;
    for (AppPermissionType kind : AppPermissionTypes::allCases()) {
        if (AppPermissionTypes::isFolderAccess(kind))
            folders.append(kind);
    }
    // List equality compares positions too, so this pins the order of `allCases()` among the
    // folder kinds as well as their membership.
    EXPECT_EQ(folders, (QList<AppPermissionType>{AppPermissionType::fullDiskAccess, AppPermissionType::downloads,
                                                 AppPermissionType::documents, AppPermissionType::desktop,
                                                 AppPermissionType::networkVolumes, AppPermissionType::removableVolumes,
                                                 AppPermissionType::sysAdminFiles}));
    EXPECT_FALSE(AppPermissionTypes::isFolderAccess(AppPermissionType::appManagement));
}

TEST(PermissionKindsTest, CodedColumnsByRawValue)
{
    // Reasons are accepted from 1 to 12. 0 is no reason although it is a number, and 13 is the
    // first value past the end.
    EXPECT_EQ(tccAuthReasonFromRaw(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(tccAuthReasonFromRaw(QStringLiteral("1")), TCCAuthReason::error);
    EXPECT_EQ(tccAuthReasonFromRaw(QStringLiteral("12")), TCCAuthReason::appTypePolicy);
    EXPECT_EQ(tccAuthReasonFromRaw(QStringLiteral("13")), std::nullopt);
    EXPECT_EQ(tccAuthValueFromRaw(QStringLiteral("3")), TCCAuthValue::limited);
    EXPECT_EQ(tccAuthValueFromRaw(QStringLiteral("4")), std::nullopt);
    // The text has to be the code exactly as written: "02" would be 2 as a number, yet it gives
    // nothing.
    EXPECT_EQ(tccAuthValueFromRaw(QStringLiteral("02")), std::nullopt);
    EXPECT_EQ(tccClientTypeFromRaw(QStringLiteral("1")), TCCClientType::absolutePath);
    EXPECT_EQ(tccClientTypeFromRaw(QStringLiteral("2")), std::nullopt);
    // A null string, the text a NULL column may leave, gives no client type instead of falling
    // back to 0.
    EXPECT_EQ(tccClientTypeFromRaw(QString()), std::nullopt);

    TCCEntry entry;
    // Limited access counts as granted just as full access does. A missing decision counts as not
    // granted, so an unknown code in the column can never grant anything.
    for (auto [value, granted] : {std::pair{std::optional(TCCAuthValue::limited), true},
                                  std::pair{std::optional(TCCAuthValue::allowed), true},
                                  std::pair{std::optional(TCCAuthValue::unknown), false},
                                  std::pair{std::optional(TCCAuthValue::denied), false},
                                  std::pair{std::optional<TCCAuthValue>(), false}}) {
        entry.authValue = value;
        EXPECT_EQ(entry.isGranted(), granted);
    }
}

TEST(PermissionKindsTest, SettingsLinksFollowTheSystemVersion)
{
    // The first letter of `link` picks the prefix, B for the older one and N for the one used from
    // 13 on, and `mid(2)` drops the letter and the colon. "N:Privacy_Motion" thus becomes `from13`
    // followed by "Privacy_Motion".
    struct Row { AppPermissionType kind; int major; const char *link; };
    const QString before = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?");
    const QString from13 = QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?");
    // The prefix changes at 13, but an anchor can change at another version: `focusStatus` gets
    // its own anchor at 12, still behind the older prefix. `desktop` goes the other way and gives
    // up its own anchor for the shared files-and-folders one at 13.
    const Row rows[] = {
        {AppPermissionType::motionAndFitness, 12, "B:Privacy"},
        {AppPermissionType::motionAndFitness, 13, "N:Privacy_Motion"},
        {AppPermissionType::focusStatus, 11, "B:Privacy"},
        {AppPermissionType::focusStatus, 12, "B:Privacy_Focus"},
        {AppPermissionType::focusStatus, 14, "N:Privacy_Focus"},
        {AppPermissionType::desktop, 13, "N:Privacy_FilesAndFolders"},
        {AppPermissionType::desktop, 12, "B:Privacy_DesktopFolder"},
        {AppPermissionType::location, 12, "B:Privacy_LocationServices"},
        {AppPermissionType::camera, 13, "N:Privacy_Camera"},
        {AppPermissionType::endpointSecurity, 12, "B:General"},
    };
    for (const Row &row : rows) {
        const QString spec = QString::fromLatin1(row.link);
        const QString expected = (spec.startsWith(QLatin1Char('B')) ? before : from13) + spec.mid(2);
        SCOPED_TRACE(expected.toStdString());
        const auto url = AppPermissionTypes::settingsURL(row.kind, row.major);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), expected);
    }
    // From 13 on this kind uses neither prefix, so it cannot be a row of the table above and is
    // compared as a whole link.
    EXPECT_EQ(AppPermissionTypes::settingsURL(AppPermissionType::endpointSecurity, 13)->toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.ExtensionsPreferences?extensionPointIdentifier="
                             "com.apple.system_extension.endpoint_security.extension-point"));
    // Every stored link parses on both sides of the split.
    for (AppPermissionType kind : AppPermissionTypes::allCases()) {
        EXPECT_TRUE(AppPermissionTypes::settingsURL(kind, 12).has_value());
        EXPECT_TRUE(AppPermissionTypes::settingsURL(kind, 13).has_value());
    }
}

TEST(PermissionKindsTest, NamesAndIcons)
{
    EXPECT_EQ(AppPermissionTypes::title(AppPermissionType::homeData), QStringLiteral("Home Data"));
    EXPECT_EQ(AppPermissionTypes::title(AppPermissionType::motionAndFitness), QStringLiteral("Motion & Fitness"));
    // The title belongs to the kind, not to the identifier, so an alias such as the add-only
    // photos service shows the plain "Photos".
    EXPECT_EQ(AppPermissionTypes::title(*AppPermissionTypes::fromService(QStringLiteral("kTCCServicePhotosAdd"))),
              QStringLiteral("Photos"));
    EXPECT_EQ(AppPermissionTypes::title(*AppPermissionTypes::fromService(QStringLiteral("kTCCServiceLiverpool"))),
              QStringLiteral("Location"));
    QSet<QString> titles;
    for (AppPermissionType kind : AppPermissionTypes::allCases()) {
        EXPECT_FALSE(AppPermissionTypes::icon(kind).isNull());
        titles.insert(AppPermissionTypes::title(kind));
    }
    // The set drops duplicates, so a size of 29 proves that no two kinds share a title.
    EXPECT_EQ(titles.size(), 29);
    EXPECT_TRUE(AppPermissionTypes::isOwnImage(AppPermissionType::speechRecognition));
    // A kind with its own image names that image here, while `camera` gives a symbol name.
    // `isOwnImage` tells which sort of name it is.
    EXPECT_EQ(AppPermissionTypes::iconName(AppPermissionType::speechRecognition),
              QStringLiteral("app_permission_speech_recognition"));
    EXPECT_EQ(AppPermissionTypes::iconName(AppPermissionType::camera), QStringLiteral("camera.fill"));
}

} // namespace
} // namespace purgo
