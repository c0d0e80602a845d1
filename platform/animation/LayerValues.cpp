/*
 * Reads, replaces and mixes the values of layer properties, choosing the rule from the type a
 * QVariant holds at run time. Reading and writing a part take the same sub-path names, and a rect
 * hands the rest of its path on to its point or size by recursion. Numbers pass through one strict
 * test, so text and bools are not taken for numbers. No state is kept between calls, and a
 * combination without a rule ends in an invalid value, false or a half-way switch.
 */
#include "platform/animation/LayerValues.h"

#include "platform/animation/LayerTransform.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace purgo::platform::LayerValues {

namespace {

/// Whether `path` is `name` (a short literal: compared where it is used, not through the
/// string library, as sub-paths are at every frame).
template<qsizetype N>
bool named(QStringView path, const char16_t (&name)[N])
{
    // N counts the literal's closing null, so u"scale.x" has N = 8 and a length of 7. The size is
    // tested first, which keeps std::equal from reading past the end of the view.
    return path.size() == N - 1 && std::equal(name, name + N - 1, path.utf16());
}

/// Whether `path` begins with `name`.
template<qsizetype N>
bool startsWithName(QStringView path, const char16_t (&name)[N])
{
    // A path shorter than the name fails here before any character is read; a path equal to the
    // name also passes.
    return path.size() >= N - 1 && std::equal(name, name + N - 1, path.utf16());
}

double lerp(double a, double b, double f)
{
    // f is not limited: from 10 to 20 at 1.2 gives 22, which lets overshooting curves pass their
    // end value.
    return a + (b - a) * f;
}

// Bool and QString are left out although QVariant can convert both to a double; counted as
// numbers, a flag would fade through fractions instead of switching.
bool isNumericType(int id)
{
    switch (id) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Reads or writes one numeric part of a transform; `part` is the text after "transform.".
std::optional<double> transformPart(const LayerTransform &t, QStringView part)
{
    // One number has to stand for several axes here, so a layer scaled by 2 in x and 3 in y reads
    // 2 for "scale" and "scale.xy".
    if (named(part, u"scale") || named(part, u"scale.x") || named(part, u"scale.xy"))
        return t.scaleX;
    if (named(part, u"scale.y"))
        return t.scaleY;
    if (named(part, u"scale.z"))
        return t.scaleZ;
    if (named(part, u"rotation") || named(part, u"rotation.z"))
        return t.rotationZ;
    if (named(part, u"rotation.x"))
        return t.rotationX;
    if (named(part, u"rotation.y"))
        return t.rotationY;
    if (named(part, u"translation.x"))
        return t.translationX;
    if (named(part, u"translation.y"))
        return t.translationY;
    if (named(part, u"translation.z"))
        return t.translationZ;
    // "translation" alone also ends here, since it is a pair and not one number; component and
    // setComponent handle it before they call these helpers.
    return std::nullopt;
}

bool setTransformPart(LayerTransform &t, QStringView part, double v)
{
    // Unlike reading, writing tells the three names apart: "scale" sets x, y and z, "scale.xy"
    // leaves z as it was, and "scale.x" sets x alone. An unknown name returns false with t
    // untouched.
    if (named(part, u"scale")) {
        t.scaleX = t.scaleY = t.scaleZ = v;
    } else if (named(part, u"scale.xy")) {
        t.scaleX = t.scaleY = v;
    } else if (named(part, u"scale.x")) {
        t.scaleX = v;
    } else if (named(part, u"scale.y")) {
        t.scaleY = v;
    } else if (named(part, u"scale.z")) {
        t.scaleZ = v;
    } else if (named(part, u"rotation") || named(part, u"rotation.z")) {
        t.rotationZ = v;
    } else if (named(part, u"rotation.x")) {
        t.rotationX = v;
    } else if (named(part, u"rotation.y")) {
        t.rotationY = v;
    } else if (named(part, u"translation.x")) {
        t.translationX = v;
    } else if (named(part, u"translation.y")) {
        t.translationY = v;
    } else if (named(part, u"translation.z")) {
        t.translationZ = v;
    } else {
        return false;
    }
    return true;
}

// Needs two paths that passed samePathShape, because b is read at a's indices. The copy of a
// supplies the element types and fill rule; only the positions change.
QPainterPath interpolatePaths(const QPainterPath &a, const QPainterPath &b, double f)
{
    QPainterPath result = a;
    for (int i = 0; i < a.elementCount(); ++i) {
        const auto ea = a.elementAt(i);
        const auto eb = b.elementAt(i);
        result.setElementPositionAt(i, lerp(ea.x, eb.x, f), lerp(ea.y, eb.y, f));
    }
    return result;
}

bool samePathShape(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    // Equal counts are not enough: a curve takes three elements, as many as three lines, and
    // mixing their positions would turn end points into control points.
    for (int i = 0; i < a.elementCount(); ++i) {
        if (a.elementAt(i).type != b.elementAt(i).type)
            return false;
    }
    return true;
}

} // namespace

std::optional<double> toNumber(const QVariant &value)
{
    if (!value.isValid() || !isNumericType(value.typeId()))
        return std::nullopt;
    return value.toDouble();
}

QVariant component(const QVariant &value, QStringView subPath)
{
    if (subPath.isEmpty())
        return value;
    const int type = value.typeId();
    if (type == QMetaType::QPointF) {
        const QPointF p = value.toPointF();
        if (named(subPath, u"x"))
            return p.x();
        if (named(subPath, u"y"))
            return p.y();
    } else if (type == QMetaType::QSizeF) {
        const QSizeF s = value.toSizeF();
        if (named(subPath, u"width"))
            return s.width();
        if (named(subPath, u"height"))
            return s.height();
    } else if (type == QMetaType::QRectF) {
        const QRectF r = value.toRectF();
        if (named(subPath, u"origin"))
            return r.topLeft();
        if (named(subPath, u"size"))
            return r.size();
        // mid(7) drops "origin.", so "origin.x" becomes "x" and is looked up in the point; mid(5)
        // below does the same for "size.".
        if (startsWithName(subPath, u"origin."))
            return component(QVariant(r.topLeft()), subPath.mid(7));
        if (startsWithName(subPath, u"size."))
            return component(QVariant(r.size()), subPath.mid(5));
    } else if (type == qMetaTypeId<LayerTransform>()) {
        const auto t = value.value<LayerTransform>();
        // Tested before transformPart, which yields single numbers only. The pair leaves out
        // translationZ.
        if (named(subPath, u"translation"))
            return QSizeF(t.translationX, t.translationY);
        if (const auto part = transformPart(t, subPath))
            return *part;
    }
    // Reached for an unknown part name, and for a type without parts, such as a number or a
    // colour, asked for one.
    return {};
}

// Each branch changes a local copy and assigns it to value only after all checks have passed,
// which is what keeps value unchanged on failure.
bool setComponent(QVariant &value, QStringView subPath, const QVariant &part)
{
    // A whole replacement accepts a part of any type, so a caller that needs a certain type must
    // check it afterwards, as the rect branch does.
    if (subPath.isEmpty()) {
        value = part;
        return true;
    }
    const int type = value.typeId();
    if (type == QMetaType::QPointF) {
        const auto n = toNumber(part);
        if (!n)
            return false;
        QPointF p = value.toPointF();
        if (named(subPath, u"x"))
            p.setX(*n);
        else if (named(subPath, u"y"))
            p.setY(*n);
        else
            return false;
        value = p;
        return true;
    }
    if (type == QMetaType::QSizeF) {
        const auto n = toNumber(part);
        if (!n)
            return false;
        QSizeF s = value.toSizeF();
        if (named(subPath, u"width"))
            s.setWidth(*n);
        else if (named(subPath, u"height"))
            s.setHeight(*n);
        else
            return false;
        value = s;
        return true;
    }
    if (type == QMetaType::QRectF) {
        QRectF r = value.toRectF();
        if (named(subPath, u"origin") || startsWithName(subPath, u"origin.")) {
            QVariant origin = r.topLeft();
            const QStringView rest = named(subPath, u"origin") ? QStringView() : subPath.mid(7);
            // For the path "origin" the recursion replaces the point with whatever part holds,
            // even a number; the type check then refuses anything but a QPointF. The size branch
            // guards itself in the same way.
            if (!setComponent(origin, rest, part) || origin.typeId() != QMetaType::QPointF)
                return false;
            // Moves the rect without resizing it: setting "origin.x" to 10 on a rect at (0, 0) of
            // 100 by 50 gives (10, 0) with the same 100 by 50.
            r.moveTopLeft(origin.toPointF());
        } else if (named(subPath, u"size") || startsWithName(subPath, u"size.")) {
            QVariant size = r.size();
            const QStringView rest = named(subPath, u"size") ? QStringView() : subPath.mid(5);
            if (!setComponent(size, rest, part) || size.typeId() != QMetaType::QSizeF)
                return false;
            r.setSize(size.toSizeF());
        } else {
            return false;
        }
        value = r;
        return true;
    }
    if (type == qMetaTypeId<LayerTransform>()) {
        auto t = value.value<LayerTransform>();
        if (named(subPath, u"translation")) {
            // Only a QSizeF fits, the type that component returns for this name; translationZ
            // keeps its value.
            if (part.typeId() != QMetaType::QSizeF)
                return false;
            t.translationX = part.toSizeF().width();
            t.translationY = part.toSizeF().height();
        } else {
            const auto n = toNumber(part);
            if (!n || !setTransformPart(t, subPath, *n))
                return false;
        }
        value = QVariant::fromValue(t);
        return true;
    }
    return false;
}

QVariant interpolate(const QVariant &from, const QVariant &to, double f)
{
    // Numbers come before the comparison of types, so an int and a double can mix. The result is a
    // double even for two ints: 1 to 4 at 0.5 gives 2.5.
    const auto a = toNumber(from);
    const auto b = toNumber(to);
    if (a && b)
        return lerp(*a, *b, f);
    if (from.typeId() == to.typeId()) {
        const int type = from.typeId();
        if (type == QMetaType::QVariantList) {
            // Number lists of equal length (a gradient's locations) interpolate element by element.
            const QVariantList p = from.toList();
            const QVariantList q = to.toList();
            if (p.size() == q.size()) {
                QVariantList mixed;
                mixed.reserve(p.size());
                for (qsizetype i = 0; i < p.size(); ++i) {
                    const auto x = toNumber(p.at(i));
                    const auto y = toNumber(q.at(i));
                    if (!x || !y) {
                        // Emptying the list marks the failure: its size no longer equals p.size(),
                        // so the lists fall through to the half-way switch. Two empty lists do
                        // match and give an empty list.
                        mixed.clear();
                        break;
                    }
                    mixed.append(lerp(*x, *y, f));
                }
                if (mixed.size() == p.size())
                    return mixed;
            }
        }
        if (type == QMetaType::QPointF) {
            const QPointF p = from.toPointF();
            const QPointF q = to.toPointF();
            return QPointF(lerp(p.x(), q.x(), f), lerp(p.y(), q.y(), f));
        }
        if (type == QMetaType::QSizeF) {
            const QSizeF p = from.toSizeF();
            const QSizeF q = to.toSizeF();
            return QSizeF(lerp(p.width(), q.width(), f), lerp(p.height(), q.height(), f));
        }
        if (type == QMetaType::QRectF) {
            const QRectF p = from.toRectF();
            const QRectF q = to.toRectF();
            return QRectF(lerp(p.x(), q.x(), f), lerp(p.y(), q.y(), f),
                          lerp(p.width(), q.width(), f), lerp(p.height(), q.height(), f));
        }
        if (type == QMetaType::QColor) {
            const QColor p = from.value<QColor>();
            const QColor q = to.value<QColor>();
            if (p.isValid() && q.isValid()) {
                // An overshooting f can push a channel out of range: 0.5 to 1.0 at 1.2 gives 1.1,
                // which is held at 1.0. An invalid colour on either side skips this and switches
                // half-way.
                const auto c = [f](float x, float y) { return std::clamp(lerp(x, y, f), 0.0, 1.0); };
                return QColor::fromRgbF(float(c(p.redF(), q.redF())), float(c(p.greenF(), q.greenF())),
                                        float(c(p.blueF(), q.blueF())), float(c(p.alphaF(), q.alphaF())));
            }
        }
        if (type == qMetaTypeId<LayerTransform>()) {
            const auto p = from.value<LayerTransform>();
            const auto q = to.value<LayerTransform>();
            // Angles mix as plain numbers, without seeking the shorter way round: a rotation from
            // 0 to 2π is at π/2 when f is 0.25.
            LayerTransform t;
            t.translationX = lerp(p.translationX, q.translationX, f);
            t.translationY = lerp(p.translationY, q.translationY, f);
            t.translationZ = lerp(p.translationZ, q.translationZ, f);
            t.scaleX = lerp(p.scaleX, q.scaleX, f);
            t.scaleY = lerp(p.scaleY, q.scaleY, f);
            t.scaleZ = lerp(p.scaleZ, q.scaleZ, f);
            t.rotationX = lerp(p.rotationX, q.rotationX, f);
            t.rotationY = lerp(p.rotationY, q.rotationY, f);
            t.rotationZ = lerp(p.rotationZ, q.rotationZ, f);
            return QVariant::fromValue(t);
        }
        if (type == qMetaTypeId<QPainterPath>()) {
            const auto p = from.value<QPainterPath>();
            const auto q = to.value<QPainterPath>();
            // This check must come before interpolatePaths, which does not compare the element
            // counts itself. Paths of different shape go on to the switch below.
            if (samePathShape(p, q))
                return QVariant::fromValue(interpolatePaths(p, q, f));
        }
    }
    // Also taken when the types differ and are not both numeric. At exactly 0.5 the result is
    // already `to`, and an f below 0 or above 1 stays with the nearer end.
    return f < 0.5 ? from : to;
}

} // namespace purgo::platform::LayerValues
