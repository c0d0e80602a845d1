#include "engine/leftovers-engine/BundleExcludeList.h"

#include "platform/SystemRoot.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <mutex>

namespace purgo {

namespace {

std::mutex g_sourceLock;

std::shared_ptr<const SystemDomainsSource> &sharedSource()
{
    static std::shared_ptr<const SystemDomainsSource> source;
    return source;
}

} // namespace

BundleExcludeList::BundleExcludeList(SourceProvider source, UnsafeModeProvider unsafeMode)
    : m_source(std::move(source))
    , m_unsafeMode(std::move(unsafeMode))
{
}

BundleExcludeList &BundleExcludeList::GetInstance()
{
    static BundleExcludeList instance(
        [] {
            std::lock_guard guard(g_sourceLock);
            return sharedSource();
        },
        [] { return UserDefaultsSettings::unsafeUninstallMode(); });
    return instance;
}

void BundleExcludeList::setSharedSource(std::shared_ptr<const SystemDomainsSource> source)
{
    std::lock_guard guard(g_sourceLock);
    sharedSource() = std::move(source);
}

bool BundleExcludeList::hasSharedSource()
{
    std::lock_guard guard(g_sourceLock);
    return bool(sharedSource());
}

bool BundleExcludeList::isSystemBundleWithID(const std::optional<QString> &bundleIdentifier, const QString &path) const
{
    if (isSystemBundleID(bundleIdentifier))
        return true;
    // The location rule speaks of the system's own folders: a path of a tree under another root
    // is judged by where it lies inside that root.
    const QString logical = platform::SystemRoot::toLogical(path);
    if (!logical.startsWith(QLatin1String("/System/")))
        return false;
    for (const char *exempt : {"/System/Applications", "/System/Cryptexes/App/System/Applications",
                               "/System/Volumes/Preboot/Cryptexes/App/System/Applications"}) {
        if (logical.startsWith(QLatin1String(exempt)))
            return false;
    }
    return true;
}

bool BundleExcludeList::isSystemBundleID(const std::optional<QString> &bundleIdentifier) const
{
    return isSystemBundleID(bundleIdentifier, true);
}

bool BundleExcludeList::isSystemBundleID(const std::optional<QString> &bundleIdentifier, bool checkPreferences) const
{
    if (!bundleIdentifier)
        return false;
    return isSystemDomainIdentifier(DomainBundleIdentifier::make(bundleIdentifier->toLower()), checkPreferences);
}

bool BundleExcludeList::isSystemDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    return isSystemDomainIdentifier(identifier, true);
}

bool BundleExcludeList::isActuallySystemDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    return isSystemDomainIdentifier(identifier, false);
}

bool BundleExcludeList::isSystemDomainIdentifier(const DomainIdentifierPtr &identifier, bool useUnsafeUninstallMode) const
{
    if (!identifier)
        return false;
    if (useUnsafeUninstallMode && m_unsafeMode && m_unsafeMode())
        return false;
    const auto source = m_source ? m_source() : nullptr;
    return source && isSystemByItsDomains(*source, *identifier);
}

bool BundleExcludeList::isSystemByItsDomains(const SystemDomainsSource &source, const DomainIdentifier &identifier)
{
    const auto *bundle = dynamic_cast<const DomainBundleIdentifier *>(&identifier);
    if (!bundle)
        return source.isSystemDomainIdentifier(identifier);
    // "com", "com.apple", "com.apple.dock": each domain that the list does not mark takes the
    // answer of the one above it, as the bundle tree's nodes do. The domains are the identifier
    // up to each full stop and the whole; full stops it starts with name no domain.
    const QString &whole = bundle->bundleIdentifier();
    qsizetype first = 0;
    while (first < whole.size() && whole.at(first) == QLatin1Char('.'))
        ++first;
    bool system = false;
    for (qsizetype end = first; end < whole.size();) {
        const qsizetype stop = whole.indexOf(QLatin1Char('.'), end + 1);
        end = stop < 0 ? whole.size() : stop;
        if (const DomainIdentifierPtr part = DomainBundleIdentifier::make(whole.mid(first, end - first)))
            system = source.isSystemDomainIdentifier(*part, system);
    }
    return system;
}

} // namespace purgo
