// The campaign source of a bundle and the marks on links to the maker's web host.
#include "foundation/cocoa-core/UtmMarks.h"
#include "foundation/cocoa-core/tests/CoreTestBundle.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

using test::MainBundleScope;

// Covers how the version text becomes a major version, and when the fixed code stands in for it.
TEST(UtmMarksTest, SourceFollowsTheMainBundlesMajorVersion)
{
    struct Row { const char *version; const char *expected; };
    // A leading plus sign is accepted, so "+7.0" counts as 7. The fixed code PG_8 is expected when
    // the part before the first dot is no number ("beta", "9a"), is empty (".5"), or does not fit
    // into 64 bits (twenty nines). An empty version leaves the key out of the Info dictionary
    // altogether.
    const Row rows[] = {
        {"9.4.1", "PG_9"}, {"10", "PG_10"}, {"+7.0", "PG_7"}, {"beta", "PG_8"}, {"", "PG_8"},
        {".5", "PG_8"}, {"99999999999999999999.1", "PG_8"}, {"9a.1", "PG_8"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        // Lives for one turn of the loop, so each row is read from a main bundle of its own.
        const MainBundleScope scope(MainBundleScope::purgoInfo(QString::fromUtf8(row.version)), {});
        EXPECT_EQ(UtmMarks::utmSource(), QString::fromUtf8(row.expected));
    }
}

TEST(UtmMarksTest, BundlesOutsideTheTableOrWithoutIdentifierAreUnknown)
{
    // The main bundle has a listed identifier and a good version, so "unknown" below can come only
    // from the bundle that is passed in.
    const MainBundleScope scope(MainBundleScope::purgoInfo(QStringLiteral("9.1")), {});
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("Other.app"));
    // Differs from the listed identifier in letter case alone.
    ASSERT_TRUE(platform::PropertyList::writeFile(other + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.purgo-tri")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    const QString bare = dir.filePath(QStringLiteral("Bare.app"));
    // A bundle folder without an Info.plist, hence without an identifier.
    ASSERT_TRUE(QDir().mkpath(bare + QStringLiteral("/Contents")));
    EXPECT_EQ(UtmMarks::utmSource(platform::Bundle(other)), QStringLiteral("unknown")) << "compared case-sensitively";
    EXPECT_EQ(UtmMarks::utmSource(platform::Bundle(bare)), QStringLiteral("unknown"));
    // Replaces the main bundle of the first scope: a version is there but no identifier, and the
    // version alone must not produce a code. Ending a scope clears the main bundle path and does
    // not bring back an outer scope's bundle, so nothing may rely on the first scope after this
    // one.
    const MainBundleScope withoutIdentifier(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9")}}, {});
    EXPECT_EQ(UtmMarks::utmSource(), QStringLiteral("unknown"));
}

TEST(UtmMarksTest, OnlyTheExactMakerHostIsMarked)
{
    const MainBundleScope scope(MainBundleScope::purgoInfo(QStringLiteral("9.4.1")), MainBundleScope::makerHost(QStringLiteral("quillory.example")));
    struct Row { const char *name; const char *in; const char *out; };
    // The rows that stay unchanged cover near misses: a host that merely ends with the configured
    // text, a subdomain, a mail address that contains the name without having a URL host, and a
    // file path that contains it.
    const Row rows[] = {
        {"new item first", "https://quillory.example/help?a=1", "https://quillory.example/help?utm_source=PG_9&a=1"},
        {"no query", "https://quillory.example/p#s", "https://quillory.example/p?utm_source=PG_9#s"},
        {"existing item keeps its place", "https://quillory.example/p?a=1&utm_source=old&b=2",
         "https://quillory.example/p?a=1&utm_source=PG_9&b=2"},
        {"other host", "https://example.org/p?a=1", "https://example.org/p?a=1"},
        {"host only ending with the maker's", "https://evilquillory.example/p", "https://evilquillory.example/p"},
        {"subdomain", "https://www.quillory.example/p", "https://www.quillory.example/p"},
        {"no host", "mailto:help@quillory.example", "mailto:help@quillory.example"},
        {"file", "file:///quillory.example", "file:///quillory.example"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UtmMarks::withUtmMarks(QUrl(QString::fromUtf8(row.in))).toString(QUrl::FullyEncoded), QString::fromUtf8(row.out));
    }
    const QUrl once = UtmMarks::withUtmMarks(QUrl(QStringLiteral("https://quillory.example/p?utm_source=x")));
    // Appending instead of replacing would leave two values here, "x" and "PG_9".
    EXPECT_EQ(QUrlQuery(once).allQueryItemValues(QStringLiteral("utm_source")), QStringList{QStringLiteral("PG_9")});
}

TEST(UtmMarksTest, WithoutAConfiguredHostNothingIsMarked)
{
    // The empty links map means no ProductLinks.plist is written, so the lookup already ends at
    // the missing resource.
    const MainBundleScope scope(MainBundleScope::purgoInfo(QStringLiteral("9")), {});
    EXPECT_EQ(UtmMarks::makerWebHost(), QString());
    const QUrl url(QStringLiteral("https://quillory.example/p"));
    EXPECT_EQ(UtmMarks::withUtmMarks(url), url);
}

} // namespace
} // namespace purgo
