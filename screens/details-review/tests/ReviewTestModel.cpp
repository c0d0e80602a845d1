/*
 * Supplies tests with rows, groups and a window in which the list controller runs over made-up
 * data. The small classes at the top answer engine interfaces with fixed values, and the row
 * helpers wrap them in display items, so names and sizes come from the test rather than from disk.
 * ScriptedGroups passes such rows to the list's container, while ListHost owns the controller and
 * the widgets it draws in. The main bundle path is shared by the whole process: ListHost sets it
 * when built and clears it when destroyed. Events must be run through settle, which show and save
 * also call, before the window is judged.
 */
#include "screens/details-review/tests/ReviewTestModel.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "engine/files/SimpleFileTree.h"
#include "toolkit/cocoa/Appearance.h"
#include "platform/Bundle.h"
#include "engine/removal-review/GroupedExtensionItem.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "tests/common/TestSupport.h"

#include "tests/common/ProgramTexts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace purgo::test {

namespace {

class ScriptedRemoveFile final : public UnifiedRemoveFileItem
{
public:
    explicit ScriptedRemoveFile(QString path) : m_path(std::move(path)) {}
    // The listener is dropped without a call, so code that waits for this item to report
    // completion gets nothing.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override { return {m_path}; }
    [[nodiscard]] QString getUnifiedRemoveFileItemPath() const override { return m_path; }

private:
    QString m_path;
};

// A file source whose size is a fixed 12288 bytes (12 × 1024) and counts as calculated from the
// start, so no size scan is needed.
class ScriptedFile final : public RemoveDisplayFileItemDelegate
{
public:
    explicit ScriptedFile(QString path) : m_path(std::move(path)) {}
    [[nodiscard]] std::int32_t removeDisplayItemType() const override { return ReviewDisplayItemType::Extension; }
    [[nodiscard]] QString removeDisplayIcon() const override { return {}; }
    // The name is the part after the last slash: "/a/b/c.plist" gives "c.plist", and a path that
    // ends in a slash gives an empty name.
    [[nodiscard]] QString removeDisplayName() const override { return m_path.section(QLatin1Char('/'), -1); }
    [[nodiscard]] QString removeDisplayPath() const override { return m_path; }
    [[nodiscard]] qint64 removeDisplayFileSize() const override { return 12288; }
    [[nodiscard]] bool isRemoveDisplayFileSizeCalculated() const override { return true; }
    [[nodiscard]] bool removeDisplayCheckIsActuallyRemoved() const override { return false; }
    void onRemoveDisplayFileItemRemoved() override {}
    [[nodiscard]] std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }

private:
    QString m_path;
};

// Stands for a login item outside the sandbox: there is no session record, and the same name is
// returned by both name getters.
class ScriptedLoginItem final : public LoginItemExtItemInterface
{
public:
    explicit ScriptedLoginItem(QString name) : m_name(std::move(name)) {}
    [[nodiscard]] bool isSandboxedLoginItem() const override { return false; }
    [[nodiscard]] std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override { return nullptr; }
    [[nodiscard]] std::optional<QString> nonSandboxedLoginItemName() const override { return m_name; }
    [[nodiscard]] QString nonSandboxedLoginItemIconImage() const override { return {}; }
    [[nodiscard]] std::optional<QString> executablePath() const override { return std::nullopt; }
    [[nodiscard]] QString name() const override { return m_name; }
    [[nodiscard]] std::int32_t removeDisplayItemType() const override { return ReviewDisplayItemType::StartupItem; }
    [[nodiscard]] bool isRemoved() const override { return false; }
    void setIsEnabled(bool) override {}
    void notifyListenersThatItemRemoved() override {}

private:
    QString m_name;
};

// The size is 65536 whatever files the row gets, so it need not equal their sum; two rows from
// fileRow add up to 24576.
class ScriptedExtension final : public GenericExtItem
{
public:
    explicit ScriptedExtension(QString name) : m_name(std::move(name)) {}
    [[nodiscard]] QString name() const override { return m_name; }
    [[nodiscard]] qint64 totalSize() const override { return 65536; }

private:
    QString m_name;
};

