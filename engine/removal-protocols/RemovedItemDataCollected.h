#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

/// Key names of the anonymous removal report.
namespace RemoveDataJSON {
inline const QString bundleIdKey = QStringLiteral("bundleId");
inline const QString nameKey = QStringLiteral("name");
inline const QString versionKey = QStringLiteral("version");
inline const QString typeKey = QStringLiteral("type");
inline const QString region = QStringLiteral("region");
} // namespace RemoveDataJSON

/// What one removed item says about itself in the anonymous removal report: which bundle,
/// extension or startup item, its version and identifier, its kind and the user's region.
///
/// A plain value. `sourceKey` names the object that made it, so a collector keeps one record
/// per object.
///
///     auto record = RemovedItemDataCollected::CreateWithName(u"Tool"_s, u"2.1"_s, u"com.x.tool"_s,
///                                                            RemovedItemDataCollected::LoginItem,
///                                                            RemovedItemDataCollected::GenerateSourceKeyUsingObject(this));
///     collector->addData(record);
class RemovedItemDataCollected final
{
public:
    /// Kinds of removed items; any value outside 1 to 12 (0 included) is an application.
    enum Type : std::int32_t {
        Application = 0,
        SandboxedApplication = 1,
        LaunchAgent = 2,
        LoginItem = 3,
        ScreenSaver = 4,
        PreferencePane = 5,
        InternetPlugin = 6,
        Widget = 7,
        SafariExtension = 8,
        FirefoxExtension = 9,
        ChromeExtension = 10,
        OperaExtension = 11,
        Unknown = 12,
    };

    RemovedItemDataCollected() = default;

    /// The decimal form of the object's address: the same for one object, distinct between live
    /// objects.
    [[nodiscard]] static QString GenerateSourceKeyUsingObject(const void *object);
    [[nodiscard]] static RemovedItemDataCollected CreateWithName(std::optional<QString> name,
                                                                 std::optional<QString> version,
                                                                 std::optional<QString> bundleId,
                                                                 std::int32_t type, QString sourceKey);
    /// The report's code of a kind ("as", "la", …, "unknown"); "a" for any other value.
    [[nodiscard]] static QString stringRepresentationOfDeletedBundleType(std::int32_t type);

    /// "bundleId", "name" and "version" when present, "type" (the code) and "region" (the
    /// identifier of the user's current locale) always.
    [[nodiscard]] QJsonObject toJSON() const;

    [[nodiscard]] std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }
    [[nodiscard]] const QString &sourceKey() const { return m_sourceKey; }
    void setSourceKey(const QString &key) { m_sourceKey = key; }
    [[nodiscard]] const std::optional<QString> &bundleId() const { return m_bundleId; }
    void setBundleId(const std::optional<QString> &id) { m_bundleId = id; }
    [[nodiscard]] const std::optional<QString> &name() const { return m_name; }
    void setName(const std::optional<QString> &name) { m_name = name; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    void setVersion(const std::optional<QString> &version) { m_version = version; }

private:
    std::int32_t m_type = Application;
    QString m_sourceKey;
    std::optional<QString> m_bundleId;
    std::optional<QString> m_name;
    std::optional<QString> m_version;
};

/// The collector of the anonymous removal report. The promotion layer implements it; start-up
/// wiring installs it with `setShared`. Thread-safe.
class RemoveDataCollector
{
public:
    virtual ~RemoveDataCollector() = default;
    /// Adds a record to the report sent later; nothing is ignored.
    virtual void addData(const std::optional<RemovedItemDataCollected> &record) = 0;

    /// The installed collector; one that drops every record while none is installed.
    [[nodiscard]] static std::shared_ptr<RemoveDataCollector> shared();
    /// Installs the collector (null: none).
    static void setShared(std::shared_ptr<RemoveDataCollector> collector);
};

} // namespace purgo
