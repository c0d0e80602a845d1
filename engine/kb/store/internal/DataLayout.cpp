#include "engine/kb/store/internal/DataLayout.h"

#include "engine/kb/store/DataChangeCommon.h"

#include <vector>

namespace purgo::internal {

namespace {

qsizetype sliceLength(qsizetype total, int slice)
{
    return total / SliceCount + (slice < total % SliceCount ? 1 : 0);
}

void reverseBitsAtStride(char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; i += BitStride)
        bytes[i] = char(DataChangeCommon::reverseChar(quint8(bytes[i])));
}

const std::array<int, KeyByteCount> &positionsFor(qsizetype combinedSize)
{
    return combinedSize >= KeyLayoutThreshold ? LongKeyPositions : ShortKeyPositions;
}

} // namespace

std::optional<QByteArray> shake(const QByteArray &archive)
{
    if (!archive.startsWith(QByteArray(ZipSignature.data(), qsizetype(ZipSignature.size()))))
        return std::nullopt;
    const qsizetype total = archive.size() - qsizetype(ZipSignature.size());
    QByteArray body(total, Qt::Uninitialized);
    std::copy(archive.constData() + ZipSignature.size(), archive.constData() + archive.size(), body.data());
    reverseBitsAtStride(body.data(), total);

    std::vector<QByteArray> slices(SliceCount);
    for (int s = 0; s < SliceCount; ++s) {
        slices[s] = QByteArray(sliceLength(total, s), Qt::Uninitialized);
        char *out = slices[s].data();
        for (qsizetype i = s, j = 0; i < total; i += SliceCount, ++j)
            out[j] = body.at(i);
    }
    DataChangeCommon::wipe(body);

    QByteArray shaken;
    shaken.reserve(total);
    for (const int s : StoredOrder) {
        if (ReversedSlices[s])
            DataChangeCommon::revertData(slices[s]);
        shaken.append(slices[s]);
    }
    for (QByteArray &slice : slices)
        DataChangeCommon::wipe(slice);
    return shaken;
}

QByteArray unshake(const QByteArray &shaken)
{
    const qsizetype total = shaken.size();
    std::vector<QByteArray> slices(SliceCount);
    qsizetype offset = 0;
    for (const int s : StoredOrder) {
        const qsizetype length = sliceLength(total, s);
        slices[s] = QByteArray(length, Qt::Uninitialized);
        std::copy(shaken.constData() + offset, shaken.constData() + offset + length, slices[s].data());
        offset += length;
        if (ReversedSlices[s])
            DataChangeCommon::revertData(slices[s]);
    }

    QByteArray archive(qsizetype(ZipSignature.size()) + total, Qt::Uninitialized);
    std::copy(ZipSignature.begin(), ZipSignature.end(), archive.data());
    char *body = archive.data() + ZipSignature.size();
    for (int s = 0; s < SliceCount; ++s) {
        const char *in = slices[s].constData();
        for (qsizetype i = s, j = 0; i < total; i += SliceCount, ++j)
            body[i] = in[j];
    }
    reverseBitsAtStride(body, total);
    for (QByteArray &slice : slices)
        DataChangeCommon::wipe(slice);
    return archive;
}

std::optional<KeyedEnvelope> splitKeyBytes(const QByteArray &combined)
{
    const auto &positions = positionsFor(combined.size());
    if (combined.size() <= positions.back())
        return std::nullopt;
    KeyedEnvelope result;
    result.key.reserve(KeyByteCount);
    result.envelope.reserve(combined.size() - KeyByteCount);
    qsizetype from = 0;
    for (const int position : positions) {
        result.envelope.append(combined.constData() + from, position - from);
        result.key.append(combined.at(position));
        from = position + 1;
    }
    result.envelope.append(combined.constData() + from, combined.size() - from);
    return result;
}

std::optional<QByteArray> insertKeyBytes(const QByteArray &envelope, const QByteArray &key)
{
    if (key.size() != KeyByteCount)
        return std::nullopt;
    const qsizetype combinedSize = envelope.size() + KeyByteCount;
    const auto &positions = positionsFor(combinedSize);
    if (combinedSize <= positions.back())
        return std::nullopt;
    QByteArray combined;
    combined.reserve(combinedSize);
    qsizetype from = 0;
    for (int k = 0; k < KeyByteCount; ++k) {
        // Envelope bytes up to the next key position, then the key byte.
        const qsizetype take = positions[k] - combined.size();
        combined.append(envelope.constData() + from, take);
        from += take;
        combined.append(key.at(k));
    }
    combined.append(envelope.constData() + from, envelope.size() - from);
    return combined;
}

} // namespace purgo::internal
