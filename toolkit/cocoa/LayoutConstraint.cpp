/*
 * Places Qt widgets by linear constraints between their edges, sizes and centres, and by
 * autoresizing masks that share out a superview's change of size. An active constraint lives in a
 * host object under the nearest common ancestor of its two views. From there, layout turns the
 * constraints into rules for each view, works out the two axes separately and sets the geometry.
 * There is no simultaneous solving: views are placed one after another, each from the frames the
 * others have at that moment. A host also filters its view's events, and on a resize it moves the
 * masked children first and applies the constraints after them, so a constraint has the last word.
 */
#include "toolkit/cocoa/LayoutConstraint.h"

#include <QtCore/QEvent>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace purgo {

namespace internal {

// Holds the constraints activated on one view and re-applies them, and the autoresizing masks
// of the view's children, when the view resizes.
class ConstraintHost final : public QObject
{
public:
    // The size at creation is what the first resize is measured against, so changes made before
    // the host existed move no masked child. The view is the parent and destroys the host with
    // itself.
    explicit ConstraintHost(QWidget *view) : QObject(view), m_view(view), m_lastSize(view->size())
    {
        // The class has no Q_OBJECT, so findChild cannot tell it from another QObject by type. The
        // name is what finds the host, and no other direct child of the view may bear it.
        setObjectName(QStringLiteral("purgo.constraintHost"));
        view->installEventFilter(this);
    }

    static ConstraintHost *of(const QWidget *view)
    {
        if (!view)
            return nullptr;
        // Direct children only: a nested view can have a host of its own, which must not be taken
        // for this view's.
        return view->findChild<ConstraintHost *>(QStringLiteral("purgo.constraintHost"), Qt::FindDirectChildrenOnly);
    }
    static ConstraintHost *ensure(QWidget *view)
    {
        if (ConstraintHost *host = of(view))
            return host;
        return new ConstraintHost(view);
    }

    // Shared ownership: an active constraint stays alive here even when its maker has dropped the
    // pointer.
    QList<LayoutConstraintPtr> constraints;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget already has its new size when this event arrives, so the old one has to come
        // from m_lastSize.
        if (watched == m_view && event->type() == QEvent::Resize) {
            const QSize old = m_lastSize;
            m_lastSize = m_view->size();
            applyAutoresizing(old, m_lastSize);
            LayoutConstraint::layoutViews(m_view);
        }
        // The event is not consumed, so the view still handles its own resize.
        return false;
    }

    // Called at the end of each layout, so that the next resize is measured from the size the view
    // was laid out at.
    void noteSize() { m_lastSize = m_view->size(); }

private:
    void applyAutoresizing(const QSize &oldSize, const QSize &newSize);

    QWidget *m_view; // The host's parent; not owned.
    QSize m_lastSize;
};

