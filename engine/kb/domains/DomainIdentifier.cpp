/*
 * Builds the prefixed text identifiers of applications and groups, and turns such texts back into
 * objects. The make functions return null for input they can't name, so callers must test the
 * pointer. For a bundle on disk the builder tries its own bundle identifier, then the games
 * source, then a custom identifier remembered by path. Restoring goes the other way: the prefix
 * selects the kind, and a child text is split and each part restored through the same function.
 * One lock guards the shared builder pointer, another inside each builder guards its sources and
 * path table.
 */
#include "engine/kb/domains/DomainIdentifier.h"

#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/BundleExtensions.h"

#include <QtCore/QUuid>

namespace purgo {

QString rawValue(DomainIdentifierPrefix prefix)
{
    switch (prefix) {
    case DomainIdentifierPrefix::BundleDomain:
        return QStringLiteral("bi:");
    case DomainIdentifierPrefix::CustomDomain:
        return QStringLiteral("c:");
    case DomainIdentifierPrefix::GroupDomain:
        return QStringLiteral("g:");
    case DomainIdentifierPrefix::ChildDomain:
        return QStringLiteral("ch:");
    }
    return {};
}

// The whole text must match: "bi:" gives BundleDomain, while "bi" and "bi:org" give nothing.
std::optional<DomainIdentifierPrefix> domainIdentifierPrefixFromRawValue(const QString &text)
{
    for (const auto prefix : {DomainIdentifierPrefix::BundleDomain, DomainIdentifierPrefix::CustomDomain,
                              DomainIdentifierPrefix::GroupDomain, DomainIdentifierPrefix::ChildDomain}) {
        if (rawValue(prefix) == text)
            return prefix;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

DomainBundleIdentifier::DomainBundleIdentifier(Private, const QString &bundleId)
    : DefaultDomainIdentifier(prefix, bundleId.toLower())
    , m_bundleIdentifier(bundleId)
{
}

// For "Org.Example.App" the unique identifier is "bi:org.example.app", while bundleIdentifier()
// keeps the capitals. An identifier restored from that text has only the lower-case form, so
// compare with isSame and not by bundleIdentifier().
DomainBundleIdentifierPtr DomainBundleIdentifier::make(const std::optional<QString> &bundleId)
{
    if (!bundleId || bundleId->isEmpty())
        return nullptr;
    return std::make_shared<const DomainBundleIdentifier>(Private{}, *bundleId);
}

DomainCustomIdentifier::DomainCustomIdentifier(Private, const QString &appId)
    : DefaultDomainIdentifier(prefix, appId.toLower())
    , m_appId(appId.toLower())
{
}

DomainCustomIdentifierPtr DomainCustomIdentifier::make(const std::optional<QString> &appId)
{
    if (!appId)
        return nullptr;
    return std::make_shared<const DomainCustomIdentifier>(Private{}, *appId);
}

// The key keeps its letter case, unlike bundle and custom keys, so "g:Work" and "g:work" are
// different groups.
DomainGroupIdentifier::DomainGroupIdentifier(Private, const QString &groupId)
    : DefaultDomainIdentifier(prefix, groupId)
    , m_groupId(groupId)
{
}

DomainGroupIdentifierPtr DomainGroupIdentifier::make(const std::optional<QString> &groupId)
{
    if (!groupId)
        return nullptr;
    return std::make_shared<const DomainGroupIdentifier>(Private{}, *groupId);
}

// Both pointers must be non-null, which make checks first. The base class is initialised before
// the members, so the two unique identifiers are read before the pointers are moved away.
DomainChildIdentifier::DomainChildIdentifier(Private, DomainIdentifierPtr independent, DomainGroupIdentifierPtr parent)
    : DefaultDomainIdentifier(prefix, independent->uniqueIdentifier() + separator + parent->uniqueIdentifier())
    , m_independent(std::move(independent))
    , m_parent(std::move(parent))
{
}

DomainChildIdentifierPtr DomainChildIdentifier::make(const DomainIdentifierPtr &independent,
                                                    const DomainGroupIdentifierPtr &parent)
{
    if (!independent || !parent)
        return nullptr;
    return std::make_shared<const DomainChildIdentifier>(Private{}, independent, parent);
}

DomainChildIdentifierPtr DomainChildIdentifier::initWithRestoreData(const QString &data)
{
    // The text "bi:org.example.app<<<g:work" splits into two parts, each still with its own
    // prefix, which is what restore needs. A text without the separator gives one part and is
    // refused.
    const QStringList parts = data.split(separator);
    if (parts.size() != 2)
        return nullptr;
    auto independent = DomainIdentifierBuilder::restore(parts.at(0));
    if (!independent)
        return nullptr;
    auto parent = std::dynamic_pointer_cast<const DomainGroupIdentifier>(DomainIdentifierBuilder::restore(parts.at(1)));
    if (!parent)
        return nullptr;
    return make(independent, parent);
}

// ---------------------------------------------------------------------------------------------

namespace {

std::mutex g_sharedLock;

// Returns a reference to the pointer itself, so callers hold g_sharedLock for as long as they use
// it.
std::shared_ptr<DomainIdentifierBuilder> &sharedBuilder()
{
    static std::shared_ptr<DomainIdentifierBuilder> builder;
    return builder;
}

} // namespace

// Creates a builder whenever the pointer is empty, so after setShared(nullptr) the next call
// starts with a fresh path table. The returned copy keeps its builder alive even if setShared
// replaces it later.
std::shared_ptr<DomainIdentifierBuilder> DomainIdentifierBuilder::shared()
{
    std::lock_guard guard(g_sharedLock);
    auto &builder = sharedBuilder();
    if (!builder)
        builder = std::make_shared<DomainIdentifierBuilder>();
    return builder;
}

void DomainIdentifierBuilder::setShared(std::shared_ptr<DomainIdentifierBuilder> builder)
{
    std::lock_guard guard(g_sharedLock);
    sharedBuilder() = std::move(builder);
}

void DomainIdentifierBuilder::setCustomDomainIdentifierProvider(std::shared_ptr<const CustomDomainIdentifierProvider> provider)
{
    std::lock_guard guard(m_lock);
    m_provider = std::move(provider);
}

void DomainIdentifierBuilder::setGamesBundleIdentifierSource(std::shared_ptr<const GamesBundleIdentifierSource> source)
{
    std::lock_guard guard(m_lock);
    m_games = std::move(source);
}

bool DomainIdentifierBuilder::hasGamesBundleIdentifierSource() const
{
    std::lock_guard guard(m_lock);
    return m_games != nullptr;
}

DomainIdentifierPtr DomainIdentifierBuilder::findIdentifierForBundleAt(const std::optional<QString> &path)
{
    if (!path)
        return nullptr;
    const platform::BundlePtr bundle = BundleExtensions::applicationBundleAtPath(*path);
    if (!bundle)
        return nullptr;
    const QString bundleId = bundle->bundleIdentifier();
    if (!bundleId.isEmpty())
        return DomainBundleIdentifier::make(bundleId);
    // Checked after the bundle identifier, so a droplet that has one is still named by it.
    if (BundleUtils::hasDpltSignature(*bundle)) // a script droplet
        return nullptr;

    // The pointer is copied under the lock and used after it, so a slow lookup doesn't block other
    // threads and a replaced source lives until this call is done with it.
    std::shared_ptr<const GamesBundleIdentifierSource> games;
    {
        std::lock_guard guard(m_lock);
        games = m_games;
    }
    if (games) {
        if (const auto gameId = games->bundleIdForAppAtPath(*path))
            return DomainBundleIdentifier::make(*gameId); // an empty text gives nothing
    }
    return customIdentifierForPath(*path);
}

DomainIdentifierPtr DomainIdentifierBuilder::customIdentifierForPath(const QString &path)
{
    std::shared_ptr<const CustomDomainIdentifierProvider> provider;
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_customIdentifiersTable.constFind(path); it != m_customIdentifiersTable.constEnd())
            return *it;
        provider = m_provider;
    }

    // A null answer from the provider isn't kept as such: a random key takes its place and is
    // stored, so later calls for this path no longer ask the provider.
    DomainIdentifierPtr identifier = provider ? provider->idForBundleWithoutIdAtPath(path) : nullptr;
    if (!identifier) {
        const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(QLatin1Char('-'));
        identifier = DomainCustomIdentifier::make(random);
    }

    std::lock_guard guard(m_lock);
    // Another thread may have named the same path meanwhile: the first identifier stays.
    const auto it = m_customIdentifiersTable.constFind(path);
    if (it != m_customIdentifiersTable.constEnd())
        return *it;
    m_customIdentifiersTable.insert(path, identifier);
    return identifier;
}

DomainBundleIdentifierPtr DomainIdentifierBuilder::findIdentifierForBundleIdentifier(const QString &bundleIdentifier) const
{
    return DomainBundleIdentifier::make(bundleIdentifier);
}

DomainIdentifierPtr
DomainIdentifierBuilder::restoreDomainIdentifierByUniqueIdentifier(const std::optional<QString> &uniqueIdentifier) const
{
    if (!uniqueIdentifier)
        return nullptr;
    return restore(*uniqueIdentifier);
}

// The order of the tests doesn't change the result, since no prefix begins another: "ch:" has an
// "h" where "c:" has its colon. Once a prefix matches, its kind decides alone: "bi:" with nothing
// after it gives null, while "c:" gives an identifier with an empty key.
DomainIdentifierPtr DomainIdentifierBuilder::restore(const QString &text)
{
    const auto rest = [&](DomainIdentifierPrefix prefix) -> std::optional<QString> {
        const QString raw = rawValue(prefix);
        if (!text.startsWith(raw))
            return std::nullopt;
        return text.mid(raw.size());
    };
    if (const auto data = rest(DomainBundleIdentifier::prefix))
        return DomainBundleIdentifier::initWithRestoreData(*data);
    if (const auto data = rest(DomainCustomIdentifier::prefix))
        return DomainCustomIdentifier::initWithRestoreData(*data);
    if (const auto data = rest(DomainGroupIdentifier::prefix))
        return DomainGroupIdentifier::initWithRestoreData(*data);
    if (const auto data = rest(DomainChildIdentifier::prefix))
        return DomainChildIdentifier::initWithRestoreData(*data);
    return nullptr;
}

} // namespace purgo
