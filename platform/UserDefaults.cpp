#include "platform/UserDefaults.h"

namespace purgo::platform {

struct UserDefaults::FileStamp {};

UserDefaults::UserDefaults(QString path) : m_path(std::move(path)) {}
UserDefaults::~UserDefaults() = default;
UserDefaultsPtr UserDefaults::standard() { return atPath(pathForSuite(standardSuiteName())); }
UserDefaultsPtr UserDefaults::suite(const QString &name) { return atPath(pathForSuite(name)); }
UserDefaultsPtr UserDefaults::appGroup(const QString &groupId) { return atPath(pathForAppGroup(groupId)); }
UserDefaultsPtr UserDefaults::atPath(const QString &plistPath) { return UserDefaultsPtr(new UserDefaults(plistPath)); }
QString UserDefaults::standardSuiteName() { return {}; }
void UserDefaults::setStandardSuiteName(const QString &) {}
QString UserDefaults::pathForSuite(const QString &) { return {}; }
QString UserDefaults::pathForAppGroup(const QString &) { return {}; }
void UserDefaults::registerDefaults(const QVariantMap &) {}
QVariant UserDefaults::value(const QString &) const { return {}; }
QString UserDefaults::string(const QString &, const QString &fallback) const { return fallback; }
bool UserDefaults::boolean(const QString &, bool fallback) const { return fallback; }
qint64 UserDefaults::integer(const QString &, qint64 fallback) const { return fallback; }
double UserDefaults::real(const QString &, double fallback) const { return fallback; }
QVariantList UserDefaults::array(const QString &) const { return {}; }
std::optional<QVariantMap> UserDefaults::dictionary(const QString &) const { return {}; }
QByteArray UserDefaults::data(const QString &) const { return {}; }
QDateTime UserDefaults::date(const QString &) const { return {}; }
QStringList UserDefaults::stringArray(const QString &) const { return {}; }
void UserDefaults::set(const QString &, const QVariant &) {}
void UserDefaults::remove(const QString &) {}
bool UserDefaults::synchronize() { return false; }
QVariantMap UserDefaults::persistentValues() const { return {}; }

} // namespace purgo::platform
