#pragma once

#include "screens/main-window-controls/ArrowContainerView.h"
#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/onboarding/PurgoBaseOverlay.h"
#include "screens/onboarding/TourPages.h"

#include <QtCore/QPointer>

namespace purgo {

/// The tour's page about the Extensions row of the left menu.
class ExtensionsTabOverlayVC final : public MenuRowTabOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtensionsTabOverlayVC)

public:
    ExtensionsTabOverlayVC();

    [[nodiscard]] HightlightRectangleOverlayView *extensionsTabAreaView() const { return m_areaView; }
    [[nodiscard]] TQTextField *titleTextField() const { return m_title; }
    [[nodiscard]] TQTextField *descriptionLabel() const { return m_description; }

    void resetOverlayKeyFrames() override;
};

/// The tour's page about an application's service files: a hole over the bottom bar's Remove
/// button, a sample service-file list over the right panel (which stays dimmed) and three
/// captions, one with an arrow to the button. The boxes follow the live controls on every
/// window resize.
class AppSearchResultTabOverlayVC final : public PurgoBaseOverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSearchResultTabOverlayVC)

public:
    AppSearchResultTabOverlayVC();

    [[nodiscard]] QWidget *rightPanelView() const { return m_rightPanelView; }
    void setRightPanelView(QWidget *view) { m_rightPanelView = view; }
    [[nodiscard]] QWidget *removeButton() const { return m_removeButton; }
    void setRemoveButton(QWidget *view) { m_removeButton = view; }
    [[nodiscard]] TQTextField *selectUnneededField() const { return m_selectUnneededField; }
    /// May be absent from the form.
    [[nodiscard]] TQTextField *removeTitleLabel() const { return m_removeTitleLabel; }
    [[nodiscard]] TQTextField *serviceFilesListTitle() const { return m_serviceFilesListTitle; }
    [[nodiscard]] HightlightRectangleOverlayView *removeButtonHightlightArea() const { return m_removeButtonHightlightArea; }
    [[nodiscard]] FrameSettableOverlayView *rightPanelArea() const { return m_rightPanelArea; }
    [[nodiscard]] ArrowContainerView *removeArrow() const { return m_removeArrow; }

    /// Run by the form: the captions (the remove caption only when the form has one).
    void awakeFromNib();
    void resetOverlayKeyFrames() override;

    /// The builder of the page's form "AppSearchResultTabOverlayVC"; a form may come without the
    /// remove caption.
    static bool buildForm(AppSearchResultTabOverlayVC &page, bool withRemoveCaption);

private:
    static void registerForm();

    QPointer<QWidget> m_rightPanelView;
    QPointer<QWidget> m_removeButton;
    QPointer<TQTextField> m_selectUnneededField;
    QPointer<TQTextField> m_removeTitleLabel;
    QPointer<TQTextField> m_serviceFilesListTitle;
    QPointer<HightlightRectangleOverlayView> m_removeButtonHightlightArea;
    QPointer<FrameSettableOverlayView> m_rightPanelArea;
    QPointer<ArrowContainerView> m_removeArrow;
};

} // namespace purgo