namespace layout_rules {

const char *const TranslatesProperty = "purgo.translatesAutoresizingMask";
const char *const MaskProperty = "purgo.autoresizingMask";

// One constraint seen from the view it places: item.attribute rel m × other.otherAttribute + c.
struct Rule
{
    LayoutAttribute attribute;
    LayoutRelation relation;
    // Not owned. Rules are built and used up within one layout call and must not be kept longer.
    QWidget *other;
    LayoutAttribute otherAttribute;
    double multiplier;
    double constant;
};

// Strict: a view is not its own ancestor, and a null view has none.
bool isAncestorOf(const QWidget *ancestor, const QWidget *view)
{
    for (const QWidget *w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// The chain includes `a` itself, so the result may be one of the two views: for a view and its
// superview it is the superview. Without `b` (a constant size) it is `a`. Views in separate trees
// give null.
QWidget *commonAncestor(QWidget *a, QWidget *b)
{
    if (!b)
        return a;
    QSet<QWidget *> chain;
    for (QWidget *w = a; w; w = w->parentWidget())
        chain.insert(w);
    for (QWidget *w = b; w; w = w->parentWidget()) {
        if (chain.contains(w))
            return w;
    }
    return nullptr;
}

// The rule a constraint gives for `item`, when it places `item`.
std::optional<Rule> ruleFor(const LayoutConstraint &c, const QWidget *item)
{
    // Of two siblings only the first item is placed; the second is just read. A first item that
    // contains the second is not placed by it either: that case is turned round below.
    if (c.firstItem() == item && !isAncestorOf(item, c.secondItem()))
        return Rule{c.firstAttribute(), c.relation(), c.secondItem(), c.secondAttribute(), c.multiplier(), c.constant()};
    // container.attribute = m × view.attribute + c places the view: view = (container − c) / m.
    if (c.secondItem() == item && isAncestorOf(c.firstItem(), item) && c.multiplier() != 0.0) {
        // Example: container.width = 2 × view.width + 20 with a container 300 wide gives
        // multiplier 0.5 and constant −10, so the view is 140 wide. Solving for the other side
        // reverses an inequality; dividing by a negative multiplier reverses it once more, so
        // there the relation stays as it was.
        LayoutRelation relation = c.relation();
        if (relation != LayoutRelation::equal && c.multiplier() > 0)
            relation = relation == LayoutRelation::lessThanOrEqual ? LayoutRelation::greaterThanOrEqual
                                                                   : LayoutRelation::lessThanOrEqual;
        return Rule{c.secondAttribute(), relation, c.firstItem(), c.firstAttribute(), 1.0 / c.multiplier(),
                    -c.constant() / c.multiplier()};
    }
    return std::nullopt;
}

// `other`'s frame in the coordinates of `item`'s superview.
QRectF frameInSuperviewOf(const QWidget *item, const QWidget *other)
{
    const QWidget *superview = item->parentWidget();
    // Children's coordinates start at the superview's own top left, so its position in its parent
    // must not be added.
    if (other == superview)
        return QRectF(QPointF(0, 0), QSizeF(other->size()));
    if (other->parentWidget() == superview || !superview)
        return QRectF(other->geometry());
    // Views with different parents share no coordinates, so the origin goes through global ones.
    return QRectF(QPointF(superview->mapFromGlobal(other->mapToGlobal(QPoint(0, 0)))), QSizeF(other->size()));
}

// Edges are half-open: right is left + width, unlike QRect::right(), which is one less. A view at
// x 10 that is 50 wide has its right at 60, so two views pinned edge to edge touch without
// overlap. Leading and trailing are left and right whatever the layout direction.
double valueOf(const QRectF &r, LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading:
        return r.left();
    case LayoutAttribute::right:
    case LayoutAttribute::trailing:
        return r.left() + r.width();
    case LayoutAttribute::top:
        return r.top();
    case LayoutAttribute::bottom:
        return r.top() + r.height();
    case LayoutAttribute::width:
        return r.width();
    case LayoutAttribute::height:
        return r.height();
    case LayoutAttribute::centerX:
        return r.left() + r.width() / 2;
    case LayoutAttribute::centerY:
        return r.top() + r.height() / 2;
    case LayoutAttribute::notAnAttribute:
        return 0.0;
    }
    return 0.0;
}

// What the rules fix along one axis; an empty field means that nothing was said about it.
struct Axis
{
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> size;
    std::optional<double> center;
    std::optional<double> minSize;
    std::optional<double> maxSize;

    // Start and length along the axis, from the equalities found, keeping what is not fixed.
    std::pair<double, double> solve(double currentStart, double currentSize) const
    {
        // An explicit size goes before a pair of edges, and a pair of edges before an edge with
        // the centre. Start 10 and end 110 give 100; start 10 and centre 60 also give 2 × 50 =
        // 100.
        double length = currentSize;
        double origin = currentStart;
        if (size)
            length = *size;
        else if (start && end)
            length = *end - *start;
        else if (start && center)
            length = 2 * (*center - *start);
        else if (end && center)
            length = 2 * (*end - *center);
        // The maximum is applied last and wins over a larger minimum.
        if (minSize)
            length = std::max(length, *minSize);
        if (maxSize)
            length = std::min(length, *maxSize);
        // The origin comes after the limits, so that the fixed edge holds while the other gives
        // way: start 10 and end 110 with a minimum of 120 end at 130. With only an end of 280 and
        // a present length of 80, the view moves to 200.
        if (start)
            origin = *start;
        else if (end)
            origin = *end - length;
        else if (center)
            origin = *center - length / 2;
        return {origin, length};
    }
};

// Sorts the rules into the two axes and sets the resulting frame. When several rules fix the same
// quantity, the last in the list wins.
void placeItem(QWidget *item, const QList<Rule> &rules)
{
    Axis horizontal;
    Axis vertical;
    const bool hasSuperview = item->parentWidget() != nullptr;
    for (const Rule &rule : rules) {
        double value = rule.constant;
        if (rule.other && rule.otherAttribute != LayoutAttribute::notAnAttribute)
            value = rule.multiplier * valueOf(frameInSuperviewOf(item, rule.other), rule.otherAttribute) + rule.constant;
        else if (rule.other)
            continue;
        // A size may be a plain constant. A position needs a view to refer to and a superview
        // whose coordinates it is in, so without either the rule is passed over.
        const bool sizeRule = rule.attribute == LayoutAttribute::width || rule.attribute == LayoutAttribute::height;
        if (!sizeRule && (!hasSuperview || !rule.other))
            continue;
        Axis &axis = (rule.attribute == LayoutAttribute::left || rule.attribute == LayoutAttribute::leading
                      || rule.attribute == LayoutAttribute::right || rule.attribute == LayoutAttribute::trailing
                      || rule.attribute == LayoutAttribute::width || rule.attribute == LayoutAttribute::centerX)
                         ? horizontal
                         : vertical;
        // Inequalities count for sizes only, as limits; one on an edge or a centre has no effect
        // on the frame.
        if (rule.relation != LayoutRelation::equal) {
            if (sizeRule)
                (rule.relation == LayoutRelation::greaterThanOrEqual ? axis.minSize : axis.maxSize) = value;
            continue;
        }
        switch (rule.attribute) {
        case LayoutAttribute::left:
        case LayoutAttribute::leading:
        case LayoutAttribute::top:
            axis.start = value;
            break;
        case LayoutAttribute::right:
        case LayoutAttribute::trailing:
        case LayoutAttribute::bottom:
            axis.end = value;
            break;
        case LayoutAttribute::width:
        case LayoutAttribute::height:
            axis.size = value;
            break;
        case LayoutAttribute::centerX:
        case LayoutAttribute::centerY:
            axis.center = value;
            break;
        case LayoutAttribute::notAnAttribute:
            break;
        }
    }
    const QRect current = item->geometry();
    const auto [x, w] = horizontal.solve(current.x(), current.width());
    const auto [y, h] = vertical.solve(current.y(), current.height());
    const QRect target(int(std::lround(x)), int(std::lround(y)), std::max(0, int(std::lround(w))),
                       std::max(0, int(std::lround(h))));
    // A holder with a fixed width of its own gets a Resize event from this call and is laid out
    // again from it. The second pass finds the target already reached and stops here.
    if (target != current)
        item->setGeometry(target);
}

// Spreads `delta` over the flexible parts of one axis in proportion to their sizes.
void distribute(double delta, bool flexStart, bool flexSize, bool flexEnd, double startPart, double sizePart,
                double endPart, double &outStart, double &outSize)
{
    outStart = 0;
    outSize = 0;
    const int count = int(flexStart) + int(flexSize) + int(flexEnd);
    if (count == 0 || delta == 0)
        return;
    // Example: a delta of 100 with a fixed start, a size of 50 and an end margin of 150 makes the
    // total 200, so the size grows by 25. The other 75 fall to the end margin, which needs no
    // output because it is what remains. Flexible parts that are all zero share equally.
    const double total = (flexStart ? startPart : 0) + (flexSize ? sizePart : 0) + (flexEnd ? endPart : 0);
    auto share = [&](bool flex, double part) {
        if (!flex)
            return 0.0;
        return total > 0 ? delta * part / total : delta / count;
    };
    outStart = share(flexStart, startPart);
    outSize = share(flexSize, sizePart);
}

} // namespace layout_rules

void ConstraintHost::applyAutoresizing(const QSize &oldSize, const QSize &newSize)
{
    if (oldSize == newSize || !oldSize.isValid())
        return;
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    for (QObject *object : m_view->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // Child windows have positions of their own on the screen, and views with translation off
        // are left to their constraints alone.
        if (!child || child->isWindow() || !translatesAutoresizingMaskIntoConstraints(child))
            continue;
        const unsigned mask = autoresizingMask(child);
        if (mask == 0)
            continue;
        const QRect g = child->geometry();
        double dx = 0, dWidth = 0, dy = 0, dHeight = 0;
        // QRect::right() is the last pixel inside, hence the extra −1: in a superview 200 wide, a
        // child at x 10 that is 50 wide has right() 59 and a margin of 200 − 59 − 1 = 140.
        layout_rules::distribute(dw, mask & AutoresizingMask::minXMargin, mask & AutoresizingMask::widthSizable,
                   mask & AutoresizingMask::maxXMargin, g.x(), g.width(), oldSize.width() - g.right() - 1, dx, dWidth);
        // Qt's y grows downwards: the top margin is y, the bottom margin what lies below.
        layout_rules::distribute(dh, mask & AutoresizingMask::maxYMargin, mask & AutoresizingMask::heightSizable,
                   mask & AutoresizingMask::minYMargin, g.y(), g.height(), oldSize.height() - g.bottom() - 1, dy,
                   dHeight);
        child->setGeometry(QRect(int(std::lround(g.x() + dx)), int(std::lround(g.y() + dy)),
                                 std::max(0, int(std::lround(g.width() + dWidth))),
                                 std::max(0, int(std::lround(g.height() + dHeight)))));
    }
}

} // namespace internal

