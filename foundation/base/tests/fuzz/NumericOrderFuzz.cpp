// Fuzz target: three texts (the input split on NUL) compared numerically. The answers must form
// an order: antisymmetric, reflexive and transitive among the three in every arrangement.
#include "foundation/base/NumericCompare.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <cstdlib>

// Compares the texts in all nine pairings first and then checks the answers against each other. A
// broken rule ends in abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the input without copying, which is fine here as bytes does not outlive the call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::array<QString, 3> texts;
    qsizetype from = 0;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        // The last text takes all that remains, further NULs included. With fewer NULs the later
        // texts stay empty.
        const qsizetype split = t + 1 < texts.size() ? bytes.indexOf('\0', from) : -1;
        texts[t] = QString::fromUtf8(bytes.mid(from, split < 0 ? -1 : split - from));
        if (split < 0)
            break;
        from = split + 1;
    }

    int sign[3][3];
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b)
            sign[a][b] = purgo::compareNumerically(texts[a], texts[b]);
    }
    for (std::size_t a = 0; a < 3; ++a) {
        if (sign[a][a] != 0)
            std::abort();
        for (std::size_t b = 0; b < 3; ++b) {
            if (sign[a][b] < -1 || sign[a][b] > 1 || sign[a][b] != -sign[b][a])
                std::abort();
            for (std::size_t c = 0; c < 3; ++c) {
                // Only chains whose two steps are both zero or negative are followed; the loops
                // reach the opposite direction by swapping a and c.
                if (sign[a][b] > 0 || sign[b][c] > 0)
                    continue;
                // One strict step makes the whole chain strict: -1 and 0 require -1, while 0 and 0
                // require 0.
                const int expected = sign[a][b] < 0 || sign[b][c] < 0 ? -1 : 0;
                if (sign[a][c] != expected)
                    std::abort();
            }
        }
    }
    return 0;
}
