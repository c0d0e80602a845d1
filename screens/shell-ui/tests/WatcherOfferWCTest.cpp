// The recommendation offer window: each type shows its texts and writes its date or switch, each
// answer posts what it must (only "Yes" acts), every hiding tells the recommendations manager,
// losing focus dismisses with 3, an unanswered offer is dismissed by the next one, and the foot
// note moves the buttons. Pictures of each type go to build/artefacts.
#include "screens/shell-ui/WatcherOfferWC.h"

#include "engine/shell-core/RecommendationsManager.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QTimeZone>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <cmath>

namespace purgo::test {
namespace {

// Runs one offer window against a manual clock, its own recommendations manager and a notification
// log. The clock moves only when a test advances it, so recorded dates can be compared exactly,
// while fades are waited for in real time through the event loop.
class WatcherOfferWCTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()));
        platform::Clock::setDefaultClock(m_clock);
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri.offer"));
        // Clears what showing an offer writes, so each test starts from the defaults. The switch
        // reads as on while its key is absent, and one test depends on that.
        for (const QString &key : {ShellDefaults::showMonitorTrashFolderAlertButtonKey, ShellDefaults::lastRecommendationTwoDateKey,
                                   ShellDefaults::lastRecommendationThreeDateKey})
            platform::UserDefaults::standard()->remove(key);
        m_manager = std::make_shared<RecommendationsManager>();
        RecommendationsManager::setShared(m_manager);
        // Registered without a name or a sender, so the filter inside picks the four names of
        // interest. Other notifications would otherwise break the exact list comparisons.
        m_token = platform::NotificationCenter::defaultCenter().addObserver({}, {}, [this](const platform::Notification &n) {
            if (n.name == WatcherOfferWC::activateWatcher() || n.name == WatcherOfferWC::showAndSelectLeftovers()
                || n.name == AppNotification::RemoveAppsInTrashNotificationName()
                || n.name == AppNotification::HideRecommendationWithTypeNotificationName())
                posted.append({n.name, n.userInfo});
        });
        // The callbacks read the fixture's members at each call, so a test can change the wording,
        // the application name or the screen between two showings of the same offer.
        WatcherOfferWC::Environment env;
        env.isSettingsWording = [this] { return settingsWording; };
        env.runningApplicationName = [this] { return applicationName; };
        env.screenArea = [this](const QPoint &) { return screenArea; };
        offer = std::make_unique<WatcherOfferWC>(env);
    }
    void TearDown() override
    {
        // The offer goes first, since its callbacks capture this fixture and its hiding reports to
        // the manager. The observer follows, before the log it appends to is destroyed.
        offer.reset();
        m_token.reset();
        RecommendationsManager::setShared(nullptr);
        m_manager.reset();
        // Timers are cancelled while the clock is still the default one, so none is left to fire
        // into a later test.
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::UserDefaults::setStandardSuiteName({});
        ModelFixture::TearDown();
    }

    /// An application entry whose binaries group holds `bundles` items.
    AppsContainerPtr applicationWithBundles(const QString &name, int bundles)
    {
        // Each binary gets its own path and identifier: for "Notes" the first is Notes/Notes-0.app
        // with com.example.Notes.0. The title of a type 1 offer counts these items, not the
        // entries.
        auto entry = FakeEntry::make(QStringLiteral("com.example.") + name);
        entry->name = name;
        for (int i = 0; i < bundles; ++i)
            entry->container->addAppDependencyItem(item(this->bundle(QStringLiteral("%1/%2-%3.app").arg(name).arg(name).arg(i),
                                                                     QStringLiteral("com.example.%1.%2").arg(name).arg(i)),
                                                        kExecutables, 1000));
        return entry;
    }

    /// Waits for a fade to end.
    bool fadeEnds() { return QTest::qWaitFor([this] { return !offer->fade(); }, 3000); }
    [[nodiscard]] QStringList postedNames() const
    {
        // Keeps the order of arrival and any repeats, so comparing the whole list also catches a
        // notification posted twice.
        QStringList names;
        for (const auto &entry : posted)
            names.append(entry.first);
        return names;
    }
    [[nodiscard]] static QString text(TQTextField *label) { return label->attributedStringValue().string; }
    /// The window as a picture in build/artefacts.
    void picture(const QString &name)
    {
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        // A window caught in a fade would be partly transparent, so it is made opaque and pending
        // events are run before the grab.
        offer->offerWindow()->setWindowOpacity(1.0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(offer->offerWindow()->grab().save(folder + QStringLiteral("/watcher-offer-") + name + QStringLiteral(".png")));
    }

    std::shared_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<RecommendationsManager> m_manager;
    platform::ObserverToken m_token;
    // Name and user info of each notification that passed the filter, in order of arrival.
    QList<std::pair<QString, QVariantMap>> posted;
    bool settingsWording = true;
    QString applicationName = QStringLiteral("Purgo");
    /// The free area of the screen the offers are shown on (below a menu bar).
    QRect screenArea{0, 25, 1440, 875};
    std::unique_ptr<WatcherOfferWC> offer;
};

