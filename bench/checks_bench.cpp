// The translation checks over real texts: every differing pair an extraction of the benchmark
// builds finds, checked as `extract` checks each row it prints.
#include "modbuild/build.h"
#include "checks/translation_checks.h"
#include "compare/comparison_run.h"
#include "corpus.h"
#include "extract/extraction_run.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace brenvik::bench {
namespace {

const TextTable &ExtractedRows() {
  static const TextTable rows = [] {
    const auto open = [](const char *name) {
      return Build::Open(QFile::encodeName(DataFolder() + QStringLiteral("/") + name));
    };
    return RunExtraction(RunComparison(open("build1"), open("build2")).rows).rows;
  }();
  return rows;
}

void BM_CheckExtractedRows(benchmark::State &state) {
  const TextTable &rows = ExtractedRows();
  if (rows.isEmpty()) {
    state.SkipWithError("no benchmark data: run bench/make_data.py");
    return;
  }
  for (auto _ : state)
    for (const TextPair &row : rows)
      benchmark::DoNotOptimize(CheckTranslation(row.original, row.translation));
  state.SetItemsProcessed(state.iterations() * rows.size());
  state.SetLabel(std::to_string(rows.size()) + " rows");
}
BENCHMARK(BM_CheckExtractedRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brenvik::bench
BENCHMARK_MAIN();
