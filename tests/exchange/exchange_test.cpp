// The exchange formats: what they write, what they read back, and how they refuse bad files.
#include "exchange/exchange.h"
#include "exchange/formats.h"
#include "exchange/generated_entries.h"
#include "langpack/langpack.h"
#include "platform/error.h"
#include "support/regex_reference.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <random>

// Checks the exchange formats from both sides: entries written by FormatExchange and parsed again
// by ParseExchange, and handwritten bytes whose entries, line numbers or error messages are
// spelled out. The random round trips seed their generator with the loop counter, so the seed
// printed on failure reproduces the case. An entry with an empty value is expected only in the
// untranslated count, not among the entries read, and the tests split such entries off before
// comparing. The last tests go through real paths in a temporary tree, where an error has to name
// the file. The printing helpers make gtest failures legible.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace brenvik {

// Stands outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup,
// which does not look into an unnamed namespace nested in the type's own.
void PrintTo(const PackEntry &e, std::ostream *os) {
  *os << "[" << e.section.toStdString() << "] " << e.key.toStdString() << " = "
      << e.value.toStdString();
}

namespace {

// Drives the RoundTrip suite: a format added to the enum is round-tripped only once it is listed
// here, and it then needs a name in FormatName too.
constexpr ExchangeFormat kFormats[] = {ExchangeFormat::ParaTranzJson, ExchangeFormat::Csv,
                                       ExchangeFormat::Xliff, ExchangeFormat::Po};

// The result becomes part of a gtest test name, so it has to be unique and made of letters, digits
// and underscores only.
const char *FormatName(ExchangeFormat format) {
  switch (format) {
  case ExchangeFormat::ParaTranzJson:
    return "json";
  case ExchangeFormat::Csv:
    return "csv";
  case ExchangeFormat::Xliff:
    return "xliff";
  case ExchangeFormat::Po:
    return "po";
  }
  return "";
}

// The texts are C strings read as UTF-8, so an embedded U+0000 would cut them short. Tests that
// need that character build the QString themselves.
PackEntry Entry(const char *section, const char *key, const char *value) {
  return {QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(value)};
}

std::string Show(const QList<PackEntry> &entries) {
  std::string out;
  for (const PackEntry &e : entries)
    out += "[" + e.section.toStdString() + "] " + e.key.toStdString() + " = " +
           e.value.toStdString() + "\n";
  return out;
}

class RoundTrip : public testing::TestWithParam<ExchangeFormat> {};

// Whatever the texts hold, a file read back gives the entries written, in their order; entries
// without a value are counted as untranslated.
TEST_P(RoundTrip, GeneratedEntriesComeBackUnchanged) {
  // The size follows the seed: 1 + seed % 40 gives 1 to 40 entries, with seed 39 making 40 and
  // seed 40 making 1.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    const QList<PackEntry> written = test::GeneratedEntries(random, 1 + seed % 40);
    QList<PackEntry> translated;
    for (const PackEntry &entry : written)
      if (!entry.value.isEmpty())
        translated.append(entry);
    // XLIFF groups the entries by section, so compare in that order.
    if (GetParam() == ExchangeFormat::Xliff)
      std::stable_sort(translated.begin(), translated.end(), [&](const auto &a, const auto &b) {
        // Ranks a section by where it first occurs in written, not in translated, since an
        // untranslated entry also settles its section's place. If written holds A (empty), B, A,
        // the ranks are A 0 and B 1, so the translated A entry moves ahead of B. The stable sort
        // keeps the order within a section.
        const auto first = [&](const QString &s) {
          return std::find_if(written.begin(), written.end(),
                              [&](const PackEntry &e) { return e.section == s; }) -
                 written.begin();
        };
        return first(a.section) < first(b.section);
      });
    const QByteArray file = FormatExchange(written, GetParam());
    const ImportedEntries read = ParseExchange(file, GetParam(), QStringLiteral("t"));
    // Stops at the first failing seed, as the message already prints both lists and the whole
    // file.
    ASSERT_EQ(read.entries, translated) << "seed " << seed << "\n"
                                        << Show(read.entries) << "expected\n"
                                        << Show(translated) << "file\n"
                                        << file.toStdString();
    EXPECT_EQ(read.untranslated, written.size() - translated.size()) << "seed " << seed;
  }
}

