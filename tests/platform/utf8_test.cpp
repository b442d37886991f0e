// UTF-8 decoding: the cases that matter, then agreement with the table-driven reference.
#include "platform/utf8.h"
#include "support/reference_scanner.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace brenvik {
namespace {

using test::Hex;

// The bytes are written as hexadecimal text. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct DecodeCase {
  const char *name;
  const char *bytes;
  // A string with its own length, since a text may hold U+0000; a plain pointer would end the
  // NulIsKept case after its first letter.
  std::u16string expected;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesExpectedUnits) {
  const DecodeCase &c = GetParam();
  // Built from the units as they are: QString::fromUtf16 would take a leading U+FEFF for a BOM.
  EXPECT_EQ(DecodeUtf8(Hex(c.bytes)), QString(reinterpret_cast<const QChar *>(c.expected.data()),
                                              static_cast<qsizetype>(c.expected.size())));
}

// An ill-formed sequence gives one U+FFFD for its longest part that could still begin a character.
// E4 B8 cut short is such a part and gives one, as does F0 9F 98 before 41. ED cannot be followed
// by A0, nor F4 by 90, so there every byte gives its own.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeTest,
    testing::Values(
        DecodeCase{"Empty", "", u""}, DecodeCase{"Ascii", "48 65 6C 6C 6F", u"Hello"},
        DecodeCase{"LongAsciiRun", "41 42 43 44 45 46 47 48 49 4A 4B 4C", u"ABCDEFGHIJKL"},
        DecodeCase{"Chinese", "E4 B8 AD E6 96 87", u"中文"},
        DecodeCase{"AsciiThenChinese", "41 42 43 44 45 46 47 48 E4 B8 AD", u"ABCDEFGH中"},
        DecodeCase{"TwoByte", "C3 A9", u"é"},
        DecodeCase{"FourByteIsSurrogatePair", "F0 9F 98 80", u"\U0001F600"},
        DecodeCase{"ByteOrderMarkKept", "EF BB BF 41",
                   u"\uFEFF"
                   u"A"},
        DecodeCase{"ModifiedUtf8Zero", "4A C0 80 4B", u"J\uFFFD\uFFFDK"},
        DecodeCase{"EncodedSurrogates", "ED A0 80 ED BF BF",
                   u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"CutShortAtEnd", "48 E4 B8", u"H\uFFFD"},
        DecodeCase{"LoneContinuation", "80 41",
                   u"\uFFFD"
                   u"A"},
        DecodeCase{"BadLeadBytes", "C1 F5 FF 41",
                   u"\uFFFD\uFFFD\uFFFD"
                   u"A"},
        DecodeCase{"OverlongThreeByte", "E0 80 AF", u"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"BeyondU10FFFF", "F4 90 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"TruncatedThenAscii", "F0 9F 98 41",
                   u"\uFFFD"
                   u"A"},
        DecodeCase{"NulIsKept", "41 00 42", std::u16string(u"A\0B", 3)}),
    [](const auto &info) { return std::string(info.param.name); });

// Random bytes weighted towards lead and continuation bytes, where decoders go wrong.
TEST(Utf8, AgreesWithReferenceOnRandomBytes) {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated; the bytes are
  // printed in hexadecimal with it.
  std::mt19937 rng(20261215);
  const unsigned char interesting[] = {0x41, 0x7F, 0xBD, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                       0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF,
                                       0xF0, 0xF1, 0xF4, 0xF5, 0xFF, 0xE4, 0xB8, 0xAD};
  for (int round = 0; round < 20000; ++round) {
    QByteArray bytes;
    // Lengths run from 0 to 23, so the empty input is tried too, and many sequences are cut off by
    // the end.
    const int length = static_cast<int>(rng() % 24);
    for (int i = 0; i < length; ++i)
      bytes.append(static_cast<char>(rng() % 3 == 0 ? rng() % 256
                                                    : interesting[rng() % sizeof interesting]));
    // Each ill-formed part decodes to U+FFFD, which encodes as EF BF BD and so differs from the
    // bytes it replaced. That makes the round trip below a test of well-formedness.
    const QString reference = test::ReferenceDecodeUtf8(bytes);
    ASSERT_EQ(DecodeUtf8(bytes), reference) << bytes.toHex(' ').data();
    // Well-formed exactly when decoding and encoding again gives the same bytes.
    ASSERT_EQ(IsWellFormedUtf8(bytes), reference.toUtf8() == bytes) << bytes.toHex(' ').data();
    // The cast matters where char is signed: there the byte 80 is -128, which would pass as below
    // 0x80.
    ASSERT_EQ(IsAscii(bytes),
              std::all_of(bytes.begin(), bytes.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << bytes.toHex(' ').data();
  }
}

// A byte of 80 or above anywhere, in the eight-byte steps or the tail after them.
TEST(Utf8, AsciiUntilOneHighByte) {
  // 29 bytes, so three steps of eight and a tail of five are both covered. The last byte, 7F, is
  // the highest that still counts as ASCII.
  const QByteArray ascii = "net/example/ItemHammer.class\x7f";
  EXPECT_TRUE(IsAscii(ascii));
  EXPECT_TRUE(IsAscii(QByteArrayView()));
  for (qsizetype at = 0; at < ascii.size(); ++at) {
    // A fresh copy each time, so exactly one byte is high. Writing to it detaches it from the
    // shared data and leaves the original as it was.
    QByteArray high = ascii;
    high[at] = '\x80';
    EXPECT_FALSE(IsAscii(high)) << at;
  }
}

// The text is appended to a string that is not empty, so a decoder that wrote from the start of
// its output would lose the x.
TEST(Utf8, AppendKeepsWhatWasThere) {
  QString out = QStringLiteral("x");
  AppendUtf8(out, Hex("E4 B8 AD"));
  EXPECT_EQ(out, QStringLiteral("x中"));
}

} // namespace
} // namespace brenvik
