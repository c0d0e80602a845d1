#pragma once

namespace purgo {

/// A constraint of a form built in code that the form's own layout reads: a length, whether
/// it takes part, and its priority (1000 required; a lower one gives way to a stronger rule).
struct FormLength
{
    double constant = 0.0;
    bool active = true;
    int priority = 1000;
};

} // namespace purgo
