#pragma once

#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/windows/HeightRestoreIdentifiable.h"
#include "toolkit/common-controls/windows/IconToolBar.h"
#include "foundation/base/MacOSVersion.h"
#include "foundation/base/SmallUtilities.h"
#include "platform/UserDefaults.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The preferences window's title for a system: "Settings" from macOS 13.0 on, "Preferences"
/// before (from the table "CommonPreferencesLocalizable").
[[nodiscard]] QString preferencesWindowTitle(const MacOSVersion &version);

/// The preferences window's main view: a title line, the toolbar area and the tab area. It is the
/// toolbar's owner: a new selection shows that tab's content, telling the content whether it is
/// shown for the first time (`loadDefaultInformation`) or again (`updateData`).
class TQPreferencesMainView : public NSViewWindowDraggable, public SignedIconsToolBarDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPreferencesMainView)

public:
    struct Configurator
    {
        AttributedStringGeneratorPtr windowTitleStyle;
        std::optional<double> expectedWidth;
    };

    explicit TQPreferencesMainView(QWidget *parent = nullptr);

    // Outlets (filled by the form).
    FormLength widthConstraintOptional{600.0, true};
    FormLength widthConstraintGreaterThan{600.0, true};
    /// The horizontal inset of the toolbar area (the window controller's padding outlet).
    FormLength toolbarHorizontalPadding{20.0, true};
    QPointer<QWidget> toolBarContainerView;
    QPointer<QWidget> tabContainerView;
    QPointer<TQTextField> windowTitle;

    [[nodiscard]] const std::shared_ptr<SignedIconsToolBarViewController> &toolBar() const { return m_toolBar; }
    void setToolBar(std::shared_ptr<SignedIconsToolBarViewController> toolBar);
    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    void setConfigurator(std::optional<Configurator> configurator);
    [[nodiscard]] const QSet<int> &openedTabs() const { return m_openedTabs; }

    /// The system version the title follows (the running system's unless set; tests).
    static void setSystemVersion(std::shared_ptr<const MacOSVersion> version);
    [[nodiscard]] static const MacOSVersion &systemVersion();

    // Actions: both close the window.
    void onPressCloseButton();
    void onCmdWKeyPressed();

    // SignedIconsToolBarDelegate
    void toolBarDidChangeSelection(SignedIconsToolBarViewController &toolBar, std::optional<int> index) override;
    void toolBarDidPressItem(SignedIconsToolBarViewController &toolBar, std::optional<int> index) override;

    void awakeFromNib() override;
    void layoutView() override;

private:
    void clearTabContainer();
    void passMinimumSizeUp();

    std::shared_ptr<SignedIconsToolBarViewController> m_toolBar;
    std::optional<Configurator> m_configurator;
    QSet<int> m_openedTabs;
    QPointer<QWidget> m_emptyContent; // owned while shown
};

/// The preferences window: switches tabs, tells each tab when it is shown, gives tabs Ctrl-number
/// shortcuts while the window is key, and reports when the window closes. The host drives it in
/// this order: create, `setConfigurator`, `setToolbarController`, `setOnWillCloseAction`,
/// `selectTab`, show.
class TQPreferencesWC : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPreferencesWC)

