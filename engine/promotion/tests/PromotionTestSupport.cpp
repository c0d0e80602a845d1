/*
 * Builds the disposable surroundings for promotion tests and the signed or zipped content they
 * use. Set-up creates a root, a home and an app bundle inside a temporary folder, then points the
 * process-wide platform settings at them; tear-down clears those settings again. A new key pair is
 * made for each test, with the public half placed in the bundle's resources and the private half
 * held in memory. Archives are likewise assembled in memory, through a libarchive write callback.
 */
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "engine/kb/store/RuleFileSignature.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <archive.h>
#include <archive_entry.h>

namespace purgo::test {

// A failed signing yields an empty array, so callers see no separate error.
QByteArray SigningKey::sign(const QByteArray &data) const
{
    const auto signature = RuleFileSignature::sign(data, privateKeyPem);
    return signature ? *signature : QByteArray();
}

// If key generation fails, the result is an empty key and no file is written; the fixture detects
// this by the empty private key.
SigningKey makeSigningKey(const QString &folder)
{
    SigningKey key;
    const auto pair = RuleFileSignature::generateKeyPair();
    if (!pair)
        return key;
    key.privateKeyPem = pair->privateKeyPem;
    key.publicKeyPath = QDir(folder).filePath(RuleFileSignature::publicKeyResourceName());
    writeFile(key.publicKeyPath, RuleFileSignature::publicKeyPem(pair->publicKey));
    return key;
}

namespace {

la_ssize_t appendZipBytes(archive *, void *clientData, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(clientData)->append(static_cast<const char *>(buffer), qsizetype(length));
    // libarchive reads the return value as the number of bytes consumed, so the full length
    // reports success.
    return la_ssize_t(length);
}

} // namespace

QByteArray zipArchive(const QList<ZipMember> &members)
{
    QByteArray out;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:hdrcharset=UTF-8"); // names as UTF-8 in any locale
    // A value of 1 turns off padding of the final block, so the result ends where the archive
    // does.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &out, nullptr, &appendZipBytes, nullptr);
    for (const ZipMember &member : members) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, member.name.constData());
        // A fixed time keeps entries from varying between runs.
        archive_entry_set_mtime(entry, 978307200, 0);
        switch (member.kind) {
        case ZipMember::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, member.data.size());
            break;
        case ZipMember::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            archive_entry_set_size(entry, 0);
            break;
        case ZipMember::SymbolicLink:
            // A link carries its target in the header, so its size is 0 and `data` is not written
            // as content below.
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink_utf8(entry, member.data.constData());
            archive_entry_set_size(entry, 0);
            break;
        }
        archive_write_header(a, entry);
        if (member.kind == ZipMember::File && !member.data.isEmpty())
            archive_write_data(a, member.data.constData(), size_t(member.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the ZIP's central directory through the callback, so it has to happen before
    // `out` is returned.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

void PromotionFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("root"));
    m_home = m_root + QStringLiteral("/Users/tester");
    ASSERT_TRUE(QDir().mkpath(m_home));
    platform::SystemRoot::set(m_root, m_home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
    m_bundle = m_root + QStringLiteral("/Applications/Purgo.app");
    ASSERT_TRUE(QDir().mkpath(m_bundle + QStringLiteral("/Contents/Resources")));
    // An empty map writes the default identifier, version and name.
    writeMainBundleInfo({});
    m_key = makeSigningKey(m_bundle + QStringLiteral("/Contents/Resources"));
    ASSERT_FALSE(m_key.privateKeyPem.isEmpty());
    platform::Bundle::setMainBundlePath(m_bundle);
}

// These settings belong to the process and would otherwise leak into the next test, pointing at a
// folder that is deleted along with the fixture.
void PromotionFixture::TearDown()
{
    platform::Bundle::setMainBundlePath({});
    platform::UserDefaults::setStandardSuiteName({});
    platform::SystemRoot::reset();
}

QString PromotionFixture::applicationSupportFolder() const
{
    return m_home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri");
}

// Each call starts from the defaults, so an override from an earlier call does not carry over.
void PromotionFixture::writeMainBundleInfo(const QVariantMap &info)
{
    QVariantMap merged{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                       {QStringLiteral("CFBundleVersion"), QStringLiteral("1580")},
                       {QStringLiteral("CFBundleName"), QStringLiteral("Purgo")}};
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        // A valid value replaces or adds a key, while an invalid one removes it:
        // {"CFBundleIdentifier", QVariant()} leaves just the version and the name.
        if (it.value().isValid())
            merged.insert(it.key(), it.value());
        else
            merged.remove(it.key());
    }
    const auto written = platform::PropertyList::writeFile(m_bundle + QStringLiteral("/Contents/Info.plist"), merged,
                                                           platform::PropertyList::Format::Xml);
    ASSERT_TRUE(written.ok());
    platform::Bundle::setMainBundlePath(m_bundle);
}

} // namespace purgo::test
