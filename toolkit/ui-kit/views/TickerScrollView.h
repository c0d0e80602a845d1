#pragma once

#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// One line of text (a path) that does not fit its width. At rest it is cut at its head, so the
/// end stays visible. Half a second after the pointer enters, the line is laid out at full width
/// and scrolls back and forth at 1 point per 25 ms until the pointer leaves. Wheel events go to
/// the enclosing view.
class TKTickerScrollView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TKTickerScrollView)

public:
    explicit TKTickerScrollView(QWidget *parent = nullptr);

    [[nodiscard]] Q_INVOKABLE QString stringValue() const { return m_text; }
    void setStringValue(const QString &text);
    /// The room the text takes whole at `width`: its natural width and its line's height. With
    /// `truncation` ("head", "middle", "tail" or empty for a cut) these tell a checker of the
    /// drawn windows what the line shows.
    [[nodiscard]] Q_INVOKABLE QSize textSizeForWidth(int width) const;
    [[nodiscard]] Q_INVOKABLE QString truncation() const;
    [[nodiscard]] const QVariantMap &attributes() const { return m_attributes; }
    /// A paragraph style among them sets the break mode at rest.
    void setAttributes(const QVariantMap &attributes);
    /// None changes nothing.
    void setTextColor(const std::optional<QColor> &colour);
    /// Used from the next return to rest.
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    [[nodiscard]] LineBreakMode lineBreakMode() const { return m_lineBreakMode; }

    void updateTextLabelSize();
    void setInitialPosition();
    void startAnimationWithText(const QString &text);
    void beginAnimation();
    void tick();
    void stopAnimation();
    void mouseEntered();
    void mouseExited();

    /// The scroll offset (points the text has moved left).
    [[nodiscard]] double currentX() const { return m_currentX; }
    [[nodiscard]] bool isScrolling() const { return m_scrollTimer.isActive(); }
    [[nodiscard]] bool isWaitingToStart() const { return m_startTimer.isActive(); }
    /// The label: its frame in the view's coordinates.
    [[nodiscard]] QRectF textLabelFrame() const { return m_labelFrame; }
    /// The text as the label shows it (paragraph style of the moment).
    [[nodiscard]] AttributedString shownText() const;
    /// The height the line needs to draw its text uncut (descenders and underscores included).
    [[nodiscard]] int lineHeight() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

    /// The default attributes: the medium system font at 11 points, grey 154/156/161, left
    /// aligned, cut at the head.
    [[nodiscard]] static QVariantMap defaultAttributes();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] double fittedWidth() const;

    QString m_text;
    QVariantMap m_attributes;
    LineBreakMode m_lineBreakMode = LineBreakMode::byTruncatingHead;
    bool m_fullWidth = false; // laid out at its fitted width (scrolling)
    QRectF m_labelFrame;
    double m_currentX = 0.0;
    double m_shiftForX = -1.0;
    QTimer m_scrollTimer;
    QTimer m_startTimer;
};

} // namespace purgo
