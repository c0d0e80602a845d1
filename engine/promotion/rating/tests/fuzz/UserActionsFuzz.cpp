// Fuzz target: the JSON files of the user-action stores (event lists and the removal
// statistics), which live in the user's folder. What reads back must write out to a document
// that reads to the same value again.
#include "engine/promotion/rating/RemovalStatistics.h"
#include "engine/promotion/rating/UserActionStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

/// Reads `object` as `Content`, writes it, and reads the written form once more; the two
/// written forms must agree.
template<typename Content>
void roundTrip(const QJsonObject &object)
{
    const std::optional<Content> content = Content::fromJSON(object);
    if (!content)
        return;
    const QJsonObject written = content->toJSON();
    (void)content->dictionaryRepresentation();
    const QJsonObject reparsed = QJsonDocument::fromJson(QJsonDocument(written).toJson()).object();
    const std::optional<Content> again = Content::fromJSON(reparsed);
    if (!again || again->toJSON() != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    const QJsonObject object = document.object();
    roundTrip<purgo::EmptyActionsCollection>(object);
    roundTrip<purgo::RemoveUserActionsCollection>(object);
    (void)purgo::EmptyUserAction::fromJSON(object);
    (void)purgo::RemoveCompletionUserAction::fromJSON(object);
    return 0;
}
