#pragma once

namespace purgo {

/// Joins the extension model to the program: its groups refresh only while the user's folder
/// can be read (the applications list's cached answer), and the leftover search's view of the
/// user's extension skip list is the model's list. The extensions manager's own hooks come with
/// the manager's wiring. The program calls it once, after `wireScan()`.
void wireExtensions();

} // namespace purgo
