/*
 * Builds message popovers through the controller's factory functions and checks their text,
 * widths, link button, colours and lifetime. The tests read the controller's widgets directly, and
 * most never show the popover. The fixture installs a colour catalogue, the forms and handlers
 * that divert web and mail addresses to a recorder, so a pressed link leaves a trace in a list and
 * starts no browser. These settings, like the appearance and palette that one test changes, belong
 * to the whole process and have to be put back afterwards.
 */
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>

#include <memory>

using namespace purgo;
using namespace purgo::test;

/// Receives the addresses the desktop is asked to open (in place of the browser or mail program).
class PopoverUrlRecorder final : public QObject
{
    Q_OBJECT

public:
    // Grows with each opened address and is emptied only through the fixture's clearOpened(), so a
    // count covers everything since the last clearing.
    QList<QUrl> opened;

public slots:
    // Must remain a slot with this name: QDesktopServices calls it through the meta-object by the
    // string "open". That is also why the class needs Q_OBJECT and the .moc include at the end of
    // the file.
    void open(const QUrl &url) { opened.append(url); }
};

namespace message_popover_test {

// Used for both installing and removing the handlers, so the two cannot drift apart. mailto is
// listed although the link must refuse it: if such an address were opened, the recorder would see
// it and no mail program would start.
const char *const webSchemes[] = {"http", "https", "mailto"};

// Googletest creates a new fixture for each test, so each starts with an empty recorder.
class MessagePopoverFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opaque colours that differ by appearance, so a grab tells which one was used.
        ColorCatalog::setShared(ColorCatalog::fromJson(R"({"colors": {
            "tq_figma_hint_bg_state": {"light": "F4F6FAFF", "dark": "24272DFF"},
            "tq_figma_hint_txt_state": {"light": "33363CFF", "dark": "E4E6EAFF"},
            "tq_figma_hint_txt_link": {"light": "1F6FD6FF", "dark": "5AA0F5FF"}}})"));
        // Done before every test, not once, because one test unregisters the form; this brings it
        // back for the next.
        registerMessagePopoverForms();
        for (const char *scheme : webSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
    }
    // Runs even when an ASSERT ends a test early. The handlers must go before the fixture does, as
    // they point to its recorder member.
    void TearDown() override
    {
        for (const char *scheme : webSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        ColorCatalog::setShared(nullptr);
        AppAppearance::setCurrent(std::nullopt);
    }
    [[nodiscard]] const QList<QUrl> &opened() const { return m_recorder.opened; }
    void clearOpened() { m_recorder.opened.clear(); }

private:
    PopoverUrlRecorder m_recorder;
};

