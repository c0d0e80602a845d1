// Fuzz target: stored data of the helper's own suite read back as the helper reads it. The first
// byte chooses the key (the three new-items sets of the startup programs, or the knowledge-base
// file's date "updates_data_lastCheck"); the rest is the stored data.
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/updates/HelperUpdatesManager.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdint>

namespace {

struct Setup
{
    Setup()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("home/Library/Preferences")));
        purgo::platform::SystemRoot::set(dir.path(), dir.filePath(QStringLiteral("home")));
        suite = purgo::platform::UserDefaults::atPath(dir.filePath(QStringLiteral("home/Library/Preferences/fuzz.plist")));
    }
    QTemporaryDir dir;
    purgo::platform::UserDefaultsPtr suite;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size == 0)
        return 0;
    static const QString keys[] = {QStringLiteral("startup_programs_cachedState"), QStringLiteral("startup_programs_newFoundUpdates"),
                                   QStringLiteral("startup_programs_newItemsLabels"), QStringLiteral("updates_data_lastCheck")};
    const QString &key = keys[data[0] % 4];
    const QByteArray stored(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Registered, not written: the stored value of the run before never shadows this one.
    setup.suite->registerDefaults({{key, stored}});

    const auto info = purgo::helper::NewItemsCountInfo::make(QStringLiteral("startup_programs"), true, setup.suite);
    const auto badge = info->badgeItems();
    const auto labels = info->labelItems();
    const auto cached = info->cachedState();
    if (info->badgeCount() != badge.size() || info->labelsCount() != labels.size())
        __builtin_trap();
    if (info->isFirstStart() == (data[0] % 4 == 0))
        __builtin_trap(); // a stored cached state, readable or not, ends the first start
    for (const QString &label : labels)
        if (!info->hasLabel(label))
            __builtin_trap();
    (void)cached;

    const auto lastCheck = purgo::UserDefault<purgo::helper::ReferenceDate>::initCodable(
        keys[3], purgo::helper::ReferenceDate{purgo::helper::ReferenceDate::referenceEpoch()}, setup.suite);
    const QDateTime when = lastCheck.wrappedValue().value;
    if (!when.isValid())
        __builtin_trap();

    setup.suite->registerDefaults({{key, QVariant()}});
    return 0;
}
