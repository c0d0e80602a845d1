#pragma once

#include "foundation/utilities/OrderedDictionaryWithDefaultValue.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo {

/// Divides a list into titled sections: the ordered table of section keys and their titles, the
/// title of an item's section, and the titles in order (or reversed). Subclasses say which key an
/// item belongs to and whether the order is reversed; the base puts every item in the default
/// section.
///
///     class SizeDivider : public BaseSectionsDivider<SizeBucket, AppItemPtr> { … };
///     divider.enumerateSectionTitles([&](const QString &title) { addHeader(title); });
template<typename Key, typename Item>
class BaseSectionsDivider
{
public:
    using Titles = OrderedDictionaryWithDefaultValue<Key, QString>;

    explicit BaseSectionsDivider(Titles orderedDictionary) : m_orderedDictionary(std::move(orderedDictionary)) {}
    virtual ~BaseSectionsDivider() = default;
    BaseSectionsDivider(const BaseSectionsDivider &) = default;
    BaseSectionsDivider &operator=(const BaseSectionsDivider &) = default;

    [[nodiscard]] const Titles &orderedDictionary() const { return m_orderedDictionary; }

    /// Calls `block` with every title, first to last, or last to first when reversed.
    void enumerateSectionTitles(const std::function<void(const QString &title)> &block) const
    {
        const QList<QString> &titles = m_orderedDictionary.allValues();
        if (isReversed()) {
            for (auto it = titles.crbegin(); it != titles.crend(); ++it)
                block(*it);
        } else {
            for (const QString &title : titles)
                block(title);
        }
    }

    /// The key of the section `item` belongs to; the base knows none.
    [[nodiscard]] virtual std::optional<Key> sectionKey(const Item &item) const
    {
        static_cast<void>(item);
        return std::nullopt;
    }

    /// The title of `key`'s section; the default title for no key or an unknown one.
    [[nodiscard]] QString sectionTitle(const std::optional<Key> &key) const
    {
        return key ? m_orderedDictionary[*key] : m_orderedDictionary.defaultValue();
    }
    [[nodiscard]] QString sectionTitleFor(const Item &item) const { return sectionTitle(sectionKey(item)); }

    [[nodiscard]] virtual bool isReversed() const { return false; }

private:
    Titles m_orderedDictionary;
};

} // namespace purgo
