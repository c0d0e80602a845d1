#pragma once

#include "toolkit/cocoa/View.h"

#include <QtCore/QList>

class QBoxLayout;

namespace purgo {

/// A row or column of arranged views with a fixed spacing between them; hidden views take no room.
///
/// With the default distribution the stack sizes itself to its views. With `fill` it takes the
/// size it is given and its views share the room by their size policies; with
/// `fillProportionally` they share it in proportion to their natural sizes along the stack; with
/// `fillEqually` in equal parts.
class StackView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StackView)

public:
    enum class Orientation { horizontal, vertical };
    enum class Distribution { gravityAreas, fill, fillProportionally, fillEqually };

    explicit StackView(Orientation orientation = Orientation::horizontal, QWidget *parent = nullptr);

    [[nodiscard]] Orientation orientation() const { return m_orientation; }
    [[nodiscard]] double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    [[nodiscard]] Distribution distribution() const { return m_distribution; }
    void setDistribution(Distribution distribution);

    /// Appends `view` (the stack takes it).
    void addArrangedSubview(QWidget *view);
    /// Inserts `view` at `index` (clamped to the arranged views).
    void insertArrangedSubview(QWidget *view, int index);
    /// Takes `view` out of the arrangement; it stays a subview.
    void removeArrangedSubview(QWidget *view);
    [[nodiscard]] QList<QWidget *> arrangedSubviews() const;

protected:
    bool event(QEvent *event) override;

private:
    void updateProportions();

    Orientation m_orientation;
    Distribution m_distribution = Distribution::gravityAreas;
    double m_spacing = 8.0;
    QBoxLayout *m_layout; // Owned by the view.
};

} // namespace purgo
