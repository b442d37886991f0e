// The scanner over real class files, beside its floor (one memchr pass) and the literal algorithm.
#include "corpus.h"

#include "extract/scanner.h"
#include "platform/files.h"
#include "support/reference_scanner.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>

namespace brenvik::bench {
namespace {

// The least any scanner must do: find every 01 byte once.
long long CountTagBytes(const QByteArray &bytes) {
  long long count = 0;
  const char *p = bytes.constData();
  const char *const end = p + bytes.size();
  while ((p = static_cast<const char *>(std::memchr(p, 0x01, end - p)))) {
    ++count;
    ++p;
  }
  return count;
}

void BM_MemchrFloor(benchmark::State &state) {
  const Corpus &corpus = ClassCorpus();
  long long found = 0;
  for (auto _ : state) {
    found = 0;
    for (const QByteArray &file : corpus.files)
      found += CountTagBytes(file);
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * corpus.bytes);
  state.counters["tag_bytes"] = static_cast<double>(found);
}

template <typename Scan> void RunScan(benchmark::State &state, Scan scan) {
  const Corpus &corpus = ClassCorpus();
  long long candidates = 0;
  for (auto _ : state) {
    candidates = 0;
    for (const QByteArray &file : corpus.files) {
      const QStringList list = scan(file);
      candidates += list.size();
      benchmark::DoNotOptimize(list.constData());
    }
  }
  state.SetBytesProcessed(state.iterations() * corpus.bytes);
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["files"] = static_cast<double>(corpus.files.size());
}

void BM_ScanBytes(benchmark::State &state) {
  RunScan(state, [](const QByteArray &file) { return ScanBytes(file); });
}

// The scanner as the program takes its results: the candidates' cuts, not decoded (extract
// compares cuts and decodes those that differ, check and todo look up cuts, scan writes them).
void BM_ScanCuts(benchmark::State &state) {
  const Corpus &corpus = ClassCorpus();
  long long candidates = 0, bytes = 0;
  for (auto _ : state) {
    candidates = bytes = 0;
    for (const QByteArray &file : corpus.files)
      VisitCandidateCuts(file, [&](QByteArrayView cut) {
        ++candidates;
        bytes += cut.size();
      });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * corpus.bytes);
  state.counters["candidates"] = static_cast<double>(candidates);
}

void BM_ReferenceScan(benchmark::State &state) {
  RunScan(state, [](const QByteArray &file) { return test::ReferenceScan(file); });
}

// One large file of class files end to end, as `brenvik-cli scan` gets it, without the output.
void BM_ScanBytesLargeFile(benchmark::State &state, const QByteArray *bytes) {
  qsizetype candidates = 0;
  for (auto _ : state) {
    const QStringList list = ScanBytes(*bytes);
    candidates = list.size();
    benchmark::DoNotOptimize(list.constData());
  }
  state.SetBytesProcessed(state.iterations() * bytes->size());
  state.counters["candidates"] = static_cast<double>(candidates);
}

void BM_MemchrFloorLargeFile(benchmark::State &state, const QByteArray *bytes) {
  long long found = 0;
  for (auto _ : state) {
    found = CountTagBytes(*bytes);
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * bytes->size());
  state.counters["tag_bytes"] = static_cast<double>(found);
}

} // namespace
} // namespace brenvik::bench

int main(int argc, char **argv) {
  using namespace brenvik::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  const Corpus &corpus = ClassCorpus();
  benchmark::AddCustomContext("corpus", corpus.source.toStdString());
  benchmark::AddCustomContext("corpus_files", std::to_string(corpus.files.size()));
  benchmark::AddCustomContext("corpus_bytes", std::to_string(corpus.bytes));

  benchmark::RegisterBenchmark("BM_MemchrFloor", BM_MemchrFloor)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScanBytes", BM_ScanBytes)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScanCuts", BM_ScanCuts)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReferenceScan", BM_ReferenceScan)->Unit(benchmark::kMillisecond);

  // Loaded only when the data folder has it; the rows above do not depend on it.
  static const QByteArray large =
      brenvik::ReadWholeFile(QFile::encodeName(DataFolder() + QStringLiteral("/scan.class")));
  if (!large.isEmpty()) {
    benchmark::RegisterBenchmark("BM_MemchrFloorLargeFile", BM_MemchrFloorLargeFile, &large)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScanBytesLargeFile", BM_ScanBytesLargeFile, &large)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
