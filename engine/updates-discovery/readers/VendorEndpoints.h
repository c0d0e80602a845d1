#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// The hosts of vendors' update servers. Each is one setting of the standard user defaults,
/// "UpdaterHost.<name>", with a built-in HTTPS default; a setting that is no http(s) origin
/// (scheme and host, optional port, nothing else) counts as missing, and the default serves.
/// Domains (the S3 and Spaces service domains) are bare host names; accounts are plain texts.
///
/// Addresses are put together from parts, never from address text: the origin, a path whose
/// variable pieces are encoded with `pathComponent`, and query items whose names and values
/// are encoded here.
///
///     auto url = VendorEndpoints::address(VendorEndpoints::gitHub,
///                                         "/" + VendorEndpoints::pathComponent(owner) + "/releases");
class VendorEndpoints final
{
public:
    VendorEndpoints() = delete;

    using QueryItems = QList<QPair<QString, QString>>;

    // Origins ("https://host").
    static inline const QString gitHub = QStringLiteral("GitHub");
    static inline const QString mailMaven = QStringLiteral("MailMaven");
    static inline const QString textSoap = QStringLiteral("TextSoap");
    static inline const QString protonVPN = QStringLiteral("ProtonVPN");
    static inline const QString rogueAmoeba = QStringLiteral("RogueAmoeba");
    static inline const QString prism = QStringLiteral("Prism");
    static inline const QString whatsApp = QStringLiteral("WhatsApp");
    static inline const QString teamViewer = QStringLiteral("TeamViewer");
    static inline const QString tunnelblick = QStringLiteral("Tunnelblick");
    static inline const QString vlc = QStringLiteral("VLC");
    static inline const QString camtasia = QStringLiteral("Camtasia");
    static inline const QString acorn = QStringLiteral("Acorn");
    static inline const QString kagi = QStringLiteral("Kagi");
    static inline const QString boringNotch = QStringLiteral("BoringNotch");
    static inline const QString transmission = QStringLiteral("Transmission");
    static inline const QString tinkerTool = QStringLiteral("TinkerTool");
    static inline const QString carbonCopyCloner = QStringLiteral("CarbonCopyCloner");
    static inline const QString cCommand = QStringLiteral("CCommand");
    static inline const QString videoProc = QStringLiteral("VideoProc");
    static inline const QString videoProcDownload = QStringLiteral("VideoProcDownload");
    static inline const QString wondershare = QStringLiteral("Wondershare");
    static inline const QString warp = QStringLiteral("Warp");
    static inline const QString warpDownload = QStringLiteral("WarpDownload");
    static inline const QString iStatMenus = QStringLiteral("iStatMenus");
    static inline const QString streamDeck = QStringLiteral("StreamDeck");
    static inline const QString snipaste = QStringLiteral("Snipaste");
    static inline const QString snipasteDownload = QStringLiteral("SnipasteDownload");
    static inline const QString koingo = QStringLiteral("Koingo");
    static inline const QString syncTwoFolders = QStringLiteral("SyncTwoFolders");
    static inline const QString electronUpdates = QStringLiteral("ElectronUpdates");
    static inline const QString cursorUpdates = QStringLiteral("CursorUpdates");
    static inline const QString jabra = QStringLiteral("Jabra");
    static inline const QString ppTube = QStringLiteral("PPTube");
    static inline const QString zed = QStringLiteral("Zed");
    static inline const QString qoder = QStringLiteral("Qoder");
    static inline const QString siteSucker = QStringLiteral("SiteSucker");
    static inline const QString homebrewCasks = QStringLiteral("HomebrewCasks");
    static inline const QString omni = QStringLiteral("Omni");
    static inline const QString qnap = QStringLiteral("QNAP");
    static inline const QString cisdem = QStringLiteral("Cisdem");
    static inline const QString exodusConfig = QStringLiteral("ExodusConfig");
    static inline const QString exodusUpdates = QStringLiteral("ExodusUpdates");
    static inline const QString poe = QStringLiteral("Poe");
    // Domains ("amazonaws.com").
    static inline const QString s3Domain = QStringLiteral("S3");
    static inline const QString spacesDomain = QStringLiteral("Spaces");
    // Accounts.
    static inline const QString tabbyOwner = QStringLiteral("TabbyOwner");

    /// "UpdaterHost." + name.
    [[nodiscard]] static QString settingKey(const QString &name);
    /// Every built-in default, by setting key.
    [[nodiscard]] static QMap<QString, QString> builtInDefaults();
    /// Registers the built-in defaults in the standard user defaults.
    static void registerDefaults();

    /// The configured origin of `name` ("https://host[:port]"), else the built-in one; nothing for
    /// an unknown name.
    [[nodiscard]] static std::optional<QUrl> origin(const QString &name);
    /// The configured text of a domain or account, else the built-in one (empty when unknown).
    [[nodiscard]] static QString text(const QString &name);

    /// The origin of `name` with `encodedPath` (pieces already encoded) and the query items
    /// (encoded here; none: no query). Nothing when the origin is unknown or the result invalid.
    [[nodiscard]] static std::optional<QUrl> address(const QString &name, const QString &encodedPath, const QueryItems &query = {});
    /// `origin` (any absolute http(s) address) with its path replaced and the query set as above.
    [[nodiscard]] static std::optional<QUrl> withPath(const QUrl &origin, const QString &encodedPath, const QueryItems &query = {});

    /// One path component, percent-encoded ("/" included), so that it stays one component.
    [[nodiscard]] static QString pathComponent(const QString &text);
    /// True when `text` can stand as one component of a path: not empty, not "." or "..", no
    /// "/", "\\" or control character.
    [[nodiscard]] static bool isSinglePathComponent(const QString &text);
};

/// The address with its query set to name=value for every name of `order` that `parameters`
/// holds, in that order, names and values encoded. No parameters: the address unchanged; an
/// empty order: the query as it was. Nothing when the address is not valid before or after.
[[nodiscard]] std::optional<QUrl> addingQueryParameters(const QUrl &url, const QMap<QString, QString> &parameters,
                                                        const QStringList &order);

/// `url` with one more path component appended (encoded), keeping a trailing "/" out of doubling.
[[nodiscard]] QUrl appendingPathComponent(const QUrl &url, const QString &component);

} // namespace purgo
