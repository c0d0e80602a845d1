#include "engine/kb/store/KnowledgeBaseUpdater.h"

#include "engine/kb/store/RuleFileSignature.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "platform/XmlDocument.h"

#include <QtCore/QLoggingCategory>

#include <string>

Q_LOGGING_CATEGORY(lcKbUpdater, "purgo.kb.store.updater")

namespace purgo {

namespace {

/// The leading integer of a text, as a number reader that stops at the first non-digit: "12x"
/// is 12, "abc" is 0.
qint64 leadingInteger(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        const int digit = t[i].unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

QUrl KnowledgeBaseUpdateSettings::infoDocumentUrl(const platform::UserDefaultsPtr &defaults)
{
    QString server = DefaultServerAddress;
    QString path = DefaultInfoPath;
    if (defaults) {
        defaults->registerDefaults({{ServerAddressKey, DefaultServerAddress}, {InfoPathKey, DefaultInfoPath}});
        server = defaults->string(ServerAddressKey, DefaultServerAddress);
        path = defaults->string(InfoPathKey, DefaultInfoPath);
    }
    return QUrl(server).resolved(QUrl(path));
}

std::shared_ptr<KnowledgeBaseUpdater> KnowledgeBaseUpdater::make(std::weak_ptr<KnowledgeBaseUpdaterListener> listener,
                                                                 Options options)
{
    return std::make_shared<KnowledgeBaseUpdater>(Private{}, std::move(listener), std::move(options));
}

KnowledgeBaseUpdater::KnowledgeBaseUpdater(Private, std::weak_ptr<KnowledgeBaseUpdaterListener> listener,
                                           Options options)
    : m_listener(std::move(listener))
    , m_options(std::move(options))
{
}

std::shared_ptr<KnowledgeBaseDefaults> KnowledgeBaseUpdater::defaults() const
{
    if (m_options.defaults)
        return m_options.defaults;
    {
        std::lock_guard lock(m_mutex);
        if (m_runDefaults)
            return m_runDefaults;
    }
    return std::make_shared<KnowledgeBaseDefaults>(KnowledgeBaseDefaults::standard());
}

bool KnowledgeBaseUpdater::isAllowedUrl(const QUrl &url) const
{
    return platform::HttpClient::isSecureOrTestLoopback(url, m_options.allowLoopbackHttp);
}

bool KnowledgeBaseUpdater::isCheckingUpdates() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void KnowledgeBaseUpdater::checkForUpdates()
{
    const std::shared_ptr<KnowledgeBaseDefaults> store = defaults();
    if (!store->isNeedUpdateKnowledgeBase())
        return;
    forceUpdateWithCompletion(
        [store](KnowledgeBaseUpdateResult result) {
            if (result != KnowledgeBaseUpdateResult::failed)
                store->notifyThatUpdateChecked();
        },
        KnowledgeBaseUpdateSource::automatic);
}

void KnowledgeBaseUpdater::forceUpdateByUserWithCompletion(Completion completion)
{
    forceUpdateWithCompletion(std::move(completion), KnowledgeBaseUpdateSource::user);
}

void KnowledgeBaseUpdater::forceUpdateWithCompletion(Completion completion, KnowledgeBaseUpdateSource source)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(completion));
        if (m_running)
            return; // joins the running check
        m_running = true;
        m_runDefaults = m_options.defaults ? m_options.defaults
                                           : std::make_shared<KnowledgeBaseDefaults>(KnowledgeBaseDefaults::standard());
    }
    const QUrl url = m_options.infoUrl.isEmpty()
        ? KnowledgeBaseUpdateSettings::infoDocumentUrl(defaults()->userDefaults())
        : m_options.infoUrl;
    auto self = shared_from_this();
    Completion finish = [self](KnowledgeBaseUpdateResult result) { self->finishRun(result); };
    platform::DispatchQueue::global(platform::QualityOfService::Background).async([self, url, finish, source] {
        std::optional<QByteArray> data;
        if (self->isAllowedUrl(url)) {
            platform::HttpRequest request{url};
            request.timeout = self->m_options.infoTimeout;
            request.maxBodyBytes = self->m_options.maxInfoBytes;
            platform::Result<platform::HttpResponse> response = [&] {
                platform::BlockingScope waiting;
                return platform::HttpClient::send(request);
            }();
            if (response && response->isSuccess() && self->isAllowedUrl(response->finalUrl.isEmpty() ? url : response->finalUrl))
                data = response->body;
        } else {
            qCWarning(lcKbUpdater) << "the information document's address is not a secure one:" << url;
        }
        platform::onMain([self, data, finish, source] { self->parseKnowledgeBaseInfoData(data, finish, source); });
    });
}

void KnowledgeBaseUpdater::finishRun(KnowledgeBaseUpdateResult result)
{
    // Completions that join while others are being called get the same result.
    for (;;) {
        std::vector<Completion> waiting;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty()) {
                m_running = false;
                m_runDefaults.reset();
                return;
            }
            waiting.swap(m_waiting);
        }
        for (const Completion &completion : waiting) {
            if (completion)
                completion(result);
        }
    }
}

namespace {

/// The information document's fields: the text (of every element below, too) of the root's
/// first child element of each name.
class InfoDocumentFields final : public platform::XmlEvents
{
public:
    std::optional<QString> version;
    std::optional<QString> url;
    std::optional<QString> signature;

