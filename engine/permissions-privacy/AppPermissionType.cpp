/*
 * Holds what the program knows about each privacy permission: its service identifier, icon and
 * settings link. One constant table, indexed by the kind's raw value, feeds nearly all the
 * lookups, so a kind is added or changed in its row. A second table maps further identifiers onto
 * the same kinds when a service name is read. Icons are drawn in code from the row's flags and the
 * raw value, once for all kinds, and then reused. Settings links depend on the system's major
 * version, and two kinds need a branch of their own there.
 */
#include "engine/permissions-privacy/AppPermissionType.h"

#include "engine/texts/AppPermissionsLocalizable.h"
#include "foundation/base/MacOSVersion.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

namespace {

// The facts about one kind. The strings are literals, so rows can be constant and nothing has to
// be freed.
struct PermissionKindRow
{
    AppPermissionType type;
    const char *service;
    bool folder;
    const char *icon;
    // True where the icon name refers to an image of the program's own, false where it is a symbol
    // name. It also selects the ring drawing below.
    bool ownImage;
    // The part of the settings link after the question mark, for macOS 13 and later; the next
    // field serves older systems. Location, for example, has "Privacy_Location" here and
    // "Privacy_LocationServices" there.
    const char *paneFrom13;
    const char *paneBefore13;
};

// One row per kind, in raw-value order. A null pane stands for a link of its own (see below).
constexpr PermissionKindRow kPermissionKinds[] = {
    {AppPermissionType::camera, "kTCCServiceCamera", false, "camera.fill", false, "Privacy_Camera", "Privacy_Camera"},
    {AppPermissionType::microphone, "kTCCServiceMicrophone", false, "mic.fill", false, "Privacy_Microphone", "Privacy_Microphone"},
    {AppPermissionType::screenRecording, "kTCCServiceScreenCapture", false, "rectangle.dashed.badge.record", false, "Privacy_ScreenCapture", "Privacy_ScreenCapture"},
    {AppPermissionType::location, "kTCCServiceLocation", false, "location.fill", false, "Privacy_Location", "Privacy_LocationServices"},
    {AppPermissionType::photos, "kTCCServicePhotos", false, "photo.fill", false, "Privacy_Photos", "Privacy_Photos"},
    {AppPermissionType::contacts, "kTCCServiceAddressBook", false, "person.crop.square.fill", false, "Privacy_Contacts", "Privacy_Contacts"},
    {AppPermissionType::calendar, "kTCCServiceCalendar", false, "calendar", false, "Privacy_Calendars", "Privacy_Calendars"},
    {AppPermissionType::reminders, "kTCCServiceReminders", false, "app_permission_reminders", true, "Privacy_Reminders", "Privacy_Reminders"},
    {AppPermissionType::fullDiskAccess, "kTCCServiceSystemPolicyAllFiles", true, "externaldrive.fill", false, "Privacy_AllFiles", "Privacy_AllFiles"},
    {AppPermissionType::accessibility, "kTCCServiceAccessibility", false, "app_permission_accessibility", true, "Privacy_Accessibility", "Privacy_Accessibility"},
    {AppPermissionType::automation, "kTCCServiceAppleEvents", false, "applescript.fill", false, "Privacy_Automation", "Privacy_Automation"},
    {AppPermissionType::inputMonitoring, "kTCCServiceListenEvent", false, "app_permission_listen_event", true, "Privacy_ListenEvent", "Privacy_ListenEvent"},
    {AppPermissionType::downloads, "kTCCServiceSystemPolicyDownloadsFolder", true, "folder.fill", false, "Privacy_FilesAndFolders", "Privacy_DownloadsFolder"},
    {AppPermissionType::documents, "kTCCServiceSystemPolicyDocumentsFolder", true, "folder.fill", false, "Privacy_FilesAndFolders", "Privacy_DocumentsFolder"},
    {AppPermissionType::desktop, "kTCCServiceSystemPolicyDesktopFolder", true, "folder.fill", false, "Privacy_FilesAndFolders", "Privacy_DesktopFolder"},
    {AppPermissionType::mediaLibrary, "kTCCServiceMediaLibrary", false, "music.note.house.fill", false, "Privacy_Media", "Privacy_Media"},
    {AppPermissionType::speechRecognition, "kTCCServiceSpeechRecognition", false, "app_permission_speech_recognition", true, "Privacy_SpeechRecognition", "Privacy_SpeechRecognition"},
    {AppPermissionType::bluetooth, "kTCCServiceBluetoothAlways", false, "wave.3.right", false, "Privacy_Bluetooth", "Privacy_Bluetooth"},
    {AppPermissionType::focusStatus, "kTCCServiceFocusStatus", false, "moon.fill", false, "Privacy_Focus", nullptr},
    {AppPermissionType::motionAndFitness, "kTCCServiceMotion", false, "figure.walk", false, "Privacy_Motion", "Privacy"},
    {AppPermissionType::homeData, "kTCCServiceWillow", false, "house.fill", false, "Privacy_HomeKit", "Privacy_HomeKit"},
    {AppPermissionType::audioCapture, "kTCCServiceAudioCapture", false, "waveform", false, "Privacy_AudioCapture", "Privacy"},
    {AppPermissionType::developerTools, "kTCCServiceDeveloperTool", false, "hammer.fill", false, "Privacy_DevTools", "Privacy_DevTools"},
    {AppPermissionType::endpointSecurity, "kTCCServiceEndpointSecurityClient", false, "shield.fill", false, nullptr, "General"},
    {AppPermissionType::networkVolumes, "kTCCServiceSystemPolicyNetworkVolumes", true, "externaldrive.connected.to.line.below.fill", false, "Privacy_FilesAndFolders", "Privacy_NetworkVolume"},
    {AppPermissionType::removableVolumes, "kTCCServiceSystemPolicyRemovableVolumes", true, "externaldrive.fill.badge.plus", false, "Privacy_FilesAndFolders", "Privacy_RemovableVolume"},
    {AppPermissionType::sysAdminFiles, "kTCCServiceSystemPolicySysAdminFiles", true, "gearshape.fill", false, "Privacy_FilesAndFolders", "Privacy"},
    {AppPermissionType::appManagement, "kTCCServiceSystemPolicyAppBundles", false, "app.badge.fill", false, "Privacy_AppBundles", "Privacy"},
    {AppPermissionType::passkeys, "kTCCServiceWebBrowserPublicKeyCredential", false, "key.fill", false, "Privacy_PasskeyAccess", "Privacy"},
};
// Catches a missing or surplus row, but not two rows in the wrong order. The order has to be kept
// by hand, because rowOf finds a row by position alone.
static_assert(std::size(kPermissionKinds) == AppPermissionTypes::count);

// Indexes without a range check, so the type must be a real kind. Numbers from outside go through
// fromRawValue first.
const PermissionKindRow &rowOf(AppPermissionType type)
{
    return kPermissionKinds[static_cast<int>(type)];
}

// Further identifiers filed under a kind, tried before the kinds' own identifiers, in this order.
struct ServiceAlias
{
    const char *service;
    AppPermissionType type;
};
// Some entries repeat a kind's own identifier and give the same answer as its row. The others make
// the mapping one-way: "kTCCServicePostEvent" reads as inputMonitoring, whose tccService is
// "kTCCServiceListenEvent".
constexpr ServiceAlias kServiceAliases[] = {
    {"kTCCServiceContactsFull", AppPermissionType::contacts},
    {"kTCCServiceContactsLimited", AppPermissionType::contacts},
    {"kTCCServiceAddressBook", AppPermissionType::contacts},
    {"kTCCServicePhotos", AppPermissionType::photos},
    {"kTCCServicePhotosAdd", AppPermissionType::photos},
    {"kTCCServiceLocation", AppPermissionType::location},
    {"kTCCServiceLiverpool", AppPermissionType::location},
    {"kTCCServiceListenEvent", AppPermissionType::inputMonitoring},
    {"kTCCServicePostEvent", AppPermissionType::inputMonitoring},
};

QColor permissionIconColour(AppPermissionType type)
{
    // Spread the hues over the kinds so that neighbouring cards differ.
    const int raw = static_cast<int>(type);
    // Each step moves the hue by 47 degrees and wraps at 360: raw value 1 gives 47, 7 gives 329
    // and 8 gives 16. As 47 and 360 share no factor, no hue repeats within the table.
    return QColor::fromHsv((raw * 47) % 360, 150, 210);
}

// Paints a rounded, coloured tile with a white mark on a transparent square. The mark follows the
// row's two flags and the raw value; the icon name plays no part in it. No row sets both flags, so
// the order of the first two branches does not matter today.
QImage drawPermissionIcon(AppPermissionType type)
{
    constexpr int side = 48;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(permissionIconColour(type));
    painter.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), 10, 10);
    painter.setBrush(QColor(255, 255, 255, 235));
    if (rowOf(type).folder) {
        // A folder: tab and body.
        painter.drawRoundedRect(QRectF(11, 15, 12, 6), 2, 2);
        // The body starts at 18, inside the tab's span of 15 to 21, so the two shapes join without
        // a gap.
        painter.drawRoundedRect(QRectF(11, 18, 26, 16), 3, 3);
    } else if (rowOf(type).ownImage) {
        // Our own images: a ring with a dot.
        painter.setPen(QPen(QColor(255, 255, 255, 235), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(13, 13, 22, 22));
        // The ring needed a pen and no brush. The pen goes off again before the dot, or its stroke
        // would make the dot larger.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 235));
        painter.drawEllipse(QRectF(21, 21, 6, 6));
    } else {
        // A symbol: a shield-like mark whose notch count follows the kind.
        QPainterPath mark;
        mark.moveTo(24, 11);
        mark.lineTo(36, 17);
        mark.lineTo(33, 32);
        mark.lineTo(24, 38);
        mark.lineTo(15, 32);
        mark.lineTo(12, 17);
        mark.closeSubpath();
        painter.drawPath(mark);
        // The dots take the tile's own colour, so they look like holes in the white mark.
        painter.setBrush(permissionIconColour(type));
        // Gives one to four dots, repeating every four kinds. Four dots start at 17, 21, 25 and 29
        // and end at 32, still inside the mark.
        const int dots = static_cast<int>(type) % 4 + 1;
        for (int i = 0; i < dots; ++i)
            painter.drawEllipse(QRectF(17 + i * 4, 22, 3, 3));
    }
    return image;
}

} // namespace

