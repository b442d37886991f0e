// The byte scanner against the literal hex-text algorithm on many generated inputs.
#include "extract/scanner.h"
#include "support/reference_scanner.h"
#include "support/streamed_scan.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>

namespace brenvik {
namespace {

// Inputs built from pieces that steer the search into its corners: entry headers with small and
// short-cut lengths, excluded fragments, signature pieces, line terminators and UTF-8 fragments.
QByteArray Generate(std::mt19937 &rng) {
  static const std::vector<QByteArray> pieces = {QByteArray("\x01\x00", 2),
                                                 QByteArray("\x01\x00\x01", 3),
                                                 QByteArray("\x01\x00\x02", 3),
                                                 QByteArray("\x01\x00\x05", 3),
                                                 QByteArray("\x01\x01\x00", 3),
                                                 QByteArray("\x00", 1),
                                                 "\xCA\xFE\xBA\xBE",
                                                 "\xCA\xFE",
                                                 "java",
                                                 "Java",
                                                 "()V",
                                                 "(I)",
                                                 "(II)",
                                                 "III)",
                                                 ";)",
                                                 "<init>",
                                                 ".name",
                                                 ".lang",
                                                 ".png",
                                                 ".PNG",
                                                 "\r\n",
                                                 "\n",
                                                 "\r",
                                                 "\x0b\x0c",
                                                 "\xE4\xB8\xAD",
                                                 "\xE4\xB8",
                                                 "\xC0\x80",
                                                 "\xED\xA0\x80",
                                                 "\xF0\x9F\x98\x80",
                                                 "\xFF",
                                                 "Hello",
                                                 "AB"};
  QByteArray bytes;
  if (rng() % 2)
    bytes += "\xCA\xFE\xBA\xBE";
  const int count = static_cast<int>(rng() % 40);
  for (int i = 0; i < count; ++i) {
    if (rng() % 4 == 0)
      bytes += static_cast<char>(rng() % 256);
    else
      bytes += pieces[rng() % pieces.size()];
  }
  return bytes;
}

TEST(Differential, ByteScannerEqualsLiteralAlgorithm) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 30000; ++round) {
    const QByteArray bytes = Generate(rng);
    ASSERT_EQ(ScanBytes(bytes), test::ReferenceScan(bytes)) << bytes.toHex(' ').data();
  }
}

// Asked at every offset, CandidateCutAt gives exactly the cuts that the scan yields, and where.
void ExpectCutsAtOffsetsEqualScan(const QByteArray &bytes) {
  std::map<qsizetype, QByteArrayView> scanned;
  VisitCandidateCuts(bytes,
                     [&](QByteArrayView cut) { scanned[cut.data() - bytes.constData()] = cut; });
  for (qsizetype offset = -1; offset <= bytes.size() + 1; ++offset) {
    const std::optional<QByteArrayView> asked = CandidateCutAt(bytes, offset);
    const auto found = scanned.find(offset);
    ASSERT_EQ(asked.has_value(), found != scanned.end())
        << "offset " << offset << ": " << bytes.toHex(' ').data();
    if (asked) {
      EXPECT_EQ(asked->data(), found->second.data());
      EXPECT_EQ(asked->size(), found->second.size());
    }
  }
}

TEST(Differential, CandidateCutAtEqualsTheScan) {
  std::mt19937 rng(515);
  for (int round = 0; round < 20000; ++round)
    ExpectCutsAtOffsetsEqualScan("\xCA\xFE\xBA\xBE" + Generate(rng));
  for (int round = 0; round < 500; ++round) { // long runs of 01 00 pairs and little else
    QByteArray bytes = "\xCA\xFE\xBA\xBE";
    for (int i = static_cast<int>(rng() % 300); i > 0; --i)
      bytes += static_cast<char>(rng() % 3 == 0 ? 'a' + rng() % 3 : rng() % 3);
    ExpectCutsAtOffsetsEqualScan(bytes);
  }
}

TEST(Differential, UniformRandomBytesWithSignature) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    QByteArray bytes = "\xCA\xFE\xBA\xBE";
    const int length = static_cast<int>(rng() % 2000);
    for (int i = 0; i < length; ++i)
      bytes += static_cast<char>(rng() % 4 == 0 ? rng() % 3 : rng() % 256);
    ASSERT_EQ(ScanBytes(bytes), test::ReferenceScan(bytes)) << round;
  }
}

// Entries shaped as a class file has them, with texts up to the longest a length byte allows,
// so cuts cross the scanner's 64-byte words at every offset and fragments, line ends and UTF-8
// sit on either side of a word border. Some length bytes are off by a little.
TEST(Differential, LongEntriesAcrossWordBorders) {
  static const std::vector<QByteArray> pieces = {
      "java", "()V", "(I)", "(II)", "III)", ";)",           "<init>", ".name", ".lang", ".png",
      ")V",   "v",   ">",   ")",    ".",    "\xE4\xB8\xAD", "\xC3",   "\r\n",  "\x7F",  "\x80"};
  std::mt19937 rng(64);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = "\xCA\xFE\xBA\xBE";
    bytes += QByteArray(static_cast<qsizetype>(rng() % 64), 'p');
    for (int entry = static_cast<int>(rng() % 6); entry >= 0; --entry) {
      QByteArray text;
      const qsizetype want = 2 + static_cast<qsizetype>(rng() % 254);
      while (text.size() < want)
        text += rng() % 8 == 0 ? pieces[rng() % pieces.size()]
                               : QByteArray(1, static_cast<char>('a' + rng() % 26));
      text.truncate(want);
      int length = static_cast<int>(text.size());
      if (rng() % 8 == 0)
        length = std::clamp(length + static_cast<int>(rng() % 7) - 3, 0, 255);
      bytes += QByteArray("\x01\x00", 2) + static_cast<char>(length) + text;
      if (rng() % 3 == 0)
        bytes += QByteArray("\x07\x00", 2) + static_cast<char>(rng() % 256);
    }
    if (rng() % 4 == 0)
      bytes.chop(static_cast<qsizetype>(rng() % 40)); // the last entry cut short by the end
    ASSERT_EQ(ScanBytes(bytes), test::ReferenceScan(bytes)) << bytes.toHex(' ').data();
    const std::int64_t chunk = 258 + rng() % 400;
    ASSERT_EQ(test::ScanInChunks(bytes, chunk), ScanBytes(bytes)) << "chunk " << chunk;
  }
}

} // namespace
} // namespace brenvik

namespace brenvik {
namespace {

// The streamed scan must equal the in-memory one wherever the chunks happen to split the data.
TEST(Differential, StreamedScanEqualsWholeScan) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = Generate(rng);
    for (int i = static_cast<int>(rng() % 3); i > 0; --i)
      bytes += Generate(rng) + QByteArray(static_cast<qsizetype>(rng() % 600), 'x');
    if (rng() % 3 == 0) // the signature only at the very end
      bytes = bytes.replace("\xCA\xFE\xBA\xBE", "") + "\xCA\xFE\xBA\xBE";
    const std::int64_t chunk = 1 + rng() % 700;
    ASSERT_EQ(test::ScanInChunks(bytes, chunk), ScanBytes(bytes))
        << "chunk " << chunk << ": " << bytes.toHex(' ').data();
    ASSERT_EQ(test::WriteInChunks(bytes, chunk), test::WriteWhole(bytes))
        << "chunk " << chunk << ": " << bytes.toHex(' ').data();
  }
}

// Chunks of 64 KiB and more are searched on several threads at once: the result is the same at
// any such chunk size too, in both forms.
TEST(Differential, StreamedScanOnThreadsEqualsWholeScan) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    QByteArray bytes;
    while (bytes.size() < 400 * 1024)
      bytes += Generate(rng);
    const std::int64_t chunk = 64 * 1024 + rng() % 4096;
    ASSERT_EQ(test::ScanInChunks(bytes, chunk), ScanBytes(bytes)) << "chunk " << chunk;
    ASSERT_EQ(test::WriteInChunks(bytes, chunk), test::WriteWhole(bytes)) << "chunk " << chunk;
  }
}

