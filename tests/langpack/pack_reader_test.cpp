// Reading packs: the line rules, the encodings older tools wrote, and the writer read back.
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"
#include "platform/error.h"
#include "platform/utf8.h"
#include "support/pack_model.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brenvik {

// Packs given as raw bytes are parsed and the result compared whole: entries, encoding, and the
// numbers of lines skipped or not fully decoded. Two tables carry most cases, one for line rules
// in UTF-8 and one for choosing an encoding. A generated round trip then ties the reader to the
// writer, and a last test covers reading from disk. PrintTo stands outside the unnamed namespace
// so that GoogleTest finds it by argument-dependent lookup and prints entries readably when a
// comparison fails.
void PrintTo(const PackEntry &e, std::ostream *os) {
  *os << "[" << e.section.toStdString() << "] " << e.key.toStdString() << "="
      << e.value.toStdString();
}

namespace {

// Taking views lets a case pass either a literal or a QByteArray joined from pieces, as the cases
// with replacement characters do.
PackEntry E(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
  // Not QString::fromUtf8, which drops a leading U+FEFF.
  return {DecodeUtf8(section), DecodeUtf8(key), DecodeUtf8(value)};
}

// Line numbers count from 1, and blank lines and comments are counted as lines too. A case that
// leaves out the last two lists expects no line to be reported.
struct ReadCase {
  const char *name;
  QByteArray bytes;
  QList<PackEntry> entries;
  QList<qsizetype> skipped = {};        // line numbers of lines without "="
  QList<qsizetype> beforeSections = {}; // line numbers of key=value lines above the first header
};

class PackReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(PackReadTest, Entries) {
  const ReadCase &c = GetParam();
  const LanguagePackContents read = ParseLanguagePack(c.bytes);
  EXPECT_EQ(read.entries, c.entries);
  EXPECT_EQ(read.encoding, TextEncoding::Utf8);
  EXPECT_EQ(read.undecodedLineNumbers, QList<qsizetype>());
  // The two kinds of dropped line have separate counts but share one list of numbers. A line
  // without "=" above the first header belongs to this count, not to the next one.
  EXPECT_EQ(read.skippedLines, c.skipped.size());
  EXPECT_EQ(read.linesBeforeFirstSection, c.beforeSections.size());
  QList<qsizetype> all = c.skipped + c.beforeSections;
  // The reader lists the numbers in file order, while joining the two lists may not: skipped {2}
  // and above the header {1} join as {2, 1} and must be compared as {1, 2}.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(read.skippedLineNumbers, all);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PackReadTest,
    testing::Values(
        ReadCase{"AsTheWriterWrites",
                 "[A.class]\r\nStone=石头\r\nDirt=泥土\r\n[B.class]\r\nStone=石\r\n",
                 {E("A.class", "Stone", "石头"), E("A.class", "Dirt", "泥土"),
                  E("B.class", "Stone", "石")}},
        ReadCase{"ByteOrderMarkAndBareLineFeeds",
                 "\xEF\xBB\xBF[A.class]\nStone=石头\n",
                 {E("A.class", "Stone", "石头")}},
        ReadCase{"LastLineWithoutEnd", "[A.class]\r\nk=v", {E("A.class", "k", "v")}},
        ReadCase{"BlankLinesAndComments",
                 "\r\n;top\r\n[A.class]\r\n\r\n  \t\r\n;k=v\r\nk=v\r\n\r\n",
                 {E("A.class", "k", "v")}},
        ReadCase{"SplitAtTheFirstEquals",
                 "[A.class]\r\na=b=c\r\n=empty key\r\nempty value=\r\n",
                 {E("A.class", "a", "b=c"), E("A.class", "", "empty key"),
                  E("A.class", "empty value", "")}},
        ReadCase{"NothingTrimmed",
                 "[ A.class ]\r\n k = v \r\n\tt\t=\t\r\n ;not a comment=x\r\n",
                 {E(" A.class ", " k ", " v "), E(" A.class ", "\tt\t", "\t"),
                  E(" A.class ", " ;not a comment", "x")}},
        ReadCase{"LinesWithoutEqualsAreCounted",
                 "[A.class]\r\njust text\r\nk=v\r\n[unclosed\r\n",
                 {E("A.class", "k", "v")},
                 {2, 4}},
        ReadCase{"EntriesAboveTheFirstSectionAreLeftOut",
                 "k=v\r\nno equals\r\n[A.class]\r\nk=w\r\n",
                 {E("A.class", "k", "w")},
                 {2},
                 {1}},
        ReadCase{"MergedLetterCaseAside",
                 "[A.class]\r\nStone=1\r\n[B.class]\r\nx=2\r\n[a.CLASS]\r\nSTONE=3\r\nDirt=4\r\n"
                 "[A.class]\r\nstone=5\r\n",
                 {E("A.class", "Stone", "5"), E("A.class", "Dirt", "4"), E("B.class", "x", "2")}},
        ReadCase{"NonAsciiLetterCase",
                 "[É.class]\r\nÉté=1\r\n[é.class]\r\nété=2\r\nСлово=3\r\nслово=4\r\n",
                 {E("É.class", "Été", "2"), E("É.class", "Слово", "4")}},
        ReadCase{"HeaderForms",
                 "[]\r\nk=1\r\n[a]b]\r\nk=2\r\n[c=d]\r\nk=3\r\n[x=y\r\n",
                 {E("", "k", "1"), E("a]b", "k", "2"), E("c=d", "k", "3"), E("c=d", "[x", "y")}},
        ReadCase{"CarriageReturnAloneEndsALine",
                 "[A.class]\ra\rb=c\r\r\n[B.class]\rk=v",
                 {E("A.class", "b", "c"), E("B.class", "k", "v")},
                 {2}},
        ReadCase{
            "ByteOrderMarksStartingLinesAreNoPartOfThem",
            "[A.class]\r\nk=1\r\n\xEF\xBB\xBF[B.class]\r\nk=2\r\n\xEF\xBB\xBF\xEF\xBB\xBFj=3\r\n"
            "x=\xEF\xBB\xBF"
            "4\r\n",
            {E("A.class", "k", "1"), E("B.class", "k", "2"), E("B.class", "j", "3"),
             E("B.class", "x",
               "\xEF\xBB\xBF"
               "4")}},
        ReadCase{"EmptyAndHeaderOnly", "[A.class]\r\n", {}},
        ReadCase{"ByteOrderMarkAloneIsEmpty", "\xEF\xBB\xBF", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PackEncodings, ChineseWindowsPacks) {
  // The bytes as Chinese Windows saves the text: in its code page 936, and in GB18030, where
  // U+20000 takes four bytes.
  struct Case {
    // Only a label for the trace. Both cases are expected to be reported as GB18030, which covers
    // the two-byte characters of code page 936 used here.
    const char *encoding;
    QByteArray text, saved;
  } cases[] = {
      {"CP936", "[Gui.class]\r\nStone=石头\r\nTools=工具：镐、斧\r\n",
       "[Gui.class]\r\nStone=" + test::Hex("CAAF CDB7") +
           "\r\nTools=" + test::Hex("B9A4 BEDF A3BA B8E4 A1A2 B8AB") + "\r\n"},
      {"GB18030", "[Gui.class]\r\nStone=石头\r\nRare=\xF0\xA0\x80\x80 €\r\n",
       "[Gui.class]\r\nStone=" + test::Hex("CAAF CDB7") +
           "\r\nRare=" + test::Hex("95328236 20 A2E3") + "\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.encoding);
    const LanguagePackContents read = ParseLanguagePack(c.saved);
    EXPECT_EQ(read.encoding, TextEncoding::Gb18030);
    // The same text in UTF-8 goes through the same parser, so only the decoding can make the two
    // results differ.
    const LanguagePackContents expected = ParseLanguagePack(c.text);
    EXPECT_EQ(read.entries, expected.entries);
    // Guards against both parses giving nothing, which would compare as equal.
    EXPECT_EQ(read.entries.size(), 2);
  }
}

// The encoding is decided from the whole file; the lines it could not decode are named.
struct EncodingCase {
  const char *name;
  QByteArray bytes;
  TextEncoding encoding;
  QList<PackEntry> entries;
  // Lines holding at least one replacement character put in by the decoder. They still yield
  // entries, unlike the skipped lines of ReadCase.
  QList<qsizetype> undecoded = {};
};

class PackEncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(PackEncodingTest, DecidedFromTheWholeFile) {
  const EncodingCase &c = GetParam();
  const LanguagePackContents read = ParseLanguagePack(c.bytes);
  EXPECT_EQ(read.encoding, c.encoding);
  EXPECT_EQ(read.entries, c.entries);
  EXPECT_EQ(read.undecodedLineNumbers, c.undecoded);
}

// U+FFFD in UTF-8, the character that stands in the decoded text for bytes that could not be read.
const char kFffd[] = "\xEF\xBF\xBD";

// UTF-16 code units of ASCII or BMP text given as UTF-8, with a byte-order mark.
QByteArray Utf16(const char *utf8, bool bigEndian) {
  QByteArray out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (QChar c : QString::fromUtf8(utf8)) {
    // Splits the code unit into bytes. For 石, U+77F3, hi is 0x77 and lo is 0xF3, so little-endian
    // output is F3 77 and big-endian 77 F3.
    const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode());
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Packs, PackEncodingTest,
    testing::Values(
        EncodingCase{"Utf8WithAStrayByte",
                     "[A]\r\nStone=石头\r\nDirt=泥\xFF土\r\nTools=工具\r\n",
                     TextEncoding::Utf8,
                     {E("A", "Stone", "石头"), E("A", "Dirt", QByteArray("泥") + kFffd + "土"),
                      E("A", "Tools", "工具")},
                     {3}},
        EncodingCase{"Utf8WithALoneSurrogate",
                     "[A]\r\nStone=石头\r\nDirt=\xED\xA0\x80\r\n",
                     TextEncoding::Utf8,
                     {E("A", "Stone", "石头"), E("A", "Dirt", QByteArray(kFffd) + kFffd + kFffd)},
                     {3}},
        EncodingCase{"Utf8WithItsLastCharacterCutInHalf",
                     "[A]\nStone=石头\nDirt=泥\xE5\x9C",
                     TextEncoding::Utf8,
                     {E("A", "Stone", "石头"), E("A", "Dirt", QByteArray("泥") + kFffd)},
                     {3}},
        EncodingCase{"ByteOrderMarkDeclaresUtf8",
                     "\xEF\xBB\xBF[A]\r\nk=\xAF\xCA\r\n",
                     TextEncoding::Utf8,
                     {E("A", "k", QByteArray(kFffd) + kFffd)},
                     {2}},
        EncodingCase{"Gb18030WithACutLeadByte",
                     "[A]\r\nk=\xD6\xD0\xCE\xC4\xD3\xEF\xD1\xD4\xB0\xFC\x81\r\nj=\xCA\xAF",
                     TextEncoding::Gb18030,
                     {E("A", "k", QByteArray("中文语言包") + kFffd), E("A", "j", "石")},
                     {2}},
        EncodingCase{"Utf16LittleEndianWithCrLf",
                     Utf16("[A]\r\nStone=石头\r\n", false),
                     TextEncoding::Utf16Le,
                     {E("A", "Stone", "石头")}},
        EncodingCase{"Utf16BigEndianWithCrAlone",
                     Utf16("[A]\rStone=石头\rDirt=泥土", true),
                     TextEncoding::Utf16Be,
                     {E("A", "Stone", "石头"), E("A", "Dirt", "泥土")}},
        EncodingCase{"Utf16WithALoneSurrogateAndAnOddByte",
                     Utf16("[A]\nk=v\n", false) +
                         QByteArrayLiteral("\x00\xD8=\x00\n\x00j\x00=\x00w\x00x"),
                     TextEncoding::Utf16Le,
                     {E("A", "k", "v"), E("A", kFffd, ""), E("A", "j", QByteArray("w") + kFffd)},
                     {3, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PackReadBack, EveryRowSetReadsAsTheWriterMergedIt) {
  // Declared outside the loop, so all rounds draw on one state, and started at a fixed value
  // rather than from a clock.
  std::uint64_t state = 12;
  for (int round = 0; round < 3000; ++round) {
    const QList<PackEntry> rows = test::GeneratedPackEntries(state, 12);
    // The expected merge comes from the test support's own model, not from the writer, so an error
    // shared by writer and reader can still show.
    const test::ExpectedPack expected = test::ExpectedPackOf(rows);
    qsizetype leftOut = -1;
    const QByteArray pack = FormatLanguagePack(rows, &leftOut);
    const LanguagePackContents read = ParseLanguagePack(pack);
    ASSERT_EQ(read.entries, expected.entries) << "round " << round;
    ASSERT_EQ(leftOut, expected.leftOut) << "round " << round;
    // This list also takes in entries above the first header, so an empty one means that each line
    // the writer put out was read as a header or an entry.
    ASSERT_EQ(read.skippedLineNumbers, QList<qsizetype>()) << "round " << round;
  }
}

TEST(PackFiles, ReadsAFileAndRefusesWhatIsNone) {
  test::TempTree tree;
  EXPECT_EQ(ReadLanguagePack(tree.write("p.ini", "[A]\r\nk=v\r\n")).entries,
            QList<PackEntry>({E("A", "k", "v")}));
  // path() only names a file that does not exist, while mkdir() makes a folder, which can be found
  // but not read as a pack.
  for (const NativePath &path : {tree.path("missing.ini"), tree.mkdir("folder.ini")}) {
    try {
      ReadLanguagePack(path);
      // Reached only if the read returned without throwing. It records a failure and lets the loop
      // go on to the next path.
      ADD_FAILURE() << "no error for " << path.constData();
    } catch (const Error &e) {
      // Only the path as shown to the user is required in the message. The reason beside it is
      // left open.
      EXPECT_TRUE(e.message().contains(DisplayPath(path))) << e.message().toStdString();
    }
  }
}

} // namespace
} // namespace brenvik
