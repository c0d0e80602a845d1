#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

#include <memory>

namespace purgo {

/// The controller of a ready-made blurred background: its form ("AdaptiveBlendViewController")
/// holds a `ColoredView` whose first subview is a `VisualEffectView`. Once woken it shows the
/// blur and clears the coloured view's background, so that the blur is what shows.
class AdaptiveBlendViewController final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveBlendViewController)

public:
    explicit AdaptiveBlendViewController(const QString &nibName = QStringLiteral("AdaptiveBlendViewController"),
                                         QObject *parent = nullptr);

    [[nodiscard]] const DynamicColor &oldOSBackgroundColor() const { return m_oldOSBackgroundColor; }
    /// Stores the colour; the root view's background stays clear (loading the view if needed).
    void setOldOSBackgroundColor(const DynamicColor &colour);

    /// Shows the blur and clears the background (the form runs it once built).
    void awakeFromNib();

private:
    void applyClearBackground();

    DynamicColor m_oldOSBackgroundColor{QColor(Qt::transparent)};
};

/// A view that embeds an `AdaptiveBlendViewController`'s view, pinned to its width, height,
/// leading and top edges, once woken from its form (`awakeFromNib`).
class AdaptiveBlendViewControllerContainer final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveBlendViewControllerContainer)

public:
    explicit AdaptiveBlendViewControllerContainer(QWidget *parent = nullptr);

    [[nodiscard]] AdaptiveBlendViewController &contentController() const { return *m_contentController; }
    [[nodiscard]] const DynamicColor &oldOSBackgroundColor() const { return m_contentController->oldOSBackgroundColor(); }
    void setOldOSBackgroundColor(const DynamicColor &colour) { m_contentController->setOldOSBackgroundColor(colour); }

    void awakeFromNib() override;

private:
    std::unique_ptr<AdaptiveBlendViewController> m_contentController;
};

/// Registers the form "AdaptiveBlendViewController" (start-up wiring and tests).
void registerAdaptiveBlendForm();

} // namespace purgo
