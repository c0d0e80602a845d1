// The explanation of a failed update: every update error case as a row (reference, width, title,
// explanation, next step with its link, and what a click on the link does), the record of any
// other error, names and descriptions kept as text, the App Store found or missing, and the
// record shown in the hint window.
#include "screens/extensions/UnremovedInfo.h"
#include "foundation/base/SmallUtilities.h"
#include "screens/permissions/UnremovedFileHintViews.h"
#include "screens/removal-ui/UnremovedFileHintWC.h"
#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"

#include "screens/updates/tests/UpdateUiTestSupport.h"

#include "toolkit/cocoa/Screens.h"
#include "foundation/base/TextAttributes.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterError::Kind;

// The characters of the runs that carry a link.
QString linkedText(const AttributedString &text)
{
    // Asks for the attributes of one position at a time and joins what it finds, so links in
    // separate places come back as one string. A second, unwanted link would therefore lengthen
    // the result and fail the comparison.
    QString linked;
    for (qsizetype i = 0; i < text.string.size(); ++i) {
        if (attributesAt(text, i).contains(TextAttribute::link))
            linked += text.string.at(i);
    }
    return linked;
}

// Each test puts a made update into a failed state, builds the record from it and clicks through
// the record's action. What the click did is then read from the fixture's lists of launched and
// opened URLs.
class NotUpdatedInfoTest : public test::UpdateUiFixture
{
protected:
    // Goes through a real display row in the failed state, so the error reaches the builder the
    // way a row carries it. Passing no error gives a failed row without a reason.
    std::shared_ptr<UnremovedInfoImpl> explain(const std::shared_ptr<ApplicationUpdate> &update,
                                               const std::optional<UpdaterError> &error)
    {
        return NotUpdatedApplicationInfoBuilder::make(rowOf(update, UpdateAppDisplayProgress::updateFailed(error)), &m_window)
            ->build();
    }
    // The window handed to every builder made here. As a fixture member it outlives the records
    // and builders that are local to a test body.
    QWidget m_window;
};

// What clicking the next step's link did.
enum class Did { nothing, launchedApp, openedPage, launchedStore };

// Filled by position in the table below, so the order of the fields is part of the table: a new
// field has to be added to every row at the same place.
struct Case
{
    // Goes into the failure trace, which is how a failing row is told from its neighbours.
    const char *name;
    // The stored error, also compared with the one read back from the record.
    UpdaterError error;
    const char *title;
    double width;
    // Read as UTF-8, because some of these texts hold a typographic apostrophe.
    const char *explanation;
    const char *nextStep; // nullptr: none
    const char *link;     // the linked characters of the next step
    // Has to be `nothing` where there is no next step, since such a row is left before any click.
    Did click;
};

// The codes of these two errors, -1 and 4, come back after the bar in the expected titles, for
// example "#911|-1" and "#910|4". Their descriptions are the expected explanation where a case
// shows its underlying error.
const platform::Error kRefused(QStringLiteral("NSURLErrorDomain"), -1, QStringLiteral("The network connection was lost."));
const platform::Error kNoFile(QStringLiteral("NSCocoaErrorDomain"), 4, QStringLiteral("The file doesn’t exist."));

// Two lines in one text: the advice, then the link. Only the part after the line break is expected
// to carry the link attribute.
constexpr const char *kRunAndUpdate =
    "To update Notes, run the application and call the Update command.\nLaunch Notes";
constexpr const char *kStoreToUpdate = "Launch the App Store to update Notes.";

