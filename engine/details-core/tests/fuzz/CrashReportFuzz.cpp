// Fuzz target: one crash report as the file's bytes. Nothing may crash, and an accepted report
// always carries the kind of capture date the strict parser makes and the system version that
// one left-to-right pass of removing "macOS " leaves of the report's "train" ("macmacOS OS 1"
// rightly leaves "macOS 1").
#include "engine/details-core/CrashReportParser.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

namespace {

/// The report's osVersion.train, read here on its own: the body is what follows the first line.
QString trainOf(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r') {
            end = (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ? i + 2 : i + 1;
            break;
        }
        if (c == u'\n' || c == 0x2028 || c == 0x2029) {
            end = i + 1;
            break;
        }
    }
    const QJsonObject body = QJsonDocument::fromJson(text.mid(end).toUtf8()).object();
    return body.value(QLatin1String("osVersion")).toObject().value(QLatin1String("train")).toString();
}

/// Every "macOS " removed in one pass from the left; what the removal makes is not looked at again.
QString removedOnce(const QString &train)
{
    const QString word = QStringLiteral("macOS ");
    QString out;
    for (qsizetype i = 0; i < train.size();) {
        if (QStringView(train).mid(i).startsWith(word)) {
            i += word.size();
            continue;
        }
        out += train.at(i++);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto report = purgo::CrashReportIPSParser::fromData(bytes, QUrl());
    if (report && (!report->captureDate().isValid() || report->macOSVersion() != removedOnce(trainOf(bytes))))
        std::abort();
    return 0;
}
