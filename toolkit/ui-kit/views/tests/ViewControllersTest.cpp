/*
 * Checks how controllers get their views from registered forms, how a header is pinned into its
 * container, and how keys move focus between linked panes. Forms and classes live in registries
 * shared by the whole process, so the tests register what they need and remove it again, and one
 * test relies on a form being absent. Form builders receive the controller as owner, connect its
 * outlet and hand it a view. Focus is recorded as a list of names, so no window is needed.
 */
#include "toolkit/ui-kit/views/DefaultHeaderControllerContainer.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/View.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>

using namespace purgo;

namespace purgo::test {

// A controller with one outlet, connected by its form.
class InfoController : public ViewController
{
    Q_OBJECT

public:
    // Hands the form name on unchanged; the form is not loaded here.
    explicit InfoController(const QString &nibName) : ViewController(nibName) {}
    // A QPointer, because the label belongs to the view and the pointer turns null when the view
    // deletes it.
    QPointer<QLabel> titleLabel;
    // Counts loads, so a second load of the same view would show as 2.
    int loads = 0;
    void viewDidLoad() override { ++loads; }
};

// Adds nothing but its own class name, which is what selects a different form. It still casts to
// InfoController, so the fixture's builder accepts it.
class DetailedInfoController final : public InfoController
{
    Q_OBJECT

public:
    using InfoController::InfoController;
};

// Registered below under a name other than its own, so its class name proves that the factory made
// it.
class HeaderController final : public ViewController
{
    Q_OBJECT

public:
    using ViewController::ViewController;
};

} // namespace purgo::test

using namespace purgo::test;

namespace {

// Registers a form that builds a view with a label and connects the outlet; counts its loads.
struct FormFixture
{
    // Names of the forms built, in order; a load refused for a wrong owner is not added.
    QStringList built;
    explicit FormFixture(const QStringList &names)
    {
        for (const QString &name : names) {
            // The builder keeps a pointer to this fixture, so it must not stay registered after
            // the fixture is gone.
            NibRegistry::registerNib(name, [this, name](QObject *owner) {
                auto *controller = qobject_cast<InfoController *>(owner);
                if (!controller)
                    return false;
                auto *view = new View;
                controller->titleLabel = new QLabel(name, view);
                // The label is a child of the view, so handing over the view passes on both.
                controller->setView(view);
                built.append(name);
                return true;
            });
        }
        m_names = names;
    }
    // Removes the forms so that later tests find none left over and no builder refers to a dead
    // fixture.
    ~FormFixture()
    {
        for (const QString &name : m_names)
            NibRegistry::unregisterNib(name);
    }

private:
    QStringList m_names;
};

} // namespace

TEST(InstantiateFromNib, FormIsNamedAfterTheClassCalledOn)
{
    FormFixture forms({QStringLiteral("InfoController"), QStringLiteral("DetailedInfoController")});
    auto info = instantiateFromNib<InfoController>();
    // Both classes sit in a namespace, yet the form name is the bare class name.
    EXPECT_EQ(info->nibName(), QStringLiteral("InfoController"));
    ASSERT_TRUE(info->titleLabel) << "outlets are connected when it returns";
    EXPECT_EQ(info->titleLabel->text(), QStringLiteral("InfoController"));
    EXPECT_EQ(info->loads, 1);

    auto detailed = instantiateFromNib<DetailedInfoController>();
    EXPECT_EQ(detailed->nibName(), QStringLiteral("DetailedInfoController"));
    EXPECT_EQ(detailed->titleLabel->text(), QStringLiteral("DetailedInfoController"));
    // One entry for each controller: the derived class loads its own form and not its base's as
    // well.
    EXPECT_EQ(forms.built, (QStringList{QStringLiteral("InfoController"), QStringLiteral("DetailedInfoController")}));
}

