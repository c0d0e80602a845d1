#pragma once
// A server on 127.0.0.1 that takes the promotion's multipart uploads apart with its own
// multipart parser and counts every request, GET included.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace purgo::test {

class UploadServer final
{
public:
    /// One request as it arrived.
    struct Received
    {
        QString method;
        QString path;
        QByteArray contentType;
        QByteArray contentLength;
        QByteArray body;
        /// The multipart fields the server's parser found, by name, in order.
        QList<QPair<QString, QByteArray>> fields;
        [[nodiscard]] QByteArray field(const QString &name) const;
    };

    UploadServer();
    ~UploadServer();
    UploadServer(const UploadServer &) = delete;
    UploadServer &operator=(const UploadServer &) = delete;

    /// GET of `path` answers `body`; POST of `path` answers `status` (200 unless set).
    void putFile(const QString &path, const QByteArray &body);
    void setPostStatus(const QString &path, int status);
    /// The statuses POSTs of `path` answer in turn; the last one repeats.
    void setPostStatuses(const QString &path, const QList<int> &statuses);

    [[nodiscard]] QList<Received> received() const;
    [[nodiscard]] QList<Received> received(const QString &path) const;
    [[nodiscard]] int totalRequests() const;
    [[nodiscard]] QUrl url(const QString &path) const;
    [[nodiscard]] QString origin() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace purgo::test
