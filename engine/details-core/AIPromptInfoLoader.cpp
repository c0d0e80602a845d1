/*
 * Collects the extra text about an application for a summary prompt by asking sources one after
 * the other and merging what they return. The App Store source finds the application on disk,
 * checks that it came from the store, sends one lookup request and takes the description from the
 * JSON answer. "Nothing to say" is an empty map and a failure is an error; the loader turns the
 * latter into a diagnostic line and goes on. Lookups can sleep and wait for the network on the
 * calling thread.
 */
#include "engine/details-core/AIPromptInfoLoader.h"

#include "engine/details-core/KBAppsInfoManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "platform/LaunchServices.h"
#include "platform/ProcessTable.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-core/BundleUpdateProbes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

#include <cstdio>

namespace purgo {

namespace {

// Only the first process with the identifier counts: if it has no bundle path, the loop stops and
// the registry answers instead. With two running copies, the path is that of the one listed first.
std::optional<QString> locateInstalledApplication(const QString &bundleIdentifier)
{
    for (const platform::RunningApplicationInfo &running : platform::ProcessTable::runningApplications()) {
        if (running.bundleIdentifier == bundleIdentifier) {
            if (!running.bundlePath.isEmpty())
                return running.bundlePath;
            break;
        }
    }
    const QList<QUrl> registered = platform::LaunchServices::applicationURLsForBundleIdentifier(bundleIdentifier);
    if (registered.isEmpty())
        return std::nullopt;
    return registered.constFirst().toLocalFile();
}

std::shared_ptr<AppStoreApiRequestsLimit> sharedLookupLimit()
{
    // The static is created once, even when several threads get here first, so sources made
    // without a limit of their own space their requests together rather than each on its own.
    static const auto limit = std::make_shared<AppStoreApiRequestsLimit>();
    return limit;
}

platform::Error lookupError(PromptInformationError code, const QString &message)
{
    return PromptInformationErrors::make(code, message);
}

} // namespace

AppStorePromptInfoSource::AppStorePromptInfoSource(AppStorePromptInfoSourceOptions options)
    : m_options(std::move(options))
{
    // After construction both members are set, so promptInfo calls them without a check.
    if (!m_options.locateApplication)
        m_options.locateApplication = &locateInstalledApplication;
    if (!m_options.limit)
        m_options.limit = sharedLookupLimit();
}

// Each level is checked before it is entered, and any mismatch gives wrongFormat. So
// {"results":[]} is an error and not an empty description, while a "description" that is an empty
// string is accepted as it is. Results after the first are ignored.
platform::Result<QString> AppStorePromptInfoSource::descriptionFromLookup(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return lookupError(PromptInformationError::wrongFormat, QStringLiteral("the lookup answer is no JSON object"));
    const QJsonValue results = json.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty())
        return lookupError(PromptInformationError::wrongFormat, QStringLiteral("the lookup answer has no results"));
    const QJsonValue first = results.toArray().at(0);
    if (!first.isObject())
        return lookupError(PromptInformationError::wrongFormat, QStringLiteral("the first result is no object"));
    const QJsonValue description = first.toObject().value(QLatin1String("description"));
    if (!description.isString())
        return lookupError(PromptInformationError::wrongFormat, QStringLiteral("the first result has no description"));
    return description.toString();
}

platform::Result<PromptInfo> AppStorePromptInfoSource::promptInfo(const QString &bundleIdentifier)
{
    const std::optional<QString> location = m_options.locateApplication(bundleIdentifier);
    const platform::BundlePtr bundle = location ? platform::Bundle::atPath(*location) : nullptr;
    // An application that cannot be found or opened is not a failure: the empty map lets the
    // loader carry on without a diagnostic line.
    if (!bundle)
        return PromptInfo();
    // The receipt is looked for only when the application is not a wrapped one; the same flag
    // later shapes the lookup address.
    const bool wrapped = BundleUpdateProbes::isWrappedIOSApp(*bundle);
    if (!wrapped && !BundleUpdateProbes::hasAppStoreReceipt(*bundle))
        return PromptInfo();

    const AppStoreLookupEndpoint endpoint(m_options.defaults, m_options.allowLoopbackHttp);
    const std::optional<QUrl> url = endpoint.lookupURL(bundleIdentifier, wrapped, std::nullopt);
    if (!url)
        return lookupError(PromptInformationError::failedToData, QStringLiteral("no lookup address"));

    platform::HttpRequest request{*url};
    request.timeout = m_options.timeout;
    request.maxBodyBytes = m_options.maxBodyBytes;
    // The scope covers both the sleep and the transfer, as both hold up this thread. The delay is
    // asked for only once an address exists, so applications ruled out earlier do not touch the
    // shared limit.
    platform::Result<platform::HttpResponse> response = [&] {
        platform::BlockingScope waiting;
        if (const std::uint32_t wait = m_options.limit->delayBeforeNextRequest())
            QThread::sleep(wait);
        return platform::HttpClient::send(request);
    }();
    if (!response)
        return lookupError(PromptInformationError::failedToData, response.error().toString());
    // Checked before the body is parsed, so text from a redirect target outside the endpoint's
    // rules never reaches the prompt.
    if (!response->finalUrl.isEmpty() && !endpoint.isAllowedUrl(response->finalUrl))
        return lookupError(PromptInformationError::failedToData, QStringLiteral("redirected to an address not allowed"));
    if (response->body.isEmpty())
        return lookupError(PromptInformationError::failedToData, QStringLiteral("empty lookup answer"));
    platform::Result<QString> description = descriptionFromLookup(response->body);
    if (!description)
        return description.error();
    return PromptInfo{{PromptInformationType::appStoreDescription, *description}};
}

AIPromptInfoLoader::AIPromptInfoLoader()
    : AIPromptInfoLoader(Sources{std::make_shared<AppStorePromptInfoSource>(), KBAppsInfoManager::shared()})
{
}

AIPromptInfoLoader::AIPromptInfoLoader(Sources sources, std::function<void(const QString &)> diagnostics)
    : m_sources(std::move(sources))
    , m_diagnostics(std::move(diagnostics))
{
    // Fills in the default so that loadPromptInfo can call the member unchecked; calling an empty
    // std::function would throw.
    if (!m_diagnostics)
        m_diagnostics = [](const QString &line) {
            std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
        };
}

// The merge works by kind: with the default sources the two descriptions have different kinds, so
// both are kept. If each source fails, the result is an empty map.
PromptInfo AIPromptInfoLoader::loadPromptInfo(const QString &bundleIdentifier) const
{
    PromptInfo result;
    for (const std::shared_ptr<AIPromptInfoSource> &source : m_sources) {
        if (!source)
            continue;
        const platform::Result<PromptInfo> info = source->promptInfo(bundleIdentifier);
        if (!info) {
            m_diagnostics(QStringLiteral("Source ") + source->sourceTypeName() + QStringLiteral(" error: ")
                          + info.error().message());
            continue;
        }
        for (const auto &[type, text] : *info)
            result[type] = text;
    }
    return result;
}

} // namespace purgo
