/*
 * Answers update checks from a table that the test fills, with no real source asked. A test stores
 * answers by bundle identifier and gives the result of builder() to the manager; each reader made
 * by it passes its read back to the shared object, which records the path, runs the hook and turns
 * the answer into an update, an empty item or an error. Answers, paths and hook share one mutex,
 * because reads may run on other threads than the test.
 */
#pragma once

// Fake update readers for the helper's update tests: each application's answer is set by its
// bundle identifier, and every read is recorded.

#include "engine/helper/updates/HelperUpdatesManager.h"
#include "platform/Bundle.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>

namespace purgo::helper::test {

// Must be owned by a shared_ptr before builder() is called, since that relies on weak_from_this().
class FakeReaders final : public std::enable_shared_from_this<FakeReaders>
{
public:
    enum class Kind { found, noUpdates, error };
    struct Answer
    {
        // Also the result for an application with no answer set, because a failed lookup yields a
        // default Answer.
        Kind kind = Kind::noUpdates;
        QString version;
        std::optional<QString> build;
        /// An update found that cannot be installed on this Mac.
        std::optional<UpdateInstallRefusal> refusal = std::nullopt;
    };

    void answer(const QString &bundleIdentifier, Answer answer)
    {
        std::lock_guard guard(m_lock);
        m_answers.insert(bundleIdentifier, std::move(answer));
    }
    // Returns a copy with one path per read, repeats included, so its size is the number of reads
    // since the last clearReads().
    [[nodiscard]] QStringList reads() const
    {
        std::lock_guard guard(m_lock);
        return m_reads;
    }
    void clearReads()
    {
        std::lock_guard guard(m_lock);
        m_reads.clear();
    }
    /// Runs before each read (on the reading thread).
    void setOnRead(std::function<void(const QString &path)> hook)
    {
        std::lock_guard guard(m_lock);
        m_onRead = std::move(hook);
    }

    /// A builder whose every source type is one of these fakes.
    [[nodiscard]] std::shared_ptr<AppUpdateReaderBuilder> builder(platform::ClockPtr clock)
    {
        AppUpdateReaderBuilder::Environment environment;
        // Held weakly so the makers do not keep the fakes alive. The fakes must still exist when a
        // reader is made, because lock() would otherwise give it a null owner.
        std::weak_ptr<FakeReaders> weak = weak_from_this();
        environment.makers = [weak] {
            UpdateReaderMakers makers;
            for (const UpdaterItemType type : allUpdaterItemTypes()) {
                makers.set(int(type), [weak](const platform::BundlePtr &bundle) -> platform::Result<std::unique_ptr<UpdateReader>> {
                    return std::unique_ptr<UpdateReader>(std::make_unique<Reader>(weak.lock(), bundle));
                });
            }
            return makers;
        };
        environment.caskNameFor = [](const QString &) { return std::nullopt; };
        environment.clock = std::move(clock);
        return std::make_shared<AppUpdateReaderBuilder>(environment);
    }

private:
    class Reader final : public UpdateReader
    {
    public:
        Reader(std::shared_ptr<FakeReaders> owner, platform::BundlePtr bundle) : m_owner(std::move(owner)), m_bundle(std::move(bundle)) {}
        platform::Result<UpdaterItemPtr> read() override { return m_owner->read(*m_bundle); }

    private:
        // A strong reference, so the answers stay available for as long as the reader exists.
        const std::shared_ptr<FakeReaders> m_owner;
        const platform::BundlePtr m_bundle;
    };

    platform::Result<UpdaterItemPtr> read(const platform::Bundle &bundle)
    {
        Answer answer;
        std::function<void(const QString &)> hook;
        {
            // Everything needed is copied under the lock, which is released before the hook runs.
            // A hook that blocks, or calls back into this object, therefore holds up no other
            // caller.
            std::lock_guard guard(m_lock);
            m_reads.append(bundle.bundlePath());
            answer = m_answers.value(bundle.bundleIdentifier());
            hook = m_onRead;
        }
        if (hook)
            hook(bundle.bundlePath());
        switch (answer.kind) {
        case Kind::noUpdates:
            // An empty item counts as success and means "no update", unlike the error below it.
            return UpdaterItemPtr();
        case Kind::error:
            return UpdaterReaderError(UpdaterReaderError::Kind::urlNotFound).toError();
        case Kind::found:
            break;
        }
        ApplicationUpdateValues values;
        values.path = bundle.bundlePath();
        values.bundleID = bundle.bundleIdentifier();
        values.currentVersion = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
        values.updateVersion = answer.version;
        values.updateBuild = answer.build;
        values.installRefusal = answer.refusal;
        // The two values go together: an update is installable exactly when no refusal is set.
        values.canBeUpdated = !answer.refusal;
        return UpdaterItemPtr(ApplicationUpdate::make(values));
    }

    mutable std::mutex m_lock;
    QHash<QString, Answer> m_answers;
    QStringList m_reads;
    std::function<void(const QString &)> m_onRead;
};

} // namespace purgo::helper::test
