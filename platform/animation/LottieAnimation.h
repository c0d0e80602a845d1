#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace rlottie {
class Animation;
}

namespace purgo::platform {

class LottieAnimation;
using LottieAnimationPtr = std::shared_ptr<LottieAnimation>;

/// A vector animation read from a JSON animation file, rendered frame by frame.
///
/// Files load through the renderer's shared model cache: loading one path twice parses it once.
///
///     if (const auto animation = LottieAnimation::loadedFrom(path))
///         const QImage first = animation->frame(0, QSize(300, 300));
class LottieAnimation final
{
public:
    /// A named stretch of frames of the animation.
    struct Marker
    {
        QString name;
        int startFrame = 0;
        int endFrame = 0;
        friend bool operator==(const Marker &, const Marker &) = default;
    };

    /// The animation in the file at `path`; null when the file cannot be read or parsed.
    [[nodiscard]] static LottieAnimationPtr loadedFrom(const QString &path);
    ~LottieAnimation();
    LottieAnimation(const LottieAnimation &) = delete;
    LottieAnimation &operator=(const LottieAnimation &) = delete;

    [[nodiscard]] int totalFrames() const;
    /// Frames per second.
    [[nodiscard]] double frameRate() const;
    /// Seconds: frames ÷ rate.
    [[nodiscard]] double duration() const;
    /// The size the animation was drawn at.
    [[nodiscard]] QSize size() const;
    [[nodiscard]] QList<Marker> markers() const;
    /// Frame `frameNumber` (clamped to the frames) drawn into an image of `size`, scaled to fit
    /// and centred; a null image for an empty size.
    [[nodiscard]] QImage frame(int frameNumber, const QSize &size) const;
    /// The same into an existing premultiplied ARGB image (cleared first), without allocating.
    void renderInto(int frameNumber, QImage &image) const;

private:
    explicit LottieAnimation(std::unique_ptr<rlottie::Animation> animation);

    std::unique_ptr<rlottie::Animation> m_animation;
};

} // namespace purgo::platform
