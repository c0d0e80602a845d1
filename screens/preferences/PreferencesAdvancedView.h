#pragma once

#include "toolkit/ui-kit/controls/PopupButton.h"
#include "engine/apps-list/UnusedFilterHelper.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "toolkit/common-controls/windows/IconToolBar.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "screens/preferences/PurgoRudivavevor.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

class QScrollArea;

namespace purgo {
class PreferencesCheckbox;
class SettingsActionButton;
} // namespace purgo

namespace purgo {

class SystemAlert;

/// The content of the Advanced tab: the unused-applications threshold, the appearance, the
/// on-device summary switch (only where the system's language model is supported), the reset of
/// all settings and the link that uninstalls the suite. GUI thread.
class PreferencesAdvancedDocumentView : public NSViewWindowNotDraggable,
                                        public PreferencesViewProtocol,
                                        public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesAdvancedDocumentView)

public:
    explicit PreferencesAdvancedDocumentView(QWidget *parent = nullptr);
    ~PreferencesAdvancedDocumentView() override;

    QPointer<TQTextField> titleLabel;
    QPointer<TQTextField> chooseAppearanceModeLabel;
    QPointer<QWidget> rightContainer;
    QPointer<QWidget> appearencePopUpButtonContainer;
    QPointer<TQPopupButton> intervalValuePopUpButton;
    QPointer<TQPopupButton> chooseAppearanceModePopUpButton;
    QPointer<TQTextField> uninstallTitleLabel;
    QPointer<TQTextViewContainer> uninstallTextViewContainer;
    QPointer<SettingsActionButton> resetApplicationSettingsButton;
    QPointer<TQTextField> aiSettingTitle;
    QPointer<PreferencesCheckbox> aiSettingCheckbox;
    QPointer<TQTextField> aiSettingDescriptionLabel;
    QPointer<QWidget> aiSettingContainer;
    /// Whether the summary section's placing is active (it is shown).
    [[nodiscard]] bool isAISettingContainerTopConstraintActive() const { return m_aiConstraintActive; }

    const std::optional<QUrl> unninstallPurgoUserActionLink{QUrl(QStringLiteral("userAction://open-brivane"))};
    [[nodiscard]] const std::shared_ptr<SystemAlert> &uninstallAlert() const { return m_uninstallAlert; }
    [[nodiscard]] const std::shared_ptr<SystemAlert> &confirmResetApplicationSettingsAlert() const
    {
        return m_confirmResetAlert;
    }
    /// Replaces the uninstaller (tests).
    void setRudivavevor(PurgoRudivavevor rudivavevor) { m_rudivavevor = std::move(rudivavevor); }

    void awakeFromNib() override;
    void loadDefaultInformation() override { updateData(); }
    void updateData() override;
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesAdvancedDocumentView"); }

    void onIntervalValuePopUpButtonChanged();
    void onAppearanceModeValuePopUpButtonChanged();
    void onAISettingButtonPressed();
    void resetApplicationSettingsAction();
    /// A click on a link of `container`; answers true for every link.
    bool onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link);

private:
    class LinkDelegate;
    void performReset();
    void uninstall();
    void showUninstallFailure(const BashTaskExecutionResult &result);

    UnusedFilterHelper m_helper;
    PurgoRudivavevor m_rudivavevor;
    std::shared_ptr<LinkDelegate> m_linkDelegate;
    std::shared_ptr<SystemAlert> m_uninstallAlert;
    std::shared_ptr<SystemAlert> m_confirmResetAlert;
    bool m_aiConstraintActive = false;
};

/// The Advanced tab: a scrolling frame around its document view, as tall as the controls.
class PreferencesAdvancedView : public NSViewWindowNotDraggable,
                                public PreferencesViewProtocol,
                                public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesAdvancedView)

public:
    explicit PreferencesAdvancedView(QWidget *parent = nullptr);

    QPointer<QScrollArea> scrollView;
    QPointer<PreferencesAdvancedDocumentView> documentView;

    void loadDefaultInformation() override;
    void updateData() override;
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesAdvancedView"); }
};

} // namespace purgo