// Without a sub-message the text is cut at the first blank line only, so later blank lines stay in
// the second part. Passing a sub-message turns the cutting off.
TEST_F(MessagePopoverFixture, MessagesSplitAtBlankLinesUnlessASubMessageIsGiven)
{
    struct Row
    {
        const char *name;
        QString message;
        std::optional<QString> submessage;
        QString expectedMessage;
        // Empty means that no sub-message is expected: its field must be both hidden and without
        // text.
        std::optional<QString> expectedSubmessage;
    };
    const QList<Row> rows{
        {"three paragraphs", QStringLiteral("One.\n\nTwo.\n\nThree."), std::nullopt, QStringLiteral("One."),
         QStringLiteral("Two.\n\nThree.")},
        {"single line feeds stay one message", QStringLiteral("One.\nTwo."), std::nullopt, QStringLiteral("One.\nTwo."),
         std::nullopt},
        {"a given sub-message: no split", QStringLiteral("One.\n\nTwo."), QStringLiteral("Sub."),
         QStringLiteral("One.\n\nTwo."), QStringLiteral("Sub.")},
        {"bold passages", QStringLiteral("Is <b>safe</b>"), std::nullopt, QStringLiteral("Is safe"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto controller = MessagePopoverController::createPopoverWithMessage(row.message, row.submessage);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->messageField->attributedString().string, row.expectedMessage);
        EXPECT_EQ(controller->submessageField->isHidden(), !row.expectedSubmessage);
        // The spacing above the sub-message has to vanish together with the field, or the popover
        // would keep an empty gap.
        EXPECT_EQ(controller->submessageTopConstraint->isHidden(), !row.expectedSubmessage);
        EXPECT_EQ(controller->submessageField->attributedString().string, row.expectedSubmessage.value_or(QString()));
        EXPECT_EQ(controller->popover->behavior(), Popover::Behavior::transient);
        // Without a link the button does not exist at all; it is null, not hidden, so callers must
        // check before using it.
        EXPECT_EQ(controller->urlButton, nullptr);
    }
}

TEST_F(MessagePopoverFixture, WidthsAndLinkVariants)
{
    const auto standard = MessagePopoverController::createPopoverWithMessage(QStringLiteral("m"), std::nullopt);
    const auto wide = MessagePopoverController::createPopoverWith(MessagePopoverControllerWidthType::wide,
                                                                  QStringLiteral("m"), std::nullopt);
    ASSERT_TRUE(standard && wide);
    // Neither popover is shown, so these widths must already be set when the factory returns. The
    // wide one is checked by its minimum.
    EXPECT_EQ(standard->messageWidth->width(), 320);
    EXPECT_EQ(standard->messageField->width(), 320);
    EXPECT_EQ(wide->messageWidth->minimumWidth(), 450);
    EXPECT_EQ(wide->messageField->minimumWidth(), 450);

    // The address decides whether there is a button. An address without a title gives a button
    // with an empty title, while a title without an address, as in the next case, gives none.
    const auto untitled = MessagePopoverController::createPopoverWithInfo(
        MessagePopoverInfoImpl{QStringLiteral("m"), QUrl(QStringLiteral("https://example.org/a")), std::nullopt});
    ASSERT_TRUE(untitled);
    ASSERT_NE(untitled->urlButton, nullptr);
    EXPECT_EQ(untitled->urlButton->title(), QString());
    EXPECT_EQ(untitled->urlButton->titleColor(), std::optional<DynamicColor>(color(FigmaColor::hint_txt_link)));

    const auto noLink = MessagePopoverController::createPopoverWithInfo(
        MessagePopoverInfoImpl{QStringLiteral("m"), std::nullopt, QStringLiteral("More")});
    ASSERT_TRUE(noLink);
    EXPECT_EQ(noLink->urlButton, nullptr);
    EXPECT_FALSE(MessagePopoverController::createPopoverWithInfo(std::nullopt));

    // Has to come last, since no popover can be built from this form afterwards. The factory must
    // then return null, which callers have to expect.
    NibRegistry::unregisterNib(QStringLiteral("MessagePopover"));
    EXPECT_FALSE(MessagePopoverController::createPopoverWithMessage(QStringLiteral("m"), std::nullopt));
}

// The address is judged when the link is pressed, not when the popover is built: every row gets a
// controller and a titled button, and only the recorder shows whether anything was opened.
TEST_F(MessagePopoverFixture, TheLinkOpensOnlyWebAddresses)
{
    struct Row
    {
        QString address;
        bool opens;
    };
    const QList<Row> rows{{QStringLiteral("https://example.org/help?a=1"), true},
                          {QStringLiteral("http://example.org"), true},
                          {QStringLiteral("file:///etc/passwd"), false},
                          {QStringLiteral("x-apple.systempreferences:com.apple.preference"), false},
                          {QStringLiteral("javascript:alert(1)"), false},
                          {QStringLiteral("mailto:help@example.org"), false},
                          {QStringLiteral("not a url at all"), false},
                          {QStringLiteral("https://"), false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.address.toStdString());
        clearOpened();
        const auto controller = MessagePopoverController::makePopover(QStringLiteral("m"), std::nullopt, row.address,
                                                                      QStringLiteral("Learn more"), std::nullopt);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->urlButton->title(), QStringLiteral("Learn more"));
        // Calls the handler directly. The cases after the loop go through performClick(), which
        // also proves that the button is connected to it.
        controller->didPressOnUrlButton();
        EXPECT_EQ(opened().size(), row.opens ? 1 : 0);
    }

    // From a record, as the dependency and extension lists hand it over.
    clearOpened();
    const auto titled = MessagePopoverController::createPopoverWithInfo(
        MessagePopoverInfoImpl{QStringLiteral("m"), QUrl(QStringLiteral("https://example.org/ext")), QStringLiteral("More")});
    ASSERT_TRUE(titled && titled->urlButton);
    EXPECT_EQ(titled->urlButton->title(), QStringLiteral("More"));
    EXPECT_FALSE(titled->urlButton->needsUnderline());
    titled->urlButton->performClick();
    EXPECT_EQ(opened(), QList<QUrl>({QUrl(QStringLiteral("https://example.org/ext"))})) << "the button's action opens it";
    // The bracket opens an IPv6 host that is never closed, so the QUrl is invalid. The optional
    // still holds a value, and that is what selects the variant with a link.
    const auto invalid = MessagePopoverController::createPopoverWithInfo(
        MessagePopoverInfoImpl{QStringLiteral("m"), QUrl(QStringLiteral("http://[broken")), QStringLiteral("More")});
    ASSERT_TRUE(invalid && invalid->urlButton) << "an address was given: the link variant";
    invalid->urlButton->performClick();
    // The recorder was not cleared since the previous click, so the 1 is that earlier address.
    EXPECT_EQ(opened().size(), 1) << "an invalid address opens nothing";
}

