#include "platform/Trash.h"

namespace purgo::platform {

Result<QString> Trash::moveToTrash(const QString &) { return Error::platform(Error::Unsupported, {}); }
Result<void> Trash::restore(const QString &, const QString &) { return Error::platform(Error::Unsupported, {}); }
Result<QString> Trash::trashFolderFor(const QString &, bool) { return Error::platform(Error::Unsupported, {}); }
QString Trash::numberedName(const QString &name, int) { return name; }

} // namespace purgo::platform