TEST_F(NotUpdatedInfoTest, EveryUpdateErrorExplainsItselfAndItsLinkActs)
{
    // Every update in the table has this page, also those whose click must launch the application.
    // A click that preferred the page whenever there is one would be caught by those rows.
    const QUrl page(QStringLiteral("https://apps.apple.com/app/notes/id42"));
    // Has to come before the clicks: the "not signed in" row expects the store itself to be
    // launched, which needs an App Store to be found.
    const QUrl store = installAppStore();
    // A title with a number goes with width 534, the bare title with 420. The part after the bar
    // is the underlying error's code: a failed download with kRefused gives "#911|-1", without an
    // error "#911|111". Some kinds have no second part, such as "#909". An underlying error need
    // not be explained: the purchase row holds kRefused, shows its code -1, yet expects an empty
    // explanation.
    const Case cases[] = {
        {"download failed, no error", UpdaterError(Kind::CIDownloadFailed), "The application could not be updated. #911|111", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"download failed", UpdaterError(Kind::CIDownloadFailed, kRefused), "The application could not be updated. #911|-1", 534, "The network connection was lost.", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"update error", UpdaterError(Kind::CIUpdateError, kNoFile), "The application could not be updated. #910|4", 534, "The file doesn’t exist.", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"unarchive", UpdaterError(Kind::CIUnarhiveError), "The application could not be updated. #913|111", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"install helper", UpdaterError(Kind::CIFailedInstallHelper, kNoFile), "The application could not be updated. #912|4", 534, "The file doesn’t exist.", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"update not found", UpdaterError(Kind::updateNotFound, kNoFile), "The application could not be updated. #900|4", 534, "The file doesn’t exist.", "Launch Notes", "Launch Notes", Did::launchedApp},
        {"framework update", UpdaterError(Kind::updateError, kRefused), "The application could not be updated. #902|-1", 534, "The network connection was lost.", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"store update", UpdaterError(Kind::appStoreUpdateError, kRefused), "The application could not be updated. #916|-1", 534, "The network connection was lost.", kStoreToUpdate, "Launch the App Store", Did::openedPage},
        {"purchase", UpdaterError(Kind::purchaseFailed, kRefused), "The application could not be updated. #905|-1", 534, "", kStoreToUpdate, "Launch the App Store", Did::openedPage},
        {"store download", UpdaterError(Kind::downloadFailed), "The application could not be updated. #906|111", 534, "", kStoreToUpdate, "Launch the App Store", Did::openedPage},
        {"cask script", UpdaterError(Kind::caskUpgradeScriptFailed, kNoFile), "The application could not be updated. #918|4", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"brew installation", UpdaterError::brewInstallationFailed({QStringLiteral("Error: cask failed")}), "The application could not be updated. #917", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"no download address", UpdaterError(Kind::CINoDownloadURL), "The application could not be updated. #909", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"unsupported file", UpdaterError(Kind::CIUnsupportedUpdateFileType), "The application could not be updated. #914", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"old system", UpdaterError(Kind::oldMacOSVersion), "The application was not updated", 420, "", nullptr, "", Did::nothing},
        {"deleted", UpdaterError(Kind::applicationNoLongerExist), "The application was not updated", 420, "Notes has been already deleted.", nullptr, "", Did::nothing},
        {"undefined", UpdaterError(Kind::undefinedError), "The application could not be updated. #903", 534, "", kStoreToUpdate, "Launch the App Store", Did::openedPage},
        {"not signed in", UpdaterError(Kind::notSignedIn), "The application was not updated", 420, "To update Notes downloaded through the App Store, you need to log into your App Store account.", "Launch the App Store", "Launch the App Store", Did::launchedStore},
        {"no downloads", UpdaterError(Kind::noDownloads), "The application could not be updated. #907", 534, "", kStoreToUpdate, "Launch the App Store", Did::openedPage},
        {"cancelled", UpdaterError(Kind::cancelled), "The application was not updated", 420, "The update installation was canceled during the updating process.", nullptr, "", Did::nothing},
        {"cannot continue", UpdaterError(Kind::cantContinueUpdate), "The application could not be updated. #903|1", 534, "", kStoreToUpdate, "Launch the App Store", Did::openedPage},
        {"cask information", UpdaterError(Kind::failedToReasCaskInformation), "The application could not be updated. #919", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
        {"no brew", UpdaterError(Kind::didNotFindBrewExecutable), "The application could not be updated. #920", 534, "", kRunAndUpdate, "Launch Notes", Did::launchedApp},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // A new update for each row, with the App Store type throughout. The next step in this
        // table thus follows the error alone: a failed download still says "Launch Notes" although
        // the type is appStore.
        const auto update = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::appStore, page);
        const auto info = explain(update, row.error);
        EXPECT_EQ(info->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(info->hintWindowWidth(), row.width);
        EXPECT_EQ(info->attributedSubtitle().string, QString::fromUtf8(row.explanation));
        EXPECT_EQ(info->path(), update->path());
        // Stops the test here when there is no error, since the next check dereferences it.
        ASSERT_TRUE(info->error());
        // The record holds a general platform error. Turning it back must give an equal
        // UpdaterError, so neither the kind nor what it was made with may be lost on the way.
        EXPECT_EQ(UpdaterError::fromError(*info->error()), row.error) << "the record keeps the stored error";
        EXPECT_TRUE(info->leftActionTitle().isEmpty());
        EXPECT_TRUE(info->rightActionTitle().isEmpty());
        // Without a next step all three parts must be absent together: the text, the link's look
        // and the click. The rest of the loop dereferences them, hence the `continue`.
        if (!row.nextStep) {
            EXPECT_FALSE(info->suggestionAttibutedString());
            EXPECT_FALSE(info->linkAttributes());
            EXPECT_FALSE(info->suggestionClick());
            continue;
        }
        ASSERT_TRUE(info->suggestionAttibutedString());
        EXPECT_EQ(info->suggestionAttibutedString()->string, QString::fromUtf8(row.nextStep));
        // In "Launch the App Store to update Notes." just the first four words may be linked; the
        // rest of the sentence has to stay plain text.
        EXPECT_EQ(linkedText(*info->suggestionAttibutedString()), QString::fromUtf8(row.link));
        ASSERT_TRUE(info->linkAttributes());
        EXPECT_EQ(info->linkAttributes()->value(TextAttribute::cursor).toInt(), int(Qt::PointingHandCursor));
        EXPECT_TRUE(info->linkAttributes()->contains(TextAttribute::font));
        EXPECT_TRUE(info->linkAttributes()->contains(TextAttribute::foregroundColor));

        // Both lists belong to the fixture and grow over the whole loop. Uncleared, the second row
        // that launches Notes would be compared with two entries instead of one.
        m_launched.clear();
        m_urls.opened.clear();
        ASSERT_TRUE(info->suggestionClick());
        // The address passed in matches neither the page nor a bundle, so it would show up in the
        // lists if the action used it. The result `true` says that the click was handled.
        EXPECT_TRUE(info->suggestionClick()(QUrl(QStringLiteral("https://ignored.example/"))));
        switch (row.click) {
        // Not reached by the present rows, because those with `nothing` have no next step and have
        // already gone on to the next row.
        case Did::nothing:
            break;
        case Did::launchedApp:
            // Comparing the whole list checks the count too: one click launches the application
            // exactly once.
            EXPECT_EQ(m_launched, QList<QUrl>{bundleUrl(*update)});
            EXPECT_TRUE(m_urls.opened.isEmpty());
            break;
        case Did::openedPage:
            EXPECT_TRUE(m_launched.isEmpty());
            EXPECT_EQ(m_urls.opened, QList<QUrl>{page});
            break;
        case Did::launchedStore:
            // The update does have a page here, unlike in the next test, so launching the store is
            // the choice made for this error and no fallback.
            EXPECT_EQ(m_launched, QList<QUrl>{store});
            EXPECT_TRUE(m_urls.opened.isEmpty()) << "the page is not opened";
            break;
        }
    }
}

// The fallback behind the page: an update without one sends the click to the App Store
// application, if that can be found.
TEST_F(NotUpdatedInfoTest, WithoutAStorePageTheStoreIsLaunchedAndAMissingStoreOpensNothing)
{
    // No page is given, and no App Store has been installed yet in this test.
    const auto update = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::appStore);
    const auto info = explain(update, UpdaterError(Kind::appStoreUpdateError, kRefused));
    ASSERT_TRUE(info->suggestionClick());

    EXPECT_TRUE(info->suggestionClick()(QUrl())) << "handled though no App Store is there";
    EXPECT_TRUE(m_launched.isEmpty());
    EXPECT_TRUE(m_urls.opened.isEmpty());

    // The store appears after the record was built, and the same record then launches it. The
    // store must therefore be looked up at the click; looking it up in build() would fail here.
    const QUrl store = installAppStore();
    EXPECT_TRUE(info->suggestionClick()(QUrl()));
    EXPECT_EQ(m_launched, QList<QUrl>{store});
    EXPECT_TRUE(m_urls.opened.isEmpty());
}

