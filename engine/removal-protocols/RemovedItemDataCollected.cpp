#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include <QtCore/QLocale>

#include <cstdint>
#include <mutex>

namespace purgo {

// An object at address 0x10 gives "16" and null gives "0". A later object may reuse a freed
// address and so get the same key.
QString RemovedItemDataCollected::GenerateSourceKeyUsingObject(const void *object)
{
    return QString::number(static_cast<quint64>(reinterpret_cast<std::uintptr_t>(object)));
}

RemovedItemDataCollected RemovedItemDataCollected::CreateWithName(std::optional<QString> name,
                                                                  std::optional<QString> version,
                                                                  std::optional<QString> bundleId,
                                                                  std::int32_t type, QString sourceKey)
{
    RemovedItemDataCollected record;
    record.m_name = std::move(name);
    record.m_version = std::move(version);
    record.m_bundleId = std::move(bundleId);
    record.m_type = type;
    record.m_sourceKey = std::move(sourceKey);
    return record;
}

// Kind 3 gives "li", while 0, 13 and -1 match no case and give "a".
QString RemovedItemDataCollected::stringRepresentationOfDeletedBundleType(std::int32_t type)
{
    switch (type) {
    case SandboxedApplication: return QStringLiteral("as");
    case LaunchAgent: return QStringLiteral("la");
    case LoginItem: return QStringLiteral("li");
    case ScreenSaver: return QStringLiteral("ss");
    case PreferencePane: return QStringLiteral("pp");
    case InternetPlugin: return QStringLiteral("ip");
    case Widget: return QStringLiteral("w");
    case SafariExtension: return QStringLiteral("bes");
    case FirefoxExtension: return QStringLiteral("bef");
    case ChromeExtension: return QStringLiteral("bec");
    case OperaExtension: return QStringLiteral("beo");
    case Unknown: return QStringLiteral("unknown");
    }
    // The type arrives as a plain integer from the report's producers: every other value,
    // plain applications (0) included, is an application.
    return QStringLiteral("a");
}

// An absent optional leaves its key out, but a present empty string is still written. The source
// key stays out of the JSON. The region is read at this call, not when the record was made.
QJsonObject RemovedItemDataCollected::toJSON() const
{
    QJsonObject json;
    if (m_bundleId)
        json.insert(RemoveDataJSON::bundleIdKey, *m_bundleId);
    if (m_name)
        json.insert(RemoveDataJSON::nameKey, *m_name);
    if (m_version)
        json.insert(RemoveDataJSON::versionKey, *m_version);
    json.insert(RemoveDataJSON::typeKey, stringRepresentationOfDeletedBundleType(m_type));
    json.insert(RemoveDataJSON::region, QLocale::system().name());
    return json;
}

// ---------------------------------------------------------------------------------------------

namespace {

/// Drops every record: the report has no collector until the promotion layer installs one.
class DroppingCollector final : public RemoveDataCollector
{
public:
    void addData(const std::optional<RemovedItemDataCollected> &) override {}
};

struct InstalledCollector
{
    std::mutex lock;
    std::shared_ptr<RemoveDataCollector> collector;
};

InstalledCollector &installedCollector()
{
    static InstalledCollector installed;
    return installed;
}

} // namespace

std::shared_ptr<RemoveDataCollector> RemoveDataCollector::shared()
{
    InstalledCollector &installed = installedCollector();
    std::lock_guard guard(installed.lock);
    if (!installed.collector)
        installed.collector = std::make_shared<DroppingCollector>();
    return installed.collector;
}

void RemoveDataCollector::setShared(std::shared_ptr<RemoveDataCollector> collector)
{
    InstalledCollector &installed = installedCollector();
    std::lock_guard guard(installed.lock);
    // Callers that fetched the previous collector keep using it; only later shared() calls see the
    // new one.
    installed.collector = std::move(collector);
}

} // namespace purgo
