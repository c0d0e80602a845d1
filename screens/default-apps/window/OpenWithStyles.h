#pragma once

#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QString>

class QScrollArea;
class QWidget;

namespace purgo {
class MarkupStyleBridge;
using MarkupStyleBridgePtr = std::shared_ptr<MarkupStyleBridge>;
} // namespace purgo

/// The text styles and small views the Open With window's panes share.
namespace purgo::openwith {

/// `text` as written (markup characters escaped) in palette colour `colour` and design text style
/// `style`.
[[nodiscard]] AttributedString styledText(const QString &text, int colour, int style,
                                          TextAlignment alignment = TextAlignment::left,
                                          LineBreakMode mode = LineBreakMode::byTruncatingTail);
/// A bridge whose default tag is (`style`, `colour`) and whose tag "b" is (`boldStyle`,
/// `boldColour`), both with the alignment and line breaks given.
[[nodiscard]] MarkupStyleBridgePtr boldTagBridge(int style, int colour, int boldStyle, int boldColour,
                                                 TextAlignment alignment, LineBreakMode mode);
/// A frameless scroll area in `parent` around `table` (which takes the focus), scrolling only
/// up and down, with no background of its own so that the pane's colour shows through.
[[nodiscard]] QScrollArea *makeTableScrollArea(QWidget *parent, QWidget *table);
/// The table's window is the active window and the table has its keyboard focus.
[[nodiscard]] bool hasKeyWindowFocus(const QWidget *table);

/// A label that can show its whole text as tool tip while the text is cut off (the system's
/// expansion tool tip), unless a tool tip of its own is set.
class ExpansionTextField final : public TQTextField
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpansionTextField)

public:
    explicit ExpansionTextField(QWidget *parent = nullptr) : TQTextField(parent) {}

    [[nodiscard]] bool allowsExpansionToolTips() const { return m_allowsExpansionToolTips; }
    void setAllowsExpansionToolTips(bool allows) { m_allowsExpansionToolTips = allows; }
    /// The text does not fit the field's width.
    [[nodiscard]] bool isTruncated() const;
    /// What a tool-tip request shows now: the tool tip, else the whole text while allowed and cut
    /// off, else nothing.
    [[nodiscard]] QString effectiveToolTip() const;

protected:
    bool event(QEvent *event) override;

private:
    bool m_allowsExpansionToolTips = false;
};

} // namespace purgo::openwith
