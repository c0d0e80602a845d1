#pragma once

namespace purgo::platform {

/// Groups changes to layers. Layers in this model never animate a property change on their
/// own (only attached animations animate), so a transaction only records whether actions are
/// disabled, for code that asks. Transactions nest; used on the GUI thread only.
class Transaction final
{
public:
    static void begin();
    static void commit();
    /// True while the innermost open transaction disabled actions.
    [[nodiscard]] static bool disableActions();
    static void setDisableActions(bool disable);
    /// Number of open transactions.
    [[nodiscard]] static int depth();
};

} // namespace purgo::platform
