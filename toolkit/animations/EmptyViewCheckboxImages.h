#pragma once

#include <QtCore/QHash>
#include <QtGui/QImage>

namespace purgo::animations {

/// A scene that shows a checkbox and takes its pictures from the empty-view factory.
class EmptyViewCheckboxImages
{
public:
    virtual ~EmptyViewCheckboxImages() = default;
    /// `statesImages` maps the checkbox states off (0), on (1) and mixed (−1) to their
    /// pictures; `emphasizedOffImage` is the off picture on an accent background.
    virtual void setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage) = 0;
};

} // namespace purgo::animations
