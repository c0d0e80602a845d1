/*
 * Locates the resource bundle by trying a short list of folders in order and keeps the outcome for
 * the life of the process.
 */
#include "engine/promotion/rating/RateBundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcRateBundle, "purgo.rating.bundle")

namespace purgo {

QStringList QuilloryRateBundle::candidateFolders()
{
    QStringList folders;
    const auto add = [&](const QString &folder) {
        // Compared in cleaned form, so that "Contents/MacOS/../Resources" and "Contents/Resources"
        // count as one folder.
        if (!folder.isEmpty() && !folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    };
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    if (main)
        add(main->resourcesPath());
    // applicationDirPath() needs an application object; without one this candidate is left out.
    if (QCoreApplication::instance())
        add(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
    if (main)
        add(main->bundlePath());
    return folders;
}

platform::BundlePtr QuilloryRateBundle::findResourceBundle(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (auto bundle = platform::Bundle::atPath(QDir(folder).filePath(BundleName)))
            return bundle;
    }
    return nullptr;
}

platform::BundlePtr QuilloryRateBundle::resourceBundle()
{
    static std::once_flag once;
    static platform::BundlePtr bundle;
    // The first call settles the answer, a null one included. Call it once the application object
    // exists, or that candidate stays missing for good.
    std::call_once(once, [] {
        bundle = findResourceBundle(candidateFolders());
        if (!bundle)
            qCCritical(lcRateBundle) << "unable to find bundle named QuilloryRate_QuilloryRate";
    });
    return bundle;
}

} // namespace purgo
