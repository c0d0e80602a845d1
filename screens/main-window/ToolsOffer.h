#pragma once

#include "screens/selection-info/SelectionCounters.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace purgo {

/// One cross-promotion offer of a main-window owner (the window controller's "Offer1", the
/// applications screen's "Offer2"): whenever the automatic-display setting arrives or changes and
/// the stored choice is this offer's, a presenter is made by the process-wide presenter factory
/// for the offer's link in its test-mode form, and kept; `present` hands the owner's moment to it.
///
///     ToolsOffer offer(QStringLiteral("Offer2"), 22, 2, [this] { return view()->window(); });
///     offer.present();   // when the review panel opens
class ToolsOffer final
{
public:
    ToolsOffer(QString identifier, int linkType, qint64 choice, std::function<QWidget *()> windowBlock);
    ToolsOffer(const ToolsOffer &) = delete;
    ToolsOffer &operator=(const ToolsOffer &) = delete;

    /// The promotion's presenter factory (start-up wiring); until then no offer is made.
    static void setPresenterFactory(SelectionPresenterFactory factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPresenterFactory();

    /// Makes the presenter when the choice is this offer's and the link exists.
    void onToolsAutoShowUpdated();
    /// Asks the presenter to show; nothing without one.
    void present() const;

    [[nodiscard]] const SelectionPresenterPtr &selectionPresenter() const { return m_selectionPresenter; }
    [[nodiscard]] const QString &identifier() const { return m_identifier; }

private:
    const QString m_identifier;
    const int m_linkType;
    const qint64 m_choice;
    const std::function<QWidget *()> m_windowBlock;
    SelectionPresenterPtr m_selectionPresenter;
    platform::ObserverToken m_observer;
};

/// The promotion's launch step of the applications screen (the rating's contact-us block and the
/// launch count), set by the start-up wiring; the screen runs it on its first appearance.
class ApplicationsScreenPromotion final
{
public:
    ApplicationsScreenPromotion() = delete;
    static void setLaunchStep(std::function<void()> step);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasLaunchStep();
    static void runLaunchStep();
};

} // namespace purgo
