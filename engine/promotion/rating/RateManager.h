#pragma once

#include "foundation/base/WeakDelegates.h"
#include "engine/promotion/RateLinks.h"
#include "engine/promotion/rating/JSHandler.h"
#include "engine/promotion/rating/RateLoaders.h"
#include "engine/promotion/rating/RemovalStatistics.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Who hears the actions the rating pages ask for.
class RateHTMLPresenterListener
{
public:
    virtual ~RateHTMLPresenterListener() = default;
    virtual void handlePageAction(const QString &action, const RateUniversalHTMLLoaderPtr &loader) = 0;
};

/// Shows one rating page at a time as a sheet (the user-interface side implements it).
class RateHTMLPresenter
{
public:
    virtual ~RateHTMLPresenter() = default;
    [[nodiscard]] virtual WeakDelegates<RateHTMLPresenterListener> &listeners() = 0;
    /// True when the sheet was scheduled. `parent` is the window the sheet goes on (a widget);
    /// null reuses the previous sheet's parent.
    [[nodiscard]] virtual bool present(const RateUniversalHTMLLoaderPtr &loader, QObject *parent) = 0;
    virtual void dismiss() = 0;
};
using RateHTMLPresenterPtr = std::shared_ptr<RateHTMLPresenter>;

/// The rate manager's configuration.
class RateManagerFactory : public RateLoadersFactory
{
public:
    [[nodiscard]] virtual WindowIdentifier initialWindowIdentifier() const = 0;
    [[nodiscard]] virtual QList<WindowIdentifier> windowIdentifiers() const = 0;
    [[nodiscard]] virtual std::shared_ptr<RateDataDecompressor> dataDecompressor() const = 0;
    /// A file URL of the statistics folder.
    [[nodiscard]] virtual QUrl analyticsDirectory() const = 0;
    /// The presenter of the rating sheets.
    [[nodiscard]] virtual RateHTMLPresenterPtr makePresenter() = 0;
};

/// Records what matters for a rating request (launches, removals and their outcome, recovery
/// uses, every answer in a rating window) and, after a finished removal, asks the downloaded
/// display script whether to open the rating sequence; then drives the chain of windows from
/// the answers the pages give.
///
/// The display script is read only when its signature verifies (`readDisplayScript`) and runs in
/// a fresh engine per decision, on a serial queue of its own; the answer returns to the main
/// thread before any window work. Main thread otherwise.
///
///     auto manager = RateManager::make(std::make_shared<RateManagerFactoryImp>());
///     manager->onDidFinishLaunch();
///     manager->onRemoveCompleted(true, false, true, window, true);
class RateManager final : public RateHTMLPresenterListener, public std::enable_shared_from_this<RateManager>
{
    struct Private {};

public:
    /// The variant of every loader the manager asks for, also the script's second argument.
    static inline const QString variant = RateInfoFile::ApplicationVariant;

    /// Made only with a factory; the four loaders are made (and start downloading) now.
    [[nodiscard]] static std::shared_ptr<RateManager> make(std::shared_ptr<RateManagerFactory> factory,
                                                           std::shared_ptr<TimeSource> timeSource = {});
    RateManager(Private, std::shared_ptr<RateManagerFactory> factory, std::shared_ptr<TimeSource> timeSource);
    ~RateManager() override;
    RateManager(const RateManager &) = delete;
    RateManager &operator=(const RateManager &) = delete;

    [[nodiscard]] const std::function<void()> &contactUsPresenter() const { return m_contactUsPresenter; }
    void setContactUsPresenter(std::function<void()> presenter) { m_contactUsPresenter = std::move(presenter); }

    /// Records the outcome; with `canAutoShowInTheContext` runs the display decision with
    /// `contextWindow` as the sheet's parent.
    void onRemoveCompleted(bool success, bool containsPL, bool containsRegularFiles, QObject *contextWindow,
                           bool canAutoShowInTheContext);
    void onRecoveryUsed();
    void onDidFinishLaunch();

    // RateHTMLPresenterListener
    void handlePageAction(const QString &action, const RateUniversalHTMLLoaderPtr &loader) override;

    [[nodiscard]] const RateHTMLPresenterPtr &presenter() const { return m_presenter; }
    [[nodiscard]] LoadersContainer &loaders() { return m_loaders; }
    [[nodiscard]] UserActionsAnalyticsManager &analyticsManager() { return *m_analyticsManager; }
    [[nodiscard]] const std::shared_ptr<RateManagerFactory> &factory() const { return m_factory; }

    /// Waits until the display decisions asked for so far have answered (tests); false on time-out.
    bool waitForDecisions(qint64 timeoutMs) const;

    /// Verifies the display script against this key instead of the bundle's (tests).
    void setDisplayScriptPublicKeyPath(const QString &path) { m_publicKeyPath = path; }

private:
    void setUpLoaders();
    [[nodiscard]] RateUniversalHTMLLoaderPtr loaderForWindow(WindowIdentifier window);
    void requestAutomaticDisplay(QObject *window);
    [[nodiscard]] bool evaluateDisplayScript(const QString &path) const;
    void showInitialWindow(QObject *window);
    void present(WindowIdentifier window);
    void countRateAction(const QString &key);

    std::function<void()> m_contactUsPresenter;
    LoadersContainer m_loaders;
    JSHandler m_jsHandler;
    RateHTMLPresenterPtr m_presenter;
    std::shared_ptr<RateDataDecompressor> m_decompressor;
    std::shared_ptr<RateManagerFactory> m_factory;
    std::shared_ptr<TimeSource> m_timeSource;
    std::unique_ptr<UserActionsAnalyticsManager> m_analyticsManager;
    QString m_publicKeyPath;
    platform::DispatchGroup m_decisions;
};

} // namespace purgo
