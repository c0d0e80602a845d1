#pragma once

#include "foundation/preferences/PreferenceItem.h"

#include <memory>

namespace purgo {

/// Whether the tools window may open by itself in this run: only when a scan of the
/// applications list had finished in an earlier run. The stored flag is read once, when the
/// manager is made, and frozen for the run; a scan finishing later stores true for the next one.
class KovalaAutoshowManager final
{
public:
    /// Reads the stored flag now (the shared manager does so on first use).
    KovalaAutoshowManager();
    KovalaAutoshowManager(const KovalaAutoshowManager &) = delete;
    KovalaAutoshowManager &operator=(const KovalaAutoshowManager &) = delete;

    [[nodiscard]] static std::shared_ptr<KovalaAutoshowManager> shared();

    static inline const QString HasFinishedScanKey = QStringLiteral("KovalaAutoshowManager.hasFinishedScan");

    /// A scan of the applications list finished: stores true at once.
    void onScanFinished();
    /// The flag as it was when the manager was made.
    [[nodiscard]] bool shouldAutoshow() const { return m_hasFinishedScanAtTheMomentOfLaunch; }

    [[nodiscard]] const PreferenceItem<bool>::Ptr &hasFinishedScan() const { return m_hasFinishedScan; }

private:
    const PreferenceItem<bool>::Ptr m_hasFinishedScan;
    const bool m_hasFinishedScanAtTheMomentOfLaunch;
};

} // namespace purgo
