/*
 * Applies the update conditions of a feed to single appcast items and tells which channel names
 * are passed over. The same list of conditions is walked over a property dictionary or over an XML
 * element; both walks follow the path to its last step, skip a condition whose path breaks off,
 * and leave the comparison itself to conditionHolds. Setting conditions also builds the closure
 * that readers get as the dictionary validator, so the list and the closure are set together.
 */
#include "engine/updates-core/FeedResolvers.h"

#include "foundation/utilities/XPath.h"

#include <pugixml.hpp>

namespace purgo {

namespace {

/// Whether `text` (absent: the path led to no value) lets the condition hold.
bool conditionHolds(const SparkleUpdateItemCondition &condition, const std::optional<QString> &text)
{
    // Both comparisons respect letter case. An absent text fails equal but passes notContains,
    // since nothing is there to contain the value.
    switch (condition.type) {
    case SparkleUpdateItemCondition::Type::equal:
        return text && *text == condition.value;
    case SparkleUpdateItemCondition::Type::notContains:
        return !text || !text->contains(condition.value);
    }
    return true;
}

} // namespace

SUFeedURLResolver::SUFeedURLResolver(QUrl url, VersionComparator versionComparator, bool compareBuildNumber,
                                     QList<SparkleUpdateItemCondition> updateConditions)
    : m_url(std::move(url))
    , m_versionComparator(std::move(versionComparator))
    , m_compareBuildNumber(compareBuildNumber)
{
    // Goes through the setter rather than the initializer list, so that the dictionary validator
    // is built along with the stored list.
    setUpdateConditions(std::move(updateConditions));
}

void SUFeedURLResolver::setUpdateConditions(QList<SparkleUpdateItemCondition> conditions)
{
    // Must come first: the argument is emptied by the move, and the closure below copies from the
    // member.
    m_updateConditions = std::move(conditions);
    // The validator holds its own copy, so that it stays valid wherever it is handed on.
    if (!m_updateConditions.isEmpty())
        m_propertyDictValidator = [conditions = m_updateConditions](const QVariantMap &item) {
            return validatePropertyDict(conditions, item);
        };
}

bool SUFeedURLResolver::validatePropertyDict(const QList<SparkleUpdateItemCondition> &conditions, const QVariantMap &item)
{
    for (const SparkleUpdateItemCondition &condition : conditions) {
        const QStringList &path = condition.parameterPathComponents;
        // An empty path names no value; skipping it also keeps path.last() below from being called
        // on an empty list.
        if (path.isEmpty())
            continue;
        QVariantMap current = item;
        bool reached = true;
        // Stops one step short of the end. With the path {"enclosure", "kind"} the loop steps
        // once, into the "enclosure" dictionary, and "kind" is looked up after it; a path of one
        // step skips the loop and is looked up in the item itself.
        for (qsizetype i = 0; i + 1 < path.size(); ++i) {
            const auto next = current.constFind(path.at(i));
            if (next == current.constEnd() || next->typeId() != QMetaType::QVariantMap) {
                reached = false;
                break;
            }
            current = next->toMap();
        }
        if (!reached)
            continue;
        const auto value = current.constFind(path.last());
        // Only a value stored as text is compared. A number or a list is not converted, and its
        // condition is ignored.
        if (value == current.constEnd() || value->typeId() != QMetaType::QString)
            continue;
        if (!conditionHolds(condition, value->toString()))
            return false;
    }
    return true;
}

bool SUFeedURLResolver::validateSparkleUpdateXMLItem(const QList<SparkleUpdateItemCondition> &conditions,
                                                     const pugi::xml_node &item)
{
    for (const SparkleUpdateItemCondition &condition : conditions) {
        const QStringList &path = condition.parameterPathComponents;
        if (path.isEmpty())
            continue;
        pugi::xml_node current = item;
        bool reached = true;
        for (qsizetype i = 0; i + 1 < path.size(); ++i) {
            // Each step is evaluated relative to the element reached so far, so a path cannot be
            // given as one joined expression checked from the item.
            const auto next = XPath::elementsForXPath(current, path.at(i));
            if (!next) {
                reached = false;
                break;
            }
            current = *next;
        }
        if (!reached)
            continue;
        std::optional<QString> text;
        // An element takes precedence over an attribute of the same name.
        if (const auto element = XPath::elementsForXPath(current, path.last())) {
            text = XPath::stringValue(*element);
        } else {
            // The name is matched as written, prefix included. The temporary UTF-8 bytes live
            // until the end of this statement, which is long enough for the lookup.
            const pugi::xml_attribute attribute = current.attribute(path.last().toUtf8().constData());
            // With neither element nor attribute the path leads nowhere, so the condition is
            // ignored instead of rejecting the item.
            if (!attribute)
                continue;
            text = QString::fromUtf8(attribute.value());
        }
        if (!conditionHolds(condition, text))
            return false;
    }
    return true;
}

const QStringList &SparkleChannels::skippedChannels()
{
    static const QStringList channels = {
        QStringLiteral("beta"),     QStringLiteral("alpha"),      QStringLiteral("earlyadopter"), QStringLiteral("internal-channel"),
        QStringLiteral("pre"),      QStringLiteral("quiet"),      QStringLiteral("internal"),     QStringLiteral("symbols"),
        QStringLiteral("special"),  QStringLiteral("prerelease"), QStringLiteral("preview"),      QStringLiteral("canary"),
        QStringLiteral("eap"),      QStringLiteral("development"), QStringLiteral("bad"),         QStringLiteral("QA"),
        QStringLiteral("Team"),     QStringLiteral("Arc_Import"), QStringLiteral("Fig_Alpha"),
    };
    return channels;
}

const QStringList &SparkleChannels::allowedChannels()
{
    static const QStringList channels = {QStringLiteral("stable"), QStringLiteral("release")};
    return channels;
}

bool SparkleChannels::isSkipped(const QString &channel)
{
    // Compares whole names: "qa" matches the entry "QA", while "beta2" or an empty channel matches
    // nothing and is not skipped.
    return skippedChannels().contains(channel, Qt::CaseInsensitive);
}

} // namespace purgo
