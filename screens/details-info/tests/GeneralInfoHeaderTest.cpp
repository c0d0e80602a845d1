// The general-information header: loading rows, the verification and developer rows by security
// state, late answers dropped by configuration identity, popovers by hover source and state, the
// expert layout with and without animation, the permissions section, and pictures of each state.
#include "screens/details-info/AppGeneralInfoViewContoller.h"

#include "engine/texts/AppDependenciesLocalizable.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/HoveredView.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/Animation.h"

#include "platform/animation/Layer.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

/// Getters that keep their completions until the test answers them.
struct PendingAnswers
{
    // Each list gets one entry per request and is not emptied between configurations, so `last()`
    // is the newest configuration's request and earlier entries are those of replaced ones.
    QList<AppsContainer::NameCompletion> names;
    QList<AppsContainer::NotarizationCompletion> states;
};

// Drawn in code, so the pictures need no image file: a rounded square from 16 to 240 on both axes,
// with a white circle of radius 60 around the centre at 128.
QImage appIcon()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new `QImage` has undefined pixels, so the area outside the square must be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(16, 16, 224, 224), 48, 48);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(128, 128), 60, 60);
    return image;
}

// The getters hold `pending` by reference, so it has to outlive the configuration and whoever
// keeps it. The default title contains `<`, `>` and `&` to show that it is not read as markup.
AppGeneralInfoPresenterConfigPtr makeConfig(PendingAnswers &pending, bool group = false,
                                            std::shared_ptr<AppPermissionsInfo> permissions = nullptr,
                                            const QString &title = QStringLiteral("Notes <Pro> & Co"))
{
    // A new object at each call. Two configurations with equal texts are therefore still different
    // ones when the header decides whether an answer is late.
    return std::make_shared<const AppGeneralInfoPresenterConfig>(
        title, group ? QStringLiteral("Group with 3 application(s)") : QStringLiteral("Application files and folders"),
        QStringLiteral("182.4 MB"), [&pending](AppsContainer::NameCompletion c) { pending.names << std::move(c); },
        [&pending](AppsContainer::NotarizationCompletion c) { pending.states << std::move(c); }, std::move(permissions),
        QStringLiteral("24 File(s)"), appIcon(), group);
}

// Three types spread over both sets, enough for the permissions section to be shown in the expert
// view.
std::shared_ptr<AppPermissionsInfo> somePermissions()
{
    return std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{AppPermissionType::camera, AppPermissionType::microphone},
                                                AppPermissionTypeSet{AppPermissionType::documents});
}

// Most of the work is done by `makeConfig` and `answer`: the first leaves two open requests in
// `pending`, the second completes the newest of each. The window is built but not shown, and tests
// that need the header on screen show it themselves.
class GeneralInfoHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's own images: the rows' spinners and warning images.
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        // Made after the bundle path is set, because the images are looked up there.
        header = std::make_unique<AppGeneralInfoViewContoller>();
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(header->view());
        // Takes up the spare height, so the header stays at the top instead of being stretched.
        layout->addStretch();
        window.resize(760, 420);
    }
    // Returns void because gtest's fatal assertions need it. They leave this helper only, not the
    // test that called it.
    void answer(const std::optional<QString> &name, std::optional<NotarizationState> state)
    {
        ASSERT_FALSE(pending.names.isEmpty());
        ASSERT_FALSE(pending.states.isEmpty());
        pending.names.last()(name);
        // No state is passed on as a null pointer, which is different from a wrapper holding
        // `unknown`.
        pending.states.last()(state ? std::make_shared<NotarizationStateWrapper>(*state) : nullptr);
    }
    void TearDown() override
    {
        // The header goes while the bundle path, the window and `pending` are still in place.
        header.reset();
        platform::Bundle::setMainBundlePath({});
    }
    QString text(TQTextField *field) const { return field->attributedStringValue().string; }

    // Declared before the header, so the lists its getters write to live longer than it does.
    PendingAnswers pending;
    QWidget window;
    std::unique_ptr<AppGeneralInfoViewContoller> header;
};

