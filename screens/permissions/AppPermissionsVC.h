#pragma once

#include "engine/permissions-privacy/AppPermissionType.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The rounded, hover-sensitive button of a permission card: pale blue fills by state, a thin
/// border, the title in the cards' text style with room for the icon on its leading side.
class AppPermissionCardButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPermissionCardButton)

public:
    explicit AppPermissionCardButton(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// One permission kind as a card: its icon and name; pressing it opens the kind's privacy pane.
class AppPermissionCardVC final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPermissionCardVC)

public:
    static constexpr double iconCentre = 18.0;
    static constexpr int iconPointSize = 18;

    explicit AppPermissionCardVC(QObject *parent = nullptr);

    /// Opens a settings link; the default is the workspace (which opens no privacy pane on this
    /// system and logs it). Tests and wiring replace it.
    static void setUrlOpener(std::function<bool(const QUrl &url)> opener);

    [[nodiscard]] AppPermissionCardButton *cardButton() const { return m_cardButton; }
    [[nodiscard]] ImageView *iconImageView() const { return m_iconImageView; }
    /// The icon's leading offset inside the card.
    [[nodiscard]] double iconLeadingConstraint() const { return m_iconLeading; }
    [[nodiscard]] const std::optional<AppPermissionType> &accessType() const { return m_accessType; }
    /// Updates the card when the kind changes; the same kind, or none, changes nothing.
    void setAccessType(std::optional<AppPermissionType> type);
    /// The card's size when laid out at `width`.
    [[nodiscard]] QSizeF fittingSize(double width);

    void loadView() override;
    void onBtnPressed();

private:
    void placeIcon();

    QPointer<AppPermissionCardButton> m_cardButton;
    QPointer<ImageView> m_iconImageView;
    double m_iconLeading = iconCentre;
    std::optional<AppPermissionType> m_accessType;
};

/// Where the flow layout puts each card: its row and size, and each row's width.
struct CardFlow
{
    struct Card
    {
        int row = 0;
        double width = 0;
        double height = 0;
    };
    QList<Card> cards;
    QList<double> rowWidths;
};

/// The cards of one section, in rows that wrap at `fixedWidth`.
class AppPermissionCardsContainer final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPermissionCardsContainer)

public:
    explicit AppPermissionCardsContainer(QWidget *parent = nullptr);

    /// The flow of cards of the given fitting sizes into rows `available` wide.
    [[nodiscard]] static CardFlow flow(const QList<QSizeF> &fittingSizes, double available, double interItemSpacing,
                                       double minItemWidth, double maxItemWidth);

    [[nodiscard]] double fixedWidth() const { return m_fixedWidth; }
    /// Sets the width and rebuilds the cards, also for an unchanged value.
    void setFixedWidth(double width);
    [[nodiscard]] const QMargins &contentInsets() const { return m_contentInsets; }
    [[nodiscard]] double interItemSpacing() const { return m_interItemSpacing; }
    [[nodiscard]] double lineSpacing() const { return m_lineSpacing; }
    [[nodiscard]] double maxItemWidth() const { return m_maxItemWidth; }
    [[nodiscard]] double minItemWidth() const { return m_minItemWidth; }
    [[nodiscard]] StackView *rootStack() const { return m_rootStack; }
    [[nodiscard]] const QList<AppPermissionType> &accessTypes() const { return m_accessTypes; }
    /// Stores the kinds and rebuilds the cards.
    void setAccessTypes(const QList<AppPermissionType> &types);
    [[nodiscard]] const QList<std::shared_ptr<AppPermissionCardVC>> &cardVCs() const { return m_cardVCs; }
    /// How often the cards were rebuilt (for tests of when they are).
    [[nodiscard]] int rebuilds() const { return m_rebuilds; }

    /// No intrinsic width; the rows' height rounded up.
    [[nodiscard]] QSize sizeHint() const override;

private:
    void rebuild();

    double m_fixedWidth = 454;
    QMargins m_contentInsets;
    double m_interItemSpacing = 8;
    double m_lineSpacing = 8;
    double m_maxItemWidth = 600;
    double m_minItemWidth = 50;
    QPointer<StackView> m_rootStack;
    QList<AppPermissionType> m_accessTypes;
    QList<std::shared_ptr<AppPermissionCardVC>> m_cardVCs;
    int m_rebuilds = 0;
};

/// The privacy permissions of one application inside its details: a section "Access to" with the
/// general kinds and a section "Folder access" with the folder kinds, each hidden while empty.
///
///     auto permissions = std::make_unique<AppPermissionsVC>();
///     container->layout()->addWidget(permissions->view());
///     permissions->setFixedWidth(574);
///     permissions->updateWithInfo(*item->permissionsInfo());
class AppPermissionsVC final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPermissionsVC)

public:
    static constexpr double labelToContainerSpacing = 10;

    explicit AppPermissionsVC(QObject *parent = nullptr);

    /// The width left to a section's cards beside its label.
    [[nodiscard]] static double cardsWidthFor(double fixedWidth, double generalLabelWidth, double folderLabelWidth);

    [[nodiscard]] QWidget *generalAccessViewContainer() const { return m_generalAccessViewContainer; }
    [[nodiscard]] QWidget *folderAccessViewContainer() const { return m_folderAccessViewContainer; }
    [[nodiscard]] AppPermissionCardsContainer *generalAccessCardsContainer() const { return m_generalAccessCardsContainer; }
    [[nodiscard]] AppPermissionCardsContainer *foldersAccessCardsContainer() const { return m_foldersAccessCardsContainer; }
    [[nodiscard]] TQTextField *generalAccessesLabel() const { return m_generalAccessesLabel; }
    [[nodiscard]] TQTextField *folderAccessesLabel() const { return m_folderAccessesLabel; }
    [[nodiscard]] const std::optional<AppPermissionsInfo> &info() const { return m_info; }
    [[nodiscard]] double fixedWidth() const { return m_fixedWidth; }
    /// Sets the width and recomputes the cards' width (rebuilding both sections once loaded).
    void setFixedWidth(double width);
    void updateWithInfo(const AppPermissionsInfo &info);

    void loadView() override;
    void viewDidLoad() override;

private:
    void updateCardsWidth();

    QPointer<QWidget> m_generalAccessViewContainer;
    QPointer<QWidget> m_folderAccessViewContainer;
    QPointer<AppPermissionCardsContainer> m_generalAccessCardsContainer;
    QPointer<AppPermissionCardsContainer> m_foldersAccessCardsContainer;
    QPointer<TQTextField> m_generalAccessesLabel;
    QPointer<TQTextField> m_folderAccessesLabel;
    std::optional<AppPermissionsInfo> m_info;
    double m_fixedWidth = 454;
};

} // namespace purgo
