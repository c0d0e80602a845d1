#include "utilities/LaunchedVersionsStore.h"

#include "platform/Bundle.h"

#include <algorithm>

namespace purgo {

namespace {

QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    const QString head = version.section(QLatin1Char(' '), 0, 0);
    for (const QString &part : head.split(QLatin1Char('.'))) {
        QString digits;
        for (QChar c : part) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        }
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        if (ok)
            numbers.append(number);
    }
    return numbers;
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

int LaunchedVersionsStore::compareVersionStrings(const QString &first, const QString &second)
{
    QList<qint64> a = versionNumbers(first);
    QList<qint64> b = versionNumbers(second);
    while (a.size() < b.size())
        a.append(0);
    while (b.size() < a.size())
        b.append(0);
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return b.at(i) < a.at(i) ? -1 : 1;
    }
    return 0;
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
        if (value.metaType().id() != QMetaType::QVariantList && value.metaType().id() != QMetaType::QStringList)
            return std::nullopt;
        const QVariantList parts = value.toList();
        for (const QVariant &part : parts) {
            if (part.metaType().id() != QMetaType::QString)
                return std::nullopt;
        }
        if (!parts.isEmpty())
            releases.append(parts.first().toString());
    }
    if (releases.isEmpty())
        return std::nullopt;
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
    if (!m_previousLaunchedVersion)
        m_previousLaunchedVersion = greatestRecordedVersion();
    QVariantMap record = m_defaults->dictionary(recordKey).value_or(QVariantMap());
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
    return std::nullopt;
}

} // namespace purgo
