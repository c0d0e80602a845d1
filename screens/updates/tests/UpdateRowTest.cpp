// The update row of the review and progress panel: the five states, the warning and launch
// title by error case and update type, the launch action by error case, the error mark's press,
// changes arriving from the display item, and pictures of every state.
#include "screens/extensions/UnremovedInfo.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "screens/updates/SelectedFilesApplicationUpdateCell.h"

#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"
#include "screens/updates/tests/UpdateUiTestSupport.h"

#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/HoverableViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterError::Kind;

// Runs the main thread's events until `condition` holds, for at most five seconds.
bool waitUntil(const std::function<bool()> &condition)
{
    // Five seconds is just the limit for a failure. The condition is looked at before the clock,
    // so one that already holds returns at once without running any events.
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Changes arrive through the event loop, so sleeping would not deliver them. The 20 ms
        // limit keeps a busy queue from holding off the next look at the condition.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Notes which row reported a press, and how often, in place of the panel that would open the
// explanation.
class ListenerSpy final : public SelectedFilesApplicationUpdateCellListener
{
public:
    void applicationUpdateCellViewOnErrorButtonPressed(SelectedFilesApplicationUpdateCell *cell) override { pressed.append(cell); }
    // Not owned, and kept for comparing addresses: a test clears the list or compares it while the
    // rows still exist.
    QList<SelectedFilesApplicationUpdateCell *> pressed;
};

// Tests build a row from a display item, read its right end as a list of words, and look at the
// spy or at the fixture's launched and opened URLs to see what a press did.
class UpdateRowTest : public test::UpdateUiFixture
{
protected:
    // Gives a row ready for use, with size, listener and item in place. The caller owns it, and as
    // it has no parent widget it goes when the pointer does.
    std::unique_ptr<SelectedFilesApplicationUpdateCell> rowFor(const std::shared_ptr<UpdateAppDisplayItem> &item)
    {
        std::unique_ptr<SelectedFilesApplicationUpdateCell> cell(SelectedFilesApplicationUpdateCell::make());
        // The size is real because later checks compare the places of the label and the link with
        // the row's rectangle. A warning has to fit into 720 by one row height.
        cell->resize(720, int(SelectedFilesApplicationUpdateCell::RowHeight));
        cell->setListener(m_listener);
        cell->configureWithItem(item);
        return cell;
    }

    // What the right end shows, as one word per visible outlet.
    static QStringList shown(const SelectedFilesApplicationUpdateCell &cell)
    {
        // The words come in a fixed order: bar, spinner, mark, warning, launch. Expected lists
        // must use the same order, so {"mark", "warning", "launch"} matches where {"launch",
        // "mark", "warning"} would not. isHidden() is asked and not isVisible(), which is false
        // for every part of a row that has not been shown on screen.
        QStringList visible;
        if (!cell.progressIndicator()->isHidden())
            visible << QStringLiteral("bar");
        if (!cell.indeterminateProgressIndocator()->isHidden())
            visible << QStringLiteral("spinner");
        if (!cell.resultBtn()->isHidden())
            visible << QStringLiteral("mark");
        if (!cell.warningMessageLabel()->isHidden())
            visible << QStringLiteral("warning");
        if (!cell.launchBtn()->isHidden())
            visible << QStringLiteral("launch");
        return visible;
    }

    // Shared so that a test can drop it while a row still exists.
    std::shared_ptr<ListenerSpy> m_listener = std::make_shared<ListenerSpy>();
};

// Checks what a row shows apart from its right end, and that both ways of making one, directly or
// through a table, give its parts.
TEST_F(UpdateRowTest, FormMakesTheOutletsAndShowsTheUpdate)
{
    const auto update = makeUpdate(QStringLiteral("Notes & <Co>"), UpdaterItemType::sparkle);
    update->setIcon(QString());
    const auto item = rowOf(update, UpdateAppDisplayProgress::none());
    const auto cell = rowFor(item);
    EXPECT_EQ(cell->objectName(), SelectedFilesApplicationUpdateCell::Identifier);
    EXPECT_EQ(cell->item(), item);
    EXPECT_EQ(cell->nameLabel()->stringValue(), QStringLiteral("Notes & <Co>")) << "the name is text";
    EXPECT_EQ(cell->versionLabel()->stringValue(), QStringLiteral("2.0"));
    EXPECT_FALSE(cell->iconImgView()->image().isNull()) << "the application's generic picture";
    // The range is 0 to 1, so a progress such as 0.4 can be given to the bar without scaling.
    EXPECT_EQ(cell->progressIndicator()->minValue(), 0.0);
    EXPECT_EQ(cell->progressIndicator()->maxValue(), 1.0);
    EXPECT_EQ(item->listener().get() != nullptr, true) << "the row listens to its item";

    // A table that registers the form gets the same row.
    SelectedFilesApplicationUpdateCell::registerNib();
    TableView table;
    registerNibs(table, {&SelectedFilesApplicationUpdateCell::staticMetaObject});
    // The result is owned by the test. It has had no item yet, so the checks below see the state a
    // row starts in: its parts exist, while the mark and the bar are hidden.
    std::unique_ptr<SelectedFilesApplicationUpdateCell> fromTable(makeRegisteredView<SelectedFilesApplicationUpdateCell>(table));
    ASSERT_TRUE(fromTable);
    EXPECT_TRUE(fromTable->resultBtn());
    EXPECT_TRUE(fromTable->resultBtn()->isHidden());
    EXPECT_TRUE(fromTable->progressIndicator()->isHidden());
}

TEST_F(UpdateRowTest, WarningLaunchButtonLooksLikeALink)
{
    UpdaterWarningLaunchButton button;
    // Called by hand, as this button is made directly and not as part of a row. The look checked
    // below is set by then.
    button.awakeFromNib();
    EXPECT_EQ(button.useCursor(), std::optional<Qt::CursorShape>(Qt::PointingHandCursor));
    // The font is optional and is dereferenced on the next line, so the test stops here if there
    // is none.
    ASSERT_TRUE(button.buttonStyle()->font);
    EXPECT_EQ(button.buttonStyle()->font->pointSizeF(), 16.0) << "the link text style";
    EXPECT_EQ(button.buttonStyle()->textColor.resolved(), color(FigmaColor::link_state).resolved())
        << "the link colour, applied after the text style";
}

// Goes through every state and many failures. A state without an error shows at most one part; a
// failure adds a warning and a link only for the kinds that have something to say.
TEST_F(UpdateRowTest, EachStateShowsOneThingAndAFailureItsReason)
{
    const struct
    {
        // The list expected from shown(), the warning and the link's title follow the state; for
        // failures without a warning both texts are empty.
        const char *name;
        UpdaterItemType type;
        UpdateAppDisplayProgress state;
        QStringList shown;
        const char *warning;
        const char *launch;
    } cases[] = {
        {"none", UpdaterItemType::sparkle, UpdateAppDisplayProgress::none(), {}, "", ""},
        {"waiting", UpdaterItemType::sparkle, UpdateAppDisplayProgress::waiting(), {"spinner"}, "", ""},
        {"updating", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updating(0.4), {"bar"}, "", ""},
        {"updated", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updated(), {"mark"}, "", ""},
        {"failed without error", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updateFailed(std::nullopt), {"mark"}, "", ""},
        {"store, no downloads", UpdaterItemType::appStore, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::noDownloads)),
         {"mark", "warning", "launch"}, "The App Store gave nothing to download.", "Launch the App Store"},
        {"iOS, store error", UpdaterItemType::iOS,
         UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::appStoreUpdateError, platform::Error(QStringLiteral("d"), 3, QStringLiteral("The store refused")))),
         {"mark", "warning", "launch"}, "The store refused", "Launch Notes"},
        {"homebrew, its messages", UpdaterItemType::homebrew,
         UpdateAppDisplayProgress::updateFailed(UpdaterError::brewInstallationFailed({QStringLiteral("Error: no bottle"), QStringLiteral("Try again")})),
         {"mark", "warning", "launch"}, "Error: no bottle: Try again", "Launch Notes"},
        {"homebrew, no message", UpdaterItemType::homebrew, UpdateAppDisplayProgress::updateFailed(UpdaterError::brewInstallationFailed({})),
         {"mark", "warning", "launch"}, "Homebrew could not upgrade the application.", "Launch Notes"},
        {"download, no error", UpdaterItemType::custom, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::CIDownloadFailed)),
         {"mark", "warning", "launch"}, "The update could not be downloaded.", "Launch Notes"},
        {"no download address", UpdaterItemType::custom, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::CINoDownloadURL)),
         {"mark", "warning", "launch"}, "The update names no address to download it from.", "Launch Notes"},
        {"a refusal with its cause", UpdaterItemType::sparkle,
         UpdateAppDisplayProgress::updateFailed(UpdaterError(
             Kind::CIUpdateError, platform::Error(QStringLiteral("d"), 8, QStringLiteral("The update may not replace the application"),
                                                  platform::Error(QStringLiteral("d"), 9, QStringLiteral("it is signed by another developer"))))),
         {"mark", "warning", "launch"}, "The update may not replace the application: it is signed by another developer", "Launch Notes"},
        {"store, cannot continue", UpdaterItemType::appStore, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::cantContinueUpdate)),
         {"mark", "warning", "launch"}, "The update could not go on.", "Launch the App Store"},
        {"cancelled", UpdaterItemType::appStore, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::cancelled)), {"mark"}, "", ""},
        {"not signed in", UpdaterItemType::appStore, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::notSignedIn)), {"mark"}, "", ""},
        {"old system", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::oldMacOSVersion)), {"mark"}, "", ""},
        {"deleted", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::applicationNoLongerExist)), {"mark"}, "", ""},
    };
    // Two parts of a reason are joined by a colon: the messages "Error: no bottle" and "Try again"
    // give "Error: no bottle: Try again", and an error with a cause gives its own text, then the
    // cause's. The update type decides the link's title, "Launch the App Store" for appStore and
    // "Launch Notes" for the other types with a link here.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const auto cell = rowFor(rowOf(makeUpdate(QStringLiteral("Notes"), row.type), row.state));
        EXPECT_EQ(shown(*cell), row.shown);
        // Checked for hidden labels too: where no warning is due the text itself must be empty,
        // not just out of sight.
        EXPECT_EQ(cell->warningMessageLabel()->stringValue(), QString::fromUtf8(row.warning));
        // Whole: its lines fit the label, the label and the link fit the row, and the tooltip
        // holds it too.
        if (!cell->warningMessageLabel()->isHidden()) {
            const QRect label = cell->warningMessageLabel()->geometry();
            // The size hint is what the text needs and the geometry what it got. A hint larger
            // than the label in either direction would mean cut-off text.
            EXPECT_LE(cell->warningMessageLabel()->sizeHint().width(), label.width());
            EXPECT_LE(cell->warningMessageLabel()->sizeHint().height(), label.height());
            EXPECT_TRUE(cell->rect().contains(label));
            EXPECT_TRUE(cell->rect().contains(cell->launchBtn()->geometry()));
            // QRect::bottom() is the last pixel row inside the rectangle. For a label with top 10
            // and height 20 it is 29, so a link that starts at 29 or lower passes.
            EXPECT_GE(cell->launchBtn()->geometry().top(), label.bottom());
            EXPECT_EQ(cell->warningMessageLabel()->toolTip(), QString::fromUtf8(row.warning));
        }
        // The title is compared only while the link shows; a hidden one may hold whatever it
        // likes.
        if (!cell->launchBtn()->isHidden())
            EXPECT_EQ(cell->launchBtn()->title(), QString::fromUtf8(row.launch));
        // Applies to the one "updating" row, whose progress is 0.4; the number here has to follow
        // that row.
        if (row.state.kind == UpdateAppDisplayProgress::Kind::updating)
            EXPECT_DOUBLE_EQ(cell->progressIndicator()->doubleValue(), 0.4);
        if (row.state.kind == UpdateAppDisplayProgress::Kind::waiting)
            EXPECT_TRUE(cell->indeterminateProgressIndocator()->animate());
        // A picture that cannot be loaded leaves the mark visible but empty, which the list of
        // visible parts would not reveal.
        if (!cell->resultBtn()->isHidden())
            EXPECT_FALSE(cell->resultBtn()->image().isNull()) << "the mark's picture is shipped";
    }
}

