#pragma once

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/IconToolBar.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"

#include <QtCore/QPointer>

#include <memory>

namespace purgo {
class PreferencesCheckbox;
} // namespace purgo

namespace purgo {

/// The Helper tab: one check box that switches the menu-bar helper on or off (stored for the next
/// start and applied at once through the helper-launch manager), with pictures of the helper.
/// The check box is disabled while the manager starts or stops the helper. GUI thread.
class PreferencesHelperTabView : public NSViewWindowNotDraggable,
                                 public PreferencesViewProtocol,
                                 public HeightRestoreIdentifiable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesHelperTabView)

public:
    explicit PreferencesHelperTabView(QWidget *parent = nullptr);
    ~PreferencesHelperTabView() override;

    QPointer<PreferencesCheckbox> helperCheckbox;
    QPointer<TQTextField> helperCheckboxDescription;
    QPointer<ColoredView> menuBarView;
    QPointer<QWidget> menuBarItemsImageView;
    QPointer<QWidget> menuBarHelperImageView;
    QPointer<QWidget> helperWindowImageView;

    void awakeFromNib() override;
    void loadDefaultInformation() override { updateHelperCheckbox(); }
    void updateData() override { updateHelperCheckbox(); }
    [[nodiscard]] bool isHeightResizable() const override { return false; }
    [[nodiscard]] QString HeightRestoreIdentifier() const override { return QStringLiteral("PreferencesHelperTabView"); }

    void helperCheckboxPressed();
    void helperWillStart();
    void helperWillStop();
    void helperDidStop(bool success);
    void helperDidStart(bool success);

    void updateHelperCheckbox();
    void updateHelperCheckboxImages();

private:
    class Delegate;
    std::shared_ptr<Delegate> m_delegate;
};

} // namespace purgo
