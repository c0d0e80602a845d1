#pragma once

#include "screens/permissions/DiskAccessConfig.h"

#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

namespace purgo::test {

/// Sets a drawn icon as the running program's icon (the application's own icon stands for it).
void setProgramIcon();

/// The built main application (its images, names and links) for the test's life, and a probe
/// folder that counts as access once it lists an entry.
class AccessViewsScope
{
public:
    AccessViewsScope();
    ~AccessViewsScope();

    void grant() const;
    void revoke() const;
    /// Probe, clock default and the system version `version`.
    [[nodiscard]] TQDiskAccessGuidanceEnvironment environment(const QString &version) const;

private:
    QTemporaryDir m_home;
    QString m_mail;
};

/// A configuration whose answers the test sets.
class ScriptedDiskAccessConfig final : public DiskAccessConfig
{
public:
    QString name = QStringLiteral("Purgo");
    bool granted = false;
    platform::BundlePtr mainBundle = platform::Bundle::mainBundle();

    [[nodiscard]] QString appName() const override { return name; }
    [[nodiscard]] bool isFullDiskAccessGranted() const override { return granted; }
    [[nodiscard]] platform::BundlePtr bundle() const override { return mainBundle; }
};

/// The attributes of the first run of `generator`'s output for `text` that covers `part`.
[[nodiscard]] QVariantMap attributesAt(const AttributedStringGeneratorPtr &generator, const QString &text, const QString &part);
/// Saves `widget`'s picture as build/artefacts/`name`.png.
void saveGrab(QWidget *widget, const QString &name);

} // namespace purgo::test