using internal::ConstraintHost;
namespace rules = internal::layout_rules;

LayoutConstraintPtr LayoutConstraint::make(QWidget *item, LayoutAttribute attribute, LayoutRelation relation,
                                           QWidget *toItem, LayoutAttribute toAttribute, double multiplier,
                                           double constant)
{
    LayoutConstraintPtr c(new LayoutConstraint);
    c->m_firstItem = item;
    c->m_firstAttribute = attribute;
    c->m_relation = relation;
    c->m_secondItem = toItem;
    // Without a second view the constraint is a constant, whatever attribute was passed.
    c->m_secondAttribute = toItem ? toAttribute : LayoutAttribute::notAnAttribute;
    c->m_multiplier = multiplier;
    c->m_constant = constant;
    return c;
}

LayoutConstraint::~LayoutConstraint() = default;

// An active constraint takes effect at once; an inactive one just keeps the value for when it is
// activated.
void LayoutConstraint::setConstant(double constant)
{
    m_constant = constant;
    if (m_holder)
        layoutViews(m_holder);
}

void LayoutConstraint::setActive(bool active)
{
    // shared_from_this needs the constraint to be owned by a shared pointer already, as `make`
    // returns it.
    if (active)
        activate({shared_from_this()});
    else
        deactivate({shared_from_this()});
}

