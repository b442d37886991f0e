// The scanner on the cases where a byte-level reading of the hex-text rules could go astray.
#include "extract/scanner.h"
#include "support/builds.h"
#include "support/hex_text.h"
#include "support/reference_scanner.h"
#include "support/streamed_scan.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace brenvik {
namespace {

using test::Hex;

constexpr char kSig[] = "CA FE BA BE ";

struct ScanCase {
  const char *name;
  std::string bytes; // hex pairs
  QStringList expected;
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, CandidatesMatchTheLiteralAlgorithm) {
  const ScanCase &c = GetParam();
  const QByteArray bytes = Hex(c.bytes);
  EXPECT_EQ(ScanBytes(bytes), c.expected);
  EXPECT_EQ(test::ReferenceScan(bytes), c.expected); // the oracle agrees with the table
}

std::string Sig(const std::string &rest) { return kSig + rest; }

std::string Repeat(const char *pair, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += std::string(pair) + " ";
  return out;
}

QStringList Strings(std::initializer_list<const char16_t *> items) {
  QStringList out;
  for (const char16_t *s : items)
    out.append(QString::fromUtf16(s));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ScanTest,
    testing::Values(
        ScanCase{"WorkedExample",
                 "CA FE BA BE 01 00 05 48 65 6C 6C 6F 01 00 03 28 29 56 01 00 06 3C 69 6E 69 74 "
                 "3E 01 00 01 61 01 00 06 E4 B8 AD E6 96 87",
                 Strings({u"Hello", u"中文"})},
        ScanCase{"NoSignature", "01 00 05 48 65 6C 6C 6F", {}},
        ScanCase{"SignatureInTheMiddle", "01 00 02 41 42 CA FE BA BE 01 00 02 43 44",
                 Strings({u"AB", u"CD"})},
        ScanCase{"EmptyFile", "", {}},
        ScanCase{"LengthZeroAndOne", Sig("01 00 00 01 00 01 41"), {}},
        ScanCase{"LengthTwo", Sig("01 00 02 41 42"), Strings({u"AB"})},
        ScanCase{"Excluded",
                 Sig("01 00 03 28 29 56 01 00 06 3C 69 6E 69 74 3E "
                     "01 00 09 6A 61 76 61 2F 6C 61 6E 67 01 00 05 61 2E 70 6E 67 "
                     "01 00 0F 69 74 65 6D 2E 73 77 6F 72 64 2E 6E 61 6D 65 "
                     "01 00 05 28 49 49 29 56 01 00 03 28 49 29 01 00 04 49 49 49 29 "
                     "01 00 06 61 2E 6C 61 6E 67 01 00 03 61 3B 29 01 00 02 29 56"),
                 {}},
        ScanCase{"CaseMatters", Sig("01 00 09 4A 61 76 61 2F 6C 61 6E 67 01 00 05 61 2E 50 4E 47"),
                 Strings({u"Java/lang", u"a.PNG"})},
        ScanCase{"ZeroOrOneInside", Sig("01 00 03 41 00 42 01 00 03 41 01 42"), {}},
        ScanCase{"CutShortAtEnd", Sig("01 00 05 48 65"), Strings({u"He"})},
        ScanCase{"NothingAfterLength", Sig("01 00 05"), Strings({u""})},
        ScanCase{"OnlyTagAndHighByteAtEnd", Sig("01 00"), {}},
        ScanCase{"NoOverlapAfterRejectedLengthOne", Sig("01 00 01 00 05 48 65 6C 6C 6F"), {}},
        ScanCase{"MatchInsideRejectedRun", Sig("01 00 06 41 01 00 02 42 43"), Strings({u"BC"})},
        ScanCase{"EntryOf256Bytes", Sig("01 01 00 " + Repeat("41", 256)),
                 QStringList({QString(65, u'A')})},
        ScanCase{"OnlyTagRuns", Sig("01 00 01 00 01 00 01 00 01 00 01 00"), {}},
        ScanCase{"TruncatedClass", "CA FE BA BE 00 00 00 34 00 0F 01 00 0C 48 65 6C",
                 Strings({u"Hel"})},
        ScanCase{"DuplicatesKept", Sig("01 00 02 41 42 01 00 02 41 42"), Strings({u"AB", u"AB"})},
        ScanCase{"IllFormedUtf8", Sig("01 00 04 4A C0 80 4B 01 00 03 48 E4 B8"),
                 Strings({u"J\uFFFD\uFFFDK", u"H\uFFFD"})},
        ScanCase{"LineTerminatorsAsLengthOrBytes",
                 Sig("01 00 0A 0D 0A 41 42 43 44 45 46 47 48 "
                     "01 00 0D 41 42 43 44 45 46 47 48 49 4A "
                     "4B 4C 4D"),
                 Strings({u"\r\nABCDEFGH", u"ABCDEFGHIJKLM"})}),
    [](const auto &info) { return std::string(info.param.name); });

// The candidates of one scan share their storage: each must still act as a string of its own,
// changed, kept past the list, or handed to code that reads it as terminated UTF-16.
TEST(Scanner, CandidatesOfOneScanAreStringsOfTheirOwn) {
  std::string hex = kSig;
  QStringList expected;
  for (int i = 0; i < 300; ++i) { // more than one block's worth of storage
    const QString text = (QStringLiteral("Text ") + QString::number(i)).repeated(1 + i % 12) +
                         (i % 3 ? QString() : QStringLiteral(" 中文"));
    const QByteArray utf8 = text.toUtf8();
    hex += "01 00 " + QByteArray(1, char(utf8.size())).toHex().toStdString() + " " +
           utf8.toHex(' ').toStdString() + " ";
    expected.append(text);
  }
  QString kept;
  {
    QStringList list = ScanBytes(Hex(hex));
    ASSERT_EQ(list, expected);
    for (const QString &text : list)
      ASSERT_EQ(text.utf16()[text.size()], u'\0');
    list[10].append(u'!'); // grows: must not run into list[11]
    list[12][0] = u'X';    // changed in place: must not reach the others
    list[13].truncate(1);
    list[14].prepend(QStringLiteral("<<")); // grows at the front: must not run into list[13]
    EXPECT_EQ(list[10], expected[10] + u'!');
    EXPECT_EQ(list[11], expected[11]);
    EXPECT_EQ(list[12], u'X' + expected[12].mid(1));
    EXPECT_EQ(list[13], expected[13].left(1));
    EXPECT_EQ(list[14], QStringLiteral("<<") + expected[14]);
    EXPECT_EQ(list[15], expected[15]);
    kept = list[299];
  }
  EXPECT_EQ(kept, expected[299]); // outlives its list and its block's other strings
  kept.append(u'+');
  EXPECT_EQ(kept, expected[299] + u'+');
}

TEST(Scanner, FileToHexTextFormat) {
  test::TempTree tree;
  EXPECT_EQ(test::FileToHexText(tree.write("a", Hex("CA FE BA BE"))),
            QStringLiteral("CA FE BA BE "));
  EXPECT_EQ(test::FileToHexText(tree.write("b", Hex("00 0F A0 FF"))),
            QStringLiteral("00 0F A0 FF "));
  EXPECT_EQ(test::FileToHexText(tree.write("empty", "")), QString());
  EXPECT_EQ(test::FileToHexText(tree.path("missing")), QString());
}

TEST(Scanner, HexTextToStringDecodesTokens) {
  EXPECT_EQ(test::HexTextToString(u"48 65 6C 6C 6F "), QStringLiteral("Hello"));
  EXPECT_EQ(test::HexTextToString(u"E4 B8 AD E6 96 87 "), QStringLiteral("中文"));
  EXPECT_EQ(test::HexTextToString(u"4A C0 80 4B "), QString::fromUtf16(u"J\uFFFD\uFFFDK"));
  EXPECT_EQ(test::HexTextToString(u""), QString());
  EXPECT_FALSE(test::HexTextToString(u"C0 ").isEmpty());
}

TEST(Scanner, ScanClassFileReadsTheFile) {
  test::TempTree tree;
  const auto file = test::OpenNamedFile(tree.write("A.class", Hex(Sig("01 00 02 41 42"))));
  EXPECT_EQ(test::ScanClassFile(file.get()), QStringList({"AB"}));
  EXPECT_TRUE(test::ScanClassFile(nullptr).isEmpty());
}

} // namespace
} // namespace brenvik

