/*
 * Finds the package's resource bundle and turns names into light and dark image pairs, with a test
 * override ahead of the search. A lookup by name goes through resourceBundle(), then a
 * mutex-guarded cache, then the overload that reads from a given bundle. Missing resources are
 * logged and come back as null values, so callers can carry on without them.
 */
#include "toolkit/animations/AnimationsBundle.h"

#include "toolkit/cocoa/PackageBundle.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

#include <mutex>

Q_LOGGING_CATEGORY(lcAnimationsBundle, "purgo.animations.bundle")

namespace purgo::animations {

namespace {

struct TestingOverride
{
    std::mutex lock;
    // Two kinds of absence: an unset optional means no override, while a set one holding null
    // means the test wants no bundle.
    std::optional<platform::BundlePtr> bundle;
};

TestingOverride &testingOverride()
{
    static TestingOverride instance;
    return instance;
}

// A missing image is a packaging fault: the scene goes on with an empty layer and says which.
QString missingImageMessage(const QString &name)
{
    return QStringLiteral("Warning: Unable to locate image named '%1'").arg(name);
}

} // namespace

const QString &PurgoAnimationsBundle::bundleName()
{
    static const QString name = QStringLiteral("PurgoAnimations_PurgoAnimations.bundle");
    return name;
}

platform::BundlePtr PurgoAnimationsBundle::findResourceBundle(const QStringList &folders)
{
    return PackageResources::findBundle(bundleName(), folders);
}

platform::BundlePtr PurgoAnimationsBundle::resourceBundle()
{
    {
        auto &testing = testingOverride();
        const std::lock_guard guard(testing.lock);
        if (testing.bundle)
            return *testing.bundle;
    }
    static std::once_flag once;
    static platform::BundlePtr bundle;
    // The search runs once even when several threads arrive together, and a failed search is kept
    // too: a null result is not retried.
    std::call_once(once, [] {
        bundle = findResourceBundle(PackageResources::candidateFolders());
        if (!bundle)
            qCCritical(lcAnimationsBundle) << "unable to find bundle named PurgoAnimations_PurgoAnimations";
    });
    return bundle;
}

void PurgoAnimationsBundle::setResourceBundleForTesting(std::optional<platform::BundlePtr> bundle)
{
    auto &testing = testingOverride();
    const std::lock_guard guard(testing.lock);
    testing.bundle = std::move(bundle);
}

SceneImage PurgoAnimationsBundle::image(const QString &name)
{
    const auto bundle = resourceBundle();
    if (!bundle) {
        qCWarning(lcAnimationsBundle).noquote() << missingImageMessage(name) << "(no resource bundle)";
        return {};
    }
    // The images of a bundle do not change while the program runs: each is read once.
    static std::mutex lock;
    static QHash<QString, SceneImage> cache;
    // The bundle path is part of the key, so an override set by a test does not get pictures
    // cached from another bundle.
    const QString cacheKey = bundle->bundlePath() + QLatin1Char('\n') + name;
    {
        const std::lock_guard guard(lock);
        const auto it = cache.constFind(cacheKey);
        if (it != cache.cend())
            return *it;
    }
    SceneImage found = image(*bundle, name);
    // Null images stay out of the cache, so a missing name is looked up and logged again at the
    // next call. The read above runs without the lock: two threads may both read one image, and
    // the later insert replaces the earlier.
    if (!found.isNull()) {
        const std::lock_guard guard(lock);
        cache.insert(cacheKey, found);
    }
    return found;
}

SceneImage PurgoAnimationsBundle::image(const platform::Bundle &bundle, const QString &name)
{
    QImage light = PackageResources::image(bundle, name);
    if (light.isNull()) {
        qCWarning(lcAnimationsBundle).noquote() << missingImageMessage(name);
        return {};
    }
    return SceneImage(std::move(light), PackageResources::image(bundle, name + QStringLiteral("~dark")));
}

QHash<QString, SceneImage> PurgoAnimationsBundle::images(const QStringList &names)
{
    QHash<QString, SceneImage> found;
    for (const QString &name : names)
        found.insert(name, image(name));
    return found;
}

QString lineOfText(int index, const QString &text)
{
    if (index < 0)
        return {};
    // Empty lines count: for "a\n\nb" index 1 gives the empty text, index 2 gives "b" and index 3
    // is past the end.
    const QStringList lines = text.split(QLatin1Char('\n'));
    return index < lines.size() ? lines.at(index) : QString();
}

} // namespace purgo::animations