// The title and the action are chosen by different things, so the cases mix types and errors on
// purpose to show that neither follows the other.
TEST_F(UpdateRowTest, TheLaunchActionFollowsTheErrorAndTheTitleTheType)
{
    const QUrl page(QStringLiteral("https://apps.apple.com/app/notes/id42"));
    // Installed before all cases, so that a click which wrongly goes to the store leaves a trace
    // in the launched list.
    const QUrl store = installAppStore();

    // An iPhone application's store failure: the self-update wording, yet its page opens.
    const auto iosUpdate = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::iOS, page);
    // The type iOS gives the title "Launch Notes", while the store error gives the action, which
    // opens the page and launches nothing.
    const auto ios = rowFor(rowOf(iosUpdate, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::appStoreUpdateError, platform::Error(QStringLiteral("d"), 3)))));
    EXPECT_EQ(ios->launchBtn()->title(), QStringLiteral("Launch Notes"));
    ios->launchBtn()->performClick();
    EXPECT_EQ(m_urls.opened, QList<QUrl>{page});
    EXPECT_TRUE(m_launched.isEmpty());

    // A store update without downloads and with its page: the page.
    m_urls.opened.clear();
    // Here type and error agree: an App Store update with a store failure, and a page to open.
    const auto storeRow = rowFor(rowOf(makeUpdate(QStringLiteral("Mail"), UpdaterItemType::appStore, page),
                                       UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::noDownloads))));
    storeRow->launchBtn()->performClick();
    EXPECT_EQ(m_urls.opened, QList<QUrl>{page});

    // The same without a page: the App Store itself.
    m_urls.opened.clear();
    const auto noPage = rowFor(rowOf(makeUpdate(QStringLiteral("Maps"), UpdaterItemType::appStore),
                                     UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::noDownloads))));
    noPage->launchBtn()->performClick();
    // The launched list needs no clearing before this case, as the clicks so far were to open
    // pages and the first case checked that it was empty.
    EXPECT_EQ(m_launched, QList<QUrl>{store});
    EXPECT_TRUE(m_urls.opened.isEmpty());

    // A failed download of the program's own installer: the application.
    m_launched.clear();
    // This update has a page as well, which must be passed over: after a failed download the
    // application itself is the place to go on.
    const auto customUpdate = makeUpdate(QStringLiteral("Tool"), UpdaterItemType::custom, page);
    const auto custom = rowFor(rowOf(customUpdate, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::CIDownloadFailed))));
    // Calls the handler directly, while the cases above go through the button's click.
    custom->onLaunchButtonPressed();
    EXPECT_EQ(m_launched, QList<QUrl>{bundleUrl(*customUpdate)});
    EXPECT_TRUE(m_urls.opened.isEmpty());

    // Another error: nothing.
    m_launched.clear();
    auto other = UpdateAppDisplayItem::initWithUpdateItem(customUpdate);
    other->setState(UpdateAppDisplayProgress::updateFailed(std::nullopt));
    // Has the code of a failed download in a foreign domain. The code alone must not be enough, or
    // the row would offer to launch the application.
    other->setRemoveError(platform::Error(QStringLiteral("Other"), int(Kind::CIDownloadFailed)));
    const auto otherRow = rowFor(other);
    EXPECT_EQ(shown(*otherRow), QStringList{QStringLiteral("mark")});
    // The link is hidden in this state, so the handler is called directly to show that it does
    // nothing by itself either.
    otherRow->onLaunchButtonPressed();
    EXPECT_TRUE(m_launched.isEmpty());
    EXPECT_TRUE(m_urls.opened.isEmpty());
}

