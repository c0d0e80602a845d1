// The file-information view: the four table rows, the permissions section by item kind, the
// summary section by model, setting and ready-made summary (with a scripted model), late and
// empty answers, the link that opens the help popup, the settings notice, and pictures.
#include "screens/details-info/AppFileInfoViewController.h"

#include "engine/details-core/AIAppAppInfoConfig.h"
#include "engine/details-core/tests/ScriptedLanguageModel.h"
#include "screens/details-info/InformationTable.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "screens/permissions/AppPermissionsVC.h"
#include "foundation/utilities/AppNotification.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;
using platform::LanguageModelAvailability;

// A test changes `enabled`, `atLeast16` or the model's availability and the controller sees the
// new value at its next evaluation, because the environment's functions read these fields through
// `this`. Changing a field tells the controller nothing: the tests then call `setConfig`, post the
// settings notice or run a popup completion to have the summary section evaluated again.
class FileInfoViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = std::make_shared<ScriptedLanguageModel>(LanguageModelAvailability::available);
        AppFileInfoEnvironment environment;
        environment.system.isSystemAtLeast16 = [this] { return atLeast16; };
        // The written return type turns the scripted model's pointer into the pointer type the
        // environment expects; the test keeps its own typed pointer to script it.
        environment.system.model = [this]() -> platform::SystemLanguageModelPtr { return model; };
        environment.system.appsInfo = [] { return nullptr; };
        environment.isAISummaryEnabled = [this] { return enabled; };
        // Opens nothing. The completion is kept, so the list's size tells how often the popup was
        // asked for, and calling an entry stands for closing it.
        environment.presentHelpPopup = [this](std::function<void()> completion) { popupCompletions << std::move(completion); };
        vc = std::make_unique<AppFileInfoViewControllerImpl>(QStringLiteral("AppFileInfoViewController"), std::move(environment));
        // The view is asked for here so that the labels and containers the helpers below
        // dereference exist before a test body starts.
        static_cast<void>(vc->view());
    }

    /// A configuration whose summary getter keeps its completions.
    AppFileInfoPresenterConfig config(std::optional<QString> cached = std::nullopt, std::int64_t type = 0, bool withGetter = true,
                                      std::shared_ptr<AppPermissionsInfo> permissions = nullptr)
    {
        // Stays an empty function when `withGetter` is false, which is how a configuration without
        // a summary source is made.
        AIAppAppInfoConfig::Getter getter;
        if (withGetter)
            getter = [this](AppsContainer::DescriptionCompletion completion) { requests << std::move(completion); };
        // The four texts are the version and three dates, in the order of the table's rows: the
        // first comes back as row 0 and the fourth as row 3.
        return {{QStringLiteral("14.2"), QStringLiteral("3/4/26, 9:41 AM"), QStringLiteral("3/5/26, 10:00 AM"),
                 QStringLiteral("1/2/25, 8:00 AM")},
                std::move(permissions),
                std::make_shared<const AIAppAppInfoConfig>(std::move(getter), std::move(cached)),
                type};
    }
    QString summaryText() const { return vc->aiAppInfoTextContainer->text().string; }
    QString summaryTitle() const { return vc->aiAppSummary->attributedStringValue().string; }
    // Asks for the hidden flag, not for visibility on screen, so it also works in the tests that
    // put the view in no window.
    bool summaryShown() const { return !vc->aiAppInfoContainer->isHidden(); }

    // Inputs of the environment, read at each evaluation rather than copied in `SetUp`.
    bool atLeast16 = true;
    bool enabled = true;
    std::shared_ptr<ScriptedLanguageModel> model;
    // Grows for the whole test and is not emptied by a new configuration, so an index counts
    // requests from the start of the test: after three configurations that ask, `requests[1]`
    // belongs to the second.
    QList<AppsContainer::DescriptionCompletion> requests;
    QList<std::function<void()>> popupCompletions;
    // Declared last and so destroyed first, while the fields its environment and getters refer to
    // are still alive.
    std::unique_ptr<AppFileInfoViewControllerImpl> vc;
};