// A pack exported and imported again is the same file, byte for byte, when no value is empty.
TEST_P(RoundTrip, PackComesBackByteIdentical) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 random(seed);
    // Entries with empty values are left out here: the import would not return them, and the
    // rebuilt pack would lack their lines. Line breaks are switched off because a pack cannot hold
    // them.
    QList<PackEntry> rows;
    for (const PackEntry &entry :
         test::GeneratedEntries(random, 1 + seed % 50, {.lineBreaks = false}))
      if (!entry.value.isEmpty())
        rows.append({entry.section, entry.key, entry.value});
    // The rows are formatted and parsed once before the export, so what is exported is what the
    // pack reader yields, as for a pack read from disk. The final check compares bytes, which also
    // covers order and layout that a comparison of entries might miss.
    const QByteArray pack = FormatLanguagePack(rows);
    const QList<PackEntry> entries = ParseLanguagePack(pack).entries.toList();
    const ImportedEntries read =
        ParseExchange(FormatExchange(entries, GetParam()), GetParam(), QStringLiteral("t"));
    QList<PackEntry> imported;
    for (const PackEntry &entry : read.entries)
      imported.append({entry.section, entry.key, entry.value});
    ASSERT_EQ(FormatLanguagePack(imported), pack) << "seed " << seed;
  }
}

// With both values empty, the file must still carry both entries: the reader returns none of them
// but counts 2.
TEST_P(RoundTrip, WorklistIsATemplateOfUntranslatedEntries) {
  const QList<PackEntry> worklist = {Entry("A.class", "Stone", ""), Entry("B.class", "Dirt", "")};
  const ImportedEntries read =
      ParseExchange(FormatExchange(worklist, GetParam()), GetParam(), QStringLiteral("t"));
  EXPECT_TRUE(read.entries.isEmpty());
  EXPECT_EQ(read.untranslated, 2);
}

// Inputs the fuzzers found that a reader accepted but that changed when written and read again;
// they are kept as seeds of the fuzz corpus.
TEST(FuzzFinds, ComeBackUnchanged) {
  const struct {
    const char *file;
    ExchangeFormat format;
  } finds[] = {
      {"exchange_paratranzjson/feff-section", ExchangeFormat::ParaTranzJson},
      {"exchange_xliff/utf7-invalid-bytes", ExchangeFormat::Xliff},
  };
  for (const auto &find : finds) {
    SCOPED_TRACE(find.file);
    // BRENVIK_FUZZ_CORPUS has to be a string literal, as it is joined with the slash at compile
    // time.
    QFile file(QStringLiteral(BRENVIK_FUZZ_CORPUS "/") + QString::fromUtf8(find.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ImportedEntries read;
    try {
      read = ParseExchange(file.readAll(), find.format, QStringLiteral("find"));
    } catch (const Error &) {
      continue; // refused by name is as good
    }
    // The comparison starts from the entries of the first reading, not from the seed's bytes,
    // because a file from elsewhere need not be laid out as FormatExchange writes it. What must
    // hold is that writing and reading those entries changes nothing.
    const ImportedEntries again =
        ParseExchange(FormatExchange(read.entries, find.format), find.format, QStringLiteral("t"));
    EXPECT_EQ(again.entries, read.entries) << Show(again.entries) << "expected\n"
                                           << Show(read.entries);
  }
}

INSTANTIATE_TEST_SUITE_P(Exchange, RoundTrip, testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(FormatName(info.param)); });

// What spreadsheet programs and ParaTranz need to see, byte for byte.
TEST(ExchangeOutput, CsvIsQuotedUtf8WithBomAndCrLf) {
  // The first original holds a comma and quotes, so it is quoted and its inner quotes doubled. The
  // line break in its translation stays a bare LF, while rows end in CR LF. The leading blank of "
  // pad" forces quotes as well; "plain" needs none.
  const QByteArray csv =
      FormatExchange({Entry("A.class", "a, \"b\"", "甲\n乙"), Entry("A.class", " pad", "plain")},
                     ExchangeFormat::Csv);
  EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBF"
                            "section,original,translation\r\n"
                            "A.class,\"a, \"\"b\"\"\",\"甲\n乙\"\r\n"
                            "A.class,\" pad\",plain\r\n"));
}

