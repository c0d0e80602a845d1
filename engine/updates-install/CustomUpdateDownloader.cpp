/*
 * Fetches one update file on a background queue, gives it a usable local name and hands the result
 * to a weakly held listener. start() queues run(), which blocks in HttpClient::download, stores
 * the digests and the folder under m_lock, renames the file and then reports. cancel() raises a
 * flag shared with the request, so a cancellation comes back through run() as a failure. The
 * listener may call digest() and folder() from its finish callback, so both are stored, and the
 * lock released, before the reports.
 */
#include "engine/updates-install/CustomUpdateDownloader.h"

#include "platform/Dispatch.h"
#include "platform/HttpClient.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace purgo {

namespace {

// Process-wide, and atomic because run() reads it on a worker thread. It is copied into each
// request, so a change does not touch a download already under way.
std::atomic_bool g_allowLoopbackHttp{false};

/// One usable component, or empty.
QString usableComponent(QString name)
{
    // Cuts at whichever separator comes last. In "..\tmp/app.zip" the backslash is at 2 and the
    // slash at 6, so "app.zip" is left; with neither, both searches give -1 and the name stays
    // whole.
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return {};
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    // The limit counts UTF-8 bytes, not characters. An extension of at most 16 characters, dot
    // included, is kept and the stem shortened: 300 letters "a" plus ".dmg" become 251 letters
    // plus ".dmg", 255 bytes. A leading dot does not start an extension.
    if (name.toUtf8().size() > 255) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        QString stem = name.left(name.size() - extension.size());
        while (!stem.isEmpty() && (stem + extension).toUtf8().size() > 255)
            stem.chop(1);
        if (stem.isEmpty())
            return {};
        name = stem + extension;
    }
    return name;
}

