#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>

#include <utility>

namespace purgo {

/// An immutable table of key–value pairs that keeps the order in which they were given and
/// answers a missing key with a default value instead of failing. The section dividers of the
/// applications list and the elapsed-time grouping map a group key to its title through it.
///
///     using Titles = OrderedDictionaryWithDefaultValue<int, QString>;
///     const Titles titles({{1, u"Today"_s}, {2, u"Earlier"_s}}, Titles::Default::useLast(u"—"_s));
///     titles[7]; // "Earlier": the last pair's value answers keys outside the table
///
/// `allKeys` and `allValues` keep every pair, duplicates included; `dict` holds the value of a
/// key's last pair. K needs `qHash` and `==`.
template<typename K, typename V>
class OrderedDictionaryWithDefaultValue final
{
public:
    using Pair = std::pair<K, V>;

    /// How the default value is chosen.
    class Default final
    {
    public:
        enum class Kind { useLast, value };

        /// The value of the last pair; `fallback` when there are no pairs.
        [[nodiscard]] static Default useLast(V fallback) { return Default(Kind::useLast, std::move(fallback)); }
        /// `value` itself.
        [[nodiscard]] static Default value(V value) { return Default(Kind::value, std::move(value)); }

        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] const V &carried() const { return m_carried; }

    private:
        Default(Kind kind, V carried) : m_kind(kind), m_carried(std::move(carried)) {}

        Kind m_kind;
        V m_carried;
    };

    OrderedDictionaryWithDefaultValue(const QList<Pair> &pairs, const Default &defaultChoice)
        : m_defaultValue(chooseDefault(pairs, defaultChoice))
    {
        m_allKeys.reserve(pairs.size());
        m_allValues.reserve(pairs.size());
        for (const Pair &pair : pairs) {
            m_allKeys.append(pair.first);
            m_allValues.append(pair.second);
            m_dict.insert(pair.first, pair.second);
        }
    }

    [[nodiscard]] const QList<K> &allKeys() const { return m_allKeys; }
    [[nodiscard]] const QList<V> &allValues() const { return m_allValues; }
    [[nodiscard]] const QHash<K, V> &dict() const { return m_dict; }
    [[nodiscard]] const V &defaultValue() const { return m_defaultValue; }

    /// The value of `key`'s last pair, or the default value; never fails.
    [[nodiscard]] V operator[](const K &key) const
    {
        const auto found = m_dict.constFind(key);
        return found == m_dict.constEnd() ? m_defaultValue : found.value();
    }

private:
    [[nodiscard]] static V chooseDefault(const QList<Pair> &pairs, const Default &choice)
    {
        switch (choice.kind()) {
        case Default::Kind::useLast:
            return pairs.isEmpty() ? choice.carried() : pairs.last().second;
        case Default::Kind::value:
            return choice.carried();
        }
        return choice.carried();
    }

    QList<K> m_allKeys;
    QList<V> m_allValues;
    QHash<K, V> m_dict;
    V m_defaultValue;
};

} // namespace purgo
