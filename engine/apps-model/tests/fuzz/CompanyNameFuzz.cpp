// Fuzz target: the company name made from an application's path and its certificates' text
// (common names and descriptions of the signature's certificates). The input's first line is
// the path (below a folder that does not exist: the bundle identifier is read from the bundle
// there), every further line one certificate's text, the signing certificate first.
#include "engine/apps-model/CompanyNameManager.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString path = QStringLiteral("/nonexistent-purgo-fuzz/") + lines.takeFirst();
    const purgo::CompanyNameManager::CertificateReader reader = [&lines](const QString &) { return lines; };
    (void)purgo::CompanyNameManager::calculateCompanyName(path, reader);
    (void)purgo::CompanyNameManager::readDeveloperIdCommonName(path, reader);
    return 0;
}
