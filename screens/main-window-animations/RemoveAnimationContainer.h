#pragma once

#include "toolkit/cocoa/ViewController.h"

#include "platform/animation/Layer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <optional>

namespace purgo {

class AnimateRemoveButton;
class LayerHostView;
class ShowDetailsButton;
class SuccessRemoveResultsAnimationView;

/// What finished: a removal or an update run. Callers pass the raw value.
enum class SuccessOperationsType : int { remove = 0, update = 1 };

/// Turns the review panel into the success screen once a removal or an update run finished:
/// snapshots of the list and its header fade away over the panel, the success animation plays,
/// a "Show details" button slides in, the Remove button is retitled and two groups of the
/// caller's views cross-fade. "Show details" brings the list back and takes the success screen
/// away.
///
///     container->view() is pinned over the panel, then
///     container->runAnimationWithListView(list, header, {counter}, {resultState}, removeButton,
///                                         tr("Close"), 0, removedBytes, removedCount, std::nullopt);
class RemoveAnimationContainer final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoveAnimationContainer)

public:
    static inline const QString NibName = QStringLiteral("RemoveAnimationContainer");
    /// When the Remove button is retitled and the groups cross-fade, seconds after the run starts.
    static constexpr double finishStepDelay = 0.1034310333333333;
    /// How long the two groups cross-fade, seconds.
    static constexpr double finishFadeDuration = 0.39 / 5.0;
    /// The success animation's delay and speed.
    static constexpr double resultsDelay = 0.003550433333333336;
    static constexpr double resultsSpeed = 5.0;

    explicit RemoveAnimationContainer(QObject *parent = nullptr);
    ~RemoveAnimationContainer() override;

    /// Runs the transition (see the class comment). `operationsType` is a raw
    /// `SuccessOperationsType`; another value, a negative size or a missing outlet is a caller's
    /// mistake: logged and the call ignored. A list or header that cannot be captured, or a
    /// header outside any view, leaves everything as it is.
    void runAnimationWithListView(QWidget *listView, QWidget *headerLabel, const QList<QWidget *> &viewsToHideOnFisnih,
                                  const QList<QWidget *> &viewtoShowOnFinish, AnimateRemoveButton *removeButton,
                                  const QString &actionButtonTitle, qint64 operationsType,
                                  qint64 performesOperationsSize, qint64 performesOperationsCount,
                                  const std::optional<QString> &firstUpdatedAppName);

    /// The Show details button's action: the hidden list and header come back and the success
    /// screen leaves its superview.
    void onShowDetailsPressed();

    [[nodiscard]] SuccessRemoveResultsAnimationView *resultsAnimationView() const;
    [[nodiscard]] ShowDetailsButton *showDetailsButton() const;
    [[nodiscard]] const QList<QPointer<QWidget>> &viewsToHide() const { return m_viewsToHide; }
    [[nodiscard]] qint64 removedSize() const { return m_removedSize; }
    [[nodiscard]] qint64 removedCount() const { return m_removedCount; }

    /// The layer of the container's view, which holds the two snapshot layers.
    [[nodiscard]] platform::LayerPtr layer() const;
    /// The layer that drives the Show details button's opacity and offset.
    [[nodiscard]] const platform::LayerPtr &showDetailsButtonLayer() const { return m_buttonLayer; }

    /// The success texts: the title and the (tagged) size text for a finished run.
    struct ResultTexts
    {
        QString title;
        QString size;
    };
    /// A formatted size of exactly two words ("1.2 MB") wrapped in the bold tag; any other text
    /// as it is.
    [[nodiscard]] static QString boldSizeText(const QString &fileSizeText);
    [[nodiscard]] static ResultTexts resultTexts(SuccessOperationsType type, qint64 size, qint64 count,
                                                 const std::optional<QString> &firstUpdatedAppName);

    void loadView() override;

private:
    void layoutButton();
    void applyButtonLayer();

    QPointer<SuccessRemoveResultsAnimationView> m_resultsAnimationView;
    QPointer<ShowDetailsButton> m_showDetailsButton;
    QList<QPointer<QWidget>> m_viewsToHide;
    qint64 m_removedSize = 0;
    qint64 m_removedCount = 0;
    QPointer<LayerHostView> m_layerHost;
    platform::LayerPtr m_buttonLayer;
    QTimer m_buttonTimer;
};

} // namespace purgo
