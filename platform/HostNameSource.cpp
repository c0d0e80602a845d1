#include "platform/HostNameSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QSysInfo>

namespace purgo::platform {

namespace {

class SystemHostNameSource final : public HostNameSource
{
public:
    [[nodiscard]] QString localizedName() const override
    {
        QFile file(QStringLiteral("/etc/machine-info"));
        if (file.open(QIODevice::ReadOnly)) {
            const QString pretty = prettyHostNameFromMachineInfo(file.read(64 * 1024));
            if (!pretty.isEmpty())
                return pretty;
        }
        return QSysInfo::machineHostName();
    }
};

/// The value of an environment-style assignment: quotes removed, backslash escapes resolved.
QString hostNameUnquoted(const QByteArray &raw)
{
    QByteArray value;
    char quote = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size() && quote != '\'') {
            value.append(raw[++i]);
        } else if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else {
            value.append(c);
        }
    }
    return QString::fromUtf8(value).trimmed();
}

} // namespace

std::shared_ptr<const HostNameSource> HostNameSource::system()
{
    static const auto source = std::make_shared<const SystemHostNameSource>();
    return source;
}

QString HostNameSource::prettyHostNameFromMachineInfo(const QByteArray &contents)
{
    QString pretty;
    for (const QByteArray &line : contents.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("PRETTY_HOSTNAME="))
            pretty = hostNameUnquoted(trimmed.mid(16));
    }
    return pretty;
}

} // namespace purgo::platform