TEST(InstantiateFromNib, WithoutLoadingTheViewLoadsOnFirstUse)
{
    FormFixture forms({QStringLiteral("InfoController")});
    // With false the controller comes back before its form has run, so the outlet is still null.
    auto info = instantiateFromNib<InfoController>(false);
    EXPECT_FALSE(info->isViewLoaded());
    EXPECT_TRUE(forms.built.isEmpty());
    EXPECT_FALSE(info->titleLabel);
    // This first request for the view triggers the load; the second one below must return the same
    // widget.
    QWidget *view = info->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(info->titleLabel);
    EXPECT_EQ(info->view(), view) << "loaded once";
    EXPECT_EQ(info->loads, 1);
}

TEST(InstantiateFromNib, AMissingFormOrClassGivesAnEmptyView)
{
    // No fixture exists at this point, so no form answers to the name; the controller still gets a
    // view, but its outlet stays null.
    auto info = instantiateFromNib<InfoController>();
    ASSERT_NE(info->view(), nullptr);
    EXPECT_FALSE(info->titleLabel);

    EXPECT_FALSE(ViewControllerFactory::hasClass(QStringLiteral("NoSuchController")));
    // An unknown class still yields a controller with a view, so callers by name get no null.
    const ViewControllerPtr unknown = ViewControllerFactory::instantiateFromNib(QStringLiteral("NoSuchController"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_NE(unknown->view(), nullptr);

    // Registers under the bare class name, the same string that is looked up and unregistered
    // below.
    ViewControllerFactory::registerClass<InfoController>();
    FormFixture forms({QStringLiteral("InfoController")});
    const ViewControllerPtr byName = ViewControllerFactory::instantiateFromNib(QStringLiteral("InfoController"));
    // The assertion proves the type, which the static_cast on the next line depends on.
    ASSERT_NE(qobject_cast<InfoController *>(byName.get()), nullptr);
    EXPECT_TRUE(static_cast<InfoController *>(byName.get())->titleLabel);
    ViewControllerFactory::unregisterClass(QStringLiteral("InfoController"));
}

TEST(DefaultHeaderContainer, PinsTheHeaderViewWithFourConstraints)
{
    // The registered name and the class differ on purpose: the container asks for the name, and
    // the registration decides the type.
    ViewControllerFactory::registerClass(QStringLiteral("DefaultHeaderController"), [](const QString &nibName) {
        return std::make_shared<HeaderController>(nibName);
    });
    QStringList made;
    // The builder holds a reference to the local list, so it is unregistered before the test
    // returns.
    NibRegistry::registerNib(QStringLiteral("DefaultHeaderController"), [&](QObject *owner) {
        made.append(QString::fromLatin1(owner->metaObject()->className()));
        static_cast<ViewController *>(owner)->setView(new View);
        return true;
    });

    DefaultHeaderControllerContainer container;
    container.resize(500, 80);
    ASSERT_NE(container.defaultHeader(), nullptr);
    // One entry means the form was loaded once, with the registered class as its owner.
    EXPECT_EQ(made, QStringList{QStringLiteral("purgo::test::HeaderController")});
    QWidget *header = container.defaultHeader()->view();
    EXPECT_EQ(header->parentWidget(), nullptr) << "placed only when the container wakes";

    container.awakeFromNib();
    EXPECT_EQ(header->parentWidget(), &container);
    // The header takes the container's full 500 by 80 without any events being processed.
    EXPECT_EQ(header->geometry(), QRect(0, 0, 500, 80));
    QList<LayoutAttribute> attributes;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(&container)) {
        EXPECT_EQ(c->firstItem(), header);
        EXPECT_EQ(c->secondItem(), &container);
        attributes.append(c->firstAttribute());
    }
    // Lists compare in order, so this fixes the sequence of the constraints as well as the set.
    EXPECT_EQ(attributes, (QList<LayoutAttribute>{LayoutAttribute::height, LayoutAttribute::width, LayoutAttribute::left,
                                                  LayoutAttribute::top}));

    NibRegistry::unregisterNib(QStringLiteral("DefaultHeaderController"));
    ViewControllerFactory::unregisterClass(QStringLiteral("DefaultHeaderController"));
}

namespace {

// Writes its name down instead of taking focus. It keeps a reference to the list, so the list has
// to outlive the pane.
class Pane final : public MoveResponderSupportViewController
{
public:
    explicit Pane(QString name, QStringList &focus) : m_name(std::move(name)), m_focus(focus) {}
    void makeFirstResponder() override { m_focus.append(m_name); }

private:
    QString m_name;
    QStringList &m_focus;
};

// Passes the key straight to the pane and returns whether it was consumed, which says nothing
// about whether focus moved.
bool press(MoveResponderSupportViewController &pane, int key, Qt::KeyboardModifiers modifiers = {})
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return pane.eventHandleViewTranslateEvent(event);
}

} // namespace

