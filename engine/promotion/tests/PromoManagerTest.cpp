// The promotion manager: the name and version texts, the promotion bookkeeping in the defaults,
// the support e-mail as the mail program gets it, the web search, the first-launch ping and the
// share texts.

#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoSettings.h"
#include "engine/promotion/SharingMessages.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "engine/promotion/tests/PromotionTestSupport.h"
#include "engine/promotion/tests/UploadServer.h"

#include "engine/kb/domains/BundleSubIDManager.h"
#include "engine/kb/store/KnowledgeBaseUpdater.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

#include <future>

namespace purgo {
namespace {

// Fixture that writes a small application bundle and a system version file under the test root,
// from which the code under test takes its texts. recordingManager() replaces mail, browser and
// report building with recorders, and TearDown() clears the static sources that tests replace.
class PromoManagerTest : public test::PromotionFixture
{
protected:
    void SetUp() override
    {
        PromotionFixture::SetUp();
        // 4.2.1 is the release part and 1580 the build in the version texts. Tests that need other
        // values write the dictionary again.
        writeMainBundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.2.1")},
                             {QStringLiteral("TQ_USER_DISPLAYABLE_BUILD_NUMBER"), QStringLiteral("1580")}});
        // The link table is keyed by numbers written as strings. Entry 15 is a prefix to which the
        // encoded search text is appended, so it has to end in "q=".
        writeResource(QStringLiteral("ProductLinks.plist"),
                      {{QStringLiteral("MakerWebHost"), QStringLiteral("quillory.com")},
                       {QStringLiteral("Links"),
                        QVariantMap{{QStringLiteral("13"), QStringLiteral("https://quillory.com/purgo/help#permissions")},
                                    {QStringLiteral("14"), QStringLiteral("https://quillory.com/how-to/sudo")},
                                    {QStringLiteral("15"), QStringLiteral("https://www.google.com/search?q=")}}}});
        // The address becomes the recipient of support mails and the handle goes into a share
        // text. The test of the share texts empties this file to reach the fallback.
        writeResource(QStringLiteral("PromotionSettings.plist"),
                      {{QStringLiteral("SupportAddress"), QStringLiteral("help@quillory.example")},
                       {QStringLiteral("AccountHandle"), QStringLiteral("@maker")}});
        // Fixes the system version in the mail signature, so the expected text does not depend on
        // the machine that runs the test.
        test::writeFile(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                        QByteArrayLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                          "<key>ProductVersion</key><string>14.4.1</string>"
                                          "<key>ProductBuildVersion</key><string>23E224</string></dict></plist>"));
        PromoManager::setArchitectureDescriptionSource([] { return QStringLiteral("Apple Silicon"); });
        // The sub-identifier is process-wide and becomes part of the build text, as in 1580.BH7,
        // so one left over would change the version texts.
        BundleSubIDManager::setSubId(std::nullopt);
    }
    void TearDown() override
    {
        // An empty function removes a replacement. These sources are static: without the reset the
        // next test would run with this one's random draws, open gate or accepted policy, and the
        // policy lambda would still refer to a local variable of a finished test.
        PromoManager::setArchitectureDescriptionSource({});
        PromoDefaults::setRandomSource({});
        PromoDefaults::setAutoshowGateForTesting({});
        // The due flag lasts as long as the process, and the whole test program is one process, so
        // it has to be cleared by hand.
        PromoDefaults::resetKovalaWasDueInThisRun();
        UploadConsent::setPrivacyPolicyAcceptedSource({});
        BundleSubIDManager::setSubId(std::nullopt);
        PromotionFixture::TearDown();
    }

    void writeResource(const QString &name, const QVariantMap &values)
    {
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on and
        // is still reported as failed.
        ASSERT_TRUE(platform::PropertyList::writeFile(m_bundle + QStringLiteral("/Contents/Resources/") + name, values,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
    }

    /// A manager whose e-mails and opened addresses are recorded.
    [[nodiscard]] std::shared_ptr<PromoManager> recordingManager()
    {
        PromoManager::Environment env;
        // The recorders capture this and append to the fixture's lists, so a manager made here
        // must not be used once the fixture is gone.
        env.composeMail = [this](const platform::MailDraft &draft) {
            m_mails.append(draft);
            return platform::Result<void>();
        };
        env.openURL = [this](const QUrl &url) {
            m_opened.append(url);
            return true;
        };
        // No real report is packed: the answer is a fixed path. The detached thread owns the moved
        // callback, so the callback stays valid after this function has returned.
        env.buildReport = [this](const QString &folder, std::function<void(std::optional<QString>)> done) {
            m_reportFolders.append(folder);
            // The report is built elsewhere and answers from another thread.
            std::thread([done = std::move(done)] { done(QStringLiteral("/private/report.zip")); }).detach();
        };
        return PromoManager::make(std::move(env));
    }

    // Runs the event loop until the condition holds, up to 20 ms a turn. After 10 seconds it
    // returns without a failure, so the caller has to assert the result itself.
    static void pumpUntil(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Filled in call order. The mail test clears the list between cases, so its size tells how
    // many messages one call made.
    QList<platform::MailDraft> m_mails;
    QList<QUrl> m_opened;
    QStringList m_reportFolders;
};

TEST_F(PromoManagerTest, VersionTextsFromTheInfoDictionary)
{
    EXPECT_EQ(PromoManager::getAppName(), QStringLiteral("Purgo"));
    EXPECT_EQ(PromoManager::getAppShortName(), QStringLiteral("Purgo"));
    EXPECT_EQ(PromoManager::getAppBuildVersion(), QStringLiteral("1580"));
    // The flag decides the leading v; the brackets around the build are there either way. The
    // variant without a parameter adds the word Full.
    EXPECT_EQ(PromoManager::getAppReleaseVersionWithBuildNumberWithMarks(false), QStringLiteral("4.2.1 (1580)"));
    EXPECT_EQ(PromoManager::getAppReleaseVersionWithBuildNumberWithMarks(true), QStringLiteral("v4.2.1 (1580)"));
    EXPECT_EQ(PromoManager::getAppReleaseVersionWithBuildNumber(), QStringLiteral("4.2.1 (1580) Full"));
    // The sub-identifier is joined to the build with a dot and leaves the release part alone.
    BundleSubIDManager::setSubId(QStringLiteral("BH7"));
    EXPECT_EQ(PromoManager::getAppBuildVersionWithSubId(), QStringLiteral("1580.BH7"));
    EXPECT_EQ(PromoManager::getAppReleaseVersionWithBuildNumber(), QStringLiteral("4.2.1 (1580.BH7) Full"));

    // An invalid QVariant stands for a missing build. Marks are asked for below, yet no v appears,
    // because the fallback is the bare release number.
    writeMainBundleInfo({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.2.1")},
                         {QStringLiteral("TQ_USER_DISPLAYABLE_BUILD_NUMBER"), QVariant()}});
    EXPECT_EQ(PromoManager::getAppReleaseVersionWithBuildNumberWithMarks(true), QStringLiteral("4.2.1"))
        << "without a build, the release part alone";

    const auto manager = PromoManager::make();
    struct Row
    {
        const char *version;
        int count;
        const char *expected;
    };
    const Row rows[] = {
        {"4.2.1", 0, ""}, {"4.2.1", -1, ""}, {"4.2.1", 1, "4"}, {"4.2.1", 2, "4.2"}, {"4.2", 3, "4.2"},
        {"4.2.1.9", 3, "4.2.1"}, {"7", 2, "7"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.version) + " / " + std::to_string(row.count));
        // Written after the manager was made, so the version has to be read at the call and not
        // kept from construction.
        writeMainBundleInfo({{QStringLiteral("CFBundleShortVersionString"), QString::fromLatin1(row.version)}});
        EXPECT_EQ(manager->buildAppVersionWithNumbersCount(row.count), QString::fromLatin1(row.expected));
    }
}

TEST_F(PromoManagerTest, EveryDefaultsKeyWithItsDefaultAndAValueOfAnotherType)
{
    PromoDefaults defaults;
    // The rows write straight into the store that PromoDefaults reads, which lets them plant a
    // value of another type.
    const platform::UserDefaultsPtr suite = defaults.defaults();
    const QDateTime future = QDateTime::currentDateTimeUtc().addDays(3);
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
    struct Row
    {
        const char *what;
        QString key;
        QVariant stored; // invalid: absent
        // Runs with the stored value in place. Some checks ask the same question twice because the
        // first call changes the store.
        std::function<bool()> check;
    };
    // One text serves as the wrong type for dates, numbers and booleans. The rows expect the same
    // answer from it as from an absent key.
    const QString text = QStringLiteral("NO");
    // Versions and ids compare strictly: with 5 stored, 5 is not due and 6 is. The ad counter
    // rises as it is read, first 1, then 2. The autoshow row stores "YES", which
    // QVariant::toBool() would turn into true, and so shows that a text is not converted.
    const Row rows[] = {
        {"next show date absent: due", PromoDefaults::kovalaNextShowDateKey, {}, [&] { return defaults.isTimeToShowKovalaDialogIsNow(); }},
        {"next show date ahead", PromoDefaults::kovalaNextShowDateKey, future, [&] { return !defaults.isTimeToShowKovalaDialogIsNow(); }},
        {"next show date passed", PromoDefaults::kovalaNextShowDateKey, past, [&] { return defaults.isTimeToShowKovalaDialogIsNow(); }},
        {"next show date a text: due", PromoDefaults::kovalaNextShowDateKey, text, [&] { return defaults.isTimeToShowKovalaDialogIsNow(); }},
        {"shown version absent", PromoDefaults::kovalaShowedVersionKey, {}, [&] { return defaults.isNeedShowKovalaWithVersion(0); }},
        {"shown version 5", PromoDefaults::kovalaShowedVersionKey, 5,
         [&] { return !defaults.isNeedShowKovalaWithVersion(5) && defaults.isNeedShowKovalaWithVersion(6); }},
        {"shown version a text", PromoDefaults::kovalaShowedVersionKey, text, [&] { return defaults.isNeedShowKovalaWithVersion(1); }},
        {"variant absent", PromoDefaults::kovalaCanAutoShowKey, {}, [&] { return defaults.isKovalaCanBeShown_Automatically() == 0; }},
        {"variant 2", PromoDefaults::kovalaCanAutoShowKey, 2, [&] { return defaults.isKovalaCanBeShown_Automatically() == 2; }},
        {"variant a text", PromoDefaults::kovalaCanAutoShowKey, text, [&] { return defaults.isKovalaCanBeShown_Automatically() == 0; }},
        {"notifications load: no on the first question, yes after", PromoDefaults::canLoadNotificationsKey, {},
         [&] { return !defaults.isCanLoadServerDataAboutNotifications() && defaults.isCanLoadServerDataAboutNotifications(); }},
        {"notifications load: a text counts as never asked", PromoDefaults::canLoadNotificationsKey, text,
         [&] { return !defaults.isCanLoadServerDataAboutNotifications(); }},
        {"notifications update absent: due", PromoDefaults::notificationsNextUpdateKey, {},
         [&] { return defaults.isNeedLoadFromServerDataAboutNotifications(); }},
        {"notifications update ahead", PromoDefaults::notificationsNextUpdateKey, future,
         [&] { return !defaults.isNeedLoadFromServerDataAboutNotifications(); }},
        {"notification id absent: 0", PromoDefaults::showedNotificationIdKey, {},
         [&] { return defaults.isNeedShowNotificationWithID(1) && !defaults.isNeedShowNotificationWithID(0); }},
        {"notification id 3", PromoDefaults::showedNotificationIdKey, 3,
         [&] { return !defaults.isNeedShowNotificationWithID(3) && defaults.isNeedShowNotificationWithID(4); }},
        {"news autoshow absent", PromoDefaults::newsAutoShowKeyPrefix, {}, [&] { return !defaults.isNeedAutoShowNews({}); }},
        {"news autoshow yes", PromoDefaults::newsAutoShowKeyPrefix, true, [&] { return defaults.isNeedAutoShowNews({}); }},
        {"news autoshow a text", PromoDefaults::newsAutoShowKeyPrefix, QStringLiteral("YES"), [&] { return !defaults.isNeedAutoShowNews({}); }},
        {"last read news absent: fresh", PromoDefaults::newsLastReadVersionKey, {},
         [&] { return defaults.isHasFreshNewsBaseOnCurrenVersion(0, true); }},
        {"last read news 7", PromoDefaults::newsLastReadVersionKey, 7,
         [&] { return !defaults.isHasFreshNewsBaseOnCurrenVersion(7, true) && defaults.isHasFreshNewsBaseOnCurrenVersion(8, true); }},
        {"profile report absent: yes", PromoDefaults::sendProfileReportKey, {}, [&] { return defaults.isNeedToAttachProfileReport(); }},
        {"profile report no", PromoDefaults::sendProfileReportKey, false, [&] { return !defaults.isNeedToAttachProfileReport(); }},
        {"profile report a text: yes", PromoDefaults::sendProfileReportKey, text, [&] { return defaults.isNeedToAttachProfileReport(); }},
        {"automatic news absent: yes", PromoDefaults::needShowNewsAutomaticallyKey, {}, [&] { return defaults.isNeedShowNewsAutomatically(); }},
        {"automatic news off", PromoDefaults::needShowNewsAutomaticallyKey, false, [&] { return !defaults.isNeedShowNewsAutomatically(); }},
        {"automatic news a text: yes", PromoDefaults::needShowNewsAutomaticallyKey, text, [&] { return defaults.isNeedShowNewsAutomatically(); }},
        {"ads counter from absent", PromoDefaults::adsShowNumberKey, {},
         [&] { return defaults.getShowNumberOfAd() == 1 && defaults.getShowNumberOfAd() == 2; }},
        {"ads counter from a text", PromoDefaults::adsShowNumberKey, text, [&] { return defaults.getShowNumberOfAd() == 1; }},
        {"ping not sent yet", PromoDefaults::loadKernelDataKey, {}, [&] { return !defaults.isKernelDataLoaded(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Rows without a value pass an invalid QVariant through the same call. The removal at the
        // end matters because several rows share a key and some checks write to it.
        suite->set(row.key, row.stored);
        EXPECT_TRUE(row.check());
        suite->remove(row.key);
    }

    // Writers store numbers and dates.
    defaults.notifyKovalaDialogDataThatShowedAutomaticallyVersion(9);
    EXPECT_EQ(suite->value(PromoDefaults::kovalaShowedVersionKey).toLongLong(), 9);
    const QDateTime next = suite->value(PromoDefaults::kovalaNextShowDateKey).toDateTime();
    // 1209600 seconds are 14 days; the tolerance of 5 covers the time between the write and this
    // comparison.
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(next)), 1209600.0, 5.0);
    defaults.setIsNeedAutoShowNews(true, QStringLiteral("BH7"));
    EXPECT_EQ(suite->value(PromoDefaults::newsAutoShowKeyPrefix + QStringLiteral("BH7")), QVariant(true));
    // A no removes the key instead of storing false. Both read the same, since an absent key means
    // no automatic news.
    defaults.setIsNeedAutoShowNews(false, QStringLiteral("BH7"));
    EXPECT_FALSE(suite->contains(PromoDefaults::newsAutoShowKeyPrefix + QStringLiteral("BH7")));
    EXPECT_EQ(PromoDefaults::initNewsDownloaderData(QStringLiteral("BH7")), QStringLiteral("PROMO_MANAGER:news-proBH7:"));
    EXPECT_EQ(PromoDefaults::initNewsDownloaderData(std::nullopt), QStringLiteral("PROMO_MANAGER:news-pro:"));
}

TEST_F(PromoManagerTest, TheToolsWindowsVariantAndItsDueFlagOfTheRun)
{
    PromoDefaults defaults;
    const platform::UserDefaultsPtr suite = defaults.defaults();
    // The source gets an exclusive upper bound. The highest draw, bound - 1, gives variant 3 and
    // the draw of 0 further down gives variant 1, which leaves 0 to mean that the window may not
    // show itself.
    PromoDefaults::setRandomSource([](quint32 bound) { return bound - 1; }); // the highest draw
    struct Row
    {
        const char *what;
        // An invalid value leaves the decision to allow, and a stored one overrules it in both
        // directions: "y" yields variant 3 although allow is false, and "n" yields 0 although it
        // is true.
        QVariant override;
        bool allow;
        qint64 variant;
    };
    const Row rows[] = {
        {"allowed: the variant drawn", {}, true, 3},
        {"not allowed", {}, false, 0},
        {"\"y\" allows in place of the caller", QStringLiteral("y"), false, 3},
        {"\"Y\" forbids", QStringLiteral("Y"), true, 0},
        {"\"n\" forbids", QStringLiteral("n"), true, 0},
        {"a number forbids", 1, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        suite->set(PromoDefaults::kovalaCanAutoShowOverrideKey, row.override);
        defaults.setIsKovalaCanBeShown_Automatically(row.allow);
        EXPECT_EQ(suite->value(PromoDefaults::kovalaCanAutoShowKey).toLongLong(), row.variant);
    }
    // The last row left the number 1 as the override, which would forbid the variant and hide the
    // draw tested next.
    suite->remove(PromoDefaults::kovalaCanAutoShowOverrideKey);
    PromoDefaults::setRandomSource([](quint32) { return 0; });
    defaults.setIsKovalaCanBeShown_Automatically(true);
    EXPECT_EQ(defaults.isKovalaCanBeShown_Automatically(), 1);

    // The due check: gate, date and version; a yes is kept for the run.
    PromoDefaults::setAutoshowGateForTesting([] { return false; });
    // With the gate closed both questions answer no: the window is neither due nor merely held
    // back for this time.
    EXPECT_FALSE(defaults.isNeedShowKovalaDialogAutomaticallyWithVersion(3));
    EXPECT_FALSE(defaults.isKovalaCanBeShownButWillNotAutomaticallyThisTime(3)) << "the gate is closed";
    PromoDefaults::setAutoshowGateForTesting([] { return true; });
    // Once version 3 counts as shown, the due question for 3 is refused and the held-back question
    // says yes. The refusal must not set the due flag of the run, which is checked next.
    suite->set(PromoDefaults::kovalaShowedVersionKey, 3);
    EXPECT_FALSE(defaults.isNeedShowKovalaDialogAutomaticallyWithVersion(3)) << "version 3 was shown";
    EXPECT_TRUE(defaults.isKovalaCanBeShownButWillNotAutomaticallyThisTime(3));
    EXPECT_FALSE(PromoDefaults::kovalaWasDueInThisRun());
    // Version 4 is above the stored 3 and no next date has been written, so it is due. Asking has
    // a side effect: a yes sets the flag that the next line reads.
    EXPECT_TRUE(defaults.isNeedShowKovalaDialogAutomaticallyWithVersion(4));
    EXPECT_TRUE(PromoDefaults::kovalaWasDueInThisRun());
    // Stores version 4 and a date two weeks ahead. Version 5 would pass the version comparison, so
    // the no that follows comes from the date.
    defaults.notifyKovalaDialogDataThatShowedAutomaticallyVersion(4);
    EXPECT_FALSE(defaults.isNeedShowKovalaDialogAutomaticallyWithVersion(5)) << "two weeks must pass";
    EXPECT_FALSE(defaults.isKovalaCanBeShownButWillNotAutomaticallyThisTime(5)) << "due once in this run: no for the rest of it";
}

TEST_F(PromoManagerTest, TheToolsWindowDoesNotShowItselfWithoutAPage)
{
    // Counts automatic openings and leaves the other calls empty, so the test sees whether the
    // manager asked for the window without creating one.
    class CountingDialog final : public KovalaDialog
    {
    public:
        void setDelegate(std::weak_ptr<KovalaDialogWCDelegate>) override {}
        void setHandlerIdentifier(const QString &) override {}
        void setIgnoreUpdateOnWindowLoad(bool) override {}
        void loadWindow() override {}
        void pleaseShowWindow() override {}
        void pleaseShowWindowAutomatically() override { ++automatic; }
        int automatic = 0;
    };
    const auto dialog = std::make_shared<CountingDialog>();
    PromoManager::Windows windows;
    // Returns the same object for each request, so the counter read below belongs to the dialog
    // the manager was given.
    windows.kovalaDialog = [dialog] { return dialog; };
    PromoManager::setWindows(windows);
    // With the gate open and neither a date nor a version stored, the missing page is what has to
    // keep the window closed.
    PromoDefaults::setAutoshowGateForTesting([] { return true; });
    const auto manager = recordingManager();
    manager->initDownloaders();
    ASSERT_TRUE(manager->getKovalaDownloader());
    // Offline: no page was ever downloaded, and none is built in.
    ASSERT_FALSE(manager->getKovalaDownloader()->buildContentData());
    manager->showToolsWindowAutomaticallyIfNeeded();
    EXPECT_EQ(dialog->automatic, 0) << "an empty tools window opened by itself";
    // A refusal for lack of a page must not use up the turn: neither the shown version nor the
    // next date may be written, so the question still answers yes.
    EXPECT_TRUE(PromoDefaults().isNeedShowKovalaDialogAutomaticallyWithVersion(0)) << "its turn is kept for a page";
    // The window factories are static too and TearDown() does not reset them, so the test does it
    // here.
    PromoManager::setWindows({});
}

TEST_F(PromoManagerTest, TheSupportEmailAsTheMailProgramGetsIt)
{
    const auto manager = recordingManager();
    // Put together from the fixture's files: name, version and build, the bundle identifier, then
    // system version and architecture. It begins with two line breaks, which is why a mail without
    // a body opens with blank lines.
    const QString signature = QStringLiteral("\n\nSent from:\nPurgo v4.2.1 (1580)\ncom.quillory.Purgo-Tri\n"
                                             "OS X Version 14.4.1 (Build 23E224) (Apple Silicon)\n");
    struct Row
    {
        const char *what;
        std::optional<QString> type;
        std::optional<QString> body;
        QString subject;
        QString text;
    };
    // A plain & is replaced in the subject and the body alike. A missing type and an empty one
    // both leave the bare name as the subject, without a trailing space.
    const Row rows[] = {
        {"type and body, ampersands full-width", QStringLiteral("Support & Sales"), QStringLiteral("Tom & Jerry"),
         QStringLiteral("Purgo Support \uFF06 Sales"), QStringLiteral("Tom \uFF06 Jerry") + signature},
        {"no body: the blank lines and the signature", QStringLiteral("Freezes"), std::nullopt, QStringLiteral("Purgo Freezes"), signature},
        {"no type: the name alone", std::nullopt, QStringLiteral("Hi"), QStringLiteral("Purgo"), QStringLiteral("Hi") + signature},
        {"an empty type adds nothing", QString(), QString(), QStringLiteral("Purgo"), signature},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        m_mails.clear();
        // Without the attach flag the mail is composed during the call, so it can be checked at
        // once.
        manager->createEmailOfType(row.type, row.body, false);
        ASSERT_EQ(m_mails.size(), 1);
        EXPECT_EQ(m_mails.at(0).to, QStringLiteral("help@quillory.example"));
        EXPECT_EQ(m_mails.at(0).subject.toUtf8(), row.subject.toUtf8());
        EXPECT_EQ(m_mails.at(0).body.toUtf8(), row.text.toUtf8());
        EXPECT_TRUE(m_mails.at(0).attachments.isEmpty());
    }
    EXPECT_TRUE(m_reportFolders.isEmpty()) << "no report without the attach flag";

    m_mails.clear();
    // With the flag, composing waits for buildReport to answer. That answer comes from another
    // thread, so the list is still empty after the call and the event loop has to run until the
    // mail arrives.
    manager->createEmailOfType(QStringLiteral("Check for Updates issue"), QString(), true);
    EXPECT_TRUE(m_mails.isEmpty()) << "the message waits for its report";
    pumpUntil([&] { return !m_mails.isEmpty(); });
    ASSERT_EQ(m_mails.size(), 1);
    EXPECT_EQ(m_mails.at(0).attachments, QStringList{QStringLiteral("/private/report.zip")});
    ASSERT_EQ(m_reportFolders.size(), 1);
    EXPECT_TRUE(m_reportFolders.at(0).endsWith(QLatin1String("/PurgoReport")));
}

TEST_F(PromoManagerTest, WebSearchAndGuideLinks)
{
    const auto manager = recordingManager();
    // The text is encoded before it joins the prefix. A bare & would end the q value and a bare +
    // would be read as a space, so they become %26 and %2B.
    EXPECT_EQ(PromoManager::webSearchURL(QStringLiteral("Notes & Co 100%+")),
              QUrl(QStringLiteral("https://www.google.com/search?q=Notes%20%26%20Co%20100%25%2B")));
    EXPECT_FALSE(PromoManager::webSearchURL(std::nullopt)) << "no text, no search";
    manager->openGoogleWithSearchRequest(QStringLiteral("a=b"));
    // Opens nothing, so the four calls here leave three recorded addresses.
    manager->openGoogleWithSearchRequest(std::nullopt);
    manager->openRestoreSudoPermissionsGuideURL();
    manager->openAppleScriptGrantAccessToControlOtherAppManualURL();
    QStringList opened;
    for (const QUrl &url : m_opened)
        opened.append(url.toString());
    // The campaign mark belongs to the query and has to stand before the fragment, so
    // "help#permissions" becomes "help?utm_source=PG_4#permissions". The search address gets no
    // mark.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.google.com/search?q=a%3Db"),
                                   QStringLiteral("https://quillory.com/how-to/sudo?utm_source=PG_4"),
                                   QStringLiteral("https://quillory.com/purgo/help?utm_source=PG_4#permissions")}))
        << "the guides with the link table's campaign mark";
    // Covers the characters that have a meaning in an address and one letter outside ASCII, which
    // is encoded as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(PromoManager::encodedString(QStringLiteral("a b!*'();:@&=+$,/?%#[]é")),
              QStringLiteral("a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%C3%A9"));
}

