#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/common-controls/PaddedButtonCells.h"

#include <functional>

namespace purgo {

/// The alert checkbox cell: the package's padded drawing under the alert's name.
class TQCustomAlertTQButtonCellWithPaddingLocal : public ButtonCellWithPadding
{
};

/// The select-all cell: its title 10 points in (8 before macOS 11) and one point up once loaded.
class TQCustomAlertTQSelectedListSelectAllButtonCell : public TQCustomAlertTQButtonCellWithPaddingLocal
{
public:
    void awakeFromNib() override { applyPaddings(isMacOS11OrLater()); }
    void applyPaddings(bool macOS11OrLater);
};

/// A checkbox whose natural width counts its title, its wider image and its cell's text padding.
class TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth)

public:
    explicit TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth(QWidget *parent = nullptr);

    /// max(the base's width, title + wider image + select-all cell padding + 5); the base's height.
    [[nodiscard]] QSizeF intrinsicContentSize() const override;

    [[nodiscard]] bool isOn() const { return m_on; }
    void setOn(bool on);

protected:
    void mouseUp(QMouseEvent *event) override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_on = false;
};

/// The alert's do-not-show-again checkbox: every non-empty title set on it goes to the styling
/// hook (the alert window restyles it through its configuration).
class TQCustomAlertSuppressionButton : public TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQCustomAlertSuppressionButton)

public:
    using TitleHook = std::function<void(const QString &title)>;

    explicit TQCustomAlertSuppressionButton(QWidget *parent = nullptr)
        : TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth(parent)
    {
    }

    [[nodiscard]] const TitleHook &applyStylesOnTitleBlock() const { return m_applyStylesOnTitleBlock; }
    void setApplyStylesOnTitleBlock(TitleHook hook) { m_applyStylesOnTitleBlock = std::move(hook); }

    [[nodiscard]] QString title() const override;
    void setTitle(const QString &title) override;

private:
    TitleHook m_applyStylesOnTitleBlock;
};

} // namespace purgo
