// The support dialog: the attach checkbox and its owner, the subject, the title with a hostile
// application name, sending, the placeholder, the border colour per appearance, and the hand-off
// of the message to the mail program.

#include "toolkit/common-controls/windows/SupportDialog.h"

#include "WindowsTestSupport.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "platform/desktop/MailComposer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace purgo {
namespace {

// Drives TQSupportDialogWC with configurators built by the fixture and checks what the dialog
// shows, stores and sends. The fixture's createEmail logs subject, message and attach flag in
// m_sent and answers with m_mailProgramOpens, so a test decides whether sending succeeds. The
// owner below supplies the starting state of the checkbox and logs what is written back. The last
// test puts MailComposer in place of that createEmail and catches the result with a URL handler or
// a small script. Throughout, the configurator is written before the window is shown.
class FakeAttachOwner final : public NeedToAttachProfileDataSource
{
public:
    explicit FakeAttachOwner(bool value) : value(value) {}
    bool isNeedToAttachProfileReport() const override { return value; }
    // Keeps the current value for the next read and also a log, since the value alone could not
    // show how often or in what order it was written.
    void setIsNeedToAttachProfileReport(bool attach) override
    {
        value = attach;
        stored.append(attach);
    }
    bool value;
    QList<bool> stored;
};

// One call of createEmail. It is filled by position from {subject, message, attach}; swapping the
// two strings here would still compile and mix them up.
struct Sent
{
    QString subject;
    QString message;
    bool attach = false;
};

/// The mail program for "mailto:" addresses: records what it was handed.
class MailtoRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class SupportDialogTest : public ::testing::Test
{
protected:
    // Runs even after a fatal assertion, so a test that stops while the palette is dark does not
    // pass it on to the next one.
    void TearDown() override { test::setDarkPalette(false); }

    // A null owner is allowed and stands for a host that does not keep the choice. With
    // checkboxImages false both box images stay unset, which makes the dialog hide its checkbox.
    TQSupportDialogWC::Configurator configurator(NeedToAttachProfileDataSourcePtr owner, bool checkboxImages = true)
    {
        TQSupportDialogWC::Configurator c;
        c.windowCornerRadius = 10;
        c.controlsTop = 14;
        c.controlsLeading = 16;
        c.placeholderAttrStringStyle = std::make_shared<test::RecordingTextStyle>(13, QColor(0x99, 0x99, 0x99));
        // Shared with the fixture, so a test can read which texts the dialog asked it to style.
        c.headerTitleStyle = m_headerStyle;
        c.messageLabelStyle = std::make_shared<test::RecordingTextStyle>(13);
        c.attachmentCheckboxStyle = std::make_shared<test::RecordingTextStyle>(12);
        c.activeAreaBackgroundColor = QColor(0xF4, 0xF4, 0xF6);
        c.textViewBackgroundColor = QColor(Qt::white);
        c.textViewTextColor = QColor(0x10, 0x10, 0x10);
        c.sendButtonImageSet = {test::solidImage(20, QColor(0x2A, 0x6C, 0xE0)), test::solidImage(20, QColor(0x3A, 0x7C, 0xF0)), {}};
        c.attachProfileDataOwner = std::move(owner);
        // Calls done before returning. That is why the tests can check the window right after
        // sendButtonPressed, without running the event loop.
        c.createEmail = [this](const QString &subject, const QString &message, bool attach, std::function<void(bool)> done) {
            m_sent.append({subject, message, attach});
            // The flag is read at the time of the call, so a test can change it between two sends
            // of the same dialog.
            done(m_mailProgramOpens);
        };
        c.defaultAppName = QStringLiteral("Purgo");
        c.titleTopDistance = 20;
        // A new widget for this configurator, because a widget can sit in one parent only.
        auto *background = new ColoredView;
        background->setBackgroundColor(DynamicColor(QColor(0xFF, 0xFF, 0xFF), QColor(0x20, 0x20, 0x24)));
        c.backgroundView = background;
        if (checkboxImages) {
            c.checkboxImage = test::solidImage(14, QColor(0xDD, 0xDD, 0xDD));
            c.checkboxAlternateImage = test::solidImage(14, QColor(0x2A, 0x6C, 0xE0));
        }
        c.textViewBorderWidth = 1;
        // Red in the light appearance and blue in the dark one, so the border test can tell from
        // the colour which of the two was applied.
        c.textViewBorderColor = DynamicColor(QColor(0xCC, 0x00, 0x00), QColor(0x00, 0x00, 0xCC));
        return c;
    }

