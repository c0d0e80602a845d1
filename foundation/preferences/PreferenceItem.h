#pragma once

#include "foundation/base/WeakDelegates.h"
#include "foundation/promotion-core/PlistSavable.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

class PreferenceItemBase;

/// Told after a setting changed or a change was refused. A listener that follows several
/// settings tells them apart by identity (`&item == m_item.get()`).
class PreferenceItemListener
{
public:
    virtual ~PreferenceItemListener() = default;
    /// The value was written or removed.
    virtual void preferenceItemDidChange(PreferenceItemBase &item) = 0;
    /// The delegate refused a write; the stored value is unchanged.
    virtual void preferenceItemDidRefuseChange(PreferenceItemBase &item) = 0;
};

/// May refuse the writes of a setting.
class PreferenceItemDelegate
{
public:
    virtual ~PreferenceItemDelegate() = default;
    [[nodiscard]] virtual bool preferenceItemShouldChange(PreferenceItemBase &item) = 0;
};

/// What every PreferenceItem has, whatever its value type.
class PreferenceItemBase
{
public:
    explicit PreferenceItemBase(QString key);
    PreferenceItemBase(const PreferenceItemBase &) = delete;
    PreferenceItemBase &operator=(const PreferenceItemBase &) = delete;
    virtual ~PreferenceItemBase();

    [[nodiscard]] const QString &key() const { return m_key; }

    /// Listeners are held weakly and called newest first, synchronously, on the writer's thread.
    [[nodiscard]] WeakDelegates<PreferenceItemListener> &listeners() { return m_listeners; }

    [[nodiscard]] std::shared_ptr<PreferenceItemDelegate> delegate() const { return m_delegate.lock(); }
    /// Held weakly.
    void setDelegate(const std::weak_ptr<PreferenceItemDelegate> &delegate) { m_delegate = delegate; }

protected:
    /// Asks the delegate; on a refusal tells the listeners and answers false.
    [[nodiscard]] bool mayChange();
    void notifyDidChange();

private:
    const QString m_key;
    WeakDelegates<PreferenceItemListener> m_listeners;
    std::weak_ptr<PreferenceItemDelegate> m_delegate;
};

/// A typed, cached setting bound to one key of the standard user-defaults suite.
///
/// The value is read lazily and cached; a stored object that is not a T reads as the default
/// (which is cached, not written). A write stores only a real change, synchronises the suite at
/// once and tells the listeners. A cached item never reloads: a value written under the same key
/// by other code is not seen until `removeValue()`.
///
/// The cache has its own small lock, so an item may be read from any thread; writes and their
/// listener calls run on the writer's thread.
///
///     static const auto sortType = PreferenceItem<qint64>::make("KEY_removeLogSortType", 0);
///     sortType->listeners().addListener(self);
///     sortType->setValue(2);
template<PlistSavableValue T>
class PreferenceItem final : public PreferenceItemBase
{
public:
    using Ptr = std::shared_ptr<PreferenceItem>;

    /// Nothing is read or written at creation.
    PreferenceItem(QString key, T defaultValue)
        : PreferenceItemBase(std::move(key))
        , m_defaultValue(std::move(defaultValue))
    {
    }

    [[nodiscard]] static Ptr make(QString key, T defaultValue)
    {
        return std::make_shared<PreferenceItem>(std::move(key), std::move(defaultValue));
    }

    [[nodiscard]] const T &defaultValue() const { return m_defaultValue; }

    /// The cached value; else the stored one, or the default when nothing usable is stored.
    [[nodiscard]] T value() const
    {
        QMutexLocker lock(&m_cacheMutex);
        if (!m_cachedValue)
            m_cachedValue = PlistSavable<T>::loadValue(key(), m_defaultValue);
        return *m_cachedValue;
    }

    /// Stores `newValue` when it differs from the current value (see `store`).
    void setValue(const T &newValue)
    {
        if (value() == newValue)
            return;
        store(newValue);
    }

    /// Writes the default through `setValue`: stores and notifies only when the value differs.
    void resetToDefault() { setValue(m_defaultValue); }

    /// Removes the key (unless the delegate refuses), empties the cache and notifies, always.
    void removeValue() { store(std::nullopt); }

    /// True while a value is cached (tests and diagnostics).
    [[nodiscard]] bool isCached() const
    {
        QMutexLocker lock(&m_cacheMutex);
        return m_cachedValue.has_value();
    }

private:
    void store(const std::optional<T> &newValue)
    {
        if (!mayChange())
            return;
        if (newValue)
            PlistSavable<T>::saveValue(*newValue, key());
        else
            PlistSavable<T>::removeValue(key());
        {
            QMutexLocker lock(&m_cacheMutex);
            m_cachedValue = newValue;
        }
        notifyDidChange();
    }

    const T m_defaultValue;
    mutable QMutex m_cacheMutex;
    mutable std::optional<T> m_cachedValue;
};

/// A Bool, Double or Int setting seen as a plain object with one `value`, for code that holds
/// settings through plain object references. The setting is held weakly: once it is gone the
/// wrapper reads false, 0.0 or 0 and ignores writes. Listener calls are not forwarded.
template<typename T>
class PlainPreferenceItem final
{
public:
    explicit PlainPreferenceItem(const std::shared_ptr<PreferenceItem<T>> &source)
        : m_source(source)
    {
    }

    [[nodiscard]] std::shared_ptr<PreferenceItem<T>> source() const { return m_source.lock(); }

    [[nodiscard]] T value() const
    {
        const auto source = m_source.lock();
        return source ? source->value() : T{};
    }

    void setValue(const T &value)
    {
        if (const auto source = m_source.lock())
            source->setValue(value);
    }

private:
    std::weak_ptr<PreferenceItem<T>> m_source;
};

using BoolObjCPreferenceItem = PlainPreferenceItem<bool>;
using DoubleObjCPreferenceItem = PlainPreferenceItem<double>;
using IntObjCPreferenceItem = PlainPreferenceItem<qint64>;

} // namespace purgo
