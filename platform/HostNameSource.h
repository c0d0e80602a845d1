#pragma once

#include <QtCore/QString>

#include <memory>
#include <utility>

namespace purgo::platform {

/// The host's localised name, as the user sees it (the pretty host name).
class HostNameSource
{
public:
    virtual ~HostNameSource() = default;
    [[nodiscard]] virtual QString localizedName() const = 0;

    /// The pretty host name of the machine information file ("PRETTY_HOSTNAME" of
    /// /etc/machine-info), else the machine's host name.
    [[nodiscard]] static std::shared_ptr<const HostNameSource> system();
    /// The pretty host name in the text of a machine information file; empty when none is set.
    [[nodiscard]] static QString prettyHostNameFromMachineInfo(const QByteArray &contents);
};
using HostNameSourcePtr = std::shared_ptr<const HostNameSource>;

/// A host name given at creation (tests, tools).
class FixedHostNameSource final : public HostNameSource
{
public:
    explicit FixedHostNameSource(QString name) : m_name(std::move(name)) {}
    [[nodiscard]] QString localizedName() const override { return m_name; }

private:
    QString m_name;
};

} // namespace purgo::platform