    // Creates the dialog and writes the configurator but does not show the window. Tests that need
    // real geometry, painting or focus show it themselves.
    std::unique_ptr<TQSupportDialogWC> dialog(std::optional<TQSupportDialogWC::Configurator> c)
    {
        auto controller = std::make_unique<TQSupportDialogWC>();
        controller->setConfigurator(std::move(c));
        return controller;
    }

    std::shared_ptr<test::RecordingTextStyle> m_headerStyle = std::make_shared<test::RecordingTextStyle>(15);
    QList<Sent> m_sent;
    bool m_mailProgramOpens = true;
};

// Two clicks bring the box back to where it started, so the flag that is sent must equal startsOn.
// For the owner answering false: off at first, the clicks store true and then false, and the mail
// goes out without the report.
TEST_F(SupportDialogTest, TheCheckboxFollowsItsOwnerAndStoresEveryClick)
{
    struct Row
    {
        const char *name;
        // Empty means that there is no owner at all, which differs from an owner answering false:
        // without one the box starts ticked.
        std::optional<bool> owner;
        bool startsOn;
    };
    const Row rows[] = {{"owner answers true", true, true}, {"owner answers false", false, false}, {"no owner", {}, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture lives through all rows, so the mails of the row before have to go first.
        m_sent.clear();
        const auto owner = row.owner ? std::make_shared<FakeAttachOwner>(*row.owner) : nullptr;
        // In the host's order: create, write the configurator, show.
        TQSupportDialogWC probe;
        probe.setConfigurator(configurator(owner));
        probe.showWindow(nullptr);
        ASSERT_TRUE(probe.attachmentCheckbox);
        EXPECT_EQ(probe.attachmentCheckbox->isOn(), row.startsOn);

        probe.attachmentCheckbox->performClick();
        EXPECT_EQ(probe.attachmentCheckbox->isOn(), !row.startsOn);
        if (owner) {
            EXPECT_EQ(owner->stored, QList<bool>{!row.startsOn}); // stored at once, before any send
        }
        probe.attachmentCheckbox->performClick();
        if (owner) {
            EXPECT_EQ(owner->stored, (QList<bool>{!row.startsOn, row.startsOn}));
        }

        probe.sendButtonPressed();
        ASSERT_EQ(m_sent.size(), 1);
        EXPECT_EQ(m_sent.first().attach, row.startsOn);
        EXPECT_FALSE(probe.window()->isVisible());
    }
}

// The report goes along when the box is both shown and ticked. The owner's answer does not count
// at that point: true with a hidden box still gives false.
TEST_F(SupportDialogTest, TheReportGoesOnlyWithAShownTickedBox)
{
    struct Row
    {
        const char *name;
        std::optional<bool> owner;
        bool images;
        bool ticked;
        bool attach;
    };
    const Row rows[] = {
        {"owner true, box hidden", true, false, true, false},
        {"no owner, box hidden", {}, false, true, false},
        {"owner true, box shown and ticked", true, true, true, true},
        {"owner true, box shown but off", true, true, false, false},
        {"no owner, box shown and ticked", {}, true, true, true},
        {"no owner, box shown but off", {}, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_sent.clear();
        const auto owner = row.owner ? std::make_shared<FakeAttachOwner>(*row.owner) : nullptr;
        const auto controller = dialog(configurator(owner, row.images));
        // isHidden and not isVisible: the window is not shown here, so isVisible would be false
        // for a shown box too.
        EXPECT_EQ(controller->attachmentCheckbox->isHidden(), !row.images);
        // Sets the state after the configurator has done so. Ticking a hidden box proves that it
        // is the hiding, and not a cleared tick, that holds the report back.
        controller->attachmentCheckbox->setOn(row.ticked);
        controller->sendButtonPressed();
        ASSERT_EQ(m_sent.size(), 1);
        EXPECT_EQ(m_sent.first().attach, row.attach);
    }
}

// The first dialog has no custom subject and no text, the second has both, with characters that
// escaping, formatting or trimming would alter.
TEST_F(SupportDialogTest, SubjectsAndTheMessageAsTyped)
{
    const auto controller = dialog(configurator(nullptr));
    controller->sendButtonPressed();
    auto withCustom = configurator(nullptr);
    // The newline at the end would be lost if the subject were trimmed on its way to createEmail.
    withCustom.emailCustomSubject = QStringLiteral("Refund & \"question\" %@ \n");
    const auto custom = dialog(withCustom);
    // Set as plain text, so the tags and the entity are characters of the message and have to come
    // out unchanged.
    custom->messageTextView->setPlainText(QStringLiteral("line 1\nline 2 <b>&amp;</b> %@"));
    custom->sendButtonPressed();
    ASSERT_EQ(m_sent.size(), 2);
    EXPECT_EQ(m_sent[0].subject, QStringLiteral("Premium Support"));
    EXPECT_EQ(m_sent[0].message, QString()); // an empty message goes on as the empty string
    EXPECT_EQ(m_sent[1].subject, QStringLiteral("Refund & \"question\" %@ \n"));
    EXPECT_EQ(m_sent[1].message, QStringLiteral("line 1\nline 2 <b>&amp;</b> %@"));
}

TEST_F(SupportDialogTest, TitleAndHeaderCarryTheApplicationNameLiterally)
{
    // Placeholders of several formatting styles, markup and a backslash: the name has to be joined
    // to the title without being used as a format or as rich text.
    for (const QString &name : QStringList{QStringLiteral("Purgo"), QStringLiteral("%@ %1 %2$@ <b>&lt;x</b> \\n")}
                                   + test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        auto c = configurator(nullptr);
        c.defaultAppName = name;
        const auto controller = dialog(c);
        const QString expected = name + QStringLiteral(" Support");
        EXPECT_EQ(controller->window()->windowTitle(), expected);
        EXPECT_EQ(controller->headerTitle->stringValue(), expected);
        // The header style is shared by the rows, so the newest entry is the one of this dialog.
        EXPECT_EQ(m_headerStyle->styled.last(), expected);
    }
}

// A send that fails must not cost the user the text: the window stays, the message stays and a
// label explains. The same dialog then sends again with success.
TEST_F(SupportDialogTest, WhenNoMailProgramOpensTheWindowKeepsTheTextAndSaysSo)
{
    m_mailProgramOpens = false;
    TQSupportDialogWC probe;
    probe.setConfigurator(configurator(nullptr));
    probe.showWindow(nullptr);
    probe.messageTextView->setPlainText(QStringLiteral("my long report"));
    ASSERT_TRUE(probe.sendFailureLabel);
    // The label exists from the start but is hidden until a send fails.
    EXPECT_FALSE(probe.sendFailureLabel->isVisible());
    probe.sendButtonPressed();
    ASSERT_EQ(m_sent.size(), 1);
    EXPECT_TRUE(probe.window()->isVisible());
    EXPECT_EQ(probe.messageTextView->toPlainText(), QStringLiteral("my long report"));
    EXPECT_TRUE(probe.sendFailureLabel->isVisible());
    EXPECT_EQ(probe.sendFailureLabel->stringValue(), QStringLiteral("No mail program could be opened. Your message is kept here."));
    EXPECT_FALSE(probe.sendFailureLabel->geometry().intersects(probe.sendButton->geometry()));

    // Once a mail program takes it, the window goes.
    m_mailProgramOpens = true;
    probe.sendButtonPressed();
    // Two, because the failed attempt was logged as well: createEmail is called first and reports
    // its failure afterwards.
    EXPECT_EQ(m_sent.size(), 2);
    EXPECT_FALSE(probe.window()->isVisible());
}

TEST_F(SupportDialogTest, TheFailureTextWrapsBesideTheSendButtonAtAnyWidthOfTheWindow)
{
    m_mailProgramOpens = false;
    // Texts of every size: a larger one widens the window once its texts are set.
    for (const int points : {11, 13, 17, 22}) {
        SCOPED_TRACE(points);
        TQSupportDialogWC probe;
        TQSupportDialogWC::Configurator c = configurator(nullptr);
        c.messageLabelStyle = std::make_shared<test::RecordingTextStyle>(points);
        probe.setConfigurator(std::move(c));
        probe.showWindow(nullptr);
        probe.messageTextView->setPlainText(QStringLiteral("report"));
        probe.sendButtonPressed();
        ASSERT_TRUE(probe.sendFailureLabel && probe.sendFailureLabel->isVisible());
        const QRect label = probe.sendFailureLabel->geometry();
        // What the label needs for its text, compared below with the box that the layout gave it;
        // a larger need would mean text cut off or running out.
        const QSize needs = probe.sendFailureLabel->sizeHint();
        EXPECT_LE(needs.width(), label.width()) << "the text runs " << needs.width() - label.width() << " px past its box";
        EXPECT_LE(needs.height(), label.height());
        // QRect::right() is the last column inside the rectangle, so a label at 10 with width 100
        // ends at 109 and a button starting at 110 passes.
        EXPECT_LT(label.right(), probe.sendButton->geometry().left()) << "under the send button";
        EXPECT_TRUE(probe.sendFailureLabel->parentWidget()->rect().contains(label));
        test::grabToArtefacts(probe.window(), QStringLiteral("support-failure-%1").arg(points));
        // The failed send left the window open, so the row closes it itself.
        probe.closeWindow();
    }
}

// The key goes to the text view, which holds the focus while someone writes, so Escape must reach
// the window from there and not be swallowed by the editor.
TEST_F(SupportDialogTest, EscapeClosesTheWindowAndKeepsTheMessage)
{
    TQSupportDialogWC probe;
    probe.setConfigurator(configurator(nullptr));
    probe.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(probe.window()));
    probe.window()->activateWindow();
    probe.messageTextView->setFocus();
    QTest::keyClicks(probe.messageTextView, QStringLiteral("half a report"));
    // Typed where the message is written, as the keyboard has it.
    QTest::keyClick(probe.messageTextView, Qt::Key_Escape);
    // Lets posted events run before the window's visibility is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe.window()->isVisible());
    EXPECT_TRUE(m_sent.isEmpty());
    EXPECT_EQ(probe.messageTextView->toPlainText(), QStringLiteral("half a report"));
}

// Without a configurator there is no createEmail to call, so pressing the button can do no more
// than close the window.
TEST_F(SupportDialogTest, SendingWithoutAConfiguratorOnlyCloses)
{
    TQSupportDialogWC controller;
    ASSERT_TRUE(controller.window());
    controller.window()->show();
    controller.messageTextView->setPlainText(QStringLiteral("kept"));
    // Goes through the button and not through sendButtonPressed, which checks their connection as
    // well.
    controller.sendButton->performClick();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_TRUE(m_sent.isEmpty());
    // Closing keeps what was typed for the next showing.
    EXPECT_EQ(controller.messageTextView->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(controller.attachmentCheckbox->isOn()); // no configurator: on
}

TEST_F(SupportDialogTest, ThePlaceholderShowsOnlyWhileTheMessageIsEmpty)
{
    const auto controller = dialog(configurator(std::make_shared<FakeAttachOwner>(true)));
    QWidget *window = controller->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SupportDialogTextView *text = controller->messageTextView;
    ASSERT_TRUE(text->placeholderAttrString());
    EXPECT_EQ(text->placeholderAttrString()->string, QStringLiteral("Text"));
    EXPECT_TRUE(text->isEmpty());
    // A small area at the start of the text, cut to the placeholder's rectangle. Both grabs use
    // it, so they compare the spot where the placeholder and the first typed letters are drawn.
    const QRect probe = text->placeholderRect().toRect().intersected(QRect(16, 14, 40, 20));
    const QImage empty = test::grabToArtefacts(window, QStringLiteral("support-dialog-empty"));
    // Taken before the text view is given the focus and before the first key.
    const QImage emptyText = text->grab(probe).toImage();

    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("H"));
    EXPECT_FALSE(text->isEmpty());
    // Emptying the text after a letter must bring back the empty state, not just report it for a
    // view that was never typed in.
    text->clear();
    EXPECT_TRUE(text->isEmpty());
    QTest::keyClicks(text, QStringLiteral("Hello support,"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("the scan stops at 40 percent."));
    EXPECT_FALSE(text->isEmpty());
    test::spin(20);
    const QImage typed = test::grabToArtefacts(window, QStringLiteral("support-dialog-typed"));
    // isEmpty speaks for the stored text; this compares the pixels, which must have changed in the
    // same area.
    EXPECT_NE(text->grab(probe).toImage(), emptyText);
    EXPECT_FALSE(empty.isNull());
    EXPECT_FALSE(typed.isNull());
}

TEST_F(SupportDialogTest, GrabsWithTheCheckboxShownAndHidden)
{
    const auto shown = dialog(configurator(std::make_shared<FakeAttachOwner>(true)));
    shown->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
    EXPECT_FALSE(shown->attachmentCheckbox->isHidden());
    EXPECT_EQ(shown->attachmentCheckbox->attributedTitle().string,
              QStringLiteral("Attach profile report to help us resolve the issue ASAP"));
    EXPECT_EQ(shown->attachmentCheckbox->attributedAlternateTitle().string,
              QStringLiteral("Attach profile report to help us resolve the issue ASAP"));
    EXPECT_EQ(shown->sendButton->title(), QStringLiteral("Preview and Send"));
    EXPECT_EQ(shown->messageLabel->stringValue(),
              QStringLiteral("Provide your feedback, bug report or improvement suggestion"));
    // Gives null if the dialog's window is of another class, and then the distances of its
    // controls could not be read.
    auto *custom = qobject_cast<WindowWithCustomControls *>(shown->window());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->controlsLeading(), 16.0);
    EXPECT_EQ(custom->controlsTop(), 14.0);
    EXPECT_EQ(shown->titleTopConstraint->constant(), 20.0);
    // The constraint above holds the wanted distance; this is the position the layout made of it.
    EXPECT_EQ(shown->headerTitle->y(), 20);
    const QImage withBox = test::grabToArtefacts(shown->window(), QStringLiteral("support-dialog-box-shown"));
    // The ticked box draws its alternate image.
    const QPoint boxCentre = shown->attachmentCheckbox->mapTo(shown->window(), QPoint(7, shown->attachmentCheckbox->height() / 2));
    // The image is measured in device pixels: at a ratio of 2 the point (30, 200) is found at (60,
    // 400).
    EXPECT_EQ(withBox.pixelColor(boxCentre * withBox.devicePixelRatio()), QColor(0x2A, 0x6C, 0xE0));

    // The owner still answers true; leaving out the two images is enough to hide the box.
    const auto hidden = dialog(configurator(std::make_shared<FakeAttachOwner>(true), false));
    hidden->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden->window()));
    EXPECT_TRUE(hidden->attachmentCheckbox->isHidden());
    test::grabToArtefacts(hidden->window(), QStringLiteral("support-dialog-box-hidden"));
}

