// The privacy-policy window: its decisions through the presenter, closing without a completion,
// identifiers, the text with its two links, and links opening in the browser.

#include "toolkit/common-controls/windows/PrivacyPolicyWindow.h"

#include "WindowsTestSupport.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>

namespace purgo {
namespace {

/// Turns the two link tags into links to fixed pages, as the host's style does.
class LinkTagStyle final : public AttributedStringGenerator
{
public:
    // Walks through the matches, copying the plain text before a tag pair and then the text inside
    // it, and lays a link over that inner text. The tags themselves never reach the output.
    AttributedString attributedString(const QString &text) const override
    {
        // Keeps the raw input, tags included, so that a test can check what the window handed to
        // its style.
        seen.append(text);
        AttributedString out;
        // The back reference makes the closing tag carry the same name as the opening one, and the
        // lazy middle stops at the nearest such tag, so two links in one text give two matches.
        static const QRegularExpression tag(QStringLiteral("<(\\w+)>(.*?)</\\1>"));
        // Position in the source of the first character not yet copied.
        qsizetype at = 0;
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.string += text.mid(at, m.capturedStart() - at);
            // The link range counts in the output, which is shorter than the source. For "a
            // <t>bc</t>." the plain "a " is copied first, start becomes 2 with length 2, and at
            // moves on to 11, the full stop.
            const qsizetype start = out.string.size();
            out.string += m.captured(2);
            // A tag with another name than privacyPolicyLinkTag gets the terms page.
            const QString page = m.captured(1) == QLatin1String("privacyPolicyLinkTag") ? QStringLiteral("privacy-policy")
                                                                                          : QStringLiteral("terms-conditions");
            addAttribute(out, TextAttribute::link, QUrl(QStringLiteral("https://example.org/") + page), start,
                         m.captured(2).size());
            at = m.capturedEnd();
        }
        // The rest after the last pair; without a match, at is still 0 and the whole text is
        // copied as it is.
        out.string += text.mid(at);
        QFont font;
        font.setPixelSize(13);
        addAttribute(out, TextAttribute::font, font);
        return out;
    }
    QString prepare(const QString &text) const override { return text; }
    // Mutable because attributedString is const in the interface but has to log its input.
    mutable QStringList seen;
};

// Stands in for the browser. QDesktopServices calls a handler's slot by name, which is why this
// has to be a QObject with Q_OBJECT, and the moc output is included at the end because the class
// lives in a source file.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// The caller passes the text style in, so a test can hold on to the same object and read its log
// after the window has used it.
TQPrivacyPolicyWC::Configurator privacyConfigurator(std::shared_ptr<LinkTagStyle> textStyle)
{
    TQPrivacyPolicyWC::Configurator c;
    // The format specifier and the markup are there on purpose: a title that formatted or parsed
    // the name would come out different.
    c.defaultAppName = QStringLiteral("Purgo %@ <b>");
    c.titleLabelStyle = std::make_shared<test::RecordingTextStyle>(18);
    c.buttonsTitleTextViewContainerTextStyle = std::move(textStyle);
    c.backgroundColor = QColor(0xFA, 0xFA, 0xFC);
    c.linkTextAttributes = {{TextAttribute::foregroundColor, QColor(0x00, 0x66, 0xCC)}};
    c.windowCornerRadius = 12;
    c.mainBorderColor = DynamicColor(QColor(0xC0, 0xC0, 0xC0));
    c.mainBorderWidth = 1;
    c.quitButtonImageSet = {test::solidImage(12, QColor(0x99, 0x99, 0x99)), {}, {}};
    c.acceptButtonImageSet = {test::solidImage(12, QColor(0x2A, 0x6C, 0xE0)), {}, {}};
    c.closeButtonImage = test::solidImage(16, QColor(0xE0, 0x40, 0x40));
    return c;
}

// Waits for the window to become active before sending the key. A failed wait is reported without
// stopping, so the key is still sent and the checks in the caller run too.
void typeInto(QWidget *window, Qt::Key key)
{
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the window has the keyboard";
    QTest::keyClick(window, key);
}

// Six ways to decide, three by button and three by key. A decision closes the window, so a row
// builds its own presenter and starts from an open one.
TEST(PrivacyPolicyWindowTest, EachButtonDecidesClosesAndCompletes)
{
    struct Row
    {
        const char *name;
        // Takes the controller as an argument because it does not exist yet when the table is
        // written.
        std::function<void(TQPrivacyPolicyWC &)> press;
        bool decision;
    };
    const Row rows[] = {
        {"accept", [](TQPrivacyPolicyWC &wc) { wc.acceptButton->performClick(); }, true},
        {"quit", [](TQPrivacyPolicyWC &wc) { wc.quitButton->performClick(); }, false},
        {"close", [](TQPrivacyPolicyWC &wc) { wc.closeBtn->performClick(); }, false},
        // The keyboard, as typed into the window (which has it).
        {"Return", [](TQPrivacyPolicyWC &wc) { typeInto(wc.window(), Qt::Key_Return); }, true},
        {"Enter", [](TQPrivacyPolicyWC &wc) { typeInto(wc.window(), Qt::Key_Enter); }, true},
        {"Escape", [](TQPrivacyPolicyWC &wc) { typeInto(wc.window(), Qt::Key_Escape); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto presenter = TQPrivacyPolicyPresenterImpl::make(privacyConfigurator(std::make_shared<LinkTagStyle>()));
        EXPECT_FALSE(presenter->completion());
        QList<bool> decisions;
        // Appending instead of keeping the last value exposes a double call: accept has to give
        // {true}, not {true, true}.
        presenter->setCompletion([&](bool accepted) { decisions.append(accepted); });
        presenter->privacyPolicyWC().showWindow(nullptr);
        // The pointer is used again after the press, so closing must hide the window and not
        // delete it.
        QWidget *window = presenter->privacyPolicyWC().window();
        ASSERT_TRUE(window->isVisible());
        row.press(presenter->privacyPolicyWC());
        EXPECT_EQ(decisions, QList<bool>{row.decision});
        EXPECT_FALSE(window->isVisible());
    }
}

// Separates the two optional links of the chain: the presenter closes the window even when nobody
// waits for the answer, while a controller without a delegate ignores the press.
TEST(PrivacyPolicyWindowTest, WithoutCompletionADecisionStillClosesAndWithoutDelegateNothingHappens)
{
    auto presenter = TQPrivacyPolicyPresenterImpl::make(privacyConfigurator(std::make_shared<LinkTagStyle>()));
    presenter->privacyPolicyWC().showWindow(nullptr);
    presenter->privacyPolicyWC().acceptButton->performClick();
    EXPECT_FALSE(presenter->privacyPolicyWC().window()->isVisible());

    // Made without a presenter, so it has no delegate. That the window stays open shows that the
    // closing above comes through the delegate and not from the button.
    TQPrivacyPolicyWC alone;
    alone.showWindow(nullptr);
    alone.quitButton->performClick();
    EXPECT_TRUE(alone.window()->isVisible());
}

TEST(PrivacyPolicyWindowTest, IdentifiersTitlesAndTheTextWithItsLinks)
{
    const auto style = std::make_shared<LinkTagStyle>();
    auto presenter = TQPrivacyPolicyPresenterImpl::make(privacyConfigurator(style));
    TQPrivacyPolicyWC &wc = presenter->privacyPolicyWC();
    EXPECT_EQ(wc.window()->objectName(), QStringLiteral("LegalWindow"));
    EXPECT_EQ(wc.acceptButton->objectName(), QStringLiteral("LegalWindow.AcceptButton"));
    EXPECT_EQ(wc.quitButton->objectName(), QStringLiteral("LegalWindow.QuitButton"));
    EXPECT_EQ(wc.acceptButton->title(), QStringLiteral("Accept"));
    EXPECT_EQ(wc.quitButton->title(), QStringLiteral("Quit"));
    // The name as configured, not a localised text, and not formatted.
    EXPECT_EQ(wc.titleLabel->stringValue(), QStringLiteral("Purgo %@ <b>"));
    EXPECT_FALSE(wc.buttonsTitleTextViewContainer->isTextSelectionEnabled());

    // The style gets the tags; "Poliсy" keeps its U+0441.
    ASSERT_FALSE(style->seen.isEmpty());
    // The last entry is compared, so earlier calls of the style do not matter.
    EXPECT_EQ(style->seen.last(),
              QStringLiteral("By accepting this message, you agree to our\n<privacyPolicyLinkTag>Privacy Poli\u0441y"
                             "</privacyPolicyLinkTag> and <termsOfServiceLinkTag>Terms and Conditions"
                             "</termsOfServiceLinkTag>."));
    const AttributedString &shown = wc.buttonsTitleTextViewContainer->text();
    // LinkTagStyle copies just the inner texts, so the tags seen above must be gone here.
    EXPECT_EQ(shown.string, QStringLiteral("By accepting this message, you agree to our\nPrivacy Poli\u0441y and Terms and Conditions."));
    // The link colour takes its own way from the configurator to the text view; LinkTagStyle sets
    // no colour.
    EXPECT_EQ(wc.buttonsTitleTextViewContainer->linkTextAttributes().value(TextAttribute::foregroundColor).value<QColor>(),
              QColor(0x00, 0x66, 0xCC));

    wc.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wc.window()));
    test::grabToArtefacts(wc.window(), QStringLiteral("privacy-policy-window"));
}

TEST(PrivacyPolicyWindowTest, ALinkClickOpensThePageInTheBrowser)
{
    UrlRecorder browser;
    // From here on https addresses go to the recorder instead of starting a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    auto presenter = TQPrivacyPolicyPresenterImpl::make(privacyConfigurator(std::make_shared<LinkTagStyle>()));
    TQPrivacyPolicyWC &wc = presenter->privacyPolicyWC();
    wc.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wc.window()));
    TQTextView *view = wc.buttonsTitleTextViewContainer->textView();
    ASSERT_NE(view, nullptr);
    // Two characters past the "T" is the first "r", well inside the link and not on its edge.
    const qsizetype index = view->attributedString().string.indexOf(QStringLiteral("Terms")) + 2;
    // The glyph rectangle is in the coordinates of the text layout; adding the container origin
    // turns it into a point of the view, as mouse events need.
    const QPointF point = view->textLayout().glyphRect(index).center() + view->textContainerOrigin();
    QTest::mouseMove(view, point.toPoint());
    QTest::mouseClick(view, Qt::LeftButton, {}, point.toPoint());
    // One entry exactly: a click that opened the page twice would fail as well.
    EXPECT_EQ(browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/terms-conditions"))});
    // The registration holds for the whole process, so it is taken back before the recorder goes
    // out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace
} // namespace purgo

#include "PrivacyPolicyWindowTest.moc"
