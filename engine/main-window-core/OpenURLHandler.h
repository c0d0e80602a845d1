#pragma once

#include "engine/apps/protocols/ScreenState.h"
#include "platform/Clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Opens a screen of the main window for a URL such as "purgo://openTab?tab=extensions". Only
/// the host "openTab" (exactly so: the host is read as written) is served; the first query item
/// named "tab" names the screen, or "openWith" for the default-applications window. A URL whose
/// host is "showUpgradeWindowIfHasOne" runs the upgrade block instead.
///
///     OpenURLHandler::shared()->onAppDidFinishLaunching();
///     OpenURLHandler::shared()->setOpenScreenStateBlock([](ScreenState s) { show(s); return true; });
///     OpenURLHandler::shared()->handleOpenWithURLs({QStringLiteral("purgo://openTab?tab=remains")});
///
/// Until launching finished and during the 5 s after it, a URL is performed 1 s later; later URLs
/// at once. Main thread.
class OpenURLHandler final : public std::enable_shared_from_this<OpenURLHandler>
{
    struct Private
    {
    };

public:
    /// The "tab" item of an "openTab" URL: `isOpenTab` false for any other URL (skipped).
    struct TabRequest
    {
        bool isOpenTab = false;
        /// The value of the first "tab" item; none without one or when it has no "=".
        std::optional<QString> tab;
    };

    static constexpr qint64 LaunchWindowMs = 5000;
    static constexpr qint64 DeferralMs = 1000;
    /// How long after a "showUpgradeWindowIfHasOne" URL the upgrade block runs.
    static constexpr qint64 UpgradeDelayMs = 300;

    /// `clock` gives the launch date and drives the deferral; null uses the default clock.
    explicit OpenURLHandler(Private, platform::ClockPtr clock);
    [[nodiscard]] static std::shared_ptr<OpenURLHandler> make(platform::ClockPtr clock = {});

    /// The process-wide handler, made on first use.
    [[nodiscard]] static std::shared_ptr<OpenURLHandler> shared();
    /// Replaces it (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<OpenURLHandler> handler);

    [[nodiscard]] const std::optional<QDateTime> &launchDate() const { return m_launchDate; }
    /// Launching finished now.
    void onAppDidFinishLaunching();

    /// Shows a screen of the main window (the answer is ignored).
    void setOpenScreenStateBlock(std::function<bool(ScreenState)> block) { m_openScreenStateBlock = std::move(block); }
    /// Shows the default-applications window (the answer is ignored).
    void setOpenDefaultApps(std::function<bool()> block) { m_openDefaultApps = std::move(block); }
    /// Whether the program has set the screen and Open With blocks.
    [[nodiscard]] bool hasScreenBlocks() const { return m_openScreenStateBlock && m_openDefaultApps; }
    /// Checks for a newer version of the program and offers it; run on the main queue
    /// `UpgradeDelayMs` after a URL whose host is "showUpgradeWindowIfHasOne" [nothing].
    void setPerformUpgradeIfExists(std::function<void()> block) { m_performUpgradeIfExists = std::move(block); }
    [[nodiscard]] const std::function<void()> &performUpgradeIfExists() const { return m_performUpgradeIfExists; }
    /// Where the line "tab = <value>" of each served URL goes [standard output].
    void setDiagnosticWriter(std::function<void(const QString &line)> writer) { m_diagnostic = std::move(writer); }

    /// Serves each URL in order, each with its own deferral.
    void handleOpenWithURLs(const QStringList &urls);
    /// Performs one tab value; none, an unset block or an unknown value does nothing.
    void openTab(const std::optional<QString> &tab) const;

    /// Whether a URL text's host is exactly "showUpgradeWindowIfHasOne".
    [[nodiscard]] static bool isUpgradeURL(QStringView url);
    /// Reads a URL text: a scheme, "//", a host exactly "openTab", then an optional path and query.
    [[nodiscard]] static TabRequest parseURL(QStringView url);
    /// The screen of a tab value (compared exactly); none for "openWith" and unknown values.
    [[nodiscard]] static std::optional<ScreenState> screenStateForTab(const QString &tab);

private:
    [[nodiscard]] platform::ClockPtr clock() const;

    platform::ClockPtr m_clock;
    std::optional<QDateTime> m_launchDate;
    std::function<bool(ScreenState)> m_openScreenStateBlock;
    std::function<bool()> m_openDefaultApps;
    std::function<void()> m_performUpgradeIfExists;
    std::function<void(const QString &)> m_diagnostic;
};

} // namespace purgo