// The mark stands for success and failure alike, so the row has to look at its state before it
// passes a press on.
TEST_F(UpdateRowTest, OnlyAFailedRowsMarkReachesTheListener)
{
    const auto update = makeUpdate(QStringLiteral("Notes"), UpdaterItemType::sparkle);
    auto other = UpdateAppDisplayItem::initWithUpdateItem(update);
    other->setState(UpdateAppDisplayProgress::updateFailed(std::nullopt));
    // Replaces no update error: the row failed without a reason of that kind. The press must
    // depend on the failed state and not on the error being one the row can explain.
    other->setRemoveError(platform::Error(QStringLiteral("NSCocoaErrorDomain"), 4));
    const auto failed = rowFor(other);
    failed->resultBtn()->performClick();
    // The list must hold exactly this row, so the press was reported once and with the right
    // sender.
    EXPECT_EQ(m_listener->pressed, QList<SelectedFilesApplicationUpdateCell *>{failed.get()})
        << "a failure that is no update error still opens the explanation";

    m_listener->pressed.clear();
    const auto done = rowFor(rowOf(update, UpdateAppDisplayProgress::updated()));
    // An updated row shows its mark too, and neither the button's click nor the handler may report
    // it.
    done->resultBtn()->performClick();
    done->onResultBtnPressed();
    EXPECT_TRUE(m_listener->pressed.isEmpty());

    // A listener that went is not called.
    const auto alone = rowFor(rowOf(update, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::cancelled))));
    // The row is built while the listener exists and pressed after the test has let go of it. No
    // list is left to look at, so this part passes when the call comes back.
    m_listener.reset();
    alone->onResultBtnPressed();
}

// One row lives through several states of its item, so each step also checks that the parts of the
// state before are taken away again.
TEST_F(UpdateRowTest, TheItemsChangesRebuildTheRightEnd)
{
    const auto item = rowOf(makeUpdate(QStringLiteral("Notes"), UpdaterItemType::appStore),
                            UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::noDownloads)));
    const auto cell = rowFor(item);
    // The extra parentheses are needed: the commas inside the braces would otherwise be read as
    // separate arguments of the macro.
    ASSERT_EQ(shown(*cell), (QStringList{QStringLiteral("mark"), QStringLiteral("warning"), QStringLiteral("launch")}));

    item->setState(UpdateAppDisplayProgress::waiting());
    // The change is waited for, because the row may learn of it only once events have run.
    ASSERT_TRUE(waitUntil([&] { return shown(*cell) == QStringList{QStringLiteral("spinner")}; }));
    // Leaving the failure must empty the warning's text and not merely hide its label.
    EXPECT_TRUE(cell->warningMessageLabel()->stringValue().isEmpty());

    item->setState(UpdateAppDisplayProgress::updating(0.75));
    ASSERT_TRUE(waitUntil([&] { return shown(*cell) == QStringList{QStringLiteral("bar")}; }));
    EXPECT_DOUBLE_EQ(cell->progressIndicator()->doubleValue(), 0.75);
    // The spinner of the waiting state has to be stopped when the bar takes over, or it would go
    // on turning unseen.
    EXPECT_FALSE(cell->indeterminateProgressIndocator()->animate());

    item->setState(UpdateAppDisplayProgress::updated());
    ASSERT_TRUE(waitUntil([&] { return shown(*cell) == QStringList{QStringLiteral("mark")}; }));

    // Handed another item, the row no longer follows the first.
    const auto second = rowOf(makeUpdate(QStringLiteral("Maps"), UpdaterItemType::sparkle), UpdateAppDisplayProgress::none());
    // A new item is shown within the call itself, so the next line looks without waiting, unlike
    // after a change of state.
    cell->configureWithItem(second);
    EXPECT_TRUE(shown(*cell).isEmpty());
    item->setState(UpdateAppDisplayProgress::waiting());
    // There is no condition to wait for when nothing should happen. Running the events twice gives
    // a queued notice the chance to arrive before the row is looked at again.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(*cell).isEmpty());

    // A row that went leaves its item's changes unheard.
    const auto third = rowOf(makeUpdate(QStringLiteral("Mail"), UpdaterItemType::sparkle), UpdateAppDisplayProgress::none());
    // Makes a row and destroys it in one statement, while the item lives on with whatever it still
    // knows of that row.
    rowFor(third).reset();
    third->setState(UpdateAppDisplayProgress::waiting());
    // Nothing is compared here: a change delivered to the destroyed row would touch freed memory,
    // and the test passes by getting through.
    QCoreApplication::processEvents();
}

