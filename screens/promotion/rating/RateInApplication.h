#pragma once

#include "toolkit/cocoa/CustomButton.h"
#include "engine/promotion/rating/RateManager.h"

#include <QtCore/QUrl>

#include <memory>

namespace purgo {

/// The application's configuration of the rate manager: the like/dislike window first, the
/// four windows, the knowledge-base decoder for the display script, the statistics in
/// "<Application Support>/<bundle identifier>/Usage", and loaders over the promotion directory's
/// "rate/<type>-<variant>-info.xml".
class RateManagerFactoryImp final : public RateManagerFactory
{
public:
    RateManagerFactoryImp();

    [[nodiscard]] WindowIdentifier initialWindowIdentifier() const override { return WindowIdentifier::likeDislike; }
    [[nodiscard]] QList<WindowIdentifier> windowIdentifiers() const override { return allWindowIdentifiers(); }
    [[nodiscard]] std::shared_ptr<RateDataDecompressor> dataDecompressor() const override { return m_rateDataDecompressor; }
    [[nodiscard]] QUrl analyticsDirectory() const override { return m_privateAnalyticsDirectory; }
    /// Rebuilds the promotion addresses, then a loader of "rate/<type>-<variant>-info.xml".
    [[nodiscard]] RateUniversalHTMLLoaderPtr makeLoader(const QString &typeIdentifier, const QString &variant) override;
    /// A `RateHTMLPresenterImp`.
    [[nodiscard]] RateHTMLPresenterPtr makePresenter() override;

    /// The info file's address for a loader; none without a promotion directory.
    [[nodiscard]] static std::optional<QUrl> infoFileUrl(const QString &typeIdentifier, const QString &variant);

private:
    std::shared_ptr<RateDataDecompressor> m_rateDataDecompressor;
    QUrl m_privateAnalyticsDirectory;
};

/// The rate manager the shared services make on the first read of `rate`.
[[nodiscard]] std::shared_ptr<RateManager> makeConfiguredRateManager();

/// The applications screen's launch step of the rating: the complaint page's contact-us answer
/// brings the program to the front with the support dialog centred on the main window, and the
/// launch is counted once. Later calls do nothing.
void setUpRatingOnLaunch();

/// The rate-me button: indents of 20 points on both sides.
class RateMeButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateMeButton)

public:
    explicit RateMeButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

/// The feedback button: the raised baseline, then the rate-me indents.
class RateFeedbackCustomButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateFeedbackCustomButton)

public:
    explicit RateFeedbackCustomButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo
