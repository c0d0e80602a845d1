// The helper's model with its real scanners in a program of its own, as the end-to-end test runs
// it: the main bundle is a copy of the built helper inside a copy of the main application, the
// system root and the home folder come from PURGO_ROOT and HOME, and the update readers are fakes
// that offer version 99.0 of one application. Scans all three features, optionally adds a launch
// agent and scans the startup programs again, and prints what the infos hold as one JSON line
// ("RESULT {...}") per scan.
//
//   purgo_helper_e2e_probe --bundle <PurgoHelper.app> --update-id <identifier> [--add-agent <label>]

#include "engine/apps/ApplicationDirectoryHooks.h"
#include "programs/helper/app/HelperAppModelImpl.h"
#include "engine/helper/applications/HelperApplicationsScanner.h"
#include "engine/helper/startup/HelperStartupItemsScanner.h"
#include "engine/helper/updates/HelperUpdaterScanner.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/updates-discovery/UpdateReader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

#include <cstdio>

using namespace purgo;
using namespace purgo::helper;

namespace {

// Each instance answers for one bundle. Whether it offers an update is decided when the maker
// builds it, so read() touches no network and gives the same answer every time for the same
// bundle.
class OfferingReader final : public UpdateReader
{
public:
    OfferingReader(platform::BundlePtr bundle, bool offers) : m_bundle(std::move(bundle)), m_offers(offers) {}
    platform::Result<UpdaterItemPtr> read() override
    {
        // An empty pointer inside a successful result means "no update found"; it is not reported
        // as an error.
        if (!m_offers)
            return UpdaterItemPtr();
        ApplicationUpdateValues values;
        values.path = m_bundle->bundlePath();
        values.bundleID = m_bundle->bundleIdentifier();
        // The current version comes from the bundle's own Info.plist, so only the offered version
        // is invented.
        values.currentVersion = m_bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
        values.updateVersion = QStringLiteral("99.0");
        values.canBeUpdated = true;
        return UpdaterItemPtr(ApplicationUpdate::make(values));
    }

private:
    const platform::BundlePtr m_bundle;
    const bool m_offers;
};

// Installs the same maker for every updater item type, so no type is left with a real reader and
// the chosen application gets its offer whichever type it is asked through. Must run before the
// model scans.
void installFakeReaders(const QString &offeredIdentifier)
{
    UpdateReaderMakers makers;
    for (const UpdaterItemType type : allUpdaterItemTypes()) {
        // The identifier is captured by value because the maker is called during the scan, after
        // this function's parameter has gone.
        makers.set(int(type), [offeredIdentifier](const platform::BundlePtr &bundle) -> platform::Result<std::unique_ptr<UpdateReader>> {
            return std::unique_ptr<UpdateReader>(
                std::make_unique<OfferingReader>(bundle, bundle->bundleIdentifier() == offeredIdentifier));
        });
    }
    UpdateReaderMakers::install(makers);
}

// Turns the current contents of the three infos into one object. The key names are a contract with
// HelperEndToEndTest: a renamed key would read there as an empty string, 0 or false, not as an
// error.
QJsonObject describe(const HelperAppModelImpl &model, bool firstStart)
{
    const auto startup = std::dynamic_pointer_cast<HelperStartupItemsInfo>(model.scanners().at(HelperFeature::startupPrograms)->info());
    const auto updates = std::dynamic_pointer_cast<HelperUpdaterInfo>(model.scanners().at(HelperFeature::update)->info());
    const auto applications = std::dynamic_pointer_cast<HelperApplicationsInfo>(model.scanners().at(HelperFeature::unusedApps)->info());

    QJsonArray startupItems;
    for (const auto &controller : startup->controllers())
        startupItems.append(QJsonObject{{"name", controller->name()}, {"key", controller->trackingIdentifier()},
                                        {"enabled", controller->enabled()}, {"new", controller->isNew()}});
    QJsonArray updateItems;
    for (const auto &item : updates->updateItems())
        updateItems.append(QJsonObject{{"path", item->originalItem()->path()}, {"version", item->originalItem()->updateVersion()},
                                       {"new", item->isNew()}});
    QJsonArray unused;
    for (const auto &item : applications->unusedInfo().items)
        unused.append(QJsonObject{{"path", item->path()}, {"bundleID", item->bundleID().value_or(QString())}});
    return QJsonObject{
        {"firstStart", firstStart},
        {"startup", QJsonObject{{"items", startupItems}, {"countofActive", startup->countofActive()},
                                {"badge", startup->state()->badgeCount()}, {"labels", startup->state()->labelsCount()}}},
        {"updates", QJsonObject{{"items", updateItems}, {"badge", updates->state()->badgeCount()}}},
        {"unused", QJsonObject{{"items", unused}, {"count", applications->unusedInfo().count},
                               {"installed", applications->totalInfo().count}}},
    };
}

void print(const QJsonObject &result)
{
    // Compact JSON contains no line breaks, so one scan stays one line. The test splits the output
    // at newlines and cuts off the seven characters of the prefix.
    const QByteArray line = "RESULT " + QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Standard output is fully buffered when it is a pipe; flushing hands over each result at
    // once, even if the next scan never finishes.
    std::fflush(stdout);
}

// Drives the run: start() begins the full scan, scanDidFinish() prints it and then either quits or
// adds the agent and scans once more. setSelf() has to come before start(), which passes m_self on
// as the listener.
class Runner final : public HelperAppModelObserver
{
public:
    explicit Runner(QString agentLabel) : m_agentLabel(std::move(agentLabel)) {}

