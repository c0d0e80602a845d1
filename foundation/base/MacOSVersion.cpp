#include "foundation/base/MacOSVersion.h"

#include "foundation/base/NumericCompare.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QVariant>

namespace purgo {

using platform::SystemRoot;

MacOSVersion::MacOSVersion()
{
    const auto plist = platform::PropertyList::readDictionaryFile(
        SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist")));
    if (plist) {
        const QVariant version = plist->value(QStringLiteral("ProductVersion"));
        if (version.metaType().id() == QMetaType::QString)
            m_sMacOSVersion = version.toString();
    }
    m_bIs_10_9_orHigher = isMacOSHasVersion(QStringLiteral("10.9"), false, true);
    m_bIs_10_10_orHigher = isMacOSHasVersion(QStringLiteral("10.10"), false, true);
    m_bIs_10_11_orHigher = isMacOSHasVersion(QStringLiteral("10.11"), false, true);
    m_bIs_10_12_orHigher = isMacOSHasVersion(QStringLiteral("10.12"), false, true);
    _is_10_14_orHigher = isMacOSHasVersion(QStringLiteral("10.14"), false, true);
    _is_10_15_orHigher = isMacOSHasVersion(QStringLiteral("10.15"), false, true);
}

const MacOSVersion &MacOSVersion::GetInstance()
{
    static const MacOSVersion instance;
    return instance;
}

int MacOSVersion::compareNumeric(const QString &a, const QString &b)
{
    return compareNumerically(a, b);
}

bool MacOSVersion::isMacOSHasVersion(const std::optional<QString> &version, bool lower, bool higher) const
{
    if ((lower && higher) || !version || !m_sMacOSVersion)
        return true;
    const int c = compareNumeric(*version, *m_sMacOSVersion);
    if (higher)
        return c <= 0;
    if (lower)
        return c >= 0;
    return c == 0;
}

} // namespace purgo
