#pragma once

#include "foundation/base/WeakDelegates.h"

#include <functional>
#include <memory>

namespace purgo {

class ObservableBoolean;

/// Told when an observable boolean it listens to changed.
class ObservableBooleanListener
{
public:
    virtual ~ObservableBooleanListener() = default;
    virtual void observableBooleanValueChanged(ObservableBoolean &changed) = 0;
};

/// A boolean that tells its (weakly held) listeners when it changes, synchronously on the
/// thread that changed it, newest listener first. The stored value is set by its owner from one
/// thread; the listener list itself is thread-safe.
class ObservableBoolean
{
public:
    virtual ~ObservableBoolean() = default;
    [[nodiscard]] virtual bool value() const = 0;
    void addListener(const std::shared_ptr<ObservableBooleanListener> &listener);
    void removeListener(const std::shared_ptr<ObservableBooleanListener> &listener);
    void removeListener(const std::weak_ptr<ObservableBooleanListener> &listener,
                        const ObservableBooleanListener *identity);
    /// Entries in the listener list, dead ones included (diagnostics and tests).
    [[nodiscard]] qsizetype listenerEntryCount() const { return m_listeners.entryCount(); }

    /// Ready-made combinations: both true, at least one true, and the negation (one source
    /// used twice with the condition "neither is true").
    [[nodiscard]] static std::shared_ptr<class CompoundObservableBoolean>
    and_(const std::shared_ptr<ObservableBoolean> &a, const std::shared_ptr<ObservableBoolean> &b);
    [[nodiscard]] static std::shared_ptr<class CompoundObservableBoolean>
    or_(const std::shared_ptr<ObservableBoolean> &a, const std::shared_ptr<ObservableBoolean> &b);
    [[nodiscard]] static std::shared_ptr<class CompoundObservableBoolean>
    not_(const std::shared_ptr<ObservableBoolean> &source);

protected:
    /// Tells every listener that this object changed.
    void notifyListeners();

private:
    WeakDelegates<ObservableBooleanListener> m_listeners;
};

/// An observable boolean whose value can be set.
class ObservableMutableBoolean : public ObservableBoolean
{
public:
    virtual void setValue(bool value) = 0;
};

/// A stored boolean set by its owner. Setting the value it already has tells nobody.
class SimpleObservableBoolean final : public ObservableMutableBoolean
{
public:
    [[nodiscard]] static std::shared_ptr<SimpleObservableBoolean> make(bool value);
    explicit SimpleObservableBoolean(bool value) : m_value(value) {}

    [[nodiscard]] bool value() const override { return m_value; }
    void setValue(bool value) override;

private:
    bool m_value;
};

/// The negation of a source, read from the source on every read.
class InversedObservableBoolean final : public ObservableBoolean,
                                        public ObservableBooleanListener,
                                        public std::enable_shared_from_this<InversedObservableBoolean>
{
    struct Private {};
public:
    [[nodiscard]] static std::shared_ptr<InversedObservableBoolean>
    make(std::shared_ptr<ObservableBoolean> observable);
    InversedObservableBoolean(Private, std::shared_ptr<ObservableBoolean> observable);
    ~InversedObservableBoolean() override;

    [[nodiscard]] bool value() const override { return !m_observable->value(); }
    void observableBooleanValueChanged(ObservableBoolean &changed) override;

private:
    std::shared_ptr<ObservableBoolean> m_observable;
};

using ObservableCondition = std::function<bool(bool, bool)>;

/// A stored boolean: `condition(observable1, observable2)`, recomputed whenever a source
/// reports a change.
class CompoundObservableBoolean final : public ObservableMutableBoolean,
                                        public ObservableBooleanListener,
                                        public std::enable_shared_from_this<CompoundObservableBoolean>
{
    struct Private {};
public:
    [[nodiscard]] static std::shared_ptr<CompoundObservableBoolean>
    make(std::shared_ptr<ObservableBoolean> observable1, std::shared_ptr<ObservableBoolean> observable2,
         ObservableCondition condition);
    CompoundObservableBoolean(Private, std::shared_ptr<ObservableBoolean> observable1,
                              std::shared_ptr<ObservableBoolean> observable2, ObservableCondition condition);
    ~CompoundObservableBoolean() override;

    [[nodiscard]] bool value() const override { return m_value; }
    void setValue(bool value) override;
    void observableBooleanValueChanged(ObservableBoolean &changed) override;

private:
    std::shared_ptr<ObservableBoolean> m_observable1;
    std::shared_ptr<ObservableBoolean> m_observable2;
    ObservableCondition m_condition;
    bool m_value = false;
};

/// A stored boolean that follows `observable1` alone until a second source is connected, then
/// `condition(observable1, observable2)`.
class CompoundConnectableObservableBoolean final
    : public ObservableMutableBoolean,
      public ObservableBooleanListener,
      public std::enable_shared_from_this<CompoundConnectableObservableBoolean>
{
    struct Private {};
public:
    [[nodiscard]] static std::shared_ptr<CompoundConnectableObservableBoolean>
    make(std::shared_ptr<ObservableBoolean> observable1, ObservableCondition condition);
    CompoundConnectableObservableBoolean(Private, std::shared_ptr<ObservableBoolean> observable1,
                                         ObservableCondition condition);
    ~CompoundConnectableObservableBoolean() override;

    [[nodiscard]] std::shared_ptr<ObservableBoolean> observable2() const { return m_observable2; }
    /// Connects a second source (or none). The previous second source keeps this object among
    /// its listeners; its reports only cause a recomputation.
    void setObservable2(std::shared_ptr<ObservableBoolean> observable2);

    [[nodiscard]] bool value() const override { return m_value; }
    void setValue(bool value) override;
    void observableBooleanValueChanged(ObservableBoolean &changed) override;

private:
    void recompute();

    std::shared_ptr<ObservableBoolean> m_observable1;
    std::shared_ptr<ObservableBoolean> m_observable2;
    ObservableCondition m_condition;
    bool m_value = false;
};

/// Calls `block` with the source's value whenever that source reports a change.
class ObservableBooleanWithBlock final : public ObservableBooleanListener,
                                         public std::enable_shared_from_this<ObservableBooleanWithBlock>
{
    struct Private {};
public:
    [[nodiscard]] static std::shared_ptr<ObservableBooleanWithBlock>
    make(std::shared_ptr<ObservableBoolean> observableBoolean, std::function<void(bool)> block);
    ObservableBooleanWithBlock(Private, std::shared_ptr<ObservableBoolean> observableBoolean,
                               std::function<void(bool)> block);
    ~ObservableBooleanWithBlock() override;

    void observableBooleanValueChanged(ObservableBoolean &changed) override;

private:
    std::function<void(bool)> m_block;
    std::shared_ptr<ObservableBoolean> m_observableBoolean;
};

} // namespace purgo
