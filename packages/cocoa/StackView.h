#pragma once

#include "packages/cocoa/View.h"

#include <QtCore/QList>

class QBoxLayout;

namespace purgo {

/// A row or column of arranged views with a fixed spacing between them; hidden views take no room.
/// The stack sizes itself to its views.
class StackView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StackView)

public:
    enum class Orientation { horizontal, vertical };

    explicit StackView(Orientation orientation = Orientation::horizontal, QWidget *parent = nullptr);

    [[nodiscard]] Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);
    [[nodiscard]] double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    /// Appends `view` (the stack takes it).
    void addArrangedSubview(QWidget *view);
    [[nodiscard]] QList<QWidget *> arrangedSubviews() const;

private:
    Orientation m_orientation;
    double m_spacing = 8.0;
    QBoxLayout *m_layout; // Owned by the view.
};

} // namespace purgo
