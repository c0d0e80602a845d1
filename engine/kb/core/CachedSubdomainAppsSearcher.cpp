/*
 * Answers which bundles lie nested in an application folder, from a stored property list when one
 * can be read and from a walk over the folder otherwise. A search turns identifier and version
 * into a cache file, tries to read and decode it, and walks when that yields nothing; the saving
 * of a fresh answer then goes to a callback that decides when it runs. The constructor deletes
 * expired items, so making a searcher already touches the disk. encodeResult and decodeResult
 * mirror each other, so the stored shape must change in both.
 */
#include "engine/kb/core/CachedSubdomainAppsSearcher.h"

#include "engine/kb/domains/BundleIdentifierStrings.h"
#include "engine/files/FastDomainsSearcher.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdio>

namespace purgo {

namespace {

// 8 MiB, the limit given to the read of one nested "Info.plist"; a file for which the read gives
// nothing is skipped.
constexpr qint64 kSubdomainInfoPlistMaxBytes = qint64(8) * 1024 * 1024;

/// The file's path relative to the folder: plain first, then with links resolved; empty when
/// the file does not lie below the folder.
QString subdomainRelativePath(const QString &file, const QString &folder)
{
    const auto relative = [](const QString &path, const QString &base) -> QString {
        if (!platform::SystemRoot::isStrictlyInside(path, base))
            return QString();
        return QDir(base).relativeFilePath(path);
    };
    QString made = relative(QDir::cleanPath(file), QDir::cleanPath(folder));
    if (made.isEmpty()) {
        // The textual test fails when one side goes through a link: on macOS "/tmp/A.app" and
        // "/private/tmp/A.app/Contents/Info.plist" match only here, giving "Contents/Info.plist".
        // A path that does not exist has an empty canonical form, hence the test below.
        const QString canonicalFile = QFileInfo(file).canonicalFilePath();
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        if (!canonicalFile.isEmpty() && !canonicalFolder.isEmpty())
            made = relative(canonicalFile, canonicalFolder);
    }
    return made;
}

void subdomainPrintFailure(const QString &error)
{
    QTextStream out(stdout);
    out << error << '\n' << "- - -" << '\n';
    out.flush();
}

} // namespace

CachedSubdomainAppsSearcher::CachedSubdomainAppsSearcher(std::optional<QString> cacheFolder, platform::ClockPtr clock)
    : m_cacheFolder(cacheFolder ? *cacheFolder : chacheDirectory()),
      m_clock(clock ? std::move(clock) : platform::Clock::defaultClock())
{
    // The cleaning reads both the folder and the clock, so it has to come after the two members
    // are set.
    removeItemsInCacheFolder(true);
}

const QString &CachedSubdomainAppsSearcher::chacheDirectory()
{
    static const QString folder = [] {
        QString identifier;
        if (const platform::BundlePtr bundle = platform::Bundle::mainBundle())
            identifier = bundle->bundleIdentifier();
        // Without a main bundle, or with one that has no identifier, a fixed name keeps the folder
        // from losing its middle component.
        if (identifier.isEmpty())
            identifier = QStringLiteral("com.quillory.Purgo-Tri");
        const QString support = PathsGenerator::GetInstance().buildUserApplicationSupportDirectory();
        return QDir::cleanPath(support + QLatin1Char('/') + identifier + QStringLiteral("/SubdomainAppsSearcher"));
    }();
    return folder;
}

void CachedSubdomainAppsSearcher::removeItemsInCacheFolder(bool onlyExpired) const
{
    if (m_cacheFolder.isEmpty() || !QFileInfo(m_cacheFolder).isDir())
        return;
    // Every item below the folder, files and folders, parents before children; links are not
    // followed.
    QStringList items;
    SubdomainAppsSearcher::collectApplications(QUrl::fromLocalFile(m_cacheFolder), [this, &items](const QUrl &url, bool) {
        const QString path = url.toLocalFile();
        // The strict test leaves the cache folder itself out of the list, so that just its
        // contents are deleted.
        if (platform::SystemRoot::isStrictlyInside(path, m_cacheFolder))
            items.append(path);
        return true;
    });
    // Read once, so that the whole list is judged against the same moment. Deleting starts after
    // the listing is complete and cannot disturb it.
    const QDateTime now = m_clock->now();
    for (const QString &item : std::as_const(items)) {
        if (onlyExpired) {
            const QDateTime created = platform::FileSystem::creationDate(item);
            // An item without a valid creation date is kept, and so is one dated in the future,
            // whose age is negative. An age of exactly 15552000 seconds is still kept; one second
            // more and the item goes.
            if (!created.isValid() || created.secsTo(now) <= RetentionSeconds)
                continue;
        }
        (void)platform::FileSystem::removeItem(item); // a failed deletion is ignored
    }
}

void CachedSubdomainAppsSearcher::resetCache() const
{
    removeItemsInCacheFolder(false);
}

std::optional<QString> CachedSubdomainAppsSearcher::cacheFilePath(const QString &bundleIdentifier, const QString &version) const
{
    QString name = bundleIdentifier + QLatin1Char('.') + version + QStringLiteral(".plist");
    // A slash would otherwise point into a subfolder: identifier "com.acme.editor" with version
    // "2/1" becomes "com.acme.editor.2_1.plist".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(u'\0'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || m_cacheFolder.isEmpty())
        return std::nullopt;
    const QString path = m_cacheFolder + QLatin1Char('/') + name;
    if (!platform::SystemRoot::isStrictlyInside(path, m_cacheFolder))
        return std::nullopt;
    return path;
}

CachedSubdomainAppsSearcher::Result CachedSubdomainAppsSearcher::searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier,
                                                                         const QString &version) const
{
    return searchSubdomainApps(appFolder, bundleIdentifier, version, [](const std::function<void()> &saveNow) { saveNow(); });
}

