/*
 * Paces the App Store lookups and builds their addresses. The limit hands out start times under a
 * lock and tells the caller how long to sleep; the endpoint checks the configured base address
 * before it adds the path and query. Neither sends a request itself.
 */
#include "platform/Clock.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"

#include "platform/HttpClient.h"

#include <algorithm>

namespace purgo {

// The start time is read from m_clock, since the parameter may have been moved from. This relies
// on m_clock being declared before m_lasRequestDate.
AppStoreApiRequestsLimit::AppStoreApiRequestsLimit(platform::ClockPtr clock)
    : m_clock(clock ? std::move(clock) : platform::Clock::defaultClock())
    , m_lasRequestDate(m_clock->monotonicNow())
{
}

std::uint32_t AppStoreApiRequestsLimit::delayBeforeNextRequest()
{
    qint64 slot = 0;
    {
        std::lock_guard guard(m_sync);
        // Negative while the latest slot still lies in the future, as in a burst of calls.
        const double elapsed = double(m_clock->monotonicNow() - m_lasRequestDate) / 1000.0;
        if (elapsed > resetInterval)
            m_counter = 0;
        const double spacing = m_counter < 20 ? 0.0 : m_counter < 30 ? 2.0 : 3.0;
        if (spacing < elapsed)
            m_lasRequestDate = m_clock->monotonicNow();
        // In a burst the slots queue up: with 20 calls at time 0, the 21st gets 2 s, the 22nd 4 s
        // and the 30th 20 s; the 31st adds 3 s and gets 23 s.
        m_lasRequestDate += qint64(spacing * 1000.0);
        // The slot is granted: it counts towards the spacing of the next ones.
        ++m_counter;
        slot = m_lasRequestDate;
    }
    const qint64 waitMs = slot - m_clock->monotonicNow();
    return waitMs <= 0 ? 0u : std::uint32_t(waitMs / 1000);
}

std::int64_t AppStoreApiRequestsLimit::counter() const
{
    std::lock_guard guard(m_sync);
    return m_counter;
}

// ---------------------------------------------------------------------------------------------

AppStoreLookupEndpoint::AppStoreLookupEndpoint(platform::UserDefaultsPtr defaults, bool allowLoopbackHttp)
    : m_defaults(defaults ? std::move(defaults) : platform::UserDefaults::standard())
    , m_allowLoopbackHttp(allowLoopbackHttp)
{
}

QUrl AppStoreLookupEndpoint::baseAddress() const
{
    m_defaults->registerDefaults({{AddressKey, DefaultAddress}});
    // Strict parsing makes a malformed setting an invalid address instead of a repaired one.
    return QUrl(m_defaults->string(AddressKey, DefaultAddress), QUrl::StrictMode);
}

bool AppStoreLookupEndpoint::isAllowedUrl(const QUrl &url) const
{
    return platform::HttpClient::isSecureOrTestLoopback(url, m_allowLoopbackHttp);
}

std::optional<QUrl> AppStoreLookupEndpoint::lookupURL(const QString &bundleIdentifier, bool isWrappedIOSApp,
                                                      const std::optional<QString> &regionCode) const
{
    QUrl url = baseAddress();
    if (!isAllowedUrl(url))
        return std::nullopt;
    QString path = url.path();
    // A base path "/proxy/" becomes "/proxy/lookup", without a double slash.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/lookup"));
    QStringList items;
    const auto item = [&](const QString &name, const QString &value) {
        // Encoding the value keeps an "&" or "=" inside it from starting another query item.
        items.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    item(QStringLiteral("bundleId"), bundleIdentifier);
    item(QStringLiteral("entity"), isWrappedIOSApp ? QStringLiteral("macSoftware") : QStringLiteral("desktopSoftware"));
    if (regionCode && !regionCode->isEmpty())
        item(QStringLiteral("country"), *regionCode);
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace purgo
