#include "engine/kb/store/DataChangeCommon.h"

#include <openssl/crypto.h>

namespace purgo {

QString DataChangeCommon::innerFileName()
{
    return QStringLiteral("_");
}

QString DataChangeCommon::hexStringFromData(const QByteArray &data)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(data.size() * 2);
    for (const char c : data) {
        const auto byte = quint8(c);
        text.append(QLatin1Char(digits[byte >> 4]));
        text.append(QLatin1Char(digits[byte & 0x0f]));
    }
    return text;
}

void DataChangeCommon::revertData(QByteArray &data)
{
    const qsizetype n = data.size();
    if (n < 2)
        return;
    QByteArray scratch(n, Qt::Uninitialized);
    const char *in = data.constData();
    char *out = scratch.data();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = in[n - 1 - i];
    std::copy(scratch.constData(), scratch.constData() + n, data.data());
    wipe(scratch);
}

quint8 DataChangeCommon::reverseChar(quint8 value)
{
    quint8 result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        result = quint8(result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

void DataChangeCommon::appendToData(QByteArray &target, qsizetype start, qsizetype length,
                                    const QByteArray &source)
{
    if (start < 0 || length <= 0 || start >= source.size())
        return;
    length = std::min(length, source.size() - start);
    target.append(source.constData() + start, length);
}

void DataChangeCommon::wipe(QByteArray &data)
{
    if (!data.isEmpty() && data.isDetached())
        OPENSSL_cleanse(data.data(), size_t(data.size()));
    data.clear();
}

} // namespace purgo
