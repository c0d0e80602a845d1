#pragma once

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/TextView.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <limits>
#include <memory>
#include <optional>

class QMenu;
class QMouseEvent;

namespace purgo {

class TQTextViewContainer;

/// Receives the link clicks of a `TQTextViewContainer`.
class TQTextViewContainerDelegate
{
public:
    virtual ~TQTextViewContainerDelegate() = default;
    /// True when the delegate handled the click of `link`.
    virtual bool onTQTextViewContainer(TQTextViewContainer &container, const QVariant &link) = 0;
};

/// Measures styled text for a width, reusing one laid-out text for every call (the same layout
/// code that the text views draw with, so a measured size always fits the drawn text). The text
/// is laid out in a container of that width whose line fragments keep `lineFragmentPadding` free
/// on both sides, as the text views' containers do.
///
///     TQTextViewContainerSizeCalculator calculator;
///     const QSizeF oneLine = calculator.sizeOfText(text, TQTextViewContainerSizeCalculator::greatestWidth, 0);
class TQTextViewContainerSizeCalculator final
{
public:
    /// The greatest finite width: the text's single-line size.
    static constexpr double greatestWidth = std::numeric_limits<double>::max();

    TQTextViewContainerSizeCalculator();
    TQTextViewContainerSizeCalculator(const TQTextViewContainerSizeCalculator &) = delete;
    TQTextViewContainerSizeCalculator &operator=(const TQTextViewContainerSizeCalculator &) = delete;

    /// Width: the used width rounded up; height: the used height plus twice `insetHeight`, rounded up.
    [[nodiscard]] QSizeF sizeOfText(const AttributedString &text, double width, double insetHeight);
    /// The text view's text measured with its default font and its container inset height.
    [[nodiscard]] QSizeF sizeOfTextInTextView(const TQTextView &textView, double width);

    void setDefaultFont(const QFont &font);
    [[nodiscard]] double lineFragmentPadding() const { return m_padding; }
    void setLineFragmentPadding(double padding) { m_padding = padding; }

    /// The used width and the height of `text` laid out in lines `lineWidth` wide (0: no limit),
    /// as `StyledTextLayout` lays it out; a clipped or truncated line counts at most the line
    /// width. Exposed for the tests that hold it against the full layout.
    [[nodiscard]] QSizeF measure(const AttributedString &text, double lineWidth);

private:
    /// One paragraph measured with the reused line layout; none for texts of several paragraphs.
    [[nodiscard]] std::optional<QSizeF> measureSingleParagraph(const AttributedString &text, double lineWidth);

    QFont m_font;
    StyledTextLayout m_layout;
    // The line layout keeps its shaped text while the same text is measured at other widths.
    QTextLayout m_lineLayout;
    std::optional<AttributedString> m_lineLayoutText;
    QFont m_lineLayoutFont;
    double m_padding = 5.0;
};

/// The package's label for rich text: it hosts a non-editable text view, sizes itself to its
/// text (wrapping text takes the height it needs at the width the last layout gave it), shows
/// links with the pointing hand and hands link clicks to its delegate.
///
/// Set-up runs in `awakeFromNib` (forms call it once they placed the container): the subclass's
/// `makeCustomTextView` may replace the text view, which is then configured, added and pinned to
/// the top left with width and height constraints that follow the container's bounds.
class TQTextViewContainer : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQTextViewContainer)

