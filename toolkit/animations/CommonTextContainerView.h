#pragma once

#include "toolkit/animations/BaseEmptyTabAnimationView.h"

#include <QtCore/QString>

namespace purgo::animations {

/// The animated title and two-line subtitle at the top of every scene: three text lines that
/// shrink to their size while they fade in and slide down, the title first. 588 × 592 points,
/// centred over its scene.
class CommonTextContainerView final : public BaseEmptyTabAnimationViewImp
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommonTextContainerView)

public:
    explicit CommonTextContainerView(QWidget *parent = nullptr);

    /// Read at the next set-up.
    [[nodiscard]] const QString &titleText() const { return m_titleText; }
    void setTitleText(const QString &text) { m_titleText = text; }
    /// Two lines, split at "\n"; a missing second line shows empty.
    [[nodiscard]] const QString &subtitleText() const { return m_subtitleText; }
    void setSubtitleText(const QString &text) { m_subtitleText = text; }

    /// Every set-up puts the appliers of its three lines into the middle group.
    [[nodiscard]] const ApplierGroups &appliers() const { return m_appliers; }

    void setupScene(double timeOffset) override;

    /// The names of the three lines, and their animations.
    static const QString SecondSubtitleLineName;
    static const QString FirstSubtitleLineName;
    static const QString TitleLineName;
    [[nodiscard]] static const Timeline &timeline();

private:
    platform::LayerPtr makeLine(const QString &name, double height, const QPointF &position, bool border,
                                const QString &text, double fontSize, const QFont &font,
                                DynamicColor PaletteAnimationConfig::*colour);

    QString m_titleText;
    QString m_subtitleText;
    ApplierGroups m_appliers;
};

} // namespace purgo::animations
