/*
 * Checks the shared support dialog factory: the look it gives the dialog, the reuse of one window,
 * and what reaches the email composer. A stub composer stores its arguments and reports success at
 * once, so pressing Send ends in a list the test can read. The factory, the file root, the main
 * bundle and the standard suite are all process-wide, so the fixture sets them before each test
 * and puts them back afterwards. The email text table is tested on its own, without that fixture.
 */
#include "screens/shell-ui/SupportDialogFactory.h"

#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/common-controls/windows/SupportDialog.h"
#include "engine/texts/ShellEmailLocalizable.h"

#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TextTablesFixture.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// The arguments of one composer call, kept as optionals so that a missing subject or body differs
// from an empty one.
struct Composed
{
    std::optional<QString> type;
    std::optional<QString> body;
    bool attach = false;
};

/// The built application bundle (its images and tables) under a fresh home with its own
/// standard suite.
class SupportDialogFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing may be redirected to the folder unless it could be created; a fatal failure here
        // also skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        platform::SystemRoot::set(m_dir.path(), m_dir.filePath(QStringLiteral("Users/ann")));
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        TQSupportDialogFactory::setEmailComposer([this](const std::optional<QString> &type, const std::optional<QString> &body,
                                                        bool attach, std::function<void(bool)> done) {
            m_composed.append({type, body, attach});
            done(true);
        });
    }
    void TearDown() override
    {
        // The stub captures this fixture, which is destroyed after the test while the factory
        // lives on.
        TQSupportDialogFactory::setEmailComposer({});
        // The window is null if the test never opened the dialog, as when only the configurator is
        // read.
        if (QWidget *window = TQSupportDialogFactory::shared().supportDialogWC().window())
            window->close();
        platform::Bundle::setMainBundlePath({});
        platform::UserDefaults::setStandardSuiteName({});
        platform::SystemRoot::reset();
    }

    QTemporaryDir m_dir;
    QList<Composed> m_composed;
};

TEST_F(SupportDialogFactoryTest, TheDialogIsConfiguredWithTheApplicationsLook)
{
    const TQSupportDialogWC &dialog = TQSupportDialogFactory::shared().supportDialogWC();
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(dialog.configurator().has_value());
    const TQSupportDialogWC::Configurator &c = *dialog.configurator();
    EXPECT_EQ(c.windowCornerRadius, 24.0);
    EXPECT_EQ(c.controlsTop, 18.0);
    EXPECT_EQ(c.controlsLeading, 24.0);
    EXPECT_EQ(c.titleTopDistance, 17.0);
    EXPECT_EQ(c.textViewBorderWidth, 0.0);
    EXPECT_FALSE(c.textViewBorderColor.has_value());
    EXPECT_FALSE(c.cursorColor.has_value());
    EXPECT_FALSE(c.emailCustomSubject.has_value());
    EXPECT_EQ(c.defaultAppName, QStringLiteral("Purgo"));
    // Without the promotion's panel installed, a plain panel of the pop-up colour.
    EXPECT_TRUE(qobject_cast<ColoredView *>(c.backgroundView.data()));
    EXPECT_TRUE(dynamic_cast<ProfileReportAttachmentSetting *>(c.attachProfileDataOwner.get()));
    for (const auto &image : {c.checkboxImage, c.checkboxAlternateImage}) {
        ASSERT_TRUE(image.has_value());
        EXPECT_FALSE(image->isNull());
    }
    EXPECT_FALSE(c.sendButtonImageSet.image.isNull());
    EXPECT_FALSE(c.textViewtypingAttrs.isEmpty());
    ASSERT_TRUE(c.sendButtonStyle);
}

