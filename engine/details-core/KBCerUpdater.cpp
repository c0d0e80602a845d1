/*
 * Keeps a signed data file current: checkForUpdate fetches a manifest, compares its version with
 * the downloaded and the embedded one, and has downloadCer fetch, verify and store a newer file.
 * Two values in the user defaults, the time of the last check and the downloaded version, carry
 * the state from one run to the next, and cerFileURL works out from that version which copy to
 * open. The version is stored only after both files are written. Nothing here takes a lock, so
 * calls that change the files or the defaults must not overlap.
 */
#include "engine/details-core/KBCerUpdater.h"

#include "engine/details-core/AIPromptInfo.h"
#include "engine/kb/store/RuleFileSignature.h"
#include "engine/files/PathsGenerator.h"
#include "platform/XmlDocument.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <pugixml.hpp>

Q_LOGGING_CATEGORY(lcCerUpdater, "purgo.details.cer-updater")

namespace purgo {

namespace {

platform::Error wrongFormat(const QString &message)
{
    return PromptInformationErrors::make(PromptInformationError::wrongFormat, message);
}

/// "+12", "-3", "40"; nothing for any other text (blanks included) or a number out of range.
std::optional<qint64> decimalInteger(const QString &text)
{
    // The pattern comes first because toLongLong alone is more lenient, for instance about leading
    // blanks.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The plus sign is cut off before the conversion, so "+12" is read as "12", while "-3" goes
    // through whole. A number beyond 64 bits passes the pattern but clears ok and so gives
    // nothing.
    const qint64 value = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

platform::Result<void> writeAtomically(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit(). If
    // opening, writing or a short write stops the chain earlier, the destructor drops the
    // temporary file and an existing target keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return platform::Error::platform(platform::Error::IoError,
                                         QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace

KBCerUpdater::KBCerUpdater(QUrl manifestURL, qint64 embededVersion, QString cerName, KBCerUpdaterOptions options)
    : m_manifestURL(std::move(manifestURL))
    , m_embededVersion(embededVersion)
    , m_cerName(std::move(cerName))
    , m_options(std::move(options))
{
    // Empty options are filled in once here, so the other methods use defaults, folder and bundle
    // without testing them. The clock and the key path stay as given and get their fallback where
    // they are used.
    if (!m_options.defaults)
        m_options.defaults = platform::UserDefaults::standard();
    if (!m_options.applicationSupportFolder)
        m_options.applicationSupportFolder = [] {
            return PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
        };
    if (!m_options.bundle)
        m_options.bundle = [] { return platform::Bundle::mainBundle(); };
}

QDateTime KBCerUpdater::lastCheckDate() const
{
    const QDateTime stored = m_options.defaults->date(m_cerName + QStringLiteral(":lastCheckDate"));
    // Without a stored date the result lies about 2000 years before 1970, which makes the first
    // check due at once.
    return stored.isValid() ? stored : QDateTime::fromSecsSinceEpoch(0, Qt::UTC).addYears(-2000); // the distant past
}

qint64 KBCerUpdater::downloadedVerision() const
{
    return m_options.defaults->integer(m_cerName + QStringLiteral(":downloadedVersion"), 0);
}

bool KBCerUpdater::isAllowedUrl(const QUrl &url) const
{
    return platform::HttpClient::isSecureOrTestLoopback(url, m_options.allowLoopbackHttp);
}

QString KBCerUpdater::publicKeyPath() const
{
    if (!m_options.publicKeyPath.isEmpty())
        return m_options.publicKeyPath;
    const platform::BundlePtr bundle = m_options.bundle();
    return bundle ? bundle->pathForResource(RuleFileSignature::publicKeyResourceName(), {}) : QString();
}

std::optional<QByteArray> KBCerUpdater::fetch(const QUrl &url, qint64 maxBytes) const
{
    // The manifest, the data file and the signature all pass through here, so this test also
    // covers the address that a manifest names.
    if (!isAllowedUrl(url)) {
        qCWarning(lcCerUpdater) << "not a secure address, not fetched:" << url;
        return std::nullopt;
    }
    platform::HttpRequest request{url};
    request.timeout = m_options.timeout;
    request.maxBodyBytes = maxBytes;
    platform::Result<platform::HttpResponse> response = [&] {
        platform::BlockingScope waiting;
        return platform::HttpClient::send(request);
    }();
    if (!response) {
        qCInfo(lcCerUpdater) << "fetch failed:" << url << response.error().toString();
        return std::nullopt;
    }
    // A redirect can lead elsewhere than the requested address, so the final one has to meet the
    // same rule, or the body is dropped.
    if (!response->finalUrl.isEmpty() && !isAllowedUrl(response->finalUrl))
        return std::nullopt;
    return std::move(response->body);
}

platform::Result<void> KBCerUpdater::checkForUpdate()
{
    const platform::ClockPtr clock = m_options.clock ? m_options.clock : platform::Clock::defaultClock();
    const QDateTime now = clock->now();
    // With an interval of 86400 seconds, a check 86399 seconds after the last returns success
    // without any request, and one at 86400 goes ahead.
    if (lastCheckDate().secsTo(now) < updateCheckInterval)
        return {};
    // The time is stored before the request, so a failed check counts too: an unreachable server
    // or a bad manifest is not tried again until the interval has passed.
    m_options.defaults->set(m_cerName + QStringLiteral(":lastCheckDate"), now);

    platform::Result<std::optional<Manifest>> manifest = fetchManifest();
    if (!manifest)
        return manifest.error();
    // No manifest means that the transfer failed, which is not reported as an error; the present
    // copy stays in use.
    if (!manifest->has_value())
        return {};
    const Manifest &announced = **manifest;
    // The higher of the two local versions counts. With 4 embedded and 0 downloaded, an announced
    // 4 ends here and a 5 is downloaded.
    if (std::max(downloadedVerision(), m_embededVersion) >= announced.version)
        return {};
    const platform::Result<void> downloaded = downloadCer(announced.cerDownlodURL);
    if (!downloaded)
        return downloaded;
    // Reached only when the data and its signature are both stored. Setting the version earlier
    // would make cerFileURL prefer a file that may not have arrived.
    m_options.defaults->set(m_cerName + QStringLiteral(":downloadedVersion"), announced.version);
    return {};
}

platform::Result<KBCerUpdater::Manifest> KBCerUpdater::readManifest(const QByteArray &data)
{
    pugi::xml_document document;
    if (const platform::Result<void> read = platform::readXmlDocument(data, document); !read)
        return wrongFormat(read.error().message());
    const pugi::xml_node root = document.document_element();
    if (!root)
        return wrongFormat(QStringLiteral("the manifest has no root element"));
    // The first child element of each name counts; everything else is ignored.
    const auto text = [&root](const char *name) -> std::optional<QString> {
        // A missing element gives nullopt and an empty one an empty string; both are refused
        // below, for the version by decimalInteger and for the address by isEmpty().
        const pugi::xml_node node = root.child(name);
        return node ? std::optional<QString>(QString::fromUtf8(node.text().get())) : std::nullopt;
    };
    const std::optional<QString> version = text("version");
    const std::optional<QString> url = text("url");

    Manifest manifest;
    const std::optional<qint64> number = version ? decimalInteger(*version) : std::nullopt;
    if (!number)
        return wrongFormat(QStringLiteral("the manifest's version is no number"));
    manifest.version = *number;
    // Strict mode makes an address with illegal characters invalid instead of repairing it. The
    // scheme is not tested here, since fetch does that before any request.
    const QUrl address = url ? QUrl(*url, QUrl::StrictMode) : QUrl();
    if (!address.isValid() || address.isEmpty() || address.isRelative())
        return wrongFormat(QStringLiteral("the manifest's url is no address"));
    manifest.cerDownlodURL = address;
    return manifest;
}

platform::Result<std::optional<KBCerUpdater::Manifest>> KBCerUpdater::fetchManifest() const
{
    const std::optional<QByteArray> body = fetch(m_manifestURL, m_options.maxManifestBytes);
    // An empty optional inside a successful result keeps a failed transfer apart from a body that
    // cannot be read, which is returned as an error.
    if (!body)
        return std::optional<Manifest>();
    platform::Result<Manifest> manifest = readManifest(*body);
    if (!manifest)
        return manifest.error();
    return std::optional<Manifest>(*manifest);
}

platform::Result<void> KBCerUpdater::downloadCer(const QUrl &url)
{
    const auto failedToData = [](const QString &message) {
        return PromptInformationErrors::make(PromptInformationError::failedToData, message);
    };
    const std::optional<QByteArray> data = fetch(url, m_options.maxFileBytes);
    if (!data || data->isEmpty())
        return failedToData(QStringLiteral("no data file from %1").arg(url.toString()));
    // The suffix goes onto the path rather than the whole address, so a query stays behind it:
    // "/a.cer?x=1" keeps "?x=1" after the lengthened path.
    QUrl signatureUrl = url;
    signatureUrl.setPath(url.path() + RuleFileSignature::signatureSuffix());
    const std::optional<QByteArray> signature = fetch(signatureUrl, 4096);
    const platform::Result<QByteArray> key = RuleFileSignature::readPublicKey(publicKeyPath());
    // The order matters: signature and key are dereferenced only once both are known to be there.
    if (!signature || !key || !RuleFileSignature::verify(*data, *signature, *key))
        return failedToData(QStringLiteral("the data file from %1 does not match its signature").arg(url.toString()));
    // Runs after the signature check, so the callback sees only verified bytes, and before
    // anything is written, so a refused file leaves the earlier copy untouched.
    if (m_options.acceptDownload && !m_options.acceptDownload(*data))
        return wrongFormat(QStringLiteral("the data file from %1 cannot be decoded").arg(url.toString()));

    const platform::Result<QString> destination = downloadedCerURL();
    if (!destination)
        return destination.error();
    // The signature is written first, the data last. The two replacements are separate, so a stop
    // between them leaves old data beside a new signature, a pair that readDownloadedCopy does not
    // accept.
    const platform::Result<void> signatureWritten =
        writeAtomically(*destination + RuleFileSignature::signatureSuffix(), *signature);
    if (!signatureWritten)
        return signatureWritten;
    return writeAtomically(*destination, *data);
}

platform::Result<QString> KBCerUpdater::downloadedCerURL() const
{
    const std::optional<QString> folder = m_options.applicationSupportFolder();
    if (!folder || folder->isEmpty())
        return PromptInformationErrors::make(PromptInformationError::fileNotFound,
                                             QStringLiteral("no Application Support folder"));
    // Although const, the method creates the folder, so writers can open the returned path
    // directly. mkpath also succeeds when the folder exists.
    if (!QDir().mkpath(*folder))
        return platform::Error::platform(platform::Error::IoError, QStringLiteral("cannot make %1").arg(*folder));
    return QDir(*folder).filePath(m_cerName + QStringLiteral(".cer"));
}

std::optional<QString> KBCerUpdater::shippedCerURL() const
{
    const platform::BundlePtr bundle = m_options.bundle();
    const QString path = bundle ? bundle->pathForResource(m_cerName, QStringLiteral("cer")) : QString();
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> KBCerUpdater::cerFileURL() const
{
    // The comparison is strict, so at equal versions the shipped copy wins. A program update that
    // embeds 6 therefore takes over from a downloaded 5 without deleting it.
    if (m_embededVersion < downloadedVerision()) {
        const platform::Result<QString> downloaded = downloadedCerURL();
        // The stored version can outlive the file, for example when someone empties the folder;
        // the shipped copy is used then.
        if (downloaded && QFile::exists(*downloaded))
            return *downloaded;
    }
    return shippedCerURL();
}

std::optional<QByteArray> KBCerUpdater::readDownloadedCopy(const QString &path) const
{
    return RuleFileSignature::readVerifiedRuleFile(path, publicKeyPath());
}

void KBCerUpdater::discardDownloadedCopy()
{
    if (const platform::Result<QString> path = downloadedCerURL()) {
        QFile::remove(*path);
        QFile::remove(*path + RuleFileSignature::signatureSuffix());
    }
    // Reset even when no path was found. With version 0, cerFileURL falls back to the shipped copy
    // for a non-negative embedded version, and the next due check can download the same announced
    // version again.
    m_options.defaults->set(m_cerName + QStringLiteral(":downloadedVersion"), qint64(0));
}

} // namespace purgo
