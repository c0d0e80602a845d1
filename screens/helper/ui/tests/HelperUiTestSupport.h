#pragma once

// Shared by the helper window's tests: a model whose scans the test ends, with the features' real
// category infos; a desktop that records what the launcher asks of it; a root with the built
// helper as the main bundle and a manual clock; pictures under build/artefacts.

#include "engine/helper/applications/HelperApplicationsScanner.h"
#include "engine/helper/startup/HelperStartupItemsScanner.h"
#include "engine/helper/startup/tests/StartupTestSupport.h"
#include "screens/helper/ui/PGLauncher.h"
#include "engine/helper/updates/HelperUpdaterScanner.h"
#include "platform/Clock.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo::helper::test {

/// A scanner of a real info that only records its requests.
class FakeScanner final : public HelperModelScanner
{
public:
    explicit FakeScanner(HelperAppModelCategoryInfoPtr info) : m_info(std::move(info)) {}
    [[nodiscard]] HelperAppModelCategoryInfoPtr info() const override { return m_info; }
    void scan(bool, Completion completion) override { completion(); }

private:
    HelperAppModelCategoryInfoPtr m_info;
};

/// A model whose requests the test sees and ends.
class FakeModel final : public HelperAppModel
{
public:
    struct Request
    {
        QList<HelperFeature> features;
        bool silent = false;
        bool single = false;
        std::function<void()> completion; // a single feature's
        bool finished = false;
    };

    FakeModel();

    void setListener(const std::weak_ptr<HelperAppModelObserver> &listener) override { m_listener = listener; }
    [[nodiscard]] std::shared_ptr<HelperAppModelObserver> listener() const override { return m_listener.lock(); }
    void scanFeature(HelperFeature feature, bool silent, std::function<void()> completion) override;
    void scanFeatures(const QList<HelperFeature> &features, bool silent) override;
    [[nodiscard]] const Scanners &scanners() const override { return m_scanners; }

    /// Ends request `index` as the model would: a single feature's completion, or every
    /// feature's report and then the whole scan's.
    void finish(size_t index);
    [[nodiscard]] std::vector<Request> &requests() { return m_requests; }
    [[nodiscard]] size_t fullRescans() const;

    [[nodiscard]] const HelperStartupItemsInfoPtr &startup() const { return m_startup; }
    [[nodiscard]] const HelperUpdaterInfoPtr &updates() const { return m_updates; }
    [[nodiscard]] const HelperApplicationsInfoPtr &applications() const { return m_applications; }

private:
    std::weak_ptr<HelperAppModelObserver> m_listener;
    HelperStartupItemsInfoPtr m_startup;
    HelperUpdaterInfoPtr m_updates;
    HelperApplicationsInfoPtr m_applications;
    Scanners m_scanners;
    std::vector<Request> m_requests;
};

/// A desktop for the launcher: what runs, what is where, and what was asked.
class FakeMainAppEnvironment final : public MainAppEnvironment
{
public:
    std::optional<RunningApp> running;
    QString ownBundle;
    QHash<QString, platform::BundlePtr> bundles;
    std::optional<QString> registered;
    QStringList existing;
    bool launchSucceeds = true;

    struct Launch
    {
        QUrl url;
        QStringList arguments;
    };
    QList<Launch> launches;
    QList<QVariantMap> posts;
    QList<QUrl> openedURLs;

    std::optional<RunningApp> runningApplication(const QString &) const override { return running; }
    platform::BundlePtr bundleAtPath(const QString &path) const override { return bundles.value(path); }
    std::optional<QString> registeredPath(const QString &) const override { return registered; }
    bool fileExists(const QString &path) const override { return existing.contains(path); }
    QString ownBundlePath() const override { return ownBundle; }
    bool launchApplication(const QUrl &url, const QStringList &arguments) override
    {
        launches.append({url, arguments});
        return launchSucceeds;
    }
    void postSectionSelection(const QVariantMap &userInfo) override { posts.append(userInfo); }
    bool openURL(const QUrl &url) override
    {
        openedURLs.append(url);
        return true;
    }
};

/// A root with the helper's suite, the built helper as the main bundle (its images and texts), a
/// manual default clock and a launcher that records, with the main application in the root's
/// "/Applications" enclosing the helper and not running.
class UiFixture : public StartupFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Moves the clock on and runs the events that fall due.
    void advance(qint64 ms);
    /// Runs the main thread's pending events a few times.
    static void settle();
    /// Draws `widget`, once its blocks have ended their animations, and keeps the picture under
    /// build/artefacts/helper-<name>.png.
    static QImage grab(QWidget *widget, const QString &name);

    /// Startup controllers of launch agents with these labels, on or off.
    std::vector<HelperStartupItemControllerPtr> agents(const QList<std::pair<QString, bool>> &labels);
    /// Updates of applications made in the root's "/Applications".
    std::vector<std::shared_ptr<ApplicationUpdate>> updatesOf(const QStringList &names, bool canBeUpdated = true);
    /// Unused applications made in the root's "/Applications", 100 MB each.
    std::vector<HelperAppItemPtr> unusedApps(const QStringList &names);

    /// The infos as a finished scan leaves them.
    static void fillStartup(const HelperStartupItemsInfoPtr &info, const std::vector<HelperStartupItemControllerPtr> &controllers);
    static void fillUpdates(const HelperUpdaterInfoPtr &info, const std::vector<std::shared_ptr<ApplicationUpdate>> &updates);
    static void fillApplications(const HelperApplicationsInfoPtr &info, const std::vector<HelperAppItemPtr> &unused,
                                 qint64 installed, std::uint64_t installedSize);

    std::shared_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<FakeMainAppEnvironment> m_desktop;
    /// A model over the features' real infos, in the root's suite.
    std::shared_ptr<FakeModel> m_model;
};

} // namespace purgo::helper::test
