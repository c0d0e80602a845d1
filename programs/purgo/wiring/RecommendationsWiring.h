#pragma once

namespace purgo {

/// Joins the recommendations to the program: the review panel's request after a removal (the
/// last recommendation moved to the past, then a check over the screen's bottom bar), the
/// applications list's report of the remains screen, the bottom bar's own checks and its
/// presentation of what it is told in the offer window. The program calls it once after the
/// application object exists.
void wireRecommendations();

} // namespace purgo
