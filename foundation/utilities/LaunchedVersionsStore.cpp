/*
 * Keeps a launch history in user defaults and works out from it which release ran before. The two
 * version sources supply the running release and build, which form the key of a new entry. The
 * earlier version is taken from the record before the current launch is added and is then held in
 * memory, so later queries do not see the new entry.
 */
#include "foundation/utilities/LaunchedVersionsStore.h"

#include "foundation/base/VersionStrings.h"

#include "platform/Bundle.h"

#include <algorithm>

namespace purgo {

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

int LaunchedVersionsStore::compareVersionStrings(const QString &first, const QString &second)
{
    return purgo::compareVersionStrings(first, second);
}

LaunchedVersionsStore &LaunchedVersionsStore::shared()
{
    static LaunchedVersionsStore store(
        platform::UserDefaults::standard(),
        [] { return nonEmpty(platform::Bundle::mainBundle()->shortVersionString()); },
        [] { return nonEmpty(platform::Bundle::mainBundle()->bundleVersion()); });
    return store;
}

LaunchedVersionsStore::LaunchedVersionsStore(platform::UserDefaultsPtr defaults, VersionSource releaseVersion,
                                             VersionSource buildVersion)
    : m_defaults(std::move(defaults))
    , m_releaseVersion(std::move(releaseVersion))
    , m_buildVersion(std::move(buildVersion))
{
}

std::optional<QString> LaunchedVersionsStore::greatestRecordedVersion() const
{
    const QVariantMap record = m_defaults->dictionary(recordKey).value_or(QVariantMap());
    QStringList releases;
    for (const QVariant &value : record) {
        // One value of an unexpected shape voids the whole answer, even if the other entries are
        // readable.
        if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
            return std::nullopt;
        const QVariantList parts = value.toList();
        for (const QVariant &part : parts) {
            if (part.metaType().id() != QMetaType::QString)
                return std::nullopt;
        }
        // Only the release is compared: the entry 9.1(1234) contributes "9.1". Empty lists are
        // skipped.
        if (!parts.isEmpty())
            releases.append(parts.first().toString());
    }
    if (releases.isEmpty())
        return std::nullopt;
    // The comparison gives 1 when its second text is higher, so "> 0" is the less-than test
    // max_element needs; "< 0" would pick the lowest release.
    return *std::max_element(releases.begin(), releases.end(), [](const QString &lower, const QString &higher) {
        return compareVersionStrings(lower, higher) > 0;
    });
}

void LaunchedVersionsStore::onAppDidFinishLaunching()
{
    m_isDidFinishLaucnhingCalled = true;
    const auto release = m_releaseVersion ? m_releaseVersion() : std::nullopt;
    const auto build = m_buildVersion ? m_buildVersion() : std::nullopt;
    if (!release || !build)
        return;
    const QString key = *release + QLatin1Char('(') + *build + QLatin1Char(')');
    // Must come before the insert below: otherwise the first launch of 9.2 after 9.1 would find
    // 9.2 as its own predecessor.
    if (!m_previousLaunchedVersion)
        m_previousLaunchedVersion = greatestRecordedVersion();
    QVariantMap record = m_defaults->dictionary(recordKey).value_or(QVariantMap());
    // A version already on record, as on an ordinary relaunch, writes nothing.
    if (record.contains(key))
        return;
    record.insert(key, QVariantList{*release, *build});
    m_defaults->set(recordKey, record);
    m_defaults->synchronize();
}

QStringList LaunchedVersionsStore::allVersions() const
{
    QStringList keys = m_defaults->dictionary(recordKey).value_or(QVariantMap()).keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return keys;
}

std::optional<QString> LaunchedVersionsStore::previousLaunchedVersion()
{
    if (m_previousLaunchedVersion)
        return m_previousLaunchedVersion;
    if (!m_isDidFinishLaucnhingCalled) {
        m_previousLaunchedVersion = greatestRecordedVersion();
        return m_previousLaunchedVersion;
    }
    // Once the launch has been handled, the record may contain the running version, so it is not
    // searched again.
    return std::nullopt;
}

} // namespace purgo