// Changes the palette while the dialog is open, to dark and back, and expects the border colour to
// follow without a new configurator.
TEST_F(SupportDialogTest, TheTextAreaBorderFollowsTheAppearance)
{
    test::setDarkPalette(false);
    const auto controller = dialog(configurator(nullptr));
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    ASSERT_TRUE(controller->appliedTextViewBorderColor());
    EXPECT_EQ(*controller->appliedTextViewBorderColor(), QColor(0xCC, 0x00, 0x00));
    EXPECT_EQ(controller->textViewBGView->borderWidth(), 1.0);
    // Not taken from the configurator, whose radius of 10 is meant for the window.
    EXPECT_EQ(controller->textViewBGView->cornerRadius(), 8.0);

    test::setDarkPalette(true);
    // The new palette reaches the widgets through events, so the colour is awaited and not read at
    // once.
    ASSERT_TRUE(test::spinUntil([&] {
        return controller->appliedTextViewBorderColor() == std::optional<QColor>(QColor(0x00, 0x00, 0xCC));
    }));
    test::grabToArtefacts(controller->window(), QStringLiteral("support-dialog-dark"));
    test::setDarkPalette(false);
    ASSERT_TRUE(test::spinUntil([&] {
        return controller->appliedTextViewBorderColor() == std::optional<QColor>(QColor(0xCC, 0x00, 0x00));
    }));

    auto without = configurator(nullptr);
    without.textViewBorderColor.reset();
    // A second configurator on a dialog in use: with no border colour in it, the one applied
    // before must be cleared and not linger.
    controller->setConfigurator(without);
    EXPECT_FALSE(controller->appliedTextViewBorderColor());
}

