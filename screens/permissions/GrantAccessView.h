#pragma once

#include "toolkit/cocoa/CustomButton.h"
#include "screens/permissions/DiskAccessConfig.h"

#include "toolkit/common-controls/diskaccess/GrantAccessView.h"
#include "toolkit/common-controls/diskaccess/GuidanceEnvironment.h"


#include <memory>

namespace purgo {

/// The two window forms of the grant-access view: numbered steps (carrying whether access is
/// granted) or the jumping, draggable program icon (carrying nothing). Equal when the forms and
/// their carried values are equal.
struct GrantAccessWindowType
{
    enum class Case { steps, animatedLogo };

    [[nodiscard]] static GrantAccessWindowType steps(bool isFullDiskAccessGranted)
    {
        return {Case::steps, isFullDiskAccessGranted};
    }
    [[nodiscard]] static GrantAccessWindowType animatedLogo() { return {Case::animatedLogo, false}; }

    Case kind = Case::steps;
    /// Carried by `steps` only (false for `animatedLogo`).
    bool isFullDiskAccessGranted = false;

    friend bool operator==(const GrantAccessWindowType &, const GrantAccessWindowType &) = default;
};

/// Where the grant-access view shows: as a page inside the preferences window (carrying whether
/// access is granted) or as a window body. Equal when the forms and their carried values are
/// equal.
struct GrantAccessUIType
{
    enum class Case { preferences, window };

    [[nodiscard]] static GrantAccessUIType preferences(bool isFullDiskAccessGranted)
    {
        return {Case::preferences, isFullDiskAccessGranted, {}};
    }
    [[nodiscard]] static GrantAccessUIType window(GrantAccessWindowType type) { return {Case::window, false, type}; }

    Case kind = Case::preferences;
    /// Carried by `preferences` only.
    bool isFullDiskAccessGranted = false;
    /// Carried by `window` only.
    GrantAccessWindowType type;

    [[nodiscard]] bool isLogoWindow() const
    {
        return kind == Case::window && type.kind == GrantAccessWindowType::Case::animatedLogo;
    }
    /// The carried Boolean of the page form or the steps window; false for the logo window.
    [[nodiscard]] bool granted() const { return kind == Case::preferences ? isFullDiskAccessGranted : type.isFullDiskAccessGranted; }
    /// The same form carrying `granted`; the logo window does not change.
    [[nodiscard]] GrantAccessUIType withGranted(bool granted) const;

    friend bool operator==(const GrantAccessUIType &, const GrantAccessUIType &) = default;
};

/// Builds the grant-access view controller of a form: texts, styles, layout numbers, the program
/// icon's bounce and the action that opens the privacy settings. The environment's system
/// version chooses the macOS 13 wording and layout (null: the running system's).
class GrantAccessFactory final
{
public:
    GrantAccessFactory() = delete;

    [[nodiscard]] static std::shared_ptr<TQGrantAccessVC> makeGrantAccessVC(const DiskAccessConfigPtr &config,
                                                                            const GrantAccessUIType &uiType,
                                                                            const TQDiskAccessGuidanceEnvironment &environment = {});
    [[nodiscard]] static TQGrantAccessVC::Configurator makeConfigurator(const DiskAccessConfigPtr &config,
                                                                        const GrantAccessUIType &uiType,
                                                                        const TQDiskAccessGuidanceEnvironment &environment = {});
    /// The distances of each form; `isNewSystem`: macOS 13 or later.
    [[nodiscard]] static TQGrantAccessVC::LayoutConfigurator layoutConfigurator(const GrantAccessUIType &uiType,
                                                                                bool isNewSystem);
    /// The icon's bounce for `config`: shows its bundle on a `DraggableLogoView` and adds the
    /// endless "transform.translation.y" bounce to the view's layer.
    [[nodiscard]] static std::function<void(QWidget *logoView)> logoAnimation(const DiskAccessConfigPtr &config);
};

/// Hosts the grant-access view controller of one form and rebuilds it whenever the access state
/// or the configuration changes. The form's case stays for the view's life; only the granted
/// value inside it follows the access state, at each reload. GUI thread.
class GrantAccessView final : public ConfigurableDiskAccessView,
                              public PreferencesViewProtocol,
                              public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrantAccessView)

public:
    /// The page form carrying the current answer of a fresh `PurgoDiskAccessConfig`.
    explicit GrantAccessView(QWidget *parent = nullptr);
    /// A view of the form `uiType`.
    [[nodiscard]] static GrantAccessView *make(const GrantAccessUIType &uiType, QWidget *parent = nullptr);
    ~GrantAccessView() override;

    [[nodiscard]] const GrantAccessUIType &uiType() const { return m_uiType; }
    [[nodiscard]] const std::shared_ptr<TQGrantAccessVC> &vc() const { return m_vc; }
    /// The hosted view: always the view of `vc`.
    [[nodiscard]] QWidget *content() const { return m_content; }
    /// Handed to the factory and the hosted controller (set before the configuration).
    void setEnvironment(const TQDiskAccessGuidanceEnvironment &environment) { m_environment = environment; }

    /// The program's one answer (`FullDiskAccessManager`).
    [[nodiscard]] static bool isAccessGranted();
    /// Replaces the hosted controller with a new one for the configuration and the refreshed form.
    void reloadContent();

    // PreferencesViewProtocol, HeightRestoreIdentifiable
    void loadDefaultInformation() override {}
    void updateData() override { reloadContent(); }
    [[nodiscard]] bool isHeightResizable() const override { return m_isHeightResizable; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return m_heightRestoreIdentifier; }

protected:
    void configDidChange() override { reloadContent(); }

private:
    void setVc(std::shared_ptr<TQGrantAccessVC> vc);

    GrantAccessUIType m_uiType;
    std::shared_ptr<TQGrantAccessVC> m_vc;
    QPointer<QWidget> m_content;
    TQDiskAccessGuidanceEnvironment m_environment;
    bool m_isHeightResizable = false;
    QString m_heightRestoreIdentifier = QStringLiteral("GrantAccessView");
};

/// The blue button interface files place where the user confirms access to a folder: a custom
/// button whose style is the shared confirm style.
class ConfirmAccessToHomeFolderButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmAccessToHomeFolderButton)

public:
    explicit ConfirmAccessToHomeFolderButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo
