#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace purgo::platform {

/// An error with a domain string and a numeric code, as the system reports failures everywhere.
/// `underlying` keeps the error that caused this one, if any.
class Error
{
public:
    Error() = default;
    Error(QString domain, int code, QString message = {});
    Error(QString domain, int code, QString message, const Error &underlying);

    [[nodiscard]] const QString &domain() const { return m_domain; }
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const Error *underlying() const { return m_underlying.get(); }

    /// "domain(code): message; caused by …" for logs.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const Error &a, const Error &b)
    {
        return a.m_domain == b.m_domain && a.m_code == b.m_code;
    }

    /// Our own domain for platform failures, with its codes.
    static inline const QString PlatformDomain = QStringLiteral("com.quillory.platform");
    enum PlatformCode {
        NoError = 0,
        IoError = 1,
        NotFound = 2,
        PermissionDenied = 3,
        InvalidData = 4,
        TooLarge = 5,
        TimedOut = 6,
        Cancelled = 7,
        Unsupported = 8,
        AlreadyExists = 9,
        ProcessFailed = 10,
        NetworkError = 11,
        NotConnected = 12,
    };

    /// Shorthand for an error of the platform domain.
    static Error platform(PlatformCode code, QString message);

private:
    QString m_domain;
    int m_code = 0;
    QString m_message;
    std::shared_ptr<const Error> m_underlying;
};

/// A value or an error. Never throws; `value()` on an error is a programming fault.
template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] const T &value() const & { return std::get<0>(m_data); }
    [[nodiscard]] T &value() & { return std::get<0>(m_data); }
    [[nodiscard]] T &&value() && { return std::get<0>(std::move(m_data)); }
    [[nodiscard]] const T &operator*() const & { return value(); }
    [[nodiscard]] T &operator*() & { return value(); }
    [[nodiscard]] const T *operator->() const { return &value(); }
    [[nodiscard]] T *operator->() { return &value(); }

    [[nodiscard]] T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    [[nodiscard]] const Error &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

/// A result without a value.
template<>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error &error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace purgo::platform
