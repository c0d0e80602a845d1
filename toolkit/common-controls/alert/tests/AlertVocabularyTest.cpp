// The alert vocabulary: control identities, response codes, texts, the checkbox and cells.

#include "toolkit/common-controls/alert/AlertBundle.h"
#include "toolkit/common-controls/alert/AlertButtons.h"
#include "toolkit/common-controls/alert/AlertControls.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

namespace purgo {
namespace {

using T = TQAlertButtonType;

TEST(AlertButtonTypeTest, EqualityHashAndTheStoredCases)
{
    EXPECT_EQ(T::response(T::Response::second), T::response(T::Response::second));
    EXPECT_EQ(qHash(T::response(T::Response::second)), qHash(T::response(T::Response::second)));
    EXPECT_NE(T::response(T::Response::first), T::support(T::Support::suppressionButton));
    const QList<T> expected{T::support(T::Support::suppressionButton), T::support(T::Support::readMoreButton),
                            T::response(T::Response::first),          T::response(T::Response::second),
                            T::response(T::Response::third),           T::hidden(T::Hidden::escBtn),
                            T::hidden(T::Hidden::returnBtn)};
    EXPECT_EQ(T::allCases(), expected);
    // Comparing addresses shows that allCases() hands out one stored list by reference. A version
    // that built the list on each call would fail here.
    EXPECT_EQ(&T::allCases(), &T::allCases());
    // The set would shrink if two cases compared equal, for example a response and a hidden button
    // with the same inner number, so size 7 shows that all seven are distinct.
    const QSet<T> distinct(expected.cbegin(), expected.cend());
    EXPECT_EQ(distinct.size(), 7);
}

TEST(AlertButtonTypeTest, ResponseCodes)
{
    EXPECT_EQ(TQAlertResponse::code(T::Response::first), 1000);
    EXPECT_EQ(TQAlertResponse::code(T::Response::second), 1001);
    EXPECT_EQ(TQAlertResponse::code(T::Response::third), 1002);
    // The value for an alert that was not shown lies outside the codes 1000 to 1002, so it can't
    // be mistaken for an answer.
    EXPECT_EQ(TQAlertResponse::notShown, 0);
    EXPECT_EQ(TQAlertResponse::responseForIndex(2), T::Response::third);
    // Indexes outside 0 to 2 give an empty optional rather than a clamped response.
    EXPECT_FALSE(TQAlertResponse::responseForIndex(3));
    EXPECT_FALSE(TQAlertResponse::responseForIndex(-1));
    const TQAlertButton plain{QStringLiteral("OK"), std::nullopt, 0};
    EXPECT_FALSE(plain.alternateTitle);
    EXPECT_EQ(plain.keyEquivalentModifierMask, 0u);
}

TEST(AlertTextsTest, EnglishDefaultsAndCheckboxTitle)
{
    // A default-constructed BundlePtr is a set value, unlike the std::nullopt passed at the end.
    // The bundle object is shared, so the setting would outlast this test if that last call were
    // dropped.
    TQAlertBundle::shared().setResourceBundleForTesting(platform::BundlePtr());
    EXPECT_EQ(TQCustomAlertWindowLocalizable::okButtonTitle(), QStringLiteral("OK"));
    EXPECT_EQ(TQCustomAlertWindowLocalizable::cancelButtonTitle(), QStringLiteral("Cancel"));
    EXPECT_EQ(TQCustomAlertWindowLocalizable::doNotShowThisMessageAgainLabel(),
              QStringLiteral("Do not show this message again"));
    // The checkbox default has a leading space that the label above lacks, so the two texts aren't
    // interchangeable.
    EXPECT_EQ(TQAlertBundle::defaultSuppressionButtonTitle(), QStringLiteral(" Do not show this message again"));
    QStringList comments;
    for (const TextTableRow &row : TQCustomAlertWindowLocalizable::rows())
        comments.append(row.comment.toString());
    EXPECT_EQ(comments, (QStringList{"OK title of alerts' button", "Cancel title of alerts' button",
                                     "Do not show this message again checkbox label in recovery alert"}));
    TQAlertBundle::shared().setResourceBundleForTesting(std::nullopt);
}

QImage imageOfWidth(int width)
{
    QImage image(QSize(width, 16), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is filled before use. Only the width matters
    // to the checkbox test.
    image.fill(Qt::gray);
    return image;
}

TEST(AlertCheckboxTest, WidthFromTitleImagesAndCellPadding)
{
    TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth checkbox;
    checkbox.setTitle(QStringLiteral("Do not show this message again"));
    checkbox.setImage(imageOfWidth(16));
    checkbox.setAlternateImage(imageOfWidth(18));
    auto cell = std::make_unique<TQCustomAlertTQSelectedListSelectAllButtonCell>();
    cell->applyPaddings(true);
    checkbox.setCell(std::move(cell));
    const double title = Button::attributedStringSize(checkbox.attributedTitle(), checkbox.font()).width();
    // The lower bound takes the wider image (18, not 16), 10 for the padded cell and the 5 that
    // the plain checkbox below needs too. A title 200 wide thus asks for at least 233.
    EXPECT_GE(checkbox.intrinsicContentSize().width(), title + 18 + 10 + 5);
    // The qualified call bypasses the override, which shows that only the width is calculated
    // differently.
    EXPECT_EQ(checkbox.intrinsicContentSize().height(), checkbox.Button::intrinsicContentSize().height());

    // A plain cell adds no inset.
    TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth plain;
    plain.setTitle(QStringLiteral("Do not show this message again"));
    EXPECT_GE(plain.intrinsicContentSize().width(), title + 5);

    TQCustomAlertTQSelectedListSelectAllButtonCell older;
    older.applyPaddings(false);
    EXPECT_EQ(older.textPaddingLeft, 8.0);
    EXPECT_EQ(older.textPaddingTop, -1.0);
    // The title rectangle is moved, not shrunk: x is 0 + 8, y is 0 - 1, and the size stays 10 by
    // 10.
    EXPECT_EQ(older.drawTitle(nullptr, {}, QRectF(0, 0, 10, 10), nullptr), QRectF(8, -1, 10, 10));
}

TEST(AlertCheckboxTest, SuppressionTitleHook)
{
    TQCustomAlertSuppressionButton checkbox;
    QStringList seen;
    checkbox.setTitle(QStringLiteral("before the hook"));
    checkbox.setApplyStylesOnTitleBlock([&](const QString &title) { seen.append(title); });
    // An empty title is stored but doesn't reach the hook.
    checkbox.setTitle(QString());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(checkbox.title(), QString());
    checkbox.setTitle(QStringLiteral("Keep my choice"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Keep my choice")});
    // The hook listens to plain titles only, so a hook that itself calls setAttributedTitle is not
    // entered again.
    checkbox.setAttributedTitle(AttributedString{QStringLiteral("Styled"), {}});
    EXPECT_EQ(seen.size(), 1);
}

} // namespace
} // namespace purgo
