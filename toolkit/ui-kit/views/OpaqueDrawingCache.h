#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <algorithm>
#include <functional>

class QPainter;

namespace purgo {

/// Keeps the pictures of opaque backgrounds (a row's card with its antialiased border, say) and
/// copies them instead of drawing them again: a copy of whole pixels costs a fraction of an
/// antialiased stroke.
///
/// `paint` draws the background over (0, 0, size) in the painter's coordinates and depends on
/// nothing but `key`, the size and the painter's render hints (it sets its own pens, brushes
/// and colours). A picture is kept only when it is the same whatever lies below it: it is drawn
/// once over white and once over black, and kept when both come out equal (every pixel opaque,
/// so the device's earlier pixels play no part). It is copied only where a copy gives exactly
/// the pixels `paint` would: on an image device of the picture's format, shifted by whole device
/// pixels at the device's pixel ratio, without clipping of the painter's own, at full opacity
/// and with source-over composition. Anywhere else `paint` draws directly, as it does for a
/// background that is not opaque.
///
/// Main thread.
class OpaqueDrawingCache final
{
public:
    /// At most `capacity` pictures; the one unused longest goes first.
    explicit OpaqueDrawingCache(qsizetype capacity = 32) : m_capacity(std::max<qsizetype>(capacity, 1)) {}

    void paint(QPainter &painter, const QSize &size, const QByteArray &key, const std::function<void(QPainter &)> &paint);

    /// The pictures kept (a background found not to be opaque counts too: it is not tried again).
    [[nodiscard]] qsizetype count() const { return m_entries.size(); }
    /// How often a kept picture was copied.
    [[nodiscard]] qint64 copies() const { return m_copies; }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        QImage image; // null: not opaque, drawn directly
        quint64 lastUse = 0;
    };
    qsizetype m_capacity;
    QHash<QByteArray, Entry> m_entries;
    quint64 m_uses = 0;
    qint64 m_copies = 0;
};

} // namespace purgo
