/*
 * Reads named light and dark colours from JSON and shares one catalogue across the process. The
 * first call of shared() loads it from the main bundle under a mutex, and later calls return the
 * same pointer until setShared() swaps it. A failed load also leaves a catalogue, an empty one, so
 * the file is not tried again on each call.
 */
#include "toolkit/ui-kit/style/ColorCatalog.h"

#include "toolkit/cocoa/ColorGenerator.h"
#include "platform/Bundle.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

Q_LOGGING_CATEGORY(lcColorCatalog, "purgo.uikit.colorcatalog")

namespace purgo {

namespace {

// The mutex guards the pointer, not the catalogue behind it. Readers leave with their own
// shared_ptr to a const catalogue and need no lock for lookups.
struct Shared
{
    QMutex mutex;
    std::shared_ptr<const ColorCatalog> catalog;
};

Shared &sharedState()
{
    // A function-local static is built on first use, and C++ makes that thread-safe, so the state
    // is ready even for a caller that runs during static initialisation.
    static Shared state;
    return state;
}

std::shared_ptr<const ColorCatalog> loadFromMainBundle()
{
    const auto bundle = platform::Bundle::mainBundle();
    const QString path = bundle ? bundle->pathForResource(QStringLiteral("ColorAssets"), QStringLiteral("json")) : QString();
    // A missing bundle and a missing resource both end here without a warning, because the file is
    // optional. A file that exists but cannot be opened is logged below.
    if (path.isEmpty())
        return std::make_shared<ColorCatalog>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcColorCatalog) << "cannot read" << path << file.errorString();
        return std::make_shared<ColorCatalog>();
    }
    // Reads at most 4194304 bytes; anything beyond that does not reach the parser.
    return ColorCatalog::fromJson(file.read(4 * 1024 * 1024));
}

std::optional<QColor> parse(const QJsonValue &value)
{
    // The length is checked first so that a bad text gives none and the entry can be skipped. The
    // hex parser is documented to answer a wrong length with a transparent colour, which would
    // pass here as a real one.
    if (!value.isString() || !ColorGenerator::isValidLength(value.toString()))
        return std::nullopt;
    return tq_colorWithHexString(value.toString());
}

} // namespace

std::shared_ptr<const ColorCatalog> ColorCatalog::shared()
{
    Shared &state = sharedState();
    // The lock is held during the load, so two threads that arrive first do not both read the
    // file. QMutex is not recursive by default: nothing called from loadFromMainBundle() may call
    // shared() or setShared(), or it would deadlock.
    QMutexLocker lock(&state.mutex);
    if (!state.catalog)
        state.catalog = loadFromMainBundle();
    return state.catalog;
}

void ColorCatalog::setShared(std::shared_ptr<const ColorCatalog> catalog)
{
    Shared &state = sharedState();
    QMutexLocker lock(&state.mutex);
    // Callers that fetched the former catalogue keep it alive and go on reading it; they see the
    // new one only after calling shared() again.
    state.catalog = std::move(catalog);
}

std::shared_ptr<ColorCatalog> ColorCatalog::fromJson(const QByteArray &json)
{
    auto catalog = std::make_shared<ColorCatalog>();
    // Each step falls back to an empty value, so broken JSON, an array at the root or a missing
    // "colors" key gives no entries and the loop does not run.
    const QJsonObject colours = QJsonDocument::fromJson(json).object().value(QLatin1String("colors")).toObject();
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        std::optional<QColor> light;
        std::optional<QColor> dark;
        if (it->isObject()) {
            light = parse(it->toObject().value(QLatin1String("light")));
            dark = parse(it->toObject().value(QLatin1String("dark")));
            // One readable variant serves both appearances: {"light": "2161C1FF"} gives that
            // colour for dark too. The same happens when the dark text is present but unreadable.
            if (light && !dark)
                dark = light;
            if (dark && !light)
                light = dark;
        } else {
            light = dark = parse(*it);
        }
        // After the filling above, both are set or both are empty, so an entry is dropped only
        // when no variant could be read.
        if (!light || !dark) {
            qCWarning(lcColorCatalog) << "skipping colour" << it.key() << "that cannot be read";
            continue;
        }
        catalog->insert(it.key(), DynamicColor(*light, *dark));
    }
    return catalog;
}

std::optional<DynamicColor> ColorCatalog::colorNamed(const QString &name) const
{
    // The match is exact and case-sensitive. An unknown name gives none and not a default, so the
    // caller supplies the fallback.
    const auto it = m_colours.constFind(name);
    if (it == m_colours.cend())
        return std::nullopt;
    return *it;
}

} // namespace purgo
