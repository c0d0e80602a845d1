#pragma once

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"

namespace purgo {

/// Ready-made markup bridges for recurring kinds of tagged text (whole text under the default
/// tag, emphasis under "b"). Each is made on its first read and then shared: a style a caller
/// adds to it is seen by every later user; a setter replaces it (the replaced one is then never
/// made). Safe to read from several threads at once; the bridges themselves belong to the GUI
/// thread.
class MarkupStyleBridgePredefined final
{
public:
    /// A new paragraph style: the default one without tightening for truncation.
    [[nodiscard]] static ParagraphStyle defaultParagraph();

    /// The main window's bottom-bar status: right, truncating; light 18 in the common text
    /// colour, "b" medium 18 in #2A598B.
    [[nodiscard]] static MarkupStyleBridgePtr bottomBarStatusLabel();
    /// Access instructions: centred, truncating; 18 in the welcome colour, "b" medium 18.
    [[nodiscard]] static MarkupStyleBridgePtr grandAccessMarkupStyleBridge();
    /// The rating dialog's remind-me-later text: centred, truncating; system 16 in 4d5ab8.
    [[nodiscard]] static MarkupStyleBridgePtr rateDialogRemindMeLaterBridge();
    /// The welcome screen's line under the title: as the access instructions.
    [[nodiscard]] static MarkupStyleBridgePtr welcomeScreenLabelUnderTitleStyle();
    /// The welcome screen's confirmation: centred, wrapping; 14, "b" medium 14, no colours.
    [[nodiscard]] static MarkupStyleBridgePtr welcomeScreenClickConfirmStyle();
    /// Names of supported document types: left, truncating; system medium 13 in the file-size
    /// label colour, "b" system bold 13.
    [[nodiscard]] static MarkupStyleBridgePtr supportedDocumentTypesNameStyle();
    static void setSupportedDocumentTypesNameStyle(MarkupStyleBridgePtr bridge);
};

} // namespace purgo
