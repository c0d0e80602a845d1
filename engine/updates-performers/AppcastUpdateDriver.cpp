/*
 * Runs a whole update cycle for one application on a detached thread: it loads the feed, chooses
 * an item, downloads and verifies the archive, unpacks it and installs the result. `start` only
 * validates the bundle; `checkForUpdates` launches `runCycle`, which goes straight down the steps
 * and turns asynchronous helpers into blocking ones with promises. A step that fails reports
 * through `fail` and ends the cycle, while a cancelled cycle returns without a report. Cancelling
 * sets a shared atomic flag that is polled between the steps up to the end of unpacking. The lock
 * covers only the user agent and the running mark, and is not held during a step.
 */
#include "engine/updates-performers/AppcastUpdateDriver.h"

#include "engine/updates-discovery/LatestUpdateFetcher.h"
#include "engine/updates-install/CustomUpdateDownloader.h"
#include "engine/updates-install/CustomUpdatePerformer.h"
#include "engine/updates-install/UpdateInstaller.h"
#include "engine/updates-install/UpdateSignatures.h"
#include "engine/updates-install/UpdateUnarchiver.h"

#include "foundation/base/VersionStrings.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "platform/TempDir.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <pugixml.hpp>

#include <future>
#include <thread>

namespace purgo {

namespace {

// One switch for all drivers of the process; atomic because the cycle threads read it while
// another thread may set it.
std::atomic_bool g_allowLoopbackHttp{false};


// A null node has an empty name, so comparing the result with an expected name also rejects a
// missing element.
QString elementName(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.name());
}

// Reads only the first text or CDATA child, so text that follows nested markup is not included.
QString elementText(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.child_value()).trimmed();
}

/// Removes a folder when it goes out of scope.
class FolderGuard
{
public:
    FolderGuard() = default;
    ~FolderGuard()
    {
        // Runs on every way out of the owning scope, so the early returns of the cycle need no
        // clean-up of their own.
        for (const QString &folder : m_folders)
            QDir(folder).removeRecursively();
    }
    // A copy would remove the folders at its own end, while the original's scope still works in
    // them.
    FolderGuard(const FolderGuard &) = delete;
    FolderGuard &operator=(const FolderGuard &) = delete;
    void add(const QString &folder) { m_folders.append(folder); }

private:
    QStringList m_folders;
};


} // namespace

AppcastUpdateDriver::AppcastUpdateDriver(Private, platform::BundlePtr applicationBundle, std::shared_ptr<AppcastUserDriver> userDriver,
                                         std::shared_ptr<AppcastUpdaterDelegate> delegate)
    : m_bundle(std::move(applicationBundle))
    , m_userDriver(std::move(userDriver))
    , m_delegate(std::move(delegate))
{
}

// The returned maker ignores its first bundle; the driver works on the application bundle alone.
AppcastUpdaterFactory AppcastUpdateDriver::factory()
{
    return [](const platform::BundlePtr &, const platform::BundlePtr &application, std::shared_ptr<AppcastUserDriver> userDriver,
              std::shared_ptr<AppcastUpdaterDelegate> delegate) -> AppcastUpdaterPtr {
        // The cycle dereferences all three without a check, so a driver is not made when one is
        // null.
        if (!application || !userDriver || !delegate)
            return nullptr;
        // Shared ownership is required: `checkForUpdates` calls `shared_from_this`.
        return std::make_shared<AppcastUpdateDriver>(Private{}, application, std::move(userDriver), std::move(delegate));
    };
}

void AppcastUpdateDriver::setAllowLoopbackHttpForTesting(bool allow)
{
    g_allowLoopbackHttp = allow;
}

void AppcastUpdateDriver::setUserAgent(const QString &userAgent)
{
    std::lock_guard guard(m_lock);
    m_userAgent = userAgent;
}

