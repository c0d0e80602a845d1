// Decoding the enciphered data files: the whole `decompressData` for rule documents of several
// sizes, against two baselines measured in the same run: the fixed cost of the two key
// derivations of the envelope (PBKDF2, 2 x 10,000 rounds), and reading the document's
// compressed archive member alone.
#include "engine/kb/store/DataDecompressor.h"
#include "engine/kb/store/RNCryptor.h"
#include "engine/kb/store/internal/ZipMember.h"

#include <benchmark/benchmark.h>

using namespace purgo;

namespace {

/// A rule document of about `records` file entries, shaped like the real one.
QByteArray ruleDocument(int records)
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base><domains>\n");
    for (int i = 0; i < records; ++i) {
        xml += "<d id=\"bi:com.vendor" + QByteArray::number(i % 997) + ".app" + QByteArray::number(i)
            + "\"><g v=\"support\"><f p=\"~/Library/Application Support/Vendor " + QByteArray::number(i)
            + "/App " + QByteArray::number(i * 7) + "\"/></g></d>\n";
    }
    xml += "</domains></base>\n";
    return xml;
}

void BM_DecompressData(benchmark::State &state)
{
    const QByteArray document = ruleDocument(int(state.range(0)));
    const QByteArray stored = *DataCompressor::compressData(document);
    for (auto _ : state) {
        std::optional<QByteArray> plain = DataDecompressor::decompressData(stored);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    state.counters["document_bytes"] = double(document.size());
    state.counters["stored_bytes"] = double(stored.size());
}
BENCHMARK(BM_DecompressData)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BaselineKeyDerivation(benchmark::State &state)
{
    const QByteArray salt("saltsalt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(RNCryptor::deriveKey(QStringLiteral("00112233445566778899AABBCCDDEEFF"), salt));
        benchmark::DoNotOptimize(RNCryptor::deriveKey(QStringLiteral("00112233445566778899AABBCCDDEEFF"), salt));
    }
}
BENCHMARK(BM_BaselineKeyDerivation)->Unit(benchmark::kMillisecond);

void BM_BaselineReadMember(benchmark::State &state)
{
    const QByteArray document = ruleDocument(int(state.range(0)));
    const QByteArray archive = *internal::writeZipMember(QStringLiteral("_"), document);
    for (auto _ : state)
        benchmark::DoNotOptimize(internal::readZipMember(archive, QStringLiteral("_")));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_BaselineReadMember)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
