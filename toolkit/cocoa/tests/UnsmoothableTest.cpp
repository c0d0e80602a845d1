/*
 * Checks that the unsmoothable cells and their field editor draw text with antialiasing turned
 * off, while images are placed as in the plain button cell. Cells paint onto a recording device,
 * and a helper folds the recorded text into one string and one flag to compare with a table of
 * expected rows. The plain cells run through the same table as a control, so a font that was
 * unsmoothed from the start would show up. The later tests cover drawing without a painter, which
 * editor belongs to which cell, and the keys that end editing.
 */
#include "toolkit/cocoa/Unsmoothable.h"

#include "tests/common/RecordingPaintDevice.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QWidget>

using namespace purgo;
using namespace purgo::test;

namespace {

QFont cellFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}

// The text records a cell draws, and whether their fonts were unsmoothed.
struct DrawnText
{
    QString text;
    // Starts true and is cleared by the first smoothed record, so it stays true when nothing was
    // drawn. It means something only together with a record count above zero.
    bool unsmoothed = true;
    int records = 0;
};

// Joins the text in drawing order, so the result is the same whether a cell draws its string in
// one piece or in several.
DrawnText textOf(const RecordingPaintDevice &device)
{
    DrawnText drawn;
    for (const PaintRecord &r : device.records(PaintRecord::Kind::Text)) {
        drawn.text += r.text;
        drawn.unsmoothed = drawn.unsmoothed && (r.font.styleStrategy() & QFont::NoAntialias);
        ++drawn.records;
    }
    return drawn;
}

} // namespace

