/*
 * Checks how an app's security state is derived, how a company name is found from signing
 * certificates or a bundle identifier, and how both reach the rest of the engine. The first tests
 * call plain functions on fixed values. The name tests build bundles on disk through the fixture
 * and either pass in a counting certificate source or write signing records beside the bundles.
 * Asynchronous answers arrive on the main queue, so these tests must drain that queue themselves
 * while they wait. The last test changes process-wide services and clears the sandbox hook at its
 * end.
 */
#include "engine/apps-model/AppSecurityState.h"
#include "engine/apps-model/CompanyNameManager.h"
#include "engine/apps-model/SecurityServices.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/files/FileLayerServices.h"
#include "platform/CodeSigning.h"
#include "platform/PropertyList.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

using namespace purgo;
using namespace purgo::test;

namespace {

TEST(SecurityStateTest, StateOfNotarisationAndDeveloperName)
{
    struct Row
    {
        // Both inputs are optional because "not known yet" differs from a known value. For the
        // developer, nullopt means no answer, while an engaged empty string means the lookup
        // finished and found no name.
        std::optional<NotarizationState> notarization;
        std::optional<QString> developer;
        AppSecurityState expected;
    };
    const QString name = QStringLiteral("Example Ltd");
    // An empty developer name outweighs the notarisation: even appStore with an empty name gives
    // fullyInsecure. Otherwise insecure notarisation gives partlyInsecure, with or without a name.
    // A missing or unknown notarisation is not held against the app, so two absent inputs give
    // secure.
    const std::vector<Row> rows = {
        {NotarizationState::insecure, std::nullopt, AppSecurityState::partlyInsecure},
        {NotarizationState::appStore, QString(), AppSecurityState::fullyInsecure},
        {NotarizationState::insecure, QString(), AppSecurityState::fullyInsecure},
        {NotarizationState::unknown, name, AppSecurityState::secure},
        {NotarizationState::insecure, name, AppSecurityState::partlyInsecure},
        {std::nullopt, std::nullopt, AppSecurityState::secure},
        {std::nullopt, QString(), AppSecurityState::fullyInsecure},
        {NotarizationState::notarizedDeveloperID, std::nullopt, AppSecurityState::secure},
    };
    for (const Row &row : rows) {
        // The trace prints -1 for an absent notarisation and "none" for an absent developer, so an
        // empty developer shows as a blank and the two cases can be told apart in a failure.
        SCOPED_TRACE(::testing::Message() << (row.notarization ? int(*row.notarization) : -1) << " "
                                          << (row.developer ? row.developer->toStdString() : "none"));
        EXPECT_EQ(makeSecurityState(row.notarization, row.developer), row.expected);
    }
}

TEST(SecurityStateTest, ImagesHintsAndRawValues)
{
    // The secure state has nothing to show: a null image, an empty hint and no submessage at all,
    // rather than an empty one.
    EXPECT_TRUE(warningImage(AppSecurityState::secure).isNull());
    EXPECT_FALSE(isInsecure(AppSecurityState::secure));
    EXPECT_TRUE(hintText(AppSecurityState::secure).isEmpty());
    EXPECT_FALSE(hintSubmessage(AppSecurityState::secure));

    for (const AppSecurityState state : {AppSecurityState::partlyInsecure, AppSecurityState::fullyInsecure}) {
        EXPECT_FALSE(warningImage(state).isNull());
        EXPECT_TRUE(isInsecure(state));
    }
    // The two insecure states share one image, so the texts alone tell the user which applies.
    EXPECT_EQ(warningImage(AppSecurityState::partlyInsecure), warningImage(AppSecurityState::fullyInsecure));
    EXPECT_TRUE(hintText(AppSecurityState::partlyInsecure).startsWith(QStringLiteral("This app comes from an identified developer")));
    EXPECT_TRUE(hintText(AppSecurityState::fullyInsecure).contains(QStringLiteral("<b>not digitally signed</b>")));
    EXPECT_TRUE(hintSubmessage(AppSecurityState::partlyInsecure)->contains(QStringLiteral("Risk is lower")));
    EXPECT_TRUE(hintSubmessage(AppSecurityState::fullyInsecure)->contains(QStringLiteral("consider removing it")));

    // Raw values run from 0 to 2. The numbers just outside, 3 and -1, give an empty optional
    // instead of being clamped to a neighbouring state.
    EXPECT_EQ(appSecurityStateFromRawValue(2), AppSecurityState::fullyInsecure);
    EXPECT_FALSE(appSecurityStateFromRawValue(3));
    EXPECT_FALSE(appSecurityStateFromRawValue(-1));
    // The integer forms give the same answers.
    for (const std::int64_t raw : {0, 1, 2}) {
        // Dereferencing needs a raw value inside the valid range, which is why the loop stops at
        // 2.
        const AppSecurityState state = *appSecurityStateFromRawValue(raw);
        EXPECT_EQ(AppSecurityStateObjC::isInsecureFor(raw), isInsecure(state));
        EXPECT_EQ(AppSecurityStateObjC::hintTextFor(raw), hintText(state));
        EXPECT_EQ(AppSecurityStateObjC::hintSubmessageFor(raw), hintSubmessage(state));
        EXPECT_EQ(AppSecurityStateObjC::warningImageFor(raw), warningImage(state));
    }
}

/// Certificates by bundle path, and how often each path was read.
class FakeSignatures
{
public:
    void sign(const QString &path, const QStringList &certificates)
    {
        // Signing the same path again replaces its certificate list. The lock lets a reader run on
        // another thread while the test signs bundles or asks for counts.
        std::lock_guard guard(m_lock);
        m_certificates.insert(path, certificates);
    }
    [[nodiscard]] int reads(const QString &path) const
    {
        std::lock_guard guard(m_lock);
        // value() gives 0 for a path that was never read and adds no entry, so this can stay
        // const.
        return m_reads.value(path);
    }
    CompanyNameManager::CertificateReader reader()
    {
        // The returned function captures this, so the fake must outlive every manager holding it.
        // In the fixture it is a member, while managers are locals of the test body and go first.
        return [this](const QString &path) {
            std::lock_guard guard(m_lock);
            // The read is counted even when the path has no certificates. Such a path yields an
            // empty list, so a bundle is left unsigned simply by never calling sign() for it.
            ++m_reads[path];
            return m_certificates.value(path);
        };
    }

private:
    mutable std::mutex m_lock;
    QHash<QString, QStringList> m_certificates;
    QHash<QString, int> m_reads;
};

class CompanyNameTest : public ModelFixture
{
protected:
    FakeSignatures m_signatures;
};

TEST_F(CompanyNameTest, NamesFromCertificatesAndIdentifiers)
{
    const QString developerId = bundle(QStringLiteral("Applications/Editor.app"), QStringLiteral("com.example.editor"));
    m_signatures.sign(developerId, {QStringLiteral("Developer ID Application: Example Ltd (AB12CD34EF)"),
                                    QStringLiteral("Developer ID Certification Authority")});
    const QString noBracket = bundle(QStringLiteral("Applications/Plain.app"), QStringLiteral("com.example.plain"));
    m_signatures.sign(noBracket, {QStringLiteral("  Developer ID Application: Plain Works  ")});
    const QString store = bundle(QStringLiteral("Applications/Viewer.app"), QStringLiteral("com.examplecorp.Viewer"));
    m_signatures.sign(store, {QStringLiteral("Apple Mac OS Application Signing")});
    const QString emptyName = bundle(QStringLiteral("Applications/Blank.app"), QStringLiteral("org.blank-tools.Blank"));
    m_signatures.sign(emptyName, {QStringLiteral("Developer ID Application:   ")});
    // No certificates are registered for this bundle or for the shim below it, yet their expected
    // names differ.
    const QString unsignedApp = bundle(QStringLiteral("Applications/Loose.app"), QStringLiteral("com.loose.app"));
    const QString shim = bundle(QStringLiteral("Applications/Chrome Apps/Docs.app"), QStringLiteral("com.browsermaker.Browser.app.abcdef"));
    const QString dotless = bundle(QStringLiteral("Applications/Solo.app"), QStringLiteral("solotool"));
    m_signatures.sign(dotless, {QStringLiteral("Some Authority")});
    const QString noIdentifier = bundle(QStringLiteral("Applications/Nameless.app"), QString());
    m_signatures.sign(noIdentifier, {QStringLiteral("Some Authority")});

    struct Row
    {
        QString path;
        QString name;
    };
    // A "Developer ID Application:" certificate supplies the name with spaces and the bracketed
    // team code removed. With other certificates, or a blank name, the second part of the
    // identifier is used with capitals added: "org.blank-tools.Blank" gives "Blank-Tools". An
    // identifier without dots is kept as it is. An unsigned app gets an empty name despite its
    // identifier, but the unsigned shim still takes "Browsermaker" from its own.
    const std::vector<Row> rows = {
        {developerId, QStringLiteral("Example Ltd")},
        {noBracket, QStringLiteral("Plain Works")},
        {store, QStringLiteral("Examplecorp")},
        {emptyName, QStringLiteral("Blank-Tools")},
        {unsignedApp, QString()},
        {shim, QStringLiteral("Browsermaker")},
        {dotless, QStringLiteral("solotool")},
        {noIdentifier, QString()},
        {path(QStringLiteral("Applications/Missing.app")), QString()},
    };
    const CompanyNameManager::CertificateReader reader = m_signatures.reader();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(CompanyNameManager::calculateCompanyName(row.path, reader), row.name);
    }
    EXPECT_EQ(CompanyNameManager::calculateCompanyName(developerId, {}), QString()) << "no reader: unsigned";

