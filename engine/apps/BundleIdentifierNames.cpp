#include "engine/apps/BundleIdentifierNames.h"

#include "engine/kb/core/KnowledgeBase.h"

#include <QtCore/QStringList>

namespace purgo {

namespace {

/// Vendors whose name is the second part of a prefix the knowledge base counts as common.
const QStringList &vendorPrefixes()
{
    static const QStringList prefixes{QStringLiteral("com.doruzo"), QStringLiteral("com.xunlei")};
    return prefixes;
}

} // namespace

QString developerNameFromBundleIdentifier(const QString &bundleIdentifier, const CommonDomainTest &isCommon)
{
    const QString lower = bundleIdentifier.toLower();
    const QStringList parts = lower.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const auto common = [&](const DomainIdentifier &identifier) {
        return isCommon ? isCommon(identifier) : KnowledgeBase::sharedInstance()->isCommonDomainIdentifier(&identifier);
    };
    QString commonPrefix;
    for (qsizetype n = 1; n <= parts.size(); ++n) {
        const QString candidate = parts.first(n).join(QLatin1Char('.'));
        const DomainBundleIdentifierPtr identifier = DomainBundleIdentifier::make(candidate);
        if (!identifier || !common(*identifier))
            break;
        commonPrefix = candidate;
    }
    if (commonPrefix.isEmpty())
        return lower;
    if (vendorPrefixes().contains(commonPrefix))
        commonPrefix = QStringLiteral("com");
    if (commonPrefix == QLatin1String("cookies"))
        return lower;
    if (commonPrefix.size() >= lower.size())
        return lower;
    QString rest = lower.mid(commonPrefix.size());
    if (rest.startsWith(QLatin1Char('.')))
        rest.remove(0, 1);
    return rest.isEmpty() ? lower : rest;
}

QString capitalizedFirstLetterUnlessDotted(const QString &text)
{
    if (text.contains(QLatin1Char('.')) || text.isEmpty())
        return text;
    // The first character, both halves of it when it lies outside the basic plane.
    const qsizetype first = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace purgo
