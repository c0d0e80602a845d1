#pragma once

namespace purgo {

/// Joins the update job to the review: the review's updater factory makes an
/// `ApplicationsUpdater` over the chosen updates, and store, iOS and TestFlight updates get the
/// `AppStoreUpdatePerformer`. The program calls it once at start; a later
/// call sets the same again.
void wireUpdateJob();

} // namespace purgo
