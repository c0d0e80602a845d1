/*
 * Picks one update source for an application bundle from its identifier and a fixed order of
 * probes, runs that source's reader, and tries other sources when it fails or, for some types,
 * finds nothing. Control starts in readUpdate: detectSourceType gives a raw type,
 * waitForAppStoreLimit may sleep, and makeReader runs the reader and calls itself for the
 * fallbacks. The wait has to come before makeReader, which does no pacing of its own. The
 * functions in m_env are filled in once by completed, so the methods call them without checking
 * for an empty one.
 */
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"

#include "engine/homebrew/HomebrewManager.h"
#include "engine/updates-core/BundleUpdateProbes.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QThread>

namespace purgo {

namespace {

constexpr int kTestFlight = static_cast<int>(UpdaterItemType::testFlight);
constexpr int kSparkle = static_cast<int>(UpdaterItemType::sparkle);
constexpr int kElectron = static_cast<int>(UpdaterItemType::electron);
constexpr int kSquirrel = static_cast<int>(UpdaterItemType::squirrel);
constexpr int kAppStore = static_cast<int>(UpdaterItemType::appStore);
constexpr int kIOS = static_cast<int>(UpdaterItemType::iOS);
constexpr int kHomebrew = static_cast<int>(UpdaterItemType::homebrew);
constexpr int kCustom = static_cast<int>(UpdaterItemType::custom);

// Replaces only the functions the caller left empty, so a test can supply one and keep the
// defaults for the rest. A null clock is passed on as it is.
AppUpdateReaderBuilder::Environment completed(AppUpdateReaderBuilder::Environment env)
{
    if (!env.makers)
        env.makers = [] { return UpdateReaderMakers::installed(); };
    if (!env.caskNameFor)
        env.caskNameFor = [](const QString &path) { return HomebrewManager::shared().nameFor(path); };
    if (!env.isMonterey)
        env.isMonterey = [] { return OSVersion::isCurrentVersionAtLeast(QStringLiteral("12.0.0"), false); };
    if (!env.sleepSeconds)
        env.sleepSeconds = [](std::uint32_t seconds) { QThread::sleep(static_cast<unsigned long>(seconds)); };
    return env;
}

} // namespace

AppUpdateReaderBuilder::AppUpdateReaderBuilder() : AppUpdateReaderBuilder(Environment{}) {}

// The pacer is built from m_env.clock, so m_env must stay declared before m_appStoreLimit in the
// class: members are initialized in order of declaration.
AppUpdateReaderBuilder::AppUpdateReaderBuilder(Environment environment)
    : m_env(completed(std::move(environment)))
    , m_appStoreLimit(m_env.clock)
{
}

AppUpdateReaderBuilder::Response AppUpdateReaderBuilder::readUpdate(const platform::BundlePtr &bundle)
{
    if (!bundle)
        return UpdaterReaderError(UpdaterReaderError::Kind::brokenBundle);
    const int type = detectSourceType(*bundle, true);
    waitForAppStoreLimit(type);
    return makeReader(bundle, type);
}

// The first match wins, so the order of the tests is part of the result. A receipt outranks
// everything else: an application with both a receipt and a Homebrew cask is never reported as
// Homebrew.
int AppUpdateReaderBuilder::detectSourceType(const platform::Bundle &bundle, bool withHomebrew) const
{
    const QString identifier = bundle.bundleIdentifier();
    if (BundleUpdateProbes::hasAppStoreReceipt(bundle)) {
        // The system version is asked first, so on systems before 12.0.0 the content type is not
        // examined and a receipt cannot lead to TestFlight.
        if (m_env.isMonterey() && BundleUpdateProbes::kindDiffersFromContentType(bundle))
            return kTestFlight;
        // This one identifier is read through Sparkle even though the bundle carries an App Store
        // receipt.
        if (identifier == QLatin1String("com.lowtechguys.Clop"))
            return kSparkle;
        return kAppStore;
    }
    if (BundleUpdateProbes::isWrappedIOSApp(bundle))
        return kIOS;
    // Passing false for withHomebrew skips the cask lookup, which lets makeReader ask for the next
    // best source after the Homebrew reader has failed.
    if (withHomebrew && m_env.caskNameFor(bundle.bundlePath()))
        return kHomebrew;
    if (BundleUpdateProbes::usesSparkle(bundle))
        return kSparkle;
    if (BundleUpdateProbes::hasElectronUpdateConfig(bundle))
        return kElectron;
    if (BundleUpdateProbes::usesSquirrel(bundle))
        return kSquirrel;
    // A prefix test, so an identifier such as com.brave.Browser.beta matches too. It counts only
    // when none of the probes above recognized the bundle.
    if (!identifier.isEmpty() && identifier.startsWith(QLatin1String("com.brave.Browser")))
        return kSparkle;
    return kCustom;
}

void AppUpdateReaderBuilder::waitForAppStoreLimit(int rawType)
{
    if (rawType != kAppStore)
        return;
    // Zero means the request may go out at once; otherwise only the calling thread is put to
    // sleep.
    const std::uint32_t seconds = m_appStoreLimit.delayBeforeNextRequest();
    if (seconds != 0)
        m_env.sleepSeconds(seconds);
}

// An error that already is a reader error keeps its kind; from a foreign one only the message
// survives, inside an undefined error.
AppUpdateReaderBuilder::Response AppUpdateReaderBuilder::asError(const platform::Error &error)
{
    if (auto readerError = UpdaterReaderError::fromError(error))
        return *readerError;
    return UpdaterReaderError::undefinedError(error.message());
}

// The recursion ends because the custom type has no fallback and the Homebrew fallback detects
// without Homebrew. The longest chain is Homebrew, then Sparkle, Electron or Squirrel, then
// custom.
AppUpdateReaderBuilder::Response AppUpdateReaderBuilder::makeReader(const platform::BundlePtr &bundle, int rawType)
{
    if (rawType == kTestFlight)
        return UpdaterReaderError(UpdaterReaderError::Kind::testFlightApp);

    const UpdateReaderMakers makers = m_env.makers();
    const UpdateReaderMaker *maker = makers.find(rawType);
    if (!maker && rawType == kIOS)
        maker = makers.find(kAppStore); // the App Store reader reads both
    std::optional<platform::Error> failure;
    if (maker) {
        auto reader = (*maker)(bundle);
        if (!reader.ok() || !reader.value()) {
            // A maker that succeeds but hands back a null reader is treated as a failure, so the
            // fallbacks below still run.
            failure = reader.ok() ? UpdaterReaderError::undefinedError(QStringLiteral("no reader made for type %1").arg(rawType)).toError()
                                  : reader.error();
        } else {
            auto read = reader.value()->read();
            if (!read.ok()) {
                failure = read.error();
            } else if (read.value()) {
                return Found{read.value()};
            } else {
                // The source answered that there is nothing new. The custom reader may still find
                // an update, but its error or its own empty answer must not replace this valid
                // result.
                if (rawType == kSparkle || rawType == kElectron) {
                    const Response vendor = makeReader(bundle, kCustom);
                    if (std::holds_alternative<Found>(vendor))
                        return vendor;
                }
                return NoUpdates{};
            }
        }
    } else {
        failure = UpdaterReaderError::undefinedError(QStringLiteral("no reader for type %1").arg(rawType)).toError();
    }

    // After a failure a custom answer of either kind, an update or none, is better than an error.
    // If the custom reader fails as well, the first failure is reported, since it concerns the
    // detected source.
    if (rawType == kSparkle || rawType == kElectron || rawType == kSquirrel) {
        const Response vendor = makeReader(bundle, kCustom);
        if (!std::holds_alternative<UpdaterReaderError>(vendor))
            return vendor;
    } else if (rawType == kHomebrew) {
        if (!bundle)
            return asError(*failure);
        return makeReader(bundle, detectSourceType(*bundle, false));
    }
    return asError(*failure);
}

} // namespace purgo
