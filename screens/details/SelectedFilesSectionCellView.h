#pragma once

#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace purgo {


/// The title row of a group in the review list (registered under "GroupCell"): the group's
/// title in the footnote style and the third text colour, left-aligned.
class SelectedFilesSectionCellView final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedFilesSectionCellView)

public:
    explicit SelectedFilesSectionCellView(QWidget *parent = nullptr);

    /// The title is markup: names inside it must have been escaped by whoever built it.
    void configureWithTitle(const QString &title);
    [[nodiscard]] TQTextField *titleField() const { return m_titleField; }

    /// The height the title's line needs in its style with the fonts at hand: a row lower than
    /// this cuts the letters' tops and descenders.
    [[nodiscard]] static int titleLineHeight();

    static inline const QString CellIdentifier = QStringLiteral("GroupCell");
    static constexpr int CellHeight = 28;
    static constexpr int TitleInset = 16;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTitle();

    QPointer<TQTextField> m_titleField; // a child: owned by this view
};

} // namespace purgo
