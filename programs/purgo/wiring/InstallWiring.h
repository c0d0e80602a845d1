#pragma once

namespace purgo {

/// Joins the installing of downloaded updates to the performer factory: electron, Squirrel and
/// custom updates are carried by `CustomUpdatePerformer`, whose privileged installs go through
/// `PrivilegedUpdateInstaller`. The program calls it once at start; a
/// later call sets the same again.
void wireInstall();

} // namespace purgo
