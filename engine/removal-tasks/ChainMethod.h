#pragma once

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace purgo {

/// Runs asynchronous steps one after another: each step gets a continuation and calls it (at
/// most once) when it is done. A step that does not call it ends the chain early.
///
///     auto chain = ChainMethod::make();
///     chain->add([](auto next) { startA(next); }).add([](auto next) { startB(next); });
///     chain->start();
///
/// No lock: used from one thread of control at a time; the chain adds no thread switch.
class ChainMethod : public std::enable_shared_from_this<ChainMethod>
{
public:
    using Continuation = std::function<void()>;
    using Step = std::function<void(Continuation)>;

    [[nodiscard]] static std::shared_ptr<ChainMethod> make();
    virtual ~ChainMethod() = default;

    /// Appends `step` unless the chain has been started. Returns this chain.
    virtual ChainMethod &add(Step step);
    /// Runs the chain once; later calls do nothing.
    virtual void start();

    [[nodiscard]] qsizetype actionCount() const { return m_actions.size(); }
    [[nodiscard]] qsizetype actionIndex() const { return m_actionIndex; }
    [[nodiscard]] bool wasUsed() const { return m_wasUsed; }

protected:
    ChainMethod() = default;
    virtual void next();

private:
    QList<Step> m_actions;
    qsizetype m_actionIndex = -1;
    bool m_wasUsed = false;
};

} // namespace purgo
