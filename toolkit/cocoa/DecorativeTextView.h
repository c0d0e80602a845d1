#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/TextView.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QMarginsF>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <functional>
#include <optional>

namespace purgo {

/// How the spans of one tag are decorated (a value).
///
/// `backgroundInset` holds top, left, bottom and right as the margins' top, left, bottom and
/// right; negative values enlarge the shape. `customDraw` receives the painter (its state is saved
/// around the call) and the shape's path after fill and outline.
struct TQDecorativeTextViewTagStyle
{
    std::optional<DynamicColor> backgroundColor;
    double cornerRadius = 0.0;
    double borderWidth = 0.0;
    std::optional<DynamicColor> borderColor;
    QMarginsF backgroundInset;
    double leftMargin = 0.0;
    double rightMargin = 0.0;
    QImage image;
    bool hasLineBreakIntegrity = false;
    std::function<void(QPainter &, const QPainterPath &)> customDraw;
};

/// A text view whose text marks spans with tags written into the text, «name»…«/name» (U+00AB,
/// U+00BB), and decorates each span by the style registered for its name: a rounded background
/// and outline behind it, space before and after it, an image in its place, and a rule that it
/// never breaks across two lines.
///
///     view->setStyle(keyStyle, QStringLiteral("key"));
///     view->setAttributedString({QStringLiteral("Press «key»Return«/key» to go on"), {}});
///     view->applyTagStyles(); // shows "Press Return to go on", "Return" on a rounded box
///
/// The first styling pass keeps the tagged text; every later pass starts again from it, so a pass
/// can run again after new styles or a resize. Tags without a registered style stay in the text
/// as typed; spans nested in or overlapping an earlier span are not decorated and keep their tags.
class TQDecorativeTextView : public TQTextView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDecorativeTextView)

public:
    /// A tagged span: the tag name, the content between the tags and the two tags' ranges (in the
    /// searched text).
    struct TaggedSpan
    {
        QString tagName;
        TextRange contentRange;
        TextRange openingTagRange;
        TextRange closingTagRange;
    };
    /// Where a decorated span lies in the visible text.
    struct StyledRange
    {
        QString tagName;
        TextRange contentRange;
        friend bool operator==(const StyledRange &, const StyledRange &) = default;
    };

    explicit TQDecorativeTextView(QWidget *parent = nullptr);

    /// Registers (or replaces) the style of `tag`; takes effect at the next `applyTagStyles()`.
    virtual void setStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag);
    /// Takes effect at the next `applyTagStyles()`.
    virtual void setCustomTextContainerInset(const QSizeF &inset);
    [[nodiscard]] QSizeF customTextContainerInset() const { return m_customTextContainerInset; }
    /// Starts over with an empty text; selectable, no background.
    virtual void configureTextSystem();

    /// The styling pass: from the kept tagged text, images, margins, tag removal, then the
    /// line-break rule.
    virtual void applyTagStyles();
    /// Spans of the registered `tags`, latest content first. With `removingTags` the tags are
    /// deleted from the text and the content ranges are those of the text without tags.
    [[nodiscard]] virtual QList<TaggedSpan> findTaggedSpans(const QStringList &tags, bool removingTags);
    virtual void insertTagImages();
    virtual void insertTagMargins();
    virtual void applyLineBreakIntegrity();

    [[nodiscard]] const QList<StyledRange> &styledRanges() const { return m_styledRanges; }
    [[nodiscard]] const std::optional<AttributedString> &cachedStringWithTags() const { return m_cachedStringWithTags; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

    /// The attribute that holds the image (QImage) of an image span's attachment character.
    [[nodiscard]] static const QString &attachmentAttribute();

private:
    void drawDecoration(QPainter &painter, const QRectF &enclosing, const TQDecorativeTextViewTagStyle &style,
                        double ascender, double lineHeight, double baseline) const;
    void drawAttachments(QPainter &painter) const;

    std::optional<AttributedString> m_cachedStringWithTags;
    QHash<QString, TQDecorativeTextViewTagStyle> m_customAttrs;
    // The compiled pattern of each tag name looked for.
    QHash<QString, QRegularExpression> m_tagPatterns;
    QList<StyledRange> m_styledRanges;
    QSizeF m_customTextContainerInset{0.0, 4.0};
};

} // namespace purgo
