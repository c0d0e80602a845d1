// Fuzz target: the page description the rating page's server publishes, and the choice of the
// content address from it.
#include "engine/promotion/internal/HTMLDescription.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const purgo::internal::HTMLDescriptionTags tags{
        QStringLiteral("rate"),  QStringLiteral("version"), QStringLiteral("majorVersion"), QStringLiteral("url"),
        QStringLiteral("width"), QStringLiteral("height"),  QStringLiteral("data")};
    static const QStringList locales{QStringLiteral("pt_BR"), QStringLiteral("de"), QStringLiteral("en")};
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto description = purgo::internal::parseHTMLDescription(bytes, tags);
    if (description)
        (void)purgo::internal::chooseHTMLContentUrl(*description, locales);
    return 0;
}
