#pragma once

#include "engine/helper/model/HelperFeature.h"
#include "foundation/base/WeakDelegates.h"

#include <QtCore/QList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace purgo::helper {
class NewItemsCountInfo;
class NewStateStorage;
} // namespace purgo::helper

namespace purgo::helper {

/// The scan state of a feature's category info. A silent scan (a background rescan) keeps the
/// shown content: the blocks show their scanning state only for `scanning`.
enum class ScanningState { none = 0, scanning = 1, silentScaning = 2 };

/// An item shown in a block list.
class HelperListItem
{
public:
    virtual ~HelperListItem() = default;
    /// The item carries a new mark (its key is among its tracker's label items).
    [[nodiscard]] virtual bool isNew() const = 0;
    /// Removes the item's new mark; the tracker tells its listeners when one was removed.
    virtual void markAsSeen() = 0;
};
using HelperListItemPtr = std::shared_ptr<HelperListItem>;

class HelperAppModelCategoryInfo;

/// Told, always on the main thread, that a category info changed (its items, counts or state).
class HelperAppModelCategoryInfoListener
{
public:
    virtual ~HelperAppModelCategoryInfoListener() = default;
    virtual void categoryInfoDidChange(HelperAppModelCategoryInfo &info) = 0;
};

/// What a feature's scanner found, as the feature's block reads it on the main thread.
class HelperAppModelCategoryInfo
{
public:
    virtual ~HelperAppModelCategoryInfo() = default;
    /// Held weakly.
    [[nodiscard]] virtual WeakDelegates<HelperAppModelCategoryInfoListener> &listeners() = 0;
    /// The list items in display order (empty for a feature that lists its items elsewhere).
    [[nodiscard]] virtual std::vector<HelperListItemPtr> items() const = 0;
    [[nodiscard]] virtual ScanningState scanningState() const = 0;
    /// The feature's new-items tracker; null for a feature without new items.
    [[nodiscard]] virtual std::shared_ptr<NewStateStorage> newLabelsStorage() const = 0;
    /// Sorts the items again and tells the listeners. Main thread.
    virtual void resort() = 0;
};
using HelperAppModelCategoryInfoPtr = std::shared_ptr<HelperAppModelCategoryInfo>;

/// The scanner of one feature. `scan` returns at once; `completion` runs exactly once per
/// request, also when the scanner turns the request down because a scan of its own runs.
class HelperModelScanner
{
public:
    using Completion = std::function<void()>;
    virtual ~HelperModelScanner() = default;
    /// The same object for the scanner's whole life.
    [[nodiscard]] virtual HelperAppModelCategoryInfoPtr info() const = 0;
    virtual void scan(bool silent, Completion completion) = 0;
    /// For the program's end: a scan that runs stops waiting and checking as soon as it can and
    /// reports nothing more; later scans do nothing.
    virtual void stop() {}
};
using HelperModelScannerPtr = std::shared_ptr<HelperModelScanner>;

/// Makes the scanner of a feature (none for a feature it does not know).
class HelperModelScannerFactory
{
public:
    virtual ~HelperModelScannerFactory() = default;
    [[nodiscard]] virtual HelperModelScannerPtr makeScanner(HelperFeature feature) const = 0;
};

/// The model's listener (the features manager). Called on the main thread.
class HelperAppModelObserver
{
public:
    virtual ~HelperAppModelObserver() = default;
    virtual void featureScanDidFinish(HelperFeature feature) = 0;
    virtual void scanDidFinish(const QList<HelperFeature> &features) = 0;
};

/// The helper's scanning model: runs the scans of its features one request at a time.
class HelperAppModel
{
public:
    using Scanners = std::map<HelperFeature, HelperModelScannerPtr>;
    virtual ~HelperAppModel() = default;
    /// Held weakly.
    virtual void setListener(const std::weak_ptr<HelperAppModelObserver> &listener) = 0;
    [[nodiscard]] virtual std::shared_ptr<HelperAppModelObserver> listener() const = 0;
    /// Scans one feature; `completion` runs on the main thread when the scan has finished.
    virtual void scanFeature(HelperFeature feature, bool silent, std::function<void()> completion) = 0;
    /// Scans the features side by side; reports through the listener.
    virtual void scanFeatures(const QList<HelperFeature> &features, bool silent) = 0;
    /// One scanner per feature, made with the model.
    [[nodiscard]] virtual const Scanners &scanners() const = 0;
    /// For the program's end: the scanners stop, a request that waits for them ends at once, and
    /// requests queued after it do nothing.
    virtual void stop() {}
};
using HelperAppModelPtr = std::shared_ptr<HelperAppModel>;

} // namespace purgo::helper
