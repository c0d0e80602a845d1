#pragma once

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

/// Small pieces the history window's panes share: styled labels, the handle-only scroll bar, the
/// date and time formats and the text styling of the history.
namespace purgo {

/// A bridge whose default tag has the palette colour, the text style, the alignment and the
/// line-break mode.
[[nodiscard]] MarkupStyleBridgePtr historyBridge(FigmaColor colour, FigmaTextStyle style, TextAlignment alignment,
                                                 LineBreakMode lineBreakMode);
/// `plain` (escaped, so its "<" and "&" stay) styled by such a bridge.
[[nodiscard]] AttributedString historyStyledText(const QString &plain, FigmaColor colour, FigmaTextStyle style,
                                                 TextAlignment alignment,
                                                 LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail);
/// The natural width of `plain` in `style`.
[[nodiscard]] double historyTextWidth(const QString &plain, FigmaTextStyle style);

/// The main bundle's image of that name (`namedImage`), read once per main bundle: rows of the
/// history ask for the same few pictures thousands of times.
[[nodiscard]] QImage historyImage(const QString &name);

/// The history's date and time texts, in the system's locale and time zone.
class HRHistoryDateFormatter final
{
public:
    HRHistoryDateFormatter() = delete;
    /// Day of month in two digits, the abbreviated month name, the four-digit year ("dd MMM yyyy").
    [[nodiscard]] static QString dayString(const QDateTime &date);
    /// Hours, minutes and seconds in the locale's order ("HH:mm:ss" made local).
    [[nodiscard]] static QString timeString(const QDateTime &date);
};

/// A non-editable label of styled text laid out in its own width (a truncating paragraph keeps
/// one line and shows "…" where text is left out), centred vertically.
class HRStyledLabel : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRStyledLabel)

public:
    explicit HRStyledLabel(QWidget *parent = nullptr);

    [[nodiscard]] const AttributedString &attributedStringValue() const { return m_layout.text(); }
    void setAttributedStringValue(const AttributedString &value);
    [[nodiscard]] Q_INVOKABLE QString stringValue() const { return m_layout.text().string; }
    /// The text's natural size.
    [[nodiscard]] QSize sizeHint() const override;
    /// A wrapping text is as tall as its lines at the width it is given.
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    /// The room the text takes laid out at `width` (the label's margins included).
    [[nodiscard]] Q_INVOKABLE QSize textSizeForWidth(int width) const;
    /// Where a text too wide for the label is shortened: "middle", "head" or "tail" as its
    /// paragraph style says; empty where it is cut off or wraps.
    [[nodiscard]] Q_INVOKABLE QString truncation() const;
    /// Whether the text is wider than the label (so it is shown cut).
    [[nodiscard]] bool isTruncated() const;
    /// With expansion tool tips on, the pointer resting on a cut text shows the whole text.
    void setShowsExpansionToolTip(bool shows) { m_showsExpansionToolTip = shows; }
    /// The whole text while it is shown cut and expansion tool tips are on; else empty.
    [[nodiscard]] QString expansionToolTip() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    bool event(QEvent *event) override;

private:
    StyledTextLayout m_layout;
    bool m_showsExpansionToolTip = false;
};

/// A label that never takes the pointer: clicks go to the view below.
class HRTransparentLabel final : public HRStyledLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRTransparentLabel)

public:
    explicit HRTransparentLabel(QWidget *parent = nullptr);
};

/// A scroll bar that draws only its handle (no track).
class HRScroller final : public QScrollBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRScroller)

public:
    explicit HRScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// A frameless, transparent scroll area around `content` (which follows the area's width) with
/// an `HRScroller` and no horizontal bar: the history's two lists sit in one each.
[[nodiscard]] QScrollArea *makeHistoryScrollArea(QWidget *parent, QWidget *content);

} // namespace purgo
