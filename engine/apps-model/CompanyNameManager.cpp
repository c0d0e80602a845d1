/*
 * Finds the vendor name of an application bundle from its leaf signing certificate, and falls back
 * to the second part of the bundle identifier. A lookup goes to the shared cacher, which runs the
 * calculation on the queue chosen by priority and reports on the caller's callback queue. The
 * calculation is static and gets the certificate reader as an argument, so work on a background
 * queue touches no member of the manager.
 */
#include "engine/apps-model/CompanyNameManager.h"

#include "platform/Bundle.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

constexpr int kCompanyNameConcurrentLookups = 3;
const QString kDeveloperIdPrefix = QStringLiteral("Developer ID Application: ");

// Each word's first letter upper case, the rest lower case.
QString capitalizedWords(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        // Digits belong to a word too, so "3com" stays "3com" while "acme-tools" becomes
        // "Acme-Tools".
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

QString vendorWordOfBundle(const QString &path)
{
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!bundle)
        return {};
    const QString identifier = bundle->bundleIdentifier();
    if (identifier.isEmpty())
        return {};
    const QStringList parts = identifier.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return identifier;
    return capitalizedWords(parts.at(1));
}

} // namespace

// The cacher's function copies m_reader instead of capturing this, so it does not depend on the
// manager's lifetime. The copy relies on m_reader being declared before cacher; the parameter
// itself is already moved from by then.
CompanyNameManager::CompanyNameManager(CertificateReader reader)
    : m_reader(std::move(reader))
    , bgQueue(kCompanyNameConcurrentLookups, QStringLiteral("CompanyNameManager.bg"))
    , urgentQueue(kCompanyNameConcurrentLookups, QStringLiteral("CompanyNameManager.urgent"))
    , cacher(std::make_shared<TQCalculationCacher<QString, QString>>(
          [reader = m_reader](const QString &path) { return calculateCompanyName(path, reader); }))
{
}

void CompanyNameManager::fetchCompanyName(const QString &path, AppSecurityOperationPriority priority,
                                          const platform::DispatchQueue &callbackQueue, Completion completion)
{
    platform::OperationQueue &queue = priority == AppSecurityOperationPriority::urgent ? urgentQueue : bgQueue;
    cacher->value(path, queue, QString::number(static_cast<int>(priority)), callbackQueue, std::move(completion));
}

CompanyNameManager::CertificateName CompanyNameManager::readDeveloperIdCommonName(const QString &path,
                                                                                  const CertificateReader &reader)
{
    return nameOfCertificates(reader && !path.isEmpty() ? reader(path) : QStringList());
}

CompanyNameManager::CertificateName CompanyNameManager::nameOfCertificates(const QStringList &certificates)
{
    if (certificates.isEmpty())
        return {};
    const QString commonName = certificates.first().trimmed();
    // A leaf of another authority gives no name but still reports certificates:
    // calculateCompanyName goes on to the bundle identifier for it, and stops early with the empty
    // text only when there are no certificates at all.
    if (commonName.isEmpty() || !commonName.startsWith(kDeveloperIdPrefix))
        return {std::nullopt, true};
    const QString rest = commonName.mid(kDeveloperIdPrefix.size()).trimmed();
    if (rest.isEmpty())
        return {std::nullopt, true};
    return {rest, true};
}

QString CompanyNameManager::calculateCompanyName(const QString &path, const CertificateReader &reader)
{
    const QStringList certificates = reader && !path.isEmpty() ? reader(path) : QStringList();
    const CertificateName certificate = nameOfCertificates(certificates);
    // Web-browser application shims are unsigned and live in a folder of this name; they go on
    // to the bundle's identifier.
    if (!certificate.hasCertificates && !path.contains(QLatin1String("/Chrome Apps")))
        return {};
    if (!certificates.isEmpty()) {
        // The name from nameOfCertificates keeps the bracketed identifier. The lazy group ends
        // before it, so "Developer ID Application: Example Ltd (AB12CD34EF)" gives "Example Ltd".
        static const QRegularExpression developerId(QStringLiteral("Developer ID Application: (.*?) \\("));
        const QRegularExpressionMatch match = developerId.match(certificates.first());
        if (match.hasMatch())
            return match.captured(1);
    }
    if (certificate.name && !certificate.name->isEmpty())
        return *certificate.name;
    return vendorWordOfBundle(path);
}

} // namespace purgo
