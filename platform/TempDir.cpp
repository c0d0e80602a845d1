#include "platform/TempDir.h"

#include <QtCore/QFile>

namespace purgo::platform {

Result<QString> TempDir::path() { return Error::platform(Error::Unsupported, {}); }
Result<TempFile> TempDir::createFile(const QString &, const QString &) { return Error::platform(Error::Unsupported, {}); }
Result<QString> TempDir::createFolder(const QString &) { return Error::platform(Error::Unsupported, {}); }
Result<void> TempDir::verifyPrivateFolder(const QString &) { return Error::platform(Error::Unsupported, {}); }
void TempDir::reset() {}

} // namespace purgo::platform
