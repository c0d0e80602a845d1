#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVariantList>

#include <chrono>

namespace purgo {

/// Runs the downloaded display script of the rating package and asks its global function
/// "shouldDisplay" whether to show the rating sequence.
///
/// Each call makes a new, empty script engine on the calling thread and drops it afterwards, so
/// nothing survives from one call to the next. The engine has no extensions (no console, no
/// timers, no imports) and sees nothing of the program but its arguments, which are converted
/// from plain values only (maps, lists, strings, numbers, booleans; anything else is undefined).
/// A run has a time budget: when it is spent, the engine is interrupted and the answer is false.
/// Scripts over 1 MiB are refused.
///
/// Only run bytes whose signature was verified (see `readDisplayScript`).
///
///     JSHandler handler;
///     if (handler.shouldDisplay(script, {snapshot, QStringLiteral("pro"), now})) ...
class JSHandler final
{
public:
    static constexpr qsizetype MaxScriptSize = 1024 * 1024;
    static constexpr std::chrono::milliseconds DefaultBudget{2000};

    explicit JSHandler(std::chrono::milliseconds budget = DefaultBudget) : m_budget(budget) {}

    /// True exactly when the script decodes as UTF-8, defines a callable "shouldDisplay", and
    /// its call with `arguments` returns a value that JavaScript takes as true, within the budget
    /// and without an exception.
    [[nodiscard]] bool shouldDisplay(const QByteArray &script, const QVariantList &arguments) const;

private:
    std::chrono::milliseconds m_budget;
};

} // namespace purgo
