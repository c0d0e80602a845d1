#pragma once

namespace purgo {

/// Joins the empty-view factory of the animations package to the application: its palette
/// look-up reads the application's palette ("tq_figma_text_8", "tq_figma_text_3" and the other
/// design colours by catalogue name, else the given fallback), and its pictures (the checkbox
/// images "checkbox0" to "checkbox2") come from the main bundle's named images. The updates
/// screen registers its own scene maker. The program calls it once after the application object
/// exists; a later call sets the same again.
void wireEmptyViews();

} // namespace purgo
