// Loads the benchmark corpus, or makes a synthetic one when the data folder was never made.
#include "corpus.h"

#include "modbuild/build.h"
#include "platform/files.h"

#include <QFile>
#include <array>
#include <random>
#include <string_view>

namespace brenvik::bench {
namespace {

// Fills one in-memory Corpus per process. ClassCorpus reads every kStride-th file of the build1
// folder, turns to SyntheticClasses when that yields none, and totals the bytes after the choice
// so that the sum fits the files kept. SyntheticClasses appends each file front to back through
// AppendU2 and AppendUtf8Entry, so the order of the calls is the byte order of the file.
constexpr int kStride = 3;

// Writes the low 16 bits, high byte first as class files store numbers: 300 becomes 01 2C.
void AppendU2(QByteArray &out, unsigned value) {
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value & 0xFF));
}

// The length counts bytes, not characters: "石头" is written as 01 00 06 and six bytes. A text must
// stay within 65535 bytes to fit the length field.
void AppendUtf8Entry(QByteArray &out, const QByteArray &text) {
  out.append('\x01');
  AppendU2(out, static_cast<unsigned>(text.size()));
  out.append(text);
}

} // namespace

QString DataFolder() {
  const QString fromEnvironment = qEnvironmentVariable("BRENVIK_BENCH_DATA");
  return fromEnvironment.isEmpty() ? QStringLiteral("/tmp/brenvik-bench") : fromEnvironment;
}

std::vector<QByteArray> SyntheticClasses(int count, unsigned seed) {
  // The kinds of constant a mod's classes hold, the excluded fragments included.
  static constexpr std::array<std::string_view, 16> kTexts = {"getValue",
                                                              "(Ljava/lang/String;)V",
                                                              "<init>",
                                                              "()V",
                                                              "item.sword.name",
                                                              "textures/gui/bar.png",
                                                              "Stone",
                                                              "Diamond Sword",
                                                              "LineNumberTable",
                                                              "StackMapTable",
                                                              "(II)I",
                                                              "net/minecraft/block/Block",
                                                              "石头",
                                                              "钻石剑",
                                                              "Press %s to open",
                                                              "This item glows in the dark."};
  // The standard fixes this generator's sequence, and plain remainders keep library-specific
  // distributions out, so a seed gives the same files everywhere. Adding or moving a draw changes
  // everything after it.
  std::mt19937 random(seed);
  std::vector<QByteArray> files;
  files.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The explicit length is needed because the literal holds 00 bytes, where a plain C string
    // would end.
    QByteArray file("\xCA\xFE\xBA\xBE\x00\x00\x00\x3D", 8);
    const int entries = 20 + static_cast<int>(random() % 200);
    // The class-file format stores one more than the number of entries, as indices start at 1: 20
    // entries write 21.
    AppendU2(file, static_cast<unsigned>(entries + 1));
    for (int e = 0; e < entries; ++e) {
      switch (random() % 4) {
      case 0: // Methodref: class and name-and-type indices
        file.append('\x0A');
        // Indices fall in 1 to entries, but the entry they name may be of any kind.
        AppendU2(file, random() % entries + 1);
        AppendU2(file, random() % entries + 1);
        break;
      case 1: // String
        file.append('\x08');
        AppendU2(file, random() % entries + 1);
        break;
      default: {
        const std::string_view text = kTexts[random() % kTexts.size()];
        AppendUtf8Entry(file, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
      }
      }
    }
    // Code-like bytes: small operands and indices, so 00 and 01 are common.
    const int code = 200 + static_cast<int>(random() % 4000);
    // A third of the bytes come from 0 to 3, so 00 turns up about 8.6% of the time instead of
    // 0.4%.
    for (int b = 0; b < code; ++b)
      file.append(static_cast<char>(random() % 3 == 0 ? random() % 4 : random() % 256));
    files.push_back(std::move(file));
  }
  return files;
}

const Corpus &ClassCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    const QString build = DataFolder() + QStringLiteral("/build1");
    const FileList paths = Build::Open(QFile::encodeName(build))->files();
    for (qsizetype i = 0; i < paths.size(); i += kStride)
      c.files.push_back(ReadWholeFile(paths[i]));
    c.source = build;
    if (c.files.empty()) {
      c.files = SyntheticClasses(4000, 1);
      c.source =
          QStringLiteral("synthetic class-like files (") + build + QStringLiteral(" absent)");
    }
    for (const QByteArray &file : c.files)
      c.bytes += file.size();
    return c;
  }();
  return corpus;
}

} // namespace brenvik::bench
