// What the desktop probe reports as a cut text: a field narrower than its text, a field that
// runs past a parent's edge, and which shortened texts their style shortens on purpose.
#include "packages/common-controls/probe/DesktopProbe.h"

#include "packages/common-controls/TextField.h"
#include "packages/common-controls/tests/TextTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <map>

namespace purgo {
namespace {

using test::textWithBreakMode;

TEST(DesktopProbeTest, ReportsTextsCutByTheirFieldOrAParentAndMarksPathsShortenedOnPurpose)
{
    QWidget window;
    window.resize(400, 240);
    const auto field = [](QWidget *parent, const AttributedString &text, int x, int y, int width) {
        auto *label = new TQTextField(parent);
        label->setAttributedStringValue(text);
        label->setGeometry(x, y, width < 0 ? label->sizeHint().width() : width, label->sizeHint().height());
        return label;
    };
    const QString longText = QStringLiteral("Provide your feedback, bug report or improvement suggestions");
    // A field as wide as its text inside a parent that ends first (the text runs off the window).
    auto *box = new QWidget(&window);
    box->setGeometry(0, 0, 120, 40);
    field(box, AttributedString{longText, {}}, 0, 0, -1);
    // Narrower than its text: truncated at the tail, and a path shortened in the middle.
    field(&window, textWithBreakMode(QStringLiteral("Web Browser Extensions"), LineBreakMode::byTruncatingTail), 0, 60, 50);
    field(&window, textWithBreakMode(QStringLiteral("~/Library/Caches/com.acme.Timer2"), LineBreakMode::byTruncatingMiddle), 0, 100, 60);
    // Texts with room: one alone, and a row scrolled half out of a list's viewport.
    field(&window, AttributedString{QStringLiteral("Fits"), {}}, 200, 0, -1);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(200, 60, 180, 40);
    auto *list = new QWidget;
    list->resize(160, 200);
    field(list, AttributedString{QStringLiteral("Scrolled row"), {}}, 0, 30, -1);
    scroll->setWidget(list);
    window.show();
    QApplication::processEvents();

    std::map<QString, QJsonObject> cut;
    for (const QJsonValue &value : DesktopProbe::cutTexts(&window))
        cut[value.toObject().value(QStringLiteral("text")).toString()] = value.toObject();

    const struct
    {
        QString text;
        bool reported;
        bool clipped;
        const char *elide;
    } expected[] = {
        {longText, true, true, ""},
        {QStringLiteral("Web Browser Extensions"), true, false, "tail"},
        {QStringLiteral("~/Library/Caches/com.acme.Timer2"), true, false, "middle"},
        {QStringLiteral("Fits"), false, false, ""},
        {QStringLiteral("Scrolled row"), false, false, ""},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        const auto found = cut.find(e.text);
        ASSERT_EQ(found != cut.end(), e.reported);
        if (!e.reported)
            continue;
        EXPECT_EQ(found->second.value(QStringLiteral("clipped")).toBool(), e.clipped);
        EXPECT_EQ(found->second.value(QStringLiteral("elide")).toString(), QString::fromLatin1(e.elide));
    }
}

} // namespace
} // namespace purgo