    void start()
    {
        m_model = HelperAppModelImpl::make();
        // Read before any scan runs, so both printed results carry the value the program started
        // with.
        m_firstStart = std::dynamic_pointer_cast<HelperStartupItemsInfo>(m_model->scanners().at(HelperFeature::startupPrograms)->info())
                           ->state()
                           ->isFirstStart();
        // The listener is set before the scan begins, so that its end cannot be missed.
        m_model->setListener(m_self);
        m_model->scanFeatures(allHelperFeatures(), true);
    }
    void setSelf(const std::shared_ptr<Runner> &self) { m_self = self; }

    // Single features are ignored; describe() needs all three, so printing waits for
    // scanDidFinish().
    void featureScanDidFinish(HelperFeature) override {}
    void scanDidFinish(const QList<HelperFeature> &) override
    {
        print(describe(*m_model, m_firstStart));
        if (m_agentLabel.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        // With the label com.example.added this is
        // <home>/Library/LaunchAgents/com.example.added.plist, the path the test expects as the
        // new item's key.
        const QString agent = platform::SystemRoot::home() + QStringLiteral("/Library/LaunchAgents/") + m_agentLabel + QStringLiteral(".plist");
        (void)platform::PropertyList::writeFile(agent, QVariantMap{{QStringLiteral("Label"), m_agentLabel},
                                                                   {QStringLiteral("Program"), QStringLiteral("/usr/bin/true")}},
                                                platform::PropertyList::Format::Xml);
        // Only the startup programs are scanned again, so the updates and unused parts of the
        // second line still come from the first scan. The callback captures this, which main()
        // keeps alive until the event loop ends.
        m_model->scanFeature(HelperFeature::startupPrograms, true, [this] {
            print(describe(*m_model, m_firstStart));
            QCoreApplication::quit();
        });
    }

private:
    const QString m_agentLabel;
    // Weak, since a shared pointer to itself would keep the runner from ever being destroyed.
    std::weak_ptr<Runner> m_self;
    std::shared_ptr<HelperAppModelImpl> m_model;
    bool m_firstStart = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the argument after the name, or an empty string when the name is absent or comes last.
    // For "probe --bundle X" the name is at 1, the size is 3, and args[2] is returned.
    const auto option = [&](const char *name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    // The bundle path, directory hooks and fake readers are all in place before start() makes the
    // model.
    platform::Bundle::setMainBundlePath(option("--bundle"));
    installApplicationDirectoryUtils();
    installFakeReaders(option("--update-id"));

    auto runner = std::make_shared<Runner>(option("--add-agent"));
    runner->setSelf(runner);
    // Started from the event loop, because quit() has no effect before exec() runs and a scan that
    // ended early would then leave the program waiting.
    QTimer::singleShot(0, [runner] { runner->start(); });
    // Gives up after 120 seconds with status 2, earlier than the test's own limit of 180, so the
    // test sees this message and not just a killed process.
    QTimer::singleShot(120000, [] {
        std::fputs("the scans did not finish in time\n", stderr);
        QCoreApplication::exit(2);
    });
    return QCoreApplication::exec();
}
