#pragma once

#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/KBXMLUpdaterPlaceholdersResolver.h"
#include "engine/updates-core/UpdaterTypes.h"

#include "engine/kb/core/UpdaterKBInfo.h"
#include "platform/Bundle.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace purgo {

/// Chooses the appcast feed of an application and the resolver that reads it: a feed that the
/// knowledge base prescribes, one of the built-in list of known applications, or the feed that
/// the application's Info.plist names.
///
///     const SUFeedURLReplacer replacer(installedVersion);
///     const SUFeedURLReplacer::Result result = replacer.feedResult(*bundle);
class SUFeedURLReplacer
{
public:
    struct Result
    {
        enum class Kind { defaultURL, replaced, didNotFindURL, none };
        Kind kind = Kind::none;
        /// The application's own feed (`defaultURL`).
        QUrl url;
        /// The chosen feed with its reading rules (`replaced`).
        SparkleSUFeedURLResolverPtr resolver;
    };

    /// The knowledge base's update entries (nothing while none is loaded).
    using KnowledgeBaseInfo = std::function<std::shared_ptr<const UpdaterKBInfo>()>;
    /// The built-in list of known applications: a resolver for the application, or nothing.
    using KnownApplicationResolver = std::function<SparkleSUFeedURLResolverPtr(
        const QString &bundleIdentifier, const platform::Bundle &bundle, const AppVersion &currentVersion)>;

    /// Applications that have no usable appcast feed, whatever their Info.plist says.
    static const QStringList &applicationsWithoutFeed();

    /// A replacer for an application's installed version and build. Empty functions: the shared
    /// knowledge base and the installed list of known applications.
    explicit SUFeedURLReplacer(AppVersion currentVersion, KnowledgeBaseInfo knowledgeBaseInfo = {},
                               PlaceholderFacts facts = PlaceholderFacts::system());

    [[nodiscard]] const AppVersion &currentVersion() const { return m_currentVersion; }

    /// The first that applies: no identifier gives `none`; one of `applicationsWithoutFeed` gives
    /// `didNotFindURL`; the knowledge base's entry (its Info.plist key, else its feed with the
    /// parameters in `parametersOrder`, placeholders filled and values percent-encoded) gives
    /// `replaced`; then the list of known applications; then "SUFeedURL" gives `defaultURL`, and
    /// without it `didNotFindURL`. Never fails.
    [[nodiscard]] Result feedResult(const platform::Bundle &bundle) const;

    /// Installs the list of known applications (start-up wiring); empty: none is known.
    static void setKnownApplicationResolver(KnownApplicationResolver resolver);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasKnownApplicationResolver();

    /// The feed address of a knowledge-base entry with parameters: its query replaced by
    /// name=value for every name of `parametersOrder` that has a value (no query when none has);
    /// nothing when no valid address results.
    [[nodiscard]] static std::optional<QUrl> feedURLWithParameters(const QUrl &feedURL,
                                                                   const QMap<QString, QString> &resolvedParameters,
                                                                   const QStringList &parametersOrder);

private:
    [[nodiscard]] std::optional<QUrl> knowledgeBaseFeed(const platform::Bundle &bundle, const QString &identifier) const;

    AppVersion m_currentVersion;
    KnowledgeBaseInfo m_knowledgeBaseInfo;
    PlaceholderFacts m_facts;
};

} // namespace purgo