    std::optional<platform::Error> startElement(const char *name, const char **) override
    {
        ++m_depth;
        if (m_depth != 2 || m_field)
            return std::nullopt;
        const QLatin1StringView element(name);
        std::optional<QString> *field = element == QLatin1String("version") ? &version
            : element == QLatin1String("url")                                 ? &url
            : element == QLatin1String("signature")                           ? &signature
                                                                              : nullptr;
        if (field && !*field) {
            m_field = field;
            m_text.clear();
        }
        return std::nullopt;
    }
    std::optional<platform::Error> endElement(const char *) override
    {
        if (m_depth == 2 && m_field) {
            *m_field = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
            m_field = nullptr;
        }
        --m_depth;
        return std::nullopt;
    }
    std::optional<platform::Error> text(std::string_view piece) override
    {
        if (m_field)
            m_text.append(piece);
        return std::nullopt;
    }

private:
    int m_depth = 0;
    std::optional<QString> *m_field = nullptr;
    std::string m_text;
};

} // namespace

std::optional<KnowledgeBaseUpdater::InfoDocument> KnowledgeBaseUpdater::readInfoDocument(const QByteArray &data)
{
    InfoDocumentFields fields;
    if (!platform::readXml(data, fields).ok() || !fields.version || !fields.url || !fields.signature)
        return std::nullopt;
    const std::optional<QString> &version = fields.version;
    const std::optional<QString> &url = fields.url;
    const std::optional<QString> &signature = fields.signature;

    InfoDocument document;
    document.version = leadingInteger(*version);
    document.url = QUrl(url->trimmed(), QUrl::StrictMode);
    QByteArray compact = signature->toLatin1();
    compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != RuleFileSignature::SignatureSize)
        return std::nullopt;
    document.signature = decoded.decoded;
    return document;
}

void KnowledgeBaseUpdater::parseKnowledgeBaseInfoData(const std::optional<QByteArray> &data, Completion completion,
                                                      KnowledgeBaseUpdateSource source)
{
    const std::optional<InfoDocument> info = data ? readInfoDocument(*data) : std::nullopt;
    if (!info || !info->url.isValid() || info->url.isRelative()) {
        completion(KnowledgeBaseUpdateResult::failed);
        return;
    }
    if (defaults()->getKnowledgeBaseVersion() >= info->version) {
        completion(KnowledgeBaseUpdateResult::upToDate);
        return;
    }
    if (!isAllowedUrl(info->url)) {
        qCWarning(lcKbUpdater) << "the rule file's address is not a secure one:" << info->url;
        completion(KnowledgeBaseUpdateResult::failed);
        return;
    }
    downloadNewKnowledDataBaseFromUrl(info->url, info->version, info->signature, std::move(completion), source);
}

void KnowledgeBaseUpdater::downloadNewKnowledDataBaseFromUrl(const QUrl &url, qint64 version,
                                                             const QByteArray &signature, Completion completion,
                                                             KnowledgeBaseUpdateSource source)
{
    auto self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::Background)
        .async([self, url, version, signature, completion = std::move(completion), source] {
            std::optional<QByteArray> data;
            platform::HttpRequest request{url};
            request.timeout = self->m_options.fileTimeout;
            request.maxBodyBytes = self->m_options.maxFileBytes;
            platform::Result<platform::HttpResponse> response = [&] {
                platform::BlockingScope waiting;
                return platform::HttpClient::send(request);
            }();
            if (response && response->isSuccess() && self->isAllowedUrl(response->finalUrl.isEmpty() ? url : response->finalUrl))
                data = std::move(response->body);
            platform::onMain([self, data = std::move(data), version, signature, completion, source] {
                self->updateKnowledgeBase(data, version, signature, completion, source);
            });
        });
}

void KnowledgeBaseUpdater::updateKnowledgeBase(const std::optional<QByteArray> &data, qint64 version,
                                               const QByteArray &signature, Completion completion,
                                               KnowledgeBaseUpdateSource source)
{
    if (!data) {
        completion(KnowledgeBaseUpdateResult::failed);
        return;
    }
    const QString keyPath = m_options.publicKeyPath.isEmpty() ? RuleFileSignature::bundledPublicKeyPath()
                                                              : m_options.publicKeyPath;
    const platform::Result<QByteArray> key = RuleFileSignature::readPublicKey(keyPath);
    if (!key) {
        qCWarning(lcKbUpdater) << "no signing key to check the rule file with:" << key.error().toString();
        completion(KnowledgeBaseUpdateResult::failed);
        return;
    }
    if (!RuleFileSignature::verify(*data, signature, *key)) {
        qCWarning(lcKbUpdater) << "the downloaded rule file does not match its signature; not installed";
        completion(KnowledgeBaseUpdateResult::failed);
        return;
    }
    const platform::Result<QString> installed = defaults()->updateKnowledgeBase(*data, version, signature);
    if (!installed) {
        qCWarning(lcKbUpdater) << "cannot install the rule file:" << installed.error().toString();
        completion(KnowledgeBaseUpdateResult::failed);
        return;
    }
    if (const std::shared_ptr<KnowledgeBaseUpdaterListener> listener = m_listener.lock())
        listener->onKnowledgeBaseUpdated(source);
    completion(KnowledgeBaseUpdateResult::updated);
}

} // namespace purgo
