#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ButtonCell.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace purgo {

/// A button cell that draws its image and its title moved by padding values, the title without
/// font smoothing. The package's padded cells (preferences, support dialog, alert checkbox) all
/// draw this way; they differ only in the paddings they set when loaded.
class ButtonCellWithPadding : public ButtonCell
{
public:
    double imagePaddingLeft = 0.0;
    double imagePaddingTop = 0.0;
    double textPaddingLeft = 0.0;
    double textPaddingTop = 0.0;

    /// Runs once the form that made the cell has loaded; the base sets nothing.
    virtual void awakeFromNib() {}

    /// The base's image drawing in `frame` moved by the image paddings.
    void drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *controlView) override;
    /// The base's title drawing in `frame` moved by the text paddings, font smoothing off;
    /// without a painter nothing is drawn. Returns the moved frame in both cases.
    QRectF drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                     QWidget *controlView) override;

    /// Whether the system counts as macOS 11 or later (the loaded paddings depend on it).
    [[nodiscard]] static bool isMacOS11OrLater();
};

/// The padded cell under the name preference forms use.
class TQButtonCellWithPaddingLocal : public ButtonCellWithPadding
{
};

/// The preferences' check box cell: text 14 points in (12 before macOS 11), half a point up.
class TQPreferencesCheckboxButtonCell : public TQButtonCellWithPaddingLocal
{
public:
    void awakeFromNib() override { applyPaddings(isMacOS11OrLater()); }
    void applyPaddings(bool macOS11OrLater);
};

/// The narrower preferences' check box cell: text 8 points in (6 before macOS 11), half a point up.
class TQPreferencesCheckboxButtonP8605Cell : public TQButtonCellWithPaddingLocal
{
public:
    void awakeFromNib() override { applyPaddings(isMacOS11OrLater()); }
    void applyPaddings(bool macOS11OrLater);
};

/// A button that learns its cell's horizontal text padding through this.
class ButtonPaddingSource
{
public:
    virtual ~ButtonPaddingSource() = default;
    [[nodiscard]] virtual double customTextPaddingLeft() const = 0;
};

/// The support dialog's check box cell: its title 8 points in and half a point down once loaded.
class SupportDialogCheckboxCell : public ButtonCellWithPadding, public ButtonPaddingSource
{
public:
    double customTextPaddingTop = 0.5;

    [[nodiscard]] double customTextPaddingLeft() const override { return m_customTextPaddingLeft; }
    void setCustomTextPaddingLeft(double padding) { m_customTextPaddingLeft = padding; }
    void awakeFromNib() override;

private:
    double m_customTextPaddingLeft = 8.0;
};

/// A check box drawn from images: `image` while off, `alternateImage` while on (a drawn box
/// without images), its title after the box through the cell. A click on an enabled box (by
/// pointer, key or `performClick`) turns it over before any action connected later runs.
class TQCheckboxButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQCheckboxButton)

public:
    explicit TQCheckboxButton(QWidget *parent = nullptr);

    [[nodiscard]] bool isOn() const { return m_on; }
    void setOn(bool on);

protected:
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_on = false;
};

/// The support dialog's check box: its natural size widened by the padding on both sides.
class SupportDialogCheckboxButtton : public TQCheckboxButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportDialogCheckboxButtton)

public:
    explicit SupportDialogCheckboxButtton(QWidget *parent = nullptr);
    ~SupportDialogCheckboxButtton() override;

    /// The padding source made with the button (the button's own cell need not be it).
    [[nodiscard]] ButtonPaddingSource &cellClass() const { return *m_cellClass; }
    /// The base's size with the width increased by twice the padding source's left padding.
    [[nodiscard]] QSizeF intrinsicContentSize() const override;

private:
    std::unique_ptr<SupportDialogCheckboxCell> m_cellClass;
};

} // namespace purgo
