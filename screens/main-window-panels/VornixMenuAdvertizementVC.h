#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>

#include <memory>

namespace purgo {

/// Told when the user chooses the left menu's entry of the other cleaning product.
class VornixMenuAdvertizementVCDelegate
{
public:
    virtual ~VornixMenuAdvertizementVCDelegate() = default;
    virtual void menuAdvertizementPressed() = 0;
};

/// The last entry of the left menu: the icon and the name of the maker's other cleaning product
/// in three looks (normal, hovered, selected). It only draws and reports presses; the left menu
/// decides what a press shows.
///
///     auto entry = instantiateFromNib<VornixMenuAdvertizementVC>();
///     entry->setDelegate(leftMenu);
///     entry->setIsSelected(selectedSection == 5);
class VornixMenuAdvertizementVC final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VornixMenuAdvertizementVC)

public:
    /// The product's name, never localised.
    static inline const QString ProductName = QStringLiteral("Vornix");

    explicit VornixMenuAdvertizementVC(const QString &nibName = QStringLiteral("VornixMenuAdvertizementVC"),
                                       QObject *parent = nullptr);

    [[nodiscard]] std::shared_ptr<VornixMenuAdvertizementVCDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<VornixMenuAdvertizementVCDelegate> &delegate) { m_delegate = delegate; }
    [[nodiscard]] bool isSelected() const { return m_isSelected; }
    /// Every write redraws the entry.
    void setIsSelected(bool selected);

    [[nodiscard]] ImageView *logoImgView() const { return m_logoImgView; }
    [[nodiscard]] TQTextField *vornixField() const { return m_vornixField; }
    [[nodiscard]] Button *actionButton() const { return m_actionButton; }
    /// The image name shown now ("menu_icon_vornix", "…_hover" or "…_active").
    [[nodiscard]] const QString &shownImageName() const { return m_shownImageName; }
    [[nodiscard]] bool isHovered() const { return m_isHovered; }

    void pressAction();
    void mouseEntered();
    void mouseExited();
    void viewDidAppear();

    // ViewController
    void loadView() override;
    void viewDidLoad() override;

private:
    void updateAppearance();

    std::weak_ptr<VornixMenuAdvertizementVCDelegate> m_delegate;
    QPointer<ImageView> m_logoImgView;
    QPointer<TQTextField> m_vornixField;
    QPointer<Button> m_actionButton;
    bool m_isSelected = false;
    bool m_isHovered = false;
    QString m_shownImageName;
};

} // namespace purgo
