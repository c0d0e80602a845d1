// The drag receiver of the applications screen: which drags it takes (files, aliases, list rows,
// a disabled manager, an onboarding overlay), where a drop counts, what reaches the drag-and-drop
// manager, that collected files never outlive their drag, the overlay's removal after its
// duration, and a picture of a shown overlay.
#include "screens/main-window-dnd/DropAppToUninstallView.h"

#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/main-window-core/DropAppToUninstallModel.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

/// One tree for the whole binary: the standard paths are fixed at first use.
struct Tree
{
    Tree()
    {
        root = QFileInfo(rootDir.path()).canonicalFilePath();
        home = QFileInfo(homeDir.path()).canonicalFilePath();
        platform::SystemRoot::set(root, home);
        apps = root + QStringLiteral("/Applications");
        QDir().mkpath(apps + QStringLiteral("/Tool.app/Contents/MacOS"));
        QDir().mkpath(apps + QStringLiteral("/Editor.app/Contents/MacOS"));
        QDir().mkpath(apps + QStringLiteral("/Utilities/Inner.app/Contents/MacOS"));
        QDir().mkpath(home + QStringLiteral("/.Trash/Old.app/Contents/MacOS"));
        writeFile(apps + QStringLiteral("/notes.txt"), "notes");
        QFile::link(apps + QStringLiteral("/Tool.app"), home + QStringLiteral("/Tool alias"));
        QFile::link(home + QStringLiteral("/.Trash/Old.app"), home + QStringLiteral("/Old alias"));
    }
    QTemporaryDir rootDir;
    QTemporaryDir homeDir;
    QString root;
    QString home;
    QString apps;
};

Tree &tree()
{
    static Tree t;
    return t;
}

/// A list that knows no application and never finishes adding: requests stay in the batch.
class PendingAppsList final : public DragAndDropAppsList
{
public:
    AppsContainerPtr findAppByTaskID(const AddAppTaskID &) const override { return {}; }
    AppsContainerPtr findAppItemByAppPath(const QString &) const override { return {}; }
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &) const override { return {}; }
    bool isScanning() const override { return false; }
    void addTask(const AddAppTaskID &, std::function<void(bool)>) override {}
    void performAddAppsOperation(std::function<void()>) override {}
};

/// The screen: builds a transparent overlay whose drop area is its left half.
class Screen final : public DropAppToUninstallHost
{
public:
    DropAppView *buildDnDViewForCurrentStateInFrame(const QRect &frame, bool isInnerDnD) override
    {
        builds.append(isInnerDnD);
        auto *view = new DropAppTransparentView(frame, QRectF(0, 0, frame.width() / 2.0, frame.height()));
        if (makeInner) {
            delete view;
            return new DropAppToUninstallViewInner(frame);
        }
        return view;
    }
    bool isOverlayVisible() const override { return overlay; }

    QList<bool> builds;
    bool overlay = false;
    bool makeInner = false;
};

class DropAppToUninstallViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree().rootDir.isValid() && tree().homeDir.isValid());
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        manager = DragAndDropManager::make(std::make_shared<PendingAppsList>());
        DragAndDropManager::setShared(manager);
        view.resize(800, 500);
        receiver = new DropAppToUninstallView(QRect(0, 40, 800, 460), &view, &screen);
    }
    void TearDown() override
    {
        DragAndDropManager::setShared(nullptr);
        platform::Bundle::setMainBundlePath({});
    }

    static std::unique_ptr<QMimeData> files(const QStringList &paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    static std::unique_ptr<QMimeData> rowDrag(const QString &parameters)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(parameters);
        return data;
    }

    Qt::DropAction enter(const QMimeData &data)
    {
        QDragEnterEvent event(QPoint(100, 100), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction move(const QMimeData &data)
    {
        QDragMoveEvent event(QPoint(120, 120), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&view, &event);
    }
    bool drop(const QMimeData &data, const QPoint &at = QPoint(100, 200))
    {
        QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    /// What reached the manager: the path of each file request, the identifier (and path) of a row.
    QStringList requests() const
    {
        QStringList out;
        for (const AppRemoveRequest &request : manager->sessionState()->selectedRequests()) {
            QString text = request.domainIdentifier() ? request.domainIdentifier()->uniqueIdentifier() : QString();
            if (request.url())
                text += (text.isEmpty() ? QString() : QStringLiteral("|")) + request.url()->toLocalFile();
            out.append(text);
        }
        return out;
    }

    std::shared_ptr<DragAndDropManager> manager;
    QWidget view;
    Screen screen;
    DropAppToUninstallView *receiver = nullptr;
};

} // namespace

TEST_F(DropAppToUninstallViewTest, FileDragsAreTakenOnlyWhenEveryItemIsAnApplication)
{
    const Tree &t = tree();
    struct Row
    {
        const char *name;
        QStringList paths;
        bool accepted;
        QStringList handedOver;
    };
    const QString tool = t.apps + QStringLiteral("/Tool.app");
    const QString editor = t.apps + QStringLiteral("/Editor.app");
    const Row rows[] = {
        {"one application", {tool}, true, {tool}},
        {"two applications", {tool, editor}, true, {tool, editor}},
        {"an alias of an application: its target", {t.home + QStringLiteral("/Tool alias")}, true, {tool}},
        {"an alias of an application in the Trash", {t.home + QStringLiteral("/Old alias")}, false, {}},
        {"a folder that holds applications", {t.apps + QStringLiteral("/Utilities")}, false, {}},
        {"an application with a text file", {tool, t.apps + QStringLiteral("/notes.txt")}, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        manager = DragAndDropManager::make(std::make_shared<PendingAppsList>());
        DragAndDropManager::setShared(manager);
        screen.builds.clear();
        const auto data = files(row.paths);
        const Qt::DropAction action = enter(*data);
        EXPECT_EQ(action, row.accepted ? Qt::CopyAction : Qt::IgnoreAction);
        // A refused drag shows no overlay; an accepted one shows the files' overlay.
        // (An empty list is checked as such: QList compares a cleared list with an empty one
        // by handing a null pointer to memcmp.)
        if (row.accepted)
            EXPECT_EQ(screen.builds, QList<bool>{false});
        else
            EXPECT_TRUE(screen.builds.isEmpty());
        EXPECT_EQ(receiver->dragView() != nullptr, row.accepted);
        if (row.accepted)
            EXPECT_TRUE(drop(*data));
        else
            leave();
        EXPECT_EQ(requests(), row.handedOver);
        EXPECT_EQ(receiver->dragView(), nullptr);
    }
}

TEST_F(DropAppToUninstallViewTest, ListRowsAreUninstalledByTheirIdentifier)
{
    struct Row
    {
        const char *name;
        QString parameters;
        bool accepted;
        QStringList handedOver;
    };
    const Row rows[] = {
        {"identifier alone", QStringLiteral("bi:com.example.tool"), true, {QStringLiteral("bi:com.example.tool")}},
        {"identifier and bundle", QStringLiteral("bi:com.example.tool|/Applications/Tool.app"), true,
         {QStringLiteral("bi:com.example.tool|/Applications/Tool.app")}},
        {"three parts", QStringLiteral("bi:a|/x|/y"), false, {}},
        {"no identifier", QStringLiteral("|/Applications/Tool.app"), false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        manager = DragAndDropManager::make(std::make_shared<PendingAppsList>());
        DragAndDropManager::setShared(manager);
        screen.builds.clear();
        const auto data = rowDrag(row.parameters);
        ASSERT_EQ(enter(*data), Qt::CopyAction);
        EXPECT_EQ(screen.builds, QList<bool>{true}); // the list row's overlay
        EXPECT_EQ(drop(*data), row.accepted);
        EXPECT_EQ(requests(), row.handedOver);
    }
    // A drag that carries neither files nor text is refused.
    QMimeData nothing;
    EXPECT_EQ(enter(nothing), Qt::IgnoreAction);
}

TEST_F(DropAppToUninstallViewTest, DropsCountOnlyInsideTheOverlaysDropArea)
{
    const QString tool = tree().apps + QStringLiteral("/Tool.app");
    const auto data = files({tool});
    ASSERT_EQ(enter(*data), Qt::CopyAction);
    // The overlay covers (0, 40)–(800, 500); its drop area is its left half.
    EXPECT_FALSE(drop(*data, QPoint(600, 200)));
    EXPECT_TRUE(requests().isEmpty());
    // The files of the refused drop are gone: a row dropped inside later hands over only the row.
    const auto rowData = rowDrag(QStringLiteral("bi:com.example.editor"));
    ASSERT_EQ(enter(*rowData), Qt::CopyAction);
    EXPECT_TRUE(drop(*rowData, QPoint(100, 200)));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("bi:com.example.editor")});
    // Without an overlay nothing counts: the drop area is empty.
    EXPECT_FALSE(drop(*rowData, QPoint(100, 200)));
}

TEST_F(DropAppToUninstallViewTest, CollectedFilesNeverOutliveTheirDrag)
{
    const QString tool = tree().apps + QStringLiteral("/Tool.app");
    const auto data = files({tool});
    const auto rowData = rowDrag(QStringLiteral("bi:com.example.editor"));
    // Leaving the window forgets the files.
    ASSERT_EQ(enter(*data), Qt::CopyAction);
    EXPECT_EQ(receiver->model().paths(), QStringList{tool});
    leave();
    EXPECT_TRUE(receiver->model().paths().isEmpty());
    // So does a refused start (the manager disabled): a row dropped afterwards is only the row.
    ASSERT_EQ(enter(*data), Qt::CopyAction);
    manager->disable();
    EXPECT_EQ(enter(*rowData), Qt::IgnoreAction);
    EXPECT_EQ(move(*rowData), Qt::IgnoreAction);
    EXPECT_TRUE(receiver->model().paths().isEmpty());
    manager->enable();
    ASSERT_EQ(enter(*rowData), Qt::CopyAction);
    EXPECT_TRUE(drop(*rowData));
    EXPECT_EQ(requests(), QStringList{QStringLiteral("bi:com.example.editor")});
}

TEST_F(DropAppToUninstallViewTest, NoOverlayWithoutAManagerOrOverTheOnboarding)
{
    const auto rowData = rowDrag(QStringLiteral("bi:com.example.tool"));
    // The onboarding overlay: the drag is taken but no drop overlay shows, so no drop counts.
    screen.overlay = true;
    EXPECT_EQ(enter(*rowData), Qt::CopyAction);
    EXPECT_EQ(move(*rowData), Qt::CopyAction);
    EXPECT_TRUE(screen.builds.isEmpty());
    EXPECT_FALSE(drop(*rowData));
    // A row drag that entered while the onboarding showed gets the list row's overlay once it
    // moves after the onboarding went.
    EXPECT_EQ(enter(*rowData), Qt::CopyAction);
    screen.overlay = false;
    EXPECT_EQ(move(*rowData), Qt::CopyAction);
    EXPECT_EQ(screen.builds, QList<bool>{true});
    leave();
    // Without a manager every drag is refused.
    DragAndDropManager::setShared(nullptr);
    EXPECT_EQ(enter(*rowData), Qt::IgnoreAction);
    EXPECT_EQ(enter(*files({tree().apps + QStringLiteral("/Tool.app")})), Qt::IgnoreAction);
}

TEST_F(DropAppToUninstallViewTest, TheOverlayGoesItsDurationAfterTheDrag)
{
    const auto rowData = rowDrag(QStringLiteral("bi:com.example.tool"));
    ASSERT_EQ(enter(*rowData), Qt::CopyAction);
    const QPointer<DropAppView> overlay = receiver->dragView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), &view);
    EXPECT_EQ(overlay->geometry(), QRect(0, 40, 800, 460));
    EXPECT_DOUBLE_EQ(overlay->animationDuration(), 0.2);
    QElapsedTimer clock;
    clock.start();
    leave();
    EXPECT_EQ(receiver->dragView(), nullptr);
    while (overlay && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(overlay);
    EXPECT_GE(clock.elapsed(), 190);
    // A drag that comes back builds a new overlay.
    ASSERT_EQ(enter(*rowData), Qt::CopyAction);
    EXPECT_EQ(screen.builds.size(), 2);
}

