/*
 * Sends synthetic key presses to views that offer selected keys to a handler and checks where each
 * press ends up. The handler writes down the key codes it was offered and returns a preset answer,
 * while the parent widget counts presses the view did not keep, so the two records together
 * describe the route. The outline test adds arrow keys, which the outline may use itself to expand
 * or collapse the selected row before the handler gets a say. Presses are delivered synchronously,
 * so results are checked right after sending.
 */
#include "toolkit/cocoa/Event.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>

using namespace purgo;

namespace {

/// A handler that writes down the key codes offered and answers as told.
class Handler final : public QObject, public EventHandleViewDelegate
{
public:
    explicit Handler(bool answer) : m_answer(answer) {}
    [[nodiscard]] bool eventHandleViewTranslateEvent(const QKeyEvent &event) override
    {
        // Recorded before answering, so a refused key is listed too: the "handler says no" row
        // expects both {36} here and one press passed to the parent.
        offered << KeyCode::of(event);
        return m_answer;
    }
    QList<int> offered;

private:
    bool m_answer;
};

/// A parent that counts the presses its child left unhandled (the superclass's handling).
class Parent final : public QWidget
{
public:
    int passed = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++passed;
        // Accepting ends Qt's propagation here, so one press is counted once.
        event->accept();
    }
};

// Delivery goes through the application, because that is where Qt hands a key event the target
// ignored on to its parent widget. sendEvent returns after delivery and takes no ownership, so the
// event can live on the stack.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

struct Node
{
    // Items are told apart by pointer, so tests must keep using the same shared node they put into
    // the tree.
    QList<std::shared_ptr<Node>> children;
};

class TreeSource final : public OutlineViewDataSource
{
public:
    std::shared_ptr<Node> root = std::make_shared<Node>();
    // The item must be a non-null Node, since it is dereferenced unchecked. The reference stays
    // valid after the temporary pointer is gone because `item` still owns the node.
    [[nodiscard]] static Node &of(const OutlineItem &item) { return *std::static_pointer_cast<Node>(item); }
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        // A null item stands for the invisible root.
        return int((item ? of(item) : *root).children.size());
    }
    [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        // QList::value gives a null item for an index out of range instead of asserting.
        return (item ? of(item) : *root).children.value(index);
    }
    [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &item) const override
    {
        // There is no root case here, so the item must not be null.
        return !of(item).children.isEmpty();
    }
    [[nodiscard]] QWidget *viewForItem(OutlineView &, int, const OutlineItem &) override { return new QLabel; }
};

} // namespace

TEST(KeyCode, ValuesAndEnterEvents)
{
    // List equality includes the order, so reordering the defaults fails this check too.
    EXPECT_EQ(defaultHandledKeyCodes(), QList<int>({49, 36, 76, 48, 123, 124}));
    EXPECT_EQ(KeyCode::equalSign, 24);
    EXPECT_EQ(KeyCode::dot, 47);
    EXPECT_EQ(KeyCode::arrowUp, 126);
    EXPECT_EQ(KeyCode::arrowDown, 125);
    EXPECT_TRUE(KeyCode::isEnterEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {})));
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter; both have to count.
    EXPECT_TRUE(KeyCode::isEnterEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier)));
    EXPECT_FALSE(KeyCode::isEnterEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Space, {})));
    // The overload for Event reads the key code directly, with no translation from a Qt key.
    Event keypad;
    keypad.type = EventType::keyDown;
    keypad.keyCode = 76;
    EXPECT_TRUE(KeyCode::isEnterEvent(keypad));
    keypad.keyCode = 49;
    EXPECT_FALSE(KeyCode::isEnterEvent(keypad));
}

TEST(EventHandleViews, KeyRoutingOfTheViewAndTheTable)
{
    struct Row
    {
        const char *name;
        QList<int> keyCodes;
        std::optional<bool> handler; // none: no handler
        int key;
        QList<int> offered;
        int passedOn;
    };
    // The up and down arrows, 126 and 125, are missing from this list while left and right are in
    // it, which is why the rows below expect an up or down press to bypass the handler.
    const QList<int> defaults = defaultHandledKeyCodes();
    const Row rows[] = {
        {"empty list", {}, true, Qt::Key_Space, {}, 1},
        {"no handler", defaults, std::nullopt, Qt::Key_Space, {}, 1},
        {"handler says no", defaults, false, Qt::Key_Return, {36}, 1},
        {"handler consumes", defaults, true, Qt::Key_Tab, {48}, 0},
        {"up arrow is not in the default list", defaults, true, Qt::Key_Up, {}, 1},
        {"down arrow neither", defaults, true, Qt::Key_Down, {}, 1},
        {"a letter neither", defaults, true, Qt::Key_A, {}, 1},
        {"a replaced list counts at the next press", {24}, true, Qt::Key_Equal, {24}, 0},
    };
    for (const Row &row : rows) {
        for (const bool table : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (table ? " (table)" : " (view)"));
            Parent parent;
            // Created in all rows, attached or not, so `offered` can be compared even when it must
            // stay empty. It is destroyed before `parent`, while the view still exists.
            Handler handler(row.handler.value_or(false));
            QWidget *target = nullptr;
            if (table) {
                auto *view = new EventHandleTableView(&parent);
                view->setKeyCodes(row.keyCodes);
                if (row.handler)
                    view->setKeyEventHandler(&handler);
                target = view;
            } else {
                auto *view = new EventHandleView(&parent);
                view->setKeyCodes(row.keyCodes);
                if (row.handler)
                    view->setKeyEventHandler(&handler);
                target = view;
            }
            press(target, row.key);
            EXPECT_EQ(handler.offered, row.offered);
            EXPECT_EQ(parent.passed, row.passedOn);
        }
    }
}