TEST_F(WatcherOfferWCTest, EachTypeShowsItsTextsAndRecordsThatItWasShown)
{
    // One bundle here and two in the next entry, three in all. The title names the first
    // application and counts the rest, hence "and 2 other apps" for the list that starts with the
    // tool.
    const AppsContainerPtr notes = applicationWithBundles(QStringLiteral("Notes"), 1);
    const AppsContainerPtr tool = applicationWithBundles(QStringLiteral("Tool"), 2);
    const qint64 now = m_clock->now().toSecsSinceEpoch();

    struct Row
    {
        const char *name;
        int type;
        QVariantMap info;
        QString title;
        const char *description;
        bool footNote;
    };
    // The sizes are chosen for decimal units: 2500000 bytes read as 2.5 MB and 3400000000 as 3.4
    // GB.
    const std::vector<Row> rows = {
        {"type-0", 0, {}, QStringLiteral("When you move any application to the Trash on your Mac, several related junk files still remain on your disk."),
         "Would you like Purgo to offer you a complete uninstallation of the removed application?", true},
        // One application with one bundle: none other.
        {"type-1-one", 1, {{RecommendationsManager::appItemsInTrashKey, QVariant::fromValue(QList<AppsContainerPtr>{notes})},
                           {RecommendationsManager::totalSizeKey, qulonglong(2500000)}},
         notes->displayName() + QStringLiteral(" has been moved to Trash."),
         "App has detected 2.5 MB of remain files on your disk.\nWould you like to uninstall the applications completely?", false},
        {"type-1-three", 1, {{RecommendationsManager::appItemsInTrashKey, QVariant::fromValue(QList<AppsContainerPtr>{tool, notes})},
                             {RecommendationsManager::totalSizeKey, qulonglong(12000000)}},
         tool->displayName() + QStringLiteral(" and 2 other apps have been moved to Trash."),
         "App has detected 12 MB of remain files on your disk.\nWould you like to uninstall the applications completely?", false},
        {"type-2", 2, {{RecommendationsManager::leftoversSizeKey, qlonglong(3400000000)}}, QStringLiteral("You have 3.4 GB of remaining files."),
         "Would you like to review and remove them to clean up your disk from junk?", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The same point is passed for each row, yet the window is expected in the corner of the
        // free area, so the point doesn't set its place.
        offer->showControllerAtPosition(QPoint(400, 500), row.type, row.info);
        EXPECT_TRUE(offer->isVisible());
        EXPECT_TRUE(offer->hasPendingCompletion());
        EXPECT_EQ(text(offer->titleLabel()), row.title);
        EXPECT_EQ(text(offer->subtitleLabel()), QString::fromUtf8(row.description));
        // The foot note for the monitor offer only; without it the buttons sit 19 points above the bottom.
        EXPECT_EQ(offer->infoLabel()->isHidden(), !row.footNote);
        EXPECT_EQ(offer->buttonYesBottomMarginToInfoLabelActive(), row.footNote);
        if (!row.footNote) {
            EXPECT_EQ(offer->buttonYesBottomMarginToSuperViewConstant(), 19);
            // QRect's bottom() is the last row inside the rectangle, one less than top plus
            // height, hence the extra 1. In a window 200 high, a button whose bottom() is 180
            // leaves 200 - 180 - 1 = 19 points.
            EXPECT_EQ(offer->offerWindow()->height() - offer->yesButton()->geometry().bottom() - 1, 19);
        } else {
            EXPECT_EQ(text(offer->infoLabel()), QStringLiteral("* You can change this option later in Settings."));
            EXPECT_GT(offer->infoLabel()->geometry().top(), offer->yesButton()->geometry().bottom());
        }
        // Like a notification: in the top-right corner of the screen's free area.
        EXPECT_EQ(offer->offerWindow()->geometry().right() + 1, 1440 - WatcherOfferWC::screenRightMargin);
        EXPECT_EQ(offer->offerWindow()->geometry().top(), 25 + WatcherOfferWC::screenTopMargin);
        EXPECT_EQ(offer->yesButton()->title(), QStringLiteral("Yes"));
        EXPECT_EQ(offer->noButton()->title(), QStringLiteral("No"));
        ASSERT_TRUE(fadeEnds());
        picture(QString::fromLatin1(row.name));
        // Each offer has to be answered before the next row. A showing that finds one pending only
        // dismisses it and doesn't appear itself.
        offer->noButtonPressed();
        ASSERT_TRUE(fadeEnds());
        EXPECT_FALSE(offer->offerWindow()->isVisible());
    }
    // What showing recorded: the monitor offer's switch, and the dates of types 1 and 2.
    EXPECT_FALSE(ShellDefaults::showMonitorTrashFolderAlertButton());
    // The clock hasn't moved since the test began, so both dates must equal the second read at the
    // top.
    EXPECT_EQ(qint64(ShellDefaults::lastRecommendationTwoDate()), now);
    EXPECT_EQ(qint64(ShellDefaults::lastRecommendationThreeDate()), now);

    // The older systems speak of Preferences.
    settingsWording = false;
    // The same offer object is used again, so the wording must be asked for at each showing and
    // not kept from construction.
    offer->showControllerAtPosition(QPoint(400, 500), 0, {});
    EXPECT_EQ(text(offer->infoLabel()), QStringLiteral("* You can change this option later in Preferences."));
    offer->closeButtonPressed();
}

TEST_F(WatcherOfferWCTest, AnOfferLeavesTheKeyboardWithTheFieldBeingTypedIn)
{
    // A window whose search field the user is typing in when the offer comes up.
    QWidget window;
    // Owned by the window, which deletes it at the end of the test.
    auto *search = new QLineEdit(&window);
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    search->setFocus();
    // Activation may reach the application only through the event loop, so the test waits until
    // the field really has the focus before typing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search; }, 3000));
    // Half of a word goes in before the offer appears and half after it. The whole word can only
    // result if the focus stayed in the field throughout.
    QTest::keyClicks(search, QStringLiteral("Mus"));

    offer->showControllerAtPosition(QPoint(400, 500), 0, {});
    ASSERT_TRUE(offer->isVisible());
    ASSERT_TRUE(fadeEnds());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), search) << "the field keeps the keyboard";
    EXPECT_NE(QApplication::activeWindow(), offer->offerWindow());
    // Typed into whatever has the focus now, not into the field by name, so a stolen focus would
    // lose these letters.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ic"));
    EXPECT_EQ(search->text(), QStringLiteral("Music")) << "nothing typed is lost";
    EXPECT_TRUE(offer->isVisible()) << "the offer stays for its answer";
    offer->noButtonPressed();
    ASSERT_TRUE(fadeEnds());

    // With no field being typed in, the offer is the key window, as before.
    search->clearFocus();
    window.setFocus();
    offer->showControllerAtPosition(QPoint(400, 500), 2, {{RecommendationsManager::leftoversSizeKey, qlonglong(3400000000)}});
    ASSERT_TRUE(fadeEnds());
    // With this attribute set, Qt shows a window without making it active, so it must be off for
    // an offer that takes the keyboard.
    EXPECT_FALSE(offer->offerWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
    offer->closeButtonPressed();
    ASSERT_TRUE(fadeEnds());
}

