#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The kind prefixes of unique identifiers, in the order the builder tries them.
enum class DomainIdentifierPrefix { BundleDomain, CustomDomain, GroupDomain, ChildDomain };

/// "bi:", "c:", "g:", "ch:".
[[nodiscard]] QString rawValue(DomainIdentifierPrefix prefix);
/// The prefix whose raw text is exactly `text`.
[[nodiscard]] std::optional<DomainIdentifierPrefix> domainIdentifierPrefixFromRawValue(const QString &text);

/// The name of an application, a knowledge-base domain or an application group. Its text form,
/// the unique identifier, is a kind prefix and the kind's key; identifiers are equal exactly when
/// their unique identifiers are equal texts, never by object identity.
///
/// Identifiers are immutable and may be shared between threads.
class DomainIdentifier
{
public:
    virtual ~DomainIdentifier() = default;

    [[nodiscard]] virtual const QString &uniqueIdentifier() const = 0;

    /// True when `other` is present and its unique identifier equals this one's (case-sensitive).
    [[nodiscard]] bool isSame(const DomainIdentifier *other) const
    {
        return other && other->uniqueIdentifier() == uniqueIdentifier();
    }
    [[nodiscard]] bool isSame(const std::shared_ptr<const DomainIdentifier> &other) const { return isSame(other.get()); }
};

using DomainIdentifierPtr = std::shared_ptr<const DomainIdentifier>;

/// The four concrete kinds: each knows its prefix and can be made again from the text after it.
class RestorableDomainIdentifier
{
public:
    virtual ~RestorableDomainIdentifier() = default;
    [[nodiscard]] virtual DomainIdentifierPrefix kindPrefix() const = 0;
};

/// The base of every kind: stores the prefix's raw text followed directly by the key.
class DefaultDomainIdentifier : public DomainIdentifier, public RestorableDomainIdentifier
{
public:
    [[nodiscard]] const QString &uniqueIdentifier() const final { return m_uniqueIdentifier; }
    [[nodiscard]] DomainIdentifierPrefix kindPrefix() const final { return m_prefix; }

protected:
    DefaultDomainIdentifier(DomainIdentifierPrefix prefix, const QString &identifier)
        : m_prefix(prefix)
        , m_uniqueIdentifier(rawValue(prefix) + identifier)
    {
    }

private:
    DomainIdentifierPrefix m_prefix;
    QString m_uniqueIdentifier;
};

class DomainBundleIdentifier;
class DomainCustomIdentifier;
class DomainGroupIdentifier;
class DomainChildIdentifier;
using DomainBundleIdentifierPtr = std::shared_ptr<const DomainBundleIdentifier>;
using DomainCustomIdentifierPtr = std::shared_ptr<const DomainCustomIdentifier>;
using DomainGroupIdentifierPtr = std::shared_ptr<const DomainGroupIdentifier>;
using DomainChildIdentifierPtr = std::shared_ptr<const DomainChildIdentifier>;

/// An application by its bundle identifier: "bi:" + the identifier in lower case.
class DomainBundleIdentifier final : public DefaultDomainIdentifier
{
    struct Private
    {
    };

public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::BundleDomain;

    /// `initWithBundleId:`: nothing for an absent or empty text.
    [[nodiscard]] static DomainBundleIdentifierPtr make(const std::optional<QString> &bundleId);
    /// The same construction from the text after the prefix.
    [[nodiscard]] static DomainBundleIdentifierPtr initWithRestoreData(const QString &data) { return make(data); }

    DomainBundleIdentifier(Private, const QString &bundleId);

    /// As passed in (letter case kept).
    [[nodiscard]] const QString &bundleIdentifier() const { return m_bundleIdentifier; }

private:
    QString m_bundleIdentifier;
};

/// An application without a bundle identifier: "c:" + the application key in lower case.
class DomainCustomIdentifier final : public DefaultDomainIdentifier
{
    struct Private
    {
    };

public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::CustomDomain;

    /// `init:`: nothing for an absent text; an empty text gives "c:".
    [[nodiscard]] static DomainCustomIdentifierPtr make(const std::optional<QString> &appId);
    [[nodiscard]] static DomainCustomIdentifierPtr initWithRestoreData(const QString &data) { return make(data); }

    DomainCustomIdentifier(Private, const QString &appId);

    /// The key in lower case.
    [[nodiscard]] const QString &appId() const { return m_appId; }

private:
    QString m_appId;
};

/// A group of applications: "g:" + the group key unchanged (an empty key is accepted).
class DomainGroupIdentifier final : public DefaultDomainIdentifier
{
    struct Private
    {
    };

public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::GroupDomain;

    [[nodiscard]] static DomainGroupIdentifierPtr make(const std::optional<QString> &groupId);
    [[nodiscard]] static DomainGroupIdentifierPtr initWithRestoreData(const QString &data) { return make(data); }

