/*
 * Finds a package's resource bundle once and hands out the kept result, unless a test has set an
 * answer, which is looked at first on each call.
 */
#include "toolkit/common-controls/CommonControlsBundle.h"

#include "toolkit/cocoa/PackageBundle.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcCommonControlsBundle, "purgo.common-controls.bundle")

namespace purgo {

platform::BundlePtr TQPackageResourceBundle::findResourceBundle(const QStringList &folders) const
{
    return PackageResources::findBundle(bundleFileName(), folders);
}

platform::BundlePtr TQPackageResourceBundle::resourceBundle() const
{
    {
        const std::lock_guard guard(m_lock);
        if (m_testing)
            return *m_testing;
    }
    // A null result is kept as well, so a failed search is not repeated. `std::call_once` makes
    // the write visible to each caller, so `m_found` is read without the lock.
    std::call_once(m_once, [this] {
        m_found = findResourceBundle(PackageResources::candidateFolders());
        if (!m_found)
            qCCritical(lcCommonControlsBundle).noquote() << "unable to find bundle named" << m_name;
    });
    return m_found;
}

void TQPackageResourceBundle::setResourceBundleForTesting(std::optional<platform::BundlePtr> bundle)
{
    const std::lock_guard guard(m_lock);
    m_testing = std::move(bundle);
}

TQPackageResourceBundle &TQCommonCocoaControlsBundle::shared()
{
    static TQPackageResourceBundle bundle(QStringLiteral("TQCommonCocoaControls_TQCommonCocoaControls"));
    return bundle;
}

} // namespace purgo
