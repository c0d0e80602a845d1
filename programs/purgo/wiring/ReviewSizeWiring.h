#pragma once

namespace purgo {

/// The review's rows ask the size calculation to measure their files ahead of all others: the
/// applications list manager's calculation, else the shared one. Leaves requests installed
/// earlier in place. `wireRemoval` calls it.
void wireReviewSizeRequests();

} // namespace purgo
