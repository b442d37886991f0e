// Byte comparison of file pairs: equal pairs read to the end, unequal ones stop where they differ.
#include "compare/same_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <utility>

namespace brenvik::bench {
namespace {

// Times SameFileContent over four sizes and three kinds of pair, checking its verdict on each
// iteration. The benchmark casts its two arguments to a size and a kind, and Files makes the
// matching pair on first request and keeps it for later calls. The kind is also part of the map
// key and of the file names, so the enumerator values must stay distinct.
enum Pair { kEqual = 0, kDifferAtMiddle = 1, kDifferAtLastByte = 2 };

struct PairFiles {
  NativePath first, second;
};

void WriteFile(const NativePath &path, const QByteArray &bytes) {
  std::FILE *f = std::fopen(path.constData(), "wb");
  if (!f || std::fwrite(bytes.constData(), 1, bytes.size(), f) != static_cast<size_t>(bytes.size()))
    std::abort();
  std::fclose(f);
}

// The pair of files for a size and a kind, written once into one temporary folder.
const PairFiles &Files(qsizetype size, Pair pair) {
  static QTemporaryDir dir;
  static std::map<std::pair<qsizetype, int>, PairFiles> made;
  auto found = made.find({size, pair});
  if (found != made.end())
    return found->second;
  QByteArray bytes(size, Qt::Uninitialized);
  // Seeding with the size gives the same bytes on each run and for all three kinds at one size.
  std::mt19937 random(static_cast<unsigned>(size));
  for (char &c : bytes)
    c = static_cast<char>(random());
  const NativePath stem = QFile::encodeName(dir.path()) + '/' + QByteArray::number(size) + '_' +
                          QByteArray::number(pair);
  PairFiles files{stem + "_1.class", stem + "_2.class"};
  WriteFile(files.first, bytes);
  // Flipping the lowest bit guarantees a changed byte: at size 4096 it is byte 2048 or byte 4095.
  // The unequal kinds need a size of at least 1.
  if (pair == kDifferAtMiddle)
    bytes[size / 2] = static_cast<char>(bytes[size / 2] ^ 1);
  else if (pair == kDifferAtLastByte)
    bytes[size - 1] = static_cast<char>(bytes[size - 1] ^ 1);
  WriteFile(files.second, bytes);
  // Map nodes stay in place, so references returned earlier remain valid as more pairs are added.
  return made.emplace(std::make_pair(size, pair), files).first->second;
}

void BM_SameFileContent(benchmark::State &state) {
  const auto size = static_cast<qsizetype>(state.range(0));
  const auto pair = static_cast<Pair>(state.range(1));
  const PairFiles &files = Files(size, pair);
  const bool expected = pair == kEqual;
  for (auto _ : state) {
    if (SameFileContent(files.first, files.second) != expected) {
      state.SkipWithError("wrong verdict");
      break;
    }
  }
  // Counts both files in full, also for the kinds where the comparison can stop early.
  state.SetBytesProcessed(state.iterations() * 2 * size);
  state.SetLabel(pair == kEqual            ? "equal"
                 : pair == kDifferAtMiddle ? "differ at middle"
                                           : "differ at last byte");
}

BENCHMARK(BM_SameFileContent)
    ->ArgNames({"size", "pair"})
    ->ArgsProduct({{4 << 10, 64 << 10, 1 << 20, 64 << 20},
                   {kEqual, kDifferAtMiddle, kDifferAtLastByte}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brenvik::bench

BENCHMARK_MAIN();
