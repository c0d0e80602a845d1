#pragma once

#include "toolkit/cocoa/ButtonCell.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/TextView.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QTextEdit>

#include <memory>

class QPainter;

/// Drawing pieces of controls ("cells") and their font-smoothing-free variants.
///
/// A cell draws one part of a control into a frame of its control view with the painter that is
/// current for that drawing; a null painter means no drawing is under way, and a cell then draws
/// nothing. The unsmoothable variants run the inherited text drawing inside
/// `drawWithDisabledFontSmoothing`; their images draw exactly as the base's.
namespace purgo {

/// Draws a text field's text inside its frame (2 points in from the sides, top-aligned, one
/// line truncated at the tail unless the text says otherwise).
class TextFieldCell
{
public:
    virtual ~TextFieldCell() = default;

    [[nodiscard]] const AttributedString &attributedStringValue() const { return m_value; }
    void setAttributedStringValue(const AttributedString &value) { m_value = value; }
    void setStringValue(const QString &value) { m_value = AttributedString{value, {}}; }
    [[nodiscard]] const QFont &font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    [[nodiscard]] const QColor &textColor() const { return m_textColor; }
    void setTextColor(const QColor &colour) { m_textColor = colour; }

    virtual void drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView);
    /// The editor that edits this cell's text in `view`; none here means the window's shared one.
    virtual QTextEdit *fieldEditorForView(QWidget *view);

private:
    AttributedString m_value;
    QFont m_font;
    QColor m_textColor = QColor(Qt::black);
};

class NSUnsmoothableTextFieldCell : public TextFieldCell
{
public:
    void drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView) override;
};

/// The editor of `NSUnsmoothableEditingTextFieldCell`: a text editor whose text is always drawn
/// without font smoothing. As a field editor it holds one line: Return and Tab end the edit
/// instead of entering text.
class NSUnsmoothableFieldEditor : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSUnsmoothableFieldEditor)

public:
    explicit NSUnsmoothableFieldEditor(QWidget *parent = nullptr);

    [[nodiscard]] bool isFieldEditor() const { return m_fieldEditor; }
    void setFieldEditor(bool fieldEditor);

signals:
    /// Return, Enter or Tab ended the edit of a field editor.
    void editingEnded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyUnsmoothedFont();

    bool m_fieldEditor = false;
};

/// A text field cell whose text and editor draw without font smoothing. The cell owns one
/// editor, made on the first request and used for every edit of this cell.
class NSUnsmoothableEditingTextFieldCell : public TextFieldCell
{
public:
    NSUnsmoothableEditingTextFieldCell();
    ~NSUnsmoothableEditingTextFieldCell() override;

    void drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView) override;
    QTextEdit *fieldEditorForView(QWidget *view) override;

private:
    std::unique_ptr<NSUnsmoothableFieldEditor> m_unsmoothableEditor;
};

/// Draws a path as its components joined by " › ", truncated in the middle when it does not fit.
class PathCell
{
public:
    virtual ~PathCell() = default;

    [[nodiscard]] const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    [[nodiscard]] const QFont &font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }

    /// The text drawn for the path.
    [[nodiscard]] QString displayText() const;
    virtual void drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView);

private:
    QString m_path;
    QFont m_font;
};

class NSUnsmoothablePathCell : public PathCell
{
public:
    void drawInteriorWithFrame(QPainter *painter, const QRectF &frame, QWidget *controlView) override;
};

/// An image view; it draws exactly as `ImageView` does.
class NSUnsmoothableImageView : public ImageView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSUnsmoothableImageView)

public:
    explicit NSUnsmoothableImageView(QWidget *parent = nullptr) : ImageView(parent) {}
};

/// A `TQTextView` whose text draws without font smoothing.
class NSUnsmoothableTextView : public TQTextView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSUnsmoothableTextView)

public:
    explicit NSUnsmoothableTextView(QWidget *parent = nullptr) : TQTextView(parent) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

} // namespace purgo