    // Two kinds of missing name are kept apart here. Certificates without a developer name leave
    // room for the identifier fallback, whereas hasCertificates being false marks the bundle as
    // unsigned.
    const CompanyNameManager::CertificateName leaf = CompanyNameManager::readDeveloperIdCommonName(store, reader);
    EXPECT_TRUE(leaf.hasCertificates);
    EXPECT_FALSE(leaf.name);
    EXPECT_FALSE(CompanyNameManager::readDeveloperIdCommonName(unsignedApp, reader).hasCertificates);
}

TEST_F(CompanyNameTest, LookupsAreCachedPerPathAndAnsweredOnTheCallbackQueue)
{
    const QString app = bundle(QStringLiteral("Applications/Editor.app"), QStringLiteral("com.example.editor"));
    m_signatures.sign(app, {QStringLiteral("Developer ID Application: Example Ltd (AB12CD34EF)")});
    CompanyNameManager manager(m_signatures.reader());

    // The counter is raised after the name is appended, so reaching the expected count means the
    // names are already stored. The callbacks hold references to these locals, so each fetch is
    // followed by a wait before the test ends.
    std::atomic<int> answered{0};
    QStringList names;
    const auto fetch = [&](AppSecurityOperationPriority priority) {
        manager.fetchCompanyName(app, priority, platform::DispatchQueue::main(), [&](const QString &name) {
            EXPECT_TRUE(platform::isMainThread());
            names.append(name);
            ++answered;
        });
    };
    const auto waitFor = [&](int count) {
        const QDeadlineTimer deadline(10000);
        // Callbacks are queued for the main thread, so sleeping here would never let them run. The
        // ten-second deadline turns a lost answer into a failure instead of a hang.
        while (answered.load() < count && !deadline.hasExpired())
            drainMainQueue();
        ASSERT_EQ(answered.load(), count);
    };

    fetch(AppSecurityOperationPriority::background);
    // The first answer must arrive before the next lookups start. Otherwise they could overlap
    // with the first one and would say nothing about a filled cache.
    waitFor(1);
    // The count is taken as a baseline rather than fixed at 1, because a single lookup may read
    // the certificates more than once.
    const int readsAfterFirst = m_signatures.reads(app);
    EXPECT_GE(readsAfterFirst, 1);
    fetch(AppSecurityOperationPriority::urgent);
    fetch(AppSecurityOperationPriority::background);
    waitFor(3);
    EXPECT_EQ(m_signatures.reads(app), readsAfterFirst) << "later lookups come from the cache";
    EXPECT_EQ(names, QStringList(3, QStringLiteral("Example Ltd")));
}

