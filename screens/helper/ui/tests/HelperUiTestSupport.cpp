/*
 * Runs the helper window's tests on a fake model, a fake desktop and a clock that moves only when
 * told. Scan requests collect in a list and stay open until a test ends one by its index, which
 * plays the model's reports back. The fixture replaces process-wide state, namely the main bundle,
 * the default clock and the launcher's environment, so objects that read it belong between set-up
 * and tear-down. Time advances in small steps with the event loop run in between. The remaining
 * helpers make items under the fixture's root, fill the infos with them and draw widgets into
 * picture files.
 */
#include "screens/helper/ui/tests/HelperUiTestSupport.h"

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace purgo::helper::test {

// --- FakeModel -----------------------------------------------------------------------------------

FakeModel::FakeModel()
    : m_startup(HelperStartupItemsInfo::make(platform::UserDefaults::standard())),
      m_updates(HelperUpdaterInfo::make(platform::UserDefaults::standard())), m_applications(std::make_shared<HelperApplicationsInfo>())
{
    // Each scanner shares its info with the accessor of the same feature, so what a test fills
    // through startup() is also what a reader of scanners() sees.
    m_scanners.emplace(HelperFeature::startupPrograms, std::make_shared<FakeScanner>(m_startup));
    m_scanners.emplace(HelperFeature::update, std::make_shared<FakeScanner>(m_updates));
    m_scanners.emplace(HelperFeature::unusedApps, std::make_shared<FakeScanner>(m_applications));
}

void FakeModel::scanFeature(HelperFeature feature, bool silent, std::function<void()> completion)
{
    // The completion is stored and not called: the scan counts as running until finish() is given
    // this request's index.
    m_requests.push_back({{feature}, silent, true, std::move(completion), false});
}

void FakeModel::scanFeatures(const QList<HelperFeature> &features, bool silent)
{
    m_requests.push_back({features, silent, false, {}, false});
}

// The assertions return from this function only and the calling test goes on, with the failure
// recorded. Ending a request twice is a failure too.
void FakeModel::finish(size_t index)
{
    ASSERT_LT(index, m_requests.size());
    Request &request = m_requests[index];
    ASSERT_FALSE(request.finished);
    request.finished = true;
    if (request.single) {
        if (request.completion)
            request.completion();
        return;
    }
    // Locked once and held through all the reports, so the listener cannot go away between two of
    // them. Without a listener the request still counts as finished.
    const auto observer = m_listener.lock();
    if (!observer)
        return;
    for (const HelperFeature feature : request.features)
        observer->featureScanDidFinish(feature);
    observer->scanDidFinish(request.features);
}

size_t FakeModel::fullRescans() const
{
    // Finished requests count as well as open ones. After two single-feature scans and one
    // scanFeatures() call the result is 1.
    return size_t(std::count_if(m_requests.begin(), m_requests.end(), [](const Request &r) { return !r.single; }));
}

// --- UiFixture -----------------------------------------------------------------------------------

void UiFixture::SetUp()
{
    StartupFixture::SetUp();
    if (HasFatalFailure())
        return;
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_HELPER_BUNDLE));
    // The pointer away from the test's windows: a row under it counts as seen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen->geometry().bottomRight());
    // Starts at the real present time and then stands still. It becomes the default before the
    // model is made, so whatever asks for the default clock from here on gets this one.
    m_clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
    platform::Clock::setDefaultClock(m_clock);
    // The main application encloses the helper and does not run.
    m_desktop = std::make_shared<FakeMainAppEnvironment>();
    const QString main = makeBundle(m_root + QStringLiteral("/Applications/Purgo.app"),
                                    {{QStringLiteral("CFBundleIdentifier"), PGLauncher::mainAppBundleIdentifier}});
    // Only a path inside the main application's bundle: nothing is made there, and the desktop's
    // bundle table knows the main application alone.
    m_desktop->ownBundle = main + QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app");
    m_desktop->bundles.insert(main, platform::Bundle::atPath(main));
    PGLauncher::setEnvironment(m_desktop);
    m_model = std::make_shared<FakeModel>();
}

void UiFixture::TearDown()
{
    // The model is released while the manual clock and the launcher's environment are still in
    // place; the defaults come back only afterwards.
    m_model.reset();
    PGLauncher::setEnvironment(nullptr);
    // GoogleTest runs the tear-down even after a fatal failure in the set-up, and the clock may
    // then not have been made.
    if (m_clock)
        m_clock->cancelAllTimers();
    platform::Clock::setDefaultClock(nullptr);
    platform::Bundle::setMainBundlePath({});
    StartupFixture::TearDown();
}

void UiFixture::advance(qint64 ms)
{
    // In steps, so that what a due task queues on the main thread runs before the next one.
    for (qint64 done = 0; done < ms;) {
        // At most 100 ms at a time: 250 ms go as 100, 100 and 50. With 0 ms the loop does not run,
        // so no events are handled either.
        const qint64 step = std::min<qint64>(ms - done, 100);
        m_clock->advance(step);
        done += step;
        settle();
    }
}

