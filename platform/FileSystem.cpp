#include "platform/FileSystem.h"

namespace purgo::platform {

bool FileFacts::isDirectory() const { return false; }
bool FileFacts::isRegularFile() const { return false; }
bool FileFacts::isSymLink() const { return false; }
Result<FileFacts> FileSystem::facts(const QString &) { return Error::platform(Error::Unsupported, {}); }
bool FileSystem::exists(const QString &) { return false; }
bool FileSystem::isDirectory(const QString &) { return false; }
bool FileSystem::isSymLink(const QString &) { return false; }
qint64 FileSystem::allocatedSize(const QString &) { return 0; }
qint64 FileSystem::logicalSize(const QString &) { return 0; }
bool FileSystem::isPackage(const QString &) { return false; }
bool FileSystem::isPackageExtension(const QString &) { return false; }
const QStringList &FileSystem::packageExtensions() { static const QStringList l; return l; }
bool FileSystem::isHidden(const QString &) { return false; }
bool FileSystem::isOnReadOnlyVolume(const QString &) { return false; }
QDateTime FileSystem::creationDate(const QString &) { return {}; }
QDateTime FileSystem::modificationDate(const QString &) { return {}; }
QDateTime FileSystem::accessDate(const QString &) { return {}; }
FileIdentity FileSystem::fileIdentity(const QString &) { return {}; }
bool FileSystem::isDirectoryHardLink(const QString &) { return false; }
quint32 FileSystem::ownerUid(const QString &) { return 0; }
quint32 FileSystem::mode(const QString &) { return 0; }

} // namespace purgo::platform
