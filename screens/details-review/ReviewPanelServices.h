#pragma once

#include <QtCore/QString>

#include <functional>

class QObject;

namespace purgo {

/// What the review panel and its rows ask of the application around them. The start-up wiring
/// sets each member as its owner becomes available; an unset member does nothing (answers false)
/// and logs once. GUI thread.
///
///     ReviewPanelServices::shared().setIsMainWindowOpened([] { return mainWindow != nullptr; });
class ReviewPanelServices final
{
public:
    [[nodiscard]] static ReviewPanelServices &shared();

    // Drag-and-drop removal requests: switched off while a panel's removal runs (a nesting count
    // kept by the owner), on again when the panel closes.
    void disableDragAndDrop() const;
    void enableDragAndDrop() const;
    void onRemoveDialogClosed() const;
    void setDisableDragAndDrop(std::function<void()> fn) { m_disableDragAndDrop = std::move(fn); }
    void setEnableDragAndDrop(std::function<void()> fn) { m_enableDragAndDrop = std::move(fn); }
    void setOnRemoveDialogClosed(std::function<void()> fn) { m_onRemoveDialogClosed = std::move(fn); }
    /// Whether the program has set it.
    [[nodiscard]] bool hasDragAndDropHooks() const { return m_disableDragAndDrop && m_enableDragAndDrop && m_onRemoveDialogClosed; }

    /// After a removal of the main window: moves the last recommendation date to the past and
    /// asks for a recommendation over that bottom bar.
    void tryToShowRecommendationWithListener(QObject *bottomBar) const;
    void setTryToShowRecommendationWithListener(std::function<void(QObject *)> fn) { m_tryToShowRecommendation = std::move(fn); }
    /// Whether the program has set it.
    [[nodiscard]] bool hasRecommendationHook() const { return bool(m_tryToShowRecommendation); }

    // The main window, as the application delegate knows it.
    [[nodiscard]] bool isMainWindowOpened() const;
    void makeMainWindowActive() const;
    void createWindowController() const;
    /// Closes the separate removal window of outside requests.
    void closeFastRemoveCtrl() const;
    void setIsMainWindowOpened(std::function<bool()> fn) { m_isMainWindowOpened = std::move(fn); }
    void setMakeMainWindowActive(std::function<void()> fn) { m_makeMainWindowActive = std::move(fn); }
    void setCreateWindowController(std::function<void()> fn) { m_createWindowController = std::move(fn); }
    void setCloseFastRemoveCtrl(std::function<void()> fn) { m_closeFastRemoveCtrl = std::move(fn); }

    /// Opens the system settings pane `paneId` at `anchor` (a startup program's row).
    void revealSettingsPane(const QString &paneId, const QString &anchor) const;
    void setRevealSettingsPane(std::function<void(const QString &, const QString &)> fn) { m_revealSettingsPane = std::move(fn); }

    /// Unsets every member (tests).
    void reset() { *this = ReviewPanelServices(); }

private:
    ReviewPanelServices() = default;

    std::function<void()> m_disableDragAndDrop;
    std::function<void()> m_enableDragAndDrop;
    std::function<void()> m_onRemoveDialogClosed;
    std::function<void(QObject *)> m_tryToShowRecommendation;
    std::function<bool()> m_isMainWindowOpened;
    std::function<void()> m_makeMainWindowActive;
    std::function<void()> m_createWindowController;
    std::function<void()> m_closeFastRemoveCtrl;
    std::function<void(const QString &, const QString &)> m_revealSettingsPane;
};

} // namespace purgo
