#pragma once

#include "engine/removal-engine/PipelineServices.h"

#include <functional>

namespace purgo {

/// The removal pipeline's upload of the removed applications.
class RemovedAppsUpload final : public ServerCommunication
{
public:
    void sendCollectedRemovedData() override;
};

/// What the promotion wiring takes from the program's start-up.
struct PromotionWiringOptions
{
    /// The shell's flag that the user accepted the privacy policy (`isUserAcceptedPrivacyPolicy`);
    /// nothing is uploaded or pinged before it answers true. Empty: the policy counts as not
    /// accepted.
    std::function<bool()> isUserAcceptedPrivacyPolicy;
};

/// Joins the promotion's managers, windows and uploads to the hooks the other subsystems left
/// for them. The program calls it once, after `wireScan`, `wireRemoval`, `wireShell` and
/// `wireMainWindow` (it changes the applications list manager's environment and the reset hooks
/// they set); a later call replaces what an earlier one set.
///
/// - The shared services make the rate manager (with its factory and the rating windows'
///   presenter) and the analytics centre; the applications screen's launch step sets up the rating.
/// - The promotion manager gets the news and tools windows and the support report; the support
///   e-mail of the support dialog and of the freeze watchdog goes through it; the automatic news
///   check, the toolbar's news button, the web searches of the context menus and the guide on
///   administrator permissions reach it; the reset forgets the promotion windows' positions and
///   switches the automatic news back on.
/// - The removal collects its report into the server communication, which the removal pipeline
///   asks to send it; a finished scan sends the installed applications; every upload follows
///   the consent and the accepted policy.
/// - The advertisement section, the contact-us header, the offer sheets' presenter factory, the
///   privacy window's look, the support dialog's panel and the history's promotion hooks.
/// - The test mode's alerts and the end of the program.
void wirePromotion(const PromotionWiringOptions &options = {});

} // namespace purgo