TEST_F(WatcherOfferWCTest, TheOfferSitsInTheTopRightCornerClearOfTheFieldBeingTypedIn)
{
    const QRect screen(0, 25, 1440, 875);
    const QSize size(WatcherOfferWC::width, 200);
    struct Row
    {
        const char *what;
        QRect screen;
        std::optional<QRect> field;
        QPoint origin;
    };
    // The rows fit an offer 360 wide, kept 20 from the right edge and 40 from the top, with a gap
    // of 12 to the field. The plain corner is 1440 - 20 - 360 = 1060 and 25 + 40 = 65. Below a
    // field that ends at 60 + 28 = 88 the offer starts at 100, and beside an editor that starts at
    // 1000 it sits at 1000 - 12 - 360 = 628.
    const std::vector<Row> rows = {
        {"no field: the corner", screen, std::nullopt, QPoint(1060, 65)},
        {"a field elsewhere: the corner", screen, QRect(100, 60, 300, 28), QPoint(1060, 65)},
        {"a field in the corner: below it", screen, QRect(1000, 60, 300, 28), QPoint(1060, 100)},
        {"a field low in the corner of a short screen: above it", QRect(0, 0, 1440, 400), QRect(1000, 200, 300, 28), QPoint(1060, 0)},
        {"a tall editor down the right: beside it", screen, QRect(1000, 50, 440, 840), QPoint(628, 65)},
        {"a screen narrower than the offer: its left edge", QRect(0, 0, 300, 400), std::nullopt, QPoint(0, 40)},
        {"a second screen to the left", QRect(-1280, 0, 1280, 1024), std::nullopt, QPoint(-380, 40)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A static function of the three rectangles, so the placing rules are tested without
        // showing a window or needing such screens.
        const QPoint origin = WatcherOfferWC::offerOrigin(size, row.screen, row.field);
        EXPECT_EQ(origin, row.origin);
        if (row.field)
            EXPECT_FALSE(QRect(origin, size).intersects(*row.field));
    }

    // Shown while a field in the corner is typed in, the window keeps clear of it.
    QWidget window;
    auto *search = new QLineEdit(&window);
    search->setGeometry(20, 20, 400, 28);
    // Puts the field at 1020, 60 on the screen, 400 wide and 28 high. An offer in the plain corner
    // would start at 1060, 65 and cover part of it, so it has to move.
    window.setGeometry(1000, 40, 440, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search; }, 3000));
    offer->showControllerAtPosition(QPoint(1100, 300), 0, {});
    ASSERT_TRUE(fadeEnds());
    // Gives the window system time to settle both windows before their places are compared.
    QTest::qWait(30);
    // The field's own geometry is relative to its window, while the offer's is in screen
    // coordinates, so it is mapped first.
    const QRect field(search->mapToGlobal(QPoint(0, 0)), search->size());
    EXPECT_FALSE(offer->offerWindow()->frameGeometry().intersects(field))
        << "offer " << offer->offerWindow()->frameGeometry().y() << " field " << field.y();
    // Keeping clear of the field must not push the offer off the free area.
    EXPECT_TRUE(screenArea.contains(offer->offerWindow()->frameGeometry()));
    offer->noButtonPressed();
    ASSERT_TRUE(fadeEnds());
}

