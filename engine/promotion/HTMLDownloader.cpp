/*
 * Keeps a downloaded page current and gives callers the installed copy or, without one, the
 * embedded file. Creation restores the state kept in user defaults and schedules a check on a
 * serial queue; each request for content asks for another, limited by a minimum interval. A check
 * fetches an XML description and, when its version differs from the installed one, the content and
 * its signature, then verifies, unpacks and renames before recording the result. `m_mutex` guards
 * the installed record, the checking flag and the time of the last check. The record is replaced
 * as a whole, so a reader can go on using its pointer after unlocking.
 */
#include "engine/promotion/HTMLDownloader.h"

#include "engine/kb/store/RuleFileSignature.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "engine/promotion/internal/HTMLDescription.h"
#include "engine/promotion/internal/PageArchive.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

Q_LOGGING_CATEGORY(lcHtmlDownloader, "purgo.promotion.htmldownloader")

namespace purgo {

namespace {

constexpr qint64 MaxContentBytes = 32ll * 1024 * 1024;
constexpr qint64 MaxSignatureBytes = 1024;

QMutex &localeProviderMutex()
{
    static QMutex mutex;
    return mutex;
}

// One provider serves all downloaders of the process. The returned reference may be used only
// while localeProviderMutex is held.
std::function<QStringList()> &localeProvider()
{
    static std::function<QStringList()> provider;
    return provider;
}

/// True when `name` can be the name of one entry directly inside a folder.
bool isOneFileName(const QString &name)
{
    // Keeps a joined path directly inside its folder: "..", or a name with a slash, would lead
    // elsewhere, and a NUL would cut the path short in system calls.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

/// True when `name` is `prefix` followed by one or more decimal digits.
bool isVersionFolderName(const QString &name, const QString &prefix)
{
    // With the prefix "page-", "page-12" passes while "page-" and "page-1a" do not.
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        // isDigit also accepts the digits of other scripts; the second test leaves only ASCII 0 to
        // 9.
        if (!name.at(i).isDigit() || name.at(i).unicode() > 127)
            return false;
    }
    return true;
}

void removeTreeQuietly(const QString &path)
{
    // A link is removed itself and the folder it points to is left alone. Failures are not
    // reported.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

QUrl signatureUrl(const QUrl &content)
{
    QUrl url = content;
    // The suffix goes on the path, not on the end of the whole address, so a query stays behind
    // it: "/p.zip?x=1" becomes "/p.zip", the suffix, then "?x=1".
    url.setPath(url.path() + RuleFileSignature::signatureSuffix());
    return url;
}

} // namespace

/// The content installed in the cache folder.
struct HTMLDownloader::Installed
{
    qint64 version = 0;
    qint64 majorVersion = 0;
    QString folderPath;
    QSizeF size;
    QVariantMap customData;
};

std::shared_ptr<HTMLDownloader> HTMLDownloader::initUsingData(HTMLDownloaderInitData data)
{
    auto downloader = std::make_shared<HTMLDownloader>(Private{}, std::move(data));
    // The stored state comes first so that the check compares against the installed version. Both
    // calls stand outside the constructor, where weak_from_this would still be empty.
    downloader->loadStoredState();
    downloader->scheduleCheck();
    return downloader;
}

// The queue name is read from the member because the parameter has already been moved from;
// `m_data` therefore has to be initialised before `m_queue`.
HTMLDownloader::HTMLDownloader(Private, HTMLDownloaderInitData data)
    : m_data(std::move(data))
    , m_queue(QStringLiteral("HTMLDownloader.") + m_data.keysPrefix())
{
}

void HTMLDownloader::setLocaleIdentifiersProvider(std::function<QStringList()> provider)
{
    QMutexLocker lock(&localeProviderMutex());
    localeProvider() = std::move(provider);
}

QStringList HTMLDownloader::localeIdentifiers()
{
    QMutexLocker lock(&localeProviderMutex());
    // The provider runs with the mutex held, so it must not call back into the three locale
    // functions: the mutex is not recursive.
    return localeProvider() ? localeProvider()() : QStringList();
}

bool HTMLDownloader::hasLocaleIdentifiersProvider()
{
    QMutexLocker lock(&localeProviderMutex());
    return bool(localeProvider());
}

platform::UserDefaultsPtr HTMLDownloader::defaults() const
{
    return m_data.userDefaults() ? m_data.userDefaults() : platform::UserDefaults::standard();
}

QString HTMLDownloader::key(const QString &name) const
{
    // The prefix lets several downloaders share one suite.
    return m_data.keysPrefix() + name;
}

// Restores the record only when the stored name has the form prefix plus digits, the folder is a
// real one and the page is still in it. Otherwise `m_installed` stays empty and the embedded
// content is served until a check installs something.
void HTMLDownloader::loadStoredState()
{
    const platform::UserDefaultsPtr suite = defaults();
    const QString folderName = suite->string(key(QStringLiteral("folder")));
    const QString cache = m_data.cacheFolderPath();
    if (cache.isEmpty() || !isOneFileName(folderName) || !isVersionFolderName(folderName, m_data.htmlFolderPrefix()))
        return;
    const QString folder = QDir(cache).filePath(folderName);
    const QFileInfo folderInfo(folder);
    const QFileInfo page(QDir(folder).filePath(m_data.fileNameToLoad()));
    if (!folderInfo.isDir() || folderInfo.isSymLink() || !page.isFile())
        return;
    auto installed = std::make_shared<Installed>();
    // Values missing from the suite fall back to the embedded ones.
    installed->version = suite->integer(key(QStringLiteral("version")), m_data.version().embeddedIntValue());
    installed->majorVersion = suite->integer(key(QStringLiteral("majorVersion")), m_data.majorVersion().embeddedIntValue());
    installed->size = QSizeF(suite->real(key(QStringLiteral("width")), double(m_data.width().embeddedIntValue())),
                             suite->real(key(QStringLiteral("height")), double(m_data.height().embeddedIntValue())));
    installed->customData = suite->dictionary(key(QStringLiteral("customData"))).value_or(QVariantMap());
    installed->folderPath = folder;
    QMutexLocker lock(&m_mutex);
    m_installed = std::move(installed);
}

// Returns what is installed at the time of the call. The check it schedules runs on the queue, so
// a newer page shows up only in a later call. The result is empty when there is neither an
// installed page nor an embedded file.
std::optional<HTMLContentData> HTMLDownloader::buildContentData()
{
    std::shared_ptr<const Installed> installed;
    {
        QMutexLocker lock(&m_mutex);
        installed = m_installed;
    }
    scheduleCheck();
    if (installed) {
        HTMLContentData content;
        content.version = installed->version;
        content.majorVersion = installed->majorVersion;
        content.htmlURL = QUrl::fromLocalFile(QDir(installed->folderPath).filePath(m_data.fileNameToLoad()));
        content.contentSize = installed->size;
        content.customData = HTMLContentCustomData{installed->customData};
        return content;
    }
    const platform::BundlePtr &bundle = m_data.embeddedFileBundle();
    if (!bundle || m_data.embeddedFileName().isEmpty())
        return std::nullopt;
    const QString path = bundle->pathForResource(m_data.embeddedFileName(), QString());
    if (path.isEmpty())
        return std::nullopt;
    HTMLContentData content;
    content.version = m_data.version().embeddedIntValue();
    content.majorVersion = m_data.majorVersion().embeddedIntValue();
    content.htmlURL = QUrl::fromLocalFile(path);
    content.contentSize = QSizeF(double(m_data.width().embeddedIntValue()), double(m_data.height().embeddedIntValue()));
    content.customData = HTMLContentCustomData{};
    return content;
}

bool HTMLDownloader::waitForChecks(qint64 timeoutMs) const
{
    return m_checks.wait(timeoutMs);
}

void HTMLDownloader::scheduleCheck()
{
    const qint64 now = platform::Clock::defaultClock()->monotonicNow();
    {
        QMutexLocker lock(&m_mutex);
        if (m_checking)
            return;
        // The interval is in seconds and the clock in milliseconds. With 60 seconds and a last
        // check at 100000, a call at 159999 is dropped and one at 160000 goes through. A negative
        // time stands for no check yet.
        if (m_lastCheckMonotonic >= 0 && now - m_lastCheckMonotonic < m_data.secondsBetweenUpdate() * 1000)
            return;
        // Set under the same lock as the tests above, so two callers at once cannot both queue a
        // check.
        m_checking = true;
    }
    const std::weak_ptr<HTMLDownloader> weak = weak_from_this();
    // A waiting check does not keep the downloader alive; once it runs, `self` holds it until
    // runCheck returns.
    m_checks.async(m_queue, [weak] {
        if (const auto self = weak.lock())
            self->runCheck();
    });
}

bool HTMLDownloader::isAllowedUrl(const QUrl &url) const
{
    return platform::HttpClient::isSecureOrTestLoopback(url, m_data.allowLoopbackHttp());
}

// Every failure gives an empty result, and callers do not learn which one it was.
std::optional<QByteArray> HTMLDownloader::fetch(const QUrl &url, std::chrono::milliseconds timeout, qint64 maxBytes) const
{
    if (!isAllowedUrl(url)) {
        qCWarning(lcHtmlDownloader) << "not a secure address; not fetched:" << url;
        return std::nullopt;
    }
    platform::HttpRequest request{url};
    request.timeout = timeout;
    request.maxBodyBytes = maxBytes;
    const platform::Result<platform::HttpResponse> response = [&] {
        platform::BlockingScope waiting;
        return platform::HttpClient::send(request);
    }();
    if (!response) {
        qCInfo(lcHtmlDownloader) << "cannot fetch" << url << response.error().message();
        return std::nullopt;
    }
    // The address is checked again after redirects, and the body is dropped when the final one is
    // not allowed. An empty final address means the requested one.
    if (!response->isSuccess() || !isAllowedUrl(response->finalUrl.isEmpty() ? url : response->finalUrl)) {
        qCInfo(lcHtmlDownloader) << "the server answered" << response->statusCode << "for" << url;
        return std::nullopt;
    }
    return response->body;
}

void HTMLDownloader::post(const QString &name) const
{
    // An empty name turns the notification off. The keys prefix goes along so that listeners can
    // tell downloaders apart.
    if (!name.isEmpty())
        platform::NotificationCenter::defaultCenter().post({name, m_data.keysPrefix(), {}});
}

void HTMLDownloader::runCheck()
{
    // Every way out of runCheck has to call this; otherwise `m_checking` would stay true and no
    // later check could start.
    const auto finish = [this] {
        {
            QMutexLocker lock(&m_mutex);
            m_checking = false;
            // The interval counts from the end of a check, and failed checks count as well.
            m_lastCheckMonotonic = platform::Clock::defaultClock()->monotonicNow();
        }
        // Posted once, after the first check, whatever its outcome. The lock is already released,
        // because a listener may call buildContentData, which takes the same mutex.
        if (!m_initEnded) {
            m_initEnded = true;
            post(m_data.endOfInitNotificationName());
        }
    };

    const std::optional<QByteArray> xml =
        fetch(m_data.xmlUrl(), m_data.descriptionTimeout(), internal::MaxHTMLDescriptionSize);
    const internal::HTMLDescriptionTags tags{m_data.xmlRootTag(), m_data.version().xmlTag(),
                                             m_data.majorVersion().xmlTag(), m_data.xmlContentUrlTag(),
                                             m_data.width().xmlTag(), m_data.height().xmlTag(),
                                             m_data.customData().xmlTag()};
    const std::optional<internal::HTMLDescription> description =
        xml ? internal::parseHTMLDescription(*xml, tags) : std::nullopt;
    if (!description) {
        if (xml)
            qCWarning(lcHtmlDownloader) << "the page description cannot be read:" << m_data.xmlUrl();
        finish();
        return;
    }

    std::shared_ptr<const Installed> previous;
    {
        QMutexLocker lock(&m_mutex);
        previous = m_installed;
    }
    // Tests for a different version, not a higher one: with 7 installed, a description of version
    // 5 installs 5. The embedded version plays no part, so a first download takes place even when
    // it has the same number.
    if (previous && previous->version == description->version) {
        finish();
        return;
    }

    const QStringList locales = localeIdentifiers();
    // A relative content address is resolved against that of the description: "p.zip" beside
    // "/a/d.xml" becomes "/a/p.zip".
    const QUrl contentUrl = m_data.xmlUrl().resolved(QUrl(internal::chooseHTMLContentUrl(*description, locales)));
    const std::optional<QByteArray> content = fetch(contentUrl, m_data.contentTimeout(), MaxContentBytes);
    const std::optional<QByteArray> signature =
        content ? fetch(signatureUrl(contentUrl), m_data.descriptionTimeout(), MaxSignatureBytes) : std::nullopt;
    if (!content || !signature) {
        finish();
        return;
    }
    const QString keyPath =
        m_data.publicKeyPath().isEmpty() ? RuleFileSignature::bundledPublicKeyPath() : m_data.publicKeyPath();
    const platform::Result<QByteArray> publicKey = keyPath.isEmpty()
        ? platform::Result<QByteArray>(platform::Error::platform(platform::Error::NotFound, QStringLiteral("no public key")))
        : RuleFileSignature::readPublicKey(keyPath);
    // The signature is checked over the bytes in memory, before any of them is written, and the
    // same bytes are unpacked or saved below.
    if (!publicKey || !RuleFileSignature::verify(*content, *signature, *publicKey)) {
        qCWarning(lcHtmlDownloader) << "the downloaded content is not signed by the maker; not installed:" << contentUrl;
        finish();
        return;
    }

    const QString prefix = m_data.htmlFolderPrefix();
    const QString folderName = prefix + QString::number(description->version);
    const QString cache = m_data.cacheFolderPath();
    // A negative version would give a folder name with a minus sign, which loadStoredState would
    // not accept at the next start.
    if (cache.isEmpty() || !isOneFileName(folderName) || description->version < 0
        || !isOneFileName(m_data.fileNameToLoad()) || !QDir().mkpath(cache)) {
        qCWarning(lcHtmlDownloader) << "no usable cache folder for" << folderName;
        finish();
        return;
    }
    // Unpack beside the final place, then move into it in one step.
    QTemporaryDir staging(QDir(cache).filePath(prefix + QStringLiteral("staging-XXXXXX")));
    // Staging inside the cache folder keeps the later rename on one volume. Until auto-removal is
    // switched off, each early return deletes the folder.
    if (!staging.isValid()) {
        finish();
        return;
    }
    bool written = false;
    if (internal::looksLikeZipArchive(*content)) {
        written = internal::extractPageArchive(*content, staging.path());
    } else {
        QSaveFile page(QDir(staging.path()).filePath(m_data.fileNameToLoad()));
        QSaveFile pageSignature(QDir(staging.path()).filePath(m_data.fileNameToLoad() + RuleFileSignature::signatureSuffix()));
        // A plain page is stored with its signature beside it; a short write or a failed commit of
        // either one counts as not written.
        written = page.open(QIODevice::WriteOnly) && page.write(*content) == content->size() && page.commit()
            && pageSignature.open(QIODevice::WriteOnly) && pageSignature.write(*signature) == signature->size()
            && pageSignature.commit();
    }
    // An archive must hold the page at its top level under the expected name. isFile follows
    // links, hence the separate link test.
    const QFileInfo page(QDir(staging.path()).filePath(m_data.fileNameToLoad()));
    if (!written || !page.isFile() || page.isSymLink()) {
        qCWarning(lcHtmlDownloader) << "the downloaded content cannot be installed; it lacks" << m_data.fileNameToLoad();
        finish();
        return;
    }
    const QString target = QDir(cache).filePath(folderName);
    // exists() follows links and is false for a dangling one, so links are tested separately. The
    // target has to be gone because a folder rename does not replace an existing entry.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        removeTreeQuietly(target);
    if (!QDir().rename(staging.path(), target)) {
        qCWarning(lcHtmlDownloader) << "cannot move the content into place:" << target;
        finish();
        return;
    }
    // The folder now lives under its final name, so the destructor has nothing left to remove.
    staging.setAutoRemove(false);

    auto installed = std::make_shared<Installed>();
    installed->version = description->version;
    // Values the description leaves out are taken from the embedded ones.
    installed->majorVersion = description->majorVersion.value_or(m_data.majorVersion().embeddedIntValue());
    installed->size = QSizeF(description->width.value_or(double(m_data.width().embeddedIntValue())),
                             description->height.value_or(double(m_data.height().embeddedIntValue())));
    installed->customData = description->customData;
    installed->folderPath = target;

    const platform::UserDefaultsPtr suite = defaults();
    suite->set(key(QStringLiteral("version")), installed->version);
    suite->set(key(QStringLiteral("majorVersion")), installed->majorVersion);
    suite->set(key(QStringLiteral("width")), installed->size.width());
    suite->set(key(QStringLiteral("height")), installed->size.height());
    suite->set(key(QStringLiteral("customData")), installed->customData);
    // Recorded only after the files are in place, since loadStoredState starts from this name.
    suite->set(key(QStringLiteral("folder")), folderName);
    suite->synchronize();
    {
        QMutexLocker lock(&m_mutex);
        // Published before the clean-up, so content built from here on points to the folder that
        // stays.
        m_installed = installed;
    }

    // Older versions and unpacking left-overs of this downloader go.
    const QStringList names = QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // Any other version counts, higher numbers included. With the prefix "page-" and version
        // 12 installed, "page-11", "page-13" and "page-staging-ab12cd" go, while "page-12" and
        // "page-notes" stay.
        const bool older = isVersionFolderName(name, prefix) && name != folderName;
        const bool leftOver = name.startsWith(prefix + QStringLiteral("staging-"));
        if (older || leftOver)
            removeTreeQuietly(QDir(cache).filePath(name));
    }

    // Without an earlier installation the embedded major version is the one to compare with.
    const qint64 previousMajor = previous ? previous->majorVersion : m_data.majorVersion().embeddedIntValue();
    // Posted after the new record is in place, so a listener that asks for content gets the new
    // page. `m_checking` is still set, so such a request does not start another check.
    post(m_data.htmlChangedNotificationName());
    if (installed->majorVersion != previousMajor)
        post(m_data.majorVersionUpdatedNotificationName());
    finish();
}

} // namespace purgo
