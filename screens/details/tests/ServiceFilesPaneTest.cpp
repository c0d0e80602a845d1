// The service-files pane: which header and content child each kind of selection gets, what is
// passed on to the child, and pictures of both headers.
#include "screens/details/AppDependenciesVC.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/pane-header/HeaderWithContactUsAndNews.h"

#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "screens/main-window-panels/ContactUsAndNewsPanelViewController.h"
#include "screens/main-window-panels/ExpertModeSwitchPanel.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

/// The quick-remove pane as its screen makes it: a remains view of its own, recording the calls.
class FakeQuickRemove final : public ViewController, public QuickRemovePane
{
public:
    explicit FakeQuickRemove(const QString &nib) : ViewController(nib) {}
    void loadView() override
    {
        // Made here and not in the constructor, so there is no remains view until the pane's view
        // is loaded. The remains view is itself the pane's root view, so containerView() and
        // dependeciesVC() lead to the same widget.
        m_remains = new AppDependenciesVC;
        setView(m_remains);
    }
    void makeFirstResponder() override { calls << QStringLiteral("focus"); }
    void setController(AppDependenciesHost *) override { calls << QStringLiteral("controller"); }
    void setSelectedAppItem(const AppsContainerPtr &item, int, bool leftover) override
    {
        // Logged with the flag as a number, for example "select bi:com.example.notes 0". A null
        // item is written as none and is not dereferenced.
        calls << QStringLiteral("select %1 %2").arg(item ? item->displayName() : QStringLiteral("none")).arg(leftover);
        // A selection that arrives before the view is loaded is logged but has no remains view to
        // go to.
        if (m_remains)
            m_remains->setSelectedAppItem(item, 0, leftover);
    }
    // Logs whether a neighbour was given or taken away, so a test can see a null being passed on
    // as well.
    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &r) override { calls << (r ? "left" : "left none"); }
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &r) override { calls << (r ? "right" : "right none"); }
    QWidget *containerView() override { return view(); }
    AppDependenciesVC *dependeciesVC() const override { return m_remains; }

    // Static because the factory makes these panes and a test does not hold them itself. The log
    // therefore outlives each pane and has to be cleared between tests.
    static inline QStringList calls;
    // Becomes null when the widget is deleted, so dependeciesVC() then returns null and not a
    // dangling pointer.
    QPointer<AppDependenciesVC> m_remains;
};

/// The remains-overview header as its screen makes it: title, description and the two buttons.
class FakeOverviewHeader final : public ViewController, public HeaderWithContactUsAndNews
{
public:
    explicit FakeOverviewHeader(const QString &nib) : ViewController(nib) {}
    void loadView() override
    {
        auto *root = new QWidget;
        auto *layout = new QHBoxLayout(root);
        layout->setContentsMargins(16, 4, 12, 4);
        // Built from the stored texts, so a title configured before the view was loaded still
        // shows.
        m_label = new QLabel(QStringLiteral("<b>%1</b><br/><small>%2</small>").arg(m_title, m_description), root);
        layout->addWidget(m_label, 1);
        m_contact = ContactUsAndNewsPanelPresenterImpl::make();
        // Without a presenter the header simply consists of its label.
        if (m_contact)
            layout->addWidget(m_contact->view());
        setView(root);
    }
    void configureHeader(const QString &title, const QString &description) override
    {
        // Stored first and whatever the state of the view; the label is updated only if it already
        // exists. Together with loadView() this makes the order of configuring and loading
        // irrelevant.
        m_title = title;
        m_description = description;
        if (m_label)
            m_label->setText(QStringLiteral("<b>%1</b><br/><small>%2</small>").arg(m_title, m_description));
    }
    QString m_title, m_description;
    QPointer<QLabel> m_label;
    std::shared_ptr<ContactUsAndNewsPanelPresenterImpl> m_contact;
};

// A neighbour that does nothing: the tests only care whether one is handed on.
class Neighbour final : public MoveResponderProtocol
{
public:
    void makeFirstResponder() override {}
};

class ServiceFilesPaneTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The pane gets its children through these class names, so the fakes have to be registered
        // before a pane builds its view.
        ViewControllerFactory::registerClass(QStringLiteral("QuickRemoveViewController"),
                                             [](const QString &nib) { return std::make_shared<FakeQuickRemove>(nib); });
        ViewControllerFactory::registerClass(QStringLiteral("DefaultHeaderControllerWithContactUsAndNews"),
                                             [](const QString &nib) { return std::make_shared<FakeOverviewHeader>(nib); });
        ContactUsAndNewsPanelPresenterImpl::setPanelFactory([] { return std::make_unique<ContactUsAndNewsPanelViewController>(); });
        FakeQuickRemove::calls.clear();
        m_installed = FakeEntry::make(QStringLiteral("com.example.notes"));
        m_leftover = FakeEntry::make(QStringLiteral("com.example.gone"), true);
        m_leftover->getDependencies()->addDependencyItem(item(file(QStringLiteral("Library/Caches/com.example.gone/c.db")), kCaches, 8192),
                                                         kCaches);
        m_leftover->getDependencies()->addDependencyItem(
            item(file(QStringLiteral("Library/Preferences/com.example.gone.plist")), kPreferences, 512), kPreferences);
        // Runs what building the entries may have queued, so that it does not arrive in the middle
        // of a test.
        drainMainQueue();
    }
    void TearDown() override
    {
        // The registry and the panel factory are shared by the process; left in place, they would
        // hand these fakes to later tests.
        ViewControllerFactory::unregisterClass(QStringLiteral("QuickRemoveViewController"));
        ViewControllerFactory::unregisterClass(QStringLiteral("DefaultHeaderControllerWithContactUsAndNews"));
        ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
        ModelFixture::TearDown();
    }

    FakeEntryPtr m_installed;
    FakeEntryPtr m_leftover;
};

TEST_F(ServiceFilesPaneTest, TheLeftoverBitChoosesHeaderAndContent)
{
    AppsServiceFilesController pane;
    (void)pane.view();
    // Nothing has been chosen yet. The pane starts on the installed side, with the quick-remove
    // child and the expert mode switch in its header.
    EXPECT_FALSE(pane.isLeftOver());
    ASSERT_TRUE(pane.currentContainer());
    EXPECT_TRUE(dynamic_cast<FakeQuickRemove *>(pane.currentContainer()));
    EXPECT_TRUE(pane.topContainer()->isAncestorOf(pane.expertModeSwitchPanelPresenter()->view()));

    pane.setSelectedAppItem(m_installed, 0, false);
    // Only the last entry is looked at, because other calls may have been logged while the child
    // was being set up.
    EXPECT_EQ(FakeQuickRemove::calls.last(), QStringLiteral("select bi:com.example.notes 0"));
    EXPECT_TRUE(pane.appDepencenciesVC()) << "the quick-remove pane's own remains view";

    pane.setSelectedAppItem(m_leftover, 0, true);
    // The leftover flag swaps the quick-remove pane for a remains view that is the direct child,
    // so appDepencenciesVC() now returns the child itself and not a view nested in it.
    auto *remains = dynamic_cast<AppDependenciesVC *>(pane.currentContainer());
    ASSERT_TRUE(remains);
    EXPECT_EQ(pane.appDepencenciesVC(), remains);
    EXPECT_EQ(remains->selectedAppItem(), m_leftover);
    EXPECT_TRUE(pane.topContainer()->isAncestorOf(pane.defaultHeaderControllerWithContactUsAndNews()->view()));
    // The two headers replace each other: the switch has to leave the top container when the
    // overview header enters it.
    EXPECT_FALSE(pane.topContainer()->isAncestorOf(pane.expertModeSwitchPanelPresenter()->view()));
    auto *header = dynamic_cast<FakeOverviewHeader *>(pane.defaultHeaderControllerWithContactUsAndNews().get());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->m_title, QStringLiteral("Remaining Files"));
    EXPECT_EQ(header->m_description, QStringLiteral("Unneeded service files left after deleted applications on Mac"));

    // Another leftover keeps the child; nothing selected still reaches it.
    pane.setSelectedAppItem(nullptr, 0, true);
    // The same pointer proves that the child was kept and not rebuilt, while the next line shows
    // that its selection was still cleared.
    EXPECT_EQ(pane.currentContainer(), remains);
    EXPECT_FALSE(remains->selectedAppItem());
}

