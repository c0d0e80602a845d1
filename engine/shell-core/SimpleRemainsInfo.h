#pragma once

#include "engine/kb/core/LibraryPlaces.h"
#include "engine/removal-review/RemoveRequests.h"

#include "platform/Bundle.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

class KnowledgeBaseSimpleSearchInfo;
class SimpleRemainsInfo;
class SimpleSizeCalculationTask;

/// Told whenever the total size of a `SimpleRemainsInfo` grows (on the main thread).
class SimpleRemainsInfoListener
{
public:
    virtual ~SimpleRemainsInfoListener() = default;
    virtual void onSimpleRemainsInfoChanged(SimpleRemainsInfo &info) = 0;
};

/// The leftovers one application bundle typically leaves in the user's Library, found at a
/// fixed list of places without the full scan, with their sizes totalled as they are measured.
/// The main program uses it for applications in a removal request that were never scanned; the
/// Trash monitor for the application moved to the Trash.
///
///     auto info = SimpleRemainsInfo::make(bundle, listener);   // paths complete on return
///     QList<PathForRemovePtr> all;
///     info->addRemoveObjectPathsToArray(all);
///
/// Paths are found on the caller's thread; sizes arrive later on the main thread.
class SimpleRemainsInfo final : public std::enable_shared_from_this<SimpleRemainsInfo>
{
    struct Private
    {
    };

public:
    /// Starts measuring one path (the shared size calculation by default; tests and the bench
    /// give their own).
    using SizeStarter = std::function<void(const std::shared_ptr<SimpleSizeCalculationTask> &task)>;

    /// `initWithBundle:withListener:`: no bundle gives no object. The bundle itself and its
    /// leftovers are added before this returns (none for a bundle whose identifier is actually
    /// the system's). The listener is held weakly. The leftovers are looked for in the Library's
    /// `places` by the names each keeps a product's entries under (null: the shipped rule
    /// document's places).
    [[nodiscard]] static std::shared_ptr<SimpleRemainsInfo> make(const platform::BundlePtr &bundle,
                                                                 const std::weak_ptr<SimpleRemainsInfoListener> &listener,
                                                                 SizeStarter sizeStarter = {}, LibraryPlacesPtr places = nullptr);
    SimpleRemainsInfo(Private, const platform::BundlePtr &bundle, std::weak_ptr<SimpleRemainsInfoListener> listener,
                      SizeStarter sizeStarter, LibraryPlacesPtr places);

    /// Adds every related item of a knowledge-base search with its group type.
    void appendKnowledgeBaseInfo(const KnowledgeBaseSimpleSearchInfo &info);
    /// Appends the bundle's paths, then the leftovers'.
    void addRemoveObjectPathsToArray(QList<PathForRemovePtr> &array) const;
    /// The measured size of every path: the bundles' and the leftovers'.
    [[nodiscard]] quint64 getTotalSize() const;
    /// The measured size of the leftovers alone, what the application left behind: the bundles
    /// (in the Trash, say) are not counted. Measured as the list measures, so Remaining Files
    /// shows the same size for the same files.
    [[nodiscard]] quint64 getRemainsSize() const;

    /// The name the leftovers are searched by: "CFBundleExecutable", else the bundle's file name
    /// without extension.
    [[nodiscard]] const QString &appName() const { return m_sBundleName; }
    /// The name shown for the application: `shownNameOf` its bundle.
    [[nodiscard]] const QString &displayName() const { return m_displayName; }
    [[nodiscard]] const QString &mainPath() const { return m_mainPath; }
    [[nodiscard]] const QString &bundleId() const { return m_sBundleID; }

    /// Calls `okBlock` only when no other copy of the application is installed: none registered
    /// outside "/Volumes" and the Trash, and none found in "/Applications" or "~/Applications".
    /// The application's name as it is shown: the bundle's "CFBundleDisplayName", else its
    /// "CFBundleName" (each only when it is text with something besides blanks), else the display
    /// name of the bundle's path without ".app", else "CFBundleExecutable" as the last resort. As
    /// written: the case is left as the bundle gives it.
    [[nodiscard]] static QString shownNameOf(const platform::Bundle &bundle);

    static void calculateIsCanShowNotificationForBundleWithID(const QString &bundleId, std::function<void()> okBlock);

    /// Called when a measured size arrives, of a leftover or of a bundle.
    void addCalculatedSize(quint64 size, bool isRemains = true);
    /// Adds another copy of the application (same identifier; others are ignored) with its size.
    void addBundle(const platform::Bundle &bundle);

private:
    /// The bundle's identifier is the system's, judged without "Show system applications".
    [[nodiscard]] bool isSystemBundle() const;
    void findRemains();
    void addPathForRemove(const QString &path, std::int32_t type);
    void addPrefixMatches(const QString &folder, const QString &name, std::int32_t type, bool applicationNameRule);

    std::weak_ptr<SimpleRemainsInfoListener> m_pListener;
    QString m_sBundleID;
    QString m_sBundleName;
    QString m_displayName;
    QList<PathForRemovePtr> m_arrAppObjectPaths;
    QList<PathForRemovePtr> m_arrRemainsObjectPaths;
    quint64 m_nTotalSize = 0;
    quint64 m_remainsSize = 0;
    QString m_homePath;
    QString m_mainPath;
    QSet<QString> m_addedPaths;
    SizeStarter m_sizeStarter;
    LibraryPlacesPtr m_places;
    mutable std::mutex m_mutex;
};

} // namespace purgo
