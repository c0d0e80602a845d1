#pragma once

#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/View.h"


#include <QtCore/QList>

#include <functional>

namespace purgo {

class LayerHostView;

/// The success animation that replaces the review list after a removal or an update run: a
/// halo that swells and fades, a circle that pops in, a check mark drawn stroke by stroke and
/// three lines of text sliding in ("Congratulations!", the summary and the removed size). A
/// fixed timeline of layers whose offsets and durations are divided by a playback speed; each
/// layer keeps its final animated value. Layer coordinates have y downwards.
class SuccessRemoveResultsAnimationView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuccessRemoveResultsAnimationView)

public:
    using AppearanceOperation = std::function<void()>;

    static inline const QString HaloImageName = QStringLiteral("PastedImage-38_set");
    static inline const QString CircleImageName = QStringLiteral("PastedImage-42_set");

    explicit SuccessRemoveResultsAnimationView(QWidget *parent = nullptr);

    /// Builds the layers in a new root layer and starts the timeline: an animation of offset T
    /// and duration D begins `delay` + T / `speed` seconds from now and lasts D / `speed`.
    /// `sizeText` and `titleText` are tagged texts (values in them escaped by the caller).
    void showResults(const QString &sizeText, const QString &titleText, double delay, double speed);

    /// Runs `operation` with the application's appearance and keeps it to run again at every
    /// layout, so colours, images and texts follow the appearance.
    void addAppearanceOperation(AppearanceOperation operation);
    [[nodiscard]] qsizetype appearanceOperationCount() const { return m_onAppearanceUpdateOperations.size(); }
    [[nodiscard]] double showResultsDelay() const { return m_showResultsDelay; }

    /// The root layer (a new one per `showResults`).
    [[nodiscard]] const platform::LayerPtr &layer() const;
    /// The sublayer of that name, or null.
    [[nodiscard]] platform::LayerPtr layerNamed(const QString &name) const;
    [[nodiscard]] LayerHostView *layerHost() const { return m_host; }

    void layoutView() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    LayerHostView *m_host; // child
    QList<AppearanceOperation> m_onAppearanceUpdateOperations;
    double m_showResultsDelay = 0.0;
};

/// The text button under the success animation ("Show details"): blue button text in the bold
/// 18-point button style, 15 points in on both sides, with the pointing-hand cursor.
class ShowDetailsButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShowDetailsButton)

public:
    explicit ShowDetailsButton(QWidget *parent = nullptr);

    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo
