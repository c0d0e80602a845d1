#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace purgo::internal {

/// A set of shared objects by identity with constant-time membership, insertion and removal and
/// a stable order until something is removed (a removal moves the last element into the gap).
template<typename T>
class ItemSet final
{
public:
    using Ptr = std::shared_ptr<T>;

    [[nodiscard]] bool contains(const T *item) const { return m_index.count(item) != 0; }
    [[nodiscard]] bool contains(const Ptr &item) const { return contains(item.get()); }
    [[nodiscard]] std::size_t size() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    [[nodiscard]] const std::vector<Ptr> &items() const { return m_items; }

    /// False when already held (or null).
    bool insert(const Ptr &item)
    {
        if (!item || contains(item))
            return false;
        m_index.emplace(item.get(), m_items.size());
        m_items.push_back(item);
        return true;
    }

    /// False when not held.
    bool erase(const T *item)
    {
        const auto it = m_index.find(item);
        if (it == m_index.end())
            return false;
        const std::size_t slot = it->second;
        m_index.erase(it);
        if (slot + 1 != m_items.size()) {
            m_items[slot] = std::move(m_items.back());
            m_index[m_items[slot].get()] = slot;
        }
        m_items.pop_back();
        return true;
    }
    bool erase(const Ptr &item) { return erase(item.get()); }

    void clear()
    {
        m_items.clear();
        m_index.clear();
    }

private:
    std::vector<Ptr> m_items;
    std::unordered_map<const T *, std::size_t> m_index;
};

} // namespace purgo::internal
