// Fuzz target: release notes in HTML (or plain text) from update feeds, turned into plain text.
#include "engine/updates-core/ReleaseNotesText.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)purgo::NSAttributedString::fromHTML(html);
    return 0;
}
