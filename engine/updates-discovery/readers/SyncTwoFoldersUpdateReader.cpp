/*
 * Reads a vendor's plain-text version page and offers the release it names when that is newer than
 * the installed one and the system meets the stated requirement. read() downloads the page,
 * pageFromBytes() turns it into text and decode() cuts out the current section with its version
 * and requirement. The same section later serves as the release notes, and the download is chosen
 * by processor. Nothing is kept in the reader between calls.
 */
#include "engine/updates-discovery/readers/SyncTwoFoldersUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

/// Group 1 of the first match of `pattern` in `text`, when there is one and it is not empty.
std::optional<QString> firstCapture(const QRegularExpression &pattern, const QString &text)
{
    // An invalid pattern, no match and an empty group all give nothing, so a caller can go
    // straight on to its next pattern.
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || match.lastCapturedIndex() < 1 || match.captured(1).isEmpty())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> SyncTwoFoldersUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<SyncTwoFoldersUpdateReader>(bundle);
}

SyncTwoFoldersUpdateReader::SyncTwoFoldersUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

std::optional<QString> SyncTwoFoldersUpdateReader::pageFromBytes(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so the type must be spelled out
    // here and hasError() asked afterwards. One invalid UTF-8 sequence rejects the whole page.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

platform::Result<SyncTwoFoldersUpdateReader::Page> SyncTwoFoldersUpdateReader::decode(const QString &text)
{
    // Needs the "v" at the start or after white space, and two to four number parts: "v. 4.7.5"
    // gives "4.7.5". "Version 4.7" does not match, since a letter follows its "V"; the next
    // pattern covers it.
    static const QRegularExpression afterV(QStringLiteral("(?:^|\\s)v\\.?\\s*([0-9]+(?:\\.[0-9]+){1,3})"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression afterWord(QStringLiteral("Version\\s*([0-9]+(?:\\.[0-9]+){1,3})"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression requirement(QStringLiteral("((?:10|1[1-9])\\.\\d+(?:\\.\\d+)?)"),
                                                QRegularExpression::CaseInsensitiveOption);
    Page page;
    page.section = text;
    const QString start = QStringLiteral("--ActualVers--");
    const qsizetype from = text.indexOf(start);
    if (from >= 0) {
        page.section = text.mid(from + start.size());
        // Searched for in the text after the start marker, so the same words further up do not cut
        // the section short. Without a start marker the whole page is the section, and without an
        // end marker it runs to the end of the page.
        const qsizetype to = page.section.indexOf(QStringLiteral("Older versions"));
        if (to >= 0)
            page.section.truncate(to);
    }
    auto version = firstCapture(afterV, page.section);
    if (!version)
        version = firstCapture(afterWord, page.section);
    // A page without a version is an error, while a missing requirement is not and simply leaves
    // the system check out.
    if (!version)
        return readerFailure(Kind::failedReadData);
    page.version = *version;
    page.requirement = firstCapture(requirement, page.section);
    return page;
}

platform::Result<UpdaterItemPtr> SyncTwoFoldersUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::syncTwoFolders, QStringLiteral("/Xojo/NtVers/SyncTwoFolders_V.txt"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const QMap<QString, QString> fields = {
        {QStringLiteral("User-Agent"), makeUpdateCheckUserAgent(*bundle(), currentAppVersion().build)}};
    const auto outcome = fetchDocument(*url, fields, 10);
    if (!outcome.data)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    const auto text = pageFromBytes(*outcome.data);
    // Bytes that are not UTF-8 are reported as a failed load, just like a missing body.
    if (!text)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    const auto page = decode(*text);
    if (!page.ok())
        return page.error();
    // Checked before the versions are compared, so an unmet requirement is recorded even when the
    // listed release is not newer. The caller gets an empty item, not an error.
    if (page->requirement && !OSVersion::isCurrentVersionAtLeast(*page->requirement, true)) {
        MinOsVersionChecker::recordUnmetVersion(bundleIdentifier(), *page->requirement);
        return UpdaterItemPtr();
    }
    if (!isLaterRelease(currentAppVersion().version, page->version))
        return UpdaterItemPtr();
    // The page names no download, so the address is a fixed one for each processor type and does
    // not contain the version.
    const auto link = VendorEndpoints::address(VendorEndpoints::syncTwoFolders,
                                               MachineInfo::isAppleSilicon() ? QStringLiteral("/Xojo/Dwnl/SyncTwoFolders_a.zip")
                                                                             : QStringLiteral("/Xojo/Dwnl/SyncTwoFolders_i.zip"));
    if (!link)
        return readerFailure(Kind::urlNotFound);
    // The size comes from a separate request made only once an update is certain. The page's date
    // is not read, so the item is built without one.
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = page->version,
                                                  .updateSize = remoteSizeOrZero(*this, link->toString(QUrl::FullyEncoded)),
                                                  .description = page->section.trimmed(),
                                                  .updateDownloadURL = link,
                                              }));
}

} // namespace purgo
