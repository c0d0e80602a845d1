#pragma once

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "toolkit/common-controls/windows/IconToolBar.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>

#include <memory>

class QGridLayout;

namespace purgo {
class PreferencesCheckbox;
class TQPreferencesRadioButton;
} // namespace purgo

namespace purgo {

/// The text styles the panes share: check-box titles, descriptions and section titles.
namespace PreferencesPaneStyles {
[[nodiscard]] std::shared_ptr<MarkupStyleBridge> checkboxTitle();
[[nodiscard]] std::shared_ptr<MarkupStyleBridge> description();
[[nodiscard]] std::shared_ptr<MarkupStyleBridge> sectionTitle();
/// Adds a section: its title in the left column, the controls stacked in the right one.
void addSection(QGridLayout *grid, TQTextField *title, const QList<QWidget *> &controls);
/// A label that wraps at `width`.
[[nodiscard]] TQTextField *wrappingLabel(QWidget *parent, double width);
} // namespace PreferencesPaneStyles

/// The General tab: the Trash monitor, the display of system applications and the consent to
/// anonymous usage data, each bound to its stored setting.
class PreferencesGeneralView : public NSViewWindowNotDraggableOldObjc,
                               public PreferencesViewProtocol,
                               public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesGeneralView)

public:
    explicit PreferencesGeneralView(QWidget *parent = nullptr);
    ~PreferencesGeneralView() override;

    QPointer<PreferencesCheckbox> m_pMonitorTrashFolder;
    QPointer<TQTextField> m_pMonitorTrashFolderDescriptionLabel;
    QPointer<PreferencesCheckbox> m_pUnsafeUninstallMode;
    QPointer<TQTextField> m_pUnsafeUninstallModeDescriptionLabel;
    QPointer<PreferencesCheckbox> m_pSendAnonymousData;
    QPointer<TQTextViewContainer> sendAnonymousDataTextView;
    QPointer<TQTextField> firstSectionTitle;
    QPointer<TQTextField> secondSectionTitle;
    QPointer<TQTextField> thirdSectionTitle;

    void loadDefaultInformation() override;
    void updateData() override;
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesGeneralView"); }

    void onMonitorTrashFolderButtonPressed();
    void onUnsafeUninstallModeButtonPressed();
    void onSendAnonymousDataButtonPressed();
    void onMonitorTrashFolderValueChanged();
    void configureSendAnonymousDataDescriptionTextField();

private:
    std::shared_ptr<MarkupStyleBridge> m_descriptionStyleBridge;
    platform::ObserverToken m_monitorObserver;
};

/// The Remove tab: Trash or permanent deletion, the summary after a removal and the reminder to
/// clean up unused applications. The two check boxes are their settings' controls
/// (`bindCheckbox`).
class PreferencesRemoveView : public NSViewWindowNotDraggableOldObjc,
                              public PreferencesViewProtocol,
                              public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesRemoveView)

public:
    explicit PreferencesRemoveView(QWidget *parent = nullptr);
    ~PreferencesRemoveView() override;

    QPointer<TQPreferencesRadioButton> moveToTrashButton;
    QPointer<TQPreferencesRadioButton> deleteWithoutTrashButton;
    QPointer<PreferencesCheckbox> showSuccessfulRemoveWindow;
    QPointer<TQTextField> moveToTrashDescriptionTextField;
    QPointer<TQTextField> deleteWithoutTrashDescriptionTextField;
    QPointer<PreferencesCheckbox> remindToCheckButton;
    QPointer<TQTextField> remindToCheckDescriptionTextField;
    QPointer<TQTextField> firstSectionTitle;
    QPointer<TQTextField> secondSectionTitle;
    QPointer<TQTextField> thirdSectionTitle;

    void awakeFromNib() override;
    void loadDefaultInformation() override;
    void updateData() override;
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesRemoveView"); }

    /// The target of both radio buttons; any other sender stores nothing.
    void removePermanentlyButtonSelector(QObject *sender);
};

} // namespace purgo
