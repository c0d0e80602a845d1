#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace purgo::test {

/// An HTTP server on 127.0.0.1 that answers GET with the bytes put under a path (404 for
/// anything else), counts the requests per path and can hold an answer back for a while.
class FileServer
{
public:
    FileServer();
    ~FileServer();
    FileServer(const FileServer &) = delete;
    FileServer &operator=(const FileServer &) = delete;

    void put(const QString &path, const QByteArray &body, int status = 200);
    void remove(const QString &path);
    /// Every answer of `path` waits this long first.
    void setDelay(const QString &path, std::chrono::milliseconds delay);
    [[nodiscard]] int requests(const QString &path) const;
    /// "http://127.0.0.1:<port><path>".
    [[nodiscard]] QString url(const QString &path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// An Ed25519 key pair for signing test content; the public key is written as a PEM file.
struct SigningKey
{
    QByteArray privateKeyPem;
    QString publicKeyPath;
    [[nodiscard]] QByteArray sign(const QByteArray &data) const;
};
[[nodiscard]] SigningKey makeSigningKey(const QString &folder);

/// One member of a ZIP archive written by `zipArchive`.
struct ZipMember
{
    enum Kind { File, Folder, SymbolicLink };
    QByteArray name;
    QByteArray data;          ///< file content, or the link's target
    Kind kind = File;
};
[[nodiscard]] QByteArray zipArchive(const QList<ZipMember> &members);

/// A fresh macOS-like root and home for each test, the standard suite of "com.quillory.Purgo-Tri"
/// and a main bundle (`Purgo.app` with that identifier and build version "1580") holding the
/// signing key's public half as its "kb-signing-public.pem".
class PromotionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// "~/Library/Application Support/com.quillory.Purgo-Tri".
    [[nodiscard]] QString applicationSupportFolder() const;
    /// Writes the main bundle's Info.plist with `info` merged over the identifier and version.
    void writeMainBundleInfo(const QVariantMap &info);

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    QString m_bundle;
    SigningKey m_key;
};

} // namespace purgo::test
