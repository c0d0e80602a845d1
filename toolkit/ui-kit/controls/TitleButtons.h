#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Button.h"

#include <QtGui/QColor>

#include <optional>

/// Buttons of the older screens whose titles carry one look: the link-like underlined title and
/// the raised title in a stored colour.
namespace purgo {

/// A link-like button: its title in `titleColor` (else the palette's link colour), underlined
/// unless set through `setTitleWithoutUnderline`, with the pointing-hand cursor over it.
/// `setTitleColor` shows at the next title update.
class DarkBlueUnderlineTitleButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DarkBlueUnderlineTitleButton)

public:
    explicit DarkBlueUnderlineTitleButton(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<DynamicColor> &titleColor() const { return m_titleColor; }
    void setTitleColor(const std::optional<DynamicColor> &colour) { m_titleColor = colour; }
    [[nodiscard]] bool needsUnderline() const { return m_needsUnderline; }

    void awakeFromNib() override;
    void setTitle(const QString &title) override;
    void setTitleWithoutUnderline(const QString &title);
    /// Rebuilds the title in the title colour, underlined while `needsUnderline`.
    void updateTitle();
    void resetCursorRects() override;

private:
    std::optional<DynamicColor> m_titleColor;
    bool m_needsUnderline = false;
};

/// A button whose title is drawn in a stored colour (white at first), raised 2 points; while
/// `disabled` it swallows presses and drags yet looks enabled.
class WhiteTitleButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhiteTitleButton)

public:
    explicit WhiteTitleButton(QWidget *parent = nullptr) : Button(parent) {}

    [[nodiscard]] bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    [[nodiscard]] const QColor &color() const { return m_color; }
    /// Stores the colour and rebuilds the title in it, raised by 2 points.
    void setColor(const QColor &colour);

    void awakeFromNib() override;
    void setTitle(const QString &title) override;
    void mouseDown(QMouseEvent *event) override;
    void mouseDragged(QMouseEvent *event) override;

private:
    QColor m_color = Qt::white;
    bool m_disabled = false;
};

} // namespace purgo