TEST(ExchangeOutput, ParaTranzKeyNamesSectionAndOriginal) {
  // The key is the section, a colon and the original. Backslashes and colons are escaped in the
  // section only, so the first bare colon ends it: a:b\c.class with x:y gives a\:b\\c.class:x:y.
  // The raw strings below show each backslash doubled once more by JSON. The second entry shows
  // that an original keeps its own backslash and colons. The context holds the section without key
  // escapes.
  const QByteArray json =
      FormatExchange({Entry("a:b\\c.class", "x:y", "译"), Entry("a.class", "b\\c.class:x:y", "")},
                     ExchangeFormat::ParaTranzJson);
  EXPECT_TRUE(json.contains(R"("key": "a\\:b\\\\c.class:x:y")")) << json.toStdString();
  EXPECT_TRUE(json.contains(R"("key": "a.class:b\\c.class:x:y")")) << json.toStdString();
  EXPECT_TRUE(json.contains(R"("context": "a:b\\c.class")")) << json.toStdString();
}

TEST(ExchangeOutput, TextsAFormatCannotHoldAreRefusedByName) {
  const QString nul = QStringLiteral("a") + QChar(0) + u'b';
  // For XLIFF it is the section that fails, not a text. A control character in a source or target
  // can be written as a placeholder element, but a section goes into the original attribute, which
  // cannot contain elements.
  const std::tuple<ExchangeFormat, PackEntry, QString> cases[] = {
      {ExchangeFormat::Po,
       {"A.class", nul, "x"},
       QStringLiteral("The entry \"%1\" of [A.class] holds the character U+0000, which a PO file "
                      "cannot hold")
           .arg(nul)},
      {ExchangeFormat::Xliff,
       {QStringLiteral("A\u0001.class"), "k", "v"},
       QStringLiteral("The section \"A\u0001.class\" holds the character U+0001, which XLIFF "
                      "cannot hold in a file name")}};
  for (const auto &[format, entry, message] : cases) {
    try {
      // A valid entry goes first, so the message has to pick out the second one rather than merely
      // refuse the list.
      FormatExchange({Entry("Fine.class", "k", "v"), entry}, format);
      ADD_FAILURE() << "no error for " << FormatName(format);
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  // Both texts go out to the formats that hold them.
  for (const ExchangeFormat format : {ExchangeFormat::ParaTranzJson, ExchangeFormat::Csv}) {
    const QList<PackEntry> entries = {{"A\u0001.class", nul, "x"}};
    EXPECT_EQ(ParseExchange(FormatExchange(entries, format), format, "t").entries, entries);
  }
}

struct ReadCase {
  const char *name;
  ExchangeFormat format;
  QByteArray bytes;
  // In the order the reader returns them, which is not always file order: XliffSectionInTwoFiles
  // has A, B, A in the file and expects both A entries before B.
  QList<PackEntry> entries;
  // Counts entries whose translation is missing, null, empty or marked fuzzy. PoOfAnotherTool
  // gives 2: the fuzzy "Guess %s" and the B.class entry with an empty msgstr. Its header and the
  // obsolete entry do not count.
  qsizetype untranslated;
};

class ForeignFiles : public testing::TestWithParam<ReadCase> {};

// Files as other tools write them.
TEST_P(ForeignFiles, AreRead) {
  const ImportedEntries read =
      ParseExchange(GetParam().bytes, GetParam().format, QStringLiteral("in"));
  EXPECT_EQ(read.entries, GetParam().entries) << Show(read.entries);
  EXPECT_EQ(read.untranslated, GetParam().untranslated);
}

// CSV columns are found by header name, whatever their order and letter case, and unknown columns
// and blank lines are skipped. In XLIFF, inline elements are flattened into their text, a
// placeholder with ctype x-char-0001 becomes U+0001, and notes and alternatives are ignored. In
// PO, adjacent strings are joined, msgstr[0] supplies the translation of a plural, an entry
// without msgctxt gets the empty section, and the charset in the header decodes section names as
// well as texts.
INSTANTIATE_TEST_SUITE_P(
    Exchange, ForeignFiles,
    testing::Values(
        ReadCase{"CsvWithoutBomLfAndReorderedColumns",
                 ExchangeFormat::Csv,
                 "Translation,Note,Section,Original\n你好,n,A.class,Hello\n\n,,A.class,Bye\n",
                 {Entry("A.class", "Hello", "你好")},
                 1},
        ReadCase{"CsvSavedAsGb18030",
                 ExchangeFormat::Csv,
                 "section,original,translation\r\nA.class,Stone,"
                 "\xCA\xAF\xCD\xB7\xBA\xCD\xC4\xE0\xCD\xC1\r\n", // 石头和泥土
                 {Entry("A.class", "Stone", "石头和泥土")},
                 0},
        ReadCase{"CsvLastRowWithoutLineEnd",
                 ExchangeFormat::Csv,
                 "section,original,translation\r\nA.class,\"a\r\nb\",\"\"\"q\"\"\"",
                 {Entry("A.class", "a\r\nb", "\"q\"")},
                 0},
        ReadCase{"JsonWithBomAndMissingOrNullTranslation",
                 ExchangeFormat::ParaTranzJson,
                 "\xEF\xBB\xBF[{\"key\":\"A.class:a\",\"original\":\"a\",\"translation\":\"甲\","
                 "\"stage\":1},{\"key\":\"A.class:b\",\"original\":\"b\"},"
                 "{\"key\":\"A.class:c\",\"original\":\"c\",\"translation\":null}]",
                 {Entry("A.class", "a", "甲")},
                 2},
        ReadCase{"XliffWithInlineMarkupNotesAndAlternatives",
                 ExchangeFormat::Xliff,
                 R"(<?xml version="1.0"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file original="A.class" source-language="en" datatype="plaintext"><header/><body>
  <group id="g">
   <trans-unit id="1"><source>Hello <g id="1">world</g></source>
    <target>你好<g id="1">世界</g></target>
    <note>keep short</note>
    <alt-trans><source>Hello</source><target>wrong</target></alt-trans></trans-unit>
  </group>
  <trans-unit id="2"><source>No target</source></trans-unit>
  <trans-unit id="3"><source>a&#13;b</source><target>x<x id="1" ctype="x-char-0001"/></target></trans-unit>
 </body></file>
 <file original="B.class" source-language="en" datatype="plaintext"><body>
  <trans-unit id="1"><source>Dirt</source><target state="translated">泥土</target></trans-unit>
 </body></file>
</xliff>)",
                 {Entry("A.class", "Hello world", "你好世界"), Entry("A.class", "a\rb", "x\x01"),
                  Entry("B.class", "Dirt", "泥土")},
                 1},
        ReadCase{"XliffSectionInTwoFiles",
                 ExchangeFormat::Xliff,
                 "<xliff><file original=\"A\"><body><trans-unit id=\"1\"><source>a</source>"
                 "<target>甲</target></trans-unit></body></file><file original=\"B\"><body>"
                 "<trans-unit id=\"1\"><source>b</source><target>乙</target></trans-unit></body>"
                 "</file><file original=\"A\"><body><trans-unit id=\"2\"><source>c</source>"
                 "<target>丙</target></trans-unit></body></file></xliff>",
                 {Entry("A", "a", "甲"), Entry("A", "c", "丙"), Entry("B", "b", "乙")},
                 0},
        ReadCase{
            "PoOfAnotherTool",
            ExchangeFormat::Po,
            "# translator comment\r\n"
            "msgid \"\"\r\n"
            "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
            "\r\n"
            "#: src/a.c:1\r\n"
            "#, fuzzy, c-format\r\n"
            "msgctxt \"A.class\"\r\n"
            "msgid \"Guess %s\"\r\n"
            "msgstr \"猜 %s\"\r\n"
            "\r\n"
            "msgctxt \"A.class\"\r\n"
            "msgid \"\"\r\n"
            "\"Two \"\r\n"
            "\"lines\\n\"\r\n"
            "msgstr \"两\\t\\\"行\\\"\\n\" \r\n"
            "\r\n"
            "msgid \"one file\"\r\n"
            "msgid_plural \"%d files\"\r\n"
            "msgstr[0] \"%d 个文件\"\r\n"
            "msgstr[1] \"unused\"\r\n"
            "\r\n"
            "#, fuzzy\r\n"
            "#~ msgid \"gone\"\r\n"
            "#~ msgstr \"已删\"\r\n"
            "msgctxt \"B.class\"\r\n"
            "msgid \"\\x41\\101\"\r\n"
            "msgstr \"\"\r\n",
            {Entry("A.class", "Two lines\n", "两\t\"行\"\n"), Entry("", "one file", "%d 个文件")},
            2},
        ReadCase{
            "PoInGbk",
            ExchangeFormat::Po,
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=GBK\\n\"\n\n"
            "msgctxt \"\xBC\xD7.class\"\nmsgid \"Stone\"\nmsgstr \"\xCA\xAF\xCD\xB7\"\n", // 甲,
                                                                                          // 石头
            {Entry("甲.class", "Stone", "石头")},
            0}),
    [](const auto &info) { return std::string(info.param.name); });

// Bytes a file's encoding cannot decode are read as U+FFFD, and their lines named, so that
// import can refuse to write a pack from them. (JSON and XLIFF readers refuse such bytes.)
TEST(ExchangeEncodings, UndecodableLinesAreNamed) {
  const struct {
    const char *name;
    ExchangeFormat format;
    QByteArray bytes;
    QList<qsizetype> lines;
    // The name the reader reports, not always the one declared: GBK comes back as GB18030. CSV
    // declares nothing, so the bytes decide. One stray byte among valid UTF-8 must leave the first
    // case UTF-8, while the GB18030 text of the second is recognised although its last row is
    // broken.
    const char *encoding;
  } cases[] = {
      {"csv",
       ExchangeFormat::Csv,
       "section,original,translation\r\nA,Stone,石头\r\nA,Dirt,泥\xFF土\r\n",
       {3},
       "UTF-8"},
      {"csv in GB18030",
       ExchangeFormat::Csv,
       "section,original,translation\r\nA,Stone,\xD6\xD0\xCE\xC4\xD3\xEF\xD1\xD4\r\n"
       "A,Dirt,\xB0\xFC\x81\r\n",
       {3},
       "GB18030"},
      {"po in GBK",
       ExchangeFormat::Po,
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=GBK\\n\"\n\n"
       "msgctxt \"A\"\nmsgid \"Stone\"\nmsgstr \"\xCA\xAF\"\n\n"
       "msgctxt \"A\"\nmsgid \"Dirt\"\nmsgstr \"\xC4\xE0\xFF\"\n",
       {8},
       "GB18030"},
      {"csv without faults",
       ExchangeFormat::Csv,
       "section,original,translation\r\nA,a,b\r\n",
       {},
       "UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ImportedEntries read = ParseExchange(c.bytes, c.format, QStringLiteral("t"));
    EXPECT_EQ(read.undecodedLines, c.lines);
    EXPECT_EQ(read.encoding, QString::fromUtf8(c.encoding));
  }
}

struct BadCase {
  const char *name;
  ExchangeFormat format;
  QByteArray bytes;
  // The whole message, compared exactly, with in.x as the name passed to ParseExchange. Rewording
  // an error in a reader therefore means changing its case here.
  const char *message;
};

class MalformedFiles : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedFiles, AreRefusedNamingFileAndPlace) {
  try {
    ParseExchange(GetParam().bytes, GetParam().format, QStringLiteral("in.x"));
    ADD_FAILURE() << "no error";
  } catch (const Error &e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, MalformedFiles,
    testing::Values(
        BadCase{"CsvEmpty", ExchangeFormat::Csv, "\xEF\xBB\xBF",
                R"(Malformed file "in.x", line 1: no header row)"},
        BadCase{
            "CsvWithoutTranslationColumn", ExchangeFormat::Csv, "section,original\r\nA,b\r\n",
            R"(Malformed file "in.x", line 1: the header row has no column "translation" (it needs section, original and translation))"},
        BadCase{"CsvUnclosedQuote", ExchangeFormat::Csv,
                "section,original,translation\r\nA,b,c\r\nA,\"b\r\n,c\r\n",
                R"(Malformed file "in.x", line 3: a quoted field that is never closed)"},
        BadCase{
            "CsvQuoteInPlainField", ExchangeFormat::Csv,
            "section,original,translation\r\nA,\"x\ny\",c\r\nA,b\"b,c\r\n",
            R"(Malformed file "in.x", line 4: a quote inside a field that does not begin with one)"},
        BadCase{"CsvTextAfterQuote", ExchangeFormat::Csv,
                "section,original,translation\nA,\"b\"x,c\n",
                R"(Malformed file "in.x", line 2: text after the closing quote of a field)"},
        BadCase{"CsvShortRow", ExchangeFormat::Csv, "section,original,translation\nA,b\n",
                R"(Malformed file "in.x", line 2: 2 fields where the header names 3)"},
        BadCase{"JsonSyntax", ExchangeFormat::ParaTranzJson, "[\n{\"key\": \"A:b\",\n}\n]",
                R"(Malformed file "in.x", line 3: object is missing after a comma)"},
        BadCase{"JsonNotArray", ExchangeFormat::ParaTranzJson, "{}",
                R"(Malformed file "in.x", line 1: not an array of entries as ParaTranz writes it)"},
        BadCase{"JsonEntryNotObject", ExchangeFormat::ParaTranzJson,
                R"([{"key":"A:a","original":"a"}, 3])",
                R"(Malformed file "in.x", entry 2: not an object)"},
        BadCase{"JsonOriginalMissing", ExchangeFormat::ParaTranzJson, R"([{"key":"A:a"}])",
                R"(Malformed file "in.x", entry 1: "original" is missing)"},
        BadCase{"JsonTranslationNotText", ExchangeFormat::ParaTranzJson,
                R"([{"key":"A:a","original":"a","translation":5}])",
                R"(Malformed file "in.x", entry 1: "translation" is not a text)"},
        BadCase{
            "JsonKeyWithoutSection", ExchangeFormat::ParaTranzJson,
            R"([{"key":"A\\:a","original":"a","translation":"b"}])",
            R"(Malformed file "in.x", entry 1: the key "A\:a" does not begin with a section and ":")"},
        BadCase{"XliffNotWellFormed", ExchangeFormat::Xliff,
                "<xliff version=\"1.2\">\n<file original=\"A\">\n<body>\n</file></xliff>",
                R"(Malformed file "in.x", line 4: Opening and ending tag mismatch.)"},
        BadCase{"XliffOtherRoot", ExchangeFormat::Xliff, "<html/>",
                R"(Malformed file "in.x", line 1: not an XLIFF document (its root is <html>))"},
        BadCase{
            "XliffInAnotherEncoding", ExchangeFormat::Xliff,
            "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<xliff/>",
            R"(Malformed file "in.x", line 1: the encoding "UTF-7" is not read (XLIFF files are UTF-8 or UTF-16))"},
        BadCase{"XliffEmpty", ExchangeFormat::Xliff, "",
                R"(Malformed file "in.x", line 1: Premature end of document.)"},
        BadCase{"XliffFileWithoutOriginal", ExchangeFormat::Xliff,
                "<xliff>\n<file source-language=\"en\"><body/></file></xliff>",
                R"(Malformed file "in.x", line 2: a <file> without its "original" (the section))"},
        BadCase{"XliffUnitWithoutSource", ExchangeFormat::Xliff,
                "<xliff><file original=\"A\"><body>\n<trans-unit id=\"1\">\n<target>x</target>"
                "</trans-unit></body></file></xliff>",
                R"(Malformed file "in.x", line 2: a <trans-unit> without <source>)"},
        BadCase{"PoUnclosedString", ExchangeFormat::Po, "msgid \"a\"\nmsgstr \"b\n",
                R"(Malformed file "in.x", line 2: a string that the line does not close)"},
        BadCase{"PoUnknownKeyword", ExchangeFormat::Po, "msgid \"a\"\nmsgtext \"b\"\n",
                R"(Malformed file "in.x", line 2: "msgtext" is no PO keyword)"},
        BadCase{
            "PoHugeKeywordQuotedInPart", ExchangeFormat::Po,
            "msgid \"a\"\n" + QByteArray(100000, 'x') + "\n",
            "Malformed file \"in.x\", line 2: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\" is no PO keyword"},
        BadCase{"PoMsgstrFirst", ExchangeFormat::Po, "\nmsgstr \"b\"\n",
                R"(Malformed file "in.x", line 2: msgstr without a msgid before it)"},
        BadCase{"PoTwoMsgids", ExchangeFormat::Po, "msgid \"a\"\nmsgid \"b\"\n",
                R"(Malformed file "in.x", line 2: msgid where a msgstr should be)"},
        BadCase{"PoTwoMsgstrs", ExchangeFormat::Po, "msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n",
                R"(Malformed file "in.x", line 3: a second msgstr for one msgid)"},
        BadCase{
            "PoEndsEarly", ExchangeFormat::Po, "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\n",
            R"(Malformed file "in.x", line 3: the file ends before the msgstr of the msgid on line 3)"},
        BadCase{"PoUnknownEscape", ExchangeFormat::Po, "msgid \"a\\q\"\nmsgstr \"b\"\n",
                R"(Malformed file "in.x", line 1: an unknown escape \q)"},
        BadCase{"PoStrayString", ExchangeFormat::Po, "\"a\"\n",
                R"(Malformed file "in.x", line 1: a string that continues no keyword)"},
        BadCase{"PoTextAfterString", ExchangeFormat::Po, "msgid \"a\" x\nmsgstr \"\"\n",
                R"(Malformed file "in.x", line 1: text after the closing quote)"},
        BadCase{"PoUnknownCharset", ExchangeFormat::Po,
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NOPE-9\\n\"\n",
                R"(Malformed file "in.x", line 2: the charset "NOPE-9" is not known)"}),
    [](const auto &info) { return std::string(info.param.name); });

// The encoding an XLIFF file declares is read as its regular expression read it: the first
// blank-led encoding="…" (or '…', the quotes free to differ) inside the declaration, blanks
// being ASCII's six and no others of Latin-1. At the pattern's edges, then on random declarations
// of the words and characters it turns on.
TEST(ExchangeFiles, DeclaredEncodingIsReadAsByItsRegularExpression) {
  // No results are listed, as the reference function defines them. The cases turn on what counts
  // as a blank before the name and around the equals sign, on differing, empty and unclosed
  // quotes, on a declaration that ends inside the value or not at all, and on a name that only
  // ends in "encoding" before the real one.
  const char *cases[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "\xEF\xBB\xBF<?xml encoding = 'latin1' ?>",
      "<?xml\tencoding\v=\f\"x'?>",
      "<?xml\240encoding=\"x\"?>", // octal escapes, as a hex one would take the "e"
      "<?xml \205encoding=\"x\"?>",
      "<?xml version='1.0'encoding='x'?>",
      "<?xml encoding=\"\" ?>",
      "<?xml encoding=\"a?>\"",
      "<?xml encoding=\"no end?>",
      "<?xml encodingencoding=\"x\" encoding=\"y\"?>",
      "<?xml xencoding='x' encoding='y'?>",
      "<?xml encoding='\xE9\xFF'?>",
      " <?xml encoding='x'?>",
      "<?xml encoding='x'",
  };
  for (const char *bytes : cases)
    EXPECT_EQ(exchange::DeclaredXmlEncoding(bytes), test::ReferenceDeclaredXmlEncoding(bytes))
        << bytes;
  std::mt19937 random(13);
  // Each piece fits in Latin-1, so toLatin1 below loses nothing. U+00A0 and U+0085 are there
  // because Unicode counts them as blanks and the pattern must not.
  const QList<QString> pieces = {u"encoding"_qs, u" "_qs,  u"\t"_qs,   u"\n"_qs,    u"\x0b"_qs,
                                 u"\x0c"_qs,     u"\r"_qs, u"\xa0"_qs, u"\x85"_qs,  u"="_qs,
                                 u"\""_qs,       u"'"_qs,  u"?>"_qs,   u"UTF-8"_qs, u"\xe9"_qs,
                                 u"x"_qs,        u"?"_qs};
  for (int round = 0; round < 50000; ++round) {
    // About one round in eight leaves out the opening, so inputs without a declaration are
    // compared too.
    const QByteArray bytes =
        (random() % 8 ? "<?xml" : "") + test::Pieces(random, pieces, 9).toLatin1();
    ASSERT_EQ(exchange::DeclaredXmlEncoding(bytes), test::ReferenceDeclaredXmlEncoding(bytes))
        << bytes.toStdString();
  }
}

TEST(ExchangeFiles, FormatFollowsTheExtension) {
  // Letter case does not matter, and only the extension of the last path component counts:
  // "x.po/y" has none, nor has "csv" without a dot. "e.pot" shows that the extension must match
  // whole, not just begin with po.
  const std::pair<const char *, std::optional<ExchangeFormat>> cases[] = {
      {"a/b.json", ExchangeFormat::ParaTranzJson},
      {"B.CSV", ExchangeFormat::Csv},
      {"c.xlf", ExchangeFormat::Xliff},
      {"c.XLIFF", ExchangeFormat::Xliff},
      {"d.po", ExchangeFormat::Po},
      {"e.pot", std::nullopt},
      {"f.ini", std::nullopt},
      {"csv", std::nullopt},
      {"x.po/y", std::nullopt}};
  for (const auto &[path, format] : cases)
    EXPECT_EQ(ExchangeFormatOf(path), format) << path;
}

TEST(ExchangeFiles, WrittenAndReadBack) {
  test::TempTree tree;
  // Only the first entry has a value, so reading returns first(1) and counts the other as
  // untranslated.
  const QList<PackEntry> entries = {Entry("A.class", "Stone", "石头"), Entry("A.class", "a", "")};
  for (const char *name : {"p.json", "p.csv", "p.xliff", "p.po"}) {
    WriteExchangeFile(tree.path(name), entries);
    const ImportedEntries read = ReadExchangeFile(tree.path(name));
    EXPECT_EQ(read.entries, entries.first(1)) << name;
    EXPECT_EQ(read.untranslated, 1) << name;
  }
}

TEST(ExchangeFiles, FailuresNameTheFile) {
  test::TempTree tree;
  // The folder carries a known extension so that it gets past the format check and fails on
  // opening.
  const NativePath folder = tree.mkdir("dir.csv");
  const NativePath bad = tree.write("bad.json", "[1]");
  // These follow the stages of a read. The file p.txt is never created, yet the error is about its
  // type, so the extension is judged before anything is opened. Then come two failures to open,
  // and last a file that opens but does not parse.
  const std::pair<NativePath, QString> reads[] = {
      {tree.path("p.txt"), QStringLiteral("Unknown file type \"%1\": use .json (ParaTranz), .csv, "
                                          ".xlf or .xliff (XLIFF 1.2), or .po (gettext)")
                               .arg(DisplayPath(tree.path("p.txt")))},
      {tree.path("none.po"), QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                 .arg(DisplayPath(tree.path("none.po")))},
      {folder, QStringLiteral("Cannot open file \"%1\". Is a directory").arg(DisplayPath(folder))},
      {bad, QStringLiteral("Malformed file \"%1\", entry 1: not an object").arg(DisplayPath(bad))}};
  for (const auto &[path, message] : reads) {
    try {
      ReadExchangeFile(path);
      ADD_FAILURE() << "no error for " << path.constData();
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  try {
    // The extension is valid and only the parent folder is absent, so this also shows that writing
    // does not create folders.
    WriteExchangeFile(tree.path("missing/p.po"), {Entry("A", "b", "c")});
    ADD_FAILURE() << "no error";
  } catch (const Error &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") +
                               DisplayPath(tree.path("missing/p.po")) +
                               QStringLiteral("\nNo such file or directory"));
  }
}

} // namespace
} // namespace brenvik
