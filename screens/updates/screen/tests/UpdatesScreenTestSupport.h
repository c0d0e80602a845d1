#pragma once

// A root for the updates screen's tests: the update UI fixture's main bundle (English texts)
// with the screen's pictures and animation copied from the build, updates made to measure, and
// an updates manager whose scripted readers find exactly the given updates on the root's
// Applications folder, with the screen's list as its display list.

#include "platform/Clock.h"
#include "screens/updates/tests/UpdateUiTestSupport.h"

#include "engine/updates-discovery/UpdatesManager.h"
#include "screens/updates/screen/UpdaterListStructure.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace purgo {
class UpdaterEmptyViewController;
namespace platform {
class ManualClock;
}
} // namespace purgo

namespace purgo::test {

/// What a made update looks like.
struct UpdateSpec
{
    QString name;
    UpdaterItemType type = UpdaterItemType::sparkle;
    quint64 size = 0;
    std::optional<QDateTime> date;
    bool canBeUpdated = true;
    std::optional<QString> description;
    std::optional<QString> dateString;
    std::optional<UpdateInstallRefusal> installRefusal;
};

/// Answers each bundle with the update made for it; `failAll` makes every read a download
/// failure.
class ScriptedUpdateReaders final : public AppUpdateReaderBuilder
{
public:
    Response readUpdate(const platform::BundlePtr &bundle) override;
    QHash<QString, UpdaterItemPtr> updates; // by bundle path
    bool failAll = false;
};

class UpdatesScreenFixture : public UpdateUiFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// An update of "<root>/Applications/<name>.app" from 1.0 to 2.0 (the bundle is written).
    std::shared_ptr<ApplicationUpdate> update(const UpdateSpec &spec);
    /// A manager (shared, also for the review's update items) over `updates`; its list is
    /// `list()`.
    std::shared_ptr<UpdatesManager> makeManager(const std::vector<UpdaterItemPtr> &updates);
    /// One scan to its end, its notices delivered.
    void scan();
    /// Lets queued main-queue work run.
    static void drain();
    /// Lets the manager's selection notice (it comes a moment after the last change, on
    /// `clock`) reach `state` until it shows `expected`, then whatever else is on its way.
    static void waitForSelection(const UpdaterEmptyViewController &state, UpdatesManager::SelectionState expected,
                                 platform::ManualClock &clock);
    /// Grabs `view` to "artefacts/<name>.png" in the build folder.
    static void saveArtefact(QWidget *view, const QString &name);

    [[nodiscard]] const std::shared_ptr<UpdaterListStructure> &list() const { return m_list; }

    std::shared_ptr<UpdatesManager> m_manager;
    std::shared_ptr<UpdaterListStructure> m_list;
    std::shared_ptr<ScriptedUpdateReaders> m_readers;
};

/// Names of the rows an outline-like list shows: "# Section" for sections, the item's name for
/// updates.
[[nodiscard]] QStringList rowNames(const std::vector<UpdaterDisplayItemPtr> &entries, bool withChildren = false);
[[nodiscard]] QStringList itemNames(const std::vector<UpdaterItemPtr> &items);

} // namespace purgo::test