// Registers the whole batch before any layout, so each holder is laid out once with all its new
// rules present instead of passing through half-constrained frames. Constraints already active,
// without a first item or without a common ancestor are skipped; the last two kinds stay inactive.
void LayoutConstraint::activate(const QList<LayoutConstraintPtr> &constraints)
{
    QList<QWidget *> holders;
    for (const LayoutConstraintPtr &c : constraints) {
        if (!c || c->m_holder || !c->m_firstItem)
            continue;
        QWidget *holder = rules::commonAncestor(c->m_firstItem.data(), c->m_secondItem.data());
        if (!holder)
            continue;
        // Set within the loop, so a constraint listed twice is registered once.
        c->m_holder = holder;
        ConstraintHost::ensure(holder)->constraints.append(c);
        if (!holders.contains(holder))
            holders.append(holder);
    }
    for (QWidget *holder : holders)
        layoutViews(holder);
}

// No layout follows: the views keep their frames until something else lays them out.
void LayoutConstraint::deactivate(const QList<LayoutConstraintPtr> &constraints)
{
    for (const LayoutConstraintPtr &c : constraints) {
        if (!c || !c->m_holder)
            continue;
        if (ConstraintHost *host = ConstraintHost::of(c->m_holder))
            host->constraints.removeAll(c);
        c->m_holder = nullptr;
    }
}