// One type in the first set and none in the second: the smallest information that still gives the
// section something to show, with a `permissionsAmount()` of 1.
std::shared_ptr<AppPermissionsInfo> cameraOnly()
{
    return std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{AppPermissionType::camera}, AppPermissionTypeSet{});
}

TEST_F(FileInfoViewTest, TableRowsAndPermissionsByItemKind)
{
    vc->setConfig(config(std::nullopt, 0, true, cameraOnly()));
    // A reference to the table's own list, not a copy, so the rows are checked before the next
    // `setConfig` replaces them.
    const auto &rows = vc->infoTableController()->datas();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (InformationTable::CellData{QStringLiteral("Version"), QStringLiteral("14.2")}));
    EXPECT_EQ(rows[2].title, QStringLiteral("Last Opened"));
    EXPECT_EQ(rows[3].info, QStringLiteral("1/2/25, 8:00 AM"));
    EXPECT_FALSE(vc->permissionsSectionContainer->isHidden());
    ASSERT_TRUE(vc->appPermissionsVC()->info());
    EXPECT_EQ(vc->appPermissionsVC()->info()->permissionsAmount(), 1);

    // Permissions, getter and an available model are the same as above; the type alone hides both
    // sections, while the table keeps its four rows.
    vc->setConfig(config(std::nullopt, 1, true, cameraOnly())); // a group
    EXPECT_TRUE(vc->permissionsSectionContainer->isHidden());
    EXPECT_FALSE(summaryShown());
    EXPECT_EQ(vc->infoTableController()->datas().size(), 4);

    vc->setConfig(config(std::nullopt, 0, true, nullptr));
    EXPECT_TRUE(vc->permissionsSectionContainer->isHidden()) << "no permissions: no section";
}