TEST_F(ServiceFilesPaneTest, NothingChosenBuildsNothingUntilThePaneIsShown)
{
    // The list reports an empty choice at start and after every scan: the pane stays unbuilt
    // until it is shown or something is chosen, and its child then has the last choice.
    for (const bool leftover : {false, true}) {
        SCOPED_TRACE(leftover ? "remains" : "applications");
        AppsServiceFilesController pane;
        pane.setSelectedAppItem(nullptr, 1, leftover);
        // Has to be checked before view() is called, since that call loads the view and builds the
        // child.
        EXPECT_FALSE(pane.isViewLoaded());
        EXPECT_FALSE(pane.currentContainer());
        (void)pane.view();
        ASSERT_TRUE(pane.currentContainer());
        EXPECT_EQ(pane.isLeftOver(), leftover);
        // The child is a plain remains view exactly when the flag is set; on the applications side
        // the cast gives null and both sides are false.
        EXPECT_EQ(dynamic_cast<AppDependenciesVC *>(pane.currentContainer()) != nullptr, leftover);

        // A fresh pane, because the first one has been loaded by view() and could no longer show
        // that a choice alone loads it.
        AppsServiceFilesController chosen;
        chosen.setSelectedAppItem(leftover ? AppsContainerPtr(m_leftover) : AppsContainerPtr(m_installed), 0, leftover);
        EXPECT_TRUE(chosen.isViewLoaded()) << "a choice is shown at once";
        ASSERT_TRUE(chosen.currentContainer());
    }
}

TEST_F(ServiceFilesPaneTest, NeighboursGoOnTogetherAndFocusReachesTheChild)
{
    AppsServiceFilesController pane;
    pane.setSelectedAppItem(m_installed, 0, false);
    // Drops what the selection and the building of the child logged, leaving only the calls made
    // below.
    FakeQuickRemove::calls.clear();
    // Both neighbours are kept in locals to the end of the test, so they stay alive however the
    // pane refers to them.
    const auto right = std::make_shared<Neighbour>();
    pane.setRightNextResponder(right);
    const auto left = std::make_shared<Neighbour>();
    pane.setLeftNextResponder(left);
    pane.makeFirstResponder();
    // Each change sends both sides. Setting the right one first gives "left none" and "right", as
    // there is no left neighbour yet; setting the left one then gives "left" and "right" again.
    // The focus call comes last.
    EXPECT_EQ(FakeQuickRemove::calls, (QStringList{QStringLiteral("left none"), QStringLiteral("right"), QStringLiteral("left"),
                                                   QStringLiteral("right"), QStringLiteral("focus")}));
}

TEST_F(ServiceFilesPaneTest, WithoutAQuickRemovePaneTheInstalledSideIsEmpty)
{
    // Done before the pane exists, so its lookup finds no class. TearDown unregisters the same
    // name again, which must do no harm.
    ViewControllerFactory::unregisterClass(QStringLiteral("QuickRemoveViewController"));
    AppsServiceFilesController pane;
    pane.setSelectedAppItem(m_installed, 0, false);
    EXPECT_FALSE(pane.currentContainer());
    EXPECT_FALSE(pane.appDepencenciesVC());
    // There is no child to pass the focus to, so the call has nothing to do; the test only needs
    // it to return.
    pane.makeFirstResponder();
}

TEST_F(ServiceFilesPaneTest, PicturesOfBothHeaders)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    for (const auto &[leftover, name] : {std::pair{true, "service-files-pane-leftover"}, std::pair{false, "service-files-pane-installed"}}) {
        // A new pane for each picture, so that the second does not depend on what the first had
        // selected.
        AppsServiceFilesController pane;
        pane.setSelectedAppItem(leftover ? m_leftover : m_installed, 0, leftover);
        QWidget *view = pane.view();
        view->resize(560, 420);
        view->show();
        // Several rounds, because handling one event can post others, such as a layout request
        // followed by a repaint.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        // Checks only that the picture could be written, not how it looks. Saving returns false
        // when the folder is missing, hence the mkpath above.
        EXPECT_TRUE(view->grab().toImage().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace purgo
