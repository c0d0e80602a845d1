#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The automatic-selection configuration: per disk-image token (a lower-case key), the names and
/// bundle identifiers to look for in each stage of the selection.
///
///     {"config": {"photo tool": {"c": {"n": ["Photo Tool"], "b": ["com.acme.phototool"]},
///                                "r": {"b": ["com.acme.phototool"]}}}}
struct AutoSelectByDmgConfigData
{
    /// Names ("n") and bundle identifiers ("b") of one stage; each list may be absent.
    struct SelectionStageInfo
    {
        std::optional<QStringList> n;
        std::optional<QStringList> b;
        bool operator==(const SelectionStageInfo &) const = default;
    };

    /// The common entry ("c") and those of the applications ("a"), extensions ("e") and
    /// leftovers ("r") stages; each may be absent.
    struct SelectionInfo
    {
        std::optional<SelectionStageInfo> c;
        std::optional<SelectionStageInfo> a;
        std::optional<SelectionStageInfo> e;
        std::optional<SelectionStageInfo> r;
        bool operator==(const SelectionInfo &) const = default;
    };

    QHash<QString, SelectionInfo> config;

    /// A JSON document with a "config" object; none when it has none or a known key holds a
    /// value of another type. Unknown keys are ignored.
    [[nodiscard]] static std::optional<AutoSelectByDmgConfigData> decode(const QByteArray &json);
    /// The same keys, optional fields written only when present.
    [[nodiscard]] QByteArray encode() const;
};

/// Where a configuration comes from: the remote document, then the program's resource.
struct AutoSelectByDmgConfigSources
{
    /// The remote document's address; none, or empty: only the resource is read.
    std::function<std::optional<QUrl>()> remoteUrl;
    /// Plain HTTP to 127.0.0.1 (tests only); otherwise only HTTPS is fetched.
    bool allowLoopbackHttp = false;
    /// The resource "displayinfo.config"; empty: the main bundle's.
    std::function<QString()> resourcePath;
};

/// One configuration, loaded once in the background when it is made.
///
///     auto config = AutoSelectByDmgConfig::make(sources, [] { ... on the main queue ... });
///     if (config->isLoaded()) config->selectionInfoForToken(token);
///
/// Main thread only; the completion runs on the main queue after `isLoaded` and `data` are set.
class AutoSelectByDmgConfig final : public std::enable_shared_from_this<AutoSelectByDmgConfig>
{
    struct Private
    {
    };

public:
    /// The remote document is read for at most this long and this many bytes.
    static constexpr int kRemoteTimeoutMs = 15000;
    static constexpr qint64 kRemoteMaxBytes = 1024 * 1024;

    explicit AutoSelectByDmgConfig(Private) {}
    /// Starts the load and returns at once (not loaded, no data).
    [[nodiscard]] static std::shared_ptr<AutoSelectByDmgConfig> make(const AutoSelectByDmgConfigSources &sources,
                                                                     std::function<void()> completion);
    /// The load's work, on the calling thread: the remote document, else the resource.
    [[nodiscard]] static std::optional<AutoSelectByDmgConfigData> load(const AutoSelectByDmgConfigSources &sources);

    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    [[nodiscard]] const std::optional<AutoSelectByDmgConfigData> &data() const { return m_data; }
    /// The entry of the lower-cased token; none while nothing is loaded or without an entry.
    [[nodiscard]] std::optional<AutoSelectByDmgConfigData::SelectionInfo> selectionInfoForToken(const QString &token) const;
    /// The first name of the entry ("c", "a", "e", "r" in turn), else its first bundle
    /// identifier, else the token once loaded (none before).
    [[nodiscard]] std::optional<QString> nameToSelectForToken(const QString &token) const;

    /// Tests: a configuration already loaded with `data`.
    [[nodiscard]] static std::shared_ptr<AutoSelectByDmgConfig> loaded(std::optional<AutoSelectByDmgConfigData> data);

private:
    bool m_isLoaded = false;
    std::optional<AutoSelectByDmgConfigData> m_data;
};
using AutoSelectByDmgConfigPtr = std::shared_ptr<AutoSelectByDmgConfig>;

} // namespace purgo