TEST_F(GeneralInfoHeaderTest, RowsLoadUntilBothAnswersArrive)
{
    header->setConfig(makeConfig(pending));
    EXPECT_EQ(text(header->titleLabel), QStringLiteral("Notes <Pro> & Co")) << "outside text is not read as markup";
    EXPECT_EQ(header->titleLabel->toolTip(), QStringLiteral("Notes <Pro> & Co"));
    EXPECT_EQ(header->countLabelButton->attributedTitle().string, QStringLiteral("24 File(s)"));
    // Until the answers come, the two row titles are visible and a spinner stands in for each
    // value.
    EXPECT_TRUE(header->developerProgressIndicator->animate());
    EXPECT_TRUE(header->securityStateProgressIndicator->animate());
    EXPECT_TRUE(header->developerDescription->isHidden());
    EXPECT_TRUE(header->notarizationValueLabel->isHidden());
    EXPECT_FALSE(header->developerLabel->isHidden());
    EXPECT_FALSE(header->notarizationLabel->isHidden());
}

TEST_F(GeneralInfoHeaderTest, SecurityRowsByState)
{
    struct Case
    {
        const char *name;
        // An empty string is an answer too: it means that there is no signature and is shown as
        // "Unsigned".
        std::optional<QString> developer;
        std::optional<NotarizationState> state;
        bool group;
        const char *developerText;
        // For a row that stays, an empty text is checked as such: an unknown state shows no words.
        // For a row that is gone it is not checked.
        const char *verificationText;
        bool developerWarning, verificationWarning, developerRowGone, verificationRowGone;
    };
    // The same `insecure` state gives two texts, and the developer's name decides: with "Example"
    // it is "Signed but not verified by Apple" and one warning, with an empty name "Not verified
    // by Apple" and two. Both groups answer with no state and lose the verification row; the
    // developer row goes only for the group without a name.
    const Case cases[] = {
        {"secure", QStringLiteral("Example <Labs>"), NotarizationState::notarizedDeveloperID, false, "Example <Labs>", "Notarized", false,
         false, false, false},
        {"app store", QStringLiteral("Example"), NotarizationState::appStore, false, "Example", "App Store", false, false, false, false},
        {"partly insecure", QStringLiteral("Example"), NotarizationState::insecure, false, "Example",
         "Signed but not verified by Apple", false, true, false, false},
        {"fully insecure", QString(), NotarizationState::insecure, false, "Unsigned", "Not verified by Apple", true, true, false, false},
        {"unsigned, state unknown", QString(), NotarizationState::unknown, false, "Unsigned", "", true, false, false, false},
        {"group without signature", QString(), std::nullopt, true, "Unsigned", "", false, false, true, true},
        {"signed group", QStringLiteral("Example"), std::nullopt, true, "Example", "", false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The header is reused from case to case, so a new configuration must also bring back what
        // the last one hid: the signed group regains the developer row that the group before it
        // lost.
        header->setConfig(makeConfig(pending, c.group));
        answer(c.developer, c.state);
        EXPECT_EQ(text(header->developerDescription), QString::fromUtf8(c.developerText));
        // The tool tip holds the name as answered, so it is empty where the label says "Unsigned".
        EXPECT_EQ(header->developerDescription->toolTip(), c.developer.value_or(QString()));
        EXPECT_EQ(!header->developerInsecurityImage->isHidden(), c.developerWarning);
        EXPECT_EQ(header->developerLabel->isHidden(), c.developerRowGone);
        // The row's constraint goes on and off together with its label.
        EXPECT_EQ(header->developerBottomConstraintActive(), !c.developerRowGone);
        EXPECT_EQ(header->notarizationLabel->isHidden(), c.verificationRowGone);
        EXPECT_EQ(header->notarizationLabelTopConstraintActive(), !c.verificationRowGone);
        if (!c.verificationRowGone) {
            EXPECT_EQ(text(header->notarizationValueLabel), QString::fromUtf8(c.verificationText));
            EXPECT_EQ(!header->verificationInsecurityImage->isHidden(), c.verificationWarning);
            EXPECT_FALSE(header->securityStateProgressIndicator->animate());
        }
    }
}

TEST_F(GeneralInfoHeaderTest, LateAnswersForAReplacedConfigurationAreDropped)
{
    header->setConfig(makeConfig(pending));
    // Copies of the completions, taken before the second configuration adds its own and `last()`
    // moves on.
    const auto oldName = pending.names.last();
    const auto oldState = pending.states.last();
    header->setConfig(makeConfig(pending, false, nullptr, QStringLiteral("Mail")));
    // If it were accepted, the empty name would mark the new application as unsigned. Answers
    // given on the main thread take effect at once, as the other tests rely on, so the checks
    // below need no events to run first.
    oldName(QString());
    oldState(std::make_shared<NotarizationStateWrapper>(NotarizationState::insecure));
    EXPECT_FALSE(header->developerName());
    EXPECT_FALSE(header->notarizationState());
    EXPECT_TRUE(header->developerProgressIndicator->animate());
    // An answer from another thread lands on the main queue.
    const auto name = pending.names.last();
    // The thread has ended when `join` returns, so the completion has been called, yet the name is
    // still unset: it waits on the main queue until `processEvents` runs.
    std::thread([name] { name(QStringLiteral("Example")); }).join();
    EXPECT_FALSE(header->developerName());
    processEvents();
    EXPECT_EQ(header->developerName(), QStringLiteral("Example"));
}

TEST_F(GeneralInfoHeaderTest, PopoversBySourceAndState)
{
    // The popover is later expected to be visible, so the window has to be on screen.
    window.show();
    header->setConfig(makeConfig(pending));
    answer(QStringLiteral("Example"), NotarizationState::notarizedDeveloperID);
    header->onHover(AppGeneralInfoViewContoller::HoverSource::developerName, true);
    header->onHover(AppGeneralInfoViewContoller::HoverSource::securityDescription, true);
    EXPECT_FALSE(header->securityPopover()) << "a secure application explains nothing";

    header->setConfig(makeConfig(pending));
    // Signed but insecure: the warning belongs to the verification row alone, and hovering the
    // developer's name opens nothing.
    answer(QStringLiteral("Example"), NotarizationState::insecure);
    header->onHover(AppGeneralInfoViewContoller::HoverSource::developerName, true);
    EXPECT_FALSE(header->securityPopover()) << "a signed developer has no warning";
    header->onHover(AppGeneralInfoViewContoller::HoverSource::securityDescription, true);
    ASSERT_TRUE(header->securityPopover());
    EXPECT_EQ(header->securityPopover()->messageField->attributedString().string.left(20),
              AppDependenciesLocalizable::securityHintPartlyInsecure().left(20));
    // The end of the hover drops the popover, so the accessor is null again and the next case
    // starts without one.
    header->onHover(AppGeneralInfoViewContoller::HoverSource::securityDescription, false);
    EXPECT_FALSE(header->securityPopover());

    header->setConfig(makeConfig(pending));
    // The reverse case: no signature, but a state that is not insecure. The developer row explains
    // itself while the verification row stays silent, so the two hints are decided separately.
    answer(QString(), NotarizationState::appStore);
    header->onHover(AppGeneralInfoViewContoller::HoverSource::securityDescription, true);
    EXPECT_FALSE(header->securityPopover()) << "the verification hint needs an insecure state";
    header->onHover(AppGeneralInfoViewContoller::HoverSource::developerName, true);
    ASSERT_TRUE(header->securityPopover());
    EXPECT_TRUE(header->securityPopover()->popover->isVisible());
    header->onHover(AppGeneralInfoViewContoller::HoverSource::developerName, false);
    EXPECT_FALSE(header->securityPopover());
}

TEST_F(GeneralInfoHeaderTest, LongTextsStayOnTheirOwnRows)
{
    // Narrower than the fixture's 760, so that the long texts below don't fit in one line.
    window.resize(520, 420);
    window.show();
    // Gives the heights of the three labels for one pair of texts. Equal lists for short and long
    // texts mean that no label wrapped onto a second line.
    const auto heights = [&](const QString &name, const QString &developer) {
        header->setConfig(makeConfig(pending, false, nullptr, name));
        answer(developer, NotarizationState::notarizedDeveloperID);
        processEvents(5);
        EXPECT_FALSE(header->titleLabel->geometry().intersects(header->descriptionLabel->geometry())) << name.toStdString();
        return QList<int>{header->titleLabel->height(), header->descriptionLabel->height(), header->developerDescription->height()};
    };
    const QList<int> shortTexts = heights(QStringLiteral("Notes"), QStringLiteral("Acme"));
    // Has both dots and spaces, so it offers places to break with and without blanks.
    const QString name = QStringLiteral("bi:com.example.notes.with.a.very.long.identifier.and.more words after it");
    EXPECT_EQ(heights(name, QStringLiteral("Example Laboratories of Very Long Names Incorporated Worldwide")), shortTexts)
        << "one line each, cut at the end";
    // The cut title can still be read in full here.
    EXPECT_EQ(header->titleLabel->toolTip(), name);
}

TEST_F(GeneralInfoHeaderTest, ExpertLayoutWithoutAnimation)
{
    header->setConfig(makeConfig(pending, false, somePermissions()));
    EXPECT_EQ(header->layout(), AppGeneralInfoViewContoller::normalLayout);
    EXPECT_EQ(header->currentBGColor(), FigmaColor::bg_11);
    EXPECT_TRUE(header->permissionsSectionContainerView->isHidden());
    int completions = 0;
    // Animation is asked for, but the window was not shown, so the new layout is there on return
    // and the completion has already run.
    header->setExpertMode(true, true, [&] { ++completions; }); // not appeared yet: no animation
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(header->layout(), AppGeneralInfoViewContoller::expertLayout);
    EXPECT_EQ(header->currentBGColor(), FigmaColor::bg_10);
    EXPECT_FALSE(header->permissionsSectionContainerView->isHidden());
    EXPECT_FALSE(header->contentView->layer()->animationForKey(AppGeneralInfoViewContoller::backgroundColorAnimationKey));
    // The completion is not called either when the mode stays the same, so a caller can't count on
    // it.
    header->setExpertMode(true, false, [&] { ++completions; });
    EXPECT_EQ(completions, 1) << "the current value again does nothing";

    // A group, or no permissions: no section even in the expert view.
    header->setConfig(makeConfig(pending, true, somePermissions()));
    // The header is still in expert mode here; `setConfig` does not reset it. Information with two
    // empty sets counts as no permissions, just as a group does.
    EXPECT_TRUE(header->permissionsSectionContainerView->isHidden());
    header->setConfig(makeConfig(pending, false, std::make_shared<AppPermissionsInfo>(AppPermissionTypeSet{}, AppPermissionTypeSet{})));
    EXPECT_TRUE(header->permissionsSectionContainerView->isHidden());
}

TEST_F(GeneralInfoHeaderTest, ExpertLayoutAnimatedOnceShown)
{
    auto clock = std::make_shared<platform::ManualClock>();
    // Replaces the default clock before the animation starts, so time moves only when the test
    // advances it.
    platform::Clock::setDefaultClock(clock);
    header->setConfig(makeConfig(pending, false, somePermissions()));
    window.show();
    processEvents();
    // The condition for an animated change. Without it `setExpertMode` would finish at once, as in
    // the test above.
    ASSERT_TRUE(header->isViewDidAppear());
    int completions = 0;
    header->setExpertMode(true, true, [&] { ++completions; });
    const auto animation = std::dynamic_pointer_cast<platform::BasicAnimation>(
        header->contentView->layer()->animationForKey(AppGeneralInfoViewContoller::backgroundColorAnimationKey));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->keyPath(), QStringLiteral("backgroundColor"));
    EXPECT_DOUBLE_EQ(animation->duration(), 0.25);
    EXPECT_FALSE(animation->isRemovedOnCompletion());
    EXPECT_NE(animation->fromValue().value<QColor>(), animation->toValue().value<QColor>());
    // The colour already reports its final value when the animation starts, whereas the layout
    // constants move step by step from the old ones.
    EXPECT_EQ(header->currentBGColor(), FigmaColor::bg_10);
    EXPECT_EQ(header->layout(), AppGeneralInfoViewContoller::normalLayout) << "constants start from the old values";
    // Eight steps of 16 ms make 128 of the 250 ms, about halfway: the icon's width lies strictly
    // between its bounds of 180 and 64, and the completion has not run.
    for (int i = 0; i < 8; ++i) {
        clock->advance(16);
        processEvents();
    }
    EXPECT_LT(header->layout().iconImageViewWidth, 180);
    EXPECT_GT(header->layout().iconImageViewWidth, 64);
    EXPECT_EQ(completions, 0);
    // Twelve more steps bring the total to 320 ms, past the end at 250, so the final layout is
    // reached. The completion runs once, although the clock goes on after the end.
    for (int i = 0; i < 12; ++i) {
        clock->advance(16);
        processEvents();
    }
    EXPECT_EQ(header->layout(), AppGeneralInfoViewContoller::expertLayout);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(header->permissionsSectionContainerView->isHidden());
    // The default clock is shared beyond this test, so the manual one is taken out again.
    platform::Clock::setDefaultClock(nullptr);
}

