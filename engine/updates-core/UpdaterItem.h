#pragma once

#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace purgo {
class SparkleSUFeedURLResolver;
using SparkleSUFeedURLResolverPtr = std::shared_ptr<const SparkleSUFeedURLResolver>;
} // namespace purgo

namespace purgo {
class ReviewDisplayItemSink;
} // namespace purgo

namespace purgo {

class ReviewDisplayItem;

/// Told on the main thread, after the setter returned, that an update's selection changed.
class UpdaterItemListener
{
public:
    virtual ~UpdaterItemListener() = default;
    virtual void onSelectionStateChangedWithItem(const UpdaterItemPtr &item) = 0;
};

/// The marker of every row of the updates list.
class UpdaterBaseDisplayItem
{
public:
    virtual ~UpdaterBaseDisplayItem() = default;
};

/// One found update of one installed application, as the rest of the system sees it.
class UpdaterItem : public UpdaterBaseDisplayItem
{
public:
    /// The application's icon: an image file, or the application's path for its generic picture.
    [[nodiscard]] virtual QString icon() const = 0;
    [[nodiscard]] virtual QString path() const = 0;
    [[nodiscard]] virtual UpdaterItemType type() const = 0;
    [[nodiscard]] virtual QString name() const = 0;
    [[nodiscard]] virtual QString bundleID() const = 0;
    [[nodiscard]] virtual QString currentVersion() const = 0;
    [[nodiscard]] virtual QString currentBuild() const = 0;
    [[nodiscard]] virtual bool useBuildNumberInUI() const = 0;
    [[nodiscard]] virtual QString updateVersion() const = 0;
    [[nodiscard]] virtual std::optional<QString> updateBuild() const = 0;
    [[nodiscard]] virtual quint64 updateSize() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> updateDate() const = 0;
    [[nodiscard]] virtual std::optional<QString> updateDateString() const = 0;
    [[nodiscard]] virtual std::optional<QString> description() const = 0;
    /// The user's selection; ignored when the update cannot be installed by the program.
    virtual void setWithSelected(bool selected) = 0;
    [[nodiscard]] virtual bool isSelected() const = 0;
    [[nodiscard]] virtual bool canBeUpdated() const = 0;
    /// Why the program does not install this update, when that is other than the usual way out
    /// (an App Store or self-updating application); nothing otherwise.
    [[nodiscard]] virtual std::optional<UpdateInstallRefusal> installRefusal() const { return std::nullopt; }
    /// Selection listeners, held weakly.
    virtual void addWithListener(const std::shared_ptr<UpdaterItemListener> &listener) = 0;
    virtual void removeWithListener(const std::shared_ptr<UpdaterItemListener> &listener) = 0;
    [[nodiscard]] virtual SparkleSUFeedURLResolverPtr sparklerSUFeedURLResolver() const = 0;
    [[nodiscard]] virtual quint64 trackId() const = 0;
    [[nodiscard]] virtual std::optional<QUrl> trackViewUrl() const = 0;
    [[nodiscard]] virtual std::optional<QUrl> updateDownloadURL() const = 0;
    /// Adds the update's review row to `container`.
    virtual void addRepresentationItemTo(ReviewDisplayItemSink &container) = 0;
    /// The way out for an update the program does not install: the App Store page, or the
    /// application itself.
    virtual void doManualUpdate() = 0;
};

/// The version change that screens, the update log and the post-install check show, as (from, to):
/// builds when `useBuildNumberInUI` (the offered version when there is no offered build); the two
/// versions when they differ; with equal versions and both builds known, the builds (when the
/// offered build equals the offered version) or "version (build)" on both sides; else the versions.
[[nodiscard]] std::pair<QString, QString> versionChangeText(const UpdaterItem &item);

} // namespace purgo
