#pragma once

#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <mutex>

namespace purgo::test {

/// A Dock tile of an application: type 15 gives "file://" + `path` + "/", type 0 the path as it is.
[[nodiscard]] QVariantMap appTile(const QString &logicalPath, int urlType = 15, const QString &bundleId = {});
/// A tile whose "_CFURLString" and "_CFURLStringType" are given as they are.
[[nodiscard]] QVariantMap rawTile(const QVariant &urlString, const QVariant &urlType, const QString &tileType = "file-tile");
[[nodiscard]] QVariantMap spacerTile(const QString &kind = "spacer-tile");
/// A tile without "file-data" (as some folder and link tiles are).
[[nodiscard]] QVariantMap pathlessTile(const QString &tileType = "file-tile");

/// The Dock's preferences tool done in-process: export copies the Dock file, import replaces it
/// with the file's dictionary. Can fail or stay silent, and counts its calls.
class FakeDockDefaultsTasks final : public DockDefaultsTasks
{
public:
    void exportDockDefaults(const QString &path, std::function<void(bool)> completion) override;
    void importDockDefaults(const QString &path, std::function<void(bool)> completion) override;

    std::atomic<bool> failExport = false;
    std::atomic<bool> failImport = false;
    /// The import answers nothing (and changes nothing).
    std::atomic<bool> silentImport = false;
    /// The import reads its file and answers only after this many milliseconds (0: at once),
    /// on a thread of its own.
    std::atomic<int> lateImportMs = 0;
    /// Whether the late import still found its file.
    std::atomic<bool> lateImportFoundFile = false;
    std::atomic<int> exports = 0;
    std::atomic<int> imports = 0;
    /// Called after each import that changed the file (e.g. to play another writer).
    std::function<void(int importNumber)> afterImport;
};

/// A temporary tree with root and home set, the helper programs of the scripts (the real
/// `defaults` stand-in among them), and helpers to write and read the Dock file.
class DockFixture : public TasksFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] QString dockFile() const;
    void writeDock(const QVariantMap &dock, bool xml = false) const;
    [[nodiscard]] QVariantMap readDock() const;
    /// A path of the tree as the Dock stores it (logical) and as the program sees it.
    [[nodiscard]] QString physical(const QString &logical) const { return root() + logical; }

    std::shared_ptr<FakeDockDefaultsTasks> m_tasks = std::make_shared<FakeDockDefaultsTasks>();
};

} // namespace purgo::test