// Starts no cycle. The identifier is demanded here because the unpacked bundle is later checked
// against it.
platform::Result<void> AppcastUpdateDriver::start()
{
    if (!m_bundle || m_bundle->bundleIdentifier().isEmpty())
        return platform::Error(Domain, NoBundle, QStringLiteral("The application has no bundle identifier"));
    return {};
}

void AppcastUpdateDriver::checkForUpdates()
{
    {
        std::lock_guard guard(m_lock);
        // A call during a running cycle is dropped, not queued; testing and setting the mark under
        // one lock keeps two callers from both starting a thread.
        if (m_running)
            return;
        m_running = true;
    }
    // The captured pointer keeps the driver alive until the detached thread ends, even if the
    // caller lets go of it. The mark is cleared here rather than in `runCycle`, so each of its
    // early returns is covered.
    std::thread([self = shared_from_this()] {
        self->runCycle();
        std::lock_guard guard(self->m_lock);
        self->m_running = false;
    }).detach();
}

// Only reports: the caller must return by itself afterwards. `NoNewerItem` is an ordinary outcome
// and is shown as "not found"; the other codes are shown as errors, with the underlying error
// attached when there is one.
void AppcastUpdateDriver::fail(int code, const QString &message, const std::optional<platform::Error> &underlying)
{
    const platform::Error error = underlying ? platform::Error(Domain, code, message, *underlying) : platform::Error(Domain, code, message);
    if (code == NoNewerItem)
        m_userDriver->showUpdateNotFound(error, {});
    else
        m_userDriver->showUpdaterError(error, {});
}

std::optional<QList<AppcastItem>> AppcastUpdateDriver::parseAppcast(const QByteArray &data, const QUrl &feedAddress)
{
    const BaseLatestUpdateFetcher::XmlDocumentPtr document = BaseLatestUpdateFetcher::parseXml(data);
    if (!document)
        return std::nullopt;
    // Must come before names are read, because the cycle later looks up signatures under the
    // literal spelling "sparkle:edSignature", whatever prefix the feed declared.
    AppcastItemRules::canonicalizeNamespaces(*document);
    const pugi::xml_node rss = document->document_element();
    // With pugixml a child of a null node is again a null node, so an empty document falls through
    // to the test below without a crash.
    const pugi::xml_node channel = rss.child("channel");
    if (elementName(rss) != QLatin1String("rss") || !channel)
        return std::nullopt;
    QList<AppcastItem> items;
    for (pugi::xml_node node = channel.child("item"); node; node = node.next_sibling("item")) {
        QVariantMap dictionary;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || dictionary.contains(elementName(child)))
                continue; // the first of a name counts
            // The enclosure holds its data in attributes, so it is stored as a nested map; the
            // other elements are stored as their trimmed text.
            if (elementName(child) == QLatin1String("enclosure")) {
                QVariantMap attributes;
                for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute())
                    attributes.insert(QString::fromUtf8(attribute.name()), QString::fromUtf8(attribute.value()));
                // The archive's address as the framework reads it: relative to the feed's.
                const QString url = attributes.value(QStringLiteral("url")).toString();
                // An address that cannot be resolved stays as written; the cycle tests the address
                // again before it downloads.
                if (const auto resolved = AppcastItemRules::resolvedAddress(url, feedAddress))
                    attributes.insert(QStringLiteral("url"), resolved->toString(QUrl::FullyEncoded));
                dictionary.insert(QStringLiteral("enclosure"), attributes);
            } else {
                dictionary.insert(elementName(child), elementText(child));
            }
        }
        // The facts are read from the node itself, not from the dictionary; `chooseItem` hands
        // them to the refusal rules.
        AppcastItemRules::ItemFacts facts = AppcastItemRules::itemFacts(node);
        if (facts.version.isEmpty())
            continue; // an item without a version is no release
        const QString version = facts.version;
        const QString display = facts.shortVersion.value_or(QString());
        // The display version falls back to the version: version "120" without a short version is
        // shown as "120".
        items.append(AppcastItem{version, display.isEmpty() ? version : display, dictionary, false, std::move(facts)});
    }
    return items;
}

