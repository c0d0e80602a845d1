/*
 * Runs one manager through a fixed series of additions to show two separate bookkeepings: every
 * distinct bundle item stays listed, while the record found under an identifier is replaced
 * whenever a bundle with that identifier is added. The steps build on one another, so later counts
 * and paths depend on the additions before them.
 */
#include "engine/leftovers-engine/BundlesTreeManager.h"

#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace purgo;

namespace {

SeparatedBundleItemPtr separatedBundle(const QString &bundleId)
{
    // The records key by the domain only; the bundle file item is not looked at.
    return std::make_shared<const SeparatedBundleItem>(nullptr, DomainBundleIdentifier::make(bundleId));
}

TEST(BundlesTreeManagerTest, KeepsOneRecordPerIdentifierAndEveryBundleOnce)
{
    BundlesTreeManager manager;
    EXPECT_EQ(manager.bundleInfo(QStringLiteral("bi:com.acme.editor")), nullptr);
    EXPECT_TRUE(manager.bundlesWithGroups().empty());

    const auto first = separatedBundle(QStringLiteral("com.acme.editor"));
    const QString key = first->domainIdentifier()->uniqueIdentifier();
    manager.addBundle(first);
    const auto record = manager.bundleInfo(key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->xmlGroupId(), std::nullopt);
    EXPECT_TRUE(record->pathsOfBinaries().isEmpty());
    // Added twice on purpose: a record keeps a path once, so one entry is read back.
    record->addPathOfBinary(QStringLiteral("/Applications/Editor.app"));
    record->addPathOfBinary(QStringLiteral("/Applications/Editor.app"));
    record->setXmlGroupId(QStringLiteral("bi:com.acme"));
    EXPECT_EQ(record->pathsOfBinaries(), QStringList{QStringLiteral("/Applications/Editor.app")});

    // The same item again is listed once and starts its record over.
    manager.addBundle(first);
    EXPECT_EQ(manager.bundlesWithGroups().size(), 1u);

    // A second bundle with the same identifier: both listed, the record holds only what follows.
    const auto second = separatedBundle(QStringLiteral("com.acme.editor"));
    manager.addBundle(second);
    // The record has to be fetched again, because adding a bundle puts a new one under the key.
    // `record` still holds the one from the first addition.
    manager.bundleInfo(key)->addPathOfBinary(QStringLiteral("/Users/ann/Applications/Editor.app"));
    const auto listed = manager.bundlesWithGroups();
    EXPECT_EQ(listed.size(), 2u);
    // The search goes by pointer, since the two bundles share an identifier, and leaves the order
    // open.
    EXPECT_NE(std::find(listed.cbegin(), listed.cend(), first), listed.cend());
    EXPECT_NE(std::find(listed.cbegin(), listed.cend(), second), listed.cend());
    EXPECT_EQ(manager.bundleInfo(key)->pathsOfBinaries(), QStringList{QStringLiteral("/Users/ann/Applications/Editor.app")});
    EXPECT_EQ(manager.bundleInfo(key)->xmlGroupId(), std::nullopt);
    EXPECT_EQ(record->pathsOfBinaries(), QStringList{QStringLiteral("/Applications/Editor.app")}) << "the old record is not changed";

    // A null bundle is ignored.
    manager.addBundle(nullptr);
    EXPECT_EQ(manager.bundlesWithGroups().size(), 2u);
}

} // namespace