    DomainGroupIdentifier(Private, const QString &groupId);

    [[nodiscard]] const QString &groupId() const { return m_groupId; }

private:
    QString m_groupId;
};

/// An application shown inside an application group: "ch:" + the application's unique
/// identifier + "<<<" + the group's unique identifier.
class DomainChildIdentifier final : public DefaultDomainIdentifier
{
    struct Private
    {
    };

public:
    static constexpr DomainIdentifierPrefix prefix = DomainIdentifierPrefix::ChildDomain;
    static inline const QString separator = QStringLiteral("<<<");

    /// Null only when either argument is null.
    [[nodiscard]] static DomainChildIdentifierPtr make(const DomainIdentifierPtr &independent,
                                                      const DomainGroupIdentifierPtr &parent);
    /// From the text after "ch:": exactly two parts separated by "<<<", the first a restorable
    /// unique identifier, the second a group's; anything else gives nothing.
    [[nodiscard]] static DomainChildIdentifierPtr initWithRestoreData(const QString &data);

    DomainChildIdentifier(Private, DomainIdentifierPtr independent, DomainGroupIdentifierPtr parent);

    [[nodiscard]] const DomainIdentifierPtr &independentDomainIdentifier() const { return m_independent; }
    [[nodiscard]] const DomainGroupIdentifierPtr &parentDomainIdentifier() const { return m_parent; }

private:
    DomainIdentifierPtr m_independent;
    DomainGroupIdentifierPtr m_parent;
};

/// Gives an application bundle without a bundle identifier the custom identifier of the first
/// custom domain definition its Info dictionary satisfies.
class CustomDomainIdentifierProvider
{
public:
    virtual ~CustomDomainIdentifierProvider() = default;
    [[nodiscard]] virtual DomainIdentifierPtr idForBundleWithoutIdAtPath(const QString &path) const = 0;
};

/// The games library's bundle identifier of an application that has none of its own.
class GamesBundleIdentifierSource
{
public:
    virtual ~GamesBundleIdentifierSource() = default;
    [[nodiscard]] virtual std::optional<QString> bundleIdForAppAtPath(const QString &path) const = 0;
};

/// Turns an application bundle, a bundle identifier or a saved unique identifier into an
/// identifier.
///
/// Thread-safe: the separation engine's workers and the main thread use the shared builder at
/// once; the path table and the providers are guarded by one lock, held only for a map
/// operation (bundles are read and providers asked outside it).
///
///     auto id = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(path);
///     auto same = DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier(id->uniqueIdentifier());
class DomainIdentifierBuilder final
{
public:
    using Prefix = DomainIdentifierPrefix;

    DomainIdentifierBuilder() = default;
    DomainIdentifierBuilder(const DomainIdentifierBuilder &) = delete;
    DomainIdentifierBuilder &operator=(const DomainIdentifierBuilder &) = delete;

    /// The process-wide builder, created on first read with an empty table and no provider.
    [[nodiscard]] static std::shared_ptr<DomainIdentifierBuilder> shared();
    static void setShared(std::shared_ptr<DomainIdentifierBuilder> builder);

    /// Replacing the provider keeps the identifiers already given to paths.
    void setCustomDomainIdentifierProvider(std::shared_ptr<const CustomDomainIdentifierProvider> provider);

    /// The games library asked for bundles without an identifier (none by default).
    void setGamesBundleIdentifierSource(std::shared_ptr<const GamesBundleIdentifierSource> source);
    /// Whether the program has set it.
    [[nodiscard]] bool hasGamesBundleIdentifierSource() const;

    /// The identifier of the application bundle at `path`: its bundle identifier; nothing for a
    /// missing bundle or a script droplet without one; the games library's identifier; else
    /// the custom identifier the path first received (from the provider, or a random one).
    [[nodiscard]] DomainIdentifierPtr findIdentifierForBundleAt(const std::optional<QString> &path);

    /// Nothing for an empty text.
    [[nodiscard]] DomainBundleIdentifierPtr findIdentifierForBundleIdentifier(const QString &bundleIdentifier) const;

    /// The identifier a saved unique identifier names, or nothing.
    [[nodiscard]] DomainIdentifierPtr
    restoreDomainIdentifierByUniqueIdentifier(const std::optional<QString> &uniqueIdentifier) const;

    /// The same without a builder (restoring needs no state).
    [[nodiscard]] static DomainIdentifierPtr restore(const QString &uniqueIdentifier);

private:
    DomainIdentifierPtr customIdentifierForPath(const QString &path);

    mutable std::mutex m_lock;
    std::shared_ptr<const CustomDomainIdentifierProvider> m_provider;
    std::shared_ptr<const GamesBundleIdentifierSource> m_games;
    QHash<QString, DomainIdentifierPtr> m_customIdentifiersTable; // entries are never removed
};

} // namespace purgo