TEST_F(WatcherOfferWCTest, EveryLineShowsWholeAtAnyLengthOfItsTexts)
{
    // Names as long as a user may give them, with and without places to break.
    const QString spaced = QStringLiteral("Extremely Long Application Name With Many Words In It That Goes On And On");
    const QString unbroken = QStringLiteral("AnApplicationWhoseNameHasNoPlaceToBreakAtAllAndIsLongerThanAnyLine");
    struct Row
    {
        const char *name;
        int type;
        QString application;
        QVariantMap info;
    };
    std::vector<Row> rows;
    // Three names, each in a type 0 and a type 1 offer, plus the single type 2 row below, make
    // seven rows.
    for (const QString &name : {QStringLiteral("Notes"), spaced, unbroken}) {
        rows.push_back({"monitor offer", 0, name, {}});
        const AppsContainerPtr app = applicationWithBundles(name, 3);
        rows.push_back({"applications in the Trash", 1, name,
                        {{RecommendationsManager::appItemsInTrashKey, QVariant::fromValue(QList<AppsContainerPtr>{app})},
                         {RecommendationsManager::totalSizeKey, qulonglong(987654321098)}}});
    }
    rows.push_back({"remaining files", 2, QStringLiteral("Purgo"), {{RecommendationsManager::leftoversSizeKey, qlonglong(999999999999)}}});
    int picture = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " / " + row.application.toStdString());
        // Must be set before the showing, which is when the offer asks for the name.
        applicationName = row.application;
        offer->showControllerAtPosition(QPoint(400, 500), row.type, row.info);
        ASSERT_TRUE(fadeEnds());
        const QRect inside = offer->offerWindow()->rect();
        // The first free row under the labels checked so far. They are visited from top to bottom,
        // so each must start at or after it.
        int bottom = 0;
        for (TQTextField *label : {offer->titleLabel(), offer->subtitleLabel(), offer->infoLabel()}) {
            // Only the type 0 offer shows its foot note; a hidden label has no place worth
            // checking.
            if (label->isHidden())
                continue;
            const QRect box = label->geometry();
            EXPECT_TRUE(inside.contains(box)) << label->objectName().toStdString();
            // The text in its leading font, wrapped as the label wraps it: every line's glyph box
            // (ascent and descent) fits, and no line runs past the label's edge.
            const QFontMetricsF metrics(attributeAt(label->attributedStringValue(), 0, TextAttribute::font).value<QFont>());
            const QRectF needs = metrics.boundingRect(QRectF(0, 0, box.width(), 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                                     text(label));
            EXPECT_LE(needs.width(), box.width()) << label->objectName().toStdString();
            // The number of wrapped lines is the text height over the line spacing, rounded, and
            // at least 1. With a spacing of 17 and a glyph height of 16, a text 50 high gives
            // 2.94, so 3 lines, and the label must be at least 3 * 16 = 48 high.
            const int lines = std::max(1, int(std::lround(needs.height() / metrics.lineSpacing())));
            // Counts glyph heights without the spacing between lines, as that may be cut without
            // harming a letter. The 0.01 allows for rounding in floating point.
            EXPECT_LE(lines * metrics.height(), box.height() + 0.01) << label->objectName().toStdString() << ", " << lines << " lines";
            EXPECT_GE(box.top(), bottom) << label->objectName().toStdString() << " overlaps what is above it";
            bottom = box.bottom() + 1;
            // Only the subtitle is held to the top of the buttons, because the foot note belongs
            // below them.
            if (label == offer->subtitleLabel())
                EXPECT_LE(bottom, offer->yesButton()->geometry().top());
        }
        EXPECT_TRUE(inside.contains(offer->yesButton()->geometry()));
        EXPECT_TRUE(inside.contains(offer->noButton()->geometry()));
        // The short name is left out, so five pictures are saved, long-0 to long-4. The method is
        // called through this because the local counter of the same name hides it.
        if (row.application != QStringLiteral("Notes") || row.type == 2)
            this->picture(QStringLiteral("long-%1").arg(picture++));
        offer->noButtonPressed();
        ASSERT_TRUE(fadeEnds());
    }
}