const std::array<AppPermissionType, AppPermissionTypes::count> &AppPermissionTypes::allCases()
{
    static const std::array<AppPermissionType, count> cases = [] {
        std::array<AppPermissionType, count> all{};
        // The cast relies on raw values running from 0 to count - 1 without gaps, as the table
        // does.
        for (int i = 0; i < count; ++i)
            all[i] = static_cast<AppPermissionType>(i);
        return all;
    }();
    return cases;
}

std::optional<AppPermissionType> AppPermissionTypes::fromRawValue(qint64 rawValue)
{
    // The check is made on the full 64-bit number before the cast, so a huge value cannot be cut
    // down to a valid kind.
    if (rawValue < 0 || rawValue >= count)
        return std::nullopt;
    return static_cast<AppPermissionType>(rawValue);
}

// Compares whole identifiers, case included. An identifier in neither table gives no kind, and
// callers have to handle that.
std::optional<AppPermissionType> AppPermissionTypes::fromService(const QString &service)
{
    for (const ServiceAlias &alias : kServiceAliases) {
        if (service == QLatin1String(alias.service))
            return alias.type;
    }
    for (const PermissionKindRow &row : kPermissionKinds) {
        if (service == QLatin1String(row.service))
            return row.type;
    }
    return std::nullopt;
}