TEST_F(GeneralInfoHeaderTest, Pictures)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    window.show();
    // Runs events first so that pending layout and drawing are in the picture. Success means that
    // the file was saved; the content is not compared.
    const auto grab = [&](const char *name) {
        processEvents(5);
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/general-info-%1.png").arg(QString::fromLatin1(name))));
    };
    header->setConfig(makeConfig(pending, false, somePermissions()));
    grab("loading");
    // Checked before any answer, while both spinners are still showing. Their image comes from the
    // bundle path set in `SetUp`.
    for (PGProgressIndicator *spinner : {header->developerProgressIndicator.data(), header->securityStateProgressIndicator.data()}) {
        EXPECT_FALSE(spinner->isHidden());
        EXPECT_FALSE(spinner->imageLayer()->value(QStringLiteral("contents")).value<QImage>().isNull()) << "the spinner has its image";
    }
    // Answers the configuration already shown in the loading picture, so the two pictures show the
    // same header before and after.
    answer(QStringLiteral("Example Labs Ltd."), NotarizationState::notarizedDeveloperID);
    grab("secure");
    header->setConfig(makeConfig(pending, false, somePermissions()));
    answer(QStringLiteral("Example Labs Ltd."), NotarizationState::insecure);
    grab("partly-insecure");
    header->setConfig(makeConfig(pending, false, somePermissions()));
    answer(QString(), NotarizationState::insecure);
    grab("fully-insecure");
    // A group with neither developer nor state: both security rows are gone in this picture.
    header->setConfig(makeConfig(pending, true, nullptr, QStringLiteral("Utilities")));
    answer(QString(), std::nullopt);
    grab("group");
    header->setConfig(makeConfig(pending, false, somePermissions()));
    answer(QStringLiteral("Example Labs Ltd."), NotarizationState::appStore);
    // Without animation, so the picture shows the finished expert layout and not a step on the
    // way.
    header->setExpertMode(true, false);
    grab("expert");
}

} // namespace
} // namespace purgo
