/*
 * Builds errors and renders them, with their chain of causes, as text for logs.
 */
#include "platform/Error.h"

namespace purgo::platform {

Error::Error(QString domain, int code, QString message)
    : m_domain(std::move(domain)), m_code(code), m_message(std::move(message))
{
}

// The cause is copied once into shared storage, and copies of this error then share it.
Error::Error(QString domain, int code, QString message, const Error &underlying)
    : m_domain(std::move(domain)),
      m_code(code),
      m_message(std::move(message)),
      m_underlying(std::make_shared<const Error>(underlying))
{
}

// Recurses through the causes, giving for example "a(1): x; caused by b(2)", where b has no
// message and so no colon.
QString Error::toString() const
{
    QString text = QStringLiteral("%1(%2)").arg(m_domain).arg(m_code);
    if (!m_message.isEmpty())
        text += QStringLiteral(": ") + m_message;
    if (m_underlying)
        text += QStringLiteral("; caused by ") + m_underlying->toString();
    return text;
}

Error Error::platform(PlatformCode code, QString message)
{
    return Error(PlatformDomain, code, std::move(message));
}

} // namespace purgo::platform
