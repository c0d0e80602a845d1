#pragma once

#include "engine/shell-core/SimpleRemainsInfo.h"
#include "screens/monitor/RemovedAppList.h"
#include "screens/monitor/RichNotificationViews.h"

#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace purgo {
class KnowledgeBaseSimpleSearchInfo;
}

namespace purgo::monitor {

/// What the leftovers window asks of the rest of the system; the defaults are the real ones.
struct RichNotificationEnvironment
{
    using ShowCheck = std::function<void(const QString &bundleId, std::function<void()> okBlock)>;
    using KnowledgeBaseResult = std::shared_ptr<KnowledgeBaseSimpleSearchInfo>;
    using KnowledgeBaseSearch = std::function<KnowledgeBaseResult(const platform::BundlePtr &bundle)>;

    /// Calls `okBlock` (on any thread) only when no other copy of the application is installed.
    ShowCheck showCheck;
    /// Runs on `searchQueue`; may answer null.
    KnowledgeBaseSearch knowledgeBaseSearch;
    platform::DispatchQueue searchQueue = platform::DispatchQueue::global();
    /// How the infos' paths are measured (null: the shared size calculation).
    SimpleRemainsInfo::SizeStarter sizeStarter;
    /// Hands the paths to remove to the main program.
    std::function<void(const QList<PathForRemovePtr> &paths)> handOver;
    /// Opens the help page.
    std::function<void(const QUrl &url)> openURL;
    /// Takes the appearance the user chose in the main program.
    std::function<void()> prepareAppearance;
    /// The full frame of the primary screen (Qt's coordinates, y down).
    std::function<QRect()> screenFrame;
    /// The monitor's own icon (several applications, or no icon of the bundle).
    std::function<QImage()> ownIcon;
    /// Hides the monitor's windows ("hide the application").
    std::function<void()> hideApplication;
};

/// The leftovers window: a small notice in the top-right corner of the primary screen offering
/// to remove a trashed application's leftovers with the main program. Every accepted bundle
/// joins the current notice; every showing fades in over 1.0 s and schedules a fade-out 15 s
/// later, which hides the notice unless Help was pressed. Main thread only.
///
///     auto window = std::make_unique<RichNotificationWC>();
///     delegate.setWindowPresenter([&](const platform::BundlePtr &b) { window->showNotificationForApp(b); });
class RichNotificationWC final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RichNotificationWC)

public:
    static constexpr QSize ShownSize{401, 139};
    static constexpr qint64 FadeOutDelayMs = 15000;
    static constexpr qint64 FadeDurationMs = 1000;
    static constexpr int FadeSteps = 10;
    static constexpr int RightMargin = 20;
    static constexpr int TopMargin = 40;

    /// The constants the layout switch sets (list shown or not).
    struct Constraints
    {
        double applistHeight = 0;
        double topSeparatorHeight = 0;
        double windowWidth = 401;
        double windowHeight = 100;
        double buttonsWidth = 154;
        double rightButtonRight = 15;
        double buttonsTop = 4;
        friend bool operator==(const Constraints &, const Constraints &) = default;
    };
    [[nodiscard]] static Constraints constraintsFor(bool listShown);

    explicit RichNotificationWC(RichNotificationEnvironment environment = {}, QObject *parent = nullptr);
    ~RichNotificationWC() override;

    /// The entry of the monitor: a bundle now in the Trash. Null does nothing.
    void showNotificationForApp(const platform::BundlePtr &bundle);

    void showNotification();
    void hideNotification();
    void fadeOutWindow();

    // Actions of the buttons.
    void onShowHelp();
    void onNotificationClose() { hideNotification(); }
    void onSelectCompleteUninstall();

    /// The program's appearance changed (the main program's choice, applied here): a shown
    /// window is drawn again in it.
    void appearanceDidChange();

    /// The window's contents again: description, title, icon, list.
    void updateWindowContent();
    [[nodiscard]] AttributedString generateTitleAttributedString() const;
    [[nodiscard]] AttributedString generateDescriptionAttributedString() const;
    [[nodiscard]] static QString makeTaggedString(const QString &text);

    // State (tests, the wiring).
    [[nodiscard]] bool isActive() const { return m_bIsActive; }
    [[nodiscard]] bool helpWasPressed() const { return m_bHelpWasPressed; }
    [[nodiscard]] const QString &mainAppName() const { return m_sMainAppName; }
    [[nodiscard]] qint64 otherAppCount() const { return m_nOtheAppCount; }
    [[nodiscard]] const QHash<QString, std::shared_ptr<SimpleRemainsInfo>> &removeInfos() const { return m_arrRemoveInfo; }
    [[nodiscard]] const Constraints &constraints() const { return m_constraints; }
    /// Null until the first showing loads the window.
    [[nodiscard]] RichNotificationWindow *window() const { return m_window; }
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] TQTextField *subtitleLabel() const { return m_pSubtitleLabel; }
    [[nodiscard]] ImageView *appIconImgView() const { return m_appIconImgView; }
    [[nodiscard]] ColoredView *topSeparator() const { return m_topSeparator; }
    [[nodiscard]] RemovedAppList *appList() const { return m_appList; }
    [[nodiscard]] GrayTextButton *closeButton() const { return m_closeButton; }
    [[nodiscard]] CustomButton *completeUninstallButton() const { return m_completeUninstallButton; }
    [[nodiscard]] CustomButton *helpButton() const { return m_pHelpButton; }

private:
    class InfoListener;

    void configureForApp(const platform::BundlePtr &bundle);
    void onKnowledgeBaseInfo(const platform::BundlePtr &bundle, const RichNotificationEnvironment::KnowledgeBaseResult &result,
                             quint64 notice);
    void onSimpleRemainsInfoChanged();
    void loadWindowIfNeeded();
    void windowDidLoad();
    void windowDidResize();
    void relayout();
    void updateRemovedAppList();
    [[nodiscard]] QImage getAppIcon() const;
    [[nodiscard]] QString sizeText() const;
    /// Animates the window's alpha to `target` in steps on the main queue; `done` runs at the end
    /// unless another fade started meanwhile.
    void fadeTo(double target, std::function<void()> done);

    RichNotificationEnvironment m_env;
    std::shared_ptr<InfoListener> m_infoListener;

    bool m_bIsActive = false;
    QString m_sMainAppName;
    QString m_sMainAppPath;
    qint64 m_nOtheAppCount = 0;
    QHash<QString, std::shared_ptr<SimpleRemainsInfo>> m_arrRemoveInfo;
    QList<QString> m_infoOrder; // identifiers in the order their infos were made
    QHash<QString, platform::BundlePtr> m_arrRemovedApps;
    bool m_bHelpWasPressed = false;
    /// Grows with every hidden notice: a search that finishes for an earlier one is dropped.
    quint64 m_notice = 0;
    quint64 m_fadeGeneration = 0;
    Constraints m_constraints;

    QPointer<RichNotificationWindow> m_window;
    QPointer<RichNotificationView> m_background;
    QPointer<TQTextField> m_titleLabel;
    QPointer<TQTextField> m_pSubtitleLabel;
    QPointer<ImageView> m_appIconImgView;
    QPointer<CustomButton> m_pHelpButton;
    QPointer<ColoredView> m_topSeparator;
    QPointer<QWidget> m_appsContainer;
    QPointer<RemovedAppList> m_appList;
    QPointer<GrayTextButton> m_closeButton;
    QPointer<CustomButton> m_completeUninstallButton;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace purgo::monitor
