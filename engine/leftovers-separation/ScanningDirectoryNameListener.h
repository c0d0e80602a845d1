#pragma once

#include <QtCore/QString>

namespace purgo {

/// The scanning screen's progress listener: the folder the application search is reading, and
/// the moment the search for service files begins. Called on the separation's working queue.
class ScanningDirectoryNameListener
{
public:
    virtual ~ScanningDirectoryNameListener() = default;
    virtual void onScanningDirectoryChangedWithDirectoryName(const QString &name) = 0;
    virtual void onStartSearchingForDependencies() = 0;
};

} // namespace purgo
