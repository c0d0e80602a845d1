#pragma once

namespace purgo {

/// Joins the application-details screens to the application: the contact-us and news panel of
/// the headers is the settings panel's controller, the selection questions are sheets of the
/// application's main window (its active window until the main window controller exists), the
/// preview panel is controlled by the process's Quick Look controller, and the selection manager
/// listens for the offer's automatic display from start-up. The panel's support and news actions,
/// the offer's presenter factory, the web search and the documents window stay with their own
/// owners. The program calls it once after the application object exists.
void wireDetails();

} // namespace purgo
