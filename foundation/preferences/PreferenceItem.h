#pragma once

#include "foundation/base/Json.h"
#include "foundation/base/WeakDelegates.h"
#include "foundation/promotion-core/PlistSavable.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

/// The suite a setting lives in, asked at every read and write.
using PreferenceSuite = platform::UserDefaultsPtr (*)();

/// What every PreferenceItem has, whatever its value type: its key, its listeners, its `changed`
/// signal and what the lists of settings and the reset of all settings ask of it.
class PreferenceItemBase : public QObject
{
    Q_OBJECT

public:
    PreferenceItemBase(QString key, PreferenceSuite suite, bool live, bool resetsWithAll);
    PreferenceItemBase(const PreferenceItemBase &) = delete;
    PreferenceItemBase &operator=(const PreferenceItemBase &) = delete;
    ~PreferenceItemBase() override;

    [[nodiscard]] const QString &key() const { return m_key; }
    /// The suite the value lives in (the standard one unless the setting names another).
    [[nodiscard]] platform::UserDefaultsPtr suite() const;
    /// Read from the suite at every call rather than once.
    [[nodiscard]] bool isLive() const { return m_live; }
    /// Whether the reset of all settings puts it back to its default.
    [[nodiscard]] bool resetsWithAll() const { return m_resetsWithAll; }

    /// Listeners are held weakly and called newest first, synchronously, on the writer's thread.
    [[nodiscard]] WeakDelegates<PreferenceItemListener> &listeners() { return m_listeners; }

    [[nodiscard]] std::shared_ptr<PreferenceItemDelegate> delegate() const { return m_delegate.lock(); }
    /// Held weakly.
    void setDelegate(const std::weak_ptr<PreferenceItemDelegate> &delegate) { m_delegate = delegate; }

    /// The current value and the default in the form the suite stores them (what a list of
    /// settings shows).
    [[nodiscard]] virtual QVariant valueObject() const = 0;
    [[nodiscard]] virtual QVariant defaultObject() const = 0;
    /// Writes the default through the value write.
    virtual void resetToDefault() = 0;
    /// Forgets the cached value: the next read loads the suite again (a new launch, in tests).
    virtual void forgetCachedValue() = 0;

signals:
    /// After the listeners were told of a change, on the writer's thread.
    void changed();

protected:
    /// Asks the delegate; on a refusal tells the listeners and answers false.
    [[nodiscard]] bool mayChange();
    void notifyDidChange();

private:
    const QString m_key;
    const PreferenceSuite m_suite;
    const bool m_live;
    const bool m_resetsWithAll;
    WeakDelegates<PreferenceItemListener> m_listeners;
    std::weak_ptr<PreferenceItemDelegate> m_delegate;
};

/// The form of a `PreferenceItem<T>` (see there). The default is a cached setting of the
/// standard suite that the reset of all settings leaves alone.
template<typename T>
struct PreferenceItemForm
{
    /// Null: the standard suite.
    PreferenceSuite suite = nullptr;
    bool live = false;
    std::function<bool(const T &)> range = {};
    bool json = false;
    QString formerKey = {};
    bool moveFormerValue = false;
    std::function<void()> notice = {};
    bool resetsWithAll = false;
};

/// One setting: a typed value under one key of a user-defaults suite, with its default.
///
/// This is the one kind of setting object; every holder (docs/glossary.md) declares its settings
/// as these, in a `PreferenceItemList`. What a setting is beside its key and default is its form:
///
/// - a cached setting (the default) reads the suite once and then answers from memory; a write
///   stores only a real change (`value()` differs), synchronises the suite at once and tells the
///   listeners and `changed`. A value written under the same key by other code is not seen until
///   `removeValue()` or `forgetCachedValue()`.
/// - a live setting reads the suite at every call, so that what the other programs write shows at
///   once, and stores every value it is given (the suite leaves an unchanged file alone).
/// - `range`: the values the setting takes. A stored value outside it reads as the default, and
///   a write of one is ignored.
/// - `json`: stored as JSON data rather than as a property-list object.
/// - `formerKey`: a key of the standard suite that held the setting before; it answers while the
///   key holds nothing usable, and with `moveFormerValue` it is moved over at that read.
/// - `notice`: called after every write, changed or not (the in-process notice the setting's
///   readers observe).
/// - `resetsWithAll`: the reset of all settings puts it back to its default.
///
/// A stored object that is not a T reads as the default (which is never written by a read).
/// The cache has its own small lock, so an item may be read from any thread; writes and their
/// listener calls run on the writer's thread.
///
///     static const auto sortType = PreferenceItem<qint64>::make("KEY_removeLogSortType", 0);
///     sortType->listeners().addListener(self);
///     QObject::connect(sortType.get(), &PreferenceItemBase::changed, view, [view] { view->update(); });
///     sortType->setValue(2);
template<PlistSavableValue T>
class PreferenceItem final : public PreferenceItemBase
{
public:
    using Ptr = std::shared_ptr<PreferenceItem>;

    using Form = PreferenceItemForm<T>;

    /// Nothing is read or written at creation.
    PreferenceItem(QString key, T defaultValue, Form form = {})
        : PreferenceItemBase(std::move(key), form.suite, form.live, form.resetsWithAll)
        , m_defaultValue(std::move(defaultValue))
        , m_form(std::move(form))
    {
    }