// Covers failures that are not update errors. They must not borrow an explanation or a next step
// from an update error they happen to resemble.
TEST_F(NotUpdatedInfoTest, AnyOtherErrorOrNoneGivesTheBareTitle)
{
    const auto update = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::sparkle);
    // Has the code and the text of `notSignedIn` but another domain. If the code alone decided,
    // the record would explain the App Store account and offer a link.
    const platform::Error lookalike(QStringLiteral("Other"), int(Kind::notSignedIn), QStringLiteral("notSignedIn"));
    for (const std::optional<platform::Error> &error : {std::optional<platform::Error>(lookalike), std::optional<platform::Error>()}) {
        SCOPED_TRACE(error ? "another error" : "no error");
        // Built by hand and not with explain(), which takes update errors only. The row first
        // fails without a reason, then gets the foreign error on top.
        auto row = UpdateAppDisplayItem::initWithUpdateItem(update);
        row->setState(UpdateAppDisplayProgress::updateFailed(std::nullopt));
        if (error)
            row->setRemoveError(*error);
        const auto info = NotUpdatedApplicationInfoBuilder::make(row, &m_window)->build();
        EXPECT_EQ(info->title(), QStringLiteral("The application was not updated"));
        EXPECT_EQ(info->hintWindowWidth(), 420.0);
        EXPECT_TRUE(info->attributedSubtitle().string.isEmpty());
        EXPECT_FALSE(info->suggestionAttibutedString());
        EXPECT_FALSE(info->suggestionClick());
        // The foreign error stays in the record even though no text is made of it, and a failure
        // without an error does not gain one.
        EXPECT_EQ(info->error().has_value(), error.has_value());
    }
}

