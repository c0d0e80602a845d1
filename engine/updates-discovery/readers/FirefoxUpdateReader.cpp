/*
 * Changes a Homebrew lookup at two points: which cask is asked for, and which address is
 * downloaded. Both depend on files inside the installed bundle, read afresh at each call, so no
 * state is kept between the two overrides. When either file can't be read, the base class's own
 * answer stands: the ordinary cask, or the address as it came.
 */
#include "engine/updates-discovery/readers/FirefoxUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"

#include "platform/ArchiveExtractor.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

namespace purgo {

platform::Result<std::unique_ptr<UpdateReader>> FirefoxUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<FirefoxUpdateReader>(bundle);
}

bool FirefoxUpdateReader::namesESR(const QString &applicationIni)
{
    const QString lower = applicationIni.toLower();
    return applicationIni.contains(QLatin1String("RemotingName=firefox-esr")) || lower.contains(QLatin1String("mozilla-esr"))
           || applicationIni.contains(QLatin1String("RemotingName=thunderbird-esr")) || lower.contains(QLatin1String("thunderbird-esr"));
}

bool FirefoxUpdateReader::isESRInstalled(const QString &bundlePath)
{
    QFile file(bundlePath + QStringLiteral("/Contents/Resources/application.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return namesESR(QString::fromUtf8(file.readAll()));
}

std::optional<QString> FirefoxUpdateReader::localeFrom(const QByteArray &bytes)
{
    // Stateless makes a multi-byte character cut off at the end of the bytes an error, instead of
    // being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(decoder(bytes)).trimmed();
    // Asked only after the conversion to QString above, since that conversion is what runs the
    // decoder.
    if (decoder.hasError())
        return std::nullopt;
    // The locale goes into the download path: only what a locale name holds.
    static const QRegularExpression locale(QStringLiteral("^[A-Za-z0-9-]{1,16}$"));
    if (!locale.match(text).hasMatch())
        return std::nullopt;
    return text;
}

std::optional<QString> FirefoxUpdateReader::installedLocale(const QString &bundlePath)
{
    const auto bytes = platform::ArchiveExtractor::readMember(bundlePath + QStringLiteral("/Contents/Resources/omni.ja"),
                                                              QByteArrayLiteral("default.locale"), maxLocaleBytes);
    if (!bytes.ok())
        return std::nullopt;
    return localeFrom(*bytes);
}

std::optional<QUrl> FirefoxUpdateReader::localizedAddress(const QUrl &address, const QString &locale)
{
    QString text = address.toString(QUrl::FullyEncoded);
    // With "de", ".../mac/en-US/Firefox.dmg" becomes ".../mac/de/Firefox.dmg"; an address without
    // "/en-US/" keeps its text.
    text.replace(QLatin1String("/en-US/"), QLatin1Char('/') + locale + QLatin1Char('/'));
    return absoluteUrl(text);
}

std::optional<QUrl> FirefoxUpdateReader::acceptedDownloadURL(const QUrl &address, const std::optional<BrewUpdateVariation> &variation)
{
    // The base class judges the address first, so a refused one ends here before "omni.ja" is
    // opened.
    const auto accepted = BrewUpdateReader::acceptedDownloadURL(address, variation);
    if (!accepted)
        return std::nullopt;
    const auto locale = installedLocale(bundle()->bundlePath());
    if (!locale)
        return accepted;
    return localizedAddress(*accepted, *locale);
}

std::optional<BrewKBItem> FirefoxUpdateReader::brewKBItem(const QString &bundleIdentifier)
{
    auto item = BrewUpdateReader::brewKBItem(bundleIdentifier);
    if (!item || !isESRInstalled(bundle()->bundlePath()))
        return item;
    // "firefox" becomes "firefox@esr". Only the token and useBuild come from the base entry; the
    // last two fields are set to false whatever it held.
    return BrewKBItem{item->token + QStringLiteral("@esr"), item->useBuild, false, false};
}

} // namespace purgo
