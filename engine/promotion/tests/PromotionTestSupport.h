#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include "tests/common/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace purgo::test {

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