public:
    struct Configurator
    {
        QPointer<QWidget> backgroundView;
        TQPreferencesMainView::Configurator preferencesMainViewUIConfigurator;
        SignedIconsToolBarItemStateConfiguratorPtr toolbarItemStateConfigurator;
        std::optional<double> toolbarHorizontalPadding;
    };

    /// Loads the form "TQPreferencesWC" with the controller as its owner.
    TQPreferencesWC();
    ~TQPreferencesWC() override;

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    void setConfigurator(std::optional<Configurator> configurator);

    // Outlets (filled by the form).
    QPointer<QWidget> backgroundViewContainer;
    QPointer<TQPreferencesMainView> mainView;

    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }
    [[nodiscard]] const std::shared_ptr<SignedIconsToolBarViewController> &appProvidedToolBarController() const
    {
        return m_appProvidedToolBarController;
    }
    /// Hands the host's toolbar to the window; only the first call counts.
    void setToolbarController(const std::shared_ptr<SignedIconsToolBarViewController> &toolBar);
    /// Selects the tab at `index` (from 0).
    void selectTab(int index);
    /// The selected tab's view controller; null without toolbar or selection, out of range, or for
    /// a tab given as a plain view.
    [[nodiscard]] ViewControllerPtr currentTabViewController() const;
    [[nodiscard]] const std::function<void()> &onWillCloseAction() const { return m_onWillCloseAction; }
    void setOnWillCloseAction(std::function<void()> action) { m_onWillCloseAction = std::move(action); }
    /// Whether the key-down monitor is installed (only while the window is key).
    [[nodiscard]] bool hasKeyDownMonitor() const { return m_keyDownMonitor != nullptr; }

    void windowDidLoad();
    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowWillClose();

    /// The tab a Ctrl-key press selects (from 0), by the key's macOS key code; none for other keys.
    [[nodiscard]] static std::optional<int> tabIndexForKeyCode(int macKeyCode);
    /// The monitor's decision for one key press: true when it selected a tab (the event is
    /// swallowed).
    bool handleKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);

private:
    void applyConfigurator();
    void removeKeyDownMonitor();

    std::optional<Configurator> m_configurator;
    QPointer<QWidget> m_backgroundView;
    std::shared_ptr<SignedIconsToolBarViewController> m_appProvidedToolBarController;
    std::function<void()> m_onWillCloseAction;
    QPointer<QObject> m_keyDownMonitor;
};

/// Told when the user finished resizing a `HeightRestoreView`.
class HeightRestoreViewDelegate
{
public:
    virtual ~HeightRestoreViewDelegate() = default;
    virtual void heightRestoreViewDidEndLiveResize(class HeightRestoreView &view) = 0;
};

/// A view that tells its delegate when a live resize ended.
class HeightRestoreView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeightRestoreView)

public:
    explicit HeightRestoreView(QWidget *parent = nullptr) : View(parent) {}
    /// Held weakly.
    void setDelegate(const std::shared_ptr<HeightRestoreViewDelegate> &delegate) { m_delegate = delegate; }
    [[nodiscard]] std::shared_ptr<HeightRestoreViewDelegate> delegate() const { return m_delegate.lock(); }
    /// A live resize ended.
    void viewDidEndLiveResize();

private:
    std::weak_ptr<HeightRestoreViewDelegate> m_delegate;
};

/// Stores a tab's height under "<defaultPrefix>-<identifier>" when a resize ends, and removes the
/// stored heights again. `reset` removes only keys of that form: an empty prefix removes nothing
/// (logged), so unrelated settings that merely share the prefix survive.
class HeightRestoreManager final : public HeightRestoreViewDelegate
{
public:
    HeightRestoreManager(QWidget *parentView, HeightRestoreView *heightRestoreView, LayoutConstraintPtr heightConstraint,
                         QString defaultPrefix, platform::UserDefaultsPtr defaults = platform::UserDefaults::standard());

    QPointer<QWidget> parentView;
    QPointer<HeightRestoreView> heightRestoreView;
    LayoutConstraintPtr heightRestoreViewHeightConstraint;
    LayoutConstraintPtr bottomOptionalConstraint;
    /// The tab content (should adopt `HeightRestoreIdentifiable`).
    QPointer<QWidget> subview;
    QString defaultPrefix;

    /// The key a content's height is stored under.
    [[nodiscard]] QString keyFor(const QString &identifier) const;
    void heightRestoreViewDidEndLiveResize(HeightRestoreView &view) override;
    void reset();

private:
    platform::UserDefaultsPtr m_defaults;
};

} // namespace purgo
