// The summary help popup and its open-settings button, rendered offscreen (pictures under
// build/screenshots/), the availability watch with a scripted model, Escape, the stored
// completion, the settings address, and the draggable web page view.
#include "screens/details/AIHelpOpenSettingsButton.h"
#include "screens/details/AIHelpPopup.h"
#include "screens/details/DraggableWKWebView.h"

#include "engine/details-core/tests/ScriptedLanguageModel.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/animation/Transaction.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

using Availability = platform::LanguageModelAvailability;

// Creates the folder on demand, since mkpath also succeeds when it already exists. Its result is
// not checked here; a folder that could not be made shows up as a failed save in the caller.
QString screenshotPath(const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Holds what the popup's environment reaches back into: the scripted model that stands for the
// system's one, and the list of addresses the popup asked to open. The model starts as not
// enabled, so a popup stays open until a test changes it.
class AIHelpPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The popup's illustration is loaded from the main bundle, so the path has to be set
        // before a test creates a popup.
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        m_model = std::make_shared<ScriptedLanguageModel>(Availability::appleIntelligenceNotEnabled);
    }
    void TearDown() override
    {
        // The presenter's popup is shared by the whole process. It is dropped first, then pending
        // events get a short time to run, and only after that does the bundle path go, so nothing
        // of this test reaches the next one.
        AIHelpPopupPresenterImpl::resetPopup();
        processEvents(20);
        platform::Bundle::setMainBundlePath({});
    }

    // Builds the popup's view of the outside world. The URL callback writes to the fixture through
    // `this`, so a popup made with it must not open addresses after the fixture is gone.
    AIHelpPopupEnvironment environment(bool version16 = true)
    {
        AIHelpPopupEnvironment environment;
        environment.system.isSystemAtLeast16 = [version16] { return version16; };
        // A local copy lets the callback below hold a share of the model itself instead of going
        // through the fixture.
        const auto model = m_model;
        environment.system.model = [model]() -> platform::SystemLanguageModelPtr { return model; };
        // Records the address and returns false without opening anything, so the test run never
        // leaves for the real settings.
        environment.openURL = [this](const QUrl &url) {
            m_opened.append(url);
            return false;
        };
        return environment;
    }

    std::shared_ptr<ScriptedLanguageModel> m_model;
    QList<QUrl> m_opened;
};