// Returns the raw suggested name, which still has to pass usableComponent. For
// filename*=UTF-8''na%C3%AFve.dmg the first group is the charset and the second the encoded name,
// giving "naïve.dmg"; any charset but UTF-8 is read as Latin-1. The patterns want the start of the
// header or a semicolon in front, so a parameter such as x-filename does not match.
QString dispositionName(const QByteArray &header)
{
    if (header.isEmpty())
        return {};
    // RFC 6266: filename* (percent-encoded, with a charset) wins over filename.
    static const QRegularExpression extended(QStringLiteral(R"((?:^|;)\s*filename\*\s*=\s*([^';]*)'[^']*'([^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral(R"re((?:^|;)\s*filename\s*=\s*"((?:[^"\\]|\\.)*)")re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression token(QStringLiteral(R"((?:^|;)\s*filename\s*=\s*([^";\s]+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(header);
    if (const QRegularExpressionMatch m = extended.match(text); m.hasMatch()) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(m.captured(2).trimmed().toLatin1());
        if (m.captured(1).trimmed().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(decoded);
        return QString::fromLatin1(decoded);
    }
    if (const QRegularExpressionMatch m = quoted.match(text); m.hasMatch()) {
        QString value = m.captured(1);
        // Undoes quoted pairs: a backslash and the character after it become that character alone.
        value.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
        return value;
    }
    if (const QRegularExpressionMatch m = token.match(text); m.hasMatch())
        return m.captured(1);
    return {};
}

} // namespace

std::shared_ptr<CustomUpdateDownloader> CustomUpdateDownloader::make(const QUrl &url, const QString &digestAlgorithm,
                                                                     std::weak_ptr<CustomUpdateDownloaderListener> listener)
{
    return std::make_shared<CustomUpdateDownloader>(Private{}, url, digestAlgorithm, std::move(listener));
}

CustomUpdateDownloader::CustomUpdateDownloader(Private, QUrl url, QString digestAlgorithm,
                                               std::weak_ptr<CustomUpdateDownloaderListener> listener)
    : m_url(std::move(url)), m_digestAlgorithm(std::move(digestAlgorithm)), m_listener(std::move(listener))
{
}

void CustomUpdateDownloader::setAllowLoopbackHttpForTesting(bool allow)
{
    g_allowLoopbackHttp = allow;
}

QString CustomUpdateDownloader::safeFileName(const QByteArray &contentDisposition, const QUrl &originalUrl)
{
    if (QString name = usableComponent(dispositionName(contentDisposition)); !name.isEmpty())
        return name;
    // The path is decoded before it is split, so an encoded slash separates too:
    // "/files/a%2Fb.zip" gives "b.zip". A path that ends in a slash has an empty last part and
    // leads to the fixed name.
    if (QString name = usableComponent(originalUrl.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1)); !name.isEmpty())
        return name;
    return QStringLiteral("download");
}

QByteArray CustomUpdateDownloader::digest(const QString &algorithm) const
{
    std::lock_guard guard(m_lock);
    if (algorithm == QLatin1String("sha256"))
        return m_sha256;
    if (algorithm == QLatin1String("sha512"))
        return m_sha512;
    return {};
}

QString CustomUpdateDownloader::folder() const
{
    std::lock_guard guard(m_lock);
    return m_folder;
}

void CustomUpdateDownloader::start()
{
    // Set before the work is queued, so that isDownloading() is true even while the worker has not
    // begun; CustomUpdatePerformer::stop() relies on it to choose cancel().
    m_downloading = true;
    // The captured pointer keeps the object alive until run() returns, even when its owner lets
    // go. shared_from_this() needs an object owned by a shared_ptr, as make() creates it.
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([self = shared_from_this()] { self->run(); });
}

void CustomUpdateDownloader::cancel()
{
    m_cancel->store(true);
}

void CustomUpdateDownloader::run()
{
    platform::HttpDownload request;
    request.url = m_url;
    request.allowLoopbackHttp = g_allowLoopbackHttp;
    request.cancel = m_cancel;
    request.sha256 = m_digestAlgorithm == QLatin1String("sha256");
    request.sha512 = m_digestAlgorithm == QLatin1String("sha512");
    // Capturing this is enough, because the download ends before run() does. With an unknown size
    // (expected 0 or less) the value stays 0.0; 25 of 100 bytes give 0.25.
    request.progress = [this](qint64 received, qint64 expected) {
        const double value = expected > 0 ? double(received) / double(expected) : 0.0;
        if (auto listener = m_listener.lock())
            listener->downloaderDidUpdateProgress(*this, value);
    };
    const platform::Result<platform::HttpDownloadResult> result = platform::HttpClient::download(request);
    m_downloading = false;
    // One strong reference is held for all the reports below, so the listener cannot disappear
    // between them.
    const auto listener = m_listener.lock();
    if (!result) {
        if (!listener)
            return;
        // CustomUpdatePerformer compares this domain and code to tell a cancellation from a failed
        // download, so the platform's own cancelled error is translated here.
        if (result.error().domain() == platform::Error::PlatformDomain && result.error().code() == platform::Error::Cancelled)
            listener->downloaderDidFail(*this, platform::Error(CancelledDomain, CancelledCode, QStringLiteral("cancelled")));
        else
            listener->downloaderDidFail(*this, result.error());
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_sha256 = result->sha256;
        m_sha512 = result->sha512;
        m_folder = result->folder;
    }
    const QString name = safeFileName(result->contentDisposition, m_url);
    const QString destination = result->folder + QLatin1Char('/') + name;
    // RENAME_NOREPLACE fails when the target exists instead of overwriting it. A file that already
    // has the wanted name is left out, since renaming it to itself would fail for the same reason.
    if (destination != result->filePath
        && ::renameat2(AT_FDCWD, QFile::encodeName(result->filePath).constData(), AT_FDCWD,
                       QFile::encodeName(destination).constData(), RENAME_NOREPLACE) != 0) {
        if (listener)
            listener->downloaderDidFail(*this, platform::Error::platform(platform::Error::IoError,
                                                                        QStringLiteral("cannot name the download %1").arg(name)));
        return;
    }
    // With a listener the folder becomes its to remove; without one nobody would learn of it, so
    // it goes here.
    if (!listener) {
        QDir(result->folder).removeRecursively();
        return;
    }
    // A download of unknown size has reported 0.0 throughout, so the full value is sent
    // explicitly.
    listener->downloaderDidUpdateProgress(*this, 1.0);
    listener->downloaderDidFinish(*this, destination);
}

} // namespace purgo