QString AppPermissionTypes::tccService(AppPermissionType type)
{
    return QString::fromLatin1(rowOf(type).service);
}

bool AppPermissionTypes::isFolderAccess(AppPermissionType type)
{
    return rowOf(type).folder;
}

QString AppPermissionTypes::title(AppPermissionType type)
{
    // The text is looked up by raw number, so the titles have to follow the same numbering as the
    // table.
    return AppPermissionsLocalizable::titleForPermissionType(static_cast<int>(type));
}

QString AppPermissionTypes::iconName(AppPermissionType type)
{
    return QString::fromLatin1(rowOf(type).icon);
}

bool AppPermissionTypes::isOwnImage(AppPermissionType type)
{
    return rowOf(type).ownImage;
}

QImage AppPermissionTypes::icon(AppPermissionType type)
{
    // The first call draws the icons of all kinds; later calls only hand one out. QImage shares
    // its pixels until written to, so a caller that paints on its copy leaves this one unchanged.
    static const std::array<QImage, count> images = [] {
        std::array<QImage, count> all;
        for (int i = 0; i < count; ++i)
            all[i] = drawPermissionIcon(static_cast<AppPermissionType>(i));
        return all;
    }();
    return images[static_cast<int>(type)];
}

// Builds the link for a given major version, which lets callers ask about a system other than the
// running one. Photos gives "com.apple.settings.PrivacySecurity.extension?Privacy_Photos" for 14
// and "com.apple.preference.security?Privacy_Photos" for 12, each after the common scheme.
std::optional<QUrl> AppPermissionTypes::settingsURL(AppPermissionType type, int majorVersion)
{
    QString link;
    const PermissionKindRow &row = rowOf(type);
    if (majorVersion >= 13) {
        // This kind is managed among the system extensions from 13 on. Its row has a null pane for
        // these versions, so it must be caught before the pane is appended.
        if (type == AppPermissionType::endpointSecurity)
            link = QStringLiteral("x-apple.systempreferences:com.apple.ExtensionsPreferences?extensionPointIdentifier="
                                  "com.apple.system_extension.endpoint_security.extension-point");
        else
            link = QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?")
                + QLatin1String(row.paneFrom13);
    } else {
        QString anchor;
        // The row's older pane is null here because one string would not do: version 12 gets
        // "Privacy_Focus" and 11 or earlier the general "Privacy".
        if (type == AppPermissionType::focusStatus)
            anchor = majorVersion >= 12 ? QStringLiteral("Privacy_Focus") : QStringLiteral("Privacy");
        else
            anchor = QString::fromLatin1(row.paneBefore13);
        link = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor;
    }
    // Strict mode refuses a malformed link instead of repairing it, so a bad table entry shows up
    // as no URL.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> AppPermissionTypes::settingsURL(AppPermissionType type)
{
    const MacOSVersion &version = MacOSVersion::GetInstance();
    // The link changes only at 12 and 13, so three values are enough: 13 also stands for later
    // systems and 11 for everything older than 12.
    int major = 13;
    if (!version.isMacOSHasVersion(QStringLiteral("13.0"), false, true))
        major = version.isMacOSHasVersion(QStringLiteral("12.0"), false, true) ? 12 : 11;
    return settingsURL(type, major);
}

} // namespace purgo