TEST_F(AIHelpPopupTest, ButtonStatesAreRoundedFills)
{
    QWidget host; // shown, so that a picture does not count as hiding the button (which drops the hover)
    // The button is a child of the host, which deletes it at the end of the test; the reference
    // only saves the pointer syntax.
    AIHelpOpenSettingsButton &button = *new AIHelpOpenSettingsButton(&host);
    button.awakeFromNib();
    button.setTitle(QStringLiteral("Open System Settings"));
    // The button takes its natural size but at least 180 by 36, so there is plain fill beside the
    // title to sample later.
    button.resize(button.intrinsicContentSize().toSize().expandedTo(QSize(180, 36)));
    host.resize(button.size());
    host.move(400, 400); // away from the pointer, so that only the hover flag makes it hovered
    ASSERT_TRUE(showAndActivate(&host));
    ASSERT_TRUE(button.styleModifier());
    const struct
    {
        HoverCustomButton::State state;
        FigmaColor regular;
        const char *file;
    } rows[] = {
        {HoverCustomButton::State::normal, FigmaColor::button_main_state1, "ai-help-button-normal.png"},
        {HoverCustomButton::State::hovered, FigmaColor::button_main_hover1, "ai-help-button-hovered.png"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(button.drawStates().contains(row.state));
        const StateStyle style = button.drawStates().value(row.state);
        // A style carries two looks, the regular one and the alternate one for the pressed button.
        // Both casts must succeed before their fields are read, hence the assertion that follows
        // them.
        const auto *regular = dynamic_cast<const SolidStateDrawItem *>(style.regular.get());
        const auto *pressed = dynamic_cast<const SolidStateDrawItem *>(style.alternate.get());
        ASSERT_TRUE(regular && pressed);
        EXPECT_EQ(regular->cornerRadius, 8.0);
        EXPECT_EQ(regular->borderWidth, 0.0);
        EXPECT_EQ(regular->fillColor->resolved(), color(row.regular).resolved());
        EXPECT_EQ(pressed->fillColor->resolved(), color(FigmaColor::button_main_pressed1).resolved());
        // Without the layer's colour animation, so that the picture shows the state's colour.
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
        button.setIsHovered(row.state == HoverCustomButton::State::hovered);
        platform::Transaction::commit();
        // The pixel sampled from this picture is 4 in from the left at half height. With a corner
        // radius of 8 and a height of at least 36 the rounding ends well above and below that
        // point, so it shows pure fill.
        const QImage picture = button.grab().toImage();
        EXPECT_TRUE(picture.save(screenshotPath(QString::fromLatin1(row.file))));
        // The fill shows in the middle of the left edge's inside, away from the title.
        EXPECT_EQ(picture.pixelColor(4, picture.height() / 2).rgb(), color(row.regular).resolved().rgb());
    }
    EXPECT_FALSE(button.drawStates().contains(HoverCustomButton::State::disabled));
}

TEST_F(AIHelpPopupTest, PopupShowsItsTextsAndWatchesTheModel)
{
    const auto wc = AIHelpPopupWC::create(environment());
    int completions = 0;
    wc->show([&completions] { ++completions; });
    ASSERT_TRUE(showAndActivate(wc->window()));
    // The watch has to be running already, because the popup is expected to close later without
    // any action by the user.
    EXPECT_TRUE(wc->isWatching());
    EXPECT_EQ(wc->title->stringValue(), QStringLiteral("AI App Summary"));
    EXPECT_EQ(wc->subtitle->stringValue(),
              QStringLiteral("AI App Summary, powered by Apple Intelligence, briefly explains what the app is used for."));
    EXPECT_EQ(wc->descriptionLabel->stringValue(),
              QStringLiteral("Enable Apple Intelligence in System Settings and install the necessary components to continue."));
    EXPECT_EQ(wc->footerLabel->stringValue(), QStringLiteral("* AI-generated information can be incomplete or inaccurate, "
                                                             "so verify important details when needed."));
    EXPECT_EQ(wc->actionButton->title(), QStringLiteral("Open System Settings"));
    EXPECT_FALSE(wc->leftContainerImageView->image().isNull()) << "the illustration from the bundle";
    processEvents(50);
    const QImage picture = wc->window()->grab().toImage();
    EXPECT_TRUE(picture.save(screenshotPath(QStringLiteral("ai-help-popup.png"))));

    // Pressing the button asks for the settings pane and leaves the popup open.
    wc->actionButton->performClick();
    processEvents(20);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("x-apple.systempreferences:com.apple.Siri"))});
    EXPECT_TRUE(wc->window()->isVisible());

    // Several ticks pass while the model is not ready; once it is, the next tick closes.
    processEvents(1200);
    EXPECT_TRUE(wc->window()->isVisible());
    EXPECT_EQ(completions, 0);
    // Only the scripted answer changes here, with no call to the popup: the window can close only
    // because its watch asks the model again.
    m_model->setAvailability(Availability::available);
    ASSERT_TRUE(waitFor([&] { return !wc->window()->isVisible(); }, 1500));
    // Waited for separately from the hidden window, since the completion may arrive some time
    // after the window has gone.
    ASSERT_TRUE(waitFor([&] { return completions == 1; }, 500));
    EXPECT_FALSE(wc->isWatching());
    // Extra time in which a watch that had not stopped would call the completion a second time.
    processEvents(700);
    EXPECT_EQ(completions, 1);
}

