#include "engine/kb/store/DataDecompressor.h"

#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/RNCryptor.h"
#include "engine/kb/store/internal/DataLayout.h"
#include "engine/kb/store/internal/ZipMember.h"

#include <openssl/rand.h>

namespace purgo {

namespace {

/// Runs one layer and wipes its input, which the caller owns and no longer needs.
template<typename Step>
std::optional<QByteArray> consume(std::optional<QByteArray> input, Step step)
{
    if (!input)
        return std::nullopt;
    std::optional<QByteArray> output = step(*input);
    DataChangeCommon::wipe(*input);
    return output;
}

} // namespace

std::optional<QByteArray> DataDecompressor::decompressData(const QByteArray &data)
{
    std::optional<QByteArray> layer = unshakeZipData(data);
    layer = consume(std::move(layer), &unzippedData);
    layer = consume(std::move(layer), &decodeData);
    layer = consume(std::move(layer), &unshakeZipData);
    layer = consume(std::move(layer), &unzippedData);
    return layer;
}

std::optional<QByteArray> DataDecompressor::unshakeZipData(const QByteArray &data)
{
    return internal::unshake(data);
}

std::optional<QByteArray> DataDecompressor::unzippedData(const QByteArray &data)
{
    return internal::readZipMember(data, DataChangeCommon::innerFileName());
}

std::optional<QByteArray> DataDecompressor::decodeData(const QByteArray &data)
{
    if (data.size() < internal::KeyByteCount)
        return std::nullopt;
    std::optional<internal::KeyedEnvelope> parts = internal::splitKeyBytes(data);
    if (!parts)
        return std::nullopt;
    QString password = DataChangeCommon::hexStringFromData(parts->key);
    std::optional<QByteArray> plain = RNCryptor::decrypt(parts->envelope, password);
    DataChangeCommon::wipe(parts->key);
    DataChangeCommon::wipe(parts->envelope);
    password.fill(QLatin1Char('0'));
    if (plain && plain->isEmpty())
        return std::nullopt;
    return plain;
}

std::optional<QByteArray> DataDecompressor::dataFromData(const QByteArray &data, qsizetype start,
                                                         qsizetype length)
{
    if (start < 0 || length < 0 || start > data.size() || length > data.size() - start)
        return std::nullopt;
    QByteArray range;
    DataChangeCommon::appendToData(range, start, length, data);
    return range;
}

std::optional<QByteArray> DataCompressor::compressData(const QByteArray &document)
{
    std::optional<QByteArray> layer = zippedData(document);
    layer = consume(std::move(layer), &shakeZipData);
    layer = consume(std::move(layer), &encodeData);
    layer = consume(std::move(layer), &zippedData);
    layer = consume(std::move(layer), &shakeZipData);
    return layer;
}

std::optional<QByteArray> DataCompressor::shakeZipData(const QByteArray &archive)
{
    return internal::shake(archive);
}

std::optional<QByteArray> DataCompressor::zippedData(const QByteArray &data)
{
    return internal::writeZipMember(DataChangeCommon::innerFileName(), data);
}

std::optional<QByteArray> DataCompressor::encodeData(const QByteArray &data)
{
    QByteArray key(internal::KeyByteCount, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), int(key.size())) != 1)
        return std::nullopt;
    QString password = DataChangeCommon::hexStringFromData(key);
    QByteArray envelope = RNCryptor::encrypt(data, password);
    password.fill(QLatin1Char('0'));
    std::optional<QByteArray> combined;
    if (!envelope.isEmpty())
        combined = internal::insertKeyBytes(envelope, key);
    DataChangeCommon::wipe(key);
    return combined;
}

} // namespace purgo
