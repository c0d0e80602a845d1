#pragma once

#include "toolkit/cocoa/View.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>
#include <optional>

namespace purgo {

class StyledTextLayout;

/// A non-editable label of styled text that sizes itself to its text (one line per paragraph
/// unless a width is given through `preferredMaxLayoutWidth`). A text colour, when set, colours
/// the whole text. Placed narrower than its text, a text whose paragraph style truncates is
/// truncated to the field's width (with "…" where its line-break mode says), as a cell does
/// within its frame; other texts are cut at the edge. Placed wider than its text, a centred or
/// right-aligned one-line text stands centred or at the right edge of the field, as in a cell.
class TQTextField : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQTextField)

public:
    explicit TQTextField(QWidget *parent = nullptr);
    ~TQTextField() override;

    [[nodiscard]] const AttributedString &attributedStringValue() const { return m_value; }
    void setAttributedStringValue(const AttributedString &value);
    [[nodiscard]] QString stringValue() const { return m_value.string; }
    void setStringValue(const QString &value) { setAttributedStringValue(AttributedString{value, {}}); }

    [[nodiscard]] const std::optional<QColor> &textColor() const { return m_textColor; }
    void setTextColor(const std::optional<QColor> &colour);
    void setDefaultFont(const QFont &font);
    /// Wrapping width; 0: none.
    void setPreferredMaxLayoutWidth(double width);

    /// The line-break mode of the text's first paragraph style (none without a style).
    [[nodiscard]] std::optional<LineBreakMode> lineBreakMode() const { return m_lineBreakMode; }

    /// The text's size (rounded up).
    [[nodiscard]] QSize sizeHint() const override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    void refresh();
    /// Whether the text draws nothing outside its lines' boxes (no run background, no shadow).
    [[nodiscard]] bool drawsOnlyOverItsLines() const;
    /// The layout to draw: the text's own, or one truncated to the field's width.
    [[nodiscard]] const StyledTextLayout &layoutForWidth() const;

    AttributedString m_value;
    std::optional<QColor> m_textColor;
    QFont m_font;
    double m_maxWidth = 0.0;
    std::unique_ptr<StyledTextLayout> m_layout;
    bool m_truncates = false;
    bool m_alignsInBox = false; // centred or right-aligned: placed within the field's width
    std::optional<LineBreakMode> m_lineBreakMode;
    mutable std::unique_ptr<StyledTextLayout> m_fitted; // m_layout's text in the field's width
};

} // namespace purgo
