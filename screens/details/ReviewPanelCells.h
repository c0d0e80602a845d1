#pragma once

#include "screens/details/AppDependenceTreeItemCellView.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/common-controls/PaddedButtonCells.h"

#include <QtCore/QString>

namespace purgo {

/// The review list's cell of a file inside an application's sub-tree. Its "open" button keeps
/// the distance from the cell's trailing edge that the review cells' size-label width tracker
/// gives (`sizeLabelWidthCellTracker`), so the buttons of all sub-tree rows line up left of the
/// widest size.
class SelectedFilesItemSubTreeElement final : public TrackedTrailingTreeItemCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedFilesItemSubTreeElement)

public:
    /// The form the review list loads the cell from, and the identifier it registers it under.
    static inline const QString NibName = QStringLiteral("SelectedFilesItemSubTreeElement");
    static inline const QString Identifier = QStringLiteral("TreeItemCell");

    explicit SelectedFilesItemSubTreeElement(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<double> &openButtonTrailingToSuperView() const { return trailingToSuperView(); }
};

/// The review panel's cancel button: its own images for the normal, hover and pressed looks,
/// and a title in the button-text-2 colour and the bold 18-point button style, 10 points in
/// from both sides.
class RemoveListCancelButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveListCancelButton)

public:
    /// The three images' names.
    static inline const QString ImageName = QStringLiteral("remove_list_cancel_btn");
    static inline const QString HoverImageName = QStringLiteral("remove_list_cancel_btn_hover");
    static inline const QString ClickImageName = QStringLiteral("remove_list_cancel_btn_click");

    using HoverCustomButton::HoverCustomButton;

    void awakeFromNib() override;
    /// Text colour, text style, text margins 10 and 10, baseline offset 0, in this order.
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The cell of the review panel's check box about showing the successful-removal state: its
/// title 13 points in and half a point up once loaded.
class DontShowSuccessRemoveButtonCell final : public ButtonCellWithPadding
{
public:
    void awakeFromNib() override;
};

} // namespace purgo