TEST_F(MessagePopoverFixture, ShownPopoverGetsOneBackgroundAndIsGrabbedInBothAppearances)
{
    QWidget anchor;
    anchor.setGeometry(200, 200, 120, 30);
    anchor.show();
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // The palette belongs to the whole application, so it is kept here and put back after the
    // loop.
    const QPalette original = QApplication::palette();
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // The popover styles and paints in the application's appearance, whatever is current.
        QPalette palette = original;
        palette.setColor(QPalette::Window, appearance == Appearance::Dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        QApplication::setPalette(palette);
        // Set to the opposite of the palette on purpose. In the dark pass, code that wrongly used
        // the current appearance would paint F4 F6 FA where 24 27 2D is expected.
        AppAppearance::setCurrent(appearance == Appearance::Dark ? Appearance::Light : Appearance::Dark);
        const auto controller = MessagePopoverController::makePopover(
            QStringLiteral("This application is <b>not signed</b>.\n\nIts maker could not be checked."), std::nullopt,
            QStringLiteral("https://example.org/signing"), QStringLiteral("Learn more"), std::nullopt);
        ASSERT_TRUE(controller);
        controller->popover->showRelativeToRect(QRectF(anchor.rect()), &anchor, Popover::RectEdge::maxY);
        processEvents(50);
        auto *content = qobject_cast<PopoverContentViewWithColoredBackground *>(controller->popover->contentView());
        ASSERT_NE(content, nullptr);
        ASSERT_NE(content->backgroundView(), nullptr);
        // Kept to compare identity after the popover has been hidden and shown again.
        PopoverBackgroundView *background = content->backgroundView();
        // Into a window again: still one background.
        controller->popover->hide();
        controller->popover->showRelativeToRect(QRectF(anchor.rect()), &anchor, Popover::RectEdge::maxY);
        processEvents(50);
        EXPECT_EQ(content->backgroundView(), background);
        // Both checks are needed: the same pointer shows that the first background is still in
        // use, the count that no second one was added beside it.
        EXPECT_EQ(controller->popover->findChildren<PopoverBackgroundView *>().size(), 1);
        // Y grows downwards in Qt, so maxY is the anchor's lower edge: its top plus its height of
        // 30, then the popover's own distance.
        EXPECT_EQ(controller->popover->pos().y(), anchor.mapToGlobal(QPoint(0, 0)).y() + 30 + Popover::distanceFromRect);

        const QImage grab = controller->popover->grab().toImage();
        const bool dark = appearance == Appearance::Dark;
        EXPECT_TRUE(grab.save(folder + (dark ? QStringLiteral("/message-popover-dark.png")
                                             : QStringLiteral("/message-popover-light.png"))));
        // A point near the corner, away from the text. The expected colour is resolved for a named
        // appearance, so it does not depend on the current one set above.
        EXPECT_EQ(grab.pixelColor(3, 3).rgb(), color(FigmaColor::hint_bg_state).resolved(appearance).rgb());
        controller->close();
        processEvents(20);
        EXPECT_FALSE(controller->popover->isShown());
        AppAppearance::setCurrent(std::nullopt);
    }
    QApplication::setPalette(original);
}

// The controller owns its popover, and dropping the last reference must delete the popover and
// everything in it at once. Both passes matter because a shown popover has also gained a
// background view.
TEST_F(MessagePopoverFixture, ReleasingTheControllerDeletesItsPopover)
{
    QWidget anchor;
    anchor.setGeometry(200, 200, 120, 30);
    anchor.show();
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        auto controller = MessagePopoverController::makePopover(QStringLiteral("m"), std::nullopt,
                                                                QStringLiteral("https://example.org/a"),
                                                                QStringLiteral("More"), std::nullopt);
        ASSERT_TRUE(controller && controller->popover);
        // A QPointer turns null when its object is destroyed, so these watch the widgets without
        // keeping them alive.
        const QPointer<Popover> popover = controller->popover.data();
        const QPointer<QWidget> content = popover->contentView();
        const QPointer<QWidget> button = controller->urlButton.data();
        // Stays null in the pass that never shows the popover, so its check below has weight only
        // in the other pass.
        QPointer<PopoverBackgroundView> background;
        if (shown) {
            popover->showRelativeToRect(QRectF(anchor.rect()), &anchor, Popover::RectEdge::maxY);
            processEvents(20);
            ASSERT_TRUE(popover->isShown());
            background = qobject_cast<PopoverContentViewWithColoredBackground *>(content.data())->backgroundView();
            ASSERT_NE(background, nullptr);
        }
        const std::weak_ptr<MessagePopoverController> weakController = controller;
        controller.reset();
        // Expired right after the reset means that `controller` was the only owner. A button
        // action or popover holding a shared pointer back to it would form a cycle and fail here.
        EXPECT_TRUE(weakController.expired());
        // Checked before any events are processed, so a deletion deferred with deleteLater() would
        // not pass.
        EXPECT_TRUE(popover.isNull());
        EXPECT_TRUE(content.isNull());
        EXPECT_TRUE(button.isNull());
        EXPECT_TRUE(background.isNull());
        // Runs whatever is still queued once the widgets are gone, so a late callback that uses
        // them would surface in this test.
        processEvents(20);
    }
}

} // namespace message_popover_test

#include "MessagePopoverTest.moc"
