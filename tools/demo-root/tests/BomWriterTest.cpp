// The bills of materials the demo trees write read back, whatever the pages' size: every path
// with the folders above it, once.
#include "tools/demo-root/BomWriter.h"

#include "platform/BillOfMaterials.h"

#include <gtest/gtest.h>

using namespace purgo::demo;
using purgo::platform::BillOfMaterials;

// Writes each case's paths with billOfMaterials, reads the result back with visitPaths and
// compares it with a list built here by plain string work. The page size changes from case to case
// while the expected paths do not depend on it.
TEST(BomWriterTest, WhatItWritesReadsBackWithEveryFolderAboveIt)
{
    QStringList many;
    // Spreads 2000 files over seven folders, so i = 9 gives "Set 2/Font 9.otf". With the root,
    // Library, Fonts and the seven sets, 2010 paths are expected.
    for (int i = 0; i < 2000; ++i)
        many.append(QStringLiteral("Library/Fonts/Set %1/Font %2.otf").arg(i % 7).arg(i));
    struct Case
    {
        const char *name;
        QStringList paths;
        int entriesPerPage;
    };
    const std::vector<Case> cases = {
        {"nothing but the root", {}, 256},
        {"a bundle and a launch daemon, one page",
         {QStringLiteral("Applications/Notes.app/Contents/Info.plist"), QStringLiteral("Library/LaunchDaemons/com.acme.notes.plist")}, 256},
        {"the same, a page an entry", {QStringLiteral("Applications/Notes.app/Contents/Info.plist"), QStringLiteral("Library/LaunchDaemons/com.acme.notes.plist")}, 1},
        {"names of any script, doubled slashes", {QStringLiteral("Applications//Nötes Ω.app/"), QStringLiteral("Applications/Nötes Ω.app/Contents")}, 3},
        {"branch pages over branch pages", many, 4},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QStringList expected{QStringLiteral(".")};
        for (const QString &path : test.paths) {
            QString at = QStringLiteral(".");
            // Skipping empty parts makes "Applications//Nötes Ω.app/" the same two levels as the
            // path with single slashes.
            for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                at += QLatin1Char('/') + part;
                expected.append(at);
            }
        }
        // Paths share their upper folders, so the expected list repeats them. The list read back
        // is only sorted, so a path written twice fails.
        expected.removeDuplicates();
        expected.sort();
        QStringList read;
        ASSERT_TRUE(BillOfMaterials::visitPaths(billOfMaterials(test.paths, test.entriesPerPage), [&](const QString &path) {
                        read.append(path);
                        return true;
                    }).ok());
        read.sort();
        EXPECT_EQ(read, expected);
    }
}
