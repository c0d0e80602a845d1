#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo {

class AppDependencyItem;
class AppsContainer;

/// Where the refresh finds the model's objects; an empty member uses the shared one (the
/// dependency-item cache, the shared applications list manager).
struct BundleChangeRefreshSources
{
    std::function<std::shared_ptr<AppDependencyItem>(const QString &path)> cachedDependencyItem;
    std::function<std::shared_ptr<AppsContainer>(const QString &path)> appItemForPath;
};

/// Brings the list up to date for one application whose bundle changed on disk (for instance
/// updated by other means): its bundle item reads name and version again, and the application
/// that owns it has its sizes counted again and is told that its paths changed. A path the model
/// does not know changes nothing. Runs on the caller's thread.
void refreshApplicationAfterBundleChange(const QString &path, const BundleChangeRefreshSources &sources = {});

} // namespace purgo
