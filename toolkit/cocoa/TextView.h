#pragma once

#include "toolkit/cocoa/View.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QSizeF>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace purgo {

class StyledTextLayout;

/// A character range: location and length.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

enum class SelectionGranularity { byCharacter, byWord, byParagraph };

/// A view that shows styled text with clickable links (hints, descriptions, footers, alert
/// texts). It never takes keyboard focus and never selects text; it is "selectable" exactly
/// while the pointer rests on a link, and only then does a click open the link. Over a link the
/// cursor is the pointing hand, elsewhere the arrow. When its window becomes active while the
/// pointer rests on a link, the hand cursor comes back without a pointer move.
///
/// The text is laid out in the view's width less twice the container inset and the line-fragment
/// padding on both sides (5 points, as text containers have).
class TQTextView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQTextView)

public:
    explicit TQTextView(QWidget *parent = nullptr);
    ~TQTextView() override;

    [[nodiscard]] const AttributedString &attributedString() const;
    void setAttributedString(const AttributedString &text);
    /// Plain text in the default font and colour.
    void setString(const QString &text);
    void setDefaultFont(const QFont &font);
    void setDefaultTextColor(const QColor &colour);

    /// Space between the view's edges and the text container (width left and right, height top
    /// and bottom).
    [[nodiscard]] QSizeF textContainerInset() const { return m_inset; }
    void setTextContainerInset(const QSizeF &inset);
    [[nodiscard]] double lineFragmentPadding() const { return m_padding; }
    void setLineFragmentPadding(double padding);

    [[nodiscard]] bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    [[nodiscard]] bool acceptsFirstResponder() const { return false; }

    /// A drag or double click never selects: the result has the proposed location and length 0.
    [[nodiscard]] static TextRange selectionRangeForProposedRange(TextRange proposed, SelectionGranularity granularity);

    /// Whether `point` (view coordinates) lies on the glyph of a character that carries a link.
    [[nodiscard]] bool isPointOverLink(const QPointF &point) const;
    /// After a pointer move: selectable and the cursor follow whether the pointer is over a link.
    void updateCursorForMouseLocation();
    /// After the window became active: the hand cursor when the pointer rests on a link;
    /// nothing changes otherwise.
    void refreshAfterBecomingKey();

    /// The laid-out text (container coordinates: without inset and padding).
    [[nodiscard]] const StyledTextLayout &textLayout() const;
    /// Where the text container's origin lies in the view.
    [[nodiscard]] QPointF textContainerOrigin() const;

    /// Receives clicked links (the link value and the character index) and answers whether it
    /// handled them; unhandled URLs open with the desktop's default program.
    using LinkHandler = std::function<bool(const QVariant &link, qsizetype characterIndex)>;
    void setLinkHandler(LinkHandler handler) { m_linkHandler = std::move(handler); }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void linkClicked(const QVariant &link, qsizetype characterIndex);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] QPointF mouseLocationInView() const;
    [[nodiscard]] double containerWidth(double viewWidth) const;
    void relayout();

    std::unique_ptr<StyledTextLayout> m_layout;
    QSizeF m_inset;
    double m_padding = 5.0;
    bool m_selectable = false;
    std::optional<qsizetype> m_pressedLinkIndex;
    LinkHandler m_linkHandler;
};

} // namespace purgo
