/*
 * Gives tests of text tables a throwaway system root with an application bundle whose user prefers
 * French, and compares table rows with expected ones. SetUp points process-wide settings at the
 * temporary tree, and TearDown sets them back before the folder goes. In between, a test writes
 * translations, each write resetting the localization manager so that the next lookup reads the
 * new file.
 */
#include "tests/common/TextTablesFixture.h"

#include "foundation/base/LocalizationManager.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

namespace purgo::test {

namespace {

QString quotedForStrings(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        // The backslash goes out first and the character itself follows through the last branch
        // below, so a"b is written as "a\"b".
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

QByteArray utf16StringsFile(const StringsEntries &entries)
{
    QString text = QStringLiteral("/* test translation */\n");
    for (const auto &[key, value] : entries)
        text += quotedForStrings(key) + QStringLiteral(" = ") + quotedForStrings(value) + QStringLiteral(";\n");
    // The bytes FF FE mark little-endian order, while utf16() gives the host's own, so the two
    // agree on a little-endian host. The size counts UTF-16 units of two bytes each, so a
    // character outside the basic plane takes four.
    QByteArray data("\xFF\xFE", 2);
    data.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return data;
}

void expectRows(std::span<const TextTableRow> rows, std::initializer_list<ExpectedRow> expected)
{
    // Ends this function on a mismatch, which keeps the index into `rows` below in range. The
    // calling test itself goes on.
    ASSERT_EQ(rows.size(), expected.size());
    size_t i = 0;
    for (const ExpectedRow &want : expected) {
        const TextTableRow &row = rows[i++];
        // Adds the key to each failure message of this round, since the checks alone would not
        // tell which row failed.
        SCOPED_TRACE(want.key);
        EXPECT_EQ(row.key.toString(), QString::fromUtf8(want.key));
        if (want.english)
            EXPECT_EQ(row.english.toString(), QString::fromUtf8(want.english));
        else
            EXPECT_FALSE(row.english.trimmed().isEmpty());
        if (want.member)
            EXPECT_EQ(row.member.toString(), QString::fromUtf8(want.member));
        else
            EXPECT_TRUE(row.member.contains(u'[')) << "a text picked by a choosing member is no member of its own";
    }
}

void TextsFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path();
    platform::SystemRoot::set(m_root, m_root + QStringLiteral("/Users/ann"));
    m_bundle = m_root + QStringLiteral("/Applications/Purgo.app");
    ASSERT_TRUE(platform::PropertyList::writeFile(
        m_bundle + QStringLiteral("/Contents/Info.plist"),
        QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                    {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")}},
        platform::PropertyList::Format::Xml));
    QDir().mkpath(m_bundle + QStringLiteral("/Contents/Resources"));
    platform::Bundle::setMainBundlePath(m_bundle);
    TQLocalizationManager::shared().resetForTesting();
    // The bundle's development region is English, so French texts can only come from what
    // translate writes to fr.lproj.
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});
}

// Runs even when an assertion in SetUp failed. The settings are shared by the whole process and
// would otherwise reach the next test; the language becomes English, whatever it was before SetUp.
void TextsFixture::TearDown()
{
    TQLocalizationManager::shared().resetForTesting();
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en")});
    platform::Bundle::setMainBundlePath({});
    platform::SystemRoot::reset();
}

void TextsFixture::translate(const QString &table, const StringsEntries &entries)
{
    writeFile(m_bundle + QStringLiteral("/Contents/Resources/fr.lproj/") + table + QStringLiteral(".strings"),
              utf16StringsFile(entries));
    TQLocalizationManager::shared().resetForTesting(); // the bundle's files are read once per set-up
}

void TextsFixture::translateKeys(const QString &table, std::span<const TextTableRow> rows)
{
    StringsEntries entries;
    for (const TextTableRow &row : rows)
        entries.append({row.key.toString(), marked(row.key)});
    translate(table, entries);
}

void TextsFixture::setSystemVersion(const QString &productVersion)
{
    // A failed write is recorded and ends only this helper, so the test body continues unless it
    // checks for fatal failures.
    ASSERT_TRUE(platform::PropertyList::writeFile(
        m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
        QVariantMap{{QStringLiteral("ProductVersion"), productVersion}}, platform::PropertyList::Format::Xml));
}

} // namespace purgo::test
