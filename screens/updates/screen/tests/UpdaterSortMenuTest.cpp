// The updates list's sort menu: the stored order, its button title, the checked entry, and the
// listener told once per stored change.
#include "screens/updates/screen/UpdaterSortMenuController.h"

#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "platform/UserDefaults.h"

#include <QtGui/QAction>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Both setters overwrite, so a test sees the latest menu and title and not how often they were
// set. Of the attributed title just the string is kept.
class RecordingSortButton final : public UpdaterSortButton
{
public:
    void setMenuActions(const QList<QAction *> &shown) override { actions = shown; }
    void setAttributedTitle(const AttributedString &shownTitle) override { title = shownTitle.string; }
    QList<QAction *> actions;
    QString title;
};

class RecordingSortListener final : public UpdaterSortMenuControllerListener
{
public:
    // Appends instead of overwriting, so a change reported twice shows up as a second entry.
    void onSortTypeChanged(UpdaterSortType sortType) override { heard.append(sortType); }
    QList<UpdaterSortType> heard;
};

class UpdaterSortMenuTest : public UpdatesScreenFixture
{
protected:
    // Each call makes a new controller on the same button and listener, so a later controller's
    // title replaces the earlier one's in m_button. The listener is attached after make() returns,
    // so it hears nothing from the construction itself.
    std::shared_ptr<UpdaterSortMenuController> makeController()
    {
        auto controller = UpdaterSortMenuController::make(m_button);
        controller->setListener(m_listener);
        return controller;
    }
    // Reads the check marks in menu order, after validateMenu() has brought them up to date with
    // the current order.
    [[nodiscard]] static QList<bool> checks(const UpdaterSortMenuController &controller)
    {
        controller.validateMenu();
        QList<bool> out;
        for (QAction *item : controller.menuItems())
            out.append(item->isChecked());
        return out;
    }
    // Keeps a missing key apart from a stored 0. Without the isValid() test, toLongLong() would
    // turn both into 0, which is the tag of "Name: A to Z".
    [[nodiscard]] static std::optional<qint64> stored()
    {
        const QVariant value = platform::UserDefaults::standard()->value(UpdaterSortMenuController::SortTypeKey);
        return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    }

    std::shared_ptr<RecordingSortButton> m_button = std::make_shared<RecordingSortButton>();
    std::shared_ptr<RecordingSortListener> m_listener = std::make_shared<RecordingSortListener>();
};

TEST_F(UpdaterSortMenuTest, WithNothingStoredTheSourceOrderIsShownAndChecked)
{
    const auto controller = makeController();
    ASSERT_EQ(m_button->actions.size(), 6);
    QStringList titles;
    QList<qint64> tags;
    for (QAction *item : m_button->actions) {
        titles << item->text();
        tags << item->data().toLongLong();
        EXPECT_TRUE(controller->validateMenuItem(item));
        EXPECT_TRUE(item->isEnabled());
    }
    EXPECT_EQ(titles, (QStringList{"Name: A to Z", "Name: Z to A", "Size: Large to Small", "Size: Small to Large", "Update date",
                                   "Type of update source"}));
    // Each tag equals the entry's position, which is why other tests can pick an entry with at(raw
    // value).
    EXPECT_EQ(tags, (QList<qint64>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_button->title, QStringLiteral("Type of update source"));
    EXPECT_EQ(controller->sortType(), UpdaterSortType::applicationsSource);
    EXPECT_EQ(checks(*controller), (QList<bool>{false, false, false, false, false, true}));
    // Checked last, so that the title, sortType() and the validation have all read the order by
    // then.
    EXPECT_FALSE(stored()) << "reading stores nothing";
}

TEST_F(UpdaterSortMenuTest, ChoosingAnOrderStoresItOnceAndTellsTheListenerOnce)
{
    const auto controller = makeController();
    // Position 3 is "Size: Small to Large". The button shows the shorter "Size" for it.
    QAction *smallToLarge = controller->menuItems().at(3);
    smallToLarge->trigger();
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(m_button->title, QStringLiteral("Size"));
    EXPECT_EQ(checks(*controller), (QList<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(m_listener->heard, (QList<UpdaterSortType>{UpdaterSortType::sizeSmallToLarge}));

    // The same entry again stores nothing and tells nobody; the entry stays checked.
    platform::UserDefaults::standard()->remove(UpdaterSortMenuController::SortTypeKey);
    // With the key removed, a second write would show as a stored 3. The key would now read as the
    // default order, so the choice counts as unchanged only when compared with the order the
    // controller holds.
    smallToLarge->trigger();
    EXPECT_FALSE(stored()) << "an unchanged choice is not written again";
    EXPECT_EQ(m_listener->heard.size(), 1);
    // Read straight from the action and not through checks(), whose validation would set the mark
    // again. Triggering a checkable action outside an exclusive group flips it, so a repeated
    // choice could otherwise lose its mark.
    EXPECT_TRUE(smallToLarge->isChecked());

    // A later controller reads the stored order back.
    platform::UserDefaults::standard()->set(UpdaterSortMenuController::SortTypeKey, QVariant::fromValue<qint64>(qint64(3)));
    EXPECT_EQ(makeController()->sortType(), UpdaterSortType::sizeSmallToLarge);
}

TEST_F(UpdaterSortMenuTest, ButtonTitlesAndStoredValuesOutsideTheRange)
{
    struct Row
    {
        qint64 stored;
        UpdaterSortType read;
        const char *title;
    };
    // The two sizes share a title, as do the two names. The values 9 and -1 lie outside 0 to 5 and
    // read as applicationsSource, the same order as with nothing stored.
    const Row rows[] = {
        {0, UpdaterSortType::nameAZ, "Name"},          {1, UpdaterSortType::nameZA, "Name"},
        {2, UpdaterSortType::sizeLargeToSmall, "Size"}, {3, UpdaterSortType::sizeSmallToLarge, "Size"},
        {4, UpdaterSortType::updateDate, "Date"},       {5, UpdaterSortType::applicationsSource, "Type of update source"},
        {9, UpdaterSortType::applicationsSource, "Type of update source"},
        {-1, UpdaterSortType::applicationsSource, "Type of update source"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        platform::UserDefaults::standard()->set(UpdaterSortMenuController::SortTypeKey, QVariant::fromValue<qint64>(row.stored));
        // A fresh controller for each row, made after the value is stored, so that the row tests
        // reading and not a change of order.
        const auto controller = makeController();
        EXPECT_EQ(controller->sortType(), row.read);
        EXPECT_EQ(m_button->title, QString::fromUtf8(row.title));
        QList<bool> expected(6, false);
        // The raw value of the order read is the index of the checked entry: a stored 3 checks
        // index 3, while a stored 9 reads as applicationsSource and checks index 5.
        expected[int(rawValue(row.read))] = true;
        EXPECT_EQ(checks(*controller), expected);
    }
    // A value from another version stays stored until the user chooses.
    EXPECT_EQ(stored(), -1);
}

} // namespace
} // namespace purgo::test
