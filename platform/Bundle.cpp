#include "platform/Bundle.h"

namespace purgo::platform {

Bundle::Bundle(QString path) : m_path(std::move(path)) {}
BundlePtr Bundle::atPath(const QString &path) { return std::make_shared<Bundle>(path); }
BundlePtr Bundle::mainBundle() { return {}; }
void Bundle::setMainBundlePath(const QString &) {}
const QStringList &Bundle::packageExtensions() { static const QStringList list; return list; }
bool Bundle::isPackageExtension(const QString &) { return false; }
QString Bundle::infoPlistPath() const { return {}; }
const QVariantMap &Bundle::infoDictionary() const { return m_info; }
QVariant Bundle::objectForInfoDictionaryKey(const QString &) const { return {}; }
QString Bundle::bundleIdentifier() const { return {}; }
QString Bundle::bundleVersion() const { return {}; }
QString Bundle::shortVersionString() const { return {}; }
QString Bundle::executablePath() const { return {}; }
QString Bundle::resourcesPath() const { return {}; }
QString Bundle::pathForResource(const QString &, const QString &, const QString &) const { return {}; }
void Bundle::load() const {}

} // namespace purgo::platform
