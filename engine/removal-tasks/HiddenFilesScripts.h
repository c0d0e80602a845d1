#pragma once

#include "engine/removal-tasks/AppleScriptsManager2.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace purgo {

/// The scripts that ask about and switch the file manager's hidden-files visibility, shipped as
/// "<name>.scpt" resources of the main bundle.
class HiddenFilesScripts final
{
public:
    HiddenFilesScripts() = delete;

    static inline const QString check = QStringLiteral("CheckHiddenFilesFisibilityByAskingFinder");
    static inline const QString showAndRelaunch = QStringLiteral("ShowHiddensAndRelaunchFinder");
    static inline const QString switchVisibility = QStringLiteral("SwitchHiddenFilesVisibility2");
    [[nodiscard]] static QStringList all() { return {check, showAndRelaunch, switchVisibility}; }

    /// The Finder's setting: "AppleShowAllFiles" of the "com.apple.finder" suite.
    static inline const QString finderSuite = QStringLiteral("com.apple.finder");
    static inline const QString showAllFilesKey = QStringLiteral("AppleShowAllFiles");

    /// The shipped bytes of a script; none when the main bundle lacks it.
    [[nodiscard]] static std::optional<QByteArray> shippedBytes(const QString &name);
    /// The shipped script whose bytes the regular file at `path` holds exactly.
    [[nodiscard]] static std::optional<QString> recognise(const QString &path);
};

/// The user-script executor of this system: a file holding a shipped hidden-files script is
/// recognised by its bytes and does that script's purpose on the system root (the check lists
/// the home folder's names, dot-names only while "AppleShowAllFiles" is on; both switching
/// scripts turn the setting on); every other script goes to `fallback` (the launch script's
/// executor).
class ShippedScriptsExecutor final : public UserAppleScriptExecutor
{
public:
    explicit ShippedScriptsExecutor(UserAppleScriptExecutorPtr fallback = AppleScriptsManager2::makeLaunchScriptExecutor());

    bool execute(const QString &scriptPath, const QString &handler, const QStringList &parameters,
                 Completion completion) override;

    /// The check's answer now: one entry {"keyData": name} per item of the home folder.
    [[nodiscard]] static QVariantList listHomeAsFinder();

private:
    UserAppleScriptExecutorPtr m_fallback;
};

} // namespace purgo