TEST(EventHandleViews, AGoneHandlerLeavesKeysToTheView)
{
    Parent parent;
    auto *view = new EventHandleView(&parent);
    {
        // This handler would consume the key if it were still asked, so the press counted by the
        // parent below proves that it was not.
        Handler handler(true);
        view->setKeyEventHandler(&handler);
    }
    EXPECT_EQ(view->keyEventHandler(), nullptr);
    press(view, Qt::Key_Space);
    EXPECT_EQ(parent.passed, 1);
}

TEST(EventHandleViews, OutlineArrowsExpandAndCollapseTheSelectedRow)
{
    struct Row
    {
        const char *name;
        int selected; // 0: parent with a child that has a child; 1: leaf; −1: none
        bool expandedBefore;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool expandedAfter;
        bool grandchildExpandedAfter;
        QList<int> offered;
    };
    // A plain left arrow hides the children but keeps their own expanded state, so the grandchild
    // still reports expanded under a collapsed parent; with option that state is cleared as well.
    // Arrows that cannot change the selected row fall through to the handler as 123 or 124.
    const Row rows[] = {
        {"left on expanded collapses", 0, true, Qt::Key_Left, {}, false, true, {}},
        {"left with option collapses every level", 0, true, Qt::Key_Left, Qt::AltModifier, false, false, {}},
        {"left on collapsed goes to the handler", 0, false, Qt::Key_Left, {}, false, false, {123}},
        {"right on collapsed expands", 0, false, Qt::Key_Right, {}, true, false, {}},
        {"right with option expands every level", 0, false, Qt::Key_Right, Qt::AltModifier, true, true, {}},
        {"right on expanded goes to the handler", 0, true, Qt::Key_Right, {}, true, true, {124}},
        {"left on a leaf goes to the handler", 1, false, Qt::Key_Left, {}, false, false, {123}},
        {"right on a leaf goes to the handler", 1, false, Qt::Key_Right, {}, false, false, {124}},
        {"no selection goes to the handler", -1, false, Qt::Key_Left, {}, false, false, {123}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before `parent`, so the data source outlives the outline that the parent
        // deletes.
        TreeSource source;
        // The grandchild gets a child of its own, as without one it would not be expandable and
        // the option rows could not show a difference.
        auto grandchild = std::make_shared<Node>(Node{{std::make_shared<Node>()}});
        auto parentItem = std::make_shared<Node>(Node{{grandchild}});
        auto leaf = std::make_shared<Node>();
        source.root->children = {parentItem, leaf};
        Parent parent;
        auto *outline = new EventHandleOutlineView(&parent);
        outline->resize(200, 200);
        outline->setDataSource(&source);
        if (row.expandedBefore)
            outline->expandItem(parentItem, true);
        const OutlineItem selected = row.selected == 0 ? OutlineItem(parentItem)
                                     : row.selected == 1 ? OutlineItem(leaf)
                                                         : OutlineItem();
        // The row is looked up after the expansion because expanding shifts rows: the leaf is row
        // 1 in a collapsed tree and would be row 3 in a fully expanded one.
        outline->selectRow(outline->rowForItem(selected));
        Handler handler(true);
        outline->setKeyEventHandler(&handler);
        press(outline, row.key, row.modifiers);
        EXPECT_EQ(outline->isItemExpanded(parentItem), row.expandedAfter);
        EXPECT_EQ(outline->isItemExpanded(grandchild), row.grandchildExpandedAfter);
        EXPECT_EQ(handler.offered, row.offered);
        // Zero in all rows: either the outline uses the arrow itself or the handler, which answers
        // true, consumes it.
        EXPECT_EQ(parent.passed, 0);
    }
}
