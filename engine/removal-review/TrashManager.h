#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/apps/protocols/ScreenState.h"
#include "engine/files/SelectionRecords.h"
#include "engine/removal-review/ReviewRequest.h"

#include <memory>
#include <optional>

namespace purgo {

class ApplicationsListProtocol;
class RemoverDisplayInfo;

/// The entry into removal for the main window's screens: what is selected on a screen (for the
/// bottom bar and the remove button), which request the selection makes, and the filling of a
/// review model from a request. The four summaries (applications, remains, extensions,
/// updates) are recomputed on the next read after `markAsChanged`.
///
///     TrashManager::sharedInstance()->markAsChanged();
///     const auto info = TrashManager::sharedInstance()->selectionInfoForScreenState(ScreenStateRemains);
///
/// Main thread.
class TrashManager final
{
public:
    TrashManager() { clearInfo(); }
    [[nodiscard]] static std::shared_ptr<TrashManager> sharedInstance();
    /// Replaces the shared instance (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<TrashManager> manager);

    void clearInfo();
    void markAsChanged() { m_isChanged = true; }

    [[nodiscard]] const CategorySelectionInfo &applications();
    [[nodiscard]] const CategorySelectionInfo &leftOvers();
    [[nodiscard]] const CategorySelectionInfo &extensions();
    [[nodiscard]] const CategorySelectionInfo &updates();
    [[nodiscard]] std::int64_t totalSize();
    [[nodiscard]] bool isAllSizeKnown();
    [[nodiscard]] std::int64_t countOfSelectedItems();

    /// The application the applications screen shows for uninstall while expert mode is off;
    /// held weakly. None once the list it came from no longer holds it (it was removed, or a
    /// rescan replaced the list).
    [[nodiscard]] AppsContainerPtr applicationToUninstall() const;
    void setApplicationToUninstall(const AppsContainerPtr &app) { m_applicationToUninstall = app; }

    [[nodiscard]] std::optional<CategorySelectionInfo> selectionInfoForScreenState(std::uint32_t state);
    /// A selection request for the applications, remains and extensions screens; none for others.
    [[nodiscard]] ReviewRequestPtr buildCurrentSelectionReviewRequestForScreenState(std::uint32_t state);
    [[nodiscard]] ReviewRequestPtr buildCurrentSelectionReviewRequest(ReviewRequestMode mode);
    /// Fills the model through the collector and starts the size calculation of its rows.
    void fillRemoverDisplayInfo(RemoverDisplayInfo &info, const ReviewRequest *request);

    void saveSelectedInfoToObject(CategorySelectionInfo &info, ApplicationsListProtocol *list);
    void saveExtensionsSelectionInfoToObject(CategorySelectionInfo &info);
    void saveUpdaterInfoToObject(CategorySelectionInfo &info);

private:
    void updateInfo();

    bool m_isChanged = false;
    std::int64_t m_totalSize = 0;
    bool m_isAllSizeKnown = true;
    std::int64_t m_countOfSelectedItems = 0;
    std::weak_ptr<AppsContainer> m_applicationToUninstall;
    CategorySelectionInfo m_applications;
    CategorySelectionInfo m_leftOvers;
    CategorySelectionInfo m_extensions;
    CategorySelectionInfo m_updates;
};

} // namespace purgo