TEST_F(PromoManagerTest, TheFirstLaunchPingGoesOnceWithConsentAndAnAcceptedPolicyOnly)
{
    // Takes the place of the download host and records requests, so pings can be counted by the
    // requests for this one file.
    test::UploadServer server;
    server.putFile(QStringLiteral("/pro-support/v3/purgo/kbcore.json"), "{}");
    platform::UserDefaults::standard()->set(KnowledgeBaseUpdateSettings::ServerAddressKey, server.origin());
    PromoSettings::LoadTidewellData();
    PromoManager::Environment env;
    env.allowLoopbackHttp = true;
    bool accepted = false;
    // Captured by reference, so a row changes the answer by assigning accepted, without setting a
    // new source.
    UploadConsent::setPrivacyPolicyAcceptedSource([&] { return accepted; });
    struct Row
    {
        const char *what;
        bool consent;
        bool policy;
        int pings;
    };
    // The rows build on each other: pings is a running total, since the server keeps its requests.
    // The last row meets both conditions and still expects 1, because the row before has stored
    // the ping as sent.
    const Row rows[] = {
        {"consent off", false, true, 0},
        {"policy not accepted", true, false, 0},
        {"both: one ping", true, true, 1},
        {"once only", true, true, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        AnalyticsDefaults().setSendAnonymousData(row.consent);
        accepted = row.policy;
        // A new manager for each row behaves like a new launch, so the stored flag and not the
        // object has to prevent a second ping.
        const auto manager = PromoManager::make(env);
        manager->initDownloaders();
        // Must return true even if no ping was started, as in the first two rows. Waiting before
        // the count keeps a request still under way from being missed.
        ASSERT_TRUE(manager->waitForKernelPing(10000));
        EXPECT_EQ(server.received(QStringLiteral("/pro-support/v3/purgo/kbcore.json")).size(), row.pings);
        // The flag follows the ping and not the attempt: while consent or policy is missing it
        // stays unset, so a later launch can still send the ping.
        EXPECT_EQ(PromoDefaults().isKernelDataLoaded(), row.pings > 0) << "nothing is stored before the user agreed";
    }
}

TEST_F(PromoManagerTest, TheFourShareTexts)
{
    const QString link = QStringLiteral("https://quillory.com/Mac-Purgo");
    // The short message carries the link without its scheme, while the mail body further down
    // keeps it.
    EXPECT_EQ(SharingMessages::messageWithMessageType(SharingMessagesType::twitter, 2),
              QStringLiteral("You should try Purgo from @maker. It\u2019s amazing! quillory.com/Mac-Purgo"));
    EXPECT_EQ(SharingMessages::messageWithMessageType(SharingMessagesType::facebook, 2),
              QStringLiteral("Purgo. What an amazing tool to clean up your unneeded apps, service files, and extensions. You should try it!"));
    EXPECT_EQ(SharingMessages::facebookLinkForProductType(2), link) << "the Facebook link goes separately, with scheme";
    EXPECT_EQ(SharingMessages::messageWithMessageType(SharingMessagesType::emailSubject, 2),
              QStringLiteral("I have found a great tool for Mac - Purgo"));
    EXPECT_EQ(SharingMessages::messageWithMessageType(SharingMessagesType::emailBody, 2),
              QStringLiteral("Hi,\n\n I thought you may be interested in a great Mac cleaning software tool. I am using Purgo "
                             "and it is amazing. Check it by the following link: https://quillory.com/Mac-Purgo\n\nThanks!"));
    // Product type 1 gives an empty text where type 2 gives a full message.
    EXPECT_TRUE(SharingMessages::messageWithMessageType(SharingMessagesType::twitter, 1).isEmpty());

    // Takes away both the bundle name and the handle. The fixed name reads the same as the
    // bundle's, so the fallback shows in the handle, which is no longer @maker.
    writeMainBundleInfo({{QStringLiteral("CFBundleName"), QVariant()}});
    writeResource(QStringLiteral("PromotionSettings.plist"), {});
    EXPECT_EQ(SharingMessages::messageWithMessageType(SharingMessagesType::twitter, 2),
              QStringLiteral("You should try Purgo from @quillory. It\u2019s amazing! quillory.com/Mac-Purgo"))
        << "without a bundle name and a handle, the fixed ones";
}

TEST_F(PromoManagerTest, TheCleanerIsFoundByItsNameInEitherApplicationsFolderOrByItsIdentifierAnywhere)
{
    // The registry's answer as the program wires it: the first bundle with the identifier.
    PromoSettings::setApplicationLookup([](const QString &identifier) -> std::optional<QUrl> {
        const QList<QUrl> urls = platform::LaunchServices::applicationURLsForBundleIdentifier(identifier);
        return urls.isEmpty() ? std::nullopt : std::optional<QUrl>(urls.first());
    });
    // Makes a bundle out of a folder whose Contents/Info.plist holds the identifier and nothing
    // else.
    const auto makeBundle = [](const QString &path, const QString &identifier) {
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QVariant(identifier)}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
    };
    struct Row
    {
        const char *what;
        QString bundle; // under the root; empty: none
        QString identifier;
        bool registered;
        bool installed;
    };
    const QString other = QStringLiteral("com.acme.other");
    // A bundle counts by its known name in either Applications folder, whatever its identifier, or
    // by its identifier under another name. Below /Applications, subfolders included, the
    // identifier is found without registration. On another volume registration decides: the same
    // bundle under /Volumes/Disk gives yes with it and no without.
    const Row rows[] = {
        {"nowhere", {}, {}, false, false},
        {"by name in /Applications, whatever its identifier", QStringLiteral("/Applications/Vornix PRO.app"), other, false, true},
        {"by name in the user's folder", QStringLiteral("/Users/tester/Applications/Vornix PRO.app"), other, false, true},
        {"renamed, found by its identifier", QStringLiteral("/Applications/Cleaner.app"), PromoSettings::vornixBundleIdentifier,
         false, true},
        {"renamed in a subfolder", QStringLiteral("/Applications/Tools/Cleaner.app"), PromoSettings::vornixBundleIdentifier,
         false, true},
        {"registered outside the Applications folders", QStringLiteral("/Volumes/Disk/Cleaner.app"),
         PromoSettings::vornixBundleIdentifier, true, true},
        {"outside and not registered", QStringLiteral("/Volumes/Disk/Cleaner.app"), PromoSettings::vornixBundleIdentifier, false,
         false},
        {"another application under another name", QStringLiteral("/Applications/Cleaner.app"), other, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the folders and the registry file of earlier rows, since a bundle left behind
        // could turn a later no into a yes.
        for (const char *folder : {"/Applications/Vornix PRO.app", "/Users/tester/Applications/Vornix PRO.app",
                                   "/Applications/Cleaner.app", "/Applications/Tools", "/Volumes"})
            QDir(m_root + QLatin1String(folder)).removeRecursively();
        QFile::remove(platform::LaunchServices::registryPath());
        if (!row.bundle.isEmpty()) {
            makeBundle(m_root + row.bundle, row.identifier);
            if (row.registered)
                ASSERT_TRUE(platform::LaunchServices::registerApplication(m_root + row.bundle).ok());
        }
        // The registry and the bundles have just changed on disk, so what LaunchServices holds
        // from the previous row is dropped before the question is asked.
        platform::LaunchServices::invalidate();
        EXPECT_EQ(PromoSettings::isVornixInstalled(), row.installed);
        EXPECT_EQ(PromoSettings::isVornixInstalledInBackground().get(), row.installed) << "the same answer from a thread";
    }
    // The lookup is static and TearDown() does not reset it, so the test removes its own.
    PromoSettings::setApplicationLookup({});
}

TEST_F(PromoManagerTest, WhatDependsOnTheCleanerWaitsForTheCheckStillRunning)
{
    // Both answers are tried, so code that returned a fixed default instead of waiting would fail
    // in one of the two passes.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "not installed");
        PromoSettings::setVornixInstalledCheck([installed] { return installed; });
        PromoSettings::LoadTidewellData();
        // Read after a load with a check that answers at once; this address is the reference for
        // the comparisons below.
        const std::optional<QUrl> expected = PromoSettings::getExtraToolsXMLWebURL();
        ASSERT_TRUE(expected);
        EXPECT_EQ(expected->fileName(), installed ? QStringLiteral("extraToolsVX.xml") : QStringLiteral("extraTools.xml"));

        // The answer arrives while the readers wait for it.
        std::promise<bool> answer;
        // Shared because the settings and the manager both read the same answer, while a plain
        // future can be read once.
        const std::shared_future<bool> pending = answer.get_future().share();
        PromoSettings::LoadTidewellData(pending);
        const auto manager = PromoManager::make(PromoManager::Environment{}, pending);
        // The readers block until the answer is set, so they run on threads of their own; on this
        // thread the call would wait for a set_value() that comes after it.
        auto address = std::async(std::launch::async, [] { return PromoSettings::getExtraToolsXMLWebURL(); });
        auto state = std::async(std::launch::async, [&] { return manager->vornixInstalledState(); });
        // A reader that fell back to a default would be ready within the 50 ms.
        EXPECT_EQ(address.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "no answer yet";
        answer.set_value(installed);
        EXPECT_EQ(address.get(), expected);
        EXPECT_EQ(state.get(), installed);
        EXPECT_EQ(PromoSettings::getExtraToolsXMLWebURL(), expected) << "kept";

        // A load while the background check runs takes that check's answer rather than wait.
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        // Held until release is set, which keeps the background check running for as long as the
        // test needs. The shared future is captured by value, so the check has its own handle on
        // it.
        PromoSettings::setVornixInstalledCheck([installed, released] {
            released.wait();
            return installed;
        });
        // Has to start before the load, so that there is a running check whose answer the load can
        // take over.
        const std::shared_future<bool> background = PromoSettings::isVornixInstalledInBackground();
        // A check of its own would wait on the held check.
        auto load = std::async(std::launch::async, [] { PromoSettings::LoadTidewellData(); });
        // The check is still held here, so a load that waited for it would use up the five
        // seconds. EXPECT rather than ASSERT lets the test go on to release the check, without
        // which the waiting threads could not end.
        EXPECT_EQ(load.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the load did not wait";
        release.set_value();
        EXPECT_EQ(background.get(), installed);
        EXPECT_EQ(PromoSettings::getExtraToolsXMLWebURL(), expected) << "the running check's answer";
        // The opposite answer tells a fresh check from a kept one: with the old result the address
        // would still equal expected.
        PromoSettings::setVornixInstalledCheck([installed] { return !installed; });
        PromoSettings::LoadTidewellData();
        EXPECT_NE(PromoSettings::getExtraToolsXMLWebURL(), expected) << "once it has ended, a fresh check";
        PromoSettings::setVornixInstalledCheck([installed] { return installed; });

        // A later load wins over a check that ends after it.
        std::promise<bool> late;
        // This load depends on late, and the one after it finishes with the opposite answer. When
        // late then delivers the value that would lead to expected, the settings must stay with
        // the second load: the order of the loads counts, not that of the answers.
        PromoSettings::LoadTidewellData(late.get_future().share());
        PromoSettings::setVornixInstalledCheck([installed] { return !installed; });
        PromoSettings::LoadTidewellData();
        late.set_value(installed);
        EXPECT_NE(PromoSettings::getExtraToolsXMLWebURL(), expected);
    }
    // The check still gives the inverted answer of the last pass. It is removed first and the data
    // loaded after that, so the settings left for later tests do not rest on it.
    PromoSettings::setVornixInstalledCheck({});
    PromoSettings::LoadTidewellData();
}

} // namespace
} // namespace purgo
