#pragma once

#include <QtCore/QString>

namespace purgo {

/// The texts of the empty screens, from the table "CommonLocalizable" of the animations
/// package's resource bundle, with their English defaults. Looked up anew at every call.
class CommonLocalizable final
{
public:
    [[nodiscard]] static QString applicationsTitle();
    [[nodiscard]] static QString applicationsSubtitle();
    [[nodiscard]] static QString applicationsSelectRecommendation();
    [[nodiscard]] static QString startupProgramsSelectRecommendation();
    [[nodiscard]] static QString startupProgramsTitle();
    [[nodiscard]] static QString startupProgramsSubtitle();
    [[nodiscard]] static QString extensionsSelectRecommendation();
    [[nodiscard]] static QString extensionsTitle();
    [[nodiscard]] static QString extensionsSubtitle();
    [[nodiscard]] static QString remainsSelectRecommendation();
    [[nodiscard]] static QString remainsClickRemoveButton();
    [[nodiscard]] static QString remainsTitle();
    [[nodiscard]] static QString remainsSubtitle();
    [[nodiscard]] static QString remainsSelectAll();
    [[nodiscard]] static QString openWithSelectRecommendation();
    [[nodiscard]] static QString openWithTitle();
    [[nodiscard]] static QString openWithSubtitle();
};

} // namespace purgo
