#pragma once

namespace purgo {

/// The review panel as the program runs it: removals started from the panel show their alerts
/// as sheets of the panel's window, and the review list's update rows are the updates' own
/// cells with the explanation of a failed update. `main` calls it at start-up.
void wireReview();

} // namespace purgo
