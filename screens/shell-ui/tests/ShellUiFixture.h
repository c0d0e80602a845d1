#pragma once

#include "engine/shell-core/tests/LoginItemsFixture.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"

#include "platform/Clock.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::test {

/// The login-items fixture with a manual default clock and a scripted move offer: alerts are
/// recorded and answered with `answer` (the index of the button; none leaves them unanswered),
/// with the suppression box ticked when `tickSuppression`; moves, launches and quitting are
/// recorded and answered as set.
class ShellUiFixture : public LoginItemsFixture
{
protected:
    struct ShownAlert
    {
        QString message;
        QStringList buttons;
        bool hasSuppression = false;
        bool onWindow = false;
    };

    void SetUp() override;
    void TearDown() override;

    /// Puts the running application on a disk image (with its companions) instead of /Applications.
    void runFromDiskImage();
    [[nodiscard]] QString diskImageBundle() const { return rootPath(QStringLiteral("/Volumes/Purgo/Purgo.app")); }

    std::shared_ptr<platform::ManualClock> m_clock;
    QList<ShownAlert> m_alerts;
    std::optional<qsizetype> m_answer = 1;
    bool m_tickSuppression = false;
    QList<std::pair<QString, QString>> m_moves;
    /// The destination the scripted move reports (none: the move failed).
    std::function<std::optional<QString>(const QString &to)> m_moveResult = [](const QString &to) {
        return std::optional<QString>(to);
    };
    QStringList m_launches;
    bool m_launchSucceeds = true;
    int m_terminations = 0;
    /// "release" (of the place as the running copy), "launch" and "terminate", in order.
    QStringList m_steps;
};

} // namespace purgo::test
