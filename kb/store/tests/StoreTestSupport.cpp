#include "kb/store/tests/StoreTestSupport.h"

namespace purgo::test {

QByteArray fromHexWithSpaces(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    return QByteArray::fromHex(compact.toLatin1());
}

QByteArray pseudoRandomBytes(qsizetype count, quint32 seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    quint32 state = seed ? seed : 1;
    for (qsizetype i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

} // namespace purgo::test
