#pragma once

#include <QtCore/QHash>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace purgo {

/// A pool that hands out random members while avoiding repeats: a member just returned is held
/// back until `maxJustReturnedCount` later picks were made, or until the pool would otherwise be
/// empty. The scanning animation shows icons of random applications through it, so the same
/// icon does not come up again and again.
///
///     ItemsCollectorForRandomAccess<QString> pool(20);
///     pool.insert(u"/Applications/A.app"_s);
///     const std::optional<QString> pick = pool.randomItem();
///
/// Thread-safe: every operation holds the pool's one lock for its whole body and calls nothing
/// outside. `Item` needs `qHash` and `==`.
template<typename Item>
class ItemsCollectorForRandomAccess final
{
public:
    explicit ItemsCollectorForRandomAccess(std::int64_t maxJustReturnedCount)
        : m_maxJustReturnedCount(maxJustReturnedCount)
    {
    }
    ItemsCollectorForRandomAccess(const ItemsCollectorForRandomAccess &) = delete;
    ItemsCollectorForRandomAccess &operator=(const ItemsCollectorForRandomAccess &) = delete;

    /// Adds the item to the pool (also when a copy of it is held back).
    void insert(const Item &item)
    {
        std::lock_guard guard(m_lock);
        addToBase(item);
    }

    /// Removes the item from the pool and every copy of it from the held-back members.
    void remove(const Item &item)
    {
        std::lock_guard guard(m_lock);
        removeFromBase(item);
        std::erase(m_justReturned, item);
    }

    void removeAll()
    {
        std::lock_guard guard(m_lock);
        m_justReturned.clear();
        m_base.clear();
        m_index.clear();
    }

    /// A uniformly random member of the pool, which is then held back; none for an empty pool.
    [[nodiscard]] std::optional<Item> randomItem()
    {
        std::lock_guard guard(m_lock);
        if (m_base.empty())
            return std::nullopt;
        std::uniform_int_distribution<std::size_t> pick(0, m_base.size() - 1);
        Item picked = m_base[pick(m_generator)];
        removeFromBase(picked);
        m_justReturned.push_back(picked);
        if (m_base.empty() || std::int64_t(m_justReturned.size()) > m_maxJustReturnedCount) {
            Item back = std::move(m_justReturned.front());
            m_justReturned.pop_front();
            addToBase(back);
        }
        return picked;
    }

    /// The members of the pool; held-back members are not listed.
    [[nodiscard]] std::vector<Item> allItems() const
    {
        std::lock_guard guard(m_lock);
        return m_base;
    }

    /// Members of the pool plus held-back entries (a member inserted while held back counts twice).
    [[nodiscard]] std::int64_t count() const
    {
        std::lock_guard guard(m_lock);
        return std::int64_t(m_base.size() + m_justReturned.size());
    }

private:
    void addToBase(const Item &item)
    {
        if (m_index.contains(item))
            return;
        m_index.insert(item, m_base.size());
        m_base.push_back(item);
    }

    void removeFromBase(const Item &item)
    {
        const auto it = m_index.constFind(item);
        if (it == m_index.cend())
            return;
        const std::size_t slot = it.value();
        m_index.erase(it);
        if (slot + 1 != m_base.size()) {
            m_base[slot] = std::move(m_base.back());
            m_index[m_base[slot]] = slot;
        }
        m_base.pop_back();
    }

    const std::int64_t m_maxJustReturnedCount;
    mutable std::mutex m_lock; // Guards everything below.
    std::vector<Item> m_base;  // The pool, with its members' places in m_index.
    QHash<Item, std::size_t> m_index;
    std::deque<Item> m_justReturned; // Oldest first.
    std::mt19937 m_generator{std::random_device{}()};
};

} // namespace purgo