TEST_F(DropAppToUninstallViewTest, Pictures)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(0xee, 0xf2, 0xf7));
    view.setPalette(palette);
    auto *columns = new QWidget(&view);
    columns->setGeometry(0, 40, 800, 460);
    auto *layout = new QHBoxLayout(columns);
    for (const char *name : {"Applications", "Tool", "Editor"})
        layout->addWidget(new QLabel(QString::fromLatin1(name), columns));
    view.show();
    // The files' overlay over the whole window.
    screen.makeInner = true;
    const auto data = files({tree().apps + QStringLiteral("/Tool.app")});
    ASSERT_EQ(enter(*data), Qt::CopyAction);
    ASSERT_TRUE(receiver->dragView());
    EXPECT_TRUE(receiver->dragView()->isVisible());
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(view.grab().save(folder + QStringLiteral("/drop-receiver-shown.png")));
    const QPointer<DropAppView> shown = receiver->dragView();
    leave();
    while (shown)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The transparent overlay leaves the columns as they are.
    screen.makeInner = false;
    const auto rowData = rowDrag(QStringLiteral("bi:com.example.tool"));
    ASSERT_EQ(enter(*rowData), Qt::CopyAction);
    EXPECT_TRUE(view.grab().save(folder + QStringLiteral("/drop-receiver-transparent.png")));
    leave();
}

} // namespace purgo