TEST_F(WatcherOfferWCTest, OnlyYesActsAndEveryHidingIsHandled)
{
    const AppsContainerPtr notes = applicationWithBundles(QStringLiteral("Notes"), 1);
    const QVariantMap trashInfo{{RecommendationsManager::appItemsInTrashKey, QVariant::fromValue(QList<AppsContainerPtr>{notes})},
                                {RecommendationsManager::totalSizeKey, qulonglong(2500000)}};
    struct Row
    {
        int type;
        int response; // 0 yes, 1 no, 2 close, 3 focus lost
        const char *acts; // the notification that acts, or nullptr
    };
    // The names are spelled out here instead of taken from the accessors, so a change to a posted
    // string makes the test fail.
    const char *const activate = "WatcherOfferWC:ActivateWatcher";
    const char *const trash = "RemoveAppsInTrash";
    const char *const leftovers = "ShowAndSelectLeftovers";
    // Each of the three types meets each of the four responses, and only response 0 has a
    // notification that acts.
    const std::vector<Row> rows = {
        {0, 0, activate}, {0, 1, nullptr}, {0, 2, nullptr}, {0, 3, nullptr},
        {1, 0, trash},    {1, 1, nullptr}, {1, 2, nullptr}, {1, 3, nullptr},
        {2, 0, leftovers}, {2, 1, nullptr}, {2, 2, nullptr}, {2, 3, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("type %1, response %2").arg(row.type).arg(row.response).toStdString());
        posted.clear();
        // Gives each row its own time. Without it, the date left by the previous row would satisfy
        // the last check even if this hiding recorded nothing.
        m_clock->advance(1000);
        const QVariantMap info = row.type == 1 ? trashInfo : row.type == 2 ? QVariantMap{{RecommendationsManager::leftoversSizeKey, 5000000}} : QVariantMap();
        offer->showControllerAtPosition(QPoint(300, 400), row.type, info);
        ASSERT_TRUE(fadeEnds());
        switch (row.response) {
        case 0:
            offer->yesButtonPressed();
            break;
        case 1:
            offer->noButtonPressed();
            break;
        case 2:
            offer->closeButtonPressed();
            break;
        case 3: {
            // Clicking elsewhere: the window closes at once, the answer comes 0.1 s later.
            QEvent deactivate(QEvent::WindowDeactivate);
            // sendEvent delivers the event before it returns, so the window must be hidden by the
            // next line while the completion is still outstanding.
            QCoreApplication::sendEvent(offer->offerWindow(), &deactivate);
            EXPECT_FALSE(offer->offerWindow()->isVisible());
            EXPECT_TRUE(offer->hasPendingCompletion());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !offer->hasPendingCompletion(); }, 3000));
            break;
        }
        }
        // After a lost focus the window is already gone and this returns at once; the other
        // responses fade out first.
        ASSERT_TRUE(fadeEnds());
        EXPECT_FALSE(offer->hasPendingCompletion());
        EXPECT_FALSE(offer->isVisible());
        EXPECT_FALSE(offer->offerWindow()->isVisible());
        // One hiding notice without user info, and the act of "Yes" alone.
        QStringList expected{QStringLiteral("HideRecommendationWithType")};
        if (row.acts)
            expected.append(QString::fromLatin1(row.acts));
        // The order matters as well: the hiding notice comes first and the action after it.
        EXPECT_EQ(postedNames(), expected);
        EXPECT_TRUE(posted.first().second.isEmpty());
        // Compares pointers, not characters. It works because the table holds this same variable;
        // a literal written into a row need not match.
        if (row.acts == trash)
            EXPECT_EQ(posted.last().second, trashInfo);
        // The manager's two minutes start again at the hiding.
        ASSERT_TRUE(m_manager->lastProcessedRecommendationDate().has_value());
        // Equality is exact because waiting for the fade doesn't move the manual clock.
        EXPECT_EQ(*m_manager->lastProcessedRecommendationDate(), m_clock->now());
    }
}