    [[nodiscard]] static Ptr make(QString key, T defaultValue, Form form = {})
    {
        return std::make_shared<PreferenceItem>(std::move(key), std::move(defaultValue), std::move(form));
    }

    [[nodiscard]] const T &defaultValue() const { return m_defaultValue; }

    /// Whether the setting takes `value` (every value when it has no range).
    [[nodiscard]] bool takes(const T &value) const { return !m_form.range || m_form.range(value); }

    /// The cached value; else the stored one, or the default when nothing usable is stored.
    [[nodiscard]] T value() const
    {
        if (isLive())
            return load();
        QMutexLocker lock(&m_cacheMutex);
        if (!m_cachedValue)
            m_cachedValue = load();
        return *m_cachedValue;
    }

    /// Stores `newValue` when the setting takes it: a cached setting only when it differs from
    /// the current value, a live one always (see `store`). Then the notice, if any.
    void setValue(const T &newValue)
    {
        if (!takes(newValue))
            return;
        if (isLive() || value() != newValue)
            store(newValue);
        if (m_form.notice)
            m_form.notice();
    }

    /// Writes the default through `setValue`.
    void resetToDefault() override { setValue(m_defaultValue); }

    /// Removes the key (unless the delegate refuses), empties the cache and notifies, always.
    void removeValue() { store(std::nullopt); }

    /// True while a value is cached (tests and diagnostics).
    [[nodiscard]] bool isCached() const
    {
        QMutexLocker lock(&m_cacheMutex);
        return m_cachedValue.has_value();
    }

    [[nodiscard]] QVariant valueObject() const override { return encode(value()); }
    [[nodiscard]] QVariant defaultObject() const override { return encode(m_defaultValue); }

    void forgetCachedValue() override
    {
        QMutexLocker lock(&m_cacheMutex);
        m_cachedValue.reset();
    }

private:
    [[nodiscard]] std::optional<T> decode(const QVariant &object) const
    {
        std::optional<T> decoded;
        if (!m_form.json) {
            decoded = PlistSavable<T>::fromPlistObject(object);
        } else if constexpr (JsonCodable<T>) {
            if (object.metaType().id() == QMetaType::QByteArray)
                decoded = json::decode<T>(object.toByteArray());
        }
        if (decoded && !takes(*decoded))
            return std::nullopt;
        return decoded;
    }

    [[nodiscard]] QVariant encode(const T &value) const
    {
        if (!m_form.json)
            return PlistSavable<T>::toPlistObject(value);
        if constexpr (JsonCodable<T>) {
            if (const std::optional<QByteArray> data = json::encode(value))
                return *data;
        }
        return {};
    }

    [[nodiscard]] T load() const
    {
        const platform::UserDefaultsPtr defaults = suite();
        if (const std::optional<T> stored = decode(defaults->value(key())))
            return *stored;
        if (!m_form.formerKey.isEmpty()) {
            const platform::UserDefaultsPtr standard = platform::UserDefaults::standard();
            if (const std::optional<T> former = decode(standard->value(m_form.formerKey))) {
                if (m_form.moveFormerValue) {
                    standard->remove(m_form.formerKey);
                    defaults->set(key(), encode(*former));
                }
                return *former;
            }
        }
        return m_defaultValue;
    }

    void store(const std::optional<T> &newValue)
    {
        if (!mayChange())
            return;
        const platform::UserDefaultsPtr defaults = suite();
        const QVariant object = newValue ? encode(*newValue) : QVariant();
        if (newValue && !object.isValid())
            return; // a value JSON cannot carry stores nothing
        if (object.isValid())
            defaults->set(key(), object);
        else
            defaults->remove(key());
        defaults->synchronize();
        if (!isLive()) {
            QMutexLocker lock(&m_cacheMutex);
            m_cachedValue = newValue;
        }
        notifyDidChange();
    }

    const T m_defaultValue;
    const Form m_form;
    mutable QMutex m_cacheMutex;
    mutable std::optional<T> m_cachedValue;
};

/// The settings of one holder, in the order it declares them. Each is declared once, with its
/// key, default and form, and the holder answers it from there:
///
///     PreferenceItemList list;
///     const PreferenceItem<bool>::Ptr showBadge = list.add(QStringLiteral("showBadge"), true, {.resetsWithAll = true});
///
/// The reset of all settings walks every holder's list (`resetToDefaults`).
class PreferenceItemList final
{
public:
    template<PlistSavableValue T>
    [[nodiscard]] typename PreferenceItem<T>::Ptr add(QString key, T defaultValue, typename PreferenceItem<T>::Form form = {})
    {
        auto item = PreferenceItem<T>::make(std::move(key), std::move(defaultValue), std::move(form));
        m_items.push_back(item);
        return item;
    }

    [[nodiscard]] const std::vector<std::shared_ptr<PreferenceItemBase>> &items() const { return m_items; }
    /// Every setting that resets with all back to its default, in the order of the list.
    void resetToDefaults() const;
    /// Every setting's cached value forgotten (a new launch, in tests).
    void forgetCachedValues() const;

private:
    std::vector<std::shared_ptr<PreferenceItemBase>> m_items;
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
