#include "foundation/base/ObservableBoolean.h"

namespace purgo {

void ObservableBoolean::addListener(const std::shared_ptr<ObservableBooleanListener> &listener)
{
    m_listeners.addListener(listener);
}

void ObservableBoolean::removeListener(const std::shared_ptr<ObservableBooleanListener> &listener)
{
    m_listeners.removeListener(listener);
}

void ObservableBoolean::removeListener(const std::weak_ptr<ObservableBooleanListener> &listener,
                                       const ObservableBooleanListener *identity)
{
    m_listeners.removeListener(listener, identity);
}

void ObservableBoolean::notifyListeners()
{
    m_listeners.invoke([this](ObservableBooleanListener &l) { l.observableBooleanValueChanged(*this); });
}

std::shared_ptr<CompoundObservableBoolean> ObservableBoolean::and_(const std::shared_ptr<ObservableBoolean> &a,
                                                                   const std::shared_ptr<ObservableBoolean> &b)
{
    return CompoundObservableBoolean::make(a, b, [](bool x, bool y) { return x && y; });
}

std::shared_ptr<CompoundObservableBoolean> ObservableBoolean::or_(const std::shared_ptr<ObservableBoolean> &a,
                                                                  const std::shared_ptr<ObservableBoolean> &b)
{
    return CompoundObservableBoolean::make(a, b, [](bool x, bool y) { return x || y; });
}

std::shared_ptr<CompoundObservableBoolean> ObservableBoolean::not_(const std::shared_ptr<ObservableBoolean> &source)
{
    return CompoundObservableBoolean::make(source, source, [](bool x, bool y) { return !x && !y; });
}

namespace {

/// Removes `self` from the listeners of `source`; usable from `self`'s destructor, where only
/// its expired weak reference is left.
template<typename Self>
void detach(const std::shared_ptr<ObservableBoolean> &source, Self *self)
{
    if (source)
        source->removeListener(std::weak_ptr<ObservableBooleanListener>(self->weak_from_this()), self);
}

} // namespace

// --- SimpleObservableBoolean

std::shared_ptr<SimpleObservableBoolean> SimpleObservableBoolean::make(bool value)
{
    return std::make_shared<SimpleObservableBoolean>(value);
}

void SimpleObservableBoolean::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    notifyListeners();
}

// --- InversedObservableBoolean


InversedObservableBoolean::InversedObservableBoolean(Private, std::shared_ptr<ObservableBoolean> observable)
    : m_observable(std::move(observable))
{
}

std::shared_ptr<InversedObservableBoolean> InversedObservableBoolean::make(std::shared_ptr<ObservableBoolean> observable)
{
    auto self = std::make_shared<InversedObservableBoolean>(Private{}, std::move(observable));
    self->m_observable->addListener(self);
    return self;
}

InversedObservableBoolean::~InversedObservableBoolean()
{
    detach(m_observable, this);
}

void InversedObservableBoolean::observableBooleanValueChanged(ObservableBoolean &)
{
    notifyListeners();
}

// --- CompoundObservableBoolean

CompoundObservableBoolean::CompoundObservableBoolean(Private, std::shared_ptr<ObservableBoolean> observable1,
                                                     std::shared_ptr<ObservableBoolean> observable2,
                                                     ObservableCondition condition)
    : m_observable1(std::move(observable1))
    , m_observable2(std::move(observable2))
    , m_condition(std::move(condition))
    , m_value(m_condition(m_observable1->value(), m_observable2->value()))
{
}

std::shared_ptr<CompoundObservableBoolean> CompoundObservableBoolean::make(std::shared_ptr<ObservableBoolean> observable1,
                                                                           std::shared_ptr<ObservableBoolean> observable2,
                                                                           ObservableCondition condition)
{
    auto self = std::make_shared<CompoundObservableBoolean>(Private{}, std::move(observable1),
                                                            std::move(observable2), std::move(condition));
    self->m_observable1->addListener(self);
    self->m_observable2->addListener(self);
    return self;
}

CompoundObservableBoolean::~CompoundObservableBoolean()
{
    detach(m_observable1, this);
    detach(m_observable2, this);
}

void CompoundObservableBoolean::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    notifyListeners();
}

void CompoundObservableBoolean::observableBooleanValueChanged(ObservableBoolean &)
{
    setValue(m_condition(m_observable1->value(), m_observable2->value()));
}

// --- CompoundConnectableObservableBoolean

CompoundConnectableObservableBoolean::CompoundConnectableObservableBoolean(Private,
                                                                           std::shared_ptr<ObservableBoolean> observable1,
                                                                           ObservableCondition condition)
    : m_observable1(std::move(observable1))
    , m_condition(std::move(condition))
    , m_value(m_observable1->value())
{
}

std::shared_ptr<CompoundConnectableObservableBoolean>
CompoundConnectableObservableBoolean::make(std::shared_ptr<ObservableBoolean> observable1, ObservableCondition condition)
{
    auto self = std::make_shared<CompoundConnectableObservableBoolean>(Private{}, std::move(observable1),
                                                                       std::move(condition));
    self->m_observable1->addListener(self);
    return self;
}

CompoundConnectableObservableBoolean::~CompoundConnectableObservableBoolean()
{
    detach(m_observable1, this);
    detach(m_observable2, this);
}

void CompoundConnectableObservableBoolean::setObservable2(std::shared_ptr<ObservableBoolean> observable2)
{
    m_observable2 = std::move(observable2);
    if (!m_observable2) {
        recompute();
        return;
    }
    const std::shared_ptr<ObservableBooleanListener> self = shared_from_this();
    m_observable2->removeListener(self);
    recompute();
    m_observable2->addListener(self);
}

void CompoundConnectableObservableBoolean::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    notifyListeners();
}

void CompoundConnectableObservableBoolean::observableBooleanValueChanged(ObservableBoolean &)
{
    recompute();
}

void CompoundConnectableObservableBoolean::recompute()
{
    if (!m_observable2)
        setValue(m_observable1->value());
    else
        setValue(m_condition(m_observable1->value(), m_observable2->value()));
}

// --- ObservableBooleanWithBlock

ObservableBooleanWithBlock::ObservableBooleanWithBlock(Private, std::shared_ptr<ObservableBoolean> observableBoolean,
                                                       std::function<void(bool)> block)
    : m_block(std::move(block))
    , m_observableBoolean(std::move(observableBoolean))
{
}

std::shared_ptr<ObservableBooleanWithBlock> ObservableBooleanWithBlock::make(std::shared_ptr<ObservableBoolean> observableBoolean,
                                                                             std::function<void(bool)> block)
{
    auto self = std::make_shared<ObservableBooleanWithBlock>(Private{}, std::move(observableBoolean), std::move(block));
    self->m_observableBoolean->addListener(self);
    return self;
}

ObservableBooleanWithBlock::~ObservableBooleanWithBlock()
{
    detach(m_observableBoolean, this);
}

void ObservableBooleanWithBlock::observableBooleanValueChanged(ObservableBoolean &changed)
{
    if (&changed == m_observableBoolean.get() && m_block)
        m_block(m_observableBoolean->value());
}

} // namespace purgo
