// Fuzz target: appcasts as the Sparkle reader parses them, for an application with a resolver
// that has conditions, so that the item conditions are evaluated too, on both processor
// families. Nothing may crash, and a chosen item always has a compared text.
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"

#include "engine/updates-core/FeedResolvers.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

/// Reads no pages: a fuzzed address must never reach the network.
class OfflineReader final : public purgo::SparkleUpdateReader
{
public:
    using SparkleUpdateReader::SparkleUpdateReader;

protected:
    std::optional<QString> readNotesPage(const QUrl &url) const override { return url.toString(); }
};

OfflineReader &reader()
{
    static OfflineReader instance(purgo::BaseUpdateReader::Fields{
        nullptr, QStringLiteral("net.tunnelblick.tunnelblick"), purgo::AppVersion{QStringLiteral("1.0-rc1"), QString()}});
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 2 * 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    using Condition = purgo::SparkleUpdateItemCondition;
    if (data[0] & 1) {
        reader().setResolver(std::make_shared<const purgo::SUFeedURLResolver>(
            QUrl(QStringLiteral("https://example.org/appcast.xml")), purgo::SparkleSUFeedURLResolver::VersionComparator(), (data[0] & 2) != 0,
            QList<Condition>{{{QStringLiteral("enclosure"), QStringLiteral("sparkle:architectures")}, Condition::Type::equal, QStringLiteral("arm64")},
                             {{QStringLiteral("title")}, Condition::Type::notContains, QStringLiteral("beta")}}));
    } else {
        reader().setResolver(nullptr);
    }
    purgo::MachineInfo::setAppleSiliconForTesting((data[0] & 8) != 0);
    // Relative addresses are read against a feed address of its own.
    reader().setFeedAddress((data[0] & 4) ? QUrl(QStringLiteral("https://example.org/feeds/appcast.xml")) : QUrl());
    const auto info = reader().parseAppcast(bytes);
    if (info.ok() && info.value() && info.value()->build.isEmpty())
        std::abort();
    return 0;
}
