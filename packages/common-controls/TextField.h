#pragma once

#include "packages/cocoa/StyledText.h"
#include "packages/cocoa/View.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

namespace purgo {

/// A non-editable label of styled text that sizes itself to its text (one line per paragraph
/// unless a width is given through `preferredMaxLayoutWidth`). A text colour, when set, colours
/// the whole text.
class TQTextField : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQTextField)

public:
    explicit TQTextField(QWidget *parent = nullptr);

    [[nodiscard]] const AttributedString &attributedStringValue() const { return m_value; }
    void setAttributedStringValue(const AttributedString &value);
    [[nodiscard]] QString stringValue() const { return m_value.string; }
    void setStringValue(const QString &value) { setAttributedStringValue(AttributedString{value, {}}); }

    [[nodiscard]] const std::optional<QColor> &textColor() const { return m_textColor; }
    void setTextColor(const std::optional<QColor> &colour);
    void setDefaultFont(const QFont &font);
    /// Wrapping width; 0: none.
    void setPreferredMaxLayoutWidth(double width);

    /// The text's size (rounded up).
    [[nodiscard]] QSize sizeHint() const override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    void refresh();

    AttributedString m_value;
    std::optional<QColor> m_textColor;
    QFont m_font;
    double m_maxWidth = 0.0;
    StyledTextLayout m_layout;
};

} // namespace purgo
