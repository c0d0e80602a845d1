#pragma once
// Registers the makers of every update source type this library reads.

#include "engine/updates-discovery/UpdateReader.h"

namespace purgo {

/// Sets in `makers` the reader of each `UpdaterItemType` this library provides (Sparkle,
/// electron-builder, Squirrel, the App Store, Homebrew casks and the custom vendor dispatch), replacing what was set for them.
void installUpdateReaders(UpdateReaderMakers &makers);

} // namespace purgo
