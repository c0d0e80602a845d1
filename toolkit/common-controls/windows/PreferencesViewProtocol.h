#pragma once

namespace purgo {

/// Content a preferences tab shows (a view controller or a plain view adopting it). The
/// preferences window sends the first two messages; nobody asks the third.
class PreferencesViewProtocol
{
public:
    virtual ~PreferencesViewProtocol() = default;
    virtual void loadDefaultInformation() = 0;
    virtual void updateData() = 0;
    [[nodiscard]] virtual bool isHeightResizable() const { return false; }
};

} // namespace purgo
