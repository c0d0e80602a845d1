#pragma once

#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/cocoa/WindowController.h"
#include "foundation/preferences/PreferencesMainViewTab.h"
#include "screens/preferences/PreferencesToolBarGenerator.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace purgo {

class PopupWindowBackgroundVC;
class TQPreferencesWC;

/// The form "PreferencesWC": the tab views of the preferences window, made by class name. The
/// start-up wiring registers the program's six views; tests register a subset.
namespace PreferencesWCNib {
using TabViewMaker = std::function<QWidget *()>;
/// The class names in the order the presenter takes them: General, Locations, Skip List,
/// Remove, Advanced, Helper.
[[nodiscard]] const QList<std::pair<PreferencesMainViewTab, QString>> &tabViewClasses();
void registerTabView(const QString &className, TabViewMaker maker);
void unregisterAll();
[[nodiscard]] bool hasTabView(const QString &className);
/// A new view of the class, or null when none is registered.
[[nodiscard]] QWidget *makeTabView(const QString &className);
/// Registers the program's six tab views.
void registerProgramTabViews();
} // namespace PreferencesWCNib

/// Shows `controller`'s window and puts it over the centre of the main window.
void showWindowInTheCenterOfTheMainWindow(WindowController &controller, QObject *sender);
/// Moves `controller`'s window over the centre of the main window; nothing without either window.
void placeInTheCenterOfTheMainWindow(WindowController &controller);

/// Builds the preferences window on first use (background, toolbar, tab views from the form
/// "PreferencesWC", the Disk Access tab), opens it on a tab, brings it forward and centres it,
/// and forgets it when it closes; the next request builds everything afresh. A tab is selected by
/// identity: the position of its item in the toolbar as built; a tab without an item (or a value
/// that is no tab) opens the first item after printing an error line. GUI thread.
///
///     TQPreferencesPresenter::shared().showPreferences(0);
class TQPreferencesPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPreferencesPresenter)

public:
    [[nodiscard]] static TQPreferencesPresenter &shared();

    void showPreferences(qint64 openTab);
    [[nodiscard]] TQPreferencesWC *preferencesWC() const { return m_preferencesWC.get(); }
    /// The tabs of the toolbar items of the current window, in toolbar order.
    [[nodiscard]] const QList<PreferencesMainViewTab> &toolbarTabs() const { return m_toolbarTabs; }
    /// How many windows were built (tests of build-once).
    [[nodiscard]] int buildCount() const { return m_buildCount; }

    /// The Disk Access tab's maker (tests; empty: the program's).
    void setDiskAccessTabMaker(PreferencesToolBarGenerator::DiskAccessTabMaker maker) { m_diskAccessTab = std::move(maker); }
    /// Forgets the window at once (tests).
    void reset();

    static constexpr double contentWidth = 884.0;

private:
    TQPreferencesPresenter();
    ~TQPreferencesPresenter() override;
    void build();
    [[nodiscard]] int toolbarPosition(qint64 openTab) const;

    std::unique_ptr<TQPreferencesWC> m_preferencesWC;
    std::unique_ptr<PopupWindowBackgroundVC> m_background;
    QList<PreferencesMainViewTab> m_toolbarTabs;
    PreferencesToolBarGenerator::DiskAccessTabMaker m_diskAccessTab;
    int m_buildCount = 0;
};

/// The window of the nib-backed preferences controller: it can become key and main.
class PreferencesWindow : public CustomCanBecomeKeyWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesWindow)

public:
    using CustomCanBecomeKeyWindow::CustomCanBecomeKeyWindow;
    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }
};

/// The program's own preferences window controller: one shared instance made with its window on
/// first use.
class PreferencesWC final : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferencesWC)

public:
    [[nodiscard]] static PreferencesWC &shared();
    /// Brings the visible window forward, else shows it over the centre of the main window.
    static void ShowPreferences();
    /// The shared window exists and is visible (asking makes the shared controller).
    [[nodiscard]] static bool isVisible();
    /// Whether the shared controller was made (tests).
    [[nodiscard]] static bool isCreated();

    QPointer<QWidget> mainView;

    void windowDidLoad();
    /// Sheets come out of the window's top edge.
    [[nodiscard]] QRect willPositionSheet(const QRect &proposed) const;
    /// Swallows key presses with Command (Ctrl here); false lets the base handle the press.
    [[nodiscard]] static bool keyDownSwallowed(Qt::KeyboardModifiers modifiers);

private:
    PreferencesWC();
};

} // namespace purgo
