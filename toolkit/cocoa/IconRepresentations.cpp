/*
 * Narrows an icon to its pixmaps of one pixel size, keeping the mode and state of each.
 */
#include "toolkit/cocoa/IconRepresentations.h"

#include <QtGui/QPixmap>

#include <cmath>

namespace purgo {

QIcon withRepresentationsOfPixelSize(const QIcon &icon, double pixelsWide, double pixelsHigh)
{
    // Sizes are whole pixels but the target may be fractional: 16.4 matches 16, while 16.5 matches
    // neither 16 nor 17.
    const auto matches = [&](const QSize &size) {
        return std::abs(size.width() - pixelsWide) < 0.5 && std::abs(size.height() - pixelsHigh) < 0.5;
    };
    QIcon reduced;
    bool found = false;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            for (const QSize &size : icon.availableSizes(mode, state)) {
                if (!matches(size))
                    continue;
                // An exact available size comes back as stored, never scaled.
                const QPixmap pixmap = icon.pixmap(size, 1.0, mode, state);
                if (pixmap.isNull() || !matches(pixmap.size()))
                    continue;
                reduced.addPixmap(pixmap, mode, state);
                found = true;
            }
        }
    }
    // With no match the caller gets the full icon back rather than an empty one.
    return found ? reduced : icon;
}

} // namespace purgo