TEST_F(AIHelpPopupTest, ClosesAtOnceWhenNothingIsMissing)
{
    // The two rounds cover separate reasons to close. In the second the model is not ready, so
    // only the system version can account for the popup going away.
    for (const bool version16 : {true, false}) {
        SCOPED_TRACE(version16 ? "model already available" : "system before 16.0");
        m_model->setAvailability(version16 ? Availability::available : Availability::modelNotReady);
        const auto wc = AIHelpPopupWC::create(environment(version16));
        int completions = 0;
        wc->show([&completions] { ++completions; });
        ASSERT_TRUE(waitFor([&] { return completions == 1; }, 1000));
        EXPECT_FALSE(wc->window()->isVisible());
    }
}

TEST_F(AIHelpPopupTest, EscapeClosesAndTheStoredCompletionIsCalledAgain)
{
    // Replaces the shared popup by one with the test's environment; it has to happen before the
    // first show, which otherwise would use another environment.
    AIHelpPopupPresenterImpl::resetPopup(environment());
    int detailsCompletions = 0;
    AIHelpPopupPresenterImpl::showWithCompletion([&detailsCompletions] { ++detailsCompletions; });
    const auto wc = AIHelpPopupPresenterImpl::popup();
    ASSERT_TRUE(wc);
    auto *w = qobject_cast<WindowWithCustomControls *>(wc->window());
    ASSERT_TRUE(w);
    ASSERT_TRUE(showAndActivate(w));
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return detailsCompletions == 1; }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(wc->isWatching());

    // Shown again without a completion (the preferences): the same popup, and the details
    // view's completion after this close too.
    const std::unique_ptr<AIHelpPopupPresenter> presenter = std::make_unique<AIHelpPopupPresenterImpl>();
    // An empty completion must not overwrite the stored one: the count is 1 after Escape and has
    // to reach 2 after the next close.
    presenter->presentWithCompletion({});
    EXPECT_EQ(AIHelpPopupPresenterImpl::popup(), wc);
    ASSERT_TRUE(showAndActivate(w));
    wc->closeButtonPressed();
    ASSERT_TRUE(waitFor([&] { return detailsCompletions == 2; }));
}

TEST_F(AIHelpPopupTest, ControllerGoneBeforeTheDelayedCompletion)
{
    int completions = 0;
    {
        // The controller lives only inside this block, which ends before any event is processed.
        // The close has been asked for by then, but its completion is still outstanding.
        const auto wc = AIHelpPopupWC::create(environment());
        wc->show([&completions] { ++completions; });
        wc->closeButtonPressed();
    }
    // Gives a delayed completion time to fire; the count staying 0 shows that it does not outlive
    // its controller.
    processEvents(100);
    EXPECT_EQ(completions, 0);
}

TEST(DraggableWKWebViewTest, DragsItsWindowAndPaintsItsBackground)
{
    // The page's text is all the rich-text view draws: the view fills the rest with the
    // palette's base colour itself, whatever lies behind it (under X11 the window's buffer
    // starts black).
    QWidget window;
    QPalette behind = window.palette();
    behind.setColor(QPalette::Window, Qt::black);
    window.setPalette(behind);
    window.setAutoFillBackground(true);
    window.resize(200, 120);
    WebPageView *view = makeDraggableWKWebView(&window);
    QPalette page = view->palette();
    page.setColor(QPalette::Base, QColor(0x20, 0x80, 0x40));
    view->setPalette(page);
    view->setGeometry(0, 0, 200, 120);
    view->loadHtml(QStringLiteral("<center>Nothing to show yet. Please try again later.</center>"));
    // Both the view and its viewport are asked, because in a Qt scroll area mouse events over the
    // content go to the viewport. The plain window is the counter-example.
    EXPECT_TRUE(canMouseDownMoveWindow(view));
    EXPECT_TRUE(canMouseDownMoveWindow(view->viewport()));
    EXPECT_FALSE(canMouseDownMoveWindow(&window));
    window.show();
    const QImage shown = window.grab().toImage();
    // Both points lie near the bottom of the 120 pixel high view, below the short text, so they
    // show the fill and neither letters nor the black window behind.
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(0x20, 0x80, 0x40));
    EXPECT_EQ(shown.pixelColor(4, 110), QColor(0x20, 0x80, 0x40));
}

} // namespace
} // namespace purgo::test
