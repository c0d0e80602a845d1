#include "toolkit/cocoa/Unsmoothable.h"

#include "toolkit/cocoa/StyledText.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace purgo {

// --- ButtonCell --------------------------------------------------------------------------------

QRectF ButtonCell::drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame, QWidget *controlView)
{
    if (!painter)
        return {};
    const QFont font = controlView ? controlView->font() : QFont();
    StyledTextLayout layout(title, font, controlView ? controlView->palette().color(QPalette::ButtonText) : Qt::black);
    layout.layout(frame.width());
    const QRectF used = layout.usedRect();
    const QSizeF size = layout.size();
    const QPointF origin(frame.x(), frame.y() + (frame.height() - size.height()) / 2);
    layout.draw(*painter, origin);
    return used.isValid() ? used.translated(origin) : QRectF(origin, QSizeF(0, 0));
}

void ButtonCell::drawImage(QPainter *painter, const QImage &image, const QRectF &frame, QWidget *)
{
    if (!painter || image.isNull())
        return;
    const QSizeF natural = image.deviceIndependentSize();
    double scale = 1.0;
    if (natural.width() > frame.width() || natural.height() > frame.height())
        scale = std::min(frame.width() / natural.width(), frame.height() / natural.height());
    const QSizeF size = natural * scale;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
    painter->restore();
}

QRectF NSUnsmoothableButtonCell::drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                                           QWidget *controlView)
{
    if (!painter)
        return QRectF(0, 0, 0, 0);
    QRectF result;
    drawWithDisabledFontSmoothing(*painter, [&] { result = ButtonCell::drawTitle(painter, title, frame, controlView); });
    return result;
}

void NSUnsmoothableButtonCell::drawImage(QPainter *painter, const QImage &image, const QRectF &frame,
                                         QWidget *controlView)
{
    ButtonCell::drawImage(painter, image, frame, controlView);
}

// --- TextFieldCell -----------------------------------------------------------------------------

void TextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *)
{
    if (!painter)
        return;
    AttributedString text = m_value;
    if (!paragraphStyleAt(text, 0)) {
        ParagraphStyle style;
        style.lineBreakMode = LineBreakMode::byTruncatingTail;
        addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(style));
    }
    StyledTextLayout layout(text, m_font, m_textColor);
    const QRectF inner = frame.adjusted(2, 0, -2, 0);
    layout.layout(inner.width());
    painter->save();
    painter->setClipRect(frame, Qt::IntersectClip);
    layout.draw(*painter, inner.topLeft());
    painter->restore();
}

QTextEdit *TextFieldCell::fieldEditorForView(QWidget *)
{
    return nullptr;
}

void NSUnsmoothableTextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView)
{
    if (!painter)
        return;
    drawWithDisabledFontSmoothing(*painter, [&] { TextFieldCell::drawInteriorWithFrame(painter, frame, controlView); });
}

// --- NSUnsmoothableFieldEditor -----------------------------------------------------------------

NSUnsmoothableFieldEditor::NSUnsmoothableFieldEditor(QWidget *parent) : QTextEdit(parent)
{
    applyUnsmoothedFont();
}

void NSUnsmoothableFieldEditor::setFieldEditor(bool fieldEditor)
{
    m_fieldEditor = fieldEditor;
    setTabChangesFocus(fieldEditor);
    setLineWrapMode(fieldEditor ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    setAcceptRichText(!fieldEditor);
}

void NSUnsmoothableFieldEditor::keyPressEvent(QKeyEvent *event)
{
    if (m_fieldEditor
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab
            || event->key() == Qt::Key_Backtab)) {
        event->accept();
        emit editingEnded();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NSUnsmoothableFieldEditor::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyUnsmoothedFont();
}

void NSUnsmoothableFieldEditor::applyUnsmoothedFont()
{
    // The editor draws through its document; its default font carries the setting to every line.
    QFont f = document()->defaultFont();
    f.setFamilies(font().families());
    f.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : f.pointSizeF());
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias));
    document()->setDefaultFont(f);
}

// --- NSUnsmoothableEditingTextFieldCell --------------------------------------------------------

NSUnsmoothableEditingTextFieldCell::NSUnsmoothableEditingTextFieldCell() = default;
NSUnsmoothableEditingTextFieldCell::~NSUnsmoothableEditingTextFieldCell() = default;

void NSUnsmoothableEditingTextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame,
                                                               QWidget *controlView)
{
    if (!painter)
        return;
    drawWithDisabledFontSmoothing(*painter, [&] { TextFieldCell::drawInteriorWithFrame(painter, frame, controlView); });
}

QTextEdit *NSUnsmoothableEditingTextFieldCell::fieldEditorForView(QWidget *)
{
    if (!m_unsmoothableEditor) {
        m_unsmoothableEditor = std::make_unique<NSUnsmoothableFieldEditor>();
        m_unsmoothableEditor->setGeometry(0, 0, 0, 0);
        m_unsmoothableEditor->setFieldEditor(true);
    }
    return m_unsmoothableEditor.get();
}

// --- PathCell ----------------------------------------------------------------------------------

QString PathCell::displayText() const
{
    QStringList parts = m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (m_path.startsWith(QLatin1Char('/')) && parts.isEmpty())
        parts.append(QStringLiteral("/"));
    return parts.join(QStringLiteral(" \u203A "));
}

void PathCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView)
{
    if (!painter)
        return;
    AttributedString text{displayText(), {}};
    ParagraphStyle style;
    style.lineBreakMode = LineBreakMode::byTruncatingMiddle;
    addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(style));
    StyledTextLayout layout(text, m_font, controlView ? controlView->palette().color(QPalette::Text) : Qt::black);
    layout.layout(frame.width());
    layout.draw(*painter, QPointF(frame.x(), frame.y() + (frame.height() - layout.size().height()) / 2));
}

void NSUnsmoothablePathCell::drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView)
{
    if (!painter)
        return;
    drawWithDisabledFontSmoothing(*painter, [&] { PathCell::drawInteriorWithFrame(painter, frame, controlView); });
}

// --- NSUnsmoothableTextView --------------------------------------------------------------------

void NSUnsmoothableTextView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    drawWithDisabledFontSmoothing(painter, [&] { TQTextView::drawRect(painter, dirtyRect); });
}

} // namespace purgo
