#include "foundation/utilities/UrlExtensions.h"

#include "foundation/utilities/FileManagerUtils.h"

#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>

#include <sys/stat.h>

namespace purgo::UrlExtensions {

namespace {

std::optional<QDateTime> valid(const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDateTime> filesLastAccessDate(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    // There is no "last used" index here; the last access stands in for it.
    if (auto accessed = valid(platform::FileSystem::accessDate(path)))
        return accessed;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(st.st_ctim.tv_sec, Qt::UTC).addMSecs(st.st_ctim.tv_nsec / 1000000);
}

std::optional<QDateTime> filesCreationDate(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    return valid(platform::FileSystem::creationDate(url.toLocalFile()));
}

std::optional<QDateTime> modificationsDate(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    return valid(platform::FileSystem::modificationDate(url.toLocalFile()));
}

std::optional<QUrl> URLWithUTMmarksFromString(const QString &text, const QString &tag)
{
    // A link that already holds a query gets the marks as further items ("&"), not a second "?".
    QString marks = QString::fromUtf16(utmMarks);
    if (text.contains(u'?'))
        marks.replace(0, 1, (text.endsWith(u'?') || text.endsWith(u'&')) ? QString() : QStringLiteral("&"));
    const QString full = text + marks + tag;
    const QUrl url(full, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> fixDubleSlashURLByResolvingAliasFileAtURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    if (!FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path))
        return std::nullopt;
    if (platform::FileSystem::isSymLink(path)) {
        path = platform::SystemRoot::linkTarget(path);
        if (path.isEmpty() || !FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path))
            return std::nullopt;
    }
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return QUrl::fromLocalFile(path);
}

} // namespace purgo::UrlExtensions
