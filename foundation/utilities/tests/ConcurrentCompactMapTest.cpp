// The order-keeping parallel map: results in input order whatever order the calls finish in,
// empty results dropped, nothing run for an empty input.
#include "foundation/utilities/ConcurrentCompactMap.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

namespace purgo {
namespace {

TEST(ConcurrentCompactMapTest, KeepsTheInputOrderAndDropsEmptyResults)
{
    QList<int> input;
    for (int i = 0; i < 64; ++i)
        input.append(i);
    std::mutex lock;
    std::set<Qt::HANDLE> threads;
    const QList<QString> out = concurrentCompactMap(input, [&](int value) -> std::optional<QString> {
        // Early elements take longest, so they finish last.
        QThread::usleep(static_cast<unsigned long>((64 - value) * 200));
        {
            std::lock_guard guard(lock);
            threads.insert(QThread::currentThreadId());
        }
        if (value % 3 == 0)
            return std::nullopt;
        return QString::number(value);
    });
    QList<QString> expected;
    for (int i = 0; i < 64; ++i) {
        if (i % 3 != 0)
            expected.append(QString::number(i));
    }
    EXPECT_EQ(out, expected);
    if (QThread::idealThreadCount() > 1) {
        EXPECT_GT(threads.size(), 1u);
    }

    std::atomic<int> calls = 0;
    const QList<int> none = concurrentCompactMap(QList<int>{}, [&](int v) -> std::optional<int> {
        ++calls;
        return v;
    });
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace purgo
