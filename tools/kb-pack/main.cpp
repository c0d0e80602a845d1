// purgo-kb-pack: writes the suite's enciphered data files and signs rule files for the updater.
//
//   purgo-kb-pack pack <plain file> <output file>
//   purgo-kb-pack sign <private key.pem> <file> [<signature file>]
//   purgo-kb-pack genkey <private key.pem> [<public key file>] [--raw]
//   purgo-kb-pack pubkey <key file> <public key file> [--raw]
//
// `sign` writes the Base64 signature that the update server's information document carries
// beside `version` and `url` (to standard output without a signature file). `genkey` writes
// a new private key (mode 0600, never over an existing file). `pubkey` takes a private key
// PEM or a public key (PEM or raw) and writes the public key read-only, as PEM or, with
// --raw, as its 32 bytes.

#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/kb/store/RuleFileSignature.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

#include <cstdio>
#include <optional>

namespace {

using purgo::DataChangeCommon;
using purgo::RuleFileSignature;

int usage()
{
    std::fputs("usage:\n"
               "  purgo-kb-pack pack <plain file> <output file>\n"
               "  purgo-kb-pack sign <private key.pem> <file> [<signature file>]\n"
               "  purgo-kb-pack genkey <private key.pem> [<public key file>] [--raw]\n"
               "  purgo-kb-pack pubkey <key file> <public key file> [--raw]\n",
               stderr);
    return 2;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "purgo-kb-pack: %s\n", qPrintable(message));
    return 1;
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

/// A new file only; with `readOnly` it ends up mode 0444, else 0600. An existing read-only
/// output is replaced when `replace` is set.
bool writeNew(const QString &path, const QByteArray &data, bool readOnly, bool replace)
{
    if (replace && QFile::exists(path) && !QFile::remove(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool ok = file.write(data) == data.size() && file.flush();
    file.close();
    if (!ok) {
        QFile::remove(path);
        return false;
    }
    return !readOnly
        || QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QByteArray publicKeyFile(const QByteArray &rawKey, bool raw)
{
    return raw ? rawKey : RuleFileSignature::publicKeyPem(rawKey);
}

int pack(const QStringList &args)
{
    if (args.size() != 2)
        return usage();
    std::optional<QByteArray> plain = readAll(args[0]);
    if (!plain)
        return fail(QStringLiteral("cannot read %1").arg(args[0]));
    const std::optional<QByteArray> packed = purgo::DataCompressor::compressData(*plain);
    if (!packed)
        return fail(QStringLiteral("cannot encipher %1").arg(args[0]));
    // The output must decode to the input before it is written.
    std::optional<QByteArray> back = purgo::DataDecompressor::decompressData(*packed);
    const bool same = back && *back == *plain;
    if (back)
        DataChangeCommon::wipe(*back);
    DataChangeCommon::wipe(*plain);
    if (!same)
        return fail(QStringLiteral("the enciphered form of %1 does not decode back").arg(args[0]));
    if (!writeAtomically(args[1], *packed))
        return fail(QStringLiteral("cannot write %1").arg(args[1]));
    return 0;
}

int sign(const QStringList &args)
{
    if (args.size() != 2 && args.size() != 3)
        return usage();
    std::optional<QByteArray> key = readAll(args[0]);
    const std::optional<QByteArray> data = readAll(args[1]);
    if (!key || !data)
        return fail(QStringLiteral("cannot read %1").arg(!key ? args[0] : args[1]));
    const purgo::platform::Result<QByteArray> signature = RuleFileSignature::sign(*data, *key);
    DataChangeCommon::wipe(*key);
    if (!signature)
        return fail(signature.error().message());
    const QByteArray text = signature->toBase64() + '\n';
    if (args.size() == 3)
        return writeAtomically(args[2], text) ? 0 : fail(QStringLiteral("cannot write %1").arg(args[2]));
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

int genkey(QStringList args)
{
    const bool raw = args.removeAll(QStringLiteral("--raw")) > 0;
    if (args.size() != 1 && args.size() != 2)
        return usage();
    purgo::platform::Result<RuleFileSignature::KeyPair> pair = RuleFileSignature::generateKeyPair();
    if (!pair)
        return fail(pair.error().message());
    const bool written = writeNew(args[0], pair->privateKeyPem, false, false);
    DataChangeCommon::wipe(pair->privateKeyPem);
    if (!written)
        return fail(QStringLiteral("cannot write a new private key to %1 (it must not exist)").arg(args[0]));
    if (args.size() == 2 && !writeNew(args[1], publicKeyFile(pair->publicKey, raw), true, true))
        return fail(QStringLiteral("cannot write %1").arg(args[1]));
    return 0;
}

int pubkey(QStringList args)
{
    const bool raw = args.removeAll(QStringLiteral("--raw")) > 0;
    if (args.size() != 2)
        return usage();
    std::optional<QByteArray> input = readAll(args[0]);
    if (!input)
        return fail(QStringLiteral("cannot read %1").arg(args[0]));
    purgo::platform::Result<QByteArray> key = RuleFileSignature::publicKeyOfPrivateKey(*input);
    DataChangeCommon::wipe(*input);
    if (!key)
        key = RuleFileSignature::readPublicKey(args[0]);
    if (!key)
        return fail(QStringLiteral("%1 holds no Ed25519 key").arg(args[0]));
    if (!writeNew(args[1], publicKeyFile(*key, raw), true, true))
        return fail(QStringLiteral("cannot write %1").arg(args[1]));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("pack"))
        return pack(args);
    if (command == QLatin1String("sign"))
        return sign(args);
    if (command == QLatin1String("genkey"))
        return genkey(args);
    if (command == QLatin1String("pubkey"))
        return pubkey(args);
    return usage();
}
