#pragma once

#include <functional>

namespace purgo {

/// What the shell's wiring takes from screens wired elsewhere.
struct ShellWiringOptions
{
    /// Applies the menu-bar helper's launch setting (no forced restart, no move offer, no
    /// window); the reset of all settings calls it. Empty: the reset leaves the helper alone.
    std::function<void(bool enabled)> setHelperEnabled;
};

/// Joins the shell's plumbing to the libraries that expose hooks for it. The program calls it
/// once, after `wireScan` and `wireRemoval` (it changes the applications list manager's
/// environment they set); a later call replaces what an earlier one set.
///
/// - Selection notices from the dependency model and the updates manager are coalesced (one
///   notice 0.1 s after the first of a burst), the removal selection marked changed first.
/// - The removal's Trash-monitor commands become command files for the running monitor.
/// - The reset of all settings resets the shell settings, the scan locations and the helper.
/// - The applications list asks the folder-access facade at each rescan.
/// - The advice-to-clean preference reaches the user-notifications manager, which shows due
///   reminders from now on.
void wireShell(const ShellWiringOptions &options = {});

} // namespace purgo