// Returns a copy of the list, so callers can loop over it while constraints are activated or
// deactivated.
QList<LayoutConstraintPtr> LayoutConstraint::constraints(const QWidget *view)
{
    if (ConstraintHost *host = ConstraintHost::of(view))
        return host->constraints;
    return {};
}

QList<LayoutConstraintPtr> LayoutConstraint::constraintsAffecting(const QWidget *view)
{
    QList<LayoutConstraintPtr> result;
    // The holder is the view itself or one of its ancestors, so walking upwards meets every active
    // constraint that names the view.
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        for (const LayoutConstraintPtr &c : constraints(w)) {
            if (c->m_firstItem == view || c->m_secondItem == view)
                result.append(c);
        }
    }
    return result;
}

// Places the views that the holder's constraints determine, then goes down into those that hold
// constraints themselves. A view pinned to a sibling reads the sibling's present frame, so the
// order of mention matters: a sibling placed earlier in the pass is seen at its new place.
void LayoutConstraint::layoutViews(QWidget *holder)
{
    ConstraintHost *host = ConstraintHost::of(holder);
    if (!host)
        return;
    // The views this holder's constraints place, in order of first mention.
    QList<QWidget *> items;
    for (const LayoutConstraintPtr &c : host->constraints) {
        for (QWidget *candidate : {c->firstItem(), c->secondItem()}) {
            if (candidate && !items.contains(candidate) && rules::ruleFor(*c, candidate))
                items.append(candidate);
        }
    }
    for (QWidget *item : items) {
        QList<rules::Rule> found;
        // A view's rules may be spread over several holders: a fixed width is held by the view
        // itself, its left edge by the superview. Taking only this holder's would leave the rest
        // out of the solution. Outer holders' rules come later in the list.
        for (const QWidget *w = item; w; w = w->parentWidget()) {
            for (const LayoutConstraintPtr &c : constraints(w)) {
                if (auto rule = rules::ruleFor(*c, item))
                    found.append(*rule);
            }
        }
        rules::placeItem(item, found);
        // A hidden widget gets its Resize event only when shown, and an unchanged one gets none,
        // so nested holders are laid out explicitly. The holder can be among its own items, and
        // leaving it out keeps the recursion going strictly downwards.
        if (item != holder && ConstraintHost::of(item))
            layoutViews(item);
    }
    host->noteSize();
}

void setTranslatesAutoresizingMaskIntoConstraints(QWidget *view, bool translates)
{
    if (view)
        view->setProperty(rules::TranslatesProperty, translates);
}

bool translatesAutoresizingMaskIntoConstraints(const QWidget *view)
{
    const QVariant value = view ? view->property(rules::TranslatesProperty) : QVariant();
    // A view that was never told otherwise, or a null one, counts as translating.
    return !value.isValid() || value.toBool();
}

void setAutoresizingMask(QWidget *view, unsigned mask)
{
    if (!view)
        return;
    view->setProperty(rules::MaskProperty, mask);
    // The superview needs a host to notice its resizes. A view that is given its mask before its
    // superview needs followAutoresizingMasks for that superview later, unless it has a host
    // already.
    if (mask != 0 && view->parentWidget())
        followAutoresizingMasks(view->parentWidget());
}

unsigned autoresizingMask(const QWidget *view)
{
    // An unset property reads as 0, which leaves the view where it is when its superview resizes.
    return view ? view->property(rules::MaskProperty).toUInt() : 0;
}

// Can be called repeatedly: an existing host is kept, along with its constraints and last size.
void followAutoresizingMasks(QWidget *superview)
{
    if (superview)
        ConstraintHost::ensure(superview);
}

} // namespace purgo
