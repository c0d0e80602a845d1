#pragma once

#include "foundation/guard/LimitedTimePerformerController.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace purgo {

/// The main application's adapter to the scan watchdog: configures it once (no-op relaunch,
/// support e-mail of type "Freezes" with the report, alerts over the window the application
/// names or else its main window) and offers the calls the list manager makes at every scan start.
class LimitedTimePerformerControllerObjcCover final : public std::enable_shared_from_this<LimitedTimePerformerControllerObjcCover>
{
    struct Private {};

public:
    static inline const QString FreezesEmailType = QStringLiteral("Freezes");
    /// Opens a support e-mail of a type with a body (the promotion package's e-mail composer).
    using EmailComposer = std::function<void(const QString &type, const QString &body)>;

    /// The single instance; creating it configures the shared watchdog.
    [[nodiscard]] static std::shared_ptr<LimitedTimePerformerControllerObjcCover> shared();
    /// A cover over a given watchdog (tests).
    [[nodiscard]] static std::shared_ptr<LimitedTimePerformerControllerObjcCover>
    make(std::shared_ptr<LimitedTimePerformerController> controller);
    LimitedTimePerformerControllerObjcCover(Private, std::shared_ptr<LimitedTimePerformerController> controller);

    /// Installs the program's support e-mail composer (the application shell does at start).
    static void setEmailComposer(EmailComposer composer);
    [[nodiscard]] static bool hasEmailComposer();

    /// Stores the window callback, replacing the previous one.
    void setWindowWithBlock(std::function<QWidget *()> block) { m_getWindowBlock = std::move(block); }
    /// The window the block gives; null without a block.
    [[nodiscard]] QWidget *windowFromBlock() const { return m_getWindowBlock ? m_getWindowBlock() : nullptr; }
    void onScanStarted() { m_controller->onScanStarted(); }
    /// Switches persistent safe mode on unless it is on already.
    void setSafeScan();

    /// The application's main window: the first visible QMainWindow, else the active window.
    [[nodiscard]] static QWidget *mainWindow();

    [[nodiscard]] const std::shared_ptr<LimitedTimePerformerController> &controller() const { return m_controller; }

private:
    void configure();

    const std::shared_ptr<LimitedTimePerformerController> m_controller;
    std::function<QWidget *()> m_getWindowBlock;
};

} // namespace purgo
