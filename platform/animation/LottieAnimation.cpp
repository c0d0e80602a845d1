/*
 * Loads a vector animation through rlottie and renders its frames into Qt images. loadedFrom is
 * the only way to obtain an object, so the other methods rely on a non-null animation with at
 * least one frame. frame allocates an image and passes it to renderInto, which does the drawing.
 */
#include "platform/animation/LottieAnimation.h"

#include <QtCore/QFileInfo>

#include <rlottie.h>

#include <algorithm>

namespace purgo::platform {

LottieAnimation::LottieAnimation(std::unique_ptr<rlottie::Animation> animation) : m_animation(std::move(animation)) {}

// Defined here because the header only forward-declares rlottie::Animation, and unique_ptr needs
// the complete type to delete it.
LottieAnimation::~LottieAnimation() = default;

LottieAnimationPtr LottieAnimation::loadedFrom(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    std::unique_ptr<rlottie::Animation> animation =
        rlottie::Animation::loadFromFile(QFile::encodeName(path).toStdString(), /*cachePolicy=*/true);
    if (!animation || animation->totalFrame() == 0)
        return nullptr;
    // std::make_shared could not reach the private constructor.
    return LottieAnimationPtr(new LottieAnimation(std::move(animation)));
}

int LottieAnimation::totalFrames() const
{
    return int(m_animation->totalFrame());
}

double LottieAnimation::frameRate() const
{
    return m_animation->frameRate();
}

double LottieAnimation::duration() const
{
    return m_animation->duration();
}

QSize LottieAnimation::size() const
{
    size_t width = 0;
    size_t height = 0;
    m_animation->size(width, height);
    return QSize(int(width), int(height));
}

QList<LottieAnimation::Marker> LottieAnimation::markers() const
{
    QList<Marker> result;
    for (const auto &[name, start, end] : m_animation->markers())
        result.append({QString::fromStdString(name), start, end});
    return result;
}

QImage LottieAnimation::frame(int frameNumber, const QSize &size) const
{
    if (size.isEmpty())
        return {};
    // The new pixels are uninitialised until renderInto has the surface cleared.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    renderInto(frameNumber, image);
    return image;
}

// bits() detaches, so an image that shares its pixels is copied before drawing and its other
// holders keep their picture.
void LottieAnimation::renderInto(int frameNumber, QImage &image) const
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // With 60 frames, last is 59: a request for 75 draws frame 59, and -3 draws frame 0.
    const int last = std::max(0, totalFrames() - 1);
    // The renderer's pixels are premultiplied 32-bit ARGB words, as this image format's. It clears
    // the whole surface before it draws, so a reused image keeps nothing of its last picture.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(image.width()),
                             size_t(image.height()), size_t(image.bytesPerLine()));
    m_animation->renderSync(size_t(std::clamp(frameNumber, 0, last)), surface, /*keepAspectRatio=*/true);
}

} // namespace purgo::platform