TEST_F(WatcherOfferWCTest, AnUnansweredOfferIsDismissedByTheNextOne)
{
    offer->showControllerAtPosition(QPoint(300, 400), 2, {{RecommendationsManager::leftoversSizeKey, 5000000}});
    ASSERT_TRUE(fadeEnds());
    // The log starts again here, so what follows can only come from the second showing.
    posted.clear();
    const std::uint64_t leftoversDate = ShellDefaults::lastRecommendationThreeDate();
    // Moves the time on so that a rewritten date would differ from the saved one; at the same
    // instant the rewrite would go unnoticed.
    m_clock->advance(5000);

    offer->showControllerAtPosition(QPoint(300, 400), 0, {});
    // The pending one is answered 3 (nothing acts) and the new one is not shown.
    EXPECT_FALSE(offer->hasPendingCompletion());
    EXPECT_EQ(postedNames(), QStringList{QStringLiteral("HideRecommendationWithType")});
    // Showing a type 0 offer turns this switch off, so finding it still on proves that the second
    // offer was dropped before it recorded anything.
    EXPECT_TRUE(ShellDefaults::showMonitorTrashFolderAlertButton());
    EXPECT_EQ(ShellDefaults::lastRecommendationThreeDate(), leftoversDate);
    ASSERT_TRUE(fadeEnds());
    EXPECT_FALSE(offer->offerWindow()->isVisible());

    // The next offer shows again.
    offer->showControllerAtPosition(QPoint(300, 400), 0, {});
    // The same type 0 offer that was dropped now appears, since nothing is pending any more. It is
    // left unanswered, and TearDown destroys it in that state.
    EXPECT_TRUE(offer->hasPendingCompletion());
    EXPECT_TRUE(offer->offerWindow()->isVisible());
    EXPECT_FALSE(ShellDefaults::showMonitorTrashFolderAlertButton());
}