/// A signing record as the bundle's builder writes it.
void writeSigningRecord(const QString &bundle, const QStringList &certificates, const QVariantMap &entitlements)
{
    const QVariantMap record{{QStringLiteral("Requirements"), QStringList{QStringLiteral("anchor apple generic")}},
                             {QStringLiteral("Certificates"), certificates},
                             {QStringLiteral("Entitlements"), entitlements}};
    // The record goes to the path that CodeSigning itself names for the bundle, so the installed
    // services find it without the fake reader.
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::CodeSigning::recordPath(bundle), record,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
}

TEST_F(CompanyNameTest, StartUpConnectsTheSecurityEntryAndTheSandboxTestToSignatures)
{
    const QString boxed = bundle(QStringLiteral("Applications/Boxed.app"), QStringLiteral("com.example.boxed"));
    writeSigningRecord(boxed, {QStringLiteral("Developer ID Application: Example Ltd (AB12CD34EF)")},
                       {{QStringLiteral("com.apple.security.app-sandbox"), true}});
    const QString open = bundle(QStringLiteral("Applications/Open.app"), QStringLiteral("com.example.open"));
    // The entitlement here is the string "true", not a boolean, to show that a value which merely
    // converts to true does not count as sandboxed.
    writeSigningRecord(open, {QStringLiteral("Developer ID Application: Open Works (ZZ12CD34EF)")},
                       {{QStringLiteral("com.apple.security.app-sandbox"), QStringLiteral("true")}});
    const QString unsignedApp = bundle(QStringLiteral("Applications/Plain.app"), QString());

    // This has to run before the installation, since it relies on no sandbox test being set in the
    // process.
    EXPECT_FALSE(FileLayerServices::isSandboxedBundle(boxed)) << "nothing installed: no bundle is sandboxed";
    installApplicationSecurityServices();
    EXPECT_TRUE(FileLayerServices::isSandboxedBundle(boxed));
    EXPECT_FALSE(FileLayerServices::isSandboxedBundle(open)) << "the entitlement must be a true boolean";
    EXPECT_FALSE(FileLayerServices::isSandboxedBundle(unsignedApp));
    // The removal data takes its type from the same sandbox test, so this shows the installed hook
    // reaching the removal code as well.
    const auto removed = bundleItem(boxed)->generateRemoveDataForSending();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->type(), RemovedItemDataCollected::SandboxedApplication);

    // The shared entry, made after the installation, answers names from the certificates.
    std::atomic<int> answered{0};
    QHash<QString, std::optional<QString>> names;
    for (const QString &app : {boxed, unsignedApp}) {
        // The path is captured by copy because the loop variable is gone by the time the callback
        // runs. The hash needs no lock, as it is filled on the main thread, which is also the one
        // draining the queue.
        AppSecurityInfoManager::shared()->getCompanyName(app, AppSecurityOperationPriority::urgent,
                                                         [&, app](const std::optional<QString> &name) {
                                                             EXPECT_TRUE(platform::isMainThread());
                                                             names.insert(app, name);
                                                             ++answered;
                                                         });
    }
    const QDeadlineTimer deadline(10000);
    while (answered.load() < 2 && !deadline.hasExpired())
        drainMainQueue();
    ASSERT_EQ(answered.load(), 2);
    EXPECT_EQ(names.value(boxed), std::optional<QString>(QStringLiteral("Example Ltd")));
    // An optional holding an empty string is expected, not nullopt. The difference matters because
    // makeSecurityState treats the empty name as fullyInsecure and nullopt as no answer.
    EXPECT_EQ(names.value(unsignedApp), std::optional<QString>(QString())) << "no certificates: the empty name";
    // The hook is shared by the whole process, so it is emptied to keep later tests from seeing
    // these signatures.
    FileLayerServices::setSandboxTest({});
}

} // namespace
