#pragma once

#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/HeightRestoreIdentifiable.h"
#include "toolkit/common-controls/windows/PreferencesViewProtocol.h"

#include "toolkit/cocoa/View.h"

#include "platform/Bundle.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace purgo {

/// What the program's access views read: the name to show, the access state and the bundle
/// whose icon the user drags into the privacy list.
class DiskAccessConfig
{
public:
    virtual ~DiskAccessConfig() = default;
    [[nodiscard]] virtual QString appName() const = 0;
    [[nodiscard]] virtual bool isFullDiskAccessGranted() const = 0;
    [[nodiscard]] virtual platform::BundlePtr bundle() const = 0;
};
using DiskAccessConfigPtr = std::shared_ptr<DiskAccessConfig>;

/// The program's configuration. Caches nothing: every read of the name asks the main bundle's
/// "CFBundleName" and every read of the state probes anew, so a value made before the user
/// grants access reports it on the next read.
class PurgoDiskAccessConfig final : public DiskAccessConfig
{
public:
    /// Stores the main bundle.
    PurgoDiskAccessConfig();

    /// The main bundle's name; empty when it carries none.
    [[nodiscard]] QString appName() const override;
    /// `FullDiskAccessManager::fullAccessGranted()`.
    [[nodiscard]] bool isFullDiskAccessGranted() const override;
    [[nodiscard]] platform::BundlePtr bundle() const override { return m_bundle; }
    void setBundle(platform::BundlePtr bundle) { m_bundle = std::move(bundle); }

private:
    platform::BundlePtr m_bundle;
};

/// A view that holds an access configuration; subclasses react to changes in `configDidChange`.
class ConfigurableDiskAccessView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfigurableDiskAccessView)

public:
    explicit ConfigurableDiskAccessView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] const DiskAccessConfigPtr &config() const { return m_config; }
    /// Stores the configuration and runs `configDidChange`.
    void setConfig(DiskAccessConfigPtr config);

protected:
    virtual void configDidChange() {}

private:
    DiskAccessConfigPtr m_config;
};

/// The Disk Access page of systems that need no Full Disk Access (form
/// "PreferencesNoNeedDiskAccessView"): one centred sentence.
class PreferencesNoNeedDiskAccessView final : public ConfigurableDiskAccessView,
                                              public PreferencesViewProtocol,
                                              public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesNoNeedDiskAccessView)

public:
    static inline const QString formName = QStringLiteral("PreferencesNoNeedDiskAccessView");
    static constexpr QSize defaultSize{600, 120};

    /// A view loaded from the form.
    [[nodiscard]] static PreferencesNoNeedDiskAccessView *make(QWidget *parent = nullptr);
    /// Registers the form's builder (once; loading the form registers it too).
    static void registerForm();

    // Outlet.
    QPointer<TQTextField> descriptionLabel;

    /// Fills the label: "AdvancedTab_FullDiskAccess_is_not_required" in text style 79, colour 273,
    /// centred.
    void awakeFromNib() override;

    // PreferencesViewProtocol, HeightRestoreIdentifiable
    void loadDefaultInformation() override {}
    void updateData() override {}
    [[nodiscard]] bool isHeightResizable() const override { return m_isHeightResizable; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return m_heightRestoreIdentifier; }

private:
    explicit PreferencesNoNeedDiskAccessView(QWidget *parent) : ConfigurableDiskAccessView(parent) {}

    bool m_isHeightResizable = false;
    QString m_heightRestoreIdentifier = formName;
};

} // namespace purgo
