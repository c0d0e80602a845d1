/*
 * Tests whether a path is an application folder and finds the outermost bundle that encloses a
 * path. Both enclosing lookups run the same walk from the root down and differ only in one flag.
 * The URL test turns its URL into a path and hands it to the path test, which is also the walk's
 * default test. Nothing is kept between calls.
 */
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include "platform/FileSystem.h"

#include <QtCore/QStringList>

namespace purgo {

namespace {

// For "/Applications/Foo.app/Contents/MacOS/foo" the six components are "/", "Applications",
// "Foo.app", "Contents", "MacOS" and "foo", so `i` runs from 0 to 3 and the walk returns
// "/Applications/Foo.app" at `i` = 2. An application nested deeper is never reached.
std::optional<QString> outermostEnclosing(const QString &path, const ApplicationDirectoryUtils::ApplicationTest &test,
                                          bool withOtherBundles)
{
    // Components as the file manager counts them: "/" is the first.
    QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.startsWith(QLatin1Char('/')))
        components.prepend(QStringLiteral("/"));
    const qsizetype count = components.size();
    if (count < 3)
        return std::nullopt;
    QString prefix;
    // Prefixes of 1 to count - 2 components: the parent folder and the path are never tested.
    for (qsizetype i = 0; i < count - 2; ++i) {
        const QString &component = components.at(i);
        // The root already ends in a slash; joining it like the others would give
        // "//Applications".
        if (i == 0)
            prefix = component;
        else if (prefix == QLatin1String("/"))
            prefix += component;
        else
            prefix += QLatin1Char('/') + component;
        const bool isApplication = test ? test(prefix) : ApplicationDirectoryUtils::isApplicationAtPath(prefix);
        if (isApplication)
            return prefix;
        // These two kinds count by name alone, without a look at the file system.
        if (withOtherBundles
            && (prefix.endsWith(QLatin1String(".prefpane"), Qt::CaseInsensitive)
                || prefix.endsWith(QLatin1String(".kext"), Qt::CaseInsensitive)))
            return prefix;
    }
    return std::nullopt;
}

} // namespace

bool ApplicationDirectoryUtils::isApplicationAtURL(const QUrl &url)
{
    if (url.isEmpty() || !url.isLocalFile())
        return false;
    return isApplicationAtPath(url.toLocalFile());
}

bool ApplicationDirectoryUtils::isApplicationAtPath(const QString &path)
{
    QString cleaned = path;
    // The size check keeps "/" itself from being cut to nothing.
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    // The name is compared first, so the file system is asked only about paths ending in ".app".
    return cleaned.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) && platform::FileSystem::isDirectory(cleaned);
}

std::optional<QString> ApplicationDirectoryUtils::parentAppPathForPath(const QString &path,
                                                                       const ApplicationTest &isApplication)
{
    return outermostEnclosing(path, isApplication, false);
}

std::optional<QString> ApplicationDirectoryUtils::parentBundlePathForPath(const QString &path,
                                                                          const ApplicationTest &isApplication)
{
    return outermostEnclosing(path, isApplication, true);
}

} // namespace purgo