// The total is fixed at 2048 while each file reports 1024, so the two agree for exactly two paths.
class ScriptedBrowserExtension final : public BrowserPluginExtItemInterface
{
public:
    ScriptedBrowserExtension(QString name, QStringList paths) : m_name(std::move(name)), m_paths(std::move(paths)) {}
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    // The set merges equal paths but deepCount() counts the list: one path given twice yields one
    // entry here and a count of 2 there.
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override { return QSet<QString>(m_paths.begin(), m_paths.end()); }
    [[nodiscard]] QString associatedBrowserName() const override { return QStringLiteral("Browser"); }
    [[nodiscard]] bool isRemoved() const override { return false; }
    [[nodiscard]] QString name() const override { return m_name; }
    [[nodiscard]] QString buildIcon() const override { return {}; }
    [[nodiscard]] qint64 totalSize() const override { return 2048; }
    [[nodiscard]] QList<ExtItemFile> depItemsCopy() const override
    {
        QList<ExtItemFile> files;
        for (const QString &path : m_paths)
            files.append(ExtItemFile{path, false, 1024});
        return files;
    }
    [[nodiscard]] qint64 deepCount() const override { return m_paths.size(); }

private:
    QString m_name;
    QStringList m_paths;
};

// Its type value says application file, but its class is none of those the other helpers build,
// which lets a test tell a choice by class from a choice by type.
class UnknownRow final : public ReviewDisplayItem
{
public:
    UnknownRow() : ReviewDisplayItem(ReviewDisplayItemType::ApplicationFile) {}
};

} // namespace

// m_remove is built from m_path, not from path, which has been moved from by then. This relies on
// m_path being declared before m_remove, as members are initialised in declaration order.
ScriptedDependency::ScriptedDependency(QString name, QString path, std::int32_t type, quint64 size)
    : m_name(std::move(name)), m_path(std::move(path)), m_type(type), m_size(size),
      m_remove(std::make_shared<ScriptedRemoveFile>(m_path))
{
}

// Whole kilobytes, rounded down: the default 4096 gives "4 KB", and 1023 gives "0 KB".
QString ScriptedDependency::getDisplaySize() const
{
    return QStringLiteral("%1 KB").arg(m_size / 1024);
}

// File numbers start at 1, so folder "/a" with count 2 holds "/a/file 1.plist" and "/a/file
// 2.plist". A count of zero or less gives an empty tree.
std::shared_ptr<SimpleFileTree> fileTree(const QString &folder, int count)
{
    auto tree = std::make_shared<SimpleFileTree>();
    for (int i = 0; i < count; ++i)
        tree->addItemWithURL(QUrl::fromLocalFile(QStringLiteral("%1/file %2.plist").arg(folder).arg(i + 1)), false, false);
    return tree;
}

std::shared_ptr<RemoveDisplayAppItem> appRow(const QString &name, const QStringList &paths, bool cleanUp,
                                             QList<std::shared_ptr<ScriptedDependency>> *dependencies)
{
    QList<AppDependencyItemInterfacePtr> files;
    for (const QString &path : paths) {
        auto dependency = std::make_shared<ScriptedDependency>(path.section(QLatin1Char('/'), -1), path);
        // The caller receives the same objects the app holds, so setting needsSize or tree on them
        // changes what the row's source answers. By the time the caller can do so, cacheInfo() has
        // already run. Entries are appended, so a list used for two rows keeps both sets.
        if (dependencies)
            dependencies->append(dependency);
        files.append(dependency);
    }
    auto app = std::make_shared<ScriptedApp>(name, files);
    auto row = RemoveDisplayAppItemFactory{app, std::nullopt,
                                           cleanUp ? RemoveDisplayAppItemRemoveType::Partial : RemoveDisplayAppItemRemoveType::Whole}
                   .buildItem();
    row->cacheInfo();
    return row;
}

// The type goes through to getType() unchanged, and the size stays at the default 4096.
std::shared_ptr<RemoveDisplayAppDependencyItem> relatedRow(const QString &name, const QString &path, std::int32_t type)
{
    return ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(std::make_shared<ScriptedDependency>(name, path, type));
}

std::shared_ptr<RemoveDisplayFileItem> fileRow(const QString &path)
{
    auto row = ReviewDisplayItem::create<RemoveDisplayFileItem>(std::make_shared<ScriptedFile>(path));
    row->updateCachedSize();
    return row;
}

std::shared_ptr<RemoveDisplayExtensionLoginItem> loginRow(const QString &name)
{
    return ReviewDisplayItem::create<RemoveDisplayExtensionLoginItem>(std::make_shared<ScriptedLoginItem>(name));
}