// Names and error descriptions come from outside, while the next step marks its link inside a
// text. Neither may be read as markup when it is put into that text.
TEST_F(NotUpdatedInfoTest, NamesAndDescriptionsStayText)
{
    const QString hostile = QStringLiteral("A<link>&amp;</link>\"$`\\");
    const auto update = makeUpdate(QStringLiteral("Tool"), UpdaterItemType::custom);
    // Set after the update is made, so that makeUpdate() still works with the plain name "Tool".
    update->setName(hostile);
    const platform::Error tagged(QStringLiteral("NSURLErrorDomain"), 7, QStringLiteral("<b>bold</b> & more"));

    const auto failed = explain(update, UpdaterError(Kind::CIDownloadFailed, tagged));
    EXPECT_EQ(failed->attributedSubtitle().string, QStringLiteral("<b>bold</b> & more"));
    ASSERT_TRUE(failed->suggestionAttibutedString());
    // The name occurs twice, in the advice and in the link, and must come through unchanged in
    // both places.
    EXPECT_EQ(failed->suggestionAttibutedString()->string,
              QStringLiteral("To update ") + hostile + QStringLiteral(", run the application and call the Update command.\nLaunch ") + hostile);
    // Were the tags in the name taken for real ones, the linked text would also pick up the part
    // between them, or the tags would vanish from it.
    EXPECT_EQ(linkedText(*failed->suggestionAttibutedString()), QStringLiteral("Launch ") + hostile)
        << "only the real link run links";

    // The explanation takes in the name as well, by way of a different error than the next step
    // above.
    const auto deleted = explain(update, UpdaterError(Kind::applicationNoLongerExist));
    EXPECT_EQ(deleted->attributedSubtitle().string, hostile + QStringLiteral(" has been already deleted."));
}