TEST(FocusMovement, KeysMoveToTheNeighboursOrAreLeftAlone)
{
    QStringList focus;
    auto left = std::make_shared<Pane>(QStringLiteral("left"), focus);
    auto centre = std::make_shared<Pane>(QStringLiteral("centre"), focus);
    auto right = std::make_shared<Pane>(QStringLiteral("right"), focus);
    ResponderAssigner::linkRespondersWithLeft(left, centre);
    // One call links both directions: the first pane gets a right neighbour and the second a left
    // one. The links do not keep a pane alive, which the last check of this test needs.
    ResponderAssigner::linkRespondersWithLeft(centre, right);

    struct Row
    {
        const char *name;
        std::shared_ptr<Pane> pane;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        QString focused; // empty: no move
    };
    {
        // The rows hold the panes; they are released at the end of this block.
        const Row rows[] = {
            {"left arrow", centre, Qt::Key_Left, {}, true, QStringLiteral("left")},
            {"right arrow", centre, Qt::Key_Right, {}, true, QStringLiteral("right")},
            {"tab", centre, Qt::Key_Tab, {}, true, QStringLiteral("right")},
            {"shift-tab moves right too", centre, Qt::Key_Backtab, Qt::ShiftModifier, true, QStringLiteral("right")},
            {"no right neighbour: consumed, no move", right, Qt::Key_Tab, {}, true, {}},
            {"no left neighbour", left, Qt::Key_Left, {}, true, {}},
            {"down arrow is not handled", centre, Qt::Key_Down, {}, false, {}},
            {"a letter is not handled", centre, Qt::Key_A, {}, false, {}},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            focus.clear();
            // Consumed and moved are checked apart: a pane at the end of the chain returns true
            // with an empty list.
            EXPECT_EQ(press(*row.pane, row.key, row.modifiers), row.handled);
            EXPECT_EQ(focus, row.focused.isEmpty() ? QStringList() : QStringList{row.focused});
        }
    }

    // A released neighbour reads as none: the key is consumed and nothing moves.
    right.reset();
    focus.clear();
    EXPECT_TRUE(press(*centre, Qt::Key_Right));
    EXPECT_TRUE(focus.isEmpty());
}

TEST(FocusMovement, TwoPanesLinkedBothWaysAlternate)
{
    QStringList focus;
    auto a = std::make_shared<Pane>(QStringLiteral("a"), focus);
    auto b = std::make_shared<Pane>(QStringLiteral("b"), focus);
    ResponderAssigner::linkRespondersWithLeft(a, b);
    // The first link makes b the right neighbour of a, and this one makes it the left neighbour
    // too; the same holds for a as seen from b.
    ResponderAssigner::linkRespondersWithLeft(b, a);
    EXPECT_EQ(a->leftNextResponder(), b);
    EXPECT_EQ(a->rightNextResponder(), b);
    EXPECT_TRUE(press(*a, Qt::Key_Right));
    EXPECT_TRUE(press(*b, Qt::Key_Left));
    EXPECT_TRUE(press(*a, Qt::Key_Left));
    // Right from a gives b, left from b gives a, and left from a gives b again.
    EXPECT_EQ(focus, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}));

    // A pane that was never linked has null neighbours.
    MoveResponderSupportViewController base;
    EXPECT_EQ(base.leftNextResponder(), nullptr);
    EXPECT_EQ(base.rightNextResponder(), nullptr);
    base.makeFirstResponder(); // does nothing
}

#include "ViewControllersTest.moc"
