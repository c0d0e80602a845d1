#pragma once

#include <QtCore/QString>

#include <memory>

namespace purgo {

class ScanProgressItem;

/// Told when a screen's scan progress changes; always called on the main thread.
class ScanProgressItemListener
{
public:
    virtual ~ScanProgressItemListener() = default;
    virtual void onScanProgressChanged(const std::shared_ptr<ScanProgressItem> &item) = 0;
};

/// The scan progress of one screen (its `scanProgressItem`), which the main window's bottom bar
/// shows as a line of text and a spinning indicator while a scan runs.
class ScanProgressItem
{
public:
    virtual ~ScanProgressItem() = default;

    [[nodiscard]] virtual bool isScanning() const = 0;
    /// The progress line; empty when there is nothing to show.
    [[nodiscard]] virtual QString progressDescription() const = 0;
    /// The listener, held weakly; null once it has gone.
    [[nodiscard]] virtual std::shared_ptr<ScanProgressItemListener> listener() const = 0;
    /// Replaces the listener; setting it tells it nothing.
    virtual void setListener(const std::weak_ptr<ScanProgressItemListener> &listener) = 0;
};

} // namespace purgo