TEST_F(WatcherOfferWCTest, AnOfferClosedByTheWindowSystemIsAnsweredAndTheNextOneShows)
{
    // Closed from outside (the window system, a close shortcut) while it fades in and once it
    // has: it stays closed, is answered 3 (nothing acts), and a later offer shows again.
    for (const bool whileFadingIn : {true, false}) {
        SCOPED_TRACE(whileFadingIn ? "while fading in" : "shown");
        posted.clear();
        m_clock->advance(1000);
        offer->showControllerAtPosition(QPoint(300, 400), 2, {{RecommendationsManager::leftoversSizeKey, 5000000}});
        // Skipping the wait lets the close below arrive in the middle of the fade in.
        if (!whileFadingIn)
            ASSERT_TRUE(fadeEnds());
        offer->offerWindow()->close();
        ASSERT_TRUE(fadeEnds());
        // Spare time for a late fade step, which might bring the closed window back.
        QTest::qWait(50);
        EXPECT_FALSE(offer->offerWindow()->isVisible());
        EXPECT_FALSE(offer->isVisible());
        EXPECT_FALSE(offer->hasPendingCompletion());
        EXPECT_EQ(postedNames(), QStringList{QStringLiteral("HideRecommendationWithType")});

        // Shown at once after the close. An answer still pending from the closed offer would make
        // this showing dismiss it and stay hidden itself.
        offer->showControllerAtPosition(QPoint(300, 400), 2, {{RecommendationsManager::leftoversSizeKey, 5000000}});
        EXPECT_TRUE(offer->offerWindow()->isVisible());
        EXPECT_TRUE(offer->hasPendingCompletion());
        offer->closeButtonPressed();
        ASSERT_TRUE(fadeEnds());
        EXPECT_FALSE(offer->offerWindow()->isVisible());
    }
}

TEST_F(WatcherOfferWCTest, NamesAndSizesAreShownAsTextNotMarkup)
{
    auto odd = FakeEntry::make(QStringLiteral("com.example.odd"));
    // Holds a bare ampersand, a tag and a ready-made entity. Read as markup, the tag would vanish
    // and the entity would shrink to "&", so the title would no longer match.
    odd->name = QStringLiteral("A&B <i>x</i> &amp;");
    // A single item keeps the title in its singular form, without a count of other applications.
    odd->container->addAppDependencyItem(item(bundle(QStringLiteral("Odd.app"), QStringLiteral("com.example.odd")), kExecutables, 10));
    offer->showControllerAtPosition(QPoint(300, 400), 1,
                                    {{RecommendationsManager::appItemsInTrashKey, QVariant::fromValue(QList<AppsContainerPtr>{odd})},
                                     {RecommendationsManager::totalSizeKey, qulonglong(1000)}});
    EXPECT_EQ(text(offer->titleLabel()), QStringLiteral("A&B <i>x</i> &amp; has been moved to Trash."));
    offer->closeButtonPressed();
}

} // namespace
} // namespace purgo::test
