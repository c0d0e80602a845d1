// The media-resources dialog: the configurator's texts and images, the listener's choices with
// the checkbox, the working state with its spinner, and the checkbox's width.

#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/windows/MediaResourcesDialog.h"

#include "WindowsTestSupport.h"

#include "toolkit/cocoa/CustomControlsWindow.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QTest>

namespace purgo {
namespace {

// Each pair holds whether continue was chosen first and the checkbox state second, in the order of
// the calls.
class RecordingListener final : public TQMediaResourcesRemoveDialogWCListener
{
public:
    void mediaResourcesRemoveDialog(TQMediaResourcesRemoveDialogWC &, bool didChooseContinue, bool dontShowAgain) override
    {
        choices.append({didChooseContinue, dontShowAgain});
    }
    QList<std::pair<bool, bool>> choices;
};

// One object serves as both the widget the dialog embeds and the spinner it starts and stops, so a
// test can check its parent and its calls through the same pointer.
class FakeSpinner final : public View, public TQCustomSpinner
{
public:
    void startAnimation() override { calls.append(QStringLiteral("start")); }
    void stopAnimation() override { calls.append(QStringLiteral("stop")); }
    // Fills itself with a solid colour, so that it can be seen in the grabbed pictures without any
    // animation.
    void drawRect(QPainter &painter, const QRectF &) override { painter.fillRect(rect(), QColor(0x2A, 0x6C, 0xE0)); }
    QStringList calls;
};

// Fills a complete set of texts, styles and images. The caller keeps its pointer to the spinner
// for later checks, and an empty optional as subtitle means that there is none.
TQMediaResourcesRemoveDialogWC::Configurator mediaConfigurator(FakeSpinner *spinner, std::optional<QString> subtitle)
{
    TQMediaResourcesRemoveDialogWC::Configurator c;
    c.continueBtnTitle = QStringLiteral("Continue");
    c.skipBtnTitle = QStringLiteral("Skip");
    c.checkBoxTitle = QStringLiteral("Don't show again");
    c.generalTitle = QStringLiteral("Remove media resources of \"Movie Maker\"?");
    c.subTitle = std::move(subtitle);
    c.message = QStringLiteral("The application keeps 2.4 GB of templates and sound libraries.");
    c.checkBoxTextStyle = std::make_shared<test::RecordingTextStyle>(12);
    // Top and leading differ on purpose of the check: with 12 and 14, a dialog that swapped them
    // would fail.
    c.controlsTop = 12;
    c.controlsLeading = 14;
    c.windowCornerRadius = 10;
    c.windowTitleStyle = std::make_shared<test::RecordingTextStyle>(12);
    c.titleStyle = std::make_shared<test::RecordingTextStyle>(17);
    c.subTitleStyle = std::make_shared<test::RecordingTextStyle>(13);
    c.bodyMessageLabelStyle = std::make_shared<test::RecordingTextStyle>(13);
    c.statusLabelStyle = std::make_shared<test::RecordingTextStyle>(12, QColor(0x66, 0x66, 0x66));
    c.applicationIcon = test::solidImage(56, QColor(0xE0, 0x90, 0x20));
    c.bodyImageView = test::solidImage(120, QColor(0xD0, 0xE0, 0xF0));
    c.checkboxImage = test::solidImage(14, QColor(0xCC, 0xCC, 0xCC));
    c.checkboxAlternateImage = test::solidImage(14, QColor(0x2A, 0x6C, 0xE0));
    // A new background is made on each call, so two configurators never share one widget and
    // replacing it can be observed.
    auto *background = new ColoredView;
    background->setBackgroundColor(QColor(Qt::white));
    c.backgroundView = background;
    c.footerViewColor = QColor(0xF2, 0xF2, 0xF4);
    // Only the first image of each set is given; the other two stay empty, and the dialog has to
    // accept that.
    c.skipButtonImgSet = {test::solidImage(12, QColor(0x99, 0x99, 0x99)), {}, {}};
    c.continueButtonImgSet = {test::solidImage(12, QColor(0x2A, 0x6C, 0xE0)), {}, {}};
    c.spinnerView = spinner;
    return c;
}

TEST(MediaResourcesDialogTest, TheConfiguratorFillsTheDialog)
{
    TQMediaResourcesRemoveDialogWC dialog;
    // Status text and spinner are hidden from the start, before any configurator or working state
    // is set.
    EXPECT_TRUE(dialog.statusLabel->isHidden());
    EXPECT_TRUE(dialog.spinnerView->isHidden());
    auto *spinner = new FakeSpinner;
    dialog.setConfigurator(mediaConfigurator(spinner, std::nullopt));
    EXPECT_EQ(dialog.continueBtn->title(), QStringLiteral("Continue"));
    EXPECT_EQ(dialog.skipBtn->title(), QStringLiteral("Skip"));
    EXPECT_EQ(dialog.titleLabel->stringValue(), QStringLiteral("Remove media resources of \"Movie Maker\"?"));
    // The configurator has no separate text for the window title; the general title serves both
    // labels.
    EXPECT_EQ(dialog.windowTitle->stringValue(), dialog.titleLabel->stringValue());
    EXPECT_EQ(dialog.subTitleLabel->stringValue(), QString()); // no subtitle: an empty line
    EXPECT_EQ(dialog.dontShowAgainBtn->attributedAlternateTitle().string, QStringLiteral("Don't show again"));
    EXPECT_EQ(dialog.spinner(), spinner);
    // The spinner was created without a parent, so being a child of the spinner area shows that
    // the dialog took it in.
    EXPECT_EQ(spinner->parentWidget(), dialog.spinnerView.data());
    EXPECT_EQ(dialog.footerContentTopSpace->constant(), 0.0);
    auto *custom = qobject_cast<WindowWithCustomControls *>(dialog.window());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->controlsLeading(), 14.0);
    EXPECT_EQ(custom->controlsTop(), 12.0);

    // A new configurator replaces the background and the spinner.
    QPointer<QWidget> oldBackground = dialog.backgroundView();
    auto *second = new FakeSpinner;
    dialog.setConfigurator(mediaConfigurator(second, QStringLiteral("Sub")));
    EXPECT_EQ(dialog.subTitleLabel->stringValue(), QStringLiteral("Sub"));
    EXPECT_EQ(dialog.spinner(), second);
    // The replaced spinner is detached but still alive. Without a parent nothing else would free
    // it, so the test deletes it.
    EXPECT_EQ(spinner->parentWidget(), nullptr);
    delete spinner;
    if (oldBackground) {
        // A background that outlived the replacement must at least have left the container, or it
        // would still lie among the dialog's views.
        EXPECT_NE(oldBackground->parentWidget(), dialog.backgroundContainerView.data());
        delete oldBackground.data();
    }
}

TEST(MediaResourcesDialogTest, ChoicesCarryTheCheckboxAndNeverCloseTheDialog)
{
    TQMediaResourcesRemoveDialogWC dialog;
    dialog.setConfigurator(mediaConfigurator(new FakeSpinner, std::nullopt));
    // Shown first, so that the visibility check at the end can tell whether one of the choices
    // closed the window.
    dialog.showWindow(nullptr);
    dialog.continueBtn->performClick(); // no listener: nothing happens
    const auto listener = std::make_shared<RecordingListener>();
    dialog.setListener(listener);
    dialog.continueBtn->performClick();
    // Ticks the box between two choices. The click sends no choice of its own; it only changes the
    // second value of the choices after it.
    dialog.dontShowAgainBtn->performClick();
    dialog.skipBtn->performClick();
    auto *custom = qobject_cast<WindowWithCustomControls *>(dialog.window());
    ASSERT_NE(custom->button(WindowButton::close), nullptr);
    custom->button(WindowButton::close)->click();
    // Traced: continue comes before the box is ticked and gives {true, false}; skip comes after it
    // and gives {false, true}; the window's close control counts as not continuing and gives
    // {false, true} as well. The click made before the listener was set is not delivered later.
    const QList<std::pair<bool, bool>> expected{{true, false}, {false, true}, {false, true}};
    EXPECT_EQ(listener->choices, expected);
    // The dialog only reports choices, so closing the window is up to the listener's side.
    EXPECT_TRUE(dialog.window()->isVisible());
}

TEST(MediaResourcesDialogTest, WorkingDisablesTheButtonsAndTurnsTheSpinner)
{
    TQMediaResourcesRemoveDialogWC dialog;
    auto *spinner = new FakeSpinner;
    dialog.setConfigurator(mediaConfigurator(spinner, QStringLiteral("Movie Maker 5.2")));
    const auto listener = std::make_shared<RecordingListener>();
    dialog.setListener(listener);
    dialog.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    test::grabToArtefacts(dialog.window(), QStringLiteral("media-dialog-idle"));

    // Progress text and working flag go in together. The one call disables both buttons, shows the
    // status line and the spinner area, and starts the spinner.
    dialog.setWorking(QStringLiteral("Removing 3 of 12…"), true);
    EXPECT_FALSE(dialog.continueBtn->isEnabled());
    EXPECT_FALSE(dialog.skipBtn->isEnabled());
    EXPECT_FALSE(dialog.statusLabel->isHidden());
    EXPECT_FALSE(dialog.spinnerView->isHidden());
    EXPECT_EQ(dialog.statusLabel->stringValue(), QStringLiteral("Removing 3 of 12…"));
    EXPECT_EQ(spinner->calls, QStringList{QStringLiteral("start")});
    test::spin(20);
    test::grabToArtefacts(dialog.window(), QStringLiteral("media-dialog-working"));
    // The close control still answers while working.
    qobject_cast<WindowWithCustomControls *>(dialog.window())->button(WindowButton::close)->click();
    // The box was not ticked here, so closing reports false for both. Continue and skip being
    // disabled does not hold this choice back.
    EXPECT_EQ(listener->choices, (QList<std::pair<bool, bool>>{{false, false}}));

    dialog.setWorking(QString(), false);
    EXPECT_TRUE(dialog.continueBtn->isEnabled());
    EXPECT_TRUE(dialog.statusLabel->isHidden());
    EXPECT_TRUE(dialog.spinnerView->isHidden());
    // One start and one stop in that order: ending the work stops the same spinner and does not
    // start it anew.
    EXPECT_EQ(spinner->calls, (QStringList{QStringLiteral("start"), QStringLiteral("stop")}));

    // This dialog never gets a configurator and so has no custom spinner to start; the text must
    // still arrive.
    TQMediaResourcesRemoveDialogWC plain;
    plain.setWorking(QStringLiteral("plain"), true);
    EXPECT_EQ(plain.statusLabel->stringValue(), QStringLiteral("plain"));
}

TEST(MediaResourcesDialogTest, TheCheckboxIsEightPointsWiderThanItsBase)
{
    TQMediaResourcesRemoveDialogWC dialog;
    dialog.setConfigurator(mediaConfigurator(new FakeSpinner, std::nullopt));
    // The comparison button gets the same image and title, so that any difference in size comes
    // from the dialog's own checkbox class.
    TQCheckboxButton base;
    base.setImage(dialog.dontShowAgainBtn->image());
    base.setAttributedTitle(dialog.dontShowAgainBtn->attributedTitle());
    EXPECT_EQ(dialog.dontShowAgainBtn->intrinsicContentSize().width(), base.intrinsicContentSize().width() + 8);
    EXPECT_EQ(dialog.dontShowAgainBtn->intrinsicContentSize().height(), base.intrinsicContentSize().height());
    // The gain of 8 in width goes with a left text padding of 4 in the cell, and the unchanged
    // height with a top padding of 0.
    auto *cell = dynamic_cast<TQMediaResourcesCheckboxCell *>(dialog.dontShowAgainBtn->cell());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textPaddingLeft, 4.0);
    EXPECT_EQ(cell->textPaddingTop, 0.0);
}

} // namespace
} // namespace purgo
