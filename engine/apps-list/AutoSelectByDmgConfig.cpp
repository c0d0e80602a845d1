#include "engine/apps-list/AutoSelectByDmgConfig.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>

#include <chrono>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAutoSelectConfig, "purgo.apps.autoselect")

using StageInfo = AutoSelectByDmgConfigData::SelectionStageInfo;
using SelectionInfo = AutoSelectByDmgConfigData::SelectionInfo;

/// A string list under `key`: absent stays absent; false when it is no list of strings.
bool decodeList(const QJsonObject &object, const QString &key, std::optional<QStringList> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return false;
        list.append(element.toString());
    }
    out = list;
    return true;
}

bool decodeStage(const QJsonObject &object, const QString &key, std::optional<StageInfo> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return false;
    StageInfo stage;
    if (!decodeList(value.toObject(), QStringLiteral("n"), stage.n) || !decodeList(value.toObject(), QStringLiteral("b"), stage.b))
        return false;
    out = stage;
    return true;
}

QJsonObject encodeStage(const StageInfo &stage)
{
    QJsonObject object;
    if (stage.n)
        object.insert(QStringLiteral("n"), QJsonArray::fromStringList(*stage.n));
    if (stage.b)
        object.insert(QStringLiteral("b"), QJsonArray::fromStringList(*stage.b));
    return object;
}

std::optional<QByteArray> fetchRemote(const QUrl &url, bool allowLoopbackHttp)
{
    if (!platform::HttpClient::isSecureOrTestLoopback(url, allowLoopbackHttp)) {
        qCWarning(lcAutoSelectConfig).noquote() << "not fetching the selection configuration over an insecure address"
                                                << url.toDisplayString();
        return std::nullopt;
    }
    platform::HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::milliseconds(AutoSelectByDmgConfig::kRemoteTimeoutMs);
    request.maxBodyBytes = AutoSelectByDmgConfig::kRemoteMaxBytes;
    platform::BlockingScope waiting;
    const auto response = platform::HttpClient::send(request);
    if (!response.ok()) {
        qCInfo(lcAutoSelectConfig).noquote() << "selection configuration not fetched:" << response.error().message();
        return std::nullopt;
    }
    if (!response.value().isSuccess()) {
        qCInfo(lcAutoSelectConfig) << "selection configuration not fetched: status" << response.value().statusCode;
        return std::nullopt;
    }
    return response.value().body;
}

QString defaultResourcePath()
{
    return platform::Bundle::mainBundle()->pathForResource(QStringLiteral("displayinfo"), QStringLiteral("config"));
}

} // namespace

std::optional<AutoSelectByDmgConfigData> AutoSelectByDmgConfigData::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue config = document.object().value(QStringLiteral("config"));
    if (!config.isObject())
        return std::nullopt;
    AutoSelectByDmgConfigData data;
    const QJsonObject entries = config.toObject();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        const QJsonObject entry = it.value().toObject();
        SelectionInfo info;
        if (!decodeStage(entry, QStringLiteral("c"), info.c) || !decodeStage(entry, QStringLiteral("a"), info.a)
            || !decodeStage(entry, QStringLiteral("e"), info.e) || !decodeStage(entry, QStringLiteral("r"), info.r))
            return std::nullopt;
        data.config.insert(it.key(), info);
    }
    return data;
}

QByteArray AutoSelectByDmgConfigData::encode() const
{
    QJsonObject entries;
    for (auto it = config.cbegin(); it != config.cend(); ++it) {
        QJsonObject entry;
        const std::pair<const char *, const std::optional<StageInfo> *> stages[] = {
            {"c", &it.value().c}, {"a", &it.value().a}, {"e", &it.value().e}, {"r", &it.value().r}};
        for (const auto &[key, stage] : stages)
            if (*stage)
                entry.insert(QLatin1String(key), encodeStage(**stage));
        entries.insert(it.key(), entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("config"), entries}}).toJson(QJsonDocument::Compact);
}

std::optional<AutoSelectByDmgConfigData> AutoSelectByDmgConfig::load(const AutoSelectByDmgConfigSources &sources)
{
    if (const std::optional<QUrl> url = sources.remoteUrl ? sources.remoteUrl() : std::nullopt; url && !url->isEmpty()) {
        if (const std::optional<QByteArray> body = fetchRemote(*url, sources.allowLoopbackHttp)) {
            if (auto data = AutoSelectByDmgConfigData::decode(*body))
                return data;
            qCInfo(lcAutoSelectConfig) << "the remote selection configuration does not decode; reading the resource";
        }
    }
    const QString resource = sources.resourcePath ? sources.resourcePath() : defaultResourcePath();
    if (resource.isEmpty())
        return std::nullopt;
    const auto bytes = platform::FileSystem::readFile(resource, kRemoteMaxBytes);
    if (!bytes.ok())
        return std::nullopt;
    return AutoSelectByDmgConfigData::decode(bytes.value());
}

std::shared_ptr<AutoSelectByDmgConfig> AutoSelectByDmgConfig::make(const AutoSelectByDmgConfigSources &sources,
                                                                   std::function<void()> completion)
{
    auto config = std::make_shared<AutoSelectByDmgConfig>(Private());
    // The addresses are asked on the calling thread: the link table and the bundle are the
    // main thread's.
    AutoSelectByDmgConfigSources resolved;
    resolved.allowLoopbackHttp = sources.allowLoopbackHttp;
    const std::optional<QUrl> url = sources.remoteUrl ? sources.remoteUrl() : std::nullopt;
    resolved.remoteUrl = [url] { return url; };
    const QString resource = sources.resourcePath ? sources.resourcePath() : defaultResourcePath();
    resolved.resourcePath = [resource] { return resource; };
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([sources = std::move(resolved), config, completion = std::move(completion)] {
            std::optional<AutoSelectByDmgConfigData> data = load(sources);
            platform::onMain([config, data = std::move(data), completion] {
                config->m_isLoaded = true;
                config->m_data = data;
                if (completion)
                    completion();
            });
        });
    return config;
}

std::shared_ptr<AutoSelectByDmgConfig> AutoSelectByDmgConfig::loaded(std::optional<AutoSelectByDmgConfigData> data)
{
    auto config = std::make_shared<AutoSelectByDmgConfig>(Private());
    config->m_isLoaded = true;
    config->m_data = std::move(data);
    return config;
}

std::optional<AutoSelectByDmgConfigData::SelectionInfo> AutoSelectByDmgConfig::selectionInfoForToken(const QString &token) const
{
    if (!m_data)
        return std::nullopt;
    const auto it = m_data->config.constFind(token.toLower());
    if (it == m_data->config.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QString> AutoSelectByDmgConfig::nameToSelectForToken(const QString &token) const
{
    if (const auto info = selectionInfoForToken(token)) {
        const std::optional<StageInfo> stages[] = {info->c, info->a, info->e, info->r};
        for (const auto &stage : stages)
            if (stage && stage->n && !stage->n->isEmpty())
                return stage->n->constFirst();
        for (const auto &stage : stages)
            if (stage && stage->b && !stage->b->isEmpty())
                return stage->b->constFirst();
    }
    if (m_isLoaded)
        return token;
    return std::nullopt;
}

} // namespace purgo
