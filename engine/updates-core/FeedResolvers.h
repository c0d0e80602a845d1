#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace pugi {
class xml_node;
}

namespace purgo {

/// A rule that an appcast item must meet: the value found along `parameterPathComponents` (an
/// element or dictionary name per step, the last naming the value) equals `value`, or does not
/// contain it. The rules are evaluated by the appcast reader.
struct SparkleUpdateItemCondition
{
    enum class Type { equal, notContains };

    QStringList parameterPathComponents;
    Type type = Type::equal;
    QString value;

    friend bool operator==(const SparkleUpdateItemCondition &, const SparkleUpdateItemCondition &) = default;
};

/// The appcast feed chosen for one application, with its reading rules; read by the appcast
/// reader and the appcast performer.
class SparkleSUFeedURLResolver
{
public:
    /// Orders version text `a` against `b`: -1, 0 or 1 (1: `a` is the later one).
    using VersionComparator = std::function<int(const QString &a, const QString &b)>;
    /// False rejects an appcast item given as its property dictionary.
    using PropertyDictValidator = std::function<bool(const QVariantMap &item)>;

    virtual ~SparkleSUFeedURLResolver() = default;
    [[nodiscard]] virtual QUrl url() const = 0;
    /// True: items are compared with the installed build; false: with the installed version.
    [[nodiscard]] virtual bool compareBuildNumber() const = 0;
    /// Empty when the default version comparison applies.
    [[nodiscard]] virtual VersionComparator versionComparator() const = 0;
    /// Empty when every item passes.
    [[nodiscard]] virtual PropertyDictValidator propertyDictValidator() const = 0;
    /// False rejects an appcast item given as its XML element.
    [[nodiscard]] virtual bool validateSparkleUpdateXMLItem(const pugi::xml_node &item) const = 0;
};
using SparkleSUFeedURLResolverPtr = std::shared_ptr<const SparkleSUFeedURLResolver>;

/// The resolver that feed selection makes. Its fields are set at creation and only read after.
///
/// The item conditions are evaluated two ways: over an appcast item's XML element (the appcast
/// reader) and over its property dictionary (the appcast performer). A condition whose path
/// leads nowhere is ignored; every other condition must hold.
class SUFeedURLResolver final : public SparkleSUFeedURLResolver
{
public:
    /// With conditions, `propertyDictValidator` evaluates them; without, it stays empty.
    explicit SUFeedURLResolver(QUrl url, VersionComparator versionComparator = {}, bool compareBuildNumber = true,
                               QList<SparkleUpdateItemCondition> updateConditions = {});

    /// True when the dictionary meets every condition: each path step but the last names a
    /// dictionary, the last a text; a condition whose path ends elsewhere is ignored.
    [[nodiscard]] static bool validatePropertyDict(const QList<SparkleUpdateItemCondition> &conditions, const QVariantMap &item);
    /// True when the item element meets every condition: each path step but the last selects an
    /// element (XPath, relative), the last an element (its string value) or else an attribute of
    /// that qualified name. `equal` rejects a missing value; `notContains` never does.
    [[nodiscard]] static bool validateSparkleUpdateXMLItem(const QList<SparkleUpdateItemCondition> &conditions,
                                                           const pugi::xml_node &item);
    [[nodiscard]] bool validatePropertyDict(const QVariantMap &item) const { return validatePropertyDict(m_updateConditions, item); }
    [[nodiscard]] bool validateSparkleUpdateXMLItem(const pugi::xml_node &item) const override
    {
        return validateSparkleUpdateXMLItem(m_updateConditions, item);
    }

    [[nodiscard]] QUrl url() const override { return m_url; }
    [[nodiscard]] bool compareBuildNumber() const override { return m_compareBuildNumber; }
    [[nodiscard]] VersionComparator versionComparator() const override { return m_versionComparator; }
    [[nodiscard]] PropertyDictValidator propertyDictValidator() const override { return m_propertyDictValidator; }
    [[nodiscard]] const QList<SparkleUpdateItemCondition> &updateConditions() const { return m_updateConditions; }

    void setUrl(const QUrl &url) { m_url = url; }
    void setVersionComparator(VersionComparator comparator) { m_versionComparator = std::move(comparator); }
    void setPropertyDictValidator(PropertyDictValidator validator) { m_propertyDictValidator = std::move(validator); }
    void setCompareBuildNumber(bool compare) { m_compareBuildNumber = compare; }
    /// Non-empty conditions also become what `propertyDictValidator` evaluates.
    void setUpdateConditions(QList<SparkleUpdateItemCondition> conditions);

private:
    QUrl m_url;
    VersionComparator m_versionComparator;
    PropertyDictValidator m_propertyDictValidator;
    bool m_compareBuildNumber = true;
    QList<SparkleUpdateItemCondition> m_updateConditions;
};

/// The appcast channels that are no update offer (compared without letter case), and those the
/// appcast performer allows.
class SparkleChannels final
{
public:
    SparkleChannels() = delete;
    [[nodiscard]] static const QStringList &skippedChannels();
    [[nodiscard]] static const QStringList &allowedChannels();
    /// True when `channel` is one of `skippedChannels`, in any letter case.
    [[nodiscard]] static bool isSkipped(const QString &channel);
};

} // namespace purgo