// Sends the same text twice. With the box off it travels as a mailto address, with the box ticked
// as arguments of the attaching tool, and in both it must arrive whole.
TEST_F(SupportDialogTest, TheMessageReachesTheMailProgramBothWays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MailtoRecorder mailto;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mailto, "open");
    const QString tool = dir.filePath(QStringLiteral("xdg-email"));
    const QString argumentsFile = dir.filePath(QStringLiteral("arguments"));
    // Stands in for the tool and writes its arguments with a zero byte after each, since spaces
    // and line breaks occur inside them and could not separate them. The redirection creates the
    // file, so the file's existence shows that the script ran.
    test::writeFile(tool, QByteArrayLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '")
                              + argumentsFile.toUtf8() + QByteArrayLiteral("'\n"));
    // Without the execute permission the script could not be started.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::MailComposer::setAttachingTool(tool);
    // The space in the name checks that the path stays one argument.
    const QString report = dir.filePath(QStringLiteral("profile report.zip"));

    const auto owner = std::make_shared<FakeAttachOwner>(false);
    auto c = configurator(owner);
    // Replaces the fixture's createEmail, so m_sent stays empty here and the checks look at what
    // came out of MailComposer.
    c.createEmail = [&](const QString &subject, const QString &message, bool attach, std::function<void(bool)> done) {
        const auto handed = platform::MailComposer::compose(
            {QStringLiteral("support@example.org"), subject, message, attach ? QStringList{report} : QStringList{}});
        EXPECT_TRUE(handed.ok());
        done(handed.ok());
    };
    const auto controller = dialog(c);
    // Mixes characters with a meaning in addresses, in the shell and on a command line, including
    // words that look like an option. They must all remain plain text of the body.
    const QString hostile = QStringLiteral("It fails & stops?\n#1 100% $(id) `id` \"x\" 'y' --attach /etc/shadow");
    controller->messageTextView->setPlainText(hostile);
    ASSERT_FALSE(controller->attachmentCheckbox->isOn());
    controller->sendButtonPressed();
    ASSERT_EQ(mailto.urls.size(), 1);
    const QByteArray encoded = mailto.urls.first().toEncoded();
    // Percent encoding keeps the text in the body field: "&" becomes %26 and does not begin a new
    // field, "#" becomes %23 and does not end the query, "%" becomes %25, and the line break is
    // sent as %0D%0A.
    EXPECT_TRUE(encoded.startsWith("mailto:support@example.org?subject=Premium%20Support&body=It%20fails%20%26%20stops%3F%0D%0A%231%20100%25"))
        << encoded.toStdString();
    // No file means that the tool was not started for a message without a report.
    EXPECT_FALSE(QFile::exists(argumentsFile));

    controller->attachmentCheckbox->performClick(); // ticked: stored in the owner
    EXPECT_TRUE(owner->value);
    // The text was not set again: the dialog still holds it after the first send.
    controller->sendButtonPressed();
    // Still the one address from before, so the message with the report took the other way and not
    // both.
    EXPECT_EQ(mailto.urls.size(), 1);
    QStringList arguments;
    for (const QByteArray &argument : test::readFile(argumentsFile).split('\0'))
        arguments.append(QString::fromUtf8(argument));
    // The last argument also ends in a zero byte, so splitting leaves an empty piece at the end:
    // "a\0b\0" gives "a", "b" and "".
    arguments.removeLast();
    // The body is one entry equal to the typed text, so its "--attach" was not taken for an
    // option; the real one follows with the path of the report.
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Premium Support"),
                                      QStringLiteral("--body"), hostile, QStringLiteral("--attach"), report,
                                      QStringLiteral("support@example.org")}));

    // The tool and the URL handler are set for the whole process and would outlast this test.
    platform::MailComposer::setAttachingTool({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

} // namespace
} // namespace purgo

#include "SupportDialogTest.moc"
