#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The resource bundle of one UI package ("<Package>_<Package>.bundle"), found once per process,
/// on first use and safely from any thread, in the folders of
/// `PackageResources::candidateFolders()`. When none holds it, one critical log line says
/// "unable to find bundle named <Package>_<Package>" and the bundle is null: interface files are
/// built in code anyway, and texts come back in English, so nothing stops.
class TQPackageResourceBundle final
{
public:
    /// `name` without the ".bundle" extension.
    explicit TQPackageResourceBundle(QString name) : m_name(std::move(name)) {}
    TQPackageResourceBundle(const TQPackageResourceBundle &) = delete;
    TQPackageResourceBundle &operator=(const TQPackageResourceBundle &) = delete;

    /// "<name>.bundle".
    [[nodiscard]] QString bundleFileName() const { return m_name + QStringLiteral(".bundle"); }
    [[nodiscard]] platform::BundlePtr resourceBundle() const;
    /// The bundle in the first of `folders` that holds one, else null.
    [[nodiscard]] platform::BundlePtr findResourceBundle(const QStringList &folders) const;
    /// Tests: answer `bundle` (null: no bundle) from now on; none goes back to the search.
    void setResourceBundleForTesting(std::optional<platform::BundlePtr> bundle);

private:
    const QString m_name;
    mutable std::once_flag m_once;
    mutable platform::BundlePtr m_found;
    mutable std::mutex m_lock; // guards m_testing
    std::optional<platform::BundlePtr> m_testing;
};

/// The common-controls package's resource bundle,
/// "TQCommonCocoaControls_TQCommonCocoaControls.bundle": the footer's and the About window's text
/// tables live in it. Every program carries it in its resources folder.
class TQCommonCocoaControlsBundle final
{
public:
    [[nodiscard]] static TQPackageResourceBundle &shared();
    [[nodiscard]] static platform::BundlePtr resourceBundle() { return shared().resourceBundle(); }
};

} // namespace purgo