CachedSubdomainAppsSearcher::Result CachedSubdomainAppsSearcher::searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier,
                                                                         const QString &version, const SaveLater &saveLater) const
{
    const std::optional<QString> file = cacheFilePath(bundleIdentifier, version);
    // An existing file that cannot be read or decoded falls through to the walk, and saving then
    // replaces it. A stored empty map does count as an answer, so an application without nested
    // bundles is not walked again.
    if (file && QFileInfo::exists(*file)) {
        if (const auto value = platform::PropertyList::readFile(*file)) {
            if (auto cached = decodeResult(*value))
                return *cached;
        }
    }
    Result result = walk(appFolder, bundleIdentifier);
    // The closure holds copies of path and result and calls a static method, so it may run after
    // this searcher is gone.
    if (file)
        saveLater([path = *file, result] { save(path, result); });
    return result;
}

CachedSubdomainAppsSearcher::Result CachedSubdomainAppsSearcher::walk(const QString &appFolder, const QString &bundleIdentifier) const
{
    Result result;
    // During a scan the applications search's walk has just read the bundle: its listings serve.
    FastDomainsSearcher(nullptr, true).iterateIn(appFolder, [&](const QString &plist) {
        // A return from this callback skips one plist and leaves the answers gathered so far
        // untouched.
        const auto data = platform::FileSystem::readFile(plist, kSubdomainInfoPlistMaxBytes);
        if (!data)
            return;
        const auto info = platform::PropertyList::readDictionary(*data);
        if (!info)
            return;
        const QVariant identifier = info->value(QStringLiteral("CFBundleIdentifier"));
        if (identifier.typeId() != QMetaType::QString)
            return;
        const QString key = BundleIdentifierStrings::appropriateBundleIdentifierByHandlingGroupPrefix(identifier.toString()).toLower();
        // The application's own plist is met in the walk too and is dropped here. The key is lower
        // case with its prefix handled, while bundleIdentifier is compared as passed, so callers
        // must give it in that same form.
        if (key == bundleIdentifier || key.contains(QLatin1String("com.apple")))
            return;
        const QString relative = subdomainRelativePath(plist, appFolder);
        if (relative.isEmpty())
            return;
        // Equal bundle and display names collapse into one entry; with neither present the bundle
        // is still recorded, with an empty set.
        QSet<QString> names;
        for (const QString &nameKey : {QStringLiteral("CFBundleName"), QStringLiteral("CFBundleDisplayName")}) {
            const QVariant name = info->value(nameKey);
            if (name.typeId() == QMetaType::QString)
                names.insert(name.toString());
        }
        // The first plist met for an identifier wins, so a walk yields exactly one path per key
        // although the type has room for more.
        if (!result.contains(key))
            result.insert(key, NamesByPath{{relative, names}});
    });
    return result;
}

void CachedSubdomainAppsSearcher::save(const QString &file, const Result &result)
{
    // A failure to create the folder or write the file is printed and goes no further; the search
    // has its answer regardless.
    if (!QDir().mkpath(QFileInfo(file).path())) {
        subdomainPrintFailure(QStringLiteral("Cannot create the folder of %1").arg(file));
        return;
    }
    const auto written = platform::PropertyList::writeFile(file, encodeResult(result), platform::PropertyList::Format::Binary);
    if (!written)
        subdomainPrintFailure(written.error().message());
}

QVariant CachedSubdomainAppsSearcher::encodeResult(const Result &result)
{
    // Property lists know no sets, so names become a list: {"com.acme.helper":
    // {"Contents/Helper.app/Contents/Info.plist": ["Helper"]}}.
    QVariantMap encoded;
    for (auto it = result.cbegin(); it != result.cend(); ++it) {
        QVariantMap paths;
        for (auto path = it->cbegin(); path != it->cend(); ++path) {
            QVariantList names;
            for (const QString &name : *path)
                names.append(name);
            paths.insert(path.key(), names);
        }
        encoded.insert(it.key(), paths);
    }
    return encoded;
}

std::optional<CachedSubdomainAppsSearcher::Result> CachedSubdomainAppsSearcher::decodeResult(const QVariant &value)
{
    // Decoding is all or nothing: one value of the wrong type at any level discards the whole
    // file, and the search walks again instead of returning a partial answer.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    Result result;
    const QVariantMap outer = value.toMap();
    for (auto it = outer.cbegin(); it != outer.cend(); ++it) {
        if (it->typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        NamesByPath paths;
        const QVariantMap inner = it->toMap();
        for (auto path = inner.cbegin(); path != inner.cend(); ++path) {
            if (path->typeId() != QMetaType::QVariantList)
                return std::nullopt;
            QSet<QString> names;
            for (const QVariant &name : path->toList()) {
                if (name.typeId() != QMetaType::QString)
                    return std::nullopt;
                names.insert(name.toString());
            }
            paths.insert(path.key(), names);
        }
        result.insert(it.key(), paths);
    }
    return result;
}

} // namespace purgo
