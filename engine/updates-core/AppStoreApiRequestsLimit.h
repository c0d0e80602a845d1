#pragma once

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <mutex>
#include <optional>

namespace purgo {

/// Spaces the App Store lookups of a scan: before each lookup the caller asks how long to wait and
/// sleeps that long. Each call reserves a slot, so every call must be followed by its lookup.
///
/// Slots follow each other at least `spacing` apart: 0 s while fewer than 20 lookups were made
/// recently, 2 s from 20 on, 3 s from 30 on; after more than 60 s without a lookup the count
/// starts again. Every granted slot counts. Time is the clock's monotonic time, so a system clock
/// set back never asks for a long wait. Thread-safe: concurrent callers get distinct, increasing
/// slots.
///
///     const quint32 wait = limit.delayBeforeNextRequest();
///     QThread::sleep(wait);
///     lookUp();
class AppStoreApiRequestsLimit final
{
public:
    /// A null clock is the default clock.
    explicit AppStoreApiRequestsLimit(platform::ClockPtr clock = {});

    static constexpr double resetInterval = 60.0;

    /// Whole seconds to wait before the next lookup.
    [[nodiscard]] std::uint32_t delayBeforeNextRequest();

    /// The number of recent lookups (tests).
    [[nodiscard]] std::int64_t counter() const;

private:
    const platform::ClockPtr m_clock;
    mutable std::mutex m_sync;
    qint64 m_lasRequestDate; // monotonic milliseconds: the start of the latest granted slot
    std::int64_t m_counter = 0;
};

/// The address of the App Store's lookup service: the base address in the setting
/// "UpdaterAppStoreLookupAddress" (default "https://itunes.apple.com") with the path "/lookup".
/// Only HTTPS addresses are used; plain http to 127.0.0.1 only when a test allows it.
class AppStoreLookupEndpoint final
{
public:
    static inline const QString AddressKey = QStringLiteral("UpdaterAppStoreLookupAddress");
    static inline const QString DefaultAddress = QStringLiteral("https://itunes.apple.com");

    /// Null defaults: the standard user defaults.
    explicit AppStoreLookupEndpoint(platform::UserDefaultsPtr defaults = {}, bool allowLoopbackHttp = false);

    /// The base address from the setting (its default registered).
    [[nodiscard]] QUrl baseAddress() const;
    [[nodiscard]] bool isAllowedUrl(const QUrl &url) const;

    /// The lookup address for an application: query items "bundleId", "entity" ("macSoftware" for
    /// a wrapped iPhone or iPad application, else "desktopSoftware") and, when the user's region
    /// is known, "country". Nothing when the base address is not allowed.
    [[nodiscard]] std::optional<QUrl> lookupURL(const QString &bundleIdentifier, bool isWrappedIOSApp,
                                                const std::optional<QString> &regionCode) const;

private:
    platform::UserDefaultsPtr m_defaults;
    bool m_allowLoopbackHttp = false;
};

} // namespace purgo
