#pragma once

namespace purgo {

/// Joins the applications list to the program: whether the user folder can be read (the
/// disk-access manager's cached and fresh answers) and, after each scan, the offer to move the
/// program into the Applications folder; and the no-results page is the view-controller class
/// "NoAppsFoundForSearchQueryVC". The program calls it once after the application
/// object exists.
void wireAppsList();

} // namespace purgo
