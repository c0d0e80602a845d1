#include "engine/files/internal/KeptFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace purgo::internal;

namespace {

/// A listing of one entry named `name`.
KeptFolder listing(const char *name)
{
    KeptFolder::Builder builder;
    struct stat st {};
    st.st_mode = S_IFREG | 0644;
    st.st_blocks = 8;
    builder.add(name, std::strlen(name), &st, 0);
    return builder.build();
}

const char *firstName(const std::shared_ptr<const KeptFolder> &folder)
{
    return folder && folder->size() > 0 ? folder->name(folder->entry(0)) : nullptr;
}

} // namespace

TEST(KeptFoldersTest, FoldersAreKnownByDeviceAndInode)
{
    auto folders = std::make_unique<KeptFolders>();
    EXPECT_TRUE(folders->isEmpty());
    folders->keep(1, 10, listing("first"));
    folders->keep(2, 10, listing("other device"));
    folders->keep(1, 10, listing("again")); // the later listing replaces the earlier one
    EXPECT_FALSE(folders->isEmpty());

    struct Row
    {
        dev_t device;
        ino_t inode;
        const char *name; // null: none kept
    };
    for (const Row &row : {Row{1, 10, "again"}, Row{2, 10, "other device"}, Row{1, 11, nullptr}, Row{3, 10, nullptr}}) {
        SCOPED_TRACE(testing::Message() << row.device << ":" << row.inode);
        const char *found = firstName(folders->find(row.device, row.inode));
        if (row.name)
            EXPECT_STREQ(found, row.name);
        else
            EXPECT_EQ(found, nullptr);
    }

    // A look leaves the folder kept; a take removes it, and a listing taken stays valid.
    const std::shared_ptr<const KeptFolder> taken = folders->take(1, 10);
    EXPECT_STREQ(firstName(taken), "again");
    EXPECT_EQ(folders->find(1, 10), nullptr);
    EXPECT_EQ(folders->take(1, 10), nullptr);
    EXPECT_FALSE(folders->isEmpty()) << "the other device's folder is still kept";
    EXPECT_STREQ(firstName(folders->take(2, 10)), "other device");
    EXPECT_TRUE(folders->isEmpty());
    EXPECT_STREQ(firstName(taken), "again");

    folders->keep(1, 12, listing("x"));
    folders->keep(1, 13, listing("y"));
    folders->keep(1, 14, KeptFolder::Builder().build()); // an empty folder is kept too
    const std::shared_ptr<const KeptFolder> looked = folders->find(1, 12);
    const std::shared_ptr<const KeptFolder> empty = folders->find(1, 14);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);
    folders->clear();
    EXPECT_TRUE(folders->isEmpty());
    EXPECT_EQ(folders->find(1, 12), nullptr);
    // What a look handed out outlives the set's copy.
    EXPECT_STREQ(firstName(looked), "x");
    const KeptFolder copy = *looked;
    EXPECT_STREQ(copy.name(copy.entry(0)), "x");
}

TEST(KeptFoldersTest, ThreadsKeepingAndTakingAtOnceLoseAndInventNothing)
{
    // The walk's threads keep folders while the size measurements take them: every folder kept
    // is taken exactly once, and the set is empty when all are taken.
    auto folders = std::make_unique<KeptFolders>();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::atomic<int> takenTwice{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const ino_t inode = ino_t(t * kPerThread + i + 1);
                folders->keep(dev_t(7), inode, listing("entry"));
                // Each thread takes the folders of its neighbour that it can find already.
                const ino_t neighbour = ino_t(((t + 1) % kThreads) * kPerThread + i + 1);
                if (folders->take(dev_t(7), neighbour)) {
                    ++taken;
                    if (folders->take(dev_t(7), neighbour))
                        ++takenTwice;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(takenTwice.load(), 0);
    int rest = 0;
    for (ino_t inode = 1; inode <= ino_t(kThreads * kPerThread); ++inode)
        rest += folders->take(dev_t(7), inode) ? 1 : 0;
    EXPECT_EQ(taken.load() + rest, kThreads * kPerThread);
    EXPECT_TRUE(folders->isEmpty());
}

// An entry keeps what the walks ask of it: a file's, a link's and another entry's allocation, a
// folder's inode (its own allocation never counts), and nothing of an entry gone meanwhile.
TEST(KeptFoldersTest, AnEntryKeepsTheAllocationOfAFileAndTheInodeOfAFolder)
{
    struct Row
    {
        const char *name;
        mode_t mode; // 0: gone when described
        std::uint64_t blocks;
        std::uint64_t inode;
    };
    const Row rows[] = {
        {"file", S_IFREG | 0644, 1ULL << 40, 0},
        {"folder", S_IFDIR | 0755, 0, 987654321012ULL},
        {"link", S_IFLNK | 0777, 8, 0},
        {"fifo", S_IFIFO | 0600, 0, 0},
        {"gone", 0, 0, 0},
    };
    KeptFolder::Builder builder;
    for (const Row &row : rows) {
        struct stat st {};
        st.st_mode = row.mode;
        st.st_blocks = blkcnt_t(S_ISDIR(row.mode) ? 24 : row.blocks);
        st.st_ino = ino_t(S_ISDIR(row.mode) ? row.inode : 4242);
        builder.add(row.name, std::strlen(row.name), row.mode ? &st : nullptr, 0);
    }
    const std::shared_ptr<const KeptFolder> shared = std::make_shared<const KeptFolder>(builder.build());
    ASSERT_EQ(shared->size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const KeptFolder::Entry &entry = shared->entry(i);
        EXPECT_STREQ(shared->name(entry), rows[i].name);
        EXPECT_EQ(entry.mode, std::uint32_t(rows[i].mode));
        EXPECT_EQ(entry.blocks(), rows[i].blocks);
        EXPECT_EQ(entry.inode(), rows[i].inode);
    }
}
