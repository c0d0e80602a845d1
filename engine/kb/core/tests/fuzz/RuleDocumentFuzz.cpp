// Fuzz target: the rule document (the decoded rule file) and the model built from it: rules
// with their sub-rules, domains and records, groups, custom domains, scripts, skip lists, the
// Library's places and update entries. The model is used a little, then freed.
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/domains/CDValidator.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    purgo::KnowledgeBaseLoadOptions options;
    options.appleSilicon = size % 2 == 0;
    const purgo::KnowledgeBaseDataPtr model = purgo::KnowledgeBaseData::initWithDocument(bytes, options);
    if (!model->isParsed())
        return 0;
    for (const auto &rule : model->searchRules())
        (void)rule->description();
    (void)model->mutableSystemSkipList()->contains(QStringLiteral("/Library/Caches/x"), false);
    const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.app")},
                           {QStringLiteral("CFBundleName"), QStringLiteral("Example")}};
    if (const auto definitions = model->customDomainDefinitions()) {
        for (const auto &definition : *definitions)
            (void)purgo::CDValidator::testPlist(info, definition->test());
    }
    if (const auto &updates = model->updatesSearchInfo()) {
        (void)updates->brewKBItemFor(QStringLiteral("com.example.app"));
        (void)updates->kbSparkleItemFor(QStringLiteral("com.example.app"));
    }
    // The Library's places: every one is below the Library, none twice, no suffix leads elsewhere.
    QSet<QString> places;
    for (const purgo::LibraryPlace &place : model->libraryPlaces()->all()) {
        if (place.path.isEmpty() || place.path.startsWith(QLatin1Char('/')) || place.path.split(QLatin1Char('/')).contains(QStringLiteral(".."))
            || places.contains(place.path))
            std::abort();
        places.insert(place.path);
        for (const QString &suffix : place.identifierSuffixes()) {
            if (suffix.contains(QLatin1Char('/')))
                std::abort();
        }
        (void)model->libraryPlaces()->byFolderName(place.folderName());
    }
    model->clearUsedMarks();
    return 0;
}
