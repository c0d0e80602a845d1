#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/TableView.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <functional>

namespace purgo {

class CustomDisclosureButton;
class TQTextField;

/// The named image of the bundle, else a picture of `size` points drawn by `draw` at twice the
/// resolution on a clear ground (antialiased): the lists' fallbacks for pictures not shipped.
[[nodiscard]] QImage namedImageOrDrawn(const QString &name, QSize size, const std::function<void(QPainter &)> &draw);

/// The button of the no-results page that shows every application again: its own three
/// pictures and the design's button style.
class ShowAllApplicationsCustomButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShowAllApplicationsCustomButton)

public:
    explicit ShowAllApplicationsCustomButton(QWidget *parent = nullptr);
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The row of an application's extension list that reveals the system agents and daemons.
class ShowSystemItemsCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShowSystemItemsCellView)

public:
    static inline const QString Identifier = QStringLiteral("ShowSystemItemsButtonCell");
    explicit ShowSystemItemsCellView(QWidget *parent = nullptr);
    [[nodiscard]] Button *showSystemItemsButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<Button> m_button;
};

/// The row view behind `ShowSystemItemsCellView`: it draws no selection.
class ShowSystemItemsRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShowSystemItemsRowView)

public:
    static inline const QString Identifier = QStringLiteral("ShowSystemItemsButtonRow");
    explicit ShowSystemItemsRowView(QWidget *parent = nullptr) : TableRowView(parent) {}
    void drawSelectionInRect(QPainter &, const QRectF &) override {}
};

/// Who hears the expand button of an extension group's header.
class AppDepExtensionsCellViewActionsTarget
{
public:
    virtual ~AppDepExtensionsCellViewActionsTarget() = default;
    virtual void expandButtonPressed(QObject *sender) = 0;
};

/// The header of a section of an extension list: the expand button, an optional icon and the
/// title, whose button presses go to the actions target (held weakly). The list may hand in the
/// disclosure triangle its other rows draw; the cell takes it as its child.
class GroupLabelWithIconCell final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupLabelWithIconCell)

public:
    static inline const QString Identifier = QStringLiteral("ExtItemsGroupLabelWithIconCell");
    explicit GroupLabelWithIconCell(QWidget *parent = nullptr, CustomDisclosureButton *expandButton = nullptr);

    void configureWithIcon(const QImage &icon, const QString &text, AppDepExtensionsCellViewActionsTarget *actionsTarget, bool isExpanded);
    void onExpandButtonPressed();

    [[nodiscard]] TQTextField *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *titleImage() const { return m_image; }
    [[nodiscard]] CustomDisclosureButton *expandButton() const { return m_expand; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();

    AppDepExtensionsCellViewActionsTarget *m_actionsTarget = nullptr;
    QPointer<QLabel> m_image;
    TQTextField *m_title = nullptr;
    CustomDisclosureButton *m_expand = nullptr;
};

} // namespace purgo
