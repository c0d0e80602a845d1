#pragma once

namespace purgo {

/// A constraint of a form built in code that the form's own layout reads: a length and whether
/// it takes part.
struct FormLength
{
    double constant = 0.0;
    bool active = true;
};

} // namespace purgo