namespace brenvik {
namespace {

// A file past 4 GiB is streamed: a string beyond the 32-bit border is still found, whole.
TEST(Scanner, StringPastFourGibibytesOfSparseFile) {
  test::TempTree tree;
  const NativePath path = tree.write("big.class", Hex("CA FE BA BE 01 00 02 41 42"));
  ASSERT_TRUE(test::Resize(path, std::int64_t{1} << 32));
  std::FILE *f = std::fopen(path.constData(), "ab");
  std::fwrite("\x01\x00\x05Hello", 1, 8, f);
  std::fclose(f);
  EXPECT_EQ(test::ScanClassFile(test::OpenNamedFile(path).get()), QStringList({"AB", "Hello"}));
}

// A file larger than kWholeScanLimit is searched in chunks on several threads, each joined to
// the search before it: its candidates, as cuts and as text, are those of the search over its
// bytes at once, also with pieces over the chunk borders that a join could get wrong (a match
// across the border, runs of overlapping 01 00 pairs of either parity, a cut that a 01 ends
// early) at offsets around each border.
TEST(Scanner, LargeFileSearchedInChunksEqualsTheWholeSearch) {
  const std::vector<QByteArray> words = {"Hello",      "()V", "java/lang/Object", "中文",
                                         "say \"hi\"", "x",   "<init>",           "tab\there"};
  QByteArray bytes = "\xCA\xFE\xBA\xBE";
  for (size_t i = 0; bytes.size() < kWholeScanLimit + 6 * kScanChunk; ++i) {
    const QByteArray &text = words[i % words.size()];
    bytes += QByteArray("\x01\x00", 2) + static_cast<char>(text.size()) + text;
    if (i % 3 == 0)
      bytes += Hex("07 00 05 0C 00 0D");
  }
  const std::vector<QByteArray> pieces = {
      Hex("01 00 05 48 65 6C 6C 6F"), Hex("01 00 01 00 05 48 65 6C 6C 6F"),
      Hex("01 00 01 00 01 00 05 48 65 6C 6C 6F"), Hex("01 00 06 41 01 00 02 42 43")};
  // Each piece with the border 1 to 5 bytes into it.
  size_t placed = 0;
  for (qsizetype border = kScanChunk; border < bytes.size() - kScanChunk; border += kScanChunk) {
    const QByteArray &piece = pieces[placed % pieces.size()];
    bytes.replace(border - 1 - static_cast<qsizetype>(placed / pieces.size() % 5), piece.size(),
                  piece);
    ++placed;
  }
  ASSERT_GE(placed, 5 * pieces.size());
  test::TempTree tree;
  const NativePath path = tree.write("Large.class", bytes);

  std::vector<QByteArray> whole, streamed;
  VisitCandidateCuts(bytes, [&whole](QByteArrayView cut) { whole.push_back(cut.toByteArray()); });
  const CandidateCuts cuts = ScanClassFileCuts(test::OpenNamedFile(path).get());
  for (qsizetype i = 0; i < cuts.size(); ++i)
    streamed.push_back(cuts.bytes(i).toByteArray());
  EXPECT_EQ(streamed.size(), whole.size());
  EXPECT_TRUE(streamed == whole);

  std::string text;
  WriteClassFileCandidates(
      test::OpenNamedFile(path).get(),
      [](QByteArrayView cut, std::string &out) {
        out += cut.toByteArray().toHex().toStdString();
        out += '\n';
      },
      [&text](std::string_view lines) { text += lines; });
  EXPECT_EQ(text, test::WriteWhole(bytes));
}

} // namespace
} // namespace brenvik
