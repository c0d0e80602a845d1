/*
 * Connects the rating package to the page downloader: it keeps one loader per type and variant,
 * configures the downloader behind a loader, and translates the downloaded content into paths, a
 * size and an active flag. The loader stores no content itself but asks its source at each call,
 * so answers follow the source. Beside the page lies the display script, which is read through a
 * signature check and then decompressed. The last functions turn the user's languages into locale
 * identifiers in order of preference.
 */
#include "engine/promotion/rating/RateLoaders.h"

#include "engine/kb/store/DataDecompressor.h"
#include "engine/kb/store/RuleFileSignature.h"
#include "platform/Bundle.h"
#include "engine/promotion/PromoModeManager.h"

#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRateLoaders, "purgo.rating.loaders")

namespace purgo {

// Prepares loaders ahead of use and keeps those already there. The lock is taken anew for each
// identifier, so other threads can get in between.
void LoadersContainer::makeLoaders(const QStringList &typeIdentifiers, const QString &variant)
{
    for (const QString &typeIdentifier : typeIdentifiers) {
        const QString key = cacheKey(typeIdentifier, variant);
        std::lock_guard lock(m_syncLock);
        if (!m_loaders.contains(key))
            m_loaders.insert(key, m_factory->makeLoader(typeIdentifier, variant));
    }
}

// Lookup and insertion happen under one lock, so two threads asking for the same key share a
// single loader.
RateUniversalHTMLLoaderPtr LoadersContainer::loader(const QString &typeIdentifier, const QString &variant)
{
    const QString key = cacheKey(typeIdentifier, variant);
    std::lock_guard lock(m_syncLock);
    if (const auto it = m_loaders.constFind(key); it != m_loaders.constEnd())
        return it.value();
    RateUniversalHTMLLoaderPtr made = m_factory->makeLoader(typeIdentifier, variant);
    m_loaders.insert(key, made);
    return made;
}

HTMLDownloaderInitData RateUniversalHTMLLoaderImp::downloaderSettings(const QString &fullId, const QUrl &infoFileUrl)
{
    HTMLDownloaderInitData data;
    // The closing colon keeps the keys of ids apart where one begins with the other, such as "a"
    // and "ab".
    data.configureKeysWithPrefix(QStringLiteral("PROMO_MANAGER:kovala") + fullId + QLatin1Char(':'));
    data.setUserDefaults(platform::UserDefaults::standard());
    // These names do not contain `fullId`, so loaders of different ids share them; an observer
    // cannot tell the loaders apart by name.
    data.setEndOfInitNotificationName(QStringLiteral("RateUniversalHTMLLoaderImp.endOfInitNotificationName"));
    data.setHtmlChangedNotificationName(QStringLiteral("RateUniversalHTMLLoaderImp.htmlChangedNotificationName"));
    data.setMajorVersionUpdatedNotificationName(QStringLiteral("RateUniversalHTMLLoaderImp.majorVersionUpdatedNotificationName"));
    data.version().setEmbeddedIntValue(0);
    data.majorVersion().setEmbeddedIntValue(0);
    // Embedded width and height, in the same order as the described page's values.
    data.width().setEmbeddedIntValue(760);
    data.height().setEmbeddedIntValue(361);
    data.setEmbedded_file_name(QStringLiteral("rate.html"));
    data.setEmbedded_file_bundle(platform::Bundle::mainBundle());
    data.setSeconds_between_update(1);
    data.setXml_url(infoFileUrl);
    data.setXml_root_tag(QStringLiteral("rate"));
    data.useStandardXmlTags();
    data.setFile_name_to_load(QStringLiteral("rate.html"));
    // Without a promo cache folder the path is set to an empty string.
    data.setCache_folder_path(PromoModeManager::promoCacheFolderPathWithTestMode(PromoModeManager::shared()->isTestMode())
                                  .value_or(QString()));
    data.setHtml_folder_prefix(QStringLiteral("Rate_") + fullId + QStringLiteral("_v"));
    return data;
}

// The settings are built before any member exists, so they must come from the arguments alone.
RateUniversalHTMLLoaderImp::RateUniversalHTMLLoaderImp(const QString &typeIdentifier, const QString &fullId,
                                                       const QUrl &infoFileUrl)
    : RateUniversalHTMLLoaderImp(typeIdentifier, fullId, HTMLDownloader::initUsingData(downloaderSettings(fullId, infoFileUrl)))
{
}

// Takes any content source in place of the downloader. It must not be null: the other methods use
// it unchecked.
RateUniversalHTMLLoaderImp::RateUniversalHTMLLoaderImp(const QString &typeIdentifier, const QString &fullId,
                                                       std::shared_ptr<HTMLContentSource> source)
    : m_typeIdentifier(typeIdentifier)
    , m_fullId(fullId)
    , m_downloader(std::move(source))
{
}

std::optional<QString> RateUniversalHTMLLoaderImp::pathToHTML()
{
    const std::optional<HTMLContentData> content = m_downloader->buildContentData();
    if (!content || !content->htmlURL)
        return std::nullopt;
    // toLocalFile() is empty for anything but a file URL, so other URLs give their path part:
    // "qrc:/x/rate.html" becomes "/x/rate.html".
    return content->htmlURL->isLocalFile() ? content->htmlURL->toLocalFile() : content->htmlURL->path();
}

QSizeF RateUniversalHTMLLoaderImp::htmlSize()
{
    const std::optional<HTMLContentData> content = m_downloader->buildContentData();
    return content ? content->contentSize : QSizeF(0, 0);
}

std::optional<QString> RateUniversalHTMLLoaderImp::pathToJS()
{
    const std::optional<HTMLContentData> content = m_downloader->buildContentData();
    if (!content || !content->htmlURL)
        return std::nullopt;
    // The script is looked for beside the page: "/c/Rate_a_v3/rate.html" leads to
    // "/c/Rate_a_v3/rate.cer". Whether it exists is not checked here; readDisplayScript finds out.
    const QUrl script = content->htmlURL->adjusted(QUrl::RemoveFilename).resolved(QUrl(QStringLiteral("rate.cer")));
    return script.isLocalFile() ? script.toLocalFile() : script.path();
}

QString RateUniversalHTMLLoaderImp::typeIdentifier() const
{
    std::lock_guard lock(m_mutex);
    return m_typeIdentifier;
}

// Changes the label alone. The source was set up from `fullId` at construction and keeps its
// settings.
void RateUniversalHTMLLoaderImp::setTypeIdentifier(const QString &typeIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_typeIdentifier = typeIdentifier;
}

// Active unless the content says otherwise: no content, no custom data or no "isActive" text gives
// true. Once the text is there, it must be exactly "true"; "True", "1" and an empty text switch
// the rating off.
bool RateUniversalHTMLLoaderImp::isActive()
{
    const std::optional<HTMLContentData> content = m_downloader->buildContentData();
    if (!content || !content->customData)
        return true;
    const QVariant value = content->customData->customData.value(QStringLiteral("isActive"));
    if (value.metaType().id() != QMetaType::QString)
        return true;
    return value.toString() == QLatin1String("true");
}

std::optional<QByteArray> RateDataDecompressorImp::decompress(const QByteArray &data)
{
    return DataDecompressor::decompressData(data);
}

std::optional<QByteArray> readDisplayScript(const QString &pathToJS, RateDataDecompressor &decompressor,
                                            const QString &publicKeyPath)
{
    // The signature is checked on the file as stored, still compressed, so the decompressor
    // receives verified bytes and nothing else. Keep this order.
    const std::optional<QByteArray> verified = RuleFileSignature::readVerifiedRuleFile(pathToJS, publicKeyPath);
    if (!verified) {
        qCWarning(lcRateLoaders) << "the display script is missing or not signed by the maker:" << pathToJS;
        return std::nullopt;
    }
    return decompressor.decompress(*verified);
}

// Gives language with region, then the bare language, for each entry in turn: "pt-BR",
// "zh-Hans-CN" becomes "pt_BR", "pt", "zh_CN", "zh". This suits the whole-locale match of
// chooseHTMLContentUrl, which needs the bare form as a separate entry. Repeats are kept; there the
// first match ends the search.
QStringList identifiersToBeIteratedByHTMLDownloader(const QStringList &preferredLanguages)
{
    QStringList identifiers;
    for (const QString &language : preferredLanguages) {
        const QStringList parts = language.split(QRegularExpression(QStringLiteral("[-_]")));
        const QString code = parts.value(0);
        // Drops entries such as "C" or an empty string. The test for ASCII is needed because
        // isLetter() accepts letters of all scripts.
        const bool isCode = (code.size() == 2 || code.size() == 3)
            && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
        if (!isCode)
            continue;
        QString region;
        // The first part that looks like a region wins: two letters, or three digits as in
        // "es-419". A script part such as "Hans" has four letters and is passed over.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &part = parts.at(i);
            const bool letters = part.size() == 2
                && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
            const bool digits = part.size() == 3
                && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.unicode() < 128 && c.isDigit(); });
            if (letters || digits) {
                region = part.toUpper();
                break;
            }
        }
        if (!region.isEmpty())
            identifiers.append(code.toLower() + QLatin1Char('_') + region);
        identifiers.append(code.toLower());
    }
    return identifiers;
}

QStringList identifiersToBeIteratedByHTMLDownloader()
{
    // Read from the system at each call, in the order in which the system lists its interface
    // languages.
    return identifiersToBeIteratedByHTMLDownloader(QLocale::system().uiLanguages());
}

} // namespace purgo
