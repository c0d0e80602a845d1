#pragma once

/// The shell's window-taking pieces: the move offer, the helper's launch management, the Trash
/// monitor's activator and the support dialog's configuration.
namespace purgo::shellui {
} // namespace purgo::shellui
