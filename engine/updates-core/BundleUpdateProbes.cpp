/*
 * Answers questions about an application bundle that tell which update mechanism it uses, from
 * entries at fixed places inside the bundle, its Info.plist and, for a few applications, their
 * preferences file. Most probes are stateless and look at the disk on each call. The one shared
 * state is a replaceable, lock-guarded source of kind descriptions, which
 * `kindDiffersFromContentType` consults.
 */
#include "engine/updates-core/BundleUpdateProbes.h"

#include "engine/updates-core/LooseUrl.h"

#include "foundation/utilities/SystemUtilities.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <mutex>

#include <sys/stat.h>

namespace purgo::BundleUpdateProbes {

namespace {

// Uses `lstat`, which does not follow a final symbolic link, so a dangling link still counts as an
// entry. Any failure, a denied folder included, reads as absent.
bool entryExists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::mutex &kindSourceLock()
{
    static std::mutex lock;
    return lock;
}

KindDescriptionsSource &kindSourceSlot()
{
    static KindDescriptionsSource source;
    return source;
}

// Gives the same text twice, so without a source set `kindDiffersFromContentType` answers false
// for every bundle.
KindDescriptions systemKindDescriptions(const QString &)
{
    const QString application = QStringLiteral("Application");
    return {true, application, application};
}

// Tests the stored type first because `toString()` would also convert a number: a plist integer 5
// gives nothing here, not "5".
std::optional<QString> nonEmptyText(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

/// The applications whose feed address their own preferences may override.
bool keepsFeedInPreferences(const QString &identifier)
{
    return identifier == QLatin1String("com.surteesstudios.Bartender")
           || identifier == QLatin1String("com.surteesstudios.Bartender-setapp");
}

} // namespace

// Looks only at the exact path, unlike `frameworkExists`, so it may give nothing for a bundle that
// `usesSparkle` accepts. An empty version text is returned as it is; a missing or non-text one
// gives nothing.
std::optional<QString> sparkleFrameworkVersion(const platform::Bundle &bundle)
{
    const QString path = bundle.bundlePath() + QStringLiteral("/Contents/Frameworks/Sparkle.framework");
    if (!entryExists(path))
        return std::nullopt;
    const platform::BundlePtr framework = BundleUtils::safeCreateBundleWithPath(path);
    if (!framework)
        return std::nullopt;
    const QVariant version = framework->objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
    if (version.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return version.toString();
}

// Matches by substring, ignoring case: "Sparkle" finds "sparkle.framework" and
// "MySparkle.framework", but not "SparkleCore.framework", because ".framework" must follow the
// name directly.
bool frameworkExists(const platform::Bundle &bundle, const QString &name)
{
    const QDir frameworks(bundle.bundlePath() + QStringLiteral("/Contents/Frameworks"));
    if (!frameworks.exists())
        return false;
    const QString wanted = name + QStringLiteral(".framework");
    const QStringList entries =
        frameworks.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString &entry) { return entry.contains(wanted, Qt::CaseInsensitive); });
}

// Either sign is enough. The folder is tested first, so the Info.plist and preferences are read
// only when no framework matched.
bool usesSparkle(const platform::Bundle &bundle)
{
    return frameworkExists(bundle, QStringLiteral("Sparkle")) || urlFromInfoKey(bundle, SUFeedURLKey).has_value();
}

bool usesSquirrel(const platform::Bundle &bundle)
{
    return frameworkExists(bundle, QStringLiteral("Squirrel"));
}

std::optional<QUrl> electronUpdateConfigURL(const platform::Bundle &bundle)
{
    const QString path = bundle.bundlePath() + QStringLiteral("/Contents/Resources/app-update.yml");
    if (!entryExists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

bool hasElectronUpdateConfig(const platform::Bundle &bundle)
{
    return electronUpdateConfigURL(bundle).has_value();
}

// Only the presence of the entry counts; the receipt's content is not read.
bool hasAppStoreReceipt(const platform::Bundle &bundle)
{
    return entryExists(bundle.bundlePath() + QStringLiteral("/Contents/_MASReceipt/receipt"));
}

bool isWrappedIOSApp(const platform::Bundle &bundle)
{
    return entryExists(bundle.bundlePath() + QStringLiteral("/Wrapper"));
}

// Compares without letter case, so "Application" and "application" agree. Unreadable descriptions
// or two missing ones count as no difference, while exactly one missing counts as a difference.
bool kindDiffersFromContentType(const platform::Bundle &bundle)
{
    KindDescriptionsSource source;
    {
        std::lock_guard guard(kindSourceLock());
        // Copied so that the source runs without the lock; it may take long, or call
        // `setKindDescriptionsSource` itself, without blocking on this mutex.
        source = kindSourceSlot();
    }
    const KindDescriptions descriptions =
        source ? source(bundle.bundlePath()) : systemKindDescriptions(bundle.bundlePath());
    if (!descriptions.readable)
        return false;
    const std::optional<QString> kind = descriptions.kind ? std::optional(descriptions.kind->toLower()) : std::nullopt;
    const std::optional<QString> type = descriptions.contentTypeDescription
        ? std::optional(descriptions.contentTypeDescription->toLower())
        : std::nullopt;
    if (!kind && !type)
        return false;
    if (!kind || !type)
        return true;
    return *kind != *type;
}

// For the listed identifiers, the same key in the preferences file wins over the Info.plist. An
// unreadable file, a missing or non-text value, or text that gives no address falls through to the
// Info.plist, so a bad override does not hide the bundle's own address.
std::optional<QUrl> urlFromInfoKey(const platform::Bundle &bundle, const QString &key)
{
    // Read afresh: the Info.plist may have changed since the bundle object was made.
    const platform::Bundle fresh(bundle.bundlePath());
    const QString identifier = fresh.bundleIdentifier();
    if (keepsFeedInPreferences(identifier)) {
        const QString preferences =
            platform::SystemRoot::home() + QStringLiteral("/Library/Preferences/") + identifier + QStringLiteral(".plist");
        const auto stored = platform::PropertyList::readDictionaryFile(preferences);
        if (stored.ok()) {
            if (const std::optional<QString> text = nonEmptyText(stored.value().value(key))) {
                if (std::optional<QUrl> url = urlFromLooseString(*text))
                    return url;
            }
        }
    }
    const std::optional<QString> text = nonEmptyText(fresh.objectForInfoDictionaryKey(key));
    if (!text)
        return std::nullopt;
    return urlFromLooseString(*text);
}

// Passing an empty function brings back the built-in descriptions. A probe that has already copied
// the old source finishes with it.
void setKindDescriptionsSource(KindDescriptionsSource source)
{
    std::lock_guard guard(kindSourceLock());
    kindSourceSlot() = std::move(source);
}

} // namespace purgo::BundleUpdateProbes