// Leaves pictures for people to look at. The test itself checks only that each row could be drawn
// and its picture saved.
TEST_F(UpdateRowTest, PicturesOfEveryState)
{
    // The same folder in the build tree that the hint window's pictures use; file names keep the
    // two sets apart.
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    const struct
    {
        const char *file;
        UpdaterItemType type;
        UpdateAppDisplayProgress state;
    } shots[] = {
        {"update-row-none.png", UpdaterItemType::sparkle, UpdateAppDisplayProgress::none()},
        {"update-row-waiting.png", UpdaterItemType::sparkle, UpdateAppDisplayProgress::waiting()},
        {"update-row-updating.png", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updating(0.6)},
        {"update-row-updated.png", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updated()},
        {"update-row-failed-self.png", UpdaterItemType::custom, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::CIDownloadFailed))},
        {"update-row-failed-store.png", UpdaterItemType::appStore, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::noDownloads))},
        {"update-row-failed-cancelled.png", UpdaterItemType::sparkle, UpdateAppDisplayProgress::updateFailed(UpdaterError(Kind::cancelled))},
        {"update-row-failed-refused.png", UpdaterItemType::sparkle,
         UpdateAppDisplayProgress::updateFailed(UpdaterError(
             Kind::CIUpdateError, platform::Error(QStringLiteral("d"), 8, QStringLiteral("The update may not replace the application"),
                                                  platform::Error(QStringLiteral("d"), 9, QStringLiteral("it is signed by another developer")))))},
    };
    for (const auto &shot : shots) {
        SCOPED_TRACE(shot.file);
        const auto cell = rowFor(rowOf(makeUpdate(QStringLiteral("Notes"), shot.type), shot.state));
        // The row is grabbed alone, without the panel behind it. Filling it with the palette's
        // window colour, set to white below, gives every picture the same ground.
        cell->setAutoFillBackground(true);
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, Qt::white);
        cell->setPalette(palette);
        cell->show();
        const QImage image = cell->grab().toImage();
        // Stops at an empty picture, which would otherwise be reported as a failure to save.
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QString::fromLatin1(shot.file)));
    }
}

} // namespace
} // namespace purgo