// Each chunk is searched on its own from its first byte, and joined to the search before it
// where their matches agree. Pieces that the join must get right wherever a border falls in
// them, each laid over every border at every offset around it, between bytes that hold no
// match: a whole entry, runs of overlapping 01 00 pairs of either parity (where a chunk's own
// search starts out of step), a cut that a 01 ends early with a match inside it, cuts that an
// excluded fragment or a 00 rules out, cuts of 255 bytes and of UTF-8.
TEST(Differential, SplitSearchEqualsWholeSearchAtChunkBorders) {
  const std::vector<QByteArray> pieces = {
      test::Hex("01 00 05 48 65 6C 6C 6F"),
      test::Hex("01 00 01 00 05 48 65 6C 6C 6F"),
      test::Hex("01 00 01 00 01 00 05 48 65 6C 6C 6F"),
      test::Hex("01 00 01 00 01 00 01 00 02 41 42 01 00 02 43 44"),
      test::Hex("01 00 06 41 01 00 02 42 43"),
      test::Hex("01 00 06 41 42 00 43 44 45 01 00 02 46 47"),
      test::Hex("01 00 06 6A 61 76 61 41 42"),
      test::Hex("01 00 07 3C 69 6E 69 74 3E 41"),
      test::Hex("01 00 05 41 2E 70 6E 67 01 00 03 28 29 56"),
      QByteArray("\x01\x00\xFF", 3) + QByteArray(255, 'a') + test::Hex("01 00 02 41 42"),
      test::Hex("01 00 07 E4 B8 AD E6 96 87 41"),
  };
  for (const std::int64_t chunk : {std::int64_t{258}, std::int64_t{300}, std::int64_t{1000}}) {
    for (const QByteArray &piece : pieces) {
      for (qsizetype shift = -piece.size() - 2; shift <= 3; ++shift) {
        // The piece over the first three borders, the data ending in the fourth chunk.
        QByteArray bytes = "\xCA\xFE\xBA\xBE" + QByteArray(4 * chunk, 'x');
        for (int border = 1; border <= 3; ++border)
          bytes.replace(border * chunk + shift, piece.size(), piece);
        const QStringList whole = ScanBytes(bytes);
        ASSERT_EQ(whole, test::ReferenceScan(bytes)) << bytes.toHex(' ').data();
        ASSERT_EQ(test::ScanInChunks(bytes, chunk), whole)
            << "chunk " << chunk << ", piece at " << shift << ": " << piece.toHex(' ').data();
        ASSERT_EQ(test::WriteInChunks(bytes, chunk), test::WriteWhole(bytes))
            << "chunk " << chunk << ", piece at " << shift << ": " << piece.toHex(' ').data();
      }
    }
  }
}

// A run of overlapping pairs longer than a chunk: the chunks inside it never join the search
// in step, and are searched again where the whole search stands; the run's parity decides
// what comes after it. And the data ending inside a cut right after a border.
TEST(Differential, SplitSearchThroughRunsLongerThanChunks) {
  const std::int64_t chunk = 300;
  for (qsizetype pairs : {400, 401, 1200, 1201}) {
    QByteArray bytes = "\xCA\xFE\xBA\xBE" + QByteArray(150, 'x');
    for (qsizetype i = 0; i < pairs; ++i)
      bytes += test::Hex("01 00");
    bytes += test::Hex("05 48 65 6C 6C 6F 01 00 02 41 42");
    ASSERT_EQ(test::ScanInChunks(bytes, chunk), ScanBytes(bytes)) << pairs << " pairs";
    ASSERT_EQ(test::WriteInChunks(bytes, chunk), test::WriteWhole(bytes)) << pairs << " pairs";
  }
  for (qsizetype end = 3 * chunk - 4; end <= 3 * chunk + 6; ++end) {
    QByteArray bytes = "\xCA\xFE\xBA\xBE" + QByteArray(3 * chunk, 'x');
    bytes.replace(3 * chunk - 6, 8, test::Hex("01 00 09 41 42 43 44 45"));
    bytes.truncate(end);
    ASSERT_EQ(test::ScanInChunks(bytes, chunk), ScanBytes(bytes)) << "end " << end;
    ASSERT_EQ(test::WriteInChunks(bytes, chunk), test::WriteWhole(bytes)) << "end " << end;
  }
}

} // namespace
} // namespace brenvik
