#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstddef>
#include <type_traits>

namespace purgo::platform {

/// A guarded pointer to a `T` that an event filter can compare with `watched` at any time.
///
/// Reading a `QPointer<T>` casts its object down to `T`, and comparing it with `watched` reads it.
/// Events still reach filters while the object is being destroyed (a shown widget is hidden from
/// inside `~QWidget`), when the object is no longer a `T`, so that cast is undefined. This one keeps
/// the object as a `QObject` and compares it by address, casting nothing; reading it as a `T`
/// (`data()`, `->`, the conversion) is for objects that are whole, as with `QPointer`.
template <class T>
class WatchedPointer
{
public:
    WatchedPointer() noexcept = default;
    WatchedPointer(T *object) : m_object(object) {}
    WatchedPointer &operator=(T *object)
    {
        m_object = object;
        return *this;
    }

    [[nodiscard]] T *data() const { return static_cast<T *>(m_object.data()); }
    [[nodiscard]] T *get() const { return data(); }
    T *operator->() const { return data(); }
    T &operator*() const { return *data(); }
    operator T *() const { return data(); }
    [[nodiscard]] bool isNull() const noexcept { return m_object.isNull(); }
    void clear() noexcept { m_object.clear(); }

    /// The object, as a `QObject`: valid to compare even while it is being destroyed.
    [[nodiscard]] const QObject *object() const noexcept { return m_object.data(); }

    template <class U>
        requires std::is_convertible_v<U *, const QObject *>
    friend bool operator==(const WatchedPointer &pointer, U *object) noexcept
    {
        return pointer.m_object.data() == static_cast<const QObject *>(object);
    }
    friend bool operator==(const WatchedPointer &pointer, std::nullptr_t) noexcept { return pointer.isNull(); }

private:
    QPointer<QObject> m_object;
};

} // namespace purgo::platform
