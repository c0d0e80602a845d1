#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace purgo {

/// A dictionary that makes the value of a missing key on first access, with the builder it was
/// created with. Lookup tables of several levels are built from it lazily.
///
///     Collector<QString, int> counts([] { return 0; });
///     ++counts.valueForKey(QStringLiteral("a"));   // builds 0, then increments the stored value
///
/// Not thread-safe: the owner serialises access.
template<typename Key, typename Value, typename Hash = std::hash<Key>>
class Collector
{
public:
    using Builder = std::function<Value()>;

    explicit Collector(Builder builder) : m_builder(std::move(builder)) {}
    Collector(const Collector &) = default;
    Collector &operator=(const Collector &) = default;
    virtual ~Collector() = default;

    /// The stored value; for a missing key the builder runs once and its result is stored.
    Value &valueForKey(const Key &key)
    {
        auto it = m_storage.find(key);
        if (it == m_storage.end())
            it = m_storage.emplace(key, m_builder()).first;
        return it->second;
    }

    /// Lookup only: never creates a value.
    [[nodiscard]] const Value *existingValueForKey(const Key &key) const
    {
        const auto it = m_storage.find(key);
        return it == m_storage.end() ? nullptr : &it->second;
    }

    [[nodiscard]] bool isEmpty() const { return m_storage.empty(); }
    [[nodiscard]] std::size_t count() const { return m_storage.size(); }

    /// Calls `fn(key, value)` for every stored pair, in the dictionary's order.
    template<typename Fn>
    void forEach(Fn &&fn) const
    {
        for (const auto &[key, value] : m_storage)
            fn(key, value);
    }

    void removeValueForKey(const Key &key) { m_storage.erase(key); }

    /// Empties the storage and releases its capacity.
    void removeAll() { std::unordered_map<Key, Value, Hash>().swap(m_storage); }

private:
    Builder m_builder;
    std::unordered_map<Key, Value, Hash> m_storage;
};

/// A typed set of elements: equal elements are stored once (for pointers: the same object).
/// Elements come back in the order they were first added.
template<typename Element, typename Hash = std::hash<Element>>
class SpecifiedMutableSet final
{
public:
    SpecifiedMutableSet() = default;

    void add(const Element &element)
    {
        if (m_members.insert(element).second)
            m_elements.push_back(element);
    }

    /// Some element of the set, or nothing when the set is empty.
    [[nodiscard]] std::optional<Element> anyElement() const
    {
        if (m_elements.empty())
            return std::nullopt;
        return m_elements.front();
    }

    /// Every element (an empty list for an empty set).
    [[nodiscard]] const std::vector<Element> &allElements() const { return m_elements; }
    [[nodiscard]] bool contains(const Element &element) const { return m_members.count(element) > 0; }
    [[nodiscard]] std::size_t count() const { return m_elements.size(); }

private:
    std::vector<Element> m_elements;
    std::unordered_set<Element, Hash> m_members;
};

/// A Collector whose values are shared SpecifiedMutableSets: each new key gets its own empty
/// set, and adding to the set handed out for a key is seen by the next lookup of that key.
template<typename Key, typename Element, typename KeyHash = std::hash<Key>, typename ElementHash = std::hash<Element>>
class SpecifiedCollector final
    : public Collector<Key, std::shared_ptr<SpecifiedMutableSet<Element, ElementHash>>, KeyHash>
{
public:
    using Set = SpecifiedMutableSet<Element, ElementHash>;
    using SetPtr = std::shared_ptr<Set>;

    SpecifiedCollector() : Collector<Key, SetPtr, KeyHash>([] { return std::make_shared<Set>(); }) {}
};

} // namespace purgo