TEST_F(SupportDialogFactoryTest, TwoOpeningsShowTheOneWindowAndItLooksRight)
{
    QWidget mainWindow;
    mainWindow.resize(900, 600);
    mainWindow.show();
    TQSupportDialogFactory &factory = TQSupportDialogFactory::shared();
    // The first opening passes a main window and the second goes through the opener without one;
    // both must end at the same window object.
    factory.showSupportDialog(&mainWindow);
    QWidget *first = factory.supportDialogWC().window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    SupportDialogWindowOpener().showSupportDialog();
    EXPECT_EQ(factory.supportDialogWC().window(), first);
    EXPECT_EQ(&TQSupportDialogFactory::shared(), &factory);
    int shown = 0;
    // Counts the visible top-level widgets of the dialog window's exact class. The main window is
    // left out by address, as it would be counted too if the dialog's window were a plain QWidget.
    for (const QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isVisible() && widget->metaObject() == first->metaObject() && widget != &mainWindow ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // The send button's picture lies under the whole of its title, as wide as the button
    // (which is as wide as the title needs), not at its own width in the middle of it.
    {
        HoverCustomButton *send = factory.supportDialogWC().sendButton;
        ASSERT_TRUE(send);
        const double title = Button::attributedStringSize(send->attributedTitle(), send->font()).width();
        // Guards the samples below: under a much narrower title, a picture drawn at its own width
        // would reach them as well and they would prove nothing.
        ASSERT_GT(title, send->image().deviceIndependentSize().width() - 40) << "the title is as wide as the picture";
        const QImage look = send->grab().toImage();
        const int middle = 3; // above the letters, below the rounded corners
        // The title is centred, so half of the spare width lies on each side. With a button 200
        // wide and a title of 140 this is 30, and the samples fall at 30, 169 and 100: both ends
        // of the title and its middle.
        const int titleLeft = int((send->width() - title) / 2);
        for (const int x : {titleLeft, look.width() - 1 - titleLeft, look.width() / 2}) {
            SCOPED_TRACE(x);
            const QColor colour = look.pixelColor(x, middle);
            EXPECT_GT(colour.alpha(), 200);
            // Grey and white have equal red and blue, so a spot the picture doesn't cover fails
            // here even when it is opaque.
            EXPECT_GT(colour.blue(), colour.red() + 60) << "the picture's blue";
        }
    }

    const QString folder = QStringLiteral(PURGO_BINARY_DIR) + QStringLiteral("/screenshots/shell-ui");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Lets pending layout and paint events run before the picture is taken.
    QTest::qWait(50);
    EXPECT_TRUE(first->grab().save(folder + QStringLiteral("/support-dialog.png")));
}

TEST_F(SupportDialogFactoryTest, TheAttachChoiceReachesTheComposerUnchanged)
{
    ProfileReportAttachmentSetting setting;
    // Relies on the fresh home from SetUp: nothing has been stored under the key yet.
    EXPECT_TRUE(setting.isNeedToAttachProfileReport()) << "absent means attach";
    TQSupportDialogWC &dialog = TQSupportDialogFactory::shared().supportDialogWC();
    for (const bool attach : {true, false}) {
        SCOPED_TRACE(attach);
        // Each round must add exactly one entry, so the one from the round before has to go.
        m_composed.clear();
        setting.setIsNeedToAttachProfileReport(attach);
        // Reads the stored value directly, so the setting can't pass by merely remembering it in
        // the object.
        EXPECT_EQ(platform::UserDefaults::standard()->value(ProfileReportAttachmentSetting::key), attach);
        TQSupportDialogFactory::shared().showSupportDialog();
        // The text view is looked up after the dialog is shown, and checked before it is written
        // to.
        ASSERT_TRUE(dialog.messageTextView);
        dialog.messageTextView->setPlainText(QStringLiteral("The list stays empty."));
        dialog.sendButtonPressed();
        ASSERT_EQ(m_composed.size(), 1);
        EXPECT_EQ(m_composed[0].attach, attach);
        EXPECT_EQ(m_composed[0].body, QStringLiteral("The list stays empty."));
        EXPECT_EQ(m_composed[0].type, dialog.emailSubject());
    }
}

TEST(ShellEmailTextsTest, TheTableHoldsItsKeysAndEnglishTexts)
{
    test::expectRows(ShellEmailLocalizable::rows(), {
        {"subjectComplaint", "Subject_Complaint", "Complaint"},
        {"subjectConcern", "Subject_Concern", "Concern Report"},
        {"subjectSupport", "Subject_Support", "Support"},
        {"signatureForComputer", "Signature", "Sent from:\n%@"},
    });
    EXPECT_EQ(ShellEmailLocalizable::table().name(), QStringLiteral("EmailLocalizable"));
    // The inserted name itself holds a placeholder. It must come out as typed, which shows that
    // the argument is put in once and not scanned again.
    EXPECT_EQ(ShellEmailLocalizable::signatureForComputer(QStringLiteral("Ann's %@ Mac")), QStringLiteral("Sent from:\nAnn's %@ Mac"));
}

} // namespace
} // namespace purgo
