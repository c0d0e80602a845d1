#pragma once

#include "toolkit/common-controls/TextViewContainer.h"

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtGui/QColor>

namespace purgo {

/// A text view that draws without font smoothing and underlines each link with a drawn line of
/// its own colour, width and offset, one line per line fragment the link covers.
class TQUnderlinedTextView : public TQTextView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQUnderlinedTextView)

public:
    explicit TQUnderlinedTextView(QWidget *parent = nullptr) : TQTextView(parent) {}

    [[nodiscard]] const QColor &strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &colour) { m_strokeColor = colour; }
    [[nodiscard]] double lineYOffset() const { return m_lineYOffset; }
    void setLineYOffset(double offset) { m_lineYOffset = offset; }
    [[nodiscard]] double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width) { m_strokeWidth = width; }

    /// The lines drawn under the links, in view coordinates: for each link run and each line it
    /// touches, from the left to the right end of its glyphs at the glyphs' bottom less
    /// `lineYOffset` plus `strokeWidth`.
    [[nodiscard]] QList<QLineF> linkUnderlines() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QColor m_strokeColor = QColor(Qt::transparent);
    double m_lineYOffset = 2.0;
    double m_strokeWidth = 1.0;
};

/// A text view container whose links are underlined by drawn lines (`TQUnderlinedTextView`);
/// it forwards the three drawing settings to its text view.
class TQUnderlinedTextViewContainer : public TQTextViewContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQUnderlinedTextViewContainer)

public:
    explicit TQUnderlinedTextViewContainer(QWidget *parent = nullptr) : TQTextViewContainer(parent) {}

    [[nodiscard]] const QColor &strokeColor() const { return m_strokeColor; }
    /// Redraws the text view at once.
    void setStrokeColor(const QColor &colour);
    [[nodiscard]] double lineYOffset() const { return m_lineYOffset; }
    /// Marks the text view for layout.
    void setLineYOffset(double offset);
    [[nodiscard]] double strokeWidth() const { return m_strokeWidth; }
    /// Marks the text view for layout.
    void setStrokeWidth(double width);

    /// The underlined text view, made on first use and then kept.
    [[nodiscard]] TQUnderlinedTextView *underlinedTextView();

protected:
    TQTextView *makeCustomTextView() override { return underlinedTextView(); }

private:
    TQUnderlinedTextView *m_underlinedTextView = nullptr; // handed to the base at set-up
    QColor m_strokeColor = QColor(Qt::transparent);
    double m_lineYOffset = 2.0;
    double m_strokeWidth = 1.0;
};

} // namespace purgo