// One builder is used twice while its row changes, then dropped, to show what is read at build
// time and what the finished record keeps alive.
TEST_F(NotUpdatedInfoTest, EachBuildReadsTheErrorOfThatMomentAndTheRecordKeepsItsAction)
{
    const auto update = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::sparkle);
    auto row = rowOf(update, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::cancelled)));
    auto builder = NotUpdatedApplicationInfoBuilder::make(row, &m_window);
    EXPECT_EQ(builder->build()->hintWindowWidth(), 420.0);

    // The same row fails for another reason. An error remembered from make() or from the first
    // build would still give the cancelled record with width 420.
    row->setState(UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::CINoDownloadURL)));
    const auto info = builder->build();
    EXPECT_EQ(info->title(), QStringLiteral("The application could not be updated. #909"));
    const std::weak_ptr<NotUpdatedApplicationInfoBuilder> weak = builder;
    // Drops the test's own references to the builder and the row. From here on they live through
    // the record or not at all, and the click below has to work without the test's help.
    builder.reset();
    row.reset();
    EXPECT_FALSE(weak.expired()) << "the record's action keeps the builder";
    ASSERT_TRUE(info->suggestionClick());
    EXPECT_TRUE(info->suggestionClick()(QUrl()));
    EXPECT_EQ(m_launched, QList<QUrl>{bundleUrl(*update)});
}

// Takes records through the real hint window: the width reaches it, a click on its link comes
// back, and a picture of each is left in the build folder.
TEST_F(NotUpdatedInfoTest, ShownInTheHintWindow)
{
    // A fixed screen of 1200 by 800 at scale 1, so the hint's place does not depend on the
    // machine. The setting is global and is taken back at the end of the test.
    Screens::setScreensForTesting(QList<ScreenInfo>{{QStringLiteral("t"), QRect(0, 0, 1200, 800), QRect(0, 0, 1200, 800), 1.0}});
    QWidget host;
    host.setGeometry(0, 0, 1200, 800);
    // Owned by `host` as its child, so it needs no delete. It lies inside the host and is what the
    // hint is shown from.
    auto *anchor = new QWidget(&host);
    anchor->setGeometry(600, 500, 20, 20);
    host.show();
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    const auto update = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::sparkle);
    const struct
    {
        UpdaterError error;
        const char *file;
        double width;
    } shots[] = {
        {UpdaterError(Kind::CIDownloadFailed, kRefused), "update-hint-download-failed.png", 534},
        {UpdaterError(Kind::notSignedIn), "update-hint-not-signed-in.png", 420},
        {UpdaterError(Kind::cantContinueUpdate), "update-hint-store.png", 534},
    };
    for (const auto &shot : shots) {
        SCOPED_TRACE(shot.file);
        // A fresh hint for each record, so nothing of the previous one can be in the next picture.
        UnremovedFileHintWC hint;
        hint.showControllerFromView(anchor, 0, explain(update, shot.error));
        EXPECT_EQ(hint.descriptionWidth(), shot.width);
        // The address is again an arbitrary one. All three records have a next step and so an
        // action that can answer `true`.
        EXPECT_TRUE(hint.onTQTextViewContainerClickedOnLink(QVariant(QUrl::fromLocalFile(QStringLiteral("/")))))
            << "the link's click reaches the record";
        QImage image(hint.window()->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and rendering with DrawChildren alone does not paint
        // the window's background. Without the fill, uncovered places would hold leftovers of
        // memory.
        image.fill(Qt::transparent);
        hint.window()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Fails as well when the folder could not be made, as the result of mkpath() is not looked
        // at above.
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QString::fromLatin1(shot.file)));
    }
    // Puts the real screens back. Left in place, the made one would also apply to tests that run
    // later in the same process.
    Screens::setScreensForTesting(std::nullopt);
}

} // namespace
} // namespace purgo