TEST(UnsmoothableCells, TextDrawsUnsmoothedAndImagesAsTheBaseDoes)
{
    QWidget control;
    control.setFont(cellFont());
    const AttributedString title{QStringLiteral("Remove"), {}};
    const QRectF frame(0, 0, 120, 30);

    struct Row
    {
        const char *name;
        std::function<void(QPainter *)> draw;
        QString text;
        bool unsmoothed;
    };
    ButtonCell plainButton;
    NSUnsmoothableButtonCell button;
    TextFieldCell plainField;
    NSUnsmoothableTextFieldCell field;
    NSUnsmoothableEditingTextFieldCell editing;
    NSUnsmoothablePathCell pathCell;
    // The casts give the list a single element type, which a braced list in a range-based for
    // needs. The path cell is set up apart, as it takes a path rather than a string value.
    for (TextFieldCell *cell : {static_cast<TextFieldCell *>(&plainField), static_cast<TextFieldCell *>(&field),
                                static_cast<TextFieldCell *>(&editing)}) {
        cell->setFont(cellFont());
        cell->setStringValue(QStringLiteral("Value"));
    }
    pathCell.setFont(cellFont());
    pathCell.setPath(QStringLiteral("/Users/me/Library"));
    // The lambdas hold the cells, title and frame by reference, so those must be declared before
    // the rows and outlive them. In the path row the leading slash adds no part of its own: three
    // names give two separators.
    const Row rows[] = {
        {"button cell", [&](QPainter *p) { plainButton.drawTitle(p, title, frame, &control); }, QStringLiteral("Remove"), false},
        {"unsmoothable button cell", [&](QPainter *p) { button.drawTitle(p, title, frame, &control); }, QStringLiteral("Remove"), true},
        {"text field cell", [&](QPainter *p) { plainField.drawInteriorWithFrame(p, frame, &control); }, QStringLiteral("Value"), false},
        {"unsmoothable text field cell", [&](QPainter *p) { field.drawInteriorWithFrame(p, frame, &control); }, QStringLiteral("Value"), true},
        {"unsmoothable editing cell", [&](QPainter *p) { editing.drawInteriorWithFrame(p, frame, &control); }, QStringLiteral("Value"), true},
        {"unsmoothable path cell", [&](QPainter *p) { pathCell.drawInteriorWithFrame(p, QRectF(0, 0, 400, 30), &control); },
         QStringLiteral("Users \u203A me \u203A Library"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new device for each row keeps the records of one cell out of the next one's result.
        RecordingPaintDevice device(QSize(400, 40));
        QPainter painter(&device);
        row.draw(&painter);
        painter.end();
        const DrawnText drawn = textOf(device);
        EXPECT_EQ(drawn.text, row.text);
        // Guards the flag check below, which would pass for an unsmoothable cell that drew no
        // text.
        EXPECT_GT(drawn.records, 0);
        EXPECT_EQ(drawn.unsmoothed, row.unsmoothed);
    }

    // Images: the same drawing either way.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto imageTarget = [&](ButtonCell &cell) {
        RecordingPaintDevice device(QSize(100, 40));
        QPainter painter(&device);
        cell.drawImage(&painter, image, QRectF(0, 0, 100, 40), &control);
        painter.end();
        return device.records(PaintRecord::Kind::Image).value(0).rect();
    };
    // The image keeps its size and is centred in the frame: (100 - 16) / 2 = 42 and (40 - 16) / 2
    // = 12. Fixing the plain cell's result first keeps the comparison after it from passing when
    // neither cell draws.
    EXPECT_EQ(imageTarget(plainButton), QRectF(42, 12, 16, 16));
    EXPECT_EQ(imageTarget(button), imageTarget(plainButton));
}

TEST(UnsmoothableCells, WithoutAPainterNothingIsDrawn)
{
    NSUnsmoothableButtonCell button;
    // With no painter and no control, the title call still returns a rectangle, and its size is
    // zero.
    EXPECT_EQ(button.drawTitle(nullptr, AttributedString{QStringLiteral("x"), {}}, QRectF(0, 0, 50, 20), nullptr),
              QRectF(0, 0, 0, 0));
    NSUnsmoothableTextFieldCell field;
    field.drawInteriorWithFrame(nullptr, QRectF(0, 0, 50, 20), nullptr); // must not crash
    NSUnsmoothablePathCell path;
    path.drawInteriorWithFrame(nullptr, QRectF(0, 0, 50, 20), nullptr);
}

TEST(UnsmoothableCells, EachEditingCellKeepsOneFieldEditor)
{
    NSUnsmoothableEditingTextFieldCell first;
    NSUnsmoothableEditingTextFieldCell second;
    QWidget viewA;
    QWidget viewB;
    QTextEdit *editor = first.fieldEditorForView(&viewA);
    ASSERT_NE(editor, nullptr);
    // The editor belongs to the cell, not to the view: another view gets the same one, while
    // another cell has its own even for the same view.
    EXPECT_EQ(first.fieldEditorForView(&viewB), editor);
    EXPECT_NE(second.fieldEditorForView(&viewA), editor);
    auto *unsmoothable = qobject_cast<NSUnsmoothableFieldEditor *>(editor);
    ASSERT_NE(unsmoothable, nullptr);
    EXPECT_TRUE(unsmoothable->isFieldEditor());
    EXPECT_EQ(editor->geometry().size(), QSize(0, 0));
    // The strategy sits in the document's default font, so text without a font of its own is
    // unsmoothed too.
    EXPECT_TRUE(editor->document()->defaultFont().styleStrategy() & QFont::NoAntialias);

    TextFieldCell plain;
    EXPECT_EQ(plain.fieldEditorForView(&viewA), nullptr);
}

TEST(UnsmoothableCells, FieldEditorEndsOnReturnAndTab)
{
    NSUnsmoothableFieldEditor editor;
    editor.setFieldEditor(true);
    int ended = 0;
    // The events below are delivered by sendEvent before it returns, so the counter is final once
    // the loop ends.
    QObject::connect(&editor, &NSUnsmoothableFieldEditor::editingEnded, [&] { ++ended; });
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &press);
    }
    EXPECT_EQ(ended, 3);
    // The keys must end editing without also editing the text. In an ordinary QTextEdit, Return
    // and Enter would each start a paragraph, which shows up here as a newline.
    EXPECT_TRUE(editor.toPlainText().isEmpty());
}
