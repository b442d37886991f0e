// UTF-8 decoding of constant-sized texts: ASCII (the fast path) and Chinese (three bytes a
// character).
#include "platform/utf8.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace brenvik::bench {
namespace {

QByteArray Repeated(const char *unit, qsizetype bytes) {
  QByteArray text;
  while (text.size() < bytes)
    text.append(unit);
  return text.left(bytes);
}

void Decode(benchmark::State &state, const QByteArray &bytes) {
  for (auto _ : state) {
    const QString text = DecodeUtf8(bytes);
    benchmark::DoNotOptimize(text.constData());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodeUtf8Ascii(benchmark::State &state) {
  Decode(state, Repeated("Diamond Sword of the Deep ", state.range(0)));
}

void BM_DecodeUtf8Chinese(benchmark::State &state) {
  // Whole characters only: the sizes are multiples of three.
  Decode(state, Repeated("钻石剑石头铁矿", state.range(0)));
}

BENCHMARK(BM_DecodeUtf8Ascii)->Arg(15)->Arg(48)->Arg(255)->Arg(4095);
BENCHMARK(BM_DecodeUtf8Chinese)->Arg(15)->Arg(48)->Arg(255)->Arg(4095);

} // namespace
} // namespace brenvik::bench

BENCHMARK_MAIN();