TEST_F(FileInfoViewTest, SummarySectionByModelSettingAndReadyMadeSummary)
{
    struct Case
    {
        const char *name;
        bool atLeast16;
        LanguageModelAvailability availability;
        bool enabled;
        std::optional<QString> cached;
        bool shown;
        const char *title;
        const char *text; // empty: not checked
        // Requests made by this row's `setConfig` alone, not the running total.
        int newRequests;
    };
    // A ready-made summary is shown with no request and under the title without "AI", whether the
    // device or the system version rules the model out. Without one, a model that is merely
    // switched off still shows the section, whereas an ineligible device or an older system hides
    // it.
    const Case cases[] = {
        {"model ready", true, LanguageModelAvailability::available, true, std::nullopt, true, "AI App Summary",
         "Preparing app details...", 1},
        {"ready-made summary, no model", true, LanguageModelAvailability::deviceNotEligible, true, QStringLiteral("Edits <notes>."),
         true, "App Summary", "Edits <notes>.", 0},
        {"ready-made summary, older system", false, LanguageModelAvailability::available, true, QStringLiteral("Edits notes."), true,
         "App Summary", "Edits notes.", 0},
        {"supported but switched off", true, LanguageModelAvailability::appleIntelligenceNotEnabled, true, std::nullopt, true,
         "AI App Summary", "", 0},
        {"setting off", true, LanguageModelAvailability::available, false, std::nullopt, false, "AI App Summary", "", 0},
        {"not eligible, nothing ready-made", true, LanguageModelAvailability::deviceNotEligible, true, std::nullopt, false,
         "AI App Summary", "", 0},
        {"older system, nothing ready-made", false, LanguageModelAvailability::available, true, std::nullopt, false, "AI App Summary", "",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three inputs are set before `setConfig`, since the section is evaluated inside that
        // call.
        atLeast16 = c.atLeast16;
        model->setAvailability(c.availability);
        enabled = c.enabled;
        // The list carries over from row to row, so the difference is compared: the first row goes
        // from 0 to 1, the second starts at 1 and stays there, giving 0.
        const qsizetype before = requests.size();
        vc->setConfig(config(c.cached));
        EXPECT_EQ(summaryShown(), c.shown);
        EXPECT_EQ(summaryTitle(), QString::fromUtf8(c.title));
        if (*c.text)
            EXPECT_EQ(summaryText(), QString::fromUtf8(c.text));
        EXPECT_EQ(requests.size() - before, c.newRequests);
    }
    // Switched off: the not-enabled text with its link.
    model->setAvailability(LanguageModelAvailability::appleIntelligenceNotEnabled);
    // The table's last row leaves this false, which would hide the section and the link with it.
    atLeast16 = true;
    enabled = true;
    vc->setConfig(config());
    EXPECT_TRUE(summaryText().startsWith(QStringLiteral("No summary available for this app.")));
    // The link sits in the attributes of the text's runs, not in its plain string; one run
    // carrying it is enough.
    bool hasLink = false;
    for (const auto &run : vc->aiAppInfoTextContainer->text().runs)
        hasLink |= run.attributes.value(TextAttribute::link).toUrl() == QUrl(AppFileInfoViewControllerImpl::openInstructionPopupLink);
    EXPECT_TRUE(hasLink);
}

TEST_F(FileInfoViewTest, AnswersLateEmptyAndWithoutGetter)
{
    vc->setConfig(config());
    ASSERT_EQ(requests.size(), 1);
    // Answered on the test's own thread, so the text is there at once, without running events. The
    // `&` and `<lists>` must come out as typed, not read as markup.
    requests[0](QStringLiteral("Keeps notes & <lists>."));
    EXPECT_EQ(summaryText(), QStringLiteral("Keeps notes & <lists>."));

    // Two configurations in a row leave two open requests: `requests[1]` for the replaced one,
    // `requests[2]` for the current one.
    vc->setConfig(config());
    vc->setConfig(config());
    ASSERT_EQ(requests.size(), 3);
    requests[1](QStringLiteral("late"));
    EXPECT_EQ(summaryText(), QStringLiteral("Preparing app details...")) << "an answer for a replaced configuration is dropped";

    requests[2](std::nullopt);
    EXPECT_FALSE(summaryShown()) << "an empty answer hides the section rather than leaving it in progress";
    // The same configuration asks its getter again, taking the count from 3 to 4: an empty answer
    // is not remembered as final.
    platform::NotificationCenter::defaultCenter().post(AppNotification::AIAppSummarySettingsChangedNotificationName());
    processEvents();
    EXPECT_TRUE(summaryShown()) << "evaluated again on the settings notice";
    EXPECT_EQ(requests.size(), 4);

    // With no getter the progress text is still shown, but nothing is requested and the count
    // stays at 4.
    vc->setConfig(config(std::nullopt, 0, false));
    EXPECT_EQ(summaryText(), QStringLiteral("Preparing app details..."));
    EXPECT_EQ(requests.size(), 4) << "no getter: no request";
}

TEST_F(FileInfoViewTest, SettingsNoticeShowsAndHidesTheSection)
{
    enabled = false;
    // The one configuration of this test. Both later changes must come from the notice evaluating
    // it again.
    vc->setConfig(config());
    EXPECT_FALSE(summaryShown());
    enabled = true;
    platform::NotificationCenter::defaultCenter().post(AppNotification::AIAppSummarySettingsChangedNotificationName());
    processEvents();
    EXPECT_TRUE(summaryShown());
    enabled = false;
    platform::NotificationCenter::defaultCenter().post(AppNotification::AIAppSummarySettingsChangedNotificationName());
    processEvents();
    EXPECT_FALSE(summaryShown());
}

TEST_F(FileInfoViewTest, TheLinkOpensTheHelpPopupAndTheSectionIsEvaluatedWhenItCloses)
{
    model->setAvailability(LanguageModelAvailability::appleIntelligenceNotEnabled);
    vc->setConfig(config());
    // A second container, to show that the right link counts only when it comes from the summary's
    // own text.
    TQTextViewContainer other;
    EXPECT_TRUE(vc->onTQTextViewContainerClickedOnLink(other, QUrl(AppFileInfoViewControllerImpl::openInstructionPopupLink)));
    // Another address, a string and a number are taken as handled too. The result is true in each
    // case, so it can't tell whether the popup opened; the completion list does.
    EXPECT_TRUE(vc->onTQTextViewContainerClickedOnLink(*vc->aiAppInfoTextContainer, QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(vc->onTQTextViewContainerClickedOnLink(*vc->aiAppInfoTextContainer, QStringLiteral("userAction://elsewhere")));
    EXPECT_TRUE(vc->onTQTextViewContainerClickedOnLink(*vc->aiAppInfoTextContainer, QVariant(42)));
    EXPECT_TRUE(popupCompletions.isEmpty());
    EXPECT_TRUE(vc->onTQTextViewContainerClickedOnLink(*vc->aiAppInfoTextContainer,
                                                       QUrl(AppFileInfoViewControllerImpl::openInstructionPopupLink)));
    ASSERT_EQ(popupCompletions.size(), 1);
    model->setAvailability(LanguageModelAvailability::available); // switched on meanwhile
    // Closing the popup evaluates the section with the model now available, so the first request
    // goes out; while the model was switched off there was none.
    popupCompletions[0]();
    EXPECT_EQ(summaryText(), QStringLiteral("Preparing app details..."));
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(FileInfoViewTest, FactoryBuildsTheGeneralTexts)
{
    AppFileInfoViewControllerFactoryImpl factory;
    const auto entry = FakeEntry::make(QStringLiteral("com.example.notes"));
    // The C locale keeps the formatter independent of the language settings of the machine running
    // the test.
    const AppFileGeneralInfoPresenterConfig general = factory.makeGeneralInfoConfig(*entry, ShortDateTimeFormatter(QLocale::c()));
    // A missing version becomes "--", while missing dates become empty strings.
    EXPECT_EQ(general, (AppFileGeneralInfoPresenterConfig{QStringLiteral("--"), QString(), QString(), QString()}));
    const auto made = factory.makeViewController();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->view());
}

TEST_F(FileInfoViewTest, Pictures)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(vc->view());
    window.resize(640, 520);
    window.show();
    // Events run before the layout is activated, so that pending changes are counted in, and again
    // afterwards, so that their effects settle before the window is drawn. The check is that the
    // picture could be saved; its content is not compared.
    const auto grab = [&](const char *name) {
        processEvents(20);
        window.layout()->activate();
        processEvents(20);
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/file-info-%1.png").arg(QString::fromLatin1(name))));
    };
    model->setAvailability(LanguageModelAvailability::deviceNotEligible);
    // Types in both sets, so that the two card containers checked below each have something to
    // measure.
    vc->setConfig(config(QStringLiteral("A note-taking application that keeps lists, sketches and attachments in synced folders."), 0,
                         true,
                         std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{AppPermissionType::camera, AppPermissionType::microphone},
                                                              AppPermissionTypeSet{AppPermissionType::documents})));
    grab("cached-summary");
    // Cards made while the view is on screen are measured at once, not left out of their rows.
    for (AppPermissionCardsContainer *cards : {vc->appPermissionsVC()->generalAccessCardsContainer(),
                                               vc->appPermissionsVC()->foldersAccessCardsContainer()}) {
        EXPECT_GT(cards->height(), 20);
        // Looks at the cards themselves and not at the widgets inside them.
        for (QWidget *card : cards->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(card->isHidden());
    }
    model->setAvailability(LanguageModelAvailability::appleIntelligenceNotEnabled);
    vc->setConfig(config(std::nullopt, 0, true, cameraOnly()));
    grab("model-unavailable");
    model->setAvailability(LanguageModelAvailability::available);
    // The default configuration has null permissions, so this picture lacks that section and shows
    // the summary in progress.
    vc->setConfig(config());
    grab("no-permissions");
}

} // namespace
} // namespace purgo
