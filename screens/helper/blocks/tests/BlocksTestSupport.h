#pragma once

// Shared by the block tests: items with new marks in a real tracker, an info the test fills, a
// list of action-button rows, a presenter over them, and the features manager's stand-in.

#include "screens/helper/blocks/HelperBlockPresenter.h"

#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "screens/helper/blocks/ListConfigurator.h"
#include "screens/helper/blocks/HelperCells.h"
#include "engine/helper/model/HelperCategoryInfoBase.h"
#include "engine/helper/model/tests/HelperTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <atomic>
#include <memory>
#include <vector>

namespace purgo::helper::test {

/// An item whose new mark is its key's label in a tracker.
class TrackedItem final : public HelperListItem, public NewItemsTrackable
{
public:
    TrackedItem(QString key, std::weak_ptr<NewStateStorage> storage) : m_key(std::move(key)), m_storage(std::move(storage)) {}
    [[nodiscard]] QString trackingIdentifier() const override { return m_key; }
    [[nodiscard]] bool isNew() const override
    {
        const auto storage = m_storage.lock();
        return storage && storage->hasLabel(m_key);
    }
    void markAsSeen() override
    {
        if (const auto storage = m_storage.lock())
            storage->removeLabel(m_key);
    }

private:
    QString m_key;
    std::weak_ptr<NewStateStorage> m_storage;
};
using TrackedItemPtr = std::shared_ptr<TrackedItem>;

/// An info the test fills; it counts how often it was asked to sort again.
class FakeInfo final : public HelperCategoryInfoBase
{
public:
    /// With a tracker of its own ("fake<n>", every item of the first update new) unless
    /// `withTracker` is off.
    explicit FakeInfo(bool withTracker = true)
    {
        static std::atomic<int> made{0};
        if (withTracker)
            m_state = NewItemsCountInfo::make(QStringLiteral("fake%1").arg(++made), false, platform::UserDefaults::standard());
    }

    [[nodiscard]] std::vector<HelperListItemPtr> items() const override
    {
        return std::vector<HelperListItemPtr>(m_items.begin(), m_items.end());
    }
    [[nodiscard]] std::shared_ptr<NewStateStorage> newLabelsStorage() const override { return m_state; }
    void resort() override { ++resorts; }

    [[nodiscard]] const NewItemsCountInfoPtr &state() const { return m_state; }
    [[nodiscard]] const std::vector<TrackedItemPtr> &trackedItems() const { return m_items; }

    /// Items of these keys, reconciled with the tracker (new when the tracker did not have them).
    void setKeys(const QStringList &keys)
    {
        m_items.clear();
        for (const QString &key : keys)
            m_items.push_back(std::make_shared<TrackedItem>(key, m_state));
        if (m_state)
            m_state->update(keys);
    }
    void finishScan()
    {
        endScanState();
        notifyListeners();
    }

    int resorts = 0;

private:
    NewItemsCountInfoPtr m_state;
    std::vector<TrackedItemPtr> m_items;
};

/// A list of action-button rows named by their keys.
class TrackedListConfigurator final : public BaseBlockListConfigurator<TrackedItem>,
                                      public CellViewWithActionButtonListener,
                                      public std::enable_shared_from_this<TrackedListConfigurator>
{
public:
    QWidget *viewForRow(QTableView *, int row) override
    {
        if (row < 0 || size_t(row) >= items().size())
            return nullptr;
        auto *cell = new CellViewWithActionButton;
        const auto &item = items()[size_t(row)];
        cell->configure(item, {QImage(), item->trackingIdentifier(), QStringLiteral("Go"), QImage()}, false);
        cell->setListener(std::weak_ptr<CellViewWithActionButtonListener>(shared_from_this()));
        return cell;
    }
    bool cellDidRequestAction(CellViewWithActionButton &) override
    {
        ++requests;
        return answer;
    }
    int requests = 0;
    bool answer = true;
};

/// A presenter whose refresh gives the info's items to the list.
class TestPresenter final : public HelperDefaultBlockPresenterImpl
{
public:
    [[nodiscard]] static std::shared_ptr<TestPresenter> make(HelperFeature feature)
    {
        return makeAttached<TestPresenter>(std::make_shared<TrackedListConfigurator>(), feature);
    }
    TestPresenter(std::shared_ptr<TrackedListConfigurator> configurator, HelperFeature feature)
        : HelperDefaultBlockPresenterImpl(configurator, feature, QStringLiteral("CellViewWithActionButton")), list(std::move(configurator))
    {
    }
    void infoDidChange() override
    {
        ++refreshes;
        const auto fake = std::dynamic_pointer_cast<FakeInfo>(info());
        if (!fake)
            return;
        vc()->setIsScanning(false);
        vc()->updateScanningState(false);
        list->setItems(fake->trackedItems());
        vc()->setFeatureInfo(QString::number(fake->trackedItems().size()), fake->trackedItems().empty());
        if (fake->state())
            vc()->setNewCount(fake->state()->labelsCount());
    }
    std::shared_ptr<TrackedListConfigurator> list;
    std::atomic<int> refreshes{0};
};

/// A model with the scanners the test gives it.
class ScannersModel final : public HelperAppModel
{
public:
    class InfoScanner final : public HelperModelScanner
    {
    public:
        explicit InfoScanner(HelperAppModelCategoryInfoPtr info) : m_info(std::move(info)) {}
        [[nodiscard]] HelperAppModelCategoryInfoPtr info() const override { return m_info; }
        void scan(bool, Completion completion) override { completion(); }

    private:
        HelperAppModelCategoryInfoPtr m_info;
    };

    void add(HelperFeature feature, HelperAppModelCategoryInfoPtr info) { m_scanners[feature] = std::make_shared<InfoScanner>(std::move(info)); }
    void setListener(const std::weak_ptr<HelperAppModelObserver> &) override {}
    [[nodiscard]] std::shared_ptr<HelperAppModelObserver> listener() const override { return nullptr; }
    void scanFeature(HelperFeature, bool, std::function<void()> completion) override { completion(); }
    void scanFeatures(const QList<HelperFeature> &, bool) override {}
    [[nodiscard]] const Scanners &scanners() const override { return m_scanners; }

private:
    Scanners m_scanners;
};

/// The features manager's stand-in: the table of blocks, and how often the badge was asked for.
class BlocksDelegate final : public HelperFeatureBlockDelegate
{
public:
    void newItemsCountDidChange() override { ++badgeRequests; }
    [[nodiscard]] const Blocks &featuresBlocks() const override { return blocks; }
    Blocks blocks;
    int badgeRequests = 0;
};

/// A root with the helper's suite, the built helper as the main bundle (its images) and a manual
/// default clock.
class BlocksFixture : public HelperFixture
{
protected:
    void SetUp() override
    {
        HelperFixture::SetUp();
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_HELPER_BUNDLE));
        // The pointer away from the test's windows, which open at the top left.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen->geometry().bottomRight());
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);
    }
    void TearDown() override
    {
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::Bundle::setMainBundlePath({});
        HelperFixture::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static QImage grab(QWidget *widget, const QString &name)
    {
        processEventsFor(260);
        const QImage image = widget->grab().toImage();
        const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/helper-") + name + QStringLiteral(".png")));
        return image;
    }

    std::shared_ptr<platform::ManualClock> m_clock;
};

} // namespace purgo::helper::test
