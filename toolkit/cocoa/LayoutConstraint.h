#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace purgo {

/// Layout attributes by the platform's raw values.
enum class LayoutAttribute : int {
    notAnAttribute = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
};

enum class LayoutRelation : int { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

/// Edge insets in points: top, left, bottom, right.
struct EdgeInsets
{
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    friend bool operator==(const EdgeInsets &, const EdgeInsets &) = default;
};

/// A layout rule between two views: `firstItem.firstAttribute relation multiplier ×
/// secondItem.secondAttribute + constant` (a size rule has no second item and reads
/// `firstItem.width = constant`).
///
/// Constraints are records of our own, applied whenever the view holding them resizes: an
/// activated constraint is held by the nearest common ancestor of its two items (a size rule by
/// its item), and the frames of the constrained views follow. Within a superview, left and
/// leading, right and trailing are the same edges (left-to-right text); y grows downwards as in
/// Qt, so `top` is the smaller y. Equalities set the frame; an inequality only bounds a width
/// or height. Views placed by constraints should have `translatesAutoresizingMaskIntoConstraints`
/// off. GUI thread only.
///
///     auto c = LayoutConstraint::make(view, LayoutAttribute::top, LayoutRelation::equal, container,
///                                     LayoutAttribute::top, 1.0, 12.0);
///     LayoutConstraint::activate({c});
class LayoutConstraint final : public std::enable_shared_from_this<LayoutConstraint>
{
public:
    [[nodiscard]] static LayoutConstraintPtr make(QWidget *item, LayoutAttribute attribute, LayoutRelation relation,
                                                  QWidget *toItem, LayoutAttribute toAttribute, double multiplier,
                                                  double constant);

    [[nodiscard]] QWidget *firstItem() const { return m_firstItem; }
    [[nodiscard]] LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    [[nodiscard]] LayoutRelation relation() const { return m_relation; }
    [[nodiscard]] QWidget *secondItem() const { return m_secondItem; }
    [[nodiscard]] LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    [[nodiscard]] double multiplier() const { return m_multiplier; }
    [[nodiscard]] double constant() const { return m_constant; }
    /// Changes the constant and lays the views out again.
    void setConstant(double constant);
    /// 1000 (`required`) unless set. The layout here applies every active constraint whatever its
    /// priority; views that look for their own constraints tell required ones from others by it.
    [[nodiscard]] float priority() const { return m_priority; }
    void setPriority(float priority) { m_priority = priority; }
    static constexpr float required = 1000.0f;

    [[nodiscard]] bool isActive() const { return m_holder != nullptr; }
    void setActive(bool active);
    /// The view holding the constraint while active.
    [[nodiscard]] QWidget *holder() const { return m_holder; }

    /// Activates all of `constraints` and lays the views out once.
    static void activate(const QList<LayoutConstraintPtr> &constraints);
    static void deactivate(const QList<LayoutConstraintPtr> &constraints);

    /// The active constraints `view` holds, in activation order.
    [[nodiscard]] static QList<LayoutConstraintPtr> constraints(const QWidget *view);
    /// Every active constraint that names `view` as one of its items.
    [[nodiscard]] static QList<LayoutConstraintPtr> constraintsAffecting(const QWidget *view);

    /// Lays out the views constrained by what `holder` holds (and their constrained subviews).
    static void layoutViews(QWidget *holder);

    ~LayoutConstraint();
    LayoutConstraint(const LayoutConstraint &) = delete;
    LayoutConstraint &operator=(const LayoutConstraint &) = delete;

private:
    LayoutConstraint() = default;

    QPointer<QWidget> m_firstItem;
    LayoutAttribute m_firstAttribute = LayoutAttribute::notAnAttribute;
    LayoutRelation m_relation = LayoutRelation::equal;
    QPointer<QWidget> m_secondItem;
    LayoutAttribute m_secondAttribute = LayoutAttribute::notAnAttribute;
    double m_multiplier = 1.0;
    double m_constant = 0.0;
    float m_priority = required;
    QPointer<QWidget> m_holder;
};

/// Whether the view's frame follows its autoresizing mask (on, the default) or constraints.
void setTranslatesAutoresizingMaskIntoConstraints(QWidget *view, bool translates);
[[nodiscard]] bool translatesAutoresizingMaskIntoConstraints(const QWidget *view);

/// Autoresizing bits: how a view's frame follows its superview's size changes.
namespace AutoresizingMask {
inline constexpr unsigned minXMargin = 1;   // left margin flexible
inline constexpr unsigned widthSizable = 2; // width flexible
inline constexpr unsigned maxXMargin = 4;   // right margin flexible
inline constexpr unsigned minYMargin = 8;   // bottom margin flexible
inline constexpr unsigned heightSizable = 16;
inline constexpr unsigned maxYMargin = 32; // top margin flexible
} // namespace AutoresizingMask

/// The view's autoresizing mask (0 by default). While the view translates its mask, a size change
/// of its superview is shared among the flexible parts of each axis in proportion to their
/// sizes (equally when all are 0). Set it while the view has its superview, or on a `View`.
void setAutoresizingMask(QWidget *view, unsigned mask);
[[nodiscard]] unsigned autoresizingMask(const QWidget *view);
/// Makes `superview` apply its subviews' masks from now on (done by `setAutoresizingMask`).
void followAutoresizingMasks(QWidget *superview);

} // namespace purgo
