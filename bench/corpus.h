// The class files the in-process benchmarks run over: a generated build, or made-up ones.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace brenvik::bench {

struct Corpus {
  std::vector<QByteArray> files;
  long long bytes = 0;
  // Where the files came from, for the benchmark context.
  QString source;
};

// The benchmark data folder: $BRENVIK_BENCH_DATA, else /tmp/brenvik-bench.
QString DataFolder();

// Every third class file of <data folder>/build1 in pairing order, so that the literal
// algorithm, which is far slower, still runs in a few seconds; when that folder holds no class
// files, synthetic class-like files from a fixed seed.
const Corpus &ClassCorpus();

// Synthetic class-like files: a magic number, a constant pool of identifiers, descriptors,
// resource keys and English and Chinese texts, then code-like bytes full of 00 and 01.
std::vector<QByteArray> SyntheticClasses(int count, unsigned seed);

} // namespace brenvik::bench
