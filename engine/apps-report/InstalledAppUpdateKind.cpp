/*
 * Decides which update mechanism a bundle uses and where its feed lies, by asking the probes in a
 * fixed order and stopping at the first hit. A Sparkle address comes from the Info dictionary, an
 * Electron one from a configuration file that has to pass a size limit, a strict UTF-8 decoding
 * and a line search. On both paths a missing or unusable address ends as the text "none", so the
 * mode is still reported.
 */
#include "engine/apps-report/InstalledAppUpdateKind.h"

#include "platform/FileSystem.h"
#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-core/LooseUrl.h"

#include <QtCore/QStringDecoder>

namespace purgo {

namespace {

const QString none = QStringLiteral("none");

bool isLineBreak(QChar c)
{
    // The range covers line feed, vertical tab, form feed and carriage return. "\r\n" counts as
    // two breaks with an empty line between them, which matches no key.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimmedBlanksAndTabs(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlankOrTab(line.at(begin)))
        ++begin;
    while (end > begin && isBlankOrTab(line.at(end - 1)))
        --end;
    return line.sliced(begin, end - begin);
}

std::optional<QUrl> addressFromText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

QString absoluteText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

QString sparkleAddress(const platform::Bundle &bundle)
{
    const QVariant value = bundle.objectForInfoDictionaryKey(BundleUpdateProbes::SUFeedURLKey);
    // The type is checked first because a number such as 5 would convert to the text "5".
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return none;
    const std::optional<QUrl> url = urlFromLooseString(value.toString());
    return url ? absoluteText(*url) : none;
}

} // namespace

std::optional<QUrl> electronUpdateAddressFromText(const QString &text)
{
    static const QString key = QStringLiteral("url:");
    qsizetype start = 0;
    const qsizetype n = text.size();
    // start may equal n: empty text gets one pass over an empty line, then end + 1 exceeds n and
    // the loop ends.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !isLineBreak(text.at(end)))
            ++end;
        const QStringView line = trimmedBlanksAndTabs(QStringView(text).sliced(start, end - start));
        if (line.startsWith(key)) {
            QString rest = line.toString();
            rest.remove(key);
            rest = rest.trimmed();
            rest.remove(QLatin1Char('\''));
            // The first matching line decides: if its rest is no address, later lines are not
            // tried.
            return addressFromText(rest);
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<QUrl> electronUpdateAddress(const platform::Bundle &bundle)
{
    const std::optional<QUrl> location = BundleUpdateProbes::electronUpdateConfigURL(bundle);
    if (!location)
        return std::nullopt;
    const auto data = platform::FileSystem::readFile(location->toLocalFile(), MaxElectronConfigBytes);
    if (!data)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The decoding runs in the conversion to QString, so hasError() is asked after it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return electronUpdateAddressFromText(text);
}

InstalledAppUpdateKind updateKindOfBundle(const platform::BundlePtr &bundle)
{
    if (!bundle)
        return {};
    if (BundleUpdateProbes::hasAppStoreReceipt(*bundle))
        return {UpdateMode::appStore, std::nullopt};
    if (BundleUpdateProbes::usesSparkle(*bundle))
        return {UpdateMode::sparkle, sparkleAddress(*bundle)};
    if (!BundleUpdateProbes::hasElectronUpdateConfig(*bundle))
        return {BundleUpdateProbes::usesSquirrel(*bundle) ? UpdateMode::squirrel : UpdateMode::other, std::nullopt};
    const std::optional<QUrl> address = electronUpdateAddress(*bundle);
    return {UpdateMode::electron, address ? absoluteText(*address) : none};
}

} // namespace purgo
