#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

namespace purgo {

/// A weakly held delegate of interface `T` that is implemented by a QObject: `get()` gives the
/// delegate while that object lives and null once it is destroyed. An object that is not a
/// QObject cannot be watched, so it is refused (a warning, and nothing is held).
template<typename T>
class WeakDelegate final
{
public:
    WeakDelegate() = default;

    void set(T *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        if (delegate && !m_object) {
            qWarning("A delegate that is not a QObject cannot be held weakly; it is ignored.");
            m_delegate = nullptr;
        }
    }

    [[nodiscard]] T *get() const { return m_object ? m_delegate : nullptr; }

private:
    QPointer<QObject> m_object;
    T *m_delegate = nullptr;
};

} // namespace purgo