// Each path becomes a full row from fileRow, so the children carry their own cached sizes before
// the parent's updateCachedSize() runs.
std::shared_ptr<RemoveDisplayGroupedExtensionItem> groupedExtensionRow(const QString &name, const QStringList &paths)
{
    QList<ReviewDisplayItemPtr> files;
    for (const QString &path : paths)
        files.append(fileRow(path));
    auto row = ReviewDisplayItem::create<RemoveDisplayGroupedExtensionItem>(std::make_shared<ScriptedExtension>(name), files);
    row->updateCachedSize();
    return row;
}

std::shared_ptr<RemoveDisplayBrowserExtensionItem> browserRow(const QString &name, const QStringList &paths)
{
    return ReviewDisplayItem::create<RemoveDisplayBrowserExtensionItem>(std::make_shared<ScriptedBrowserExtension>(name, paths));
}

// The path and bundle identifier follow from the name: "Notes" gives "/Applications/Notes.app" and
// "com.example.notes". The update takes its name through setName, as the values filled here do not
// include it.
std::shared_ptr<UpdateAppDisplayItem> updateRow(const QString &name)
{
    ApplicationUpdateValues values;
    values.path = QStringLiteral("/Applications/%1.app").arg(name);
    values.bundleID = QStringLiteral("com.example.") + name.toLower();
    values.currentVersion = QStringLiteral("1.0");
    values.updateVersion = QStringLiteral("2.0");
    values.updateSize = 5 * 1024 * 1024;
    values.canBeUpdated = true;
    auto update = ApplicationUpdate::make(values);
    update->setName(name);
    auto row = UpdateAppDisplayItem::initWithUpdateItem(update);
    row->updateCachedSize();
    return row;
}

ReviewDisplayItemPtr unknownRow()
{
    return ReviewDisplayItem::create<UnknownRow>();
}

void ScriptedGroups::addTo(ReviewDisplayItemsContainer &container)
{
    // The untitled flag alone picks the call. A group with no title but with the flag left false
    // still goes to addFileGroupWithName, with an empty optional.
    for (const Group &group : std::as_const(groups)) {
        if (group.untitled)
            container.addFileGroupItems(group.items);
        else
            container.addFileGroupWithName(group.title, group.items);
    }
}

void useBuiltBundleImages(bool use)
{
    platform::Bundle::setMainBundlePath(use ? binaryDir() + QStringLiteral("/Purgo.app") : QString());
}

ListHost::ListHost(int height)
{
    // Comes before any widget is made, so images loaded while the views are built already resolve
    // against the bundle.
    useBuiltBundleImages(true);
    window = std::make_unique<QWidget>();
    window->resize(720, height);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; setWidget below hands it to the scroll area, which belongs to the
    // window. Both raw pointers are therefore invalid once the window is gone.
    outline = new CustomOutlineView;
    scroll = new QScrollArea(window.get());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(outline);
    // Scroll area, viewport and outline get the same background colour, so no seam shows where the
    // rows end. The colour is worked out once here and does not follow a later change of
    // appearance.
    QPalette palette = scroll->palette();
    palette.setColor(QPalette::Window, appropriateAppearance_cgColor(color(FigmaColor::bg_10)));
    scroll->setPalette(palette);
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    outline->setPalette(palette);
    outline->setAutoFillBackground(true);
    layout->addWidget(scroll);
    // Built last because it takes the finished outline, and it gets this host as its delegate.
    list = std::make_unique<SelectedFilesDataDisplayController>(outline, this);
}

ListHost::~ListHost()
{
    // Reset by hand so that the controller goes while the outline, the window and the delegate
    // side of this object are still whole, and before the bundle path is cleared. The window
    // follows after the body.
    list.reset();
    useBuiltBundleImages(false);
}

void ListHost::show()
{
    window->show();
    settle();
}

int ListHost::rowOf(const SelectedFilesListItemPtr &node) const
{
    return outline->rowForItem(node);
}

QWidget *ListHost::cellAt(int row) const
{
    return outline->viewAtColumn(0, row, true);
}

void ListHost::save(const QString &name) const
{
    settle();
    // A failed expectation is recorded but does not stop the function, so the picture is still
    // written and can show the cut text.
    EXPECT_EQ(textsCutAtTheBottom(window.get()), QStringList()) << name.toStdString();
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void settle()
{
    // Work that runs in one pass may queue more, so there are three passes. The number is fixed
    // and nothing sleeps, so a timer that is not yet due is not waited for.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace purgo::test
