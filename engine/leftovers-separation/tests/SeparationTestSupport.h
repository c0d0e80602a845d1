#pragma once

// Fixtures of the separation engine's tests: engines with test services over a knowledge base
// made from a rule document, a delegate that records what the engine reports, and a fake of the
// applications model the group entries are made in.

#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SeparationAppsModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace purgo::test {

/// The node of a bundle identifier, not created; null when missing.
[[nodiscard]] inline BundleTreeNodePtr nodeOf(const DependenciesTreeSeparatorPtr &engine, const QString &bundleId)
{
    return engine->getTreeWithDomainIdentifier(DomainBundleIdentifier::make(bundleId), false);
}

/// The item a node holds at a path, or null.
[[nodiscard]] inline DepFileItemPtr heldBy(const BundleTreeNodePtr &node, const QString &path)
{
    return node ? node->getDependencies().value(path) : nullptr;
}

/// What an engine reported; survives its delegate.
struct SeparationLog
{
    struct App
    {
        QString path;
        QString domain;
        bool visible = false;
    };
    struct Files
    {
        QString domain; ///< "<domain> (uncertain)" for the files of uncertain ownership
        QStringList paths; // sorted
        bool skipLeftover = false;
        QHash<QString, QString> notes; ///< path → why it is uncertain
    };

    mutable std::mutex lock;
    std::vector<App> apps;
    std::vector<Files> files;
    int completions = 0;

    [[nodiscard]] QStringList appPaths() const;
    /// The files reported for a unique identifier (all reports together, sorted); empty when none.
    [[nodiscard]] QStringList filesOf(const QString &domain) const;
    [[nodiscard]] QStringList reportedDomains() const;
    [[nodiscard]] bool skipLeftoverOf(const QString &domain) const;
};

/// Records every report; with `holdGroup` it enters the dispatch group and leaves it only from
/// the main queue, as the application search does.
class RecordingSeparatorDelegate final : public DependenciesTreeSeparatorDelegate
{
public:
    explicit RecordingSeparatorDelegate(std::shared_ptr<SeparationLog> log) : m_log(std::move(log)) {}

    void foundAppInfo(const std::shared_ptr<BundleDepFileItem> &bundle, const DomainIdentifierPtr &identifier,
                      bool isVisibleByUser) override;
    void foundDependendencies(const std::vector<std::shared_ptr<DepFileItem>> &items, const DomainIdentifierPtr &identifier,
                              bool isSkipLeftover, const std::optional<platform::DispatchGroup> &group) override;
    void onDependenciesTreeSeparatorComplete() override;

    bool holdGroup = false;

private:
    std::shared_ptr<SeparationLog> m_log;
};

/// An applications model of plain entries: every identifier the test adds has an entry.
class FakeSeparationModel final : public SeparationAppsModel
{
public:
    void finishConfigurationOfAllItems() override { ++finishedConfigurations; }
    AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsGroupInfo> &info) override;
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const override;
    bool isInApplicationsList(const AppsContainerPtr &item) const override { return !outsideList.contains(item.get()); }
    bool hasAppInfoDependency(const AppsContainerPtr &item) const override { return withAppInfo.contains(item.get()); }
    void forceRemoveFromModelAppItem(const AppsContainerPtr &item) override { forceRemoved.append(item->displayName()); }
    void removeFromModelAppItem(const AppsContainerPtr &item) override { removed.append(item->displayName()); }
    void removeDuplicateRemains() override { ++duplicateRemovals; }

    /// Groups made from information with these identifiers hold an application-information item.
    QSet<QString> groupsWithAppInfo;
    QHash<QString, FakeEntryPtr> entries;
    QSet<const AppsContainer *> outsideList;
    QSet<const AppsContainer *> withAppInfo;
    QStringList groupsMade;
    QStringList forceRemoved;
    QStringList removed;
    int finishedConfigurations = 0;
    int duplicateRemovals = 0;
};

/// A test folder of its own, an empty home Library and Desktop, and engines made with test
/// services: a knowledge base from `m_kbBody`, no application search, no game library, the
/// system domains of `m_systemDomains`, statuses kept in `m_statuses`.
class SeparationFixture : public ModelFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The knowledge base of a rule document body (empty: no rules, records or groups).
    std::shared_ptr<KnowledgeBase> knowledgeBase(const QByteArray &body);
    /// The fixture's services: `m_services` with every test default filled in.
    DependenciesTreeSeparatorServices testServices();
    /// A new engine with the fixture's services, ready for a scan (group tree, skip tree).
    DependenciesTreeSeparatorPtr makeEngine();
    /// A full scan on the calling thread: the applications and identifiers the fake search finds,
    /// then every search step; the main queue is drained afterwards.
    void runFullScan(const DependenciesTreeSeparatorPtr &engine, const QStringList &apps, const QStringList &identifiers = {});

    /// A path in the home folder; `homeFile` and `homeFolder` make it.
    [[nodiscard]] static QString home(const QString &relative);
    static QString homeFile(const QString &relative, const QByteArray &data = "x");
    static QString homeFolder(const QString &relative);
    /// An application bundle in the home folder.
    QString homeBundle(const QString &relative, const QString &bundleId);

    QByteArray m_kbBody;
    QStringList m_foundApps;
    QStringList m_foundIdentifiers;
    /// Identifiers the application search met with a strong application reference (a container).
    QStringList m_foundStrongIdentifiers;
    QSet<QString> m_systemDomains;
    QStringList m_skipPaths;
    QStringList m_changedIds;
    QStringList m_statuses;
    QStringList m_safariScans;
    std::mutex m_statusLock;
    DependenciesTreeSeparatorServices m_services;
    std::shared_ptr<SeparationLog> m_log = std::make_shared<SeparationLog>();
    std::shared_ptr<RecordingSeparatorDelegate> m_delegate;
    std::shared_ptr<FakeSeparationModel> m_model = std::make_shared<FakeSeparationModel>();

private:
    QString m_kbFolder;
};

} // namespace purgo::test