std::optional<AppcastItem> AppcastUpdateDriver::chooseItem(const QList<AppcastItem> &items, AppcastUpdaterDelegate &delegate,
                                                           const AppcastUpdaterDelegate::VersionComparator &isLater,
                                                           const QString &installedShortVersion)
{
    const QSet<QString> channels = delegate.allowedChannels();
    const QStringList allowed(channels.begin(), channels.end());
    QList<AppcastItem> offered;
    for (const AppcastItem &item : items) {
        // A refusal drops the item before the delegate sees the list, so the delegate chooses
        // among acceptable items only.
        if (!AppcastItemRules::refusal(item.facts, allowed, installedShortVersion))
            offered.append(item);
    }
    // The delegate's answer wins outright and is not compared with the other items; the caller
    // still tests it against the installed version.
    if (std::optional<AppcastItem> best = delegate.bestValidUpdate(offered))
        return best;
    std::optional<AppcastItem> chosen;
    for (const AppcastItem &item : offered) {
        // Only a result of exactly 1 replaces the choice, so the earlier item wins a tie: of 1.0,
        // 2.0 and a second 2.0, the first 2.0 stays.
        if (!chosen || isLater(item.versionString, chosen->versionString) == 1)
            chosen = item;
    }
    return chosen;
}

void AppcastUpdateDriver::runCycle()
{
    // The cancel callbacks hold this pointer instead of the driver, so the user driver may keep
    // and call them after the driver is gone.
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    m_userDriver->showUserInitiatedUpdateCheck([cancel] { cancel->store(true); });
    if (cancelled())
        return;
    QString userAgent;
    {
        // Copied under the lock so that the lock is free again before the network request.
        std::lock_guard guard(m_lock);
        userAgent = m_userAgent;
    }

    // The feed.
    const QString feed = m_delegate->feedURLString().value_or(m_bundle->objectForInfoDictionaryKey(QStringLiteral("SUFeedURL")).toString());
    // Strict mode makes a malformed address invalid instead of quietly correcting it. A relative
    // one is refused too, as there is nothing to resolve it against.
    const QUrl feedUrl(feed, QUrl::StrictMode);
    if (feed.isEmpty() || !feedUrl.isValid() || feedUrl.isRelative()) {
        fail(NoFeed, QStringLiteral("The application names no appcast feed"));
        return;
    }
    QMap<QString, QString> headers;
    if (!userAgent.isEmpty())
        headers.insert(QStringLiteral("User-Agent"), userAgent);
    const HttpRequestOutcome outcome = performGetRequest(feedUrl, headers, 30);
    if (cancelled())
        return;
    // Data alone is not enough: the body of an error answer would otherwise be parsed as a feed.
    // The status is tested only when there is a response.
    if (!outcome.data || (outcome.response && !outcome.response->isSuccess())) {
        fail(FeedNotLoaded, QStringLiteral("The appcast could not be loaded"), outcome.error);
        return;
    }
    // A feed not fetched over https is anyone's on the way: what it offers installs only when a
    // key of the installed application verifies the archive, and never through the privileged helper.
    const QUrl answeredFrom = outcome.response && !outcome.response->finalUrl.isEmpty() ? outcome.response->finalUrl : feedUrl;
    // Both ends count: a feed asked for over https but answered from plain http after a redirect
    // is insecure, and so is the reverse.
    const bool insecureFeed = !platform::HttpClient::isSecureOrTestLoopback(feedUrl, g_allowLoopbackHttp)
                              || !platform::HttpClient::isSecureOrTestLoopback(answeredFrom, g_allowLoopbackHttp);
    // Its addresses are read relative to where it was answered from.
    const std::optional<QList<AppcastItem>> items = parseAppcast(*outcome.data, answeredFrom);
    if (!items) {
        fail(FeedNotReadable, QStringLiteral("The appcast is not a feed"));
        return;
    }

    // The choice.
    AppcastUpdaterDelegate::VersionComparator isLater = m_delegate->versionComparator();
    // The arguments are swapped because callers read 1 as "the first is later". Versions that
    // cannot be compared give 0, which counts as not later.
    if (!isLater)
        isLater = [](const QString &a, const QString &b) { return compareReleaseVersions(b, a).value_or(0); };
    // The build version is preferred because items are compared by their version, not their
    // display version; the short version stands in only when it is empty.
    QString installed = m_bundle->bundleVersion();
    if (installed.isEmpty())
        installed = m_bundle->shortVersionString();
    const std::optional<AppcastItem> item = chooseItem(*items, *m_delegate, isLater, m_bundle->shortVersionString());
    // The result must be exactly 1, so an equal version ends here as "no newer item", as does an
    // empty item from the delegate.
    if (!item || item->isEmpty || isLater(item->versionString, installed) != 1) {
        fail(NoNewerItem, QStringLiteral("No newer version is offered"));
        return;
    }
    int choice = 0;
    // The answer is read as soon as the call returns, so the user driver has to reply before
    // returning. Without a reply the choice stays 0 and the update is dismissed.
    m_userDriver->showUpdateFound(*item, 0, [&choice](int c) { choice = c; });
    if (choice != 1) {
        m_userDriver->dismissUpdateInstallation();
        return;
    }

    // The download.
    const QVariantMap enclosure = item->propertiesDictionary.value(QStringLiteral("enclosure")).toMap();
    const QUrl archiveUrl(enclosure.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // Tested separately from the feed, since a feed fetched over https can still name a plain-http
    // archive.
    if (!platform::HttpClient::isSecureOrTestLoopback(archiveUrl, g_allowLoopbackHttp)) {
        fail(InsecureEnclosure, QStringLiteral("The update is not offered over https"));
        return;
    }
    m_userDriver->showDownloadInitiated([cancel] { cancel->store(true); });
    if (cancelled())
        return;
    platform::HttpDownload request;
    request.url = archiveUrl;
    // The same flag as the cancel callbacks set, so a cancel reaches a download that is already
    // under way.
    request.cancel = cancel;
    request.allowLoopbackHttp = g_allowLoopbackHttp;
    // The archive is checked by its signature, not by a digest: none is computed.
    request.sha256 = false;
    request.sha512 = false;
    bool lengthReported = false;
    qint64 lastReceived = 0;
    // Turns running totals into increments: totals of 100, 250 and 250 report 100, then 150, then
    // nothing. The expected length is sent once, before any data, with 0 for an unknown length.
    request.progress = [&](qint64 received, qint64 expected) {
        if (!lengthReported) {
            lengthReported = true;
            m_userDriver->showDownloadDidReceiveExpectedContentLength(expected > 0 ? static_cast<quint64>(expected) : 0);
        }
        if (received > lastReceived) {
            m_userDriver->showDownloadDidReceiveData(static_cast<quint64>(received - lastReceived));
            lastReceived = received;
        }
    };
    const platform::Result<platform::HttpDownloadResult> download = platform::HttpClient::download(request);
    if (cancelled())
        return;
    if (!download) {
        fail(DownloadFailed, QStringLiteral("The update could not be downloaded"), download.error());
        return;
    }
    // Declared before the unarchiver and the installers, so it is destroyed after them and the
    // folders outlast their users.
    FolderGuard folders;
    folders.add(download->folder);
    const QString archive = download->folder + QLatin1Char('/') + CustomUpdateDownloader::safeFileName(download->contentDisposition, archiveUrl);
    // The new name matters beyond looks: its extension selects the unarchiver further down.
    if (!QFile::rename(download->filePath, archive)) {
        fail(DownloadFailed, QStringLiteral("The downloaded update could not be named"));
        return;
    }

    // The signature. A key that the installed application ships decides: with an EdDSA key the
    // EdDSA signature must verify (a DSA key beside it is not enough); with only a DSA key the DSA
    // signature must. Without a key an update found through a plain-http feed is refused, since
    // whoever answered that request chose the version and the archive.
    const QByteArray publicKey = UpdateSignatures::edPublicKey(m_bundle->infoDictionary());
    const std::optional<QByteArray> dsaKey = dsaPublicKey(*m_bundle);
    // The archive with the signatures that a key of the application verified: the privileged
    // helper checks them again itself.
    std::optional<SignedArchive> signedArchive;
    if (!publicKey.isEmpty()) {
        const QByteArray signature = enclosure.value(QStringLiteral("sparkle:edSignature")).toString().trimmed().toLatin1();
        // Filled before the checks, but a missing or wrong signature returns before an installer
        // could receive it.
        signedArchive = SignedArchive{archive, signature, {}};
        if (signature.isEmpty()) {
            fail(NoSignature, QStringLiteral("The update carries no signature"));
            return;
        }
        if (!verifyEdSignature(archive, publicKey, signature)) {
            fail(BadSignature, QStringLiteral("The update's signature does not match the application's key"));
            return;
        }
    } else if (dsaKey) {
        // The signature text may be wrapped over lines: `simplified` turns each run of white space
        // into one space and the removal joins the pieces, so "MC0C", a line break and "FQ" become
        // "MC0CFQ".
        const QByteArray signature = enclosure.value(QStringLiteral("sparkle:dsaSignature")).toString().simplified().remove(' ').toLatin1();
        if (signature.isEmpty()) {
            fail(NoSignature, QStringLiteral("The update carries no signature"));
            return;
        }
        // An empty key means that the application names one that cannot be read. This must fail;
        // treating it as "no key" would skip the signature check.
        if (dsaKey->isEmpty() || !verifyDsaSignature(archive, *dsaKey, signature)) {
            fail(BadSignature, QStringLiteral("The update's signature does not match the application's key"));
            return;
        }
        signedArchive = SignedArchive{archive, {}, signature};
    } else if (insecureFeed) {
        fail(InsecureFeed, QStringLiteral("This update was offered over an insecure connection"));
        return;
    }

    // Unpacking.
    m_userDriver->showDownloadDidStartExtractingUpdate();
    const std::optional<UpdateFileType> type = updateFileTypeFromExtension(lastPathExtension(archive));
    if (!type) {
        fail(UnsupportedFile, QStringLiteral("The update is no archive that can be unpacked"));
        return;
    }
    const platform::Result<QString> unpackFolder = platform::TempDir::createFolder(QStringLiteral("unpack-"));
    if (!unpackFolder) {
        fail(UnpackingFailed, QStringLiteral("The update could not be unpacked"), unpackFolder.error());
        return;
    }
    folders.add(*unpackFolder);
    // The handler refers to this local promise, so the cycle has to wait for it below before the
    // scope ends. It must be called once: a wait without a call does not end, and a second
    // `set_value` throws.
    std::promise<std::pair<std::optional<QString>, std::optional<platform::Error>>> unpacked;
    UpdateUnarchiverAsyncPerformer unarchiver(*type);
    unarchiver.unarchive(
        archive, *unpackFolder, [this](double part) { m_userDriver->showExtractionReceivedProgress(part); },
        [&unpacked](const std::optional<QString> &path, const std::optional<platform::Error> &error) { unpacked.set_value({path, error}); });
    const auto [update, unpackError] = [&] {
        platform::BlockingScope waiting;
        return unpacked.get_future().get();
    }();
    // The last look at the cancel flag; from here on the user declines through the question before
    // installing.
    if (cancelled())
        return;
    if (!update) {
        // An encrypted disk image is not a damaged one: its own reason is shown.
        const bool encrypted = unpackError && unpackError->domain() == DMGUpdateUnarchiver::Domain
                               && unpackError->code() == DMGUpdateUnarchiver::EncryptedImage;
        fail(UnpackingFailed, encrypted ? unpackError->message() : QStringLiteral("The update could not be unpacked"), unpackError);
        return;
    }

    // The unpacked bundle.
    const bool isApplication = lastPathExtension(*update) == QLatin1String("app");
    if (isApplication) {
        // Compares with the installed bundle before anything is replaced; the reason for a refusal
        // travels along as the underlying error.
        if (const std::optional<UpdaterError> refused =
                CustomUpdatePerformer::checkUnpackedBundle(m_bundle->bundlePath(), m_bundle->bundleIdentifier(), *update)) {
            fail(RefusedBundle, QStringLiteral("The update may not replace the application"), refused->error());
            return;
        }
        if (!MinOsVersionChecker::canRunBundle(QUrl::fromLocalFile(*update))) {
            fail(RefusedBundle, QStringLiteral("The update needs a later system"));
            return;
        }
    } else if (lastPathExtension(*update) != QLatin1String("pkg")) {
        fail(UnsupportedFile, QStringLiteral("The update holds no application"));
        return;
    }

    // Installing.
    choice = 0;
    // The choice was reset just above; otherwise the 1 from the first question would count as
    // consent if this one got no answer.
    m_userDriver->showReadyToInstallAndRelaunch([&choice](int c) { choice = c; });
    if (choice != 1) {
        m_userDriver->dismissUpdateInstallation();
        return;
    }
    m_userDriver->showInstallingUpdateWithApplicationTerminated();
    std::optional<platform::Error> installError;
    bool installed_ = false;
    // In-process first, privileged second. An application from a secure feed can get both
    // attempts, one from an insecure feed only the first. A package from a secure feed gets only
    // the second, and from an insecure feed none, which ends as `InstallationFailed` without an
    // underlying error.
    for (const bool privileged : {false, true}) {
        if (!privileged && !isApplication)
            continue; // a package is installed by the privileged helper only
        if (privileged && insecureFeed)
            break;
        const UpdateInstallerPtr installer =
            privileged ? UpdateInstallerFactory::makePrivileged() : std::make_shared<SimpleUpdaterInstaller>();
        // Without a key of the application there is no signed archive, and the installer is told
        // of none.
        if (signedArchive)
            installer->setSignedArchive(*signedArchive);
        // Made anew for each attempt, because a promise can be fulfilled only once.
        std::promise<std::pair<bool, std::optional<platform::Error>>> done;
        installer->install(m_bundle->bundlePath(), *update, std::nullopt,
                           [&done](bool success, const std::optional<platform::Error> &error) { done.set_value({success, error}); }, {});
        const auto [success, error] = [&] {
            platform::BlockingScope waiting;
            return done.get_future().get();
        }();
        if (success) {
            installed_ = true;
            break;
        }
        // A later failure overwrites an earlier one, so the report carries the error of the last
        // attempt made.
        installError = error;
    }
    if (!installed_) {
        fail(InstallationFailed, QStringLiteral("The update could not be installed"), installError);
        return;
    }
    m_userDriver->showUpdateInstalledAndRelaunched(false, {});
}

std::optional<QByteArray> AppcastUpdateDriver::dsaPublicKey(const platform::Bundle &bundle)
{
    return UpdateSignatures::dsaPublicKey(bundle);
}

bool AppcastUpdateDriver::verifyDsaSignature(const QString &file, const QByteArray &publicKeyPem, const QByteArray &signatureBase64)
{
    return UpdateSignatures::verifyDsaSignature(file, publicKeyPem, signatureBase64);
}

bool AppcastUpdateDriver::verifyEdSignature(const QString &file, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64)
{
    return UpdateSignatures::verifyEdSignature(file, publicKeyBase64, signatureBase64);
}

} // namespace purgo
