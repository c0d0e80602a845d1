/*
 * Recognises two kinds of URL by their host: one runs an upgrade callback after a delay, the other
 * opens a tab by name. handleOpenWithURLs sorts the URLs, and a tab request reaches openTab at
 * once or through a timer, depending on the launch time that onAppDidFinishLaunching recorded.
 * Delayed work moves to the main queue and holds the handler weakly, so it does nothing once the
 * handler is gone.
 */
#include "engine/main-window-core/OpenURLHandler.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <QtCore/QUrlQuery>

#include <cstdio>

namespace purgo {

namespace {

std::shared_ptr<OpenURLHandler> &sharedHandler()
{
    static std::shared_ptr<OpenURLHandler> handler;
    return handler;
}

void writeToStandardOutput(const QString &line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    // Flushed per line, because standard output may be buffered in blocks when it is not a
    // terminal.
    std::fflush(stdout);
}

bool isSchemeCharacter(QChar ch, bool first)
{
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'))
        return true;
    // Digits and "+", "-", "." are allowed only after the first character, so "a1:" can begin a
    // URL and "1a:" cannot.
    return !first && ((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == u'.');
}

} // namespace

OpenURLHandler::OpenURLHandler(Private, platform::ClockPtr clock)
    : m_clock(std::move(clock))
    , m_diagnostic(writeToStandardOutput)
{
}

std::shared_ptr<OpenURLHandler> OpenURLHandler::make(platform::ClockPtr clock)
{
    return std::make_shared<OpenURLHandler>(Private{}, std::move(clock));
}

std::shared_ptr<OpenURLHandler> OpenURLHandler::shared()
{
    auto &handler = sharedHandler();
    if (!handler)
        handler = make();
    return handler;
}

void OpenURLHandler::setShared(std::shared_ptr<OpenURLHandler> handler)
{
    sharedHandler() = std::move(handler);
}

platform::ClockPtr OpenURLHandler::clock() const
{
    // Without a clock of its own the handler asks for the default one at each call.
    return m_clock ? m_clock : platform::Clock::defaultClock();
}

void OpenURLHandler::onAppDidFinishLaunching()
{
    m_launchDate = clock()->now();
}

namespace {

/// The host of a URL text: a scheme, "//", then the authority up to the path, query or fragment,
/// without user information and port. None when the text has no such parts.
std::optional<QStringView> hostOfURL(QStringView url, QStringView *tail)
{
    // scheme ":" "//" [userinfo "@"] host [":" port] [path] ["?" query] ["#" fragment]
    const qsizetype colon = url.indexOf(u':');
    // Covers both a missing colon (-1) and an empty scheme (0).
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(url[i], i == 0))
            return std::nullopt;
    }
    QStringView rest = url.mid(colon + 1);
    if (!rest.startsWith(u"//"))
        return std::nullopt;
    rest = rest.mid(2);
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?'
           && rest[authorityEnd] != u'#')
        ++authorityEnd;
    QStringView host = rest.left(authorityEnd);
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0)
        host = host.mid(at + 1);
    if (const qsizetype port = host.indexOf(u':'); port >= 0)
        host = host.left(port);
    if (tail)
        *tail = rest.mid(authorityEnd);
    return host;
}

} // namespace

bool OpenURLHandler::isUpgradeURL(QStringView url)
{
    // A text without a host gives an empty optional, which is unequal to the name. The comparison
    // is case-sensitive.
    return hostOfURL(url, nullptr) == QStringView(u"showUpgradeWindowIfHasOne");
}

OpenURLHandler::TabRequest OpenURLHandler::parseURL(QStringView url)
{
    QStringView rest;
    if (hostOfURL(url, &rest) != QStringView(u"openTab"))
        return {};

    TabRequest request{.isOpenTab = true, .tab = std::nullopt};
    QStringView tail = rest;
    // The fragment goes first, so a "?" behind the "#" is not taken for the start of a query.
    if (const qsizetype hash = tail.indexOf(u'#'); hash >= 0)
        tail = tail.left(hash);
    const qsizetype question = tail.indexOf(u'?');
    if (question < 0)
        return request;
    const QUrlQuery query(tail.mid(question + 1).toString());
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != u"tab")
            continue;
        // An item without "=" has no value.
        if (!value.isNull())
            request.tab = value;
        // The first item named "tab" decides, even when it has no value:
        // "?tab=remains&tab=updater" asks for "remains".
        break;
    }
    return request;
}

std::optional<ScreenState> OpenURLHandler::screenStateForTab(const QString &tab)
{
    // Names must match exactly, including case. "openWith" is absent because it maps to no screen
    // state; openTab handles it.
    static const std::pair<QStringView, ScreenState> table[] = {
        {u"applications", ScreenStateApplications}, {u"remains", ScreenStateRemains},
        {u"extensions", ScreenStateExtensions},     {u"startupItems", ScreenStateStartupItems},
        {u"updater", ScreenStateUpdater},           {u"vornixAdvertisement", ScreenStateAdvertisement},
    };
    for (const auto &[value, state] : table) {
        if (tab == value)
            return state;
    }
    return std::nullopt;
}

void OpenURLHandler::handleOpenWithURLs(const QStringList &urls)
{
    for (const QString &url : urls) {
        if (isUpgradeURL(url)) {
            // The requested update check runs a moment later, on the main queue.
            const std::weak_ptr<OpenURLHandler> weak = weak_from_this();
            clock()->scheduleTimer(UpgradeDelayMs, [weak] {
                platform::DispatchQueue::main().async([weak] {
                    const auto handler = weak.lock();
                    // The callback is looked up when the delay has passed, so one set in the
                    // meantime is still used.
                    if (handler && handler->m_performUpgradeIfExists)
                        handler->m_performUpgradeIfExists();
                });
            });
            continue;
        }
        TabRequest request = parseURL(url);
        if (!request.isOpenTab)
            continue;
        if (m_diagnostic)
            m_diagnostic(QStringLiteral("tab = ") + request.tab.value_or(QStringLiteral("nil")));
        const platform::ClockPtr clock = this->clock();
        // Opens at once only when more than LaunchWindowMs has passed since the launch. An elapsed
        // time equal to the limit, or a launch not yet recorded, takes the deferred path below.
        if (m_launchDate && m_launchDate->msecsTo(clock->now()) > LaunchWindowMs) {
            openTab(request.tab);
            continue;
        }
        const std::weak_ptr<OpenURLHandler> weak = weak_from_this();
        // The tab is moved into the timer's closure, so request.tab must not be read after this
        // point.
        clock->scheduleTimer(DeferralMs, [weak, tab = std::move(request.tab)] {
            platform::DispatchQueue::main().async([weak, tab] {
                if (const auto handler = weak.lock())
                    handler->openTab(tab);
            });
        });
    }
}

void OpenURLHandler::openTab(const std::optional<QString> &tab) const
{
    if (!tab)
        return;
    // A known tab whose callback is not set does nothing and does not fall through to the
    // "openWith" test. Unknown names are ignored.
    if (const std::optional<ScreenState> state = screenStateForTab(*tab)) {
        if (m_openScreenStateBlock)
            m_openScreenStateBlock(*state);
    } else if (*tab == u"openWith" && m_openDefaultApps) {
        m_openDefaultApps();
    }
}

} // namespace purgo
