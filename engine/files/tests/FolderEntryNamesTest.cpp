#include "engine/files/FolderEntryNames.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

using purgo::folderEntryNames;

namespace {

QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
}

} // namespace

// The separation asks which entries a folder holds as QDir lists them; the names must be the
// same for every kind of entry, hidden or not, whether the folder is read or its listing was
// kept by the scan's walk.
TEST(FolderEntryNamesTest, ListsWhatQDirListsForEveryKindOfEntry)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/com.acme.other")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.hidden folder")));
    ASSERT_TRUE(QDir().mkpath(temp.path() + QStringLiteral("/elsewhere")));
    touch(root + QStringLiteral("/Settings.plist"));
    touch(root + QStringLiteral("/.DS_Store"));
    touch(root + QStringLiteral("/Zürich Café"));
    touch(temp.path() + QStringLiteral("/target file"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);
    const struct
    {
        const char *name;
        QString target;
    } links[] = {
        {"to a folder", temp.path() + QStringLiteral("/elsewhere")},
        {"to a file", temp.path() + QStringLiteral("/target file")},
        {"broken", temp.path() + QStringLiteral("/missing")},
        {"to the pipe", root + QStringLiteral("/pipe")},
        {".hidden link", temp.path() + QStringLiteral("/elsewhere")},
    };
    for (const auto &link : links)
        ASSERT_TRUE(QFile::link(link.target, root + QLatin1Char('/') + QLatin1String(link.name))) << link.name;

    const auto expectListedLikeQDir = [&] {
        for (const bool withHidden : {false, true}) {
            SCOPED_TRACE(withHidden ? "with hidden entries" : "without hidden entries");
            const QDir::Filters hidden = withHidden ? QDir::Hidden : QDir::Filters();
            const QStringList names = sorted(folderEntryNames(root, withHidden));
            EXPECT_EQ(names, QDir(root).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | hidden, QDir::Name));
            EXPECT_EQ(names, QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | hidden, QDir::Name));
            EXPECT_FALSE(names.contains(QStringLiteral("broken")));
            EXPECT_FALSE(names.contains(QStringLiteral("pipe")));
            EXPECT_TRUE(names.contains(QStringLiteral("Zürich Café")));
            EXPECT_EQ(names.contains(QStringLiteral(".hidden folder")), withHidden);
            // Asked for some names only: those of the whole listing the test accepts, a link's
            // target looked at as before ("broken" stays out though its name is wanted).
            const auto wanted = [](QByteArrayView bytes) { return bytes.contains('o') || bytes.startsWith("Z"); };
            QStringList expected;
            for (const QString &name : names) {
                if (wanted(QFile::encodeName(name)))
                    expected.append(name);
            }
            EXPECT_EQ(sorted(folderEntryNames(root, withHidden, wanted)), expected);
            EXPECT_TRUE(expected.contains(QStringLiteral("Zürich Café")));
            EXPECT_TRUE(expected.contains(QStringLiteral("to a folder")));
            EXPECT_FALSE(expected.contains(QStringLiteral("broken")));
        }
    };
    {
        SCOPED_TRACE("read from the disk");
        expectListedLikeQDir();
    }

    // The walk's listing of the folder, as it keeps one: the folder is not read again.
    const QByteArray folder = QFile::encodeName(root);
    struct stat folderStat {};
    ASSERT_EQ(::lstat(folder.constData(), &folderStat), 0);
    std::vector<purgo::internal::RawEntry> entries;
    ASSERT_TRUE(purgo::internal::Directory::openPath(folder).readAll(&entries));
    purgo::internal::KeptFolder::Builder builder;
    for (const purgo::internal::RawEntry &entry : entries) {
        struct stat st {};
        ASSERT_EQ(::lstat((folder + '/' + entry.name).constData(), &st), 0);
        builder.add(entry.name.constData(), std::size_t(entry.name.size()), &st, folderStat.st_dev);
    }
    purgo::internal::KeptFolders &kept = purgo::internal::KeptFolders::shared();
    kept.beginKeepingWalk();
    kept.keep(folderStat.st_dev, folderStat.st_ino, builder.build());
    kept.endKeepingWalk();
    const std::uint64_t opensBefore = purgo::internal::Directory::openedFolders();
    {
        SCOPED_TRACE("from the kept listing");
        expectListedLikeQDir();
    }
    EXPECT_EQ(purgo::internal::Directory::openedFolders(), opensBefore);
    kept.clear();

    // Nothing for a folder that is not there or a file, as QDir gives nothing.
    EXPECT_TRUE(folderEntryNames(temp.path() + QStringLiteral("/missing"), true).isEmpty());
    EXPECT_TRUE(folderEntryNames(root + QStringLiteral("/Settings.plist"), true).isEmpty());
}
