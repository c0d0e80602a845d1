#pragma once

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace purgo {

/// An application updated through an appcast feed.
struct KBSparkleItem
{
    std::optional<QUrl> feedURL;
    QMap<QString, QString> feedURLParameters;
    QStringList parametersOrder;
    std::optional<QString> feedURLKey;
};

/// An Electron application (update metadata in a YAML file).
struct KBElectronItem
{
    std::optional<QUrl> url;
    std::optional<QString> ymlFileName;
    QStringList urlComponents;
    QMap<QString, QString> feedURLParameters;
    QStringList parametersOrder;
    QMap<QString, QString> httpHeaders;
    bool skip = false;
};

/// Where an entry's release notes are: a page and the two markers between which they stand
/// (both may hold "@version", replaced by a version before the search).
struct UpdaterKBItem
{
    std::optional<QUrl> releaseNotesURL;
    std::optional<QString> releadeNotesKeyWordFrom;
    std::optional<QString> releadeNotesKeyWordTo;
};

/// An application updated through a Squirrel-style JSON feed.
struct KBSquirrelItem : UpdaterKBItem
{
    QUrl url;
    QMap<QString, QString> feedURLParameters;
    QStringList parametersOrder;
    QMap<QString, QString> httpHeaders;
};

/// A Homebrew cask.
struct BrewKBItem
{
    QString token;
    bool useBuild = false;
    bool installer = false;
    bool skip = false;
};

/// An application released on GitHub (the knowledge base sets no release notes for it).
struct KBGitHubBasedItem : UpdaterKBItem
{
    QString bundleID;
    QString name;
    QString owner;
    QString repo;
    bool useVPrefix = false;
    QString minOS;
};

/// The application-update entries of the rule file, keyed by bundle identifier (exactly).
class UpdaterKBInfo
{
public:
    virtual ~UpdaterKBInfo() = default;
    [[nodiscard]] virtual std::optional<KBSparkleItem> kbSparkleItemFor(const QString &bundleId) const = 0;
    [[nodiscard]] virtual std::optional<KBElectronItem> kbElectronleItemFor(const QString &bundleId) const = 0;
    [[nodiscard]] virtual std::optional<KBSquirrelItem> kbSquirrelItemFor(const QString &bundleId) const = 0;
    [[nodiscard]] virtual std::optional<KBGitHubBasedItem> gitHubBasedItemFor(const QString &bundleId) const = 0;
    /// The exact entry, else the first pattern entry (in order) whose pattern is found in the
    /// identifier; patterns that do not compile are passed over.
    [[nodiscard]] virtual std::optional<BrewKBItem> brewKBItemFor(const QString &bundleId) const = 0;
};

class UpdaterKBInfoImpl final : public UpdaterKBInfo
{
public:
    /// A Homebrew entry found by pattern: the pattern, compiled once, and its item.
    struct BrewPatternEntry
    {
        QString pattern;
        QRegularExpression expression;
        BrewKBItem item;
    };

    QHash<QString, KBSparkleItem> sparkleItems;
    QHash<QString, KBElectronItem> electronItems;
    QHash<QString, KBSquirrelItem> squirrelItems;
    QHash<QString, BrewKBItem> brewUpdateTokens;
    /// Pattern entries in document order; fill through `addBrewPattern`.
    std::vector<BrewPatternEntry> brewBundleIDRegex;
    QHash<QString, KBGitHubBasedItem> githubBasedItems;

    /// Appends a pattern entry, compiled now; a pattern already present keeps its place and
    /// takes the new item.
    void addBrewPattern(const QString &pattern, const BrewKBItem &item);

    [[nodiscard]] std::optional<KBSparkleItem> kbSparkleItemFor(const QString &bundleId) const override;
    [[nodiscard]] std::optional<KBElectronItem> kbElectronleItemFor(const QString &bundleId) const override;
    [[nodiscard]] std::optional<KBSquirrelItem> kbSquirrelItemFor(const QString &bundleId) const override;
    [[nodiscard]] std::optional<KBGitHubBasedItem> gitHubBasedItemFor(const QString &bundleId) const override;
    [[nodiscard]] std::optional<BrewKBItem> brewKBItemFor(const QString &bundleId) const override;

    /// The release-notes page of the one Squirrel application with built-in notes markers: the
    /// setting "UpdaterSlackReleaseNotesURL" of the standard suite, else the vendor's page.
    [[nodiscard]] static QUrl slackReleaseNotesURL();
    static inline const QString SlackReleaseNotesURLKey = QStringLiteral("UpdaterSlackReleaseNotesURL");

private:
    QHash<QString, std::size_t> m_brewPatternIndex; // pattern → its place in brewBundleIDRegex
};

/// Reads the "updater" element of the rule document once.
class KBXMLUpdater final
{
    struct Private
    {
    };

public:
    /// Nothing for a missing element or one not named "updater". `appleSilicon` picks the
    /// "arm_" variants of attributes (else "intel_").
    [[nodiscard]] static std::shared_ptr<const KBXMLUpdater> make(const pugi::xml_node &element, bool appleSilicon);
    KBXMLUpdater(Private, pugi::xml_node element, bool appleSilicon);

    [[nodiscard]] std::shared_ptr<const UpdaterKBInfo> updateInfo() const { return m_collector; }
    [[nodiscard]] const UpdaterKBInfoImpl &upddateInfoCollector() const { return *m_collector; }

    /// True when this machine counts as Apple silicon: `MachineInfo::isAppleSilicon`, the one
    /// place the program asks the processor.
    [[nodiscard]] static bool isAppleSilicon();

private:
    std::shared_ptr<UpdaterKBInfoImpl> m_collector;
};

} // namespace purgo