void UiFixture::settle()
{
    // Several rounds, because an event may post another one. This does not wait for work on other
    // threads; the tests use waitUntil() for that.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QImage UiFixture::grab(QWidget *widget, const QString &name)
{
    // The blocks' expanding and collapsing take 0.2 s of real time.
    processEventsFor(260);
    settle();
    QImage image = widget->grab().toImage();
    // A sheet shows in a window of its own over this one: the picture holds both, as seen.
    QWidget *sheet = widget->isWindow() ? tq_topSheet(widget) : nullptr;
    if (sheet && sheet != widget && sheet->isVisible()) {
        const QImage over = sheet->grab().toImage();
        const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
        const QRect own(QPoint(0, 0), widget->size());
        const QRect shown(widget->mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0))), sheet->size());
        // The sheet may reach past the window, so the canvas covers both. For a 400x300 window and
        // a 300x200 sheet at (50, -20) it is 400x320, with the window drawn at (0, 20) and the
        // sheet at (50, 0); at a ratio of 2 it has 800x640 pixels.
        const QRect both = own.united(shown);
        QImage canvas(both.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        // From here on the painter works in logical units, which is why the rectangles below are
        // not multiplied by the ratio.
        canvas.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, and the corners that neither picture covers would
        // show them.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage(QRectF(own.translated(-both.topLeft())), image);
        painter.drawImage(QRectF(shown.translated(-both.topLeft())), over);
        painter.end();
        image = canvas;
    }
    const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // A picture that cannot be saved fails the test but is still returned, so the caller's own
    // checks go on.
    EXPECT_TRUE(image.save(folder + QStringLiteral("/helper-") + name + QStringLiteral(".png")));
    return image;
}

std::vector<HelperStartupItemControllerPtr> UiFixture::agents(const QList<std::pair<QString, bool>> &labels)
{
    std::vector<HelperStartupItemControllerPtr> controllers;
    for (const auto &[label, enabled] : labels) {
        auto controller = HelperStartupItemController::make(makeAgent(label, enabled), QStringLiteral("com.quillory.Purgo-Tri-Monitor"),
                                                            QStringLiteral("com.quillory.Purgo-Tri-UIHelper"));
        EXPECT_TRUE(controller);
        // Added even if the check above failed, so the positions keep matching the labels.
        controllers.push_back(controller);
    }
    return controllers;
}

std::vector<std::shared_ptr<ApplicationUpdate>> UiFixture::updatesOf(const QStringList &names, bool canBeUpdated)
{
    std::vector<std::shared_ptr<ApplicationUpdate>> updates;
    for (const QString &name : names) {
        // The name "Alpha" gives Alpha.app with the identifier com.example.alpha; the update below
        // repeats both, so it matches the application on disk.
        const QString path = makeApp(name + QStringLiteral(".app"), QStringLiteral("com.example.") + name.toLower());
        ApplicationUpdateValues values;
        values.path = path;
        values.bundleID = QStringLiteral("com.example.") + name.toLower();
        values.currentVersion = QStringLiteral("1.0");
        values.updateVersion = QStringLiteral("2.0");
        values.canBeUpdated = canBeUpdated;
        updates.push_back(ApplicationUpdate::make(values));
    }
    return updates;
}

std::vector<HelperAppItemPtr> UiFixture::unusedApps(const QStringList &names)
{
    std::vector<HelperAppItemPtr> items;
    for (const QString &name : names) {
        const QString path = makeApp(name + QStringLiteral(".app"), QStringLiteral("com.example.") + name.toLower());
        items.push_back(std::make_shared<HelperAppItem>(100'000'000, path, QStringLiteral("com.example.") + name.toLower()));
    }
    return items;
}

void UiFixture::fillStartup(const HelperStartupItemsInfoPtr &info, const std::vector<HelperStartupItemControllerPtr> &controllers)
{
    info->trackItems(controllers);
    info->updateItems(controllers);
    // Ends the scan once the items are in; settle() then runs whatever these calls queued before
    // the caller looks.
    info->endScan();
    settle();
}

void UiFixture::fillUpdates(const HelperUpdaterInfoPtr &info, const std::vector<std::shared_ptr<ApplicationUpdate>> &updates)
{
    info->setUpdates(updates);
    settle();
}

void UiFixture::fillApplications(const HelperApplicationsInfoPtr &info, const std::vector<HelperAppItemPtr> &unused, qint64 installed,
                                 std::uint64_t installedSize)
{
    UnusedAppsInfo apps;
    apps.items = unused;
    // Count and total are derived from the list: three items of 100,000,000 bytes give 3 and
    // 300,000,000. The installed figures are passed on as given and are not compared with the
    // list.
    apps.count = qint64(unused.size());
    for (const auto &item : unused)
        apps.totalSize += item->size();
    // The size comes first here and the number second, the reverse of this function's own
    // parameters.
    info->setResult(TotalApplicationsInfo{installedSize, installed}, std::move(apps));
    info->notifyListeners();
    settle();
}

} // namespace purgo::helper::test