public:
    explicit TQTextViewContainer(QWidget *parent = nullptr);
    ~TQTextViewContainer() override;

    [[nodiscard]] const AttributedString &text() const { return m_text; }
    /// Applies the text: wrapping texts (the first paragraph style wraps by word or character)
    /// size by the layout width, others by their single-line size.
    void setText(const AttributedString &text);

    [[nodiscard]] std::shared_ptr<TQTextViewContainerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TQTextViewContainerDelegate> &delegate) { m_delegate = delegate; }

    /// The attributes links are shown with; stored on the text view, not in the container.
    [[nodiscard]] QVariantMap linkTextAttributes() const;
    void setLinkTextAttributes(const QVariantMap &attributes);
    /// The link attributes every container's own text view starts with: blue, single underline
    /// in blue, the pointing hand.
    [[nodiscard]] static QVariantMap defaultLinkTextAttributes();

    [[nodiscard]] bool displaysLinkToolTips() const { return m_displaysLinkToolTips; }
    /// Forwards a changed value to the text view; the current value touches nothing.
    void setDisplaysLinkToolTips(bool displays);

    [[nodiscard]] const std::optional<QColor> &bgColor() const { return m_bgColor; }
    void setBgColor(const std::optional<QColor> &colour);

    void disableTextSelection() { m_isTextSelectionEnabled = false; }
    [[nodiscard]] bool isTextSelectionEnabled() const { return m_isTextSelectionEnabled; }

    /// The size of the text view's text at `width`, with its container inset height.
    [[nodiscard]] QSizeF sizeForWidth(double width);

    [[nodiscard]] bool usePreferredMaxLayoutWidth() const { return m_usePreferredMaxLayoutWidth; }
    [[nodiscard]] const std::optional<double> &preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    [[nodiscard]] TQTextView *textView() const { return m_textView; }
    [[nodiscard]] TQTextViewContainerSizeCalculator &sizeCalculator() { return *m_sizeCalculator; }
    [[nodiscard]] const LayoutConstraintPtr &textViewWidth() const { return m_textViewWidth; }
    [[nodiscard]] const LayoutConstraintPtr &textViewHeight() const { return m_textViewHeight; }

    /// The size the container asks for: the text at `preferredMaxLayoutWidth` (else unbounded).
    [[nodiscard]] QSizeF intrinsicContentSize();
    /// How many times the intrinsic size was invalidated (tests, benchmarks).
    [[nodiscard]] int intrinsicSizeInvalidations() const { return m_invalidations; }

    // The text view's delegate calls.
    void textDidChange();
    /// The selection that stands for `proposed`: one empty range at 0 while selection is off.
    [[nodiscard]] QList<TextRange> willChangeSelection(const QList<TextRange> &oldRanges,
                                                       const QList<TextRange> &proposed) const;
    /// The delegate's answer; not handled without a delegate.
    bool clickedOnLink(const QVariant &link, qsizetype characterIndex);
    /// No context menu, ever.
    [[nodiscard]] QMenu *menuForEvent(QMouseEvent *event, qsizetype characterIndex) const;

    // View
    void awakeFromNib() override;
    void layoutView() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }

protected:
    /// The text view a subclass hosts instead of the plain one; none keeps the plain one.
    [[nodiscard]] virtual TQTextView *makeCustomTextView() { return nullptr; }
    void invalidateIntrinsicContentSize();

private:
    /// The text as shown: the link attributes laid over every link run.
    [[nodiscard]] AttributedString displayedText() const;

    std::optional<QColor> m_bgColor;
    std::weak_ptr<TQTextViewContainerDelegate> m_delegate;
    std::unique_ptr<TQTextViewContainerSizeCalculator> m_sizeCalculator;
    TQTextView *m_textView = nullptr; // a child once set up; owned by the container before that
    LayoutConstraintPtr m_textViewWidth;
    LayoutConstraintPtr m_textViewHeight;
    bool m_isTextSelectionEnabled = true;
    bool m_usePreferredMaxLayoutWidth = false;
    std::optional<double> m_preferredMaxLayoutWidth;
    AttributedString m_text;
    bool m_displaysLinkToolTips = true;
    bool m_setUp = false;
    int m_invalidations = 0;
};

/// A text view container whose text is drawn without font smoothing.
class TQUnsmoothableTextViewContainer : public TQTextViewContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQUnsmoothableTextViewContainer)

public:
    explicit TQUnsmoothableTextViewContainer(QWidget *parent = nullptr) : TQTextViewContainer(parent) {}

protected:
    TQTextView *makeCustomTextView() override;
};

} // namespace purgo
