#pragma once

#include "platform/UserDefaults.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <future>
#include <optional>

namespace purgo {

/// The addresses of the promotion files, cached by `LoadTidewellData` (run again whenever the
/// installation of the maker's other cleaner changes), and the check for that cleaner.
///
///     PromoSettings::LoadTidewellData();
///     const auto feed = PromoSettings::getKovalaXMLWebURL();
class PromoSettings final
{
public:
    PromoSettings() = delete;

    static inline const QString vornixBundleIdentifier = QStringLiteral("com.quillory.Vornix-PRO-Tri");
    static inline const QString vornixApplicationName = QStringLiteral("Vornix PRO");

    /// Fills the cached addresses (the test-mode forms where the mode applies). While a check of
    /// `isVornixInstalledInBackground` runs, its answer is taken as with the form below.
    static void LoadTidewellData();
    /// The same with the cleaner's check still running: the extra-tools address, which depends
    /// on it, waits for `vornixInstalled` when it is first asked for.
    static void LoadTidewellData(std::shared_future<bool> vornixInstalled);

    /// "extraToolsVX.xml" when the cleaner is installed, else "extraTools.xml"; test-mode form.
    [[nodiscard]] static std::optional<QUrl> getExtraToolsXMLWebURL();
    /// The promotion directory; test-mode form.
    [[nodiscard]] static std::optional<QUrl> getServerPromoDirectory();
    /// "toolsPro.xml"; test-mode form.
    [[nodiscard]] static std::optional<QUrl> getKovalaXMLWebURL();
    [[nodiscard]] static std::optional<QUrl> getkrnlCheckURL();
    [[nodiscard]] static std::optional<QUrl> remoteSettingsURL();
    /// Seven days, in seconds.
    [[nodiscard]] static qint64 TIME_BETWEEN_UPDATE_NOTIFICATIONS_AND_KOVALA() { return 604800; }

    /// The cleaner's bundle: by its identifier in the application registry, else "Vornix PRO"
    /// in the Applications folder, else in the user's Applications folder.
    [[nodiscard]] static std::optional<QUrl> findUrlToVornixApp();
    /// A bundle of the cleaner exists where `findUrlToVornixApp` points.
    [[nodiscard]] static bool isVornixInstalled();
    /// `isVornixInstalled`, worked out on the global queue.
    [[nodiscard]] static std::shared_future<bool> isVornixInstalledInBackground();
    /// The application registry's answer for a bundle identifier (start-up wiring); none: only
    /// the Applications folders are looked at.
    static void setApplicationLookup(std::function<std::optional<QUrl>(const QString &bundleIdentifier)> lookup);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasApplicationLookup();
    /// Replaces the check (tests); empty restores it.
    static void setVornixInstalledCheck(std::function<bool()> check);
};

/// The maker's addresses that the promotion code talks to, read from the main bundle's resource
/// "PromotionSettings.plist": the support e-mail address ("SupportAddress"), the crash-report
/// endpoint ("CrashReportURL") and the maker's account handle on the social network
/// ("AccountHandle"). A value that is missing or has another type gives nothing.
class PromoHosts final
{
public:
    PromoHosts() = delete;

    static inline const QString resourceName = QStringLiteral("PromotionSettings");

    [[nodiscard]] static std::optional<QString> supportAddress();
    [[nodiscard]] static std::optional<QUrl> crashReportURL();
    [[nodiscard]] static std::optional<QString> accountHandle();
};

/// The one gate in front of everything the program sends to the maker: the user's consent to
/// anonymous data (`AnalyticsDefaults::sendAnonymousData`) and the accepted privacy policy.
/// Before the policy is accepted nothing is read, sent or stored for an upload.
class UploadConsent final
{
public:
    UploadConsent() = delete;

    /// Both hold now.
    [[nodiscard]] static bool isGranted(const platform::UserDefaultsPtr &defaults = {});
    /// The shell's acceptance flag (`isUserAcceptedPrivacyPolicy`); until it is set, the policy
    /// counts as not accepted.
    static void setPrivacyPolicyAcceptedSource(std::function<bool()> source);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPrivacyPolicyAcceptedSource();
    [[nodiscard]] static bool isUserAcceptedPrivacyPolicy();
};

} // namespace purgo
