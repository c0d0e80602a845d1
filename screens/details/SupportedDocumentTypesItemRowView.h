#pragma once

#include "toolkit/cocoa/TableView.h"

#include <QtCore/QRectF>

class QPainter;

namespace purgo {

/// The row of a supported file type in an application's details: a rounded selection card and a
/// hairline separator between unselected rows.
class SupportedDocumentTypesItemRowView final : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportedDocumentTypesItemRowView)

public:
    /// The view identifier the details outline uses for these rows.
    static inline const QString Identifier = QStringLiteral("ExtRowAppItemSupportedFileType");

    explicit SupportedDocumentTypesItemRowView(QWidget *parent = nullptr);

    [[nodiscard]] bool isNextRowSelected() const { return m_nextRowSelected; }
    /// Marks the row for redrawing.
    void setNextRowSelected(bool selected);
    /// Marks the row for redrawing.
    void setRowSelected(bool selected);
    [[nodiscard]] bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);

    /// The separator at the bottom of a row of `bounds`; nothing while the row or the next one is
    /// selected.
    [[nodiscard]] static std::optional<QRectF> separatorRect(const QRectF &bounds, bool selected, bool nextRowSelected);
    /// Draws the selection card over `bounds`.
    static void drawSelection(QPainter &painter, const QRectF &bounds, bool emphasized);
    static void drawSeparator(QPainter &painter, const QRectF &bounds, bool selected, bool nextRowSelected);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    bool m_nextRowSelected = false;
    bool m_emphasized = false;
};

} // namespace purgo
