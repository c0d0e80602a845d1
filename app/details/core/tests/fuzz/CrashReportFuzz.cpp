// Fuzz target: one crash report as the file's bytes. Nothing may crash, and an accepted report
// always carries the kind of capture date the strict parser makes.
#include "app/details/core/CrashReportParser.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto report = purgo::CrashReportIPSParser::fromData(bytes, QUrl());
    if (report && (!report->captureDate().isValid() || report->macOSVersion().contains(QLatin1String("macOS "))))
        std::abort();
    return 0;
}
